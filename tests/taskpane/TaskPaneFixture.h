/*
 * Gives the task pane tests a real Manager, real documents and a headless HTML page, and replaces
 * only the main window, by a double that answers from its fields and logs requests as text. Start
 * builds these up from the settings to the bound pane; a test then sets the window's fields,
 * drives the page or the pane, and compares the page, the settings or the log. Manager and
 * documents are reached through globals, so the pane has to be taken down before those are reset.
 */
#pragma once

#include "tests/core/CoreFixture.h"
#include "tests/support/QtPrinters.h"

#include "core/OptionsDictionary.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/Documents.h"
#include "document/XmlTools.h"
#include "platform/html/HeadlessHtmlHost.h"
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlEventSimulator.h"
#include "platform/html/HtmlPageTemplate.h"
#include "taskpane/TaskPane.h"
#include "taskpane/TaskPaneWindowServices.h"
#include "tools/ManagerTools.h"

#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace taskpanetest {

using namespace coretest;
using qrx::html::HtmlElement;
using qrx::xml::DomDocument;
using qrx::xml::DomNode;

// The main window as the task pane sees it: an active document set by the
// test, its view node answered from it, and every request written down.
class RecordingWindow : public TaskPaneWindowServices
{
public:
    // Null stands for no open document. The fixture's Open does not set this; a test assigns it
    // itself.
    std::shared_ptr<Document> activeDocument;
    // Null stands for no selection. Nothing links this to activeDocument, so a test that swaps the
    // document has to reset the node too.
    DomNode selectedNode;
    // Requests in call order: the method name, then the logged arguments, with bools as 0 or 1 and
    // enums as numbers. GetActiveDocument, ActiveViewSelectedNodePath and SetPleaseWaitCancel
    // leave no entry.
    QStringList calls;
    QList<DomDocument> openedDoms;
    bool focusable = true;

