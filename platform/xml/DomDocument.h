#pragma once

// Including this header gives the whole DOM API.
#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomCDATASection.h"
#include "platform/xml/DomCharacterData.h"
#include "platform/xml/DomComment.h"
#include "platform/xml/DomDocumentFragment.h"
#include "platform/xml/DomDocumentType.h"
#include "platform/xml/DomElement.h"
#include "platform/xml/DomEntity.h"
#include "platform/xml/DomEntityReference.h"
#include "platform/xml/DomNamedNodeMap.h"
#include "platform/xml/DomNode.h"
#include "platform/xml/DomNodeList.h"
#include "platform/xml/DomNotation.h"
#include "platform/xml/DomParseError.h"
#include "platform/xml/DomProcessingInstruction.h"
#include "platform/xml/DomText.h"

namespace qrx::xml {

// A document. Nodes made by one document may be inserted into another; they are adopted.
class DomDocument : public DomNode
{
public:
    DomDocument() = default;
    explicit DomDocument(detail::NodeImpl* impl)
        : DomNode(impl)
    { }

    // A new empty document: async off, the three parser flags off, SelectionLanguage "XPath".
    static DomDocument create();

    bool async() const;
    void setAsync(bool value); // only false is supported: true throws E_INVALIDARG
    bool resolveExternals() const;
    void setResolveExternals(bool value);
    bool validateOnParse() const;
    void setValidateOnParse(bool value);
    bool preserveWhiteSpace() const;
    void setPreserveWhiteSpace(bool value);

    // "SelectionLanguage": "XPath" | "XSLPattern"; "SelectionNamespaces": a list of
    // xmlns declarations separated by white space. Other names throw E_INVALIDARG.
    void setProperty(const QString& name, const QString& value);
    QString getProperty(const QString& name) const;

    // A path or a file: URL. false: see parseError(). Never throws.
    bool load(const QString& pathOrFileUrl);
    bool loadXML(const QString& text);
    // Encoded as the XML declaration says; throws DomError on failure (old file kept).
    void save(const QString& path) const;
    const DomParseError& parseError() const;
    QString url() const; // the path of the last successful load

    DomElement documentElement() const;
    DomDocumentType doctype() const;

    DomElement createElement(const QString& tagName);
    DomAttribute createAttribute(const QString& name);
    DomText createTextNode(const QString& data);
    DomComment createComment(const QString& data);
    DomCDATASection createCDATASection(const QString& data);
    DomProcessingInstruction createProcessingInstruction(const QString& target, const QString& data);
    DomEntityReference createEntityReference(const QString& name);
    DomDocumentFragment createDocumentFragment();
    // Types 1, 2, 3, 4, 5, 7, 8, 9 (a new document) and 11; others throw E_INVALIDARG.
    DomNode createNode(DomNodeType type, const QString& name, const QString& namespaceURI);
    DomNode createNode(int type, const QString& name, const QString& namespaceURI);

    // Bumps on any change in this document; never repeats a value within a run.
    quint64 modificationStamp() const;

private:
    detail::NodeImpl* docChecked() const;
};

} // namespace qrx::xml
