#pragma once

#include "prolog/XmlCharTable.h"
#include "prolog/XmlParserChar.h"

namespace qrx::prolog {

// The first character of an XML Name: a letter, "_" or ":".
class XmlCharNameFirst : public XmlParserChar
{
public:
    bool Equals(QChar strChar) const override
    {
        const uint code = strChar.unicode();
        return XmlCharTable::IsNameFirstChar(code);
    }
};

} // namespace qrx::prolog
