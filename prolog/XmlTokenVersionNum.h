#pragma once

#include "prolog/XmlCharVersionNum.h"
#include "prolog/XmlMonoParser.h"
#include "prolog/XmlToken.h"

namespace qrx::prolog {

// The version number of the XML declaration.
class XmlTokenVersionNum : public XmlToken
{
public:
    bool ReadIt(XmlMonoParser& XmlParser1) override { return XmlParser1.ReadClassRun(XmlCharVersionNum(), *this); }
    QString GetDescription() const override { return QStringLiteral("Version Number"); }
};

} // namespace qrx::prolog
