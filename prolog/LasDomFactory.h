#pragma once

#include "platform/xml/DomDocument.h"

#include <QString>

namespace qrx::prolog {

// The DOM node factories a light node tree is converted with. The XML toolkit,
// which sits above the parser, implements them: each reports a refusal by its
// answer (false or no node) and keeps the reason in its own last result.
class LasDomFactory
{
public:
    virtual ~LasDomFactory() = default;

    // An element in the namespace when inNamespace is set, else in none.
    virtual qrx::xml::DomElement CreateElement(const QString& name, const QString& namespaceUri, bool inNamespace) = 0;
    virtual bool SetAttribute(qrx::xml::DomElement element, const QString& name, const QString& value) = 0;
    virtual bool CreateTextNode(const QString& text, qrx::xml::DomNode& node) = 0;
    virtual bool CreateCDataSection(const QString& text, qrx::xml::DomNode& node) = 0;
    virtual bool CreateEntityReference(const QString& name, qrx::xml::DomNode& node) = 0;
    virtual bool CreateProcessingInstruction(const QString& target, const QString& data, qrx::xml::DomNode& node) = 0;
    // With repair, a text the DOM refuses is mended in place and tried again.
    virtual bool CreateComment(QString& text, qrx::xml::DomNode& node, bool repair) = 0;
    virtual qrx::xml::DomDocument CreateDomDocument(bool resolveExternals, bool validateOnParse,
                                                    bool preserveWhiteSpace) = 0;
    virtual qrx::xml::DomNode CreateDocumentFragment() = 0;
};

} // namespace qrx::prolog
