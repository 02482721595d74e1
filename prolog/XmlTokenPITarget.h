#pragma once

#include "prolog/XmlCharNameChar.h"
#include "prolog/XmlCharNameFirst.h"
#include "prolog/XmlMonoParser.h"
#include "prolog/XmlToken.h"

namespace qrx::prolog {

// The target of a processing instruction, read like a name.
class XmlTokenPITarget : public XmlToken
{
public:
    bool ReadIt(XmlMonoParser& XmlParser1) override
    {
        return XmlParser1.ReadFirstRestRunPattern(XmlCharNameFirst(), XmlCharNameChar(), QString(), *this);
    }
    QString GetDescription() const override { return QStringLiteral("PI Target"); }
};

} // namespace qrx::prolog
