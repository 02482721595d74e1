#pragma once

#include <QString>

class Document;

// The protocol of every undoable edit. A command is created, given its inputs,
// and then either handed to Document::ExecuteCommand (recorded for undo, views
// notified) or executed directly (not recorded; with no document set nothing
// is notified). Execute after Undo applies the command again (redo) on the
// same object, reading the tree again where it needs to.
//
// Rules every implementation keeps:
// - Execute and Undo return true when the tree changed as asked. When they
//   return false, or a DOM error escapes them, the tree is exactly as it was
//   before the call and no view was told anything (see TreeEdit).
// - With a document set, each change is reported through the document's
//   Notify... operations, after the DOM has changed, in the order the command
//   documents.
// - A refusal of the DOM that the command guards leaves its reason in the
//   toolkit's last result; commands set no status message.
// - A command keeps every node it took out of the tree for as long as it
//   lives, so that undo and redo move the very same node objects.
//
// Slot order: Execute, Undo, GetDescription, SetEventListener,
// GetThisIsStart, SetThisIsStart. The base bodies do nothing.
class CommandInterface
{
public:
    virtual ~CommandInterface() = default;

    virtual bool Execute() { return false; }
    virtual bool Undo() { return false; }
    virtual QString GetDescription() const { return QStringLiteral("?"); }
    // The document to report to; a back reference, not owned.
    virtual void SetEventListener(Document* oDocument) { (void)oDocument; }
    virtual bool GetThisIsStart() const { return false; }
    virtual void SetThisIsStart(bool fSelectionNode) { (void)fSelectionNode; }
};
