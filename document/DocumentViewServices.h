#pragma once

#include "platform/xml/DomNode.h"

#include <QString>

// What a document asks of each window that shows it. The document window
// implements it; the model never sees a widget, and tests attach recording
// fakes. Every update comes after the tree has changed, synchronously, and a
// window that is not ready yet (its page not loaded and first rendered)
// ignores it.
class DocumentViewServices
{
public:
    using DomNode = qrx::xml::DomNode;

    virtual ~DocumentViewServices() = default;

    // The key under which the document keeps this window ("v" + number); set
    // by Document::AddView.
    QString Id;

    // Sets the caption from the document: its title alone with one view, else
    // the title, " : " and the window's 1-based position among the views.
    virtual void RefreshCaption() = 0;
    // A node's value changed.
    virtual void UpdateNodeValue(const DomNode& node) = 0;
    // oldNode was replaced by newNode under parent. When newNode is a document
    // fragment, its former children now stand between previousSibling and
    // nextSibling (either may be null); otherwise both are null.
    virtual void UpdateReplacedNode(const DomNode& oldNode, const DomNode& newNode, const DomNode& parent,
                                    const DomNode& previousSibling, const DomNode& nextSibling) = 0;
    // node was taken out of formerParent.
    virtual void UpdateRemovedNode(const DomNode& node, const DomNode& formerParent) = 0;
    // node now stands under parent (before reference; null when appended).
    virtual void UpdateInsertedNode(const DomNode& node, const DomNode& parent, const DomNode& reference) = 0;
    // node moved from formerParent to parent (before reference; null when
    // appended). A window may move what it shows of the node; by default it
    // hears of a removal and an insertion.
    virtual void UpdateMovedNode(const DomNode& node, const DomNode& formerParent, const DomNode& parent,
                                 const DomNode& reference)
    {
        UpdateRemovedNode(node, formerParent);
        UpdateInsertedNode(node, parent, reference);
    }
    // An attribute node was set on element.
    virtual void UpdateInsertedAttribute(const DomNode& attribute, const DomNode& element) = 0;
    // After several siblings were removed: merge the placeholders among
    // element's remaining rendered children. The second argument is unused.
    virtual void UpdateChildPlaceholders(const DomNode& element, const DomNode& ignored) = 0;
    // Render the whole tree again.
    virtual void UpdateWholeDocument() = 0;

    // Whether an edit form is open with text that has not reached the tree.
    virtual bool HasPendingEdit() const { return false; }
    // Puts an open edit form's text into the tree as the window's loss of
    // focus would. False when the text is refused: the form stays open, its
    // reason is in the controller's status and shown to the user.
    virtual bool CommitPendingEdit() { return true; }
};
