/*
 * Presents a DOM tree to the XPath evaluator as the simpler tree XPath describes: entity
 * references dissolve into their children, DTD nodes and the XML declaration drop out, and a tree
 * with no document or fragment on top gets a synthetic root, an XNode with synth set that carries
 * the top node. Moves between siblings take two stages, one stepping away from a node and climbing
 * out of references, the other settling on a visible node. Document order and namespace nodes are
 * left to nodeorder. An XNode holds a plain pointer, so the tree must outlive it.
 */
#include "platform/xml/xpath/domnodemodel.h"

#include "platform/xml/xpath/nodeorder.h"

#include <algorithm>

namespace qrx::xml::xpath {

using detail::ElementImpl;
using detail::NodeImpl;

namespace {

bool isAttributeImpl(const NodeImpl* n)
{
    return n->type == DomNodeType::Attribute;
}

} // namespace

bool DomNodeModel::skipped(const NodeImpl* n)
{
    switch (n->type) {
    case DomNodeType::DocumentType:
    case DomNodeType::Entity:
    case DomNodeType::Notation:
        return true;
    case DomNodeType::ProcessingInstruction:
        return isDeclaration(n);
    default:
        return false;
    }
}

// The next node in sibling order, climbing out of entity references that end.
const NodeImpl* DomNodeModel::nextUp(const NodeImpl* c)
{
    // Only entity references are climbed, so the walk never leaves the XPath parent. With x as the
    // sole child of a reference followed by b, x has no next, the climb reaches the reference, and
    // b is returned.
    while (c) {
        if (c->next)
            return c->next;
        c = c->parent;
        if (!c || c->type != DomNodeType::EntityReference)
            return nullptr;
    }
    return nullptr;
}

const NodeImpl* DomNodeModel::prevUp(const NodeImpl* c)
{
    while (c) {
        if (const NodeImpl* p = detail::previousSibling(c))
            return p;
        c = c->parent;
        if (!c || c->type != DomNodeType::EntityReference)
            return nullptr;
    }
    return nullptr;
}

// The first visible node at or after c, entering entity references.
const NodeImpl* DomNodeModel::forwardAcross(const NodeImpl* c)
{
    while (c) {
        if (c->type == DomNodeType::EntityReference) {
            // An empty reference is stepped over like a skipped node; a filled one is entered, and
            // nextUp() later leads out of it again.
            c = c->first ? c->first : nextUp(c);
            continue;
        }
        if (skipped(c)) {
            c = nextUp(c);
            continue;
        }
        return c;
    }
    return nullptr;
}

// The mirror of forwardAcross(): the first visible node at or before c. References are entered at
// their last child, so that a backward walk meets the same nodes in reverse.
const NodeImpl* DomNodeModel::backwardFrom(const NodeImpl* c)
{
    while (c) {
        if (c->type == DomNodeType::EntityReference) {
            c = c->first ? detail::lastChild(c) : prevUp(c);
            continue;
        }
        if (skipped(c)) {
            c = prevUp(c);
            continue;
        }
        return c;
    }
    return nullptr;
}

XNode DomNodeModel::attributeNode(const NodeImpl* n)
{
    XNode x{n, 0, false};
    if (n->parent && n->parent->type == DomNodeType::Element) {
        const auto& attrs = detail::asElement(n->parent)->attrs;
        const auto it = std::find(attrs.begin(), attrs.end(), n);
        // The index lets nextAttribute() move on without a search. An attribute with no owner
        // element keeps 0.
        x.index = quint32(it - attrs.begin());
    }
    return x;
}

// The parent of a node whose parent is an entity reference or missing.
XNode DomNodeModel::parentAcross(const NodeImpl* p)
{
    // `last` ends as the topmost reference above p, or p itself. The synthetic root is built on it
    // rather than on p, so that nodes inside the same parentless reference share one root.
    const NodeImpl* last = p;
    const NodeImpl* q = p->parent;
    while (q && q->type == DomNodeType::EntityReference) {
        last = q;
        q = q->parent;
    }
    if (q)
        return fromImpl(q);
    if (p->type == DomNodeType::Document || p->type == DomNodeType::DocumentFragment)
        return {};
    return XNode{last, 0, true};
}

XNode DomNodeModel::root(XNode n) const
{
    XNode r = n;
    for (XNode p = parent(n); p; p = parent(p))
        r = p;
    // The climb can end on something other than a root, such as an attribute without an owner; it
    // is then wrapped, so callers get a root node in either case.
    if (kind(r) != NodeKind::Root)
        return XNode{r.p, 0, true};
    return r;
}

XNode DomNodeModel::lastChild(XNode n) const
{
    // A synthetic root's child is the node it carries, not that node's children. An attribute is
    // nobody's child, so a root over one is empty.
    if (n.synth) {
        if (isAttributeImpl(n.p))
            return {};
        return fromImpl(backwardFrom(n.p));
    }
    if (!hasChildList(n.p))
        return {};
    return fromImpl(backwardFrom(detail::lastChild(n.p)));
}

XNode DomNodeModel::previousSibling(XNode n) const
{
    if (n.synth || isAttributeImpl(n.p))
        return {};
    return fromImpl(backwardFrom(prevUp(n.p)));
}

XNode DomNodeModel::nextAttribute(XNode n) const
{
    const NodeImpl* owner = n.p->parent;
    if (!owner || owner->type != DomNodeType::Element)
        return {};
    const auto& attrs = detail::asElement(owner)->attrs;
    size_t i = n.index;
    // The stored index is only a hint, as the list may have changed since: if the attribute at
    // index 2 has moved to 1, the search finds it there and the next one is taken from 2.
    if (i >= attrs.size() || attrs[i] != n.p)
        i = size_t(std::find(attrs.begin(), attrs.end(), n.p) - attrs.begin());
    return attributeAt(owner, i + 1);
}

void DomNodeModel::namespaces(XNode element, std::vector<XNode>& out) const
{
    nodeorder::namespaces(*this, element, out);
}

bool DomNodeModel::matchNewName(XNode n, const NodeTest& t) const
{
    const QualifiedName* qn = n.p->name;
    if (isNamespaceDecl(n.p)) // named by its prefix, in no namespace
        return t.uri.isEmpty() && localName(n) == t.local;
    const bool ok = qn->local == t.local && qn->uri == t.uri;
    (ok ? t.keys.local : t.keys.uri) = qn;
    return ok;
}

QString DomNodeModel::localName(XNode n) const
{
    switch (kind(n)) {
    case NodeKind::Element:
    case NodeKind::Attribute:
        return n.p->name ? n.p->name->local : QString();
    case NodeKind::Namespace:
        // The default declaration, xmlns="...", has an empty name in XPath; xmlns:p is called p.
        return n.p->name->qname == u"xmlns" ? QString() : n.p->name->local;
    case NodeKind::PI:
        return n.p->name ? n.p->name->qname : QString();
    default:
        return {};
    }
}

QString DomNodeModel::namespaceUri(XNode n) const
{
    const NodeKind k = kind(n);
    return (k == NodeKind::Element || k == NodeKind::Attribute) && n.p->name ? n.p->name->uri : QString();
}

QString DomNodeModel::qualifiedName(XNode n) const
{
    switch (kind(n)) {
    case NodeKind::Element:
    case NodeKind::Attribute:
        return n.p->name ? n.p->name->qname : QString();
    default:
        return localName(n);
    }
}

// Comments and processing instructions add nothing, while elements and references are passed
// through: a<!--c-->b<i>d</i> gives "abd". The recursion goes as deep as the tree.
void DomNodeModel::appendText(const NodeImpl* n, QString& out)
{
    for (const NodeImpl* c = n->first; c; c = c->next) {
        switch (c->type) {
        case DomNodeType::Text:
        case DomNodeType::CDataSection:
            out += c->value;
            break;
        case DomNodeType::Element:
        case DomNodeType::EntityReference:
            appendText(c, out);
            break;
        default:
            break;
        }
    }
}

QString DomNodeModel::stringValue(XNode n) const
{
    const NodeImpl* p = n.p;
    if (n.synth) {
        if (isAttributeImpl(p))
            return {};
        if (!hasChildList(p))
            return p->value;
        // the top node's own text
        if (p->type == DomNodeType::Text || p->type == DomNodeType::CDataSection)
            return p->value;
        QString s;
        appendText(p, s);
        return s;
    }
    if (!hasChildList(p))
        return p->value;
    const NodeImpl* c = p->first;
    if (!c)
        return {};
    // Covers the common <a>x</a>. A lone entity reference does not qualify, since its text lies
    // further down and must be gathered.
    if (!c->next && (c->type == DomNodeType::Text || c->type == DomNodeType::CDataSection))
        return c->value; // shared, no copy
    QString s;
    appendText(p, s);
    return s;
}

QString DomNodeModel::domNodeName(XNode n) const
{
    return n.synth ? QStringLiteral("#document") : detail::nodeName(n.p);
}

int DomNodeModel::domNodeType(XNode n) const
{
    return n.synth ? int(DomNodeType::Document) : int(n.p->type);
}

QString DomNodeModel::domText(XNode n) const
{
    return n.synth ? stringValue(n) : detail::textOf(n.p);
}

QString DomNodeModel::domValue(XNode n) const
{
    if (n.synth || hasChildList(n.p))
        return domText(n);
    return n.p->value;
}

namespace {

// Searches below n in document order, testing an element before its descendants, so the first of
// duplicate ids wins. Only attributes flagged as IDs count, whatever they are called; n itself is
// not tested.
const NodeImpl* findId(const NodeImpl* n, const QString& id)
{
    for (const NodeImpl* c = n->first; c; c = c->next) {
        if (c->type == DomNodeType::Element) {
            for (const NodeImpl* a : detail::asElement(c)->attrs)
                if ((a->flags & detail::FlagIsId) && a->value == id)
                    return c;
        }
        if (c->type == DomNodeType::Element || c->type == DomNodeType::EntityReference)
            if (const NodeImpl* f = findId(c, id))
                return f;
    }
    return nullptr;
}

} // namespace

XNode DomNodeModel::elementById(XNode n, const QString& id) const
{
    const XNode r = root(n);
    // findId() looks only below its start, so the element a synthetic root carries has to be
    // tested here first. Under a real document the top element is a child and needs no such step.
    if (r.synth) {
        if (r.p->type == DomNodeType::Element)
            for (const NodeImpl* a : detail::asElement(r.p)->attrs)
                if ((a->flags & detail::FlagIsId) && a->value == id)
                    return fromImpl(r.p);
        return hasChildList(r.p) ? fromImpl(findId(r.p, id)) : XNode{};
    }
    return fromImpl(findId(r.p, id));
}

int DomNodeModel::compare(XNode a, XNode b) const
{
    return nodeorder::compare(*this, a, b);
}

void DomNodeModel::sortUnique(std::vector<XNode>& v, StepCounter& steps) const
{
    nodeorder::sortUnique(*this, v, steps);
}

} // namespace qrx::xml::xpath
