#include "platform/xml/StartTagBudget.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// What a byte inside a start tag means to the count; most are Plain, so the scan tests each
// byte once against a table.
enum class InTag : unsigned char { Plain, Space, Quote, Close, Open, Equals, X };

constexpr auto kInTag = [] {
    std::array<InTag, 256> t{};
    t[' '] = t['\t'] = t['\n'] = t['\r'] = InTag::Space;
    t['"'] = t['\''] = InTag::Quote;
    t['>'] = InTag::Close;
    t['<'] = InTag::Open;
    t['='] = InTag::Equals;
    t['x'] = InTag::X;
    return t;
}();

struct TagCount
{
    qint64 attributes = 0;
    qint64 declarations = 0;
    bool closed = false;
    bool empty = false;
};

// Counts a start tag from just after its name's first byte; returns where the scan stopped.
// Each attribute has exactly one "=" outside its quoted value. A "<" cannot occur inside a
// well-formed tag, so a scan never runs past the next one.
const char* scanTag(const char* p, const char* end, TagCount& tag)
{
    bool afterSpace = false;
    while (p < end) {
        const char x = *p;
        switch (kInTag[static_cast<unsigned char>(x)]) {
        case InTag::Plain:
            break;
        case InTag::Space:
            afterSpace = true;
            ++p;
            continue;
        case InTag::Quote: {
            const char* q = p + 1;
            while (q < end && *q != x && *q != '<')
                ++q;
            if (q < end && *q == '<')
                return q;
            p = q < end ? q + 1 : end;
            afterSpace = false;
            continue;
        }
        case InTag::Close:
            tag.closed = true;
            tag.empty = p[-1] == '/';
            return p + 1;
        case InTag::Open:
            return p;
        case InTag::Equals:
            ++tag.attributes;
            break;
        case InTag::X:
            if (afterSpace && end - p >= 6 && std::memcmp(p, "xmlns", 5) == 0
                && (p[5] == '=' || p[5] == ':' || isSpace(p[5])))
                ++tag.declarations;
            break;
        }
        afterSpace = false;
        ++p;
    }
    return p;
}

// The next "<" from p, or null. Markup is dense in most documents, a "<" every few bytes: the
// next 16 bytes are compared at once before the library search is set up.
const char* nextOpen(const char* p, const char* end)
{
#if defined(__SSE2__)
    if (end - p >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('<')));
        if (hits)
            return p + __builtin_ctz(unsigned(hits));
        p += 16;
    }
#endif
    return p < end ? static_cast<const char*>(std::memchr(p, '<', size_t(end - p))) : nullptr;
}

} // namespace

std::optional<StartTagBudget::Refusal> StartTagBudget::check(const char* data, qint64 size, const Progress& progress)
{
    constexpr qint64 kProgressStep = 16 * 1024 * 1024;
    const char* p = data;
    const char* const end = data + size;
    const char* nextReport = data + std::min(kProgressStep, size);
    const qint64 budget = std::max(kFloor, kPerByte * size);
    qint64 work = 0;
    // Namespace declarations per open element, and their sum.
    std::vector<qint32> declared;
    qint64 inScope = 0;
    while (p < end) {
        if (progress && p >= nextReport) {
            progress(p - data);
            nextReport = p + std::min<qint64>(kProgressStep, end - p);
        }
        const char* lt = nextOpen(p, end);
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
        TagCount tag;
        p = scanTag(p, end, tag);
        const qint64 attributes = tag.attributes;
        const qint64 declarations = tag.declarations;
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
        if (tag.closed && !tag.empty) {
            declared.push_back(qint32(std::min<qint64>(declarations, INT32_MAX)));
            inScope += declarations;
        }
    }
    return std::nullopt;
}

} // namespace qrx::xml::detail
