#pragma once

#include "prolog/XmlCharEncName.h"
#include "prolog/XmlCharLatinLetter.h"
#include "prolog/XmlMonoParser.h"
#include "prolog/XmlToken.h"

namespace qrx::prolog {

// An encoding name: a Latin letter, then encoding-name characters.
class XmlTokenEncname : public XmlToken
{
public:
    bool ReadIt(XmlMonoParser& XmlParser1) override
    {
        return XmlParser1.ReadFirstRestRun(XmlCharLatinLetter(), XmlCharEncName(), *this);
    }
    QString GetDescription() const override { return QStringLiteral("Encoding Name"); }
};

} // namespace qrx::prolog
