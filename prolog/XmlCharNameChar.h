#pragma once

#include "prolog/XmlCharTable.h"
#include "prolog/XmlParserChar.h"

namespace qrx::prolog {

// A later character of an XML Name.
class XmlCharNameChar : public XmlParserChar
{
public:
    bool Equals(QChar strChar) const override
    {
        const uint code = strChar.unicode();
        return XmlCharTable::IsNameChar(code);
    }
};

} // namespace qrx::prolog
