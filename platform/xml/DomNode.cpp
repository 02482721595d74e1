/*
 * Implements the counted handle: a handle that holds a node owns one reference, taken with retain
 * and given back with release, while a move passes it on without touching the count. Apart from
 * identity() and the conversions, calls go through checked(), which turns a null handle into a
 * DomError. They then read the node directly or hand the work to the tree, serializer, XPath or
 * XSLT code. Child edits and setNodeValue() call DomFaultInjection::Check() before they change
 * anything. Nodes come back wrapped in new handles with references of their own.
 */
#include "platform/xml/DomNode.h"

#include "platform/xml/DomDocument.h"
#include "platform/xml/DomFaultInjection.h"
#include "platform/xml/NodeImpl.h"
#include "platform/xml/Serializer.h"
#include "platform/xml/Xslt.h"
#include "platform/xml/xpath/engine.h"

#include <QHashFunctions>

namespace qrx::xml {

using namespace detail;

namespace {
[[noreturn]] void nullHandle()
{
    throw DomError(hr::E_INVALIDARG, QStringLiteral("The node is empty (no object)."));
}
} // namespace

// Takes a reference of its own and leaves the caller's alone; a null impl gives a null handle.
DomNode::DomNode(NodeImpl* impl)
    : d(impl)
{
    if (d)
        retain(d);
}

DomNode::DomNode(const DomNode& other)
    : d(other.d)
{
    if (d)
        retain(d);
}

DomNode::DomNode(DomNode&& other) noexcept
    : d(other.d)
{
    // The reference now belongs to this handle; without the reset, the source's destructor would
    // release it a second time.
    other.d = nullptr;
}

DomNode& DomNode::operator=(const DomNode& other)
{
    // Two handles on the same node already hold one reference each, so there is nothing to do;
    // this covers self-assignment too.
    if (d != other.d) {
        NodeImpl* old = d;
        d = other.d;
        // The new node is retained before the old one is released: giving up the old reference
        // first could free a tree that the new node is part of.
        if (d)
            retain(d);
        if (old)
            release(old);
    }
    return *this;
}

DomNode& DomNode::operator=(DomNode&& other) noexcept
{
    // In a self-move, other.d and d are the same field, so clearing it would leave this handle
    // null and release its node.
    if (this != &other) {
        NodeImpl* old = d;
        d = other.d;
        other.d = nullptr;
        if (old)
            release(old);
    }
    return *this;
}

DomNode::~DomNode()
{
    if (d)
        release(d);
}

// After this returns, a method may use d or the result without testing for null again.
NodeImpl* DomNode::checked() const
{
    if (!d)
        nullHandle();
    return d;
}

DomNodeType DomNode::nodeType() const
{
    return checked()->type;
}

QString DomNode::nodeName() const
{
    return detail::nodeName(checked());
}

bool DomNode::hasNodeValue() const
{
    switch (checked()->type) {
    case DomNodeType::Attribute:
    case DomNodeType::Text:
    case DomNodeType::CDataSection:
    case DomNodeType::ProcessingInstruction:
    case DomNodeType::Comment:
        return true;
    default:
        return false;
    }
}

QString DomNode::nodeValue() const
{
    // hasNodeValue() runs checked(), so d cannot be null when it is read here.
    return hasNodeValue() ? d->value : QString();
}

// All checks come before the first write, so a refused value leaves the node unchanged. Attribute
// values are only tested for characters that XML allows, besides the namespace rule; the other
// types go through checkData().
void DomNode::setNodeValue(const QString& value)
{
    NodeImpl* n = checked();
    DomFaultInjection::Check();
    if (!hasNodeValue())
        throw DomError(hr::E_FAIL, QStringLiteral("This node type has no value."));
    if (n->readOnly())
        throw DomError(hr::E_FAIL, QStringLiteral("This node is read-only and cannot be modified."));
    if (n->type == DomNodeType::Attribute) {
        // Only a declaration that sits on an element and would really change is tested; a detached
        // one, or one set to the value it already has, passes.
        if (n->parent && n->name->uri == xmlnsNamespaceUri() && n->value != value) {
            // A declaration on an element may not contradict the element's own name.
            const QualifiedName* en = n->parent->name;
            // "xmlns" declares the default namespace, so it stands for the empty prefix; "xmlns:a"
            // stands for "a". On an element a:x in namespace urn:one, setting xmlns:a to urn:two
            // throws, while xmlns:b may take either value.
            const QString declared = n->name->qname == QLatin1String("xmlns") ? QString() : n->name->local;
            if (declared == en->prefix && value != en->uri)
                throw DomError(hr::E_FAIL, QStringLiteral("The namespace declaration contradicts the "
                                                          "namespace of the element's own name."));
        }
        if (!names::isXmlText(value))
            throw DomError(hr::E_FAIL, QStringLiteral("The text contains a character that XML does not allow."));
    } else {
        // A node without a name record passes an empty name instead of dereferencing null.
        checkData(n->type, value, n->name ? n->name->qname : QString());
    }
    n->value = value;
    if (n->type == DomNodeType::Attribute) {
        // An attribute that came from a DTD default counts as given explicitly once its value is
        // set, so specified() turns true.
        n->flags |= FlagSpecified;
        dropSourceText(n);
    }
    touch(n);
}

QString DomNode::prefix() const
{
    NodeImpl* n = checked();
    switch (n->type) {
    case DomNodeType::Element:
    case DomNodeType::Attribute:
    case DomNodeType::ProcessingInstruction:
        return n->name->prefix;
    // Text nodes made by setText() have a null name, so n->name must not be read for the types
    // that end up here.
    default:
        return QString();
    }
}

QString DomNode::baseName() const
{
    NodeImpl* n = checked();
    switch (n->type) {
    case DomNodeType::Element:
    case DomNodeType::Attribute:
    case DomNodeType::ProcessingInstruction:
        return n->name->local;
    // For these types the base name is the whole qualified name; no prefix is taken off.
    case DomNodeType::EntityReference:
    case DomNodeType::Entity:
    case DomNodeType::DocumentType:
    case DomNodeType::Notation:
        return n->name->qname;
    default:
        return QString();
    }
}

QString DomNode::namespaceURI() const
{
    NodeImpl* n = checked();
    if (n->type == DomNodeType::Element || n->type == DomNodeType::Attribute)
        return n->name->uri;
    return QString();
}

bool DomNode::specified() const
{
    NodeImpl* n = checked();
    // Other types always count as specified; for an attribute the flag decides.
    return n->type != DomNodeType::Attribute || (n->flags & FlagSpecified);
}

DomNode DomNode::parentNode() const
{
    NodeImpl* n = checked();
    // An attribute does have an internal parent, the element that setNodeValue() reads, but it is
    // not a child of that element in the DOM, so the link is not shown.
    if (n->type == DomNodeType::Attribute || n->type == DomNodeType::Entity || n->type == DomNodeType::Notation)
        return {};
    return DomNode(n->parent);
}

DomNode DomNode::firstChild() const
{
    return DomNode(checked()->first);
}
DomNode DomNode::lastChild() const
{
    return DomNode(detail::lastChild(checked()));
}

DomNode DomNode::previousSibling() const
{
    return DomNode(detail::previousSibling(checked()));
}
DomNode DomNode::nextSibling() const
{
    return DomNode(checked()->next);
}

DomNodeList DomNode::childNodes() const
{
    QList<DomNode> list;
    // Each entry is a counted handle, so a listed node stays alive even when it is later removed
    // from the tree.
    for (NodeImpl* c = checked()->first; c; c = c->next)
        list.append(DomNode(c));
    return DomNodeList(std::move(list));
}

bool DomNode::hasChildNodes() const
{
    return checked()->first != nullptr;
}

DomNamedNodeMap DomNode::attributes() const
{
    // Called for its throw: a null handle is refused, while a node that is not an element gets an
    // empty map.
    checked();
    if (d->type != DomNodeType::Element)
        return {};
    return DomNamedNodeMap(*this, DomNamedNodeMap::Kind::Attributes);
}

DomDocument DomNode::ownerDocument() const
{
    NodeImpl* n = checked();
    if (n->type == DomNodeType::Document)
        return {};
    return DomDocument(n->doc);
}

DomNode DomNode::definition() const
{
    NodeImpl* n = checked();
    if (n->type != DomNodeType::EntityReference)
        return {};
    // Looks for the document type among the top-level nodes, then for the first entity of the same
    // name. Without a document type or a matching entity the result is null.
    for (NodeImpl* c = n->doc->first; c; c = c->next) {
        if (c->type == DomNodeType::DocumentType) {
            for (NodeImpl* e : static_cast<DoctypeImpl*>(c)->entities) {
                if (e->name->qname == n->name->qname)
                    return DomNode(e);
            }
        }
    }
    return {};
}

DomNode DomNode::insertBefore(const DomNode& newChild, const DomNode& ref)
{
    NodeImpl* p = checked();
    if (!newChild.d)
        throw DomError(hr::E_INVALIDARG, QStringLiteral("No node was given to insert."));
    DomFaultInjection::Check();
    DomNode keep = newChild; // the node may change documents; keep it alive meanwhile
    return DomNode(detail::insertBefore(p, newChild.d, ref.d));
}

DomNode DomNode::appendChild(const DomNode& newChild)
{
    return insertBefore(newChild, DomNode());
}

DomNode DomNode::replaceChild(const DomNode& newChild, const DomNode& oldChild)
{
    NodeImpl* p = checked();
    if (!newChild.d || !oldChild.d)
        throw DomError(hr::E_INVALIDARG, QStringLiteral("No node was given."));
    DomFaultInjection::Check();
    DomNode keep = newChild;
    return DomNode(detail::replaceChild(p, newChild.d, oldChild.d));
}

DomNode DomNode::removeChild(const DomNode& oldChild)
{
    NodeImpl* p = checked();
    if (!oldChild.d)
        throw DomError(hr::E_INVALIDARG, QStringLiteral("No node was given to remove."));
    DomFaultInjection::Check();
    DomNode keep = oldChild;
    return DomNode(detail::removeChild(p, oldChild.d));
}

// A document is copied into a new document that takes over the settings listed here; its top-level
// nodes follow only when deep is true, so a shallow copy is an empty document. Other nodes are
// copied within their own document.
DomNode DomNode::cloneNode(bool deep) const
{
    NodeImpl* n = checked();
    if (n->type == DomNodeType::Document) {
        auto* src = static_cast<DocImpl*>(n);
        DocImpl* doc = newDocument();
        // From here on a handle owns the new document, so it is released if copying a child
        // throws.
        DomDocument result(doc);
        doc->async = src->async;
        doc->resolveExternals = src->resolveExternals;
        doc->validateOnParse = src->validateOnParse;
        doc->preserveWhiteSpace = src->preserveWhiteSpace;
        doc->crLfLineEnds = src->crLfLineEnds;
        doc->finalLineEnd = src->finalLineEnd;
        doc->xslPattern = src->xslPattern;
        doc->selectionNamespaces = src->selectionNamespaces;
        doc->url = src->url;
        doc->attrDefaults = src->attrDefaults;
        if (deep) {
            // Each copy is created for the new document and linked at the end, which keeps the
            // original order.
            for (NodeImpl* c = n->first; c; c = c->next)
                linkBefore(doc, detail::cloneNode(c, true, doc), nullptr);
        }
        return result;
    }
    NodeImpl* c = detail::cloneNode(n, deep, n->doc);
    // A copy is writable, except the expansions of entity references inside it.
    clearReadOnlyOutsideReferences(c);
    return DomNode(c);
}

QString DomNode::xml() const
{
    return serializeNode(checked());
}

QString DomNode::text() const
{
    return textOf(checked());
}

void DomNode::setText(const QString& text)
{
    NodeImpl* n = checked();
    // An element or fragment has its children replaced by at most one text node. Other types take
    // the text as their value, and setNodeValue() refuses those that have none.
    switch (n->type) {
    case DomNodeType::Element:
    case DomNodeType::DocumentFragment: {
        if (n->readOnly())
            throw DomError(hr::E_FAIL, QStringLiteral("This node is read-only and cannot be modified."));
        if (!names::isXmlText(text))
            throw DomError(hr::E_FAIL, QStringLiteral("The text contains a character that XML does not allow."));
        // Both checks lie above this loop, so a refused text removes nothing. The first child is
        // read anew each time because the node just detached may be gone, and its next link with
        // it.
        while (n->first)
            detachAndMaybeFree(n->first);
        // Empty text leaves no children at all, rather than an empty text node.
        if (!text.isEmpty())
            linkBefore(n, newNode(n->doc, DomNodeType::Text, nullptr, text), nullptr);
        touch(n);
        break;
    }
    default:
        setNodeValue(text);
    }
}

DomNodeList DomNode::selectNodes(const QString& expr) const
{
    NodeImpl* n = checked();
    // selectSingleNode() makes the same call with true as the last argument and returns the first
    // hit, or null if there is none.
    return DomNodeList(xpath::selectFromDocumentSettings(DomNode(n), expr, false));
}

DomNode DomNode::selectSingleNode(const QString& expr) const
{
    NodeImpl* n = checked();
    const QList<DomNode> hits = xpath::selectFromDocumentSettings(DomNode(n), expr, true);
    return hits.isEmpty() ? DomNode() : hits.first();
}

QString DomNode::transformNode(const DomNode& styleSheet) const
{
    checked();
    if (!styleSheet.d)
        throw DomError(hr::E_INVALIDARG, QStringLiteral("No style sheet was given."));
    return xslt::transformToString(*this, styleSheet);
}

void DomNode::transformNodeToObject(const DomNode& styleSheet, const DomDocument& output) const
{
    checked();
    if (!styleSheet.d || !output.d)
        throw DomError(hr::E_INVALIDARG, QStringLiteral("No style sheet or output document was given."));
    xslt::transformToDocument(*this, styleSheet, output);
}

quint64 DomNode::identity() const
{
    return d ? identityOf(d) : 0;
}

namespace {
// Serves all the conversions below: the result is a typed handle on the same node if its type is
// listed, otherwise a null one. A wrong type or a null handle therefore does not throw, and
// callers test the result instead.
template <class T>
T as(NodeImpl* d, std::initializer_list<DomNodeType> types)
{
    if (d) {
        for (DomNodeType t : types) {
            if (d->type == t)
                return T(d);
        }
    }
    return T();
}
} // namespace

DomElement DomNode::toElement() const
{
    return as<DomElement>(d, {DomNodeType::Element});
}
DomAttribute DomNode::toAttribute() const
{
    return as<DomAttribute>(d, {DomNodeType::Attribute});
}
// The one conversion that accepts several types. A CDATA section converts here, but toText() gives
// null for it.
DomCharacterData DomNode::toCharacterData() const
{
    return as<DomCharacterData>(d, {DomNodeType::Text, DomNodeType::CDataSection, DomNodeType::Comment});
}
DomText DomNode::toText() const
{
    return as<DomText>(d, {DomNodeType::Text});
}
DomCDATASection DomNode::toCDATASection() const
{
    return as<DomCDATASection>(d, {DomNodeType::CDataSection});
}
DomComment DomNode::toComment() const
{
    return as<DomComment>(d, {DomNodeType::Comment});
}
DomProcessingInstruction DomNode::toProcessingInstruction() const
{
    return as<DomProcessingInstruction>(d, {DomNodeType::ProcessingInstruction});
}
DomEntityReference DomNode::toEntityReference() const
{
    return as<DomEntityReference>(d, {DomNodeType::EntityReference});
}
DomEntity DomNode::toEntity() const
{
    return as<DomEntity>(d, {DomNodeType::Entity});
}
DomNotation DomNode::toNotation() const
{
    return as<DomNotation>(d, {DomNodeType::Notation});
}
DomDocumentType DomNode::toDocumentType() const
{
    return as<DomDocumentType>(d, {DomNodeType::DocumentType});
}
DomDocumentFragment DomNode::toDocumentFragment() const
{
    return as<DomDocumentFragment>(d, {DomNodeType::DocumentFragment});
}
DomDocument DomNode::toDocument() const
{
    return as<DomDocument>(d, {DomNodeType::Document});
}

// Equal handles share a node, so the node's address serves (identity() would number it).
size_t qHash(const DomNode& node, size_t seed)
{
    return ::qHash(quintptr(node.impl()), seed);
}

} // namespace qrx::xml
