#include "platform/xml/StartTagBudget.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qrx::xml::detail {

namespace {

// The end of a construct that runs to `terminator` (comments, CDATA, PIs), or `end`.
const char* skipPast(const char* p, const char* end, const char* terminator)
{
    const size_t n = std::strlen(terminator);
    while (p < end) {
        const char* q = static_cast<const char*>(std::memchr(p, terminator[0], size_t(end - p)));
        if (!q || end - q < qint64(n))
            return end;
        if (std::memcmp(q, terminator, n) == 0)
            return q + n;
        p = q + 1;
    }
    return end;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool startsName(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

} // namespace

std::optional<StartTagBudget::Refusal> StartTagBudget::check(const char* data, qint64 size)
{
    const char* p = data;
    const char* const end = data + size;
    const qint64 budget = std::max(kFloor, kPerByte * size);
    qint64 work = 0;
    // Namespace declarations per open element, and their sum.
    std::vector<qint32> declared;
    qint64 inScope = 0;
    while (p < end) {
        const char* lt = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
        if (!lt)
            break;
        p = lt + 1;
        if (p >= end)
            break;
        const char c = *p;
        if (c == '!') {
            if (end - p >= 3 && std::memcmp(p, "!--", 3) == 0)
                p = skipPast(p + 3, end, "-->");
            else if (end - p >= 8 && std::memcmp(p, "![CDATA[", 8) == 0)
                p = skipPast(p + 8, end, "]]>");
            // Markup declarations are read on as text: a start tag written inside an entity
            // value is screened like any other.
            continue;
        }
        if (c == '?') {
            p = skipPast(p + 1, end, "?>");
            continue;
        }
        if (c == '/') {
            if (!declared.empty()) {
                inScope -= declared.back();
                declared.pop_back();
            }
            continue;
        }
        if (!startsName(static_cast<unsigned char>(c)))
            continue;
        // A start tag: each attribute has exactly one "=" outside its quoted value. A "<"
        // cannot occur inside a well-formed tag, so a scan never runs past the next one.
        qint64 attributes = 0;
        qint64 declarations = 0;
        bool closed = false;
        bool empty = false;
        bool afterSpace = false;
        while (p < end) {
            const char x = *p;
            if (x == '"' || x == '\'') {
                const char* q = static_cast<const char*>(std::memchr(p + 1, x, size_t(end - p - 1)));
                const char* stop = static_cast<const char*>(std::memchr(p + 1, '<', size_t((q ? q : end) - p - 1)));
                if (stop) {
                    p = stop;
                    break;
                }
                p = q ? q + 1 : end;
                afterSpace = false;
                continue;
            }
            if (x == '>') {
                closed = true;
                empty = p[-1] == '/';
                ++p;
                break;
            }
            if (x == '<')
                break;
            if (x == '=') {
                ++attributes;
            } else if (afterSpace && x == 'x' && end - p >= 6 && std::memcmp(p, "xmlns", 5) == 0
                       && (p[5] == '=' || p[5] == ':' || isSpace(p[5]))) {
                ++declarations;
            }
            afterSpace = isSpace(x);
            ++p;
        }
        // Every attribute against every other, and every prefix looked up through all the
        // declarations in scope.
        work += attributes * (attributes - 1) / 2 + (inScope + declarations) * (attributes + 1);
        if (work > budget) {
            Refusal r;
            r.offset = lt - data;
            r.attributes = attributes;
            r.declarationsInScope = inScope + declarations;
            r.reason = attributes * attributes >= r.declarationsInScope * (attributes + 1)
                           ? QStringLiteral("The start tag has %1 attributes, more than can be checked in "
                                            "reasonable time.")
                                 .arg(attributes)
                           : QStringLiteral("%1 namespace declarations are in scope at the start tag, more than "
                                            "can be looked up in reasonable time.")
                                 .arg(r.declarationsInScope);
            return r;
        }
        if (closed && !empty) {
            declared.push_back(qint32(std::min<qint64>(declarations, INT32_MAX)));
            inScope += declarations;
        }
    }
    return std::nullopt;
}

} // namespace qrx::xml::detail
