// Which menu items and toolbar buttons are enabled: it follows the kind of
// the active child window, and undo and redo follow the active document.
#include "mainwindow/frmMain.h"

#include "document/Document.h"
#include "view/frmView.h"

#include <QAction>

namespace {

// Items by name (menu items and submenus by their control names, toolbar
// buttons by their keys), grouped by the condition that enables them.
// C: a child window is open; V: the active child is a document view; B: the
// active child is a web-browser window.
const char* const kWhenChildren[] = {
    "mnuFileClose",
    "mnuFileCloseAll",
    "mnuFileSaveAll",
    "mnuWindowArrangeIcons",
    "mnuWindowCascade",
    "mnuWindowTileHorizontal",
    "mnuWindowTileVertical",
    "WebStop",
    "WinTileH",
    "WinTileV",
};

const char* const kWhenView[] = {
    "mnuFileSave",
    "mnuWebBrowserViewXml",
    "mnuWebBrowserViewXhtmlDoc",
    "mnuWebBrowserViewXhtml",
    "mnuWebBrowserOpenUrl",
    "mnuEditAttribute",
    "mnuEditElement",
    "mnuEditText",
    "mnuEditComment",
    "mnuEditCdata",
    "mnuEditPI",
    "mnuEditModify",
    "mnuEditShowSelection",
    "mnuEditDelete",
    "mnuEditNodeCopy",
    "mnuEditNodeMove",
    "mnuEditCopyClipboardXml",
    "mnuEditCopyClipboardXmlName",
    "mnuEditCopyClipboardXmlVal",
    "mnuEditCopyClipboardXhtml",
    "mnuEditCopyClipboardXPath",
    "mnuEditCopyClipboardUriRel",
    "mnuEditPaletteCopy",
    "mnuEditPaletteCopyOne",
    "mnuEditPaletteCopyAttributes",
    "mnuEditPaletteCopyChildren",
    "mnuEditPaletteCut",
    "mnuEditPaletteAppendCh",
    "mnuEditPaletteAppend",
    "mnuEditPaletteInsert",
    "mnuEditXmlDecl",
    "mnuEditFilter",
    "mnuEditFilterLittle",
    "mnuEditFilterMore",
    "mnuWindowNewWindow",
    "mnuWindowRefresh",
    "Cut",
    "Copy",
    "Paste",
    "Left",
    "Right",
    "Att",
    "Down",
    "Up",
    "ArwDnEnd",
    "ArwUpEnd",
    "TreePlus",
    "ScrollIntoView",
};

const char* const kWhenBrowser[] = {
    "mnuWebBrowserXhtmlConversion",
    "mnuEditCopyClipboardTitle",
    "mnuEditPaletteCopyWebLink",
};

const char* const kWhenViewOrBrowser[] = {
    "mnuFileSaveAs",       "mnuFileProperties",        "mnuFilePrintPrint",
    "mnuFilePrintPreview", "mnuEditCopyClipboardFile", "mnuEditCopyClipboardUriDoc",
    "mnuEditPalette",      "mnuViewFontSize",          "Save",
};

} // namespace

void frmMain::SetItemEnabled(const QString& name, bool enabled)
{
    if (QAction* item = Item(name))
        item->setEnabled(enabled);
}

void frmMain::UpdateCommandState()
{
    const bool c = CountChildWindows(ChildWindowCount::Live) > 0;
    const bool v = LoadedActiveView() != nullptr;
    BrowserWindowServices* browser = nullptr;
    const bool b = GetActiveBrowser(browser, ActiveBrowserMode::ActiveChild);
    for (const char* name : kWhenChildren)
        SetItemEnabled(QLatin1String(name), c);
    for (const char* name : kWhenView)
        SetItemEnabled(QLatin1String(name), v);
    for (const char* name : kWhenBrowser)
        SetItemEnabled(QLatin1String(name), b);
    for (const char* name : kWhenViewOrBrowser)
        SetItemEnabled(QLatin1String(name), v || b);
    UpdateUndoRedoState();
}

void frmMain::RefreshCommandState(QWidget*)
{
    ReportCommandResult(true);
    UpdateCommandState();
}

void frmMain::UpdateUndoRedoState()
{
    frmView* view = LoadedActiveView();
    const std::shared_ptr<Document> document = view ? view->Document() : nullptr;
    const bool canUndo = document && document->CanUndo();
    const bool canRedo = document && document->CanRedo();
    SetItemEnabled(QStringLiteral("mnuEditUndo"), canUndo);
    SetItemEnabled(QStringLiteral("Undo"), canUndo);
    SetItemEnabled(QStringLiteral("mnuEditRedo"), canRedo);
    SetItemEnabled(QStringLiteral("Redo"), canRedo);
}
