#pragma once

#include "core/UiTextNames.h"
#include "platform/xml/DomDocument.h"

#include <QString>

#include <functional>

class QDialog;
class frmBrowser;

// What a browser window asks of the main window that made it. The main window
// fills the hooks when it creates the window; a hook left empty makes the
// command it serves do nothing (a window on its own, as in tests).
struct BrowserWindowHost
{
    // Menus and toolbar state for this window.
    std::function<void(frmBrowser*)> RefreshCommandState;
    // The Open dialog (HTML files, then all files); false when cancelled.
    std::function<bool(const QString& initialFolder, QString& path)> ShowOpenFileDialog;
    // The Save dialog (HTML files) with the overwrite question; false when
    // cancelled or not confirmed.
    std::function<bool(const QString& initialFolder, const QString& proposedName, QString& path)> ShowSaveFileDialog;
    // The folder that Save dialog opens in when asked for initialFolder (which may be empty).
    std::function<QString(const QString& initialFolder)> SaveDialogFolder;
    // The Save dialog with the file-extension sets' filter, proposing a path, without the
    // overwrite question (the file is appended to, not replaced); false when cancelled.
    std::function<bool(const QString& proposedPath, QString& path)> ShowSaveFileDialogForTarget;
    // The character-set menu for this window.
    std::function<void(frmBrowser*)> PopupCharsetMenu;
    // A new document window holding the DOM.
    std::function<void(const qrx::xml::DomDocument&, const QString& title)> OpenDomInNewWindow;
    // Appends the node to the document at the path below the node the XPath
    // selects, as one undoable command.
    std::function<bool(const QString& path, const QString& xpath, const qrx::xml::DomNode& node)> AppendNodeToDocument;
    // Shows a dialog of the window's own (the conversion wizard) modally; the
    // dialog's exec() when unset.
    std::function<int(QDialog& dialog)> RunDialog;
    // A message box with one OK button under the application title.
    std::function<void(const QString& text)> ShowMessage;
    // Panel 1 of the main status bar after a command, and by UI text.
    std::function<void(bool ok)> ReportCommandResult;
    std::function<void(UiTextId text)> SetStatusTextById;
    std::function<void()> ShowPleaseWait;
    std::function<void()> HidePleaseWait;
    // A new browser window for a page that asks for one; null when none opens.
    std::function<frmBrowser*()> NewBrowserWindow;
};
