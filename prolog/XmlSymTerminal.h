#pragma once

#include "prolog/XmlSymbol.h"
#include "prolog/XmlToken.h"

#include <memory>

namespace qrx::prolog {

// One token as a symbol. A token that is not there becomes the parser's exception.
class XmlSymTerminal : public XmlSymbol
{
public:
    bool IfSetPERefContextAfterRead = false;
    bool IfPopPERefContextAfterRead = false;
    qint32 PERefContext = 0;
    bool BreakLoopIfRead = false;

    void SetToken(std::unique_ptr<XmlToken> token) { m_token = std::move(token); }
    // Empty means the terminal adds no leaf.
    void SetElementName(const QString& name) { m_elementName = name; }
    int ReadIt(XmlMonoParser& XmlParser1, const LasNodePtr& LasDOMNode1) override;

private:
    std::unique_ptr<XmlToken> m_token;
    QString m_elementName;
};

} // namespace qrx::prolog
