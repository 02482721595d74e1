#pragma once

// The evaluator's view of the DOM layer's own tree (see eval.h for what a node model provides).
// Entity references are transparent, namespace declarations are namespace nodes rather than
// attributes, the XML declaration and the document type are left out, and a tree without a
// document or fragment at its top stands under a synthetic root.

#include "platform/xml/NodeImpl.h"
#include "platform/xml/xpath/eval.h"

#include <functional>
#include <vector>

namespace qrx::xml::xpath {

struct XNode
{
    const detail::NodeImpl* p = nullptr;
    quint32 index = 0;  // attributes: position in the owner's list (a hint, checked before use)
    bool synth = false; // the synthetic root above the detached top node p

    explicit operator bool() const { return p != nullptr; }
    bool operator==(const XNode& o) const { return p == o.p && synth == o.synth; }
    bool operator!=(const XNode& o) const { return !(*this == o); }
};

} // namespace qrx::xml::xpath

template <>
struct std::hash<qrx::xml::xpath::XNode>
{
    size_t operator()(const qrx::xml::xpath::XNode& n) const noexcept
    {
        return std::hash<const void*>()(n.p) ^ size_t(n.synth);
    }
};

namespace qrx::xml::xpath {

class DomNodeModel
{
public:
    using Node = XNode;

    Q_ALWAYS_INLINE static XNode fromImpl(const detail::NodeImpl* n)
    {
        if (n && n->type == DomNodeType::Attribute)
            return attributeNode(n);
        return XNode{n, 0, false};
    }

    // The walks below run once per node of large trees: the common shapes (no entity
    // references, nothing hidden) are answered here, the rest out of line.
    Q_ALWAYS_INLINE NodeKind kind(XNode n) const
    {
        if (n.synth)
            return NodeKind::Root;
        switch (n.p->type) {
        case DomNodeType::Element:
            return NodeKind::Element;
        case DomNodeType::Text:
            return NodeKind::Text;
        case DomNodeType::Attribute:
            return isNamespaceDecl(n.p) ? NodeKind::Namespace : NodeKind::Attribute;
        case DomNodeType::CDataSection:
            return NodeKind::CData;
        case DomNodeType::Comment:
            return NodeKind::Comment;
        case DomNodeType::ProcessingInstruction:
            return NodeKind::PI;
        case DomNodeType::Document:
        case DomNodeType::DocumentFragment:
            return NodeKind::Root;
        default:
            return NodeKind::Element;
        }
    }
    Q_ALWAYS_INLINE XNode parent(XNode n) const
    {
        if (n.synth || !n.p)
            return {};
        const detail::NodeImpl* q = n.p->parent;
        if (n.p->type == DomNodeType::Attribute)
            return XNode{q, 0, false};
        if (q && q->type != DomNodeType::EntityReference)
            return XNode{q, 0, false};
        return parentAcross(n.p);
    }
    Q_ALWAYS_INLINE XNode firstChild(XNode n) const
    {
        if (n.synth)
            return n.p->type == DomNodeType::Attribute ? XNode{} : XNode{forwardFrom(n.p), 0, false};
        if (!hasChildList(n.p))
            return {};
        return XNode{forwardFrom(n.p->first), 0, false};
    }
    XNode lastChild(XNode n) const;
    Q_ALWAYS_INLINE XNode nextSibling(XNode n) const
    {
        if (n.synth || n.p->type == DomNodeType::Attribute)
            return {};
        const detail::NodeImpl* s = n.p->next;
        return XNode{s ? forwardFrom(s) : forwardFrom(nextUp(n.p)), 0, false};
    }
    XNode previousSibling(XNode n) const;
    XNode firstAttribute(XNode n) const
    {
        if (n.synth || n.p->type != DomNodeType::Element)
            return {};
        return attributeAt(n.p, 0);
    }
    XNode nextAttribute(XNode n) const;
    void namespaces(XNode element, std::vector<XNode>& out) const;
    XNode root(XNode n) const;
    Q_ALWAYS_INLINE bool matchName(XNode n, const NodeTest& t) const
    {
        const QualifiedName* qn = n.p->name;
        if (!qn)
            return false;
        // names are interned: remember the last matching and the last failing name
        if (t.keys.local == qn)
            return true;
        if (t.keys.uri == qn)
            return false;
        return matchNewName(n, t);
    }
    QString localName(XNode n) const;
    QString namespaceUri(XNode n) const;
    QString qualifiedName(XNode n) const;
    QString stringValue(XNode n) const;
    QString domNodeName(XNode n) const;
    int domNodeType(XNode n) const;
    QString domText(XNode n) const;
    QString domValue(XNode n) const;
    XNode elementById(XNode n, const QString& id) const;
    void sortUnique(std::vector<XNode>& v, StepCounter& steps) const;

    // -1, 0, 1 as a comes before, is, or comes after b in document order
    int compare(XNode a, XNode b) const;

    // The descendant axis in document order, calling f until it returns false: a walk over the
    // tree's own links, where a walk through firstChild/nextSibling/parent would redo their
    // checks at every node.
    template <class F>
    bool forEachDescendant(XNode c, F&& f) const
    {
        const detail::NodeImpl* top = c.p;
        const detail::NodeImpl* n;
        if (c.synth) {
            if (top->type == DomNodeType::Attribute)
                return true;
            n = top; // the synthetic root's subtree starts with the detached node itself
        } else {
            if (!hasChildList(top))
                return true;
            n = top->first;
        }
        while (n) {
            bool enter = false;
            switch (n->type) {
            case DomNodeType::Element:
                if (!f(XNode{n, 0, false}))
                    return false;
                enter = true;
                break;
            case DomNodeType::EntityReference:
                enter = true; // transparent
                break;
            case DomNodeType::DocumentType:
            case DomNodeType::Entity:
            case DomNodeType::Notation:
            case DomNodeType::Attribute:
            case DomNodeType::Document:
            case DomNodeType::DocumentFragment:
                break;
            case DomNodeType::ProcessingInstruction:
                if (!isDeclaration(n) && !f(XNode{n, 0, false}))
                    return false;
                break;
            default:
                if (!f(XNode{n, 0, false}))
                    return false;
                break;
            }
            if (enter && n->first) {
                n = n->first;
                continue;
            }
            while (n != top && !n->next)
                n = n->parent;
            if (n == top)
                return true;
            n = n->next;
        }
        return true;
    }

