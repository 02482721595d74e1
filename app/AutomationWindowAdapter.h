/*
 * Declares the bridge between the automation object's window interface and frmMain. The interface
 * belongs to the scripting layer, so that layer can drive the window without depending on its
 * class. The adapter's one piece of state is a reference to the window, which it does not own.
 */
#pragma once

#include "scripting/AutomationWindowServices.h"

// A forward declaration is enough because the class holds just a reference; users of this header
// are spared the main window's own header.
class frmMain;

// The main window's routines as the automation object asks for them.
class AutomationWindowAdapter : public AutomationWindowServices
{
public:
    // The window must outlive the adapter. CompositionRoot sees to that by dropping the adapter in
    // UninstallWindowSeams, before the main window is released.
    explicit AutomationWindowAdapter(frmMain& window)
        : m_window(window)
    { }

    // With override on these declarations, a signature changed in AutomationWindowServices but not
    // here stops the build instead of leaving a method that is no longer called.
    bool ModifyNode(ModifyMode kind) override;
    bool Undo() override;
    bool Redo() override;
    bool DeleteNode(DeleteMode mode) override;
    bool MoveOrCopyNode(MoveCode code, bool copy) override;
    bool ShowHiddenChildNodes(int levels) override;
    bool CopyToPalette(PaletteCopyMode mode) override;
    bool InsertPaletteItem(InsertPosition position, const QString& itemName) override;
    bool SetXmlDeclaration(const QString& version, const QString& encoding, const QString& standalone) override;
    bool SelectNode(NavigationCode code, const QString& xpath) override;
    void InsertElementUI(InsertPosition position) override;
    void InsertAttributeUI() override;
    void InsertTextUI(InsertPosition position) override;
    void InsertCdataSectionUI(InsertPosition position) override;
    void InsertEntityReferenceUI(InsertPosition position) override;
    void InsertProcessingInstructionUI(InsertPosition position) override;
    void InsertCommentUI(InsertPosition position) override;
    bool InsertElement(const QString& qualifiedName, InsertPosition position) override;
    bool InsertAttribute(const QString& qualifiedName, const QString& value) override;
    bool InsertCharacterData(qrx::xml::DomNodeType nodeType, const QString& text, InsertPosition position) override;
    void CloseActiveWindow() override;
    void TileHorizontal() override;
    void TileVertical() override;
    void Cascade() override;
    void ArrangeIcons() override;
    void RefreshView() override;
    void ClipboardCopy(ClipboardCopyCode code) override;
    qrx::xml::DomNode GetViewNode(const QString& xpath, bool absolute, RelativeStep position) override;
    bool SetViewNodeValue(const QString& xpath, bool absolute, RelativeStep position, const QString& text) override;
    // The document comes back through dom; the result tells whether it is usable.
    bool OpenFileForDom(const QString& path, qrx::xml::DomDocument& dom) override;
    // Has no parameter for the kind of window or for bringing it to the front: both are fixed in
    // the implementation.
    QString OpenUrlInBrowser(const QString& url, const QString& windowName, const QString& moduleName,
                             const QString& functionName, BrowserScriptType scriptType,
                             const QString& navigateId) override;
    QString GetBrowserProperty(BrowserProperty mode) override;
    QString GetBrowserHtml(const QString& windowName, qrx::html::HtmlElementMode elementMode, const QString& element,
                           int index, qrx::html::HtmlTextMode textMode, const QString& attribute) override;
    bool SetBrowserHtml(const QString& windowName, qrx::html::HtmlElementMode elementMode, const QString& element,
                        int index, const QString& text) override;
    bool InvokeBrowserHtmlMethod(const QString& windowName, qrx::html::HtmlElementMode elementMode,
                                 const QString& element, int index, qrx::html::HtmlFormMethod method) override;
    QWidget* Window() override;
    bool ActiveWindowHeld() override;

private:
    // A reference cannot be pointed at another window, so a new main window needs a new adapter.
    // It also spares the methods a null check.
    frmMain& m_window;
};
