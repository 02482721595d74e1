#pragma once

#include <QtGlobal>

namespace qrx::prolog {

// The character tables of XML 1.0 (Letter, CombiningChar, Digit, Extender) and the
// name-character tests built on them. The XML toolkit's name checks use the same
// ranges, so the parser and the toolkit agree on what a name character is. A code
// is one UTF-16 unit; surrogate units belong to no class.
class XmlCharTable
{
public:
    static bool IsLetter(uint code);
    static bool IsCombiningChar(uint code);
    static bool IsDigit(uint code);
    static bool IsExtender(uint code);
    static bool IsAsciiDigit(uint code) { return code >= '0' && code <= '9'; }
    static bool IsAsciiLetter(uint code) { return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z'); }
    static bool IsNCNameFirstChar(uint code) { return IsLetter(code) || code == '_'; }
    static bool IsNCNameChar(uint code)
    {
        return IsLetter(code) || code == '-' || code == '.' || code == '_' || IsDigit(code) || IsCombiningChar(code)
               || IsExtender(code);
    }
    static bool IsNameFirstChar(uint code) { return IsLetter(code) || code == '_' || code == ':'; }
    static bool IsNameChar(uint code) { return IsNCNameChar(code) || code == ':'; }
    static bool IsEncNameChar(uint code)
    {
        return IsAsciiLetter(code) || code == '-' || code == '.' || code == '_' || IsAsciiDigit(code);
    }
    static bool IsVersionNumChar(uint code) { return IsEncNameChar(code) || code == ':'; }
};

} // namespace qrx::prolog
