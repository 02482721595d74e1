/*
 * Carries out automation requests on the main window the adapter was built around. Apart from
 * three methods, a call hands its arguments to the frmMain method of the same name, in the same
 * order, and gives back that method's result unchanged. OpenFileForDom digs the DOM out of the
 * view that was opened, OpenUrlInBrowser fills in arguments automation does not supply, and Window
 * gives out the window itself. CompositionRoot installs the adapter in Application and takes it
 * out again before the window is destroyed, so calls rely on a living window.
 */
#include "app/AutomationWindowAdapter.h"

#include "document/Document.h"
#include "mainwindow/frmMain.h"
#include "view/frmView.h"

// The window's true or false goes straight back, here and in the other bool edits below, so a
// refused edit reaches the automation side as false and not as an exception from this layer.
bool AutomationWindowAdapter::ModifyNode(ModifyMode kind)
{
    return m_window.ModifyNode(kind);
}
bool AutomationWindowAdapter::Undo()
{
    return m_window.Undo();
}
bool AutomationWindowAdapter::Redo()
{
    return m_window.Redo();
}
bool AutomationWindowAdapter::DeleteNode(DeleteMode mode)
{
    return m_window.DeleteNode(mode);
}
bool AutomationWindowAdapter::MoveOrCopyNode(MoveCode code, bool copy)
{
    return m_window.MoveOrCopyNode(code, copy);
}
bool AutomationWindowAdapter::ShowHiddenChildNodes(int levels)
{
    return m_window.ShowHiddenChildNodes(levels);
}
bool AutomationWindowAdapter::CopyToPalette(PaletteCopyMode mode)
{
    return m_window.CopyToPalette(mode);
}

bool AutomationWindowAdapter::InsertPaletteItem(InsertPosition position, const QString& itemName)
{
    return m_window.InsertPaletteItem(position, itemName);
}

bool AutomationWindowAdapter::SetXmlDeclaration(const QString& version, const QString& encoding,
                                                const QString& standalone)
{
    return m_window.SetXmlDeclaration(version, encoding, standalone);
}

bool AutomationWindowAdapter::SelectNode(NavigationCode code, const QString& xpath)
{
    return m_window.SelectNode(code, xpath);
}
// The UI inserts return nothing, so a caller cannot learn from the call whether a node was added;
// InsertElement, InsertAttribute and InsertCharacterData report that.
void AutomationWindowAdapter::InsertElementUI(InsertPosition position)
{
    m_window.InsertElementUI(position);
}
void AutomationWindowAdapter::InsertAttributeUI()
{
    m_window.InsertAttributeUI();
}
void AutomationWindowAdapter::InsertTextUI(InsertPosition position)
{
    m_window.InsertTextUI(position);
}
void AutomationWindowAdapter::InsertCdataSectionUI(InsertPosition position)
{
    m_window.InsertCdataSectionUI(position);
}
void AutomationWindowAdapter::InsertEntityReferenceUI(InsertPosition position)
{
    m_window.InsertEntityReferenceUI(position);
}

void AutomationWindowAdapter::InsertProcessingInstructionUI(InsertPosition position)
{
    m_window.InsertProcessingInstructionUI(position);
}

void AutomationWindowAdapter::InsertCommentUI(InsertPosition position)
{
    m_window.InsertCommentUI(position);
}

// Name and position come from the caller, unlike InsertElementUI, which is given the position
// alone. The name is passed on unparsed, prefix included.
bool AutomationWindowAdapter::InsertElement(const QString& qualifiedName, InsertPosition position)
{
    return m_window.InsertElement(qualifiedName, position);
}

bool AutomationWindowAdapter::InsertAttribute(const QString& qualifiedName, const QString& value)
{
    return m_window.InsertAttribute(qualifiedName, value);
}

// One entry serves several kinds of text node: nodeType selects the kind and is forwarded without
// a check here.
bool AutomationWindowAdapter::InsertCharacterData(qrx::xml::DomNodeType nodeType, const QString& text,
                                                  InsertPosition position)
{
    return m_window.InsertCharacterData(nodeType, text, position);
}

