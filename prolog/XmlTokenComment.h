#pragma once

#include "prolog/XmlMonoParser.h"
#include "prolog/XmlToken.h"

namespace qrx::prolog {

// The text of a comment, up to its closer.
class XmlTokenComment : public XmlToken
{
public:
    bool ReadIt(XmlMonoParser& XmlParser1) override { return XmlParser1.ReadUntil(QStringLiteral("-->"), *this); }
    QString GetDescription() const override { return QStringLiteral("Comment"); }
};

} // namespace qrx::prolog
