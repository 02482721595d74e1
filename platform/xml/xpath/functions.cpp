/*
 * Looks up XPath functions by name in two fixed tables and carries out the string functions. XPath
 * counts characters as code points while QString counts UTF-16 units, so the functions that depend
 * on positions or lengths take surrogate pairs into account. Rounding and the whitespace test come
 * from XPathValues.
 */
#include "platform/xml/xpath/functions.h"

#include "platform/xml/xpath/values.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace qrx::xml::xpath {

namespace {

// The two numbers are the fewest and the most arguments; -1 for concat means no upper limit.
const FunctionInfo kCore[] = {
    {"last", Fn::Last, 0, 0},
    {"position", Fn::Position, 0, 0},
    {"count", Fn::Count, 1, 1},
    {"id", Fn::Id, 1, 1},
    {"local-name", Fn::LocalName, 0, 1},
    {"namespace-uri", Fn::NamespaceUri, 0, 1},
    {"name", Fn::Name, 0, 1},
    {"string", Fn::String, 0, 1},
    {"concat", Fn::Concat, 2, -1},
    {"starts-with", Fn::StartsWith, 2, 2},
    {"contains", Fn::Contains, 2, 2},
    {"substring-before", Fn::SubstringBefore, 2, 2},
    {"substring-after", Fn::SubstringAfter, 2, 2},
    {"substring", Fn::Substring, 2, 3},
    {"string-length", Fn::StringLength, 0, 1},
    {"normalize-space", Fn::NormalizeSpace, 0, 1},
    {"translate", Fn::Translate, 3, 3},
    {"boolean", Fn::Boolean, 1, 1},
    {"not", Fn::Not, 1, 1},
    {"true", Fn::True, 0, 0},
    {"false", Fn::False, 0, 0},
    {"lang", Fn::Lang, 1, 1},
    {"number", Fn::Number, 0, 1},
    {"sum", Fn::Sum, 1, 1},
    {"floor", Fn::Floor, 1, 1},
    {"ceiling", Fn::Ceiling, 1, 1},
    {"round", Fn::Round, 1, 1},
};

// Kept apart from the core table, so find() does not know these names and only findXsl() returns
// them.
const FunctionInfo kXsl[] = {
    {"end", Fn::XslEnd, 0, 0},           {"index", Fn::XslIndex, 0, 0}, {"nodeName", Fn::XslNodeName, 0, 0},
    {"nodeType", Fn::XslNodeType, 0, 0}, {"text", Fn::XslText, 0, 0},   {"value", Fn::XslValue, 0, 0},
};

// A linear, case-sensitive search. The result points into a static table, so it stays valid and
// must not be freed; an unknown name gives nullptr.
template <size_t N>
const FunctionInfo* lookup(const FunctionInfo (&table)[N], QStringView name)
{
    for (const FunctionInfo& f : table)
        if (name == QLatin1StringView(f.name))
            return &f;
    return nullptr;
}

// Without surrogates one QChar is one character, so callers can index the string directly.
bool hasSurrogates(const QString& s)
{
    for (QChar c : s)
        if (c.isSurrogate())
            return true;
    return false;
}

} // namespace

const FunctionInfo* XPathFunctions::find(QStringView name)
{
    return lookup(kCore, name);
}

const FunctionInfo* XPathFunctions::findXsl(QStringView name)
{
    return lookup(kXsl, name);
}

bool XPathFunctions::startsWith(const QString& s, const QString& t)
{
    // QString::startsWith is false for a null string and an empty prefix.
    return t.isEmpty() || s.startsWith(t);
}

bool XPathFunctions::contains(const QString& s, const QString& t)
{
    return t.isEmpty() || s.contains(t);
}

