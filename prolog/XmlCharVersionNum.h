#pragma once

#include "prolog/XmlCharTable.h"
#include "prolog/XmlParserChar.h"

namespace qrx::prolog {

// A version-number character: the encoding-name characters and ":".
class XmlCharVersionNum : public XmlParserChar
{
public:
    bool Equals(QChar strChar) const override
    {
        const uint code = strChar.unicode();
        return XmlCharTable::IsVersionNumChar(code);
    }
};

} // namespace qrx::prolog
