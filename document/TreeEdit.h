#pragma once

#include "platform/xml/DomNode.h"

#include <QString>

#include <functional>
#include <vector>

class Document;
class XmlTools;

// The tree changes of one command run (an Execute or an Undo), kept so that a
// run that fails part-way puts the tree back exactly as it found it, with the
// document's views kept in step.
//
// A command makes every tree change of a run through one TreeEdit and reports
// each change through the Notify... members, which reach the views at once
// (views render a node from the tree as it stands, so they must hear of each
// change before the next one). Commit() keeps the changes. Anything else
// (Fail(), Rollback(), a return without Commit, a DOM error escaping the
// command) reverses the recorded changes in reverse order; the views are told
// of the reversal of every change made before the last notification, and of
// nothing else, so a run that fails before it notified anything leaves the
// views untouched. Should the tree refuse to go back, the views are redrawn
// from the tree so that they never show something it does not hold.
class TreeEdit
{
public:
    using DomNode = qrx::xml::DomNode;

    TreeEdit(XmlTools& tools, Document* document);
    ~TreeEdit();
    TreeEdit(const TreeEdit&) = delete;
    TreeEdit& operator=(const TreeEdit&) = delete;

    // Toolkit wrappers: a refusal is captured into the toolkit's last result.
    // InsertNode tries once more after E_FAIL; null when refused.
    DomNode InsertNode(const DomNode& parent, const DomNode& node, const DomNode& reference);
    bool TryInsertNode(const DomNode& parent, const DomNode& node, const DomNode& reference, DomNode& inserted);
    bool TryRemoveChild(const DomNode& parent, const DomNode& child, DomNode& removed);
    // Moves a node that stands under a parent to its new place and tells the
    // views of its removal and insertion; false when refused.
    bool TryMoveNode(const DomNode& node, const DomNode& parent, const DomNode& reference);

    // Direct DOM calls: a refusal throws DomError (and nothing is recorded).
    DomNode InsertBefore(const DomNode& parent, const DomNode& node, const DomNode& reference);
    DomNode RemoveChild(const DomNode& parent, const DomNode& child);
    DomNode ReplaceChild(const DomNode& parent, const DomNode& newNode, const DomNode& oldNode);
    void SetNodeValue(const DomNode& node, const QString& value);

    // A change made by other means, with the step that reverses it (run on
    // roll-back, in reverse order with the others; it may throw DomError).
    // The step is given the document to tell the views when they heard of the
    // change, else null.
    void Record(std::function<void(Document*)> reverse);

    // Notifications to the document's views, sent at once.
    void NotifyNodeValueChanged(const DomNode& node);
    void NotifyNodeReplaced(const DomNode& oldNode, const DomNode& newNode, const DomNode& parent,
                            const DomNode& previousSibling, const DomNode& nextSibling);
    void NotifyNodeRemoved(const DomNode& node, const DomNode& formerParent);
    void NotifyNodeInserted(const DomNode& node, const DomNode& parent, const DomNode& reference);
    void NotifyNodeMoved(const DomNode& node, const DomNode& formerParent, const DomNode& parent,
                         const DomNode& reference);
    void NotifyAttributeSet(const DomNode& attribute, const DomNode& element);
    void NotifyChildrenChanged(const DomNode& element);

    // Keeps the changes. Returns true.
    bool Commit();
    // Puts the tree back; false when some step could not be reversed (the
    // views were then redrawn). Returns false either way when asked through
    // Fail(), for `return edit.Fail();`.
    bool Rollback();
    bool Fail()
    {
        Rollback();
        return false;
    }

    XmlTools& Tools() const { return m_tools; }

private:
    void RecordMove(const DomNode& node);
    void Notified() { m_notifiedSteps = m_reverse.size(); }

    XmlTools& m_tools;
    Document* m_document;
    bool m_finished = false;
    std::vector<std::function<void(Document*)>> m_reverse;
    size_t m_notifiedSteps = 0; // steps made before the last notification
};
