/*
 * Keeps a log of closures, each of which reverses one tree change of a run. The reversal of a move
 * is worked out before the change, while the node still has its old parent and next sibling, and
 * is dropped again when the change is refused. Each notification stores the log's current length,
 * so a change has to be recorded before it is reported. Rollback runs the log from the back and
 * uses that stored length to decide which steps tell the views; destruction without a Commit or
 * Rollback does the same.
 */
#include "document/TreeEdit.h"

#include "document/Document.h"
#include "document/XmlTools.h"

using qrx::xml::DomError;
using qrx::xml::DomNodeType;

TreeEdit::TreeEdit(XmlTools& tools, Document* document)
    : m_tools(tools)
    , m_document(document)
{ }

TreeEdit::~TreeEdit()
{
    if (!m_finished)
        Rollback();
}

// Notes where a node stands now so that a move of it can be reversed. A
// fragment gives up all its children when inserted: each goes back in order.
void TreeEdit::RecordMove(const DomNode& node)
{
    if (node.nodeType() == DomNodeType::DocumentFragment) {
        // Listed now, because the insertion empties the fragment and nothing in it would then tell
        // which nodes it brought.
        std::vector<DomNode> children;
        for (DomNode c = node.firstChild(); c; c = c.nextSibling())
            children.push_back(c);
        DomNode fragment = node;
        m_reverse.push_back([fragment, children](Document* document) mutable {
            for (const DomNode& c : children) {
                // Both are read before the child goes back: afterwards its parent is the fragment,
                // and the views need the parent it left.
                const DomNode from = c.parentNode();
                const bool shown = document && document->Holds(from);
                fragment.insertBefore(c, DomNode());
                if (shown)
                    document->NotifyNodeRemoved(c, from);
            }
        });
        return;
    }
    DomNode parent = node.parentNode();
    // The next sibling is a sound reference later because the steps run backwards. With children
    // a, b, c, removing a and then b records "a before b" and "b before c"; roll-back puts b
    // before c first, so b is in place again when a needs it. A null next sibling means the end of
    // the parent.
    DomNode next = node.nextSibling();
    DomNode moved = node;
    m_reverse.push_back([moved, parent, next](Document* document) mutable {
        DomNode from = moved.parentNode();
        const bool wasShown = document && document->Holds(from);
        // A node that had no parent when recorded was new or detached, so reversing its insertion
        // means taking it out of wherever it stands now.
        if (parent)
            parent.insertBefore(moved, next);
        else if (from)
            from.removeChild(moved);
        // The two flags choose what the views hear: a move when the node left one shown place for
        // another, a removal when an insertion is undone, an insertion when a removal is undone,
        // and nothing when neither place is shown.
        const bool nowShown = document && document->Holds(parent);
        if (wasShown && nowShown) {
            document->NotifyNodeMoved(moved, from, parent, next);
            return;
        }
        if (wasShown)
            document->NotifyNodeRemoved(moved, from);
        if (nowShown)
            document->NotifyNodeInserted(moved, parent, next);
    });
}

TreeEdit::DomNode TreeEdit::InsertNode(const DomNode& parent, const DomNode& node, const DomNode& reference)
{
    // A null node has no place to note, so the toolkit's answer is passed on with nothing logged.
    if (node.isNull())
        return m_tools.InsertNode(parent, node, reference);
    // The log's length before the record. Cutting back to it on refusal drops the step of a change
    // that never took place; left in, it would be run on roll-back.
    const size_t mark = m_reverse.size();
    RecordMove(node);
    DomNode inserted = m_tools.InsertNode(parent, node, reference);
    if (inserted.isNull())
        m_reverse.resize(mark);
    return inserted;
}

bool TreeEdit::TryInsertNode(const DomNode& parent, const DomNode& node, const DomNode& reference, DomNode& inserted)
{
    // On refusal the caller's `inserted` keeps the value it had.
    DomNode result = InsertNode(parent, node, reference);
    if (result.isNull())
        return false;
    inserted = result;
    return true;
}

bool TreeEdit::TryRemoveChild(const DomNode& parent, const DomNode& child, DomNode& removed)
{
    if (child.isNull() || parent.isNull())
        return m_tools.TryRemoveChild(parent, child, removed);
    const size_t mark = m_reverse.size();
    // Has to come before the removal, which leaves the child without the parent and next sibling
    // the step needs.
    RecordMove(child);
    if (!m_tools.TryRemoveChild(parent, child, removed)) {
        m_reverse.resize(mark);
        return false;
    }
    return true;
}

bool TreeEdit::TryMoveNode(const DomNode& node, const DomNode& parent, const DomNode& reference)
{
    // Read before the insertion, which takes the node out of this parent; the views need it to
    // find the old place.
    const DomNode formerParent = node.parentNode();
    try {
        InsertBefore(parent, node, reference);
    } catch (const DomError& e) {
        // Turns the exception into the toolkit's last result, so callers see a plain refusal as
        // with the other Try members. InsertBefore has already dropped its record by then.
        m_tools.RecordDomError(e);
        return false;
    }
    NotifyNodeMoved(node, formerParent, parent, reference);
    return true;
}

TreeEdit::DomNode TreeEdit::InsertBefore(const DomNode& parent, const DomNode& node, const DomNode& reference)
{
    DomNode p = parent;
    if (node.isNull())
        return p.insertBefore(node, reference); // throws
    const size_t mark = m_reverse.size();
    RecordMove(node);
    try {
        return p.insertBefore(node, reference);
    } catch (...) {
        // Any exception, not only a DomError, drops the record before it travels on, so the log
        // holds only changes that were made.
        m_reverse.resize(mark);
        throw;
    }
}

