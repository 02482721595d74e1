/*
 * Answers navigation, text, id and order questions about one DOM subtree by following the DOM's
 * own links and stopping at m_top. The synthetic root is the same pointer as the top node with
 * synth set, so code must test synth before treating n.p as the node itself. Child and sibling
 * steps pass through the visibility filter, forwards in the header and backwards here, and the two
 * must agree. Order questions are handed to nodeorder together with this model.
 */
#include "platform/xml/xpath/subtreenodemodel.h"

#include "platform/xml/xpath/nodeorder.h"

namespace qrx::xml::xpath {

using detail::NodeImpl;

const NodeImpl* SubtreeNodeModel::visibleBackFrom(const NodeImpl* c)
{
    while (c && !visible(c))
        c = detail::previousSibling(c);
    return c;
}

bool SubtreeNodeModel::topIsRoot() const
{
    return m_top->type == DomNodeType::Document || m_top->type == DomNodeType::DocumentFragment;
}

// The parent of the top node or of a child of the top node.
XNode SubtreeNodeModel::parentNearTop(XNode n) const
{
    if (n.p == m_top) {
        // a detached attribute has no parent, though its tree has a root
        if (topIsRoot() || m_top->type == DomNodeType::Attribute)
            return {};
        // The synthetic root's own parent() is empty, so a climb through parents ends here.
        return XNode{m_top, 0, true};
    }
    // the expansion of an entity reference at the top stands directly under the root
    if (m_top->type == DomNodeType::EntityReference && n.p->type != DomNodeType::Attribute)
        return XNode{m_top, 0, true};
    return XNode{m_top, 0, false};
}

// The root's one child: the top node, or the children of an entity reference at the top.
XNode SubtreeNodeModel::firstUnderRoot(XNode n) const
{
    // Agrees with parentNearTop, which gives a top attribute no parent.
    if (n.p->type == DomNodeType::Attribute)
        return {};
    if (n.p->type == DomNodeType::EntityReference)
        return XNode{visibleFrom(n.p->first), 0, false};
    return visible(n.p) ? XNode{n.p, 0, false} : XNode{};
}

// Mirrors firstChild and firstUnderRoot from the other end; a change to the root's cases there has
// to be made here too.
XNode SubtreeNodeModel::lastChild(XNode n) const
{
    if (n.synth) {
        if (n.p->type == DomNodeType::Attribute)
            return {};
        if (n.p->type == DomNodeType::EntityReference)
            return XNode{visibleBackFrom(detail::lastChild(n.p)), 0, false};
        return visible(n.p) ? XNode{n.p, 0, false} : XNode{};
    }
    if (!holdsChildren(n.p))
        return {};
    return XNode{visibleBackFrom(detail::lastChild(n.p)), 0, false};
}

XNode SubtreeNodeModel::previousSibling(XNode n) const
{
    if (n.synth || n.p == m_top || n.p->type == DomNodeType::Attribute)
        return {};
    // Hidden neighbours are stepped over: with a, an entity reference and b as siblings, the one
    // before b is a.
    return XNode{visibleBackFrom(detail::previousSibling(n.p)), 0, false};
}

void SubtreeNodeModel::namespaces(XNode element, std::vector<XNode>& out) const
{
    nodeorder::namespaces(*this, element, out);
}

XNode SubtreeNodeModel::root(XNode) const
{
    return topIsRoot() ? XNode{m_top, 0, false} : XNode{m_top, 0, true};
}

QString SubtreeNodeModel::stringValue(XNode n) const
{
    const NodeImpl* p = n.p;
    // The root over an attribute has no children, hence no text.
    if (n.synth && p->type == DomNodeType::Attribute)
        return {};
    if (!holdsChildren(p))
        return p->value;
    const NodeImpl* c = p->first;
    if (c && !c->next && (c->type == DomNodeType::Text || c->type == DomNodeType::CDataSection))
        return c->value; // shared, no copy
    QString s;
    detail::appendText(p, s, false);
    return s;
}

QString SubtreeNodeModel::domText(XNode n) const
{
    if (n.synth)
        return stringValue(n);
    switch (n.p->type) {
    case DomNodeType::Text:
    case DomNodeType::CDataSection:
    case DomNodeType::Comment:
    case DomNodeType::ProcessingInstruction:
    case DomNodeType::Attribute:
        return n.p->value;
    case DomNodeType::DocumentType:
    case DomNodeType::Notation:
        return {};
    default: {
        QString s;
        detail::appendText(n.p, s, false);
        return s;
    }
    }
}

// Differs from domText only for real nodes without a child list: a document type gives its stored
// value here but an empty string there.
QString SubtreeNodeModel::domValue(XNode n) const
{
    if (n.synth || holdsChildren(n.p))
        return domText(n);
    return n.p->value;
}

XNode SubtreeNodeModel::elementById(XNode, const QString& id) const
{
    auto carries = [&id](const NodeImpl* e) {
        for (const NodeImpl* a : detail::asElement(e)->attrs)
            if ((a->flags & detail::FlagIsId) && a->value == id)
                return true;
        return false;
    };
    // The descendant walk leaves out its starting node, so the top is tested first. With duplicate
    // ids the first element in document order wins, as returning false ends the walk.
    if (m_top->type == DomNodeType::Element && carries(m_top))
        return XNode{m_top, 0, false};
    XNode hit;
    forEachDescendant(XNode{m_top, 0, false}, [&](XNode d) {
        if (d.p->type == DomNodeType::Element && carries(d.p)) {
            hit = d;
            return false;
        }
        return true;
    });
    return hit;
}

int SubtreeNodeModel::compare(XNode a, XNode b) const
{
    return nodeorder::compare(*this, a, b);
}

void SubtreeNodeModel::sortUnique(std::vector<XNode>& v, StepCounter& steps) const
{
    nodeorder::sortUnique(*this, v, steps);
}

} // namespace qrx::xml::xpath
