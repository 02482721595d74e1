// The View menu, the Help menu, the Web Browser items that show a node in
// the browser window, and Edit > Filter.
#include "mainwindow/frmMain.h"

#include "browser/BrowserWindowServices.h"
#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/ManagerUtil.h"
#include "document/CmdFilter.h"
#include "document/Document.h"
#include "mainwindow/FrameLayout.h"
#include "platform/ui/HelpViewer.h"
#include "tools/ManagerTools.h"
#include "view/frmView.h"

#include <QAction>
#include <QDialog>
#include <QTabBar>

namespace {

constexpr int kTabCount = 6;
constexpr int kBrowserXhtml = 34;
constexpr int kBrowserXml = 42;
constexpr int kLicenseTopic = 1101;

// The html element of a page from the selection: the XHTML one above or at
// the node, any html above or at it, then the same below it.
const char* const kHtmlElementPaths[] = {
    "ancestor-or-self::node()[local-name()=\"html\" and namespace-uri()=\"http://www.w3.org/1999/xhtml\"]",
    "ancestor-or-self::html",
    "descendant-or-self::node()[local-name()=\"html\" and namespace-uri()=\"http://www.w3.org/1999/xhtml\"]",
    "descendant-or-self::html",
};

} // namespace

void frmMain::SelectTaskPaneTab(int index)
{
    if (index < 1 || index > kTabCount)
        return;
    m_layout->SetTaskPaneShown(true);
    ApplyTaskPaneVisibility();
    m_tabTaskPane->setFocus();
    if (m_tabTaskPane->currentIndex() == index - 1)
        TaskPaneTabClick();
    else
        m_tabTaskPane->setCurrentIndex(index - 1); // its click handler shows the pane
}

void frmMain::SetTextSize(int size)
{
    frmView* view = nullptr;
    if (GetActiveView(view)) {
        ManagerUtil::SetBrowserTextSize(view->WebBrowser1(), size);
        return;
    }
    BrowserWindowServices* browser = nullptr;
    if (GetActiveBrowser(browser, ActiveBrowserMode::ActiveChild))
        browser->SetTextSize(size);
}

qrx::xml::DomNode frmMain::NodeToViewInBrowser(frmView& view, NodeInBrowserKind kind)
{
    if (kind == NodeInBrowserKind::HtmlElement) {
        for (const char* path : kHtmlElementPaths) {
            const qrx::xml::DomNode node = view.GetXmlNodeByXPath(QString::fromLatin1(path), false, RelativeStep::Hit);
            if (!node.isNull())
                return node;
        }
        return {};
    }
    return view.GetXmlNodeByXPath(QStringLiteral("."), false, RelativeStep::Hit);
}

void frmMain::ViewNodeInBrowser(NodeInBrowserKind kind, bool asXhtml)
{
    frmView* view = nullptr;
    if (!GetActiveView(view))
        return;
    const qrx::xml::DomNode node = NodeToViewInBrowser(*view, kind);
    if (node.isNull())
        return;
    ManagerTools::Shared().TransformXslt(node, QString(), QString(), 0, QString(), QString(),
                                         asXhtml ? kBrowserXhtml : kBrowserXml, QStringLiteral("StandardWeb"), 1);
}

bool frmMain::FilterXhtmlSelection(int level)
{
    frmView* view = nullptr;
    if (level <= 0 || !GetActiveView(view) || !view->Document())
        return false;
    qrx::xml::DomNode node = view->SelectedNode();
    if (node.isNull())
        node = view->GetXmlNodeByXPath(QStringLiteral("/*"), true, RelativeStep::Hit);
    if (node.isNull())
        return false;
    const QString path = view->SelectedNodePath();
    view->ClearSelection();
    // An undoable command, like every other change: filtering the DOM behind
    // the undo list's back would leave the commands before it pointing at
    // nodes that are gone. The copy of the whole content is what makes the
    // filter undoable, so the container is the document.
    auto command = std::make_shared<CmdFilter>();
    command->SetTargetNode(node);
    command->SetLevel(level);
    command->SetSubtreeMode(false);
    if (Manager* m = Controller())
        m->ClearStatus();
    const bool ok = view->Document()->ExecuteCommand(command);
    if (!path.isEmpty())
        view->SelectNodeByXPath(path);
    // Success says nothing, as before; a refusal shows its reason.
    if (!ok)
        ReportCommandResult(false);
    return ok;
}

void frmMain::ConvertActiveBrowserToXhtml()
{
    BrowserWindowServices* browser = nullptr;
    if (GetActiveBrowser(browser, ActiveBrowserMode::ActiveChild))
        browser->ConvertToXhtml();
}

void frmMain::ShowHelpTopic(int contextId)
{
    if (Manager* m = Controller())
        ShowHelp(m->HelpFilePath(), qrx::shell::HelpCommand::ByContextId, contextId);
}

void frmMain::ShowCustomize()
{
    if (!m_customizeFactory)
        return;
    {
        const std::unique_ptr<QDialog> dialog = m_customizeFactory(this);
        if (!dialog)
            return;
        RunDialog(*dialog);
    }
    ShowHiddenChildWindows();
    RefreshScriptTree();
    SaveWindowSettings();
}

void frmMain::ConnectViewCommands()
{
    const auto on = [this](const char* name, auto handler) {
        connect(Item(QLatin1String(name)), &QAction::triggered, this, handler);
    };
    const char* const tabs[] = {"mnuViewSelectPalette",   "mnuViewSelectSearch",   "mnuViewSelectProcedure",
                                "mnuViewSelectTransform", "mnuViewSelectBookmark", "mnuViewSelectScript"};
    for (int i = 0; i < kTabCount; ++i)
        on(tabs[i], [this, i] { SelectTaskPaneTab(i + 1); });
    for (int size = 0; size <= 4; ++size)
        on(qPrintable(QStringLiteral("mnuViewFontSize%1").arg(size)), [this, size] { SetTextSize(size); });
    on("mnuWebBrowserViewXhtmlDoc", [this] { ViewNodeInBrowser(NodeInBrowserKind::HtmlElement, true); });
    on("mnuWebBrowserViewXhtml", [this] { ViewNodeInBrowser(NodeInBrowserKind::SelectionAsXhtml, true); });
    on("mnuWebBrowserViewXml", [this] { ViewNodeInBrowser(NodeInBrowserKind::SelectionAsXml, false); });
    on("mnuWebBrowserXhtmlConversion", [this] { ConvertActiveBrowserToXhtml(); });
    on("mnuEditFilterLittle", [this] { FilterXhtmlSelection(1); });
    on("mnuEditFilterMore", [this] { FilterXhtmlSelection(2); });
    on("mnuToolsCustomize", [this] { ShowCustomize(); });
    Item(QStringLiteral("mnuHelpContents"))->setShortcut(QKeySequence(Qt::Key_F1));
    on("mnuHelpContents", [this] { ShowHelpTopic(0); });
    on("mnuLicenseAgreement", [this] { ShowHelpTopic(kLicenseTopic); });
}
