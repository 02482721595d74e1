#pragma once

#include "core/UiTextNames.h"
#include "platform/shell/HelpCommand.h"

#include <QString>

#include <functional>

// What the controller asks of the main window. The window implements it; the
// controller never sees a widget, and tests attach a recording fake.
class MainWindowServices
{
public:
    virtual ~MainWindowServices() = default;

    // Opens a document (made absolute first); false for an empty path, a
    // missing file (reported by the window) or a file that does not load.
    virtual bool OpenFile(const QString& path) = 0;
    // Opens a help topic of a help file, owned by the main window.
    virtual void ShowHelp(const QString& helpFile, qrx::shell::HelpCommand command, int contextId) = 0;
    // A message box with one OK button, owned by the main window.
    virtual void ShowMessage(const QString& text, const QString& title) = 0;

    // A message box owned by the main window. Buttons 0 OK, 1 OK and Cancel,
    // 3 Yes, No and Cancel; the answer 1 OK, 2 Cancel, 6 Yes, 7 No, 0 when it
    // could not be shown (as here, for a window that shows none).
    virtual int ShowMessageBox(const QString& /*text*/, int /*buttons*/, const QString& /*title*/) { return 0; }
    // The modal one-line input box, owned by the main window: the entered text,
    // with cancelled set when it was closed without OK or could not be shown.
    virtual QString InputBox(const QString& /*title*/, const QString& /*prompt*/, const QString& /*text*/,
                             bool& cancelled)
    {
        cancelled = true;
        return QString();
    }
    // Panel 1 of the status bar after a command: cleared on success, else the
    // controller's last-operation message (or "Error" without one).
    virtual void ReportCommandResult(bool /*ok*/) { }
    // The files queued for the ready window are about to open, as one batch:
    // failed opens of an earlier one make way for its own.
    virtual void BeginOpenBatch() { }
    // Panel 1 of the status bar shows a UI text.
    virtual void SetStatusTextById(UiTextId /*text*/) { }
    // Makes every hidden document view and browser window visible again.
    virtual void ShowHiddenChildWindows() { }
    // Opens a document as OpenFile does and, once its view is ready, runs the
    // procedure of the module once, without arguments. False when the
    // document did not open (or, as here, for a window that opens none).
    virtual bool OpenFileAndRunScript(const QString& /*path*/, const QString& /*moduleName*/,
                                      const QString& /*functionName*/)
    {
        return false;
    }
    // File > Open, File > New, File > New File from Template and File > Save,
    // for automation; without a window they do nothing (Save: false).
    virtual void OpenFileWithDialog() { }
    virtual void NewDocument() { }
    virtual void NewDocumentFromTemplate() { }
    virtual bool SaveActiveWindow() { return false; }
    // Calls `then` once the active document window shows its document: at once when it does
    // already or when there is none (as here), else when its first drawing has ended or the
    // window has gone.
    virtual void WhenActiveViewShown(std::function<void()> then) { then(); }
};