void AutomationWindowAdapter::CloseActiveWindow()
{
    m_window.CloseActiveWindow();
}
void AutomationWindowAdapter::TileHorizontal()
{
    m_window.TileHorizontal();
}
void AutomationWindowAdapter::TileVertical()
{
    m_window.TileVertical();
}
void AutomationWindowAdapter::Cascade()
{
    m_window.Cascade();
}
void AutomationWindowAdapter::ArrangeIcons()
{
    m_window.ArrangeIcons();
}
void AutomationWindowAdapter::RefreshView()
{
    m_window.RefreshView();
}
void AutomationWindowAdapter::ClipboardCopy(ClipboardCopyCode code)
{
    m_window.ClipboardCopy(code);
}

qrx::xml::DomNode AutomationWindowAdapter::GetViewNode(const QString& xpath, bool absolute, RelativeStep position)
{
    return m_window.GetViewNode(xpath, absolute, position);
}

// Takes the same xpath, absolute and position arguments as GetViewNode, so a caller can address a
// node for writing in the terms it used for reading.
bool AutomationWindowAdapter::SetViewNodeValue(const QString& xpath, bool absolute, RelativeStep position,
                                               const QString& text)
{
    return m_window.SetViewNodeValue(xpath, absolute, position, text);
}

// Succeeds when the file opened in a view whose document holds a DOM. If opening fails, dom keeps
// the caller's value; if the document's DOM is null, dom is overwritten with that null document
// and the result is still false. Test the result before using dom.
bool AutomationWindowAdapter::OpenFileForDom(const QString& path, qrx::xml::DomDocument& dom)
{
    frmView* view = nullptr;
    // The order matters: OpenFile fills in view, so it has to run before view is tested, and view
    // has to be tested before its document is asked for.
    if (!m_window.OpenFile(path, view) || !view || !view->Document())
        return false;
    dom = view->Document()->DomDocument();
    return !dom.isNull();
}

QString AutomationWindowAdapter::OpenUrlInBrowser(const QString& url, const QString& windowName,
                                                  const QString& moduleName, const QString& functionName,
                                                  BrowserScriptType scriptType, const QString& navigateId)
{
    // The window of that name, made when there is none; not brought to front.
    return m_window.OpenUrlInBrowser(url, BrowserWindowChoice::Named, false, windowName, !url.isEmpty(), moduleName,
                                     functionName, scriptType, navigateId);
}

QString AutomationWindowAdapter::GetBrowserProperty(BrowserProperty mode)
{
    return m_window.GetBrowserProperty(mode);
}

QString AutomationWindowAdapter::GetBrowserHtml(const QString& windowName, qrx::html::HtmlElementMode elementMode,
                                                const QString& element, int index, qrx::html::HtmlTextMode textMode,
                                                const QString& attribute)
{
    return m_window.GetBrowserHtml(windowName, elementMode, element, index, textMode, attribute);
}

bool AutomationWindowAdapter::SetBrowserHtml(const QString& windowName, qrx::html::HtmlElementMode elementMode,
                                             const QString& element, int index, const QString& text)
{
    return m_window.SetBrowserHtml(windowName, elementMode, element, index, text);
}

bool AutomationWindowAdapter::InvokeBrowserHtmlMethod(const QString& windowName, qrx::html::HtmlElementMode elementMode,
                                                      const QString& element, int index,
                                                      qrx::html::HtmlFormMethod method)
{
    return m_window.InvokeBrowserHtmlMethod(windowName, elementMode, element, index, method);
}

// Gives the window out as a plain QWidget, so callers need not know frmMain. The pointer is
// borrowed: it is not null, since it comes from a reference, and the caller must not delete it.
QWidget* AutomationWindowAdapter::Window()
{
    return &m_window;
}

// Asked of the window at each call and not remembered here, so the answer is the one that holds at
// that moment.
bool AutomationWindowAdapter::ActiveWindowHeld()
{
    return m_window.ActiveWindowHeld();
}
