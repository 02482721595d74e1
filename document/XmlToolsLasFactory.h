#pragma once

#include "prolog/LasDomFactory.h"

class XmlTools;

// The toolkit's node factories as the light node tree converts with them: every
// node comes from the toolkit's scratch document, and a refusal lands in the
// toolkit's last result.
class XmlToolsLasFactory : public qrx::prolog::LasDomFactory
{
public:
    explicit XmlToolsLasFactory(XmlTools& tools)
        : m_tools(tools)
    { }

    qrx::xml::DomElement CreateElement(const QString& name, const QString& namespaceUri, bool inNamespace) override;
    bool SetAttribute(qrx::xml::DomElement element, const QString& name, const QString& value) override;
    bool CreateTextNode(const QString& text, qrx::xml::DomNode& node) override;
    bool CreateCDataSection(const QString& text, qrx::xml::DomNode& node) override;
    bool CreateEntityReference(const QString& name, qrx::xml::DomNode& node) override;
    bool CreateProcessingInstruction(const QString& target, const QString& data, qrx::xml::DomNode& node) override;
    bool CreateComment(QString& text, qrx::xml::DomNode& node, bool repair) override;
    qrx::xml::DomDocument CreateDomDocument(bool resolveExternals, bool validateOnParse,
                                            bool preserveWhiteSpace) override;
    qrx::xml::DomNode CreateDocumentFragment() override;

private:
    XmlTools& m_tools;
};
