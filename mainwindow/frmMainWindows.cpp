// New views of a document, DOMs opened in new windows, and the accessors
// through which automation, searches and transforms reach the active view.
#include "mainwindow/frmMain.h"

#include "browser/BrowserWindowServices.h"
#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/UiTextNames.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/Documents.h"
#include "document/XmlTools.h"
#include "core/forms/ShellBrowseForFolder.h"
#include "taskpane/TaskPane.h"
#include "view/frmView.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// Only records the failure. Callers follow it with ReportCommandResult(false), so the message has
// to be set before that call. Without a manager nothing is recorded.
void SetFailedStatus(UiTextId text)
{
    if (Manager* m = Controller()) {
        m->SetStatusOk(false);
        m->SetStatusMessage(m->GetUiText(text));
    }
}

} // namespace

// The new view is attached to the same Document object, not to a copy, so both windows work on the
// same content.
void frmMain::NewWindow()
{
    frmView* active = nullptr;
    GetActiveView(active);
    // The active view need not be loaded; a browser window opens nothing.
    if (!active || !active->Document())
        return;
    auto* view = new frmView;
    view->AttachDocument(active->Document());
    AddChildWindow(view)->show();
}

// Wraps a DOM in a new document of its own and shows it. A null DOM opens nothing, and an untitled
// name is drawn only when no title is given.
void frmMain::OpenDomInNewWindow(const qrx::xml::DomDocument& dom, const QString& title)
{
    if (dom.isNull())
        return;
    auto document = std::make_shared<Document>();
    document->SetDomDocument(dom);
    // The DOM did not come from a file opened here, so the document starts out as modified.
    document->MarkModified();
    document->SetTitle(title.isEmpty() ? NextUntitledName() : title);
    // Added to the shared list before a view is attached, so the document is already listed when
    // its window appears.
    DocumentGlobals::DocumentList().Add(document);
    auto* view = new frmView;
    AddChildWindow(view)->show();
    view->AttachDocument(document);
    UpdateCommandState();
}

void frmMain::ShowPaletteItem(const QString& id)
{
    m_taskPane->Palette().ShowPaletteItem(id);
}

// Null has two meanings here: there is no active view, or the active view has no document yet.
// Callers must test the result in both cases.
std::shared_ptr<Document> frmMain::GetActiveDocument()
{
    frmView* view = nullptr;
    return GetActiveView(view) ? view->Document() : nullptr;
}

// Brings a view of the document forward and then selects the node. The active view is kept if it
// already shows the document, so with two windows on one document the jump stays in the current
// one. Returns false when the document is null, has no frmView, or the path selects nothing.
bool frmMain::SelectNodeInDocument(const std::shared_ptr<Document>& document, const QString& xpath)
{
    if (!document)
        return false;
    frmView* view = nullptr;
    if (!GetActiveView(view) || view->Document() != document) {
        view = nullptr;
        for (DocumentViewServices* candidate : document->Views()) {
            // The list holds views by their service interface, so the cast passes over those that
            // are not an frmView; the first match is taken.
            view = dynamic_cast<frmView*>(candidate);
            if (view)
                break;
        }
        if (!view)
            return false;
        // With m_jumpLeavesKeys set, the view comes forward but the keyboard focus is left where
        // it was, and the focus call below is skipped too.
        if (m_jumpLeavesKeys)
            BringForwardLeavingKeys(view);
        else
            FocusView(view);
    }
    if (!m_jumpLeavesKeys)
        view->FocusView();
    ReportCommandResult(true);
    // An empty path asks only for the view, so bringing it forward already counts as success.
    if (xpath.isEmpty())
        return true;
    const bool ok = view->SelectNodeByXPath(xpath);
    if (!ok)
        SetFailedStatus(UiTextId::NoNodeFound);
    ReportCommandResult(ok);
    return ok;
}

qrx::xml::DomNode frmMain::GetViewNode(const QString& xpath, bool absolute, RelativeStep position)
{
    frmView* view = nullptr;
    if (!GetActiveView(view))
        return {};
    return view->GetXmlNodeByXPath(xpath, absolute, position);
}

// Without an active view it returns false and reports nothing; otherwise the outcome is both
// reported and returned.
bool frmMain::SetViewNodeValue(const QString& xpath, bool absolute, RelativeStep position, const QString& text)
{
    frmView* view = nullptr;
    if (!GetActiveView(view))
        return false;
    const bool ok = view->SetNodeValueByXPath(xpath, absolute, position, text);
    ReportCommandResult(ok);
    return ok;
}

