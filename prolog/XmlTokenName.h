/*
 * Reads a name with one character class for its first character and another for the rest, so a1
 * reads as a whole but 1a does not begin a name.
 */
#pragma once

#include "prolog/XmlCharNameChar.h"
#include "prolog/XmlCharNameFirst.h"
#include "prolog/XmlMonoParser.h"
#include "prolog/XmlToken.h"

namespace qrx::prolog {

// An XML Name.
class XmlTokenName : public XmlToken
{
public:
    bool ReadIt(XmlMonoParser& XmlParser1) override
    {
        return XmlParser1.ReadFirstRestRun(XmlCharNameFirst(), XmlCharNameChar(), *this);
    }
    QString GetDescription() const override { return QStringLiteral("Name"); }
};

} // namespace qrx::prolog
