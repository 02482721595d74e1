#pragma once

#include "prolog/XmlCharTable.h"
#include "prolog/XmlParserChar.h"

namespace qrx::prolog {

// A to Z and a to z: the first character of an encoding name.
class XmlCharLatinLetter : public XmlParserChar
{
public:
    bool Equals(QChar strChar) const override
    {
        const uint code = strChar.unicode();
        return XmlCharTable::IsAsciiLetter(code);
    }
};

} // namespace qrx::prolog
