#pragma once

#include "taskpane/FileFilterKind.h"
#include "core/UiTextNames.h"
#include "document/InsertPosition.h"
#include "document/RelativeStep.h"
#include "document/PaletteCopyMode.h"
#include "platform/xml/DomDocument.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Document;

// What the task pane asks of the main window that holds it. The main window
// implements it and hands itself to the task pane it makes; tests give a
// recording fake. Member names are those of the window's own routines.
class TaskPaneWindowServices
{
public:
    virtual ~TaskPaneWindowServices() = default;

    // The document of the active child window when it is a loaded document
    // view; null otherwise.
    virtual std::shared_ptr<Document> GetActiveDocument() = 0;
    // A node of the active loaded document view, as the view's XPath lookup
    // finds it (from the document with `absolute`, else from the selection;
    // an empty XPath gives that start node). Null without a loaded view.
    virtual qrx::xml::DomNode GetViewNode(const QString& xpath, bool absolute, RelativeStep relativePosition) = 0;
    // Gives the window focus to the active loaded document view, then the
    // view its own focus; false (nothing done) without one.
    virtual bool FocusActiveView() = 0;
    // Runs a jump of one of the pane's lists (to a search hit, to a
    // bookmark): the document it opens or brings forward shows its node and
    // leaves the keys in the list for the next step.
    virtual void JumpLeavingTheKeys(const std::function<void()>& jump) { jump(); }
    // Panel 1 of the status bar after a command: cleared on success, else the
    // stored last-operation message.
    virtual void ReportCommandResult(bool ok) = 0;
    // Copies the XML toolkit's last result into the last-operation status.
    virtual void TakeXmlToolsError() = 0;
    // Shows a failed last-operation status in a message box; resets it to
    // success afterwards when either flag is set.
    virtual void ShowLastError(bool result, bool reset) = 0;
    // Wraps the DOM in a new, modified document in a new view; an empty title
    // gives the next untitled name.
    virtual void OpenDomInNewWindow(const qrx::xml::DomDocument& dom, const QString& title) = 0;
    // The modeless please-wait window, and a Cancel on it that calls
    // `onCancel` (an empty function takes it away).
    virtual void ShowPleaseWait() = 0;
    virtual void HidePleaseWait() = 0;
    virtual void SetPleaseWaitCancel(std::function<void()> /*onCancel*/) { }
    // The palette commands of the main window that act on the active view:
    // copy the selection (mode 1 the node with its subtree, 2 its attributes,
    // 3 the node alone, 4 its children) and insert a palette item (position 1
    // insert, 2 append, 3 append as child; an empty name: the current item).
    virtual bool CopyToPalette(PaletteCopyMode mode) = 0;
    virtual bool InsertPaletteItem(InsertPosition position, const QString& itemName) = 0;
    // A message box of UI texts owned by the main window (buttons 0 OK, 1 OK
    // and Cancel; no title: the application's); the answer, 1 for OK.
    virtual int ShowMessageBoxById(UiTextId text, int buttons, std::optional<UiTextId> title) = 0;
    // The open and save file dialogs with the fixed filter of a kind, started
    // in the folder; true with the chosen absolute path, false on cancel.
    virtual bool ShowOpenFileDialog(const QString& initialFolder, bool useExtensionSets, FileFilterKind filterKind,
                                    int filterIndex, bool rememberedStart, QString& path) = 0;
    virtual bool ShowSaveFileDialog(const QString& initialFolder, bool useExtensionSets, FileFilterKind filterKind,
                                    int filterIndex, bool joinFolderAndName, QString& name) = 0;
    // Panel 1 of the status bar.
    virtual void SetStatusText(const QString& text) = 0;
    // A message box of UI texts with an OK button.
    virtual void ShowOkMessage(UiTextId text, UiTextId title) = 0;
    // The folder-browse dialog (owner the window, root the desktop); the
    // chosen folder, "" when cancelled.
    virtual QString BrowseForFolder(const QString& title) = 0;
    // The selection of the active loaded document view: its location path
    // ("" when nothing is selected), cleared, selected again by path.
    virtual QString ActiveViewSelectedNodePath() = 0;
    virtual void ClearActiveViewSelection() = 0;
    virtual bool SelectActiveViewNode(const QString& xpath) = 0;
};
