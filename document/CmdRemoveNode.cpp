/*
 * Takes nodes out of a parent in one of four modes and puts them back. Execute and Undo check the
 * state, open one TreeEdit and hand it to the helper for the mode; when a helper returns false
 * they call Fail, which reverts the steps taken so far. m_parent, m_next and the kept nodes carry
 * the position from Execute to Undo, so the mode must not change between the two.
 */
#include "document/CmdRemoveNode.h"

#include "document/XmlTools.h"

using qrx::xml::DomNodeType;

bool CmdRemoveNode::Execute()
{
    if (m_done || m_target.isNull() || m_mode < 0 || m_mode > 3)
        return false;
    const DomNode parent = m_target.parentNode();
    if (parent.isNull())
        return false;
    m_parent = parent;
    TreeEdit edit = BeginEdit();
    bool ok = false;
    switch (m_mode) {
    case 0:
        ok = ExecuteNode(edit);
        break;
    case 1:
        ok = ExecuteUnwrap(edit);
        break;
    default:
        ok = ExecuteRun(edit);
        break;
    }
    if (!ok)
        return edit.Fail();
    m_done = true;
    return edit.Commit();
}

bool CmdRemoveNode::ExecuteNode(TreeEdit& edit)
{
    // The place to return to, read while the target still has siblings.
    const DomNode next = m_target.nextSibling();
    DomNode removed;
    if (!edit.TryRemoveChild(m_parent, m_target, removed))
        return false;
    m_next = next;
    m_target = removed;
    edit.NotifyNodeRemoved(m_target, m_parent);
    return true;
}

bool CmdRemoveNode::ExecuteUnwrap(TreeEdit& edit)
{
    // A document can hold neither text nor a second element, so the children of its root are
    // checked before the tree is touched.
    if (m_parent.nodeType() == DomNodeType::Document && m_target.nodeType() == DomNodeType::Element
        && !XmlTools::CanInsertChildrenUnder(DomNodeType::Document, m_target))
        return false;
    const DomNode next = m_target.nextSibling();
    DomNode element;
    // The element goes first, which frees the place for a child element when the parent is a
    // document.
    if (!edit.TryRemoveChild(m_parent, m_target, element))
        return false;
    std::vector<DomNode> moved;
    // Moving a child empties the element from the front, and the fixed reference keeps the order:
    // b, c from x in a, x, d give a, b, c, d.
    while (const DomNode child = element.firstChild()) {
        const DomNode inserted = edit.InsertNode(m_parent, child, next);
        if (inserted.isNull())
            return false;
        moved.push_back(inserted);
    }
    // The notifications wait until the last move has succeeded, so a refused step returns before
    // any is sent.
    for (const DomNode& node : moved)
        edit.NotifyNodeRemoved(node, element);
    edit.NotifyNodeRemoved(element, m_parent);
    for (const DomNode& node : moved)
        edit.NotifyNodeInserted(node, m_parent, next);
    m_target = element;
    m_next = next;
    // Where Undo starts to gather the children; null when the element was empty.
    m_firstMoved = moved.empty() ? DomNode() : moved.front();
    return true;
}

bool CmdRemoveNode::ExecuteRun(TreeEdit& edit)
{
    // With siblings a, b, c, d and target b, mode 2 runs from b to the end with a null stop, and
    // mode 3 runs from a up to c, which stays.
    const DomNode stop = m_mode == 2 ? DomNode() : m_target.nextSibling();
    DomNode node = m_mode == 2 ? m_target : m_parent.firstChild();
    std::vector<DomNode> removed;
    while (node && node != stop) {
        const DomNode next = node.nextSibling();
        DomNode taken;
        if (!edit.TryRemoveChild(m_parent, node, taken))
            return false;
        removed.push_back(taken);
        node = next;
    }
    for (const DomNode& n : removed)
        edit.NotifyNodeRemoved(n, m_parent);
    edit.NotifyChildrenChanged(m_parent);
    m_next = stop;
    m_removed = std::move(removed);
    return true;
}

bool CmdRemoveNode::Undo()
{
    if (!m_done || m_mode < 0 || m_mode > 3)
        return false;
    TreeEdit edit = BeginEdit();
    bool ok = false;
    switch (m_mode) {
    case 0:
        ok = UndoNode(edit);
        break;
    case 1:
        ok = UndoUnwrap(edit);
        break;
    default:
        ok = UndoRun(edit);
        break;
    }
    if (!ok)
        return edit.Fail();
    m_done = false;
    return edit.Commit();
}

bool CmdRemoveNode::UndoNode(TreeEdit& edit)
{
    DomNode inserted;
    if (!edit.TryInsertNode(m_parent, m_target, m_next, inserted))
        return false;
    m_target = inserted;
    edit.NotifyNodeInserted(m_target, m_parent, m_next);
    return true;
}

bool CmdRemoveNode::UndoUnwrap(TreeEdit& edit)
{
    if (m_parent.nodeType() == DomNodeType::Document)
        return UndoUnwrapAtDocument(edit);
    DomNode element;
    if (!edit.TryInsertNode(m_parent, m_target, m_next, element))
        return false;
    edit.NotifyNodeInserted(element, m_parent, m_next);
    // The element now stands right after its former children: take them back
    // from the first one moved up to the element.
    DomNode node = m_firstMoved;
    // From a, b, c, x, d the walk starts at b, appends b and c to x and ends at x, leaving a, x,
    // d. With no children moved the start is null and x stays empty.
    while (node && node != element) {
        const DomNode next = node.nextSibling();
        const DomNode taken = edit.RemoveChild(m_parent, node);
        edit.NotifyNodeRemoved(taken, m_parent);
        DomNode appended;
        if (!edit.TryInsertNode(element, taken, DomNode(), appended))
            return false;
        edit.NotifyNodeInserted(appended, element, DomNode());
        node = next;
    }
    m_target = element;
    return true;
}

// A document holds one element at most, so an unwrapped root cannot go back
// beside its former element child: the children go into it first, and then
// the element, with them, takes their place.
bool CmdRemoveNode::UndoUnwrapAtDocument(TreeEdit& edit)
{
    DomNode node = m_firstMoved;
    // The element is still outside the tree here, so the walk ends at the sibling that followed
    // it, or after the last child when there was none.
    while (node && node != m_next) {
        const DomNode next = node.nextSibling();
        const DomNode taken = edit.RemoveChild(m_parent, node);
        edit.NotifyNodeRemoved(taken, m_parent);
        DomNode appended;
        if (!edit.TryInsertNode(m_target, taken, DomNode(), appended))
            return false;
        node = next;
    }
    DomNode element;
    if (!edit.TryInsertNode(m_parent, m_target, m_next, element))
        return false;
    edit.NotifyNodeInserted(element, m_parent, m_next);
    m_target = element;
    return true;
}

bool CmdRemoveNode::UndoRun(TreeEdit& edit)
{
    // Inserting in removal order before the same sibling restores the sequence: a, then b, before
    // c in mode 3. In mode 2 the null reference appends.
    for (const DomNode& node : m_removed) {
        if (edit.InsertNode(m_parent, node, m_next).isNull())
            return false;
    }
    for (const DomNode& node : m_removed)
        edit.NotifyNodeInserted(node, m_parent, m_next);
    m_removed.clear();
    return true;
}
