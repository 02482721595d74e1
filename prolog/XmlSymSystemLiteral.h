#pragma once

#include "prolog/XmlSymbol.h"

namespace qrx::prolog {

// A quoted literal; its leaf ("SystemId" unless renamed) records where the text
// inside the quotes begins.
class XmlSymSystemLiteral : public XmlSymbol
{
public:
    void SetElementName(const QString& name) { m_elementName = name; }
    int ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1) override;

private:
    QString m_elementName = QStringLiteral("SystemId");
};

} // namespace qrx::prolog
