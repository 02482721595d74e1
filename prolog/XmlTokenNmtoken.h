/*
 * Applies the name-character class from the first character on, so 1a reads here although
 * XmlTokenName refuses it.
 */
#pragma once

#include "prolog/XmlCharNameChar.h"
#include "prolog/XmlMonoParser.h"
#include "prolog/XmlToken.h"

namespace qrx::prolog {

// One or more name characters.
class XmlTokenNmtoken : public XmlToken
{
public:
    bool ReadIt(XmlMonoParser& XmlParser1) override { return XmlParser1.ReadClassRun(XmlCharNameChar(), *this); }
    QString GetDescription() const override { return QStringLiteral("Nmtoken"); }
};

} // namespace qrx::prolog
