#pragma once

#include "core/BrowserScriptType.h"
#include "document/ClipboardCopyCode.h"
#include "document/DeleteMode.h"
#include "document/ModifyMode.h"
#include "document/InsertPosition.h"
#include "document/MoveCode.h"
#include "document/RelativeStep.h"
#include "document/NavigationCode.h"
#include "document/PaletteCopyMode.h"
#include "platform/html/HtmlElementMode.h"
#include "platform/html/HtmlFormMethod.h"
#include "platform/html/HtmlTextMode.h"
#include "platform/xml/DomDocument.h"
#include "platform/xml/DomNode.h"
#include "scripting/BrowserProperty.h"

#include <QString>

class QWidget;

// What the automation object asks of the main window beyond the controller's
// MainWindowServices: the command routines of the Edit, Window and Clipboard
// menus, the view's node access and the browser windows. The window (through
// the program's wiring) implements it; tests attach a recording fake. Each
// routine reports its result on the status bar as the menu command does.
class AutomationWindowServices
{
public:
    virtual ~AutomationWindowServices() = default;

    // ---- Edit commands on the active document view (false without one)
    virtual bool ModifyNode(ModifyMode kind) = 0;
    virtual bool Undo() = 0;
    virtual bool Redo() = 0;
    virtual bool DeleteNode(DeleteMode mode) = 0;
    virtual bool MoveOrCopyNode(MoveCode code, bool copy) = 0;
    virtual bool ShowHiddenChildNodes(int levels) = 0;
    virtual bool CopyToPalette(PaletteCopyMode mode) = 0;
    virtual bool InsertPaletteItem(InsertPosition position, const QString& itemName) = 0;
    virtual bool SetXmlDeclaration(const QString& version, const QString& encoding, const QString& standalone) = 0;
    virtual bool SelectNode(NavigationCode code, const QString& xpath) = 0;

    // ---- the insert dialogs (modal) and the direct inserts
    virtual void InsertElementUI(InsertPosition position) = 0;
    virtual void InsertAttributeUI() = 0;
    virtual void InsertTextUI(InsertPosition position) = 0;
    virtual void InsertCdataSectionUI(InsertPosition position) = 0;
    virtual void InsertEntityReferenceUI(InsertPosition position) = 0;
    virtual void InsertProcessingInstructionUI(InsertPosition position) = 0;
    virtual void InsertCommentUI(InsertPosition position) = 0;
    virtual bool InsertElement(const QString& qualifiedName, InsertPosition position) = 0;
    virtual bool InsertAttribute(const QString& qualifiedName, const QString& value) = 0;
    virtual bool InsertCharacterData(qrx::xml::DomNodeType nodeType, const QString& text, InsertPosition position) = 0;

    // ---- Window menu and clipboard copies
    virtual void CloseActiveWindow() = 0;
    virtual void TileHorizontal() = 0;
    virtual void TileVertical() = 0;
    virtual void Cascade() = 0;
    virtual void ArrangeIcons() = 0;
    virtual void RefreshView() = 0;
    virtual void ClipboardCopy(ClipboardCopyCode code) = 0;

    // ---- nodes of the active view
    virtual qrx::xml::DomNode GetViewNode(const QString& xpath, bool absolute, RelativeStep position) = 0;
    virtual bool SetViewNodeValue(const QString& xpath, bool absolute, RelativeStep position, const QString& text) = 0;
    // Opens the document (or activates its view) and gives the DOM document
    // of that view; false when it did not open or has no view.
    virtual bool OpenFileForDom(const QString& path, qrx::xml::DomDocument& dom) = 0;

    // ---- browser windows
    // The window named windowName (a new one of that name when there is none,
    // one with a generated name when windowName is ""), not brought to front;
    // with a URL the per-page script is set and the window navigates. The
    // window's name, "" when none was found or made.
    virtual QString OpenUrlInBrowser(const QString& url, const QString& windowName, const QString& moduleName,
                                     const QString& functionName, BrowserScriptType scriptType,
                                     const QString& navigateId) = 0;
    virtual QString GetBrowserProperty(BrowserProperty mode) = 0;
    virtual QString GetBrowserHtml(const QString& windowName, qrx::html::HtmlElementMode elementMode,
                                   const QString& element, int index, qrx::html::HtmlTextMode textMode,
                                   const QString& attribute) = 0;
    virtual bool SetBrowserHtml(const QString& windowName, qrx::html::HtmlElementMode elementMode,
                                const QString& element, int index, const QString& text) = 0;
    virtual bool InvokeBrowserHtmlMethod(const QString& windowName, qrx::html::HtmlElementMode elementMode,
                                         const QString& element, int index, qrx::html::HtmlFormMethod method) = 0;

    // The main window, as owner of dialogs.
    virtual QWidget* Window() = 0;
    // Whether work holds what the active child window shows: its document,
    // or the browser window itself while its page work runs.
    virtual bool ActiveWindowHeld() = 0;
};
