/*
 * Tests single characters and whole strings against XML's rules: what may start or continue a
 * name, an encoding name or a version number, and what text may stand in a CDATA section or a
 * comment. The name tests build on the table lookups, and IsName and ParseQName walk a string with
 * them one UTF-16 unit at a time. Nothing here keeps state, so the calls can come in any order.
 */
#include "document/XmlTools.h"

#include "platform/xml/XmlNames.h"

#include <algorithm>
#include <iterator>

namespace {

bool IsLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == '\n' || u == '\r' || u == 0x2028 || u == 0x2029;
}

} // namespace

// The character classes are the DOM layer's own tables, so names the toolkit accepts
// are exactly the names the DOM accepts.
bool XmlTools::IsLetter(int code)
{
    // The sign is tested first because the cast to uint would turn a negative code into a huge
    // positive one; the three lookups below do the same.
    return code >= 0 && qrx::xml::names::isLetter(uint(code));
}
bool XmlTools::IsCombiningChar(int code)
{
    return code >= 0 && qrx::xml::names::isCombiningChar(uint(code));
}
bool XmlTools::IsDigit(int code)
{
    return code >= 0 && qrx::xml::names::isDigit(uint(code));
}
bool XmlTools::IsExtender(int code)
{
    return code >= 0 && qrx::xml::names::isExtender(uint(code));
}
bool XmlTools::IsAsciiDigit(int code)
{
    return code >= '0' && code <= '9';
}
bool XmlTools::IsAsciiLetter(int code)
{
    return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}
bool XmlTools::IsLineEnd(int code)
{
    return code == 13 || code == 10;
}
bool XmlTools::IsWhitespace(int code)
{
    return code == 32 || code == 9 || code == 10 || code == 13;
}

bool XmlTools::IsNCNameFirstChar(int code)
{
    return IsLetter(code) || code == '_';
}

bool XmlTools::IsNCNameChar(int code)
{
    // The colon is left out, which is what makes ParseQName stop at it; IsNameChar accepts it.
    return IsLetter(code) || code == '-' || code == '.' || code == '_' || IsDigit(code) || IsCombiningChar(code)
           || IsExtender(code);
}

bool XmlTools::IsNameFirstChar(int code)
{
    return IsLetter(code) || code == '_' || code == ':';
}

bool XmlTools::IsNameChar(int code)
{
    return IsLetter(code) || code == '-' || code == '.' || code == ':' || code == '_' || IsDigit(code)
           || IsCombiningChar(code) || IsExtender(code);
}

bool XmlTools::IsEncNameChar(int code)
{
    return IsAsciiLetter(code) || code == '-' || code == '.' || code == '_' || IsAsciiDigit(code);
}

bool XmlTools::IsVersionNumChar(int code)
{
    return IsAsciiLetter(code) || code == '-' || code == '.' || code == ':' || code == '_' || IsAsciiDigit(code);
}

bool XmlTools::IsName(const QString& text)
{
    if (text.isEmpty() || !IsNameFirstChar(text.at(0).unicode()))
        return false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (!IsNameChar(text.at(i).unicode()))
            return false;
    }
    return true;
}

bool XmlTools::ParseQName(const QString& text, bool& hasPrefix)
{
    // hasPrefix is set as soon as a colon is met, so it means something only with a true result:
    // "a:b" gives true with a prefix, while "a:" gives false and still leaves hasPrefix true.
    hasPrefix = false;
    const qsizetype n = text.size();
    if (n == 0 || !IsNCNameFirstChar(text.at(0).unicode()))
        return false;
    qsizetype i = 1;
    while (i < n && IsNCNameChar(text.at(i).unicode()))
        ++i;
    if (i == n)
        return true;
    if (text.at(i) != QLatin1Char(':'))
        return false;
    hasPrefix = true;
    ++i;
    if (i == n || !IsNCNameFirstChar(text.at(i).unicode()))
        return false;
    // A second colon fails here, since IsNCNameChar refuses it: "a:b:c" is no qualified name.
    for (++i; i < n; ++i) {
        if (!IsNCNameChar(text.at(i).unicode()))
            return false;
    }
    return true;
}

bool XmlTools::IsQName(const QString& text)
{
    bool hasPrefix = false;
    return ParseQName(text, hasPrefix);
}

bool XmlTools::IsValidCDataText(const QString& text)
{
    return !text.contains(QLatin1String("]]>"));
}

bool XmlTools::IsValidCommentText(const QString& text)
{
    // No "--" anywhere, and no line (of any line of the text) starts or ends
    // with "-".
    if (text.contains(QLatin1String("--")))
        return false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text.at(i) != QLatin1Char('-'))
            continue;
        // The two ends of the text count as line edges, so "a-b" passes while "-a" and "a-" fail.
        const bool startsLine = i == 0 || IsLineBreak(text.at(i - 1));
        const bool endsLine = i + 1 == n || IsLineBreak(text.at(i + 1));
        if (startsLine || endsLine)
            return false;
    }
    return true;
}

bool XmlTools::EscapeGreaterThan(QString& text)
{
    // The caller's string is changed in place: "]]>" becomes "]]&gt;", which IsValidCDataText then
    // accepts. The result is true whatever the text holds.
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return true;
}
