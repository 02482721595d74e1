#pragma once

#include "prolog/XmlCharTable.h"
#include "prolog/XmlParserChar.h"

namespace qrx::prolog {

// XML white space: space, tab, line feed, carriage return.
class XmlCharWhitespace : public XmlParserChar
{
public:
    bool Equals(QChar strChar) const override
    {
        const uint code = strChar.unicode();
        return code == 0x20 || code == 0x09 || code == 0x0A || code == 0x0D;
    }
};

} // namespace qrx::prolog
