#pragma once

#include "platform/xml/DomElement.h"

#include <QString>

#include <functional>

class ParamXhtmlSourceCopy;

// What a document view asks of the main window: a palette item, the XHTML
// copy wizard and running a script procedure. The main window implements it
// and the composition root installs it; without one (tests, or before the
// window exists) there is no item, the wizard counts as cancelled and no
// script runs.
class ViewWindowServices
{
public:
    virtual ~ViewWindowServices() = default;

    // The palette item (a `fragment` element of the palette store) of that
    // name; with an empty name the item current in the task pane; null when
    // there is none.
    virtual qrx::xml::DomElement FindPaletteItem(const QString& /*name*/) { return {}; }
    // Shows the wizard "Copy XHTML Source on Clipboard" modally; true with
    // its options in param when it was closed with OK.
    virtual bool AskXhtmlSourceCopy(ParamXhtmlSourceCopy& /*param*/) { return false; }
    // Runs a procedure that takes no arguments from the named script module
    // (empty: the global one); a missing module or procedure is reported by
    // the window. True when it ran without an error.
    virtual bool RunScriptProcedure(const QString& /*moduleName*/, const QString& /*procedureName*/) { return false; }
    // The modeless please-wait window, for a selection that runs long:
    // hiding it when none shows does nothing; the Cancel calls `onCancel`
    // (an empty function takes it away).
    virtual void ShowPleaseWait() { }
    virtual void HidePleaseWait() { }
    virtual void SetPleaseWaitCancel(std::function<void()> /*onCancel*/) { }

    // The installed services; null while there is no main window.
    static inline ViewWindowServices* gFrmMain = nullptr;
};
