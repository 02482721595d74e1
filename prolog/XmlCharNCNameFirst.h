#pragma once

#include "prolog/XmlCharTable.h"
#include "prolog/XmlParserChar.h"

namespace qrx::prolog {

// The first character of a name without colon.
class XmlCharNCNameFirst : public XmlParserChar
{
public:
    bool Equals(QChar strChar) const override
    {
        const uint code = strChar.unicode();
        return XmlCharTable::IsNCNameFirstChar(code);
    }
};

} // namespace qrx::prolog
