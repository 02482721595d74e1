#pragma once

#include "prolog/XmlCharTable.h"
#include "prolog/XmlParserChar.h"

namespace qrx::prolog {

// A later character of an encoding name: ASCII letters and digits, "-", ".", "_".
class XmlCharEncName : public XmlParserChar
{
public:
    bool Equals(QChar strChar) const override
    {
        const uint code = strChar.unicode();
        return XmlCharTable::IsEncNameChar(code);
    }
};

} // namespace qrx::prolog
