/*
 * Implements the document handle. Settings, properties and tree lookups go through docChecked and
 * then use the state in the node's DocImpl, which copies of the handle do not duplicate. The
 * factory methods make nodes for this document and return them unlinked, so the caller still has
 * to insert them. createNode chooses among the node types and hands several of them to those
 * factories. Loading and saving are passed on to loadFile, loadText and saveDocument.
 */
#include "platform/xml/DomDocument.h"

#include "platform/xml/Loader.h"
#include "platform/xml/NodeImpl.h"
#include "platform/xml/Serializer.h"
#include "platform/xml/xpath/engine.h"

namespace qrx::xml {

using namespace detail;

namespace {
// The downcast is unchecked: pass only a node whose type is Document, such as docChecked returns.
DocImpl* D(NodeImpl* n)
{
    return static_cast<DocImpl*>(n);
}
} // namespace

DomDocument DomDocument::create()
{
    return DomDocument(newDocument());
}

// A DomDocument can be built around any NodeImpl, so this type test is what makes the cast in D
// valid.
NodeImpl* DomDocument::docChecked() const
{
    NodeImpl* n = checked();
    if (n->type != DomNodeType::Document)
        throw DomError(hr::E_FAIL, QStringLiteral("The node is not a document."));
    return n;
}

bool DomDocument::async() const
{
    return D(docChecked())->async;
}
void DomDocument::setAsync(bool value)
{
    // The handle is tested first, so a node of another type fails with E_FAIL even when the value
    // is true. False is accepted without being stored.
    docChecked();
    if (value)
        throw DomError(hr::E_INVALIDARG, QStringLiteral("Asynchronous loading is not supported."));
}
bool DomDocument::resolveExternals() const
{
    return D(docChecked())->resolveExternals;
}
void DomDocument::setResolveExternals(bool value)
{
    D(docChecked())->resolveExternals = value;
}
bool DomDocument::validateOnParse() const
{
    return D(docChecked())->validateOnParse;
}
void DomDocument::setValidateOnParse(bool value)
{
    D(docChecked())->validateOnParse = value;
}
bool DomDocument::preserveWhiteSpace() const
{
    return D(docChecked())->preserveWhiteSpace;
}
void DomDocument::setPreserveWhiteSpace(bool value)
{
    D(docChecked())->preserveWhiteSpace = value;
}

void DomDocument::setProperty(const QString& name, const QString& value)
{
    DocImpl* doc = D(docChecked());
    // Names and values are compared with exact case, so "xpath" is refused.
    if (name == QLatin1String("SelectionLanguage")) {
        if (value == QLatin1String("XPath"))
            doc->xslPattern = false;
        else if (value == QLatin1String("XSLPattern"))
            doc->xslPattern = true;
        else
            throw DomError(hr::E_FAIL, QStringLiteral("Unknown selection language '%1'.").arg(value));
    } else if (name == QLatin1String("SelectionNamespaces")) {
        // Parsed only to validate, the result being dropped. It comes before the assignment so
        // that bad text leaves the earlier namespaces in force.
        xpath::parseSelectionNamespaces(value); // throws on bad text
        doc->selectionNamespaces = value;
    } else {
        throw DomError(hr::E_INVALIDARG, QStringLiteral("Unknown property '%1'.").arg(name));
    }
}

QString DomDocument::getProperty(const QString& name) const
{
    DocImpl* doc = D(docChecked());
    if (name == QLatin1String("SelectionLanguage"))
        return doc->xslPattern ? QStringLiteral("XSLPattern") : QStringLiteral("XPath");
    if (name == QLatin1String("SelectionNamespaces"))
        return doc->selectionNamespaces;
    throw DomError(hr::E_INVALIDARG, QStringLiteral("Unknown property '%1'.").arg(name));
}

bool DomDocument::load(const QString& pathOrFileUrl)
{
    return loadFile(*this, pathOrFileUrl);
}

bool DomDocument::loadXML(const QString& text)
{
    return loadText(*this, text);
}

void DomDocument::save(const QString& path) const
{
    // Refuses a node that is not a document before saveDocument runs.
    docChecked();
    saveDocument(*this, path);
}

const DomParseError& DomDocument::parseError() const
{
    // The reference is to the object the document holds; copy it if it must outlast the document.
    return *D(docChecked())->parseError;
}

QString DomDocument::url() const
{
    return D(docChecked())->url;
}

DomElement DomDocument::documentElement() const
{
    // Comments, processing instructions and the DOCTYPE can stand before the root, so the first
    // child is not enough. Without an element the result is a null handle.
    for (NodeImpl* c = docChecked()->first; c; c = c->next) {
        if (c->type == DomNodeType::Element)
            return DomElement(c);
    }
    return {};
}

DomDocumentType DomDocument::doctype() const
{
    for (NodeImpl* c = docChecked()->first; c; c = c->next) {
        if (c->type == DomNodeType::DocumentType)
            return DomDocumentType(c);
    }
    return {};
}

DomElement DomDocument::createElement(const QString& tagName)
{
    DocImpl* doc = D(docChecked());
    return DomElement(newNode(doc, DomNodeType::Element, checkedName(tagName, QString()), QString()));
}

DomAttribute DomDocument::createAttribute(const QString& name)
{
    return DomAttribute(makeAttribute(D(docChecked()), name, QString(), QString()));
}

DomText DomDocument::createTextNode(const QString& data)
{
    DocImpl* doc = D(docChecked());
    // Checked before the node is made, so refused data allocates nothing.
    checkData(DomNodeType::Text, data);
    return DomText(newNode(doc, DomNodeType::Text, nullptr, data));
}

DomComment DomDocument::createComment(const QString& data)
{
    DocImpl* doc = D(docChecked());
    checkData(DomNodeType::Comment, data);
    return DomComment(newNode(doc, DomNodeType::Comment, nullptr, data));
}

DomCDATASection DomDocument::createCDATASection(const QString& data)
{
    DocImpl* doc = D(docChecked());
    checkData(DomNodeType::CDataSection, data);
    return DomCDATASection(newNode(doc, DomNodeType::CDataSection, nullptr, data));
}

DomProcessingInstruction DomDocument::createProcessingInstruction(const QString& target, const QString& data)
{
    DocImpl* doc = D(docChecked());
    const QualifiedName* name = checkedName(target, QString());
    // The whole target is compared: "XML" and "Xml" are refused, "xml" passes, and
    // "xml-stylesheet" is not affected.
    if (target.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0 && target != QLatin1String("xml"))
        throw DomError(hr::E_FAIL,
                       QStringLiteral("The target '%1' is reserved and must be written 'xml'.").arg(target));
    checkData(DomNodeType::ProcessingInstruction, data, target);
    return DomProcessingInstruction(newNode(doc, DomNodeType::ProcessingInstruction, name, data));
}

// Fills the new reference with deep copies of the matching entity's children. A document without a
// DOCTYPE, or a name it does not declare, gives a reference with no children rather than an error.
DomEntityReference DomDocument::createEntityReference(const QString& name)
{
    DocImpl* doc = D(docChecked());
    const QualifiedName* qn = checkedName(name, QString());
    NodeImpl* ref = newNode(doc, DomNodeType::EntityReference, qn, QString());
    // The handle exists before any child is cloned, so it covers the node if an allocation throws
    // midway.
    DomEntityReference result(ref);
    // The expansion comes from this document's DTD, when it declares the entity.
    for (NodeImpl* c = doc->first; c; c = c->next) {
        if (c->type != DomNodeType::DocumentType)
            continue;
        for (NodeImpl* e : static_cast<DoctypeImpl*>(c)->entities) {
            // Equal pointers settle the match quickly; comparing the text also catches an equal
            // name held in a different QualifiedName.
            if (e->name == qn || e->name->qname == name) {
                for (NodeImpl* k = e->first; k; k = k->next)
                    linkBefore(ref, detail::cloneNode(k, true, doc), nullptr);
            }
        }
    }
    // Runs after the copies are linked and marks the children, not the reference itself.
    for (NodeImpl* k = ref->first; k; k = k->next)
        setReadOnlyDeep(k);
    return result;
}

DomDocumentFragment DomDocument::createDocumentFragment()
{
    return DomDocumentFragment(newNode(D(docChecked()), DomNodeType::DocumentFragment, nullptr, QString()));
}

DomNode DomDocument::createNode(int type, const QString& name, const QString& namespaceURI)
{
    // Tested before the cast, so a number outside the DOM's range does not become a DomNodeType.
    // Types 6, 10 and 12 pass here and are refused by the default case of the other overload.
    if (type < 1 || type > 12)
        throw DomError(hr::E_INVALIDARG, QStringLiteral("Unsupported node type %1.").arg(type));
    return createNode(DomNodeType(type), name, namespaceURI);
}

DomNode DomDocument::createNode(DomNodeType type, const QString& name, const QString& namespaceURI)
{
    DocImpl* doc = D(docChecked());
    switch (type) {
    case DomNodeType::Element: {
        QString uri = namespaceURI;
        // XML binds the prefix "xml" to one fixed namespace, so for a name such as "xml:base" the
        // caller's namespaceURI is overridden.
        if (name.startsWith(QLatin1String("xml:")))
            uri = xmlNamespaceUri();
        return DomNode(newNode(doc, DomNodeType::Element, checkedName(name, uri), QString()));
    }
    case DomNodeType::Attribute:
        return DomNode(makeAttribute(doc, name, namespaceURI, QString()));
    case DomNodeType::Text:
        // Text, CDATA sections and comments ignore the name and namespace and start empty; the
        // caller sets their data afterwards.
        return createTextNode(QString());
    case DomNodeType::CDataSection:
        return createCDATASection(QString());
    case DomNodeType::Comment:
        return createComment(QString());
    case DomNodeType::EntityReference:
        return createEntityReference(name);
    case DomNodeType::ProcessingInstruction:
        return createProcessingInstruction(name, QString());
    case DomNodeType::Document:
        // The new document is independent of this one and takes none of its settings.
        return create();
    case DomNodeType::DocumentFragment:
        return createDocumentFragment();
    default:
        throw DomError(hr::E_INVALIDARG, QStringLiteral("Unsupported node type %1.").arg(int(type)));
    }
}

quint64 DomDocument::modificationStamp() const
{
    return D(docChecked())->stamp;
}

} // namespace qrx::xml