    std::shared_ptr<Document> GetActiveDocument() override { return activeDocument; }
    DomNode GetViewNode(const QString& xpath, bool absolute, RelativeStep position) override
    {
        calls << QStringLiteral("GetViewNode %1 %2 %3").arg(xpath).arg(absolute).arg(int(position));
        if (!activeDocument)
            return {};
        // The path is not evaluated: an empty one gives the document node, any other gives null. A
        // relative request with a selection gets selectedNode, whatever the path and position.
        if (absolute || selectedNode.isNull())
            return xpath.isEmpty() ? DomNode(activeDocument->DomDocument()) : DomNode();
        return selectedNode;
    }
    bool FocusActiveView() override
    {
        calls << QStringLiteral("FocusActiveView");
        return activeDocument && focusable;
    }
    void ReportCommandResult(bool ok) override
    {
        Manager& m = *GlobalModule::gManager;
        // Success gives "ReportCommandResult 1"; failure gives "ReportCommandResult 0 " and the
        // manager's message as it is at this moment, so the message must be set before the call.
        calls << QStringLiteral("ReportCommandResult %1").arg(ok) + (ok ? QString() : u' ' + m.StatusMessage());
    }
    void TakeXmlToolsError() override
    {
        const XmlTools& tools = DocumentGlobals::Tools();
        // Carries the tools' last outcome over to the manager, where ReportCommandResult and
        // ShowLastError read the message.
        GlobalModule::gManager->SetStatusOk(tools.LastSucceeded());
        GlobalModule::gManager->SetStatusMessage(tools.LastErrorDescription());
        calls << QStringLiteral("TakeXmlToolsError");
    }
    void ShowLastError(bool result, bool reset) override
    {
        // The reset flag is only logged; the manager's message is not cleared here.
        calls << QStringLiteral("ShowLastError %1 %2 ").arg(result).arg(reset)
                     + GlobalModule::gManager->StatusMessage();
    }
    void OpenDomInNewWindow(const DomDocument& dom, const QString& title) override
    {
        openedDoms << dom;
        calls << QStringLiteral("OpenDomInNewWindow ") + title;
    }
    // The waits nest as in the main window's please-wait window: each
    // has its own Cancel, and a Cancel set or cleared goes to the innermost.
    void ShowPleaseWait() override
    {
        calls << QStringLiteral("ShowPleaseWait");
        waitCancels.push_back({});
    }
    void HidePleaseWait() override
    {
        calls << QStringLiteral("HidePleaseWait");
        // A hide without an open wait is logged but takes nothing off the stack.
        if (!waitCancels.empty())
            waitCancels.pop_back();
    }
    void SetPleaseWaitCancel(std::function<void()> onCancel) override
    {
        // With no wait open the callback is dropped.
        if (!waitCancels.empty())
            waitCancels.back() = std::move(onCancel);
        // Runs after the Cancel is stored, so the hook can press it through waitCancels.back().
        // Clearing a Cancel stores an empty function, which does not run the hook.
        if (onCancelSet && !waitCancels.empty() && waitCancels.back())
            onCancelSet();
    }
    // The innermost wait is last; an empty function is a wait without a Cancel.
    std::vector<std::function<void()>> waitCancels;
    // Called each time a wait gets a Cancel (a test presses it there).
    std::function<void()> onCancelSet;
    bool CopyToPalette(PaletteCopyMode mode) override
    {
        calls << QStringLiteral("CopyToPalette %1").arg(int(mode));
        // Palette requests are logged and then refused, so a test sees that they were made and
        // with which arguments, not an insertion.
        return false;
    }
    bool InsertPaletteItem(InsertPosition position, const QString& name) override
    {
        calls << QStringLiteral("InsertPaletteItem %1 %2").arg(int(position)).arg(name);
        return false;
    }
    // Every box gives this answer; the file dialogs choose this path (none:
    // cancelled).
    int messageAnswer = 1;
    QString chosenPath;
    int ShowMessageBoxById(UiTextId text, int buttons, std::optional<UiTextId> title) override
    {
        // A missing title is logged as 0.
        calls << QStringLiteral("ShowMessageBoxById %1 %2 %3")
                     .arg(UiTextNumber(text))
                     .arg(buttons)
                     .arg(title ? UiTextNumber(*title) : 0);
        return messageAnswer;
    }
    bool ShowOpenFileDialog(const QString& folder, bool, FileFilterKind kind, int index, bool, QString& path) override
    {
        calls << QStringLiteral("ShowOpenFileDialog %1 %2 ").arg(int(kind)).arg(index) + folder;
        // The caller's path is overwritten on a cancel too, where it becomes empty. The two
        // unnamed flags are not logged.
        path = chosenPath;
        return !chosenPath.isEmpty();
    }
    bool ShowSaveFileDialog(const QString& folder, bool, FileFilterKind kind, int index, bool, QString& name) override
    {
        calls << QStringLiteral("ShowSaveFileDialog %1 %2 ").arg(int(kind)).arg(index) + folder;
        name = chosenPath;
        return !chosenPath.isEmpty();
    }
    void SetStatusText(const QString& text) override
    {
        statusText = text;
        calls << QStringLiteral("SetStatusText ") + text;
    }
    void ShowOkMessage(UiTextId text, UiTextId title) override
    {
        calls << QStringLiteral("ShowOkMessage %1 %2").arg(UiTextNumber(text)).arg(UiTextNumber(title));
    }
    QString BrowseForFolder(const QString& title) override
    {
        calls << QStringLiteral("BrowseForFolder ") + title;
        return pickedFolder;
    }
    QString ActiveViewSelectedNodePath() override
    {
        // Needs both a document and a selection; otherwise the path is empty.
        return activeDocument && !selectedNode.isNull()
                   ? DocumentGlobals::Tools().GetLocationPath(selectedNode, LocationPathMode::Full)
                   : QString();
    }
    void ClearActiveViewSelection() override
    {
        calls << QStringLiteral("ClearActiveViewSelection");
        selectedNode = DomNode();
    }
    bool SelectActiveViewNode(const QString& xpath) override
    {
        calls << QStringLiteral("SelectActiveViewNode ") + xpath;
        if (!activeDocument)
            return false;
        // Here the path is really evaluated, from the document node, unlike in GetViewNode. The
        // first match becomes the selection; without a match the earlier selection stays.
        const auto nodes = DocumentGlobals::Tools().SelectNodes(activeDocument->DomDocument(), xpath);
        if (!nodes || nodes->length() == 0)
            return false;
        selectedNode = nodes->item(0);
        return true;
    }

