/*
 * Puts a single node, or the children of a fragment, before a reference node and takes them out
 * again on Undo. m_done makes the two directions alternate, and each works through one TreeEdit
 * that ends in Commit or Fail. Execute leaves behind what Undo reads: the list of inserted
 * children, or the former parent and next sibling of a node that was moved.
 */
#include "document/CmdInsertNode.h"

#include "document/XmlTools.h"

#include "core/NodeTypeTables.h"

using qrx::xml::DomNodeType;

bool CmdInsertNode::IsFragment() const
{
    return m_newNode.nodeType() == DomNodeType::DocumentFragment;
}

bool CmdInsertNode::Execute()
{
    if (m_done || m_parent.isNull() || m_newNode.isNull())
        return false;
    TreeEdit edit = BeginEdit();
    if (IsFragment()) {
        // The whole fragment is checked before its first child moves, so a structure refusal has
        // no step to take back.
        if (!XmlTools::CanInsertNode(m_parent, m_newNode))
            return edit.Fail();
        std::vector<DomNode> inserted;
        // An inserted child leaves the fragment, so firstChild() gives the next one until none is
        // left.
        while (const DomNode child = m_newNode.firstChild()) {
            const DomNode node = edit.InsertNode(m_parent, child, m_reference);
            if (node.isNull())
                return edit.Fail();
            inserted.push_back(node);
            if (m_notify)
                edit.NotifyNodeInserted(node, m_parent, m_reference);
        }
        m_inserted = std::move(inserted);
    } else {
        if (!NodeTypeTables::Allowed(m_parent.nodeType(), m_newNode.nodeType()))
            return edit.Fail();
        // A node already in a tree is moved by the insert; undo puts it back.
        const DomNode formerParent = m_newNode.parentNode();
        // Read before the insert, which gives the node another parent and other siblings.
        const DomNode formerNext = formerParent ? m_newNode.nextSibling() : DomNode();
        const DomNode node = edit.InsertNode(m_parent, m_newNode, m_reference);
        if (node.isNull())
            return edit.Fail();
        m_newNode = node;
        m_formerParent = formerParent;
        m_formerNext = formerNext;
        if (m_notify) {
            if (formerParent)
                edit.NotifyNodeRemoved(m_newNode, formerParent);
            edit.NotifyNodeInserted(m_newNode, m_parent, m_reference);
        }
    }
    m_done = true;
    return edit.Commit();
}

bool CmdInsertNode::Undo()
{
    if (!m_done)
        return false;
    TreeEdit edit = BeginEdit();
    if (IsFragment()) {
        // Appending in recorded order refills the fragment as it was, ready for a redo.
        for (const DomNode& node : m_inserted) {
            edit.InsertBefore(m_newNode, node, DomNode());
            edit.NotifyNodeRemoved(node, m_parent);
        }
    } else if (m_formerParent) {
        if (!edit.TryMoveNode(m_newNode, m_formerParent, m_formerNext))
            return edit.Fail();
    } else {
        const DomNode taken = edit.RemoveChild(m_parent, m_newNode);
        edit.NotifyNodeRemoved(taken, m_parent);
        m_newNode = taken;
    }
    m_done = false;
    return edit.Commit();
}