TreeEdit::DomNode TreeEdit::RemoveChild(const DomNode& parent, const DomNode& child)
{
    DomNode p = parent;
    if (child.isNull())
        return p.removeChild(child); // throws
    const size_t mark = m_reverse.size();
    RecordMove(child);
    try {
        return p.removeChild(child);
    } catch (...) {
        m_reverse.resize(mark);
        throw;
    }
}

TreeEdit::DomNode TreeEdit::ReplaceChild(const DomNode& parent, const DomNode& newNode, const DomNode& oldNode)
{
    DomNode p = parent;
    // With a null argument or a node replacing itself there is no exchange to reverse, so the call
    // goes straight through unlogged.
    if (newNode.isNull() || oldNode.isNull() || newNode == oldNode)
        return p.replaceChild(newNode, oldNode);
    // Reversed in two steps: the old node goes back right before the first
    // node that took its place, then the new node (or the fragment's
    // children) goes back where it came from.
    const size_t mark = m_reverse.size();
    // Logged first and so reversed last. That order matters when the new node stood right before
    // the old one: its record names the old node as reference, which must be back under the parent
    // by then.
    RecordMove(newNode);
    const DomNode oldCopy = oldNode;
    const DomNode oldNext = oldNode.nextSibling();
    // Taken before the call, since a fragment is empty afterwards. With a, x, b and x replaced by
    // a fragment of m and n, this is m: roll-back makes a, x, m, n, b, and then m and n return to
    // the fragment, leaving a, x, b.
    const DomNode firstIncoming = newNode.nodeType() == DomNodeType::DocumentFragment ? newNode.firstChild() : newNode;
    try {
        DomNode taken = p.replaceChild(newNode, oldNode);
        m_reverse.push_back([p, oldCopy, oldNext, firstIncoming](Document* document) mutable {
            // An empty fragment leaves no node in the old one's place; the old node then goes back
            // before the sibling that followed it.
            const DomNode before = firstIncoming && firstIncoming.parentNode() == p ? firstIncoming : oldNext;
            p.insertBefore(oldCopy, before);
            if (document)
                document->NotifyNodeInserted(oldCopy, p, before);
        });
        return taken;
    } catch (...) {
        m_reverse.resize(mark);
        throw;
    }
}

void TreeEdit::SetNodeValue(const DomNode& node, const QString& value)
{
    DomNode n = node;
    const QString old = n.nodeValue();
    // Comes before the record, so when the new value is refused by an exception there is nothing
    // to take out of the log.
    n.setNodeValue(value);
    m_reverse.push_back([n, old](Document* document) mutable {
        n.setNodeValue(old);
        if (document)
            document->NotifyNodeValueChanged(n);
    });
}

void TreeEdit::Record(std::function<void(Document*)> reverse)
{
    // Belongs before the notification of the same change: a step added after the last notification
    // is run with a null document, and the views would not hear of its reversal.
    m_reverse.push_back(std::move(reverse));
}

void TreeEdit::NotifyNodeValueChanged(const DomNode& node)
{
    Notified();
    if (m_document)
        m_document->NotifyNodeValueChanged(node);
}

void TreeEdit::NotifyNodeReplaced(const DomNode& oldNode, const DomNode& newNode, const DomNode& parent,
                                  const DomNode& previousSibling, const DomNode& nextSibling)
{
    Notified();
    if (m_document)
        m_document->NotifyNodeReplaced(oldNode, newNode, parent, previousSibling, nextSibling);
}

void TreeEdit::NotifyNodeRemoved(const DomNode& node, const DomNode& formerParent)
{
    Notified();
    if (m_document)
        m_document->NotifyNodeRemoved(node, formerParent);
}

void TreeEdit::NotifyNodeInserted(const DomNode& node, const DomNode& parent, const DomNode& reference)
{
    Notified();
    if (m_document)
        m_document->NotifyNodeInserted(node, parent, reference);
}

void TreeEdit::NotifyNodeMoved(const DomNode& node, const DomNode& formerParent, const DomNode& parent,
                               const DomNode& reference)
{
    Notified();
    if (m_document)
        m_document->NotifyNodeMoved(node, formerParent, parent, reference);
}

void TreeEdit::NotifyAttributeSet(const DomNode& attribute, const DomNode& element)
{
    Notified();
    if (m_document)
        m_document->NotifyAttributeSet(attribute, element);
}

void TreeEdit::NotifyChildrenChanged(const DomNode& element)
{
    Notified();
    if (m_document)
        m_document->NotifyChildrenChanged(element, DomNode());
}

bool TreeEdit::Commit()
{
    // Keeps the destructor from rolling back. Clearing the log also releases the nodes its
    // closures hold.
    m_finished = true;
    m_reverse.clear();
    return true;
}

bool TreeEdit::Rollback()
{
    m_finished = true;
    bool whole = true;
    while (!m_reverse.empty()) {
        auto step = std::move(m_reverse.back());
        m_reverse.pop_back();
        // After the pop the size is this step's index. With three steps and the last notification
        // after the second, m_notifiedSteps is 2: index 2 runs silently, while 1 and 0 tell the
        // views.
        Document* tell = m_reverse.size() < m_notifiedSteps ? m_document : nullptr;
        // Each step may be run again as a whole; like the toolkit's
        // insertions, a refused step is tried once more.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                step(tell);
                break;
            } catch (const DomError&) {
                // A step refused twice is given up, but the earlier ones still run.
                if (attempt == 1)
                    whole = false;
            }
        }
    }
    m_notifiedSteps = 0;
    // The views may have been told of changes that were only partly reversed, so they are drawn
    // anew from the tree.
    if (!whole && m_document)
        m_document->RefreshAllViews();
    return whole;
}