    QString statusText;
    QString pickedFolder;
};

// A controller with loaded settings (and, when given, the interface language
// and ui.xml items), a headless page loaded and the task pane around it.
class TaskPaneTest : public CoreTest
{
protected:
    void TearDown() override
    {
        // The pane was given a reference to the host, so it goes first. Resetting an empty pointer
        // does nothing, which covers tests started without a pane.
        pane.reset();
        host.reset();
        DocumentGlobals::Reset();
        CoreTest::TearDown();
    }

    // The language's items are written to ui.xml before the settings load.
    // Without the pane only the page is loaded (not built).
    void Start(const QString& uiLang = QString(), const QString& uiItems = QString(), bool withPane = true)
    {
        if (!uiLang.isEmpty()) {
            // The items go in as raw XML, so their texts must already be escaped. With an empty
            // uiLang no file is written and uiItems is ignored.
            WriteFile(programFolder + QStringLiteral("/AppData/ui.xml"),
                      (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><uiSetting>") + uiItems
                       + QStringLiteral("</uiSetting>"))
                          .toUtf8());
        }
        GlobalModule::gManager = std::make_unique<Manager>(programFolder);
        Manager& m = *GlobalModule::gManager;
        m.InitFolders();
        ASSERT_TRUE(m.PrepareSettings());
        ASSERT_TRUE(m.LoadAllSettings());
        if (!uiLang.isEmpty()) {
            // As a start-up with these options would have read them.
            GlobalModule::gOptions->Set(QStringLiteral("UiLoad"), 1);
            GlobalModule::gOptions->Set(QStringLiteral("UiLang"), uiLang);
            // The operation names are filled in after the language is loaded, so that they can
            // come from its items.
            m.LoadUiLanguage();
            m.FillOperationDisplayNames();
        }
        host = std::make_unique<qrx::html::HeadlessHtmlHost>();
        host->navigateInternal(qrx::html::HtmlPageTemplate::blank());
        // The document may arrive only once events are processed; qWaitFor runs the event loop
        // until it is there or the wait times out.
        ASSERT_TRUE(QTest::qWaitFor([this] { return host->document() != nullptr; }));
        if (!withPane)
            return;
        // The pane works on the fixture's own window, so a test can change the window's fields
        // before or after Start.
        pane = std::make_unique<TaskPane>(*host, &page, &tree, &execute, window);
        pane->BindTaskPanePage();
    }

    // These shortcuts check nothing: M needs the manager made by Start, State needs the pane, and
    // Page, El and Sim need the loaded page.
    static Manager& M() { return *GlobalModule::gManager; }
    TaskPaneState& State() { return pane->State(); }
    qrx::html::HtmlDocument& Page() { return *host->document(); }
    // Null when the page has no element with that id.
    HtmlElement* El(const char* id) { return Page().getElementById(QLatin1String(id)); }
    qrx::html::HtmlEventSimulator Sim() { return qrx::html::HtmlEventSimulator(&Page()); }

    // An open, registered document with that content and title.
    std::shared_ptr<Document> Open(const QString& xml, const QString& title = QStringLiteral("doc"))
    {
        auto document = std::make_shared<Document>();
        DomDocument dom = DocumentGlobals::Tools().CreateDomDocument(false, false, true);
        // An EXPECT, since ASSERT cannot be used in a function that returns a value. Malformed XML
        // marks the test as failed, and the document is still registered.
        EXPECT_TRUE(dom.loadXML(xml)) << xml.toStdString();
        document->SetDomDocument(dom);
        document->SetTitle(title);
        // Registering puts the document in the global list only; it does not become the window's
        // active one.
        DocumentGlobals::DocumentList().Add(document);
        return document;
    }

    // Members are destroyed in reverse order, so the pane, declared last, goes before the window,
    // host and widgets it was given.
    RecordingWindow window;
    std::unique_ptr<qrx::html::HeadlessHtmlHost> host;
    QWidget page;
    QWidget tree;
    QWidget execute;
    std::unique_ptr<TaskPane> pane;
};

} // namespace taskpanetest
