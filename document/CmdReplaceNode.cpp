/*
 * Puts a node or the children of a fragment in the place of another node, and reverses it. A
 * single node is exchanged one for one, so Undo finds the place through the new node's current
 * parent. A fragment loses its children to the tree, so Execute records the siblings on both sides
 * of the old node, and Undo gathers what stands between them.
 */
#include "document/CmdReplaceNode.h"

#include "document/XmlTools.h"

using qrx::xml::DomNodeType;

bool CmdReplaceNode::IsFragment() const
{
    return m_newNode && m_newNode.nodeType() == DomNodeType::DocumentFragment;
}

bool CmdReplaceNode::Execute()
{
    if (m_done || m_oldNode.isNull() || m_newNode.isNull())
        return false;
    const DomNode parent = m_oldNode.parentNode();
    if (parent.isNull())
        return false;

    TreeEdit edit = BeginEdit();
    if (!IsFragment()) {
        // A DOM refusal leaves the function here, before the fields and m_done change.
        const DomNode taken = edit.ReplaceChild(parent, m_newNode, m_oldNode);
        edit.NotifyNodeReplaced(taken, m_newNode, parent, DomNode(), DomNode());
        m_oldNode = taken;
        m_parent = parent;
        m_previousSibling = DomNode();
        m_nextSibling = DomNode();
    } else {
        // Read while the old node still stands between them; either is null at an end of the list.
        const DomNode previous = m_oldNode.previousSibling();
        const DomNode next = m_oldNode.nextSibling();
        DomNode taken;
        // An empty fragment has nothing to put in, so Undo later finds no node between the
        // siblings.
        if (m_newNode.hasChildNodes()) {
            if (!XmlTools::CanInsertNode(parent, m_newNode))
                return edit.Fail();
            taken = edit.ReplaceChild(parent, m_newNode, m_oldNode);
            edit.NotifyNodeReplaced(taken, m_newNode, parent, previous, next);
        } else {
            if (!edit.TryRemoveChild(parent, m_oldNode, taken))
                return edit.Fail();
            edit.NotifyNodeRemoved(taken, parent);
        }
        m_oldNode = taken;
        m_parent = parent;
        m_previousSibling = previous;
        m_nextSibling = next;
    }
    m_done = true;
    return edit.Commit();
}

bool CmdReplaceNode::Undo()
{
    if (!m_done)
        return false;
    TreeEdit edit = BeginEdit();
    if (IsFragment()) {
        // Exactly the nodes between the recorded siblings go back into the
        // fragment, in their order.
        DomNode node = m_previousSibling ? m_previousSibling.nextSibling() : m_parent.firstChild();
        // For a, b, c, d with b, c from the fragment, the walk starts after a and stops at d; a
        // null next sibling lets it run to the end.
        while (node && node != m_nextSibling) {
            const DomNode next = node.nextSibling();
            edit.InsertBefore(m_newNode, node, DomNode());
            edit.NotifyNodeRemoved(node, m_parent);
            node = next;
        }
        DomNode inserted;
        if (!edit.TryInsertNode(m_parent, m_oldNode, m_nextSibling, inserted))
            return edit.Fail();
        edit.NotifyNodeInserted(inserted, m_parent, m_nextSibling);
        m_oldNode = inserted;
    } else {
        const DomNode parent = m_newNode.parentNode();
        if (parent.isNull())
            return edit.Fail();
        const DomNode taken = edit.ReplaceChild(parent, m_oldNode, m_newNode);
        edit.NotifyNodeReplaced(taken, m_oldNode, parent, DomNode(), DomNode());
        m_newNode = taken;
    }
    m_done = false;
    return edit.Commit();
}