namespace {

// The characters at positions p (1-based, counted in code points) with
// from <= p < to; any comparison with NaN is false, so NaN selects nothing.
QString charactersBetween(const QString& s, double from, double to)
{
    if (!(from < to))
        return {};
    if (!hasSurrogates(s)) {
        // Clamps the range to the string, with hi one past the last character. For "abcdef" from 0
        // to 3, lo is 1 and hi is 3, which gives "ab": position 0 uses up part of the length.
        const double lo = std::max(from, 1.0);
        const double hi = std::min(to, double(s.size()) + 1);
        if (!(lo < hi))
            return {};
        // from is integral or infinite, so lo and hi are whole positions here.
        return s.mid(qsizetype(lo) - 1, qsizetype(hi - lo));
    }
    // Each code point takes one position here, so a surrogate pair is never split.
    const QList<uint> cps = s.toUcs4();
    QString out;
    for (qsizetype i = 0; i < cps.size(); ++i) {
        const double p = double(i + 1);
        if (p >= from && p < to)
            out.append(QStringView(QChar::fromUcs4(char32_t(cps[i]))));
    }
    return out;
}

} // namespace

QString XPathFunctions::substring(const QString& s, double start)
{
    // Without a length every position at or after round(start) counts, also when start
    // is -Infinity (the three-argument sum -Infinity + Infinity would be NaN).
    const double first = XPathValues::round(start);
    if (std::isnan(first))
        return {};
    return charactersBetween(s, first, std::numeric_limits<double>::infinity());
}

QString XPathFunctions::substring(const QString& s, double start, double length)
{
    // round(start) <= p < round(start) + round(length)
    const double first = XPathValues::round(start);
    // Start and length are rounded separately before they are added. For "abcdef", 2.4 and 2.6
    // become 2 and 3, so positions 2 to 4 give "bcd".
    return charactersBetween(s, first, first + XPathValues::round(length));
}

QString XPathFunctions::substringBefore(const QString& s, const QString& t)
{
    // An empty t is found at 0, so the result is empty, the same as when t is missing.
    const qsizetype i = s.indexOf(t);
    return i < 0 ? QString() : s.left(i);
}

QString XPathFunctions::substringAfter(const QString& s, const QString& t)
{
    // An empty t is found at 0 and has no size, so the whole of s comes back; a missing t gives an
    // empty string.
    const qsizetype i = s.indexOf(t);
    return i < 0 ? QString() : s.mid(i + t.size());
}

QString XPathFunctions::normalizeSpace(const QString& s)
{
    QString out;
    out.reserve(s.size());
    bool pendingSpace = false;
    for (QChar c : s) {
        if (XPathValues::isXmlSpace(c)) {
            // A space is only noted here and written before the next other character. Leading
            // space is dropped because out is still empty, and trailing space because nothing
            // follows: "  a  b " becomes "a b".
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace) {
            out.append(u' ');
            pendingSpace = false;
        }
        out.append(c);
    }
    return out;
}

QString XPathFunctions::translate(const QString& s, const QString& from, const QString& to)
{
    // All three strings must be free of surrogates, because an index found in from is used in to
    // and has to count the same units in both.
    if (!hasSurrogates(s) && !hasSurrogates(from) && !hasSurrogates(to)) {
        QString out;
        out.reserve(s.size());
        for (QChar c : s) {
            // A character without a partner in to is removed: "banana" with from "an" and to "o"
            // turns a into o and drops n, giving "booo".
            const qsizetype i = from.indexOf(c); // the first occurrence in from decides
            if (i < 0)
                out.append(c);
            else if (i < to.size())
                out.append(to[i]);
        }
        return out;
    }
    // The same mapping on code points, so that a pair is matched and replaced as a whole.
    const QList<uint> src = s.toUcs4(), f = from.toUcs4(), t = to.toUcs4();
    QString out;
    for (uint c : src) {
        const qsizetype i = f.indexOf(c);
        if (i < 0)
            out.append(QStringView(QChar::fromUcs4(c)));
        else if (i < t.size())
            out.append(QStringView(QChar::fromUcs4(t[i])));
    }
    return out;
}

double XPathFunctions::stringLength(const QString& s)
{
    qsizetype n = s.size();
    // Takes one off for each surrogate pair and skips its low half; an unpaired surrogate still
    // counts as one. A letter followed by one pair has size 3 and length 2.
    for (qsizetype i = 0; i + 1 < s.size(); ++i)
        if (s[i].isHighSurrogate() && s[i + 1].isLowSurrogate()) {
            --n;
            ++i;
        }
    return double(n);
}

} // namespace qrx::xml::xpath
