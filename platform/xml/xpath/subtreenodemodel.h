#pragma once

// The evaluator's view of one subtree of the DOM's own tree as a tree of its own, with every
// entity reference left out together with its expansion: what a detached copy of the subtree
// with its references removed would show, without making that copy. The top node stands under
// a synthetic root (a document or fragment is its own root); nothing above it and none of its
// siblings is reached. Everything else is read as DomNodeModel reads it.

#include "platform/xml/xpath/domnodemodel.h"

#include <vector>

namespace qrx::xml::xpath {

class SubtreeNodeModel
{
public:
    using Node = XNode;

    explicit SubtreeNodeModel(const detail::NodeImpl* top)
        : m_top(top)
    { }

    XNode context() const { return DomNodeModel::fromImpl(m_top); }

    NodeKind kind(XNode n) const { return m_base.kind(n); }
    XNode parent(XNode n) const
    {
        if (n.synth || !n.p)
            return {};
        const detail::NodeImpl* q = n.p->parent;
        if (n.p != m_top && q != m_top)
            return XNode{q, 0, false};
        return parentNearTop(n);
    }
    XNode firstChild(XNode n) const
    {
        if (n.synth)
            return firstUnderRoot(n);
        if (!holdsChildren(n.p))
            return {};
        return XNode{visibleFrom(n.p->first), 0, false};
    }
    XNode lastChild(XNode n) const;
    XNode nextSibling(XNode n) const
    {
        if (n.synth || n.p == m_top || n.p->type == DomNodeType::Attribute)
            return {};
        return XNode{visibleFrom(n.p->next), 0, false};
    }
    XNode previousSibling(XNode n) const;
    XNode firstAttribute(XNode n) const { return m_base.firstAttribute(n); }
    XNode nextAttribute(XNode n) const { return m_base.nextAttribute(n); }
    void namespaces(XNode element, std::vector<XNode>& out) const;
    XNode root(XNode n) const;
    bool matchName(XNode n, const NodeTest& t) const { return m_base.matchName(n, t); }
    QString localName(XNode n) const { return m_base.localName(n); }
    QString namespaceUri(XNode n) const { return m_base.namespaceUri(n); }
    QString qualifiedName(XNode n) const { return m_base.qualifiedName(n); }
    QString stringValue(XNode n) const;
    QString domNodeName(XNode n) const { return m_base.domNodeName(n); }
    int domNodeType(XNode n) const { return m_base.domNodeType(n); }
    QString domText(XNode n) const;
    QString domValue(XNode n) const;
    XNode elementById(XNode n, const QString& id) const;
    void sortUnique(std::vector<XNode>& v, StepCounter& steps) const;
    int compare(XNode a, XNode b) const;

    // The descendant axis in document order until f returns false, over the links themselves.
    template <class F>
    bool forEachDescendant(XNode c, F&& f) const
    {
        const detail::NodeImpl* n;
        const detail::NodeImpl* boundary = c.p; // climbing back to it ends the walk
        if (c.synth) {
            if (c.p->type == DomNodeType::Attribute)
                return true;
            // the synthetic root's subtree: an entity reference's expansion, or the top node
            n = c.p->type == DomNodeType::EntityReference ? c.p->first : c.p;
        } else {
            if (!holdsChildren(c.p))
                return true;
            n = c.p->first;
        }
        while (n) {
            if (visible(n)) {
                if (!f(XNode{n, 0, false}))
                    return false;
                if (n->type == DomNodeType::Element && n->first) {
                    n = n->first;
                    continue;
                }
            }
            for (;;) {
                if (n == boundary)
                    return true;
                if (n->next) {
                    n = n->next;
                    break;
                }
                n = n->parent;
                if (!n)
                    return true;
            }
        }
        return true;
    }

    // The child elements passing a Name test, in order, until f returns false.
    template <class F>
    bool forEachChildNamed(XNode c, const NodeTest& t, F&& f) const
    {
        const detail::NodeImpl* n;
        if (c.synth) {
            if (c.p->type != DomNodeType::EntityReference)
                return c.p->type != DomNodeType::Element || !matchName(XNode{c.p, 0, false}, t)
                       || f(XNode{c.p, 0, false});
            n = c.p->first;
        } else {
            if (!holdsChildren(c.p))
                return true;
            n = c.p->first;
        }
        for (; n; n = n->next)
            if (n->type == DomNodeType::Element && matchName(XNode{n, 0, false}, t) && !f(XNode{n, 0, false}))
                return false;
        return true;
    }

    template <class F>
    bool forEachAttributeNamed(XNode c, const NodeTest& t, F&& f) const
    {
        return m_base.forEachAttributeNamed(c, t, std::forward<F>(f));
    }

private:
    // what the walks show: no entity reference, no document type or its declarations, no
    // XML declaration
    Q_ALWAYS_INLINE static bool visible(const detail::NodeImpl* n)
    {
        return DomNodeModel::plainVisible(n)
               || (n->type == DomNodeType::ProcessingInstruction && !DomNodeModel::isDeclaration(n));
    }
    Q_ALWAYS_INLINE static bool holdsChildren(const detail::NodeImpl* n) { return DomNodeModel::hasChildList(n); }
    Q_ALWAYS_INLINE static const detail::NodeImpl* visibleFrom(const detail::NodeImpl* c)
    {
        while (c && !visible(c))
            c = c->next;
        return c;
    }
    XNode parentNearTop(XNode n) const;
    XNode firstUnderRoot(XNode n) const;
    static const detail::NodeImpl* visibleBackFrom(const detail::NodeImpl* c);
    bool topIsRoot() const;

    const detail::NodeImpl* m_top;
    DomNodeModel m_base;
};

} // namespace qrx::xml::xpath
