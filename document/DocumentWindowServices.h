#pragma once

#include <QString>

#include <functional>

class DocumentViewServices;

// What the document model asks of the main window. The main window implements
// it; tests attach a recording fake. Without one (no window yet), view ids
// come from a counter of the model and the refreshes do nothing.
class DocumentWindowServices
{
public:
    virtual ~DocumentWindowServices() = default;

    // "v" followed by the next value of the window's running counter.
    virtual QString NextViewId() = 0;
    // Enables Undo and Redo from the active document window's document.
    virtual void UpdateUndoRedoState() = 0;
    // Refills the Transform pane's list of open documents.
    virtual void RefreshTransformPane() = 0;
    // Save As of a view's document, with the file dialog; false when it was
    // not saved (as here, without a window).
    virtual bool SaveViewAs(DocumentViewServices* /*view*/) { return false; }
    // When cancellable work (a search) is running: asks it to stop, runs
    // `then` once it has ended and returns true. False, with nothing done,
    // when no such work runs.
    virtual bool CancelWorkThen(std::function<void()> /*then*/) { return false; }
    // The please-wait window, for work of the model that runs long (an XPath the user
    // started), and the Cancel of its innermost wait (empty: none).
    virtual void ShowPleaseWait() { }
    virtual void HidePleaseWait() { }
    virtual void SetPleaseWaitCancel(std::function<void()> /*onCancel*/) { }
};
