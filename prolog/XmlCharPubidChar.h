/*
 * Accepts a character by ASCII ranges, three white space codes and a punctuation list.
 */
#pragma once

#include "prolog/XmlCharTable.h"
#include "prolog/XmlParserChar.h"

#include <QByteArrayView>

namespace qrx::prolog {

// A public-identifier character, the apostrophe left out.
class XmlCharPubidChar : public XmlParserChar
{
public:
    bool Equals(QChar strChar) const override
    {
        const uint code = strChar.unicode();
        // The 0x80 bound must precede the cast, which would turn 0x0121 into "!".
        return XmlCharTable::IsAsciiLetter(code) || XmlCharTable::IsAsciiDigit(code) || code == 0x0A || code == 0x0D
               || code == 0x20 || (code < 0x80 && QByteArrayView("-()+,./:=?;!*#@$_%").contains(char(code)));
    }
};

} // namespace qrx::prolog