    // The child elements that pass a Name test, in order, until f returns false: the child step
    // of most paths, over the links themselves.
    template <class F>
    bool forEachChildNamed(XNode c, const NodeTest& t, F&& f) const
    {
        if (c.synth || !hasChildList(c.p)) {
            for (XNode n = firstChild(c); n; n = nextSibling(n))
                if (kind(n) == NodeKind::Element && matchName(n, t) && !f(n))
                    return false;
            return true;
        }
        return childrenNamed(c.p, t, f);
    }

    // The attributes (not declarations) that pass a Name test, in order, until f returns false.
    // Interned names spare reading a name that matched or failed before.
    template <class F>
    bool forEachAttributeNamed(XNode c, const NodeTest& t, F&& f) const
    {
        if (c.synth || c.p->type != DomNodeType::Element)
            return true;
        const auto& attrs = detail::asElement(c.p)->attrs;
        for (size_t i = 0; i < attrs.size(); ++i) {
            const detail::NodeImpl* a = attrs[i];
            const QualifiedName* qn = a->name;
            if (qn == t.keys.uri) // failed before
                continue;
            if (qn != t.keys.local && (isNamespaceDecl(a) || !matchName(XNode{a, quint32(i), false}, t)))
                continue;
            if (!f(XNode{a, quint32(i), false}))
                return false;
        }
        return true;
    }

    // f(QStringView of the string value), without copying the common single-string values.
    template <class F>
    auto withStringValue(XNode n, F&& f) const
    {
        const detail::NodeImpl* p = n.p;
        if (!n.synth) {
            if (!hasChildList(p))
                return f(QStringView(p->value));
            const detail::NodeImpl* c = p->first;
            if (!c)
                return f(QStringView());
            if (!c->next && (c->type == DomNodeType::Text || c->type == DomNodeType::CDataSection))
                return f(QStringView(c->value));
        }
        const QString s = stringValue(n);
        return f(QStringView(s));
    }

    // Node kinds as XPath takes them (shared with the other models of this tree).
    static bool isDeclaration(const detail::NodeImpl* n)
    {
        return n->type == DomNodeType::ProcessingInstruction && n->name && n->name->qname == u"xml";
    }
    Q_ALWAYS_INLINE static bool hasChildList(const detail::NodeImpl* n)
    {
        switch (n->type) {
        case DomNodeType::Element:
        case DomNodeType::Document:
        case DomNodeType::DocumentFragment:
        case DomNodeType::EntityReference:
            return true;
        default:
            return false;
        }
    }
    // what XPath sees as it stands: not an entity reference and not hidden
    Q_ALWAYS_INLINE static bool plainVisible(const detail::NodeImpl* n)
    {
        switch (n->type) {
        case DomNodeType::Element:
        case DomNodeType::Text:
        case DomNodeType::CDataSection:
        case DomNodeType::Comment:
            return true;
        default:
            return false;
        }
    }

private:
    // The children of p passing the test, entity references entered as if they were not there.
    template <class F>
    bool childrenNamed(const detail::NodeImpl* p, const NodeTest& t, F& f) const
    {
        for (const detail::NodeImpl* n = p->first; n; n = n->next) {
            if (n->type == DomNodeType::Element) {
                if (matchName(XNode{n, 0, false}, t) && !f(XNode{n, 0, false}))
                    return false;
            } else if (n->type == DomNodeType::EntityReference && n->first) {
                if (!childrenNamed(n, t, f))
                    return false;
            }
        }
        return true;
    }
    Q_ALWAYS_INLINE static bool isNamespaceDecl(const detail::NodeImpl* n)
    {
        return n->type == DomNodeType::Attribute && n->name && n->name->xmlnsDecl;
    }
    Q_ALWAYS_INLINE static const detail::NodeImpl* forwardFrom(const detail::NodeImpl* c)
    {
        return !c || plainVisible(c) ? c : forwardAcross(c);
    }
    static bool skipped(const detail::NodeImpl* n);
    static XNode attributeNode(const detail::NodeImpl* n);
    static const detail::NodeImpl* forwardAcross(const detail::NodeImpl* c);
    static const detail::NodeImpl* backwardFrom(const detail::NodeImpl* c);
    static const detail::NodeImpl* nextUp(const detail::NodeImpl* c);
    static const detail::NodeImpl* prevUp(const detail::NodeImpl* c);
    static XNode parentAcross(const detail::NodeImpl* p);
    static void appendText(const detail::NodeImpl* n, QString& out);
    XNode attributeAt(const detail::NodeImpl* owner, size_t from) const
    {
        const auto& attrs = detail::asElement(owner)->attrs;
        for (size_t i = from; i < attrs.size(); ++i)
            if (!isNamespaceDecl(attrs[i]))
                return XNode{attrs[i], quint32(i), false};
        return {};
    }
    bool matchNewName(XNode n, const NodeTest& t) const;
};

} // namespace qrx::xml::xpath
