/*
 * Moves a run of siblings one by one and can bring the run back. Execute stores the old parent,
 * the first node moved and the count after the last move has succeeded, and Undo walks from that
 * first node for that many steps.
 */
#include "document/CmdMoveNode.h"

#include "document/XmlTools.h"

void CmdMoveNode::SetNewParent(const DomNode& node)
{
    if (m_reference.isNull() || m_reference.parentNode() == node)
        m_newParent = node;
}

void CmdMoveNode::SetReferenceNode(const DomNode& node)
{
    if (m_newParent.isNull() || (node && node.parentNode() == m_newParent))
        m_reference = node;
}

bool CmdMoveNode::Execute()
{
    if (m_newParent.isNull())
        return false;
    // Only nodes that stand under a parent can be moved and moved back.
    const DomNode oldParent = m_first ? m_first.parentNode() : DomNode();
    if (m_first && oldParent.isNull())
        return false;
    DomNode firstMoved;
    qint32 count = 0;
    TreeEdit edit = BeginEdit();
    DomNode node = m_first;
    while (node && node != m_stop) {
        // Read before the move, after which nextSibling() would lead through the new parent.
        const DomNode next = node.nextSibling();
        if (!edit.TryMoveNode(node, m_newParent, m_reference))
            return edit.Fail();
        ++count;
        if (firstMoved.isNull())
            firstMoved = node;
        node = next;
    }
    m_oldParent = oldParent;
    m_firstMoved = firstMoved;
    m_count = count;
    return edit.Commit();
}

bool CmdMoveNode::Undo()
{
    if (m_newParent.isNull())
        return false;
    TreeEdit edit = BeginEdit();
    DomNode node = m_firstMoved;
    for (qint32 i = 0; i < m_count && node; ++i) {
        const DomNode next = node.nextSibling();
        // The stop node marks the old place: with b, c taken from a, b, c, d, first b and then c
        // go before d.
        if (!edit.TryMoveNode(node, m_oldParent, m_stop))
            return edit.Fail();
        node = next;
    }
    return edit.Commit();
}