// A document view goes before a browser window. For a view, true means only that printing was
// called, since PrintView gives no result that is checked; for a browser, the result of PrintPage
// is returned.
bool frmMain::PrintActiveWindow()
{
    frmView* view = nullptr;
    if (GetActiveView(view)) {
        view->PrintView();
        return true;
    }
    BrowserWindowServices* browser = nullptr;
    return GetActiveBrowser(browser, ActiveBrowserMode::ActiveChild) && browser->PrintPage();
}

// Chooses the window as PrintActiveWindow does, and its true result for a view is just as limited.
bool frmMain::PrintPreviewActiveWindow()
{
    frmView* view = nullptr;
    if (GetActiveView(view)) {
        view->PrintPreviewView();
        return true;
    }
    BrowserWindowServices* browser = nullptr;
    return GetActiveBrowser(browser, ActiveBrowserMode::ActiveChild) && browser->PrintPreviewPage();
}

// Takes an address from the selected node and opens it in the browser window. Each way out reports
// a result, but only a refused address sets a message here.
void frmMain::OpenUrlOfSelectedNode()
{
    frmView* view = nullptr;
    if (!GetActiveView(view)) {
        ReportCommandResult(false);
        return;
    }
    qrx::xml::DomNode node = view->GetXmlNodeByXPath(QString(), false, RelativeStep::Hit);
    // An element has no value of its own, so its first child is used. An element without children
    // ends up null and fails below, while an attribute keeps its own value.
    if (!node.isNull() && node.nodeType() == qrx::xml::DomNodeType::Element)
        node = node.firstChild();
    if (node.isNull() || !XmlTools::NodeTypeHasPart(node.nodeType(), 0)) {
        ReportCommandResult(false);
        return;
    }
    // Only web and file addresses: a value is text anyone may have written,
    // and other schemes would run script or reach other programs.
    const QString url = BrowsableUrl(node.nodeValue());
    if (url.isEmpty()) {
        SetFailedStatus(UiTextId::OnlyHttpHttpsAndFileAddresses);
        ReportCommandResult(false);
        return;
    }
    OpenUrlInBrowser(url, BrowserWindowChoice::Named, true, QStringLiteral("StandardWeb"), false, QString(), QString(),
                     BrowserScriptType::WithoutDocument, QString());
    ReportCommandResult(true);
}

void frmMain::ConnectWindowCommands()
{
    const auto on = [this](const char* name, auto handler) {
        connect(Item(QLatin1String(name)), &QAction::triggered, this, handler);
    };
    on("mnuWindowNewWindow", [this] { NewWindow(); });
    on("mnuWindowRefresh", [this] { RefreshView(); });
    on("mnuWebBrowserNew", [this] { OpenNewBrowserWindow(BrowserWindowChoice::New, QString(), false); });
    on("mnuWebBrowserOpenUrl", [this] { OpenUrlOfSelectedNode(); });
}

// ShowOkMessageById needs a variable for its third argument; the value it leaves there is not used
// here.
void frmMain::ShowOkMessage(UiTextId text, UiTextId title)
{
    bool shown = false;
    ShowOkMessageById(text, title, shown);
}

// An empty string means either that no picker is set or that the user chose no folder, so callers
// cannot tell the two apart.
QString frmMain::BrowseForFolder(const QString& title)
{
    if (!m_folderPicker)
        return {};
    m_folderPicker->hwnd(this);
    m_folderPicker->SetRootFolder(0);
    m_folderPicker->SetTitle(title);
    return m_folderPicker->Show() ? m_folderPicker->FolderPath() : QString();
}

QString frmMain::ActiveViewSelectedNodePath()
{
    frmView* view = nullptr;
    return GetActiveView(view) ? view->SelectedNodePath() : QString();
}

void frmMain::ClearActiveViewSelection()
{
    frmView* view = nullptr;
    if (GetActiveView(view))
        view->ClearSelection();
}

// Unlike SelectNodeInDocument, this sets no status and reports nothing; the caller has only the
// returned bool.
bool frmMain::SelectActiveViewNode(const QString& xpath)
{
    frmView* view = nullptr;
    return GetActiveView(view) && view->SelectNodeByXPath(xpath);
}
