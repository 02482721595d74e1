#pragma once

#include "prolog/XmlMonoParser.h"
#include "prolog/XmlToken.h"

namespace qrx::prolog {

// The data of a processing instruction, up to its closer.
class XmlTokenPIContent : public XmlToken
{
public:
    bool ReadIt(XmlMonoParser& XmlParser1) override { return XmlParser1.ReadUntil(QStringLiteral("?>"), *this); }
    QString GetDescription() const override { return QStringLiteral("PI Content"); }
};

} // namespace qrx::prolog
