/*
 * Supplies a token that leaves the scanning to the parser, giving it only the character class to
 * accept.
 */
#pragma once

#include "prolog/XmlCharWhitespace.h"
#include "prolog/XmlMonoParser.h"
#include "prolog/XmlToken.h"

namespace qrx::prolog {

// One or more white-space characters.
class XmlTokenWhiteSpace : public XmlToken
{
public:
    bool ReadIt(XmlMonoParser& XmlParser1) override { return XmlParser1.ReadClassRun(XmlCharWhitespace(), *this); }
    // A fixed label, whatever characters were read.
    QString GetDescription() const override { return QStringLiteral("White Space"); }
};

} // namespace qrx::prolog
