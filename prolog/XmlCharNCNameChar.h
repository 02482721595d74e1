#pragma once

#include "prolog/XmlCharTable.h"
#include "prolog/XmlParserChar.h"

namespace qrx::prolog {

// A later character of a name without colon.
class XmlCharNCNameChar : public XmlParserChar
{
public:
    bool Equals(QChar strChar) const override
    {
        const uint code = strChar.unicode();
        return XmlCharTable::IsNCNameChar(code);
    }
};

} // namespace qrx::prolog
