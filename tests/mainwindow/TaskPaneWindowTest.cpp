#include "MainWindowFixture.h"

#include "core/TempFolder.h"
#include "document/ManagerEdits.h"
#include "platform/html/HeadlessHtmlHost.h"
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlEventSimulator.h"
#include "platform/html/HtmlHostFactory.h"
#include "platform/htmlview/LocalFileGuard.h"
#include "platform/xml/DomDocument.h"
#include "scripting/ShortcutKeyDispatch.h"
#include "taskpane/TaskPane.h"
#include "tests/scripting/RecordingShortcutScripts.h"
#include "tools/ManagerTools.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

using qrx::html::HtmlElement;

const char* const kSortedKeys = "<r><i k='100'/><i k='9'/><i k='10'/></r>";
const char* const kStyleSheet = "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                                "<xsl:template match='/'><html><body><p><xsl:value-of select='count(//i)'/></p>"
                                "<script>document.title='ran'</script></body></html></xsl:template></xsl:stylesheet>";

class TaskPaneWindow : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        frmMainTestAccess::SetBrowserWindowFactory(*window, [] { return new FakeBrowserWindow; });
        ManagerTools::Shared().SetWindowServices(window.get());
    }
    void TearDown() override
    {
        ManagerTools::Shared().SetWindowServices(nullptr);
        MainWindowFixture::TearDown();
    }
    qrx::html::HtmlDocument& Page() { return *frmMainTestAccess::TaskPaneBrowser(*window).document(); }
    HtmlElement* El(const char* id) { return Page().getElementById(QLatin1String(id)); }
    qrx::html::HtmlEventSimulator Sim() { return qrx::html::HtmlEventSimulator(&Page()); }
    QString Keys(frmView* view)
    {
        QStringList keys;
        for (auto c = view->Document()->DomDocument().documentElement().firstChild(); c; c = c.nextSibling())
            keys << c.toElement().getAttribute(QStringLiteral("k"));
        return keys.join(u',');
    }
};

// The editor is ready once the page has loaded and been built: the Palette
// pane shows, and a click on a tab shows its pane instead.
TEST_F(TaskPaneWindow, ThePageIsBuiltBeforeTheEditorIsReady)
{
    window->LoadHandler();
    window->show();
    window->CompleteStartup();
    EXPECT_FALSE(GlobalModule::gUiReady);
    EXPECT_EQ(window->TaskPaneShell().State().taskPaneDocument, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return GlobalModule::gUiReady; }));
    ASSERT_NE(El("panePalette"), nullptr);
    EXPECT_EQ(El("panePalette")->style().display(), QStringLiteral("block"));
    EXPECT_EQ(El("paneSearch")->style().display(), QStringLiteral("none"));
    EXPECT_EQ(Page().activeElement(), El("palSeaKeyTxt"));
    frmMainTestAccess::TaskPaneTabs(*window)->setCurrentIndex(3);
    EXPECT_EQ(frmMainTestAccess::TaskPaneTabNumber(*window), 4);
    EXPECT_EQ(El("paneTransform")->style().display(), QStringLiteral("block"));
    EXPECT_EQ(El("panePalette")->style().display(), QStringLiteral("none"));
}

TEST_F(TaskPaneWindow, KeywordsSurviveARestart)
{
    Start();
    auto sim = Sim();
    sim.type(El("palSeaKeyTxt"), QStringLiteral("two words"));
    sim.type(El("bkmSeaKeyTxt"), QStringLiteral("mark"));
    window->close();
    ASSERT_FALSE(window->isVisible());

    TearDown();
    SetUp();
    Start();
    EXPECT_EQ(El("palSeaKeyTxt")->value(), QStringLiteral("two words"));
    EXPECT_EQ(El("seaSeaKeyTxt")->value(), QString());
    EXPECT_EQ(El("bkmSeaKeyTxt")->value(), QStringLiteral("mark"));
}

// With a style sheet and a document open: the result in a new window, and in
// the browser window "StandardWeb" as a temporary page that runs no script.
TEST_F(TaskPaneWindow, TransformWithAnOpenStyleSheet)
{
    Start();
    frmView* styleSheet = OpenView(QLatin1String(kStyleSheet));
    frmView* source = OpenView(QLatin1String(kSortedKeys));
    frmMainTestAccess::TaskPaneTabs(*window)->setCurrentIndex(3);
    HtmlElement* list = El("traXsltSel");
    ASSERT_EQ(list->options().length(), 2);
    list->setSelectedIndex(0);
    EXPECT_EQ(list->options().item(0)->value(), styleSheet->Document()->Id);

    auto sim = Sim();
    sim.click(El("traTraBtn"));
    ASSERT_EQ(DocumentGlobals::DocumentList().Count(), 3);
    const auto result = DocumentGlobals::DocumentList().Item(3);
    EXPECT_EQ(result->DomDocument().documentElement().xml(),
              QStringLiteral("<html><body><p>3</p><script>document.title='ran'</script></body></html>"));
    EXPECT_EQ(window->GetActiveDocument(), result);
    // The list followed the new document.
    EXPECT_EQ(list->options().length(), 3);
    EXPECT_EQ(list->selectedIndex(), 0);

    window->MdiArea()->setActiveSubWindow(SubWindowOf(source));
    sim.click(El("traTraWebDocBtn"));
    BrowserWindowServices* web = window->FindBrowserWindow(QStringLiteral("StandardWeb"));
    ASSERT_NE(web, nullptr);
    const QUrl shown(web->CurrentUrl());
    ASSERT_TRUE(shown.isLocalFile());
    EXPECT_EQ(QFileInfo(shown.toLocalFile()).canonicalPath(), QFileInfo(TempFolder::Path()).canonicalFilePath());
    EXPECT_FALSE(qrx::html::LocalFileGuard::runsScripts(shown));
    // It reads nothing outside its own folder.
    EXPECT_FALSE(qrx::html::LocalFileGuard::allowed(shown, QUrl::fromLocalFile(QStringLiteral("/etc/passwd"))));
    EXPECT_TRUE(messages.isEmpty());
}

// The numeric sort of 9, 10 and 100, undone with one Undo.
TEST_F(TaskPaneWindow, SortingByNumberIsOneUndoStep)
{
    Start();
    frmView* view = OpenView(QLatin1String(kSortedKeys));
    frmMainTestAccess::TaskPaneTabs(*window)->setCurrentIndex(3);
    auto sim = Sim();
    sim.type(El("traSrtXPathTxt"), QStringLiteral("/r/i"));
    sim.type(El("traSrtKeyXPathTxt"), QStringLiteral("@k"));
    El("traSrtKeyTypeSel")->setSelectedIndex(1);
    sim.click(El("traSrtBtn"));
    EXPECT_EQ(Keys(view), QStringLiteral("9,10,100"));
    EXPECT_EQ(StatusText(), QString());
    ASSERT_TRUE(window->Undo());
    EXPECT_EQ(Keys(view), QStringLiteral("100,9,10"));
    sim.click(El("traSortOdrD"));
    sim.click(El("traSrtBtn"));
    EXPECT_EQ(Keys(view), QStringLiteral("100,10,9"));
    sim.type(El("traSrtXPathTxt"), QStringLiteral("/r/none"));
    sim.click(El("traSrtBtn"));
    EXPECT_EQ(StatusText(), QStringLiteral("No node found"));
}

// Keys on the pane's controls as a browser delivers them (the key goes down;
// unless that was cancelled, Enter and Space press a button and Space ticks
// a radio button or check box; the key comes up), while a document view is
// active whose Enter and F2 open the edit form of the selected node: the
// pane's keys never reach the view, so the document, its Undo and its
// saved state stay as they were. Other keys on a button are still the
// view's shortcut keys.
TEST_F(TaskPaneWindow, KeysThePaneTakesNeverReachTheDocument)
{
    RecordingShortcutScripts scripts;
    ShortcutKeyDispatch keys{&scripts};
    qrx::xml::DomDocument bindings = qrx::xml::DomDocument::create();
    ASSERT_TRUE(bindings.loadXML(QStringLiteral("<keyboard><shortcutkey window='d' key='0,13' package='p' job='edit'/>"
                                                "<shortcutkey window='d' key='0,113' package='p' job='edit'/>"
                                                "</keyboard>")));
    ASSERT_TRUE(keys.LoadKeyboardSettings(bindings));
    keys.SetWindow({[this] { return frmMain::ViewOf(window->MdiArea()->currentSubWindow()) != nullptr; }, {}, {}});
    m().SetShortcutKeyDispatcher(&keys);
    Start();
    frmView* view = OpenView(QStringLiteral("<r><price>1</price></r>"));
    scripts.onRun = [this](const QString&, const QString& job) {
        if (job == QLatin1String("edit"))
            window->ModifyNode(ModifyMode::Node);
    };
    const auto document = view->Document();
    const auto price = document->DomDocument().selectSingleNode(QStringLiteral("/r/price"));
    const QString before = document->DomDocument().xml();
    constexpr int kEnter = 13, kSpace = 32, kF2 = 113;

    enum class Kind { Button, Choice, TextBox };
    QList<QPair<HtmlElement*, Kind>> controls;
    // Buttons of each pane, the search form's Add and Submit Query among them.
    for (const char* id : {"seaSeaAddNewBtn", "seaExeBtn", "seaNaviNextBtn", "palSeaBtn", "bkmSeaBtn", "proSeaSeaBtn"})
        controls.append({El(id), Kind::Button});
    controls.append({El("seaLocC"), Kind::Choice});
    controls.append({El("seaPatSimElmPatIC"), Kind::Choice});
    for (const QString& tag : {QStringLiteral("INPUT"), QStringLiteral("TEXTAREA")}) {
        for (HtmlElement* e : Page().body()->getElementsByTagName(tag)) {
            const QString type = e->getAttribute(QStringLiteral("type")).toString().toLower();
            if (tag == QLatin1String("TEXTAREA") || type.isEmpty() || type == QLatin1String("text"))
                controls.append({e, Kind::TextBox});
        }
    }
    ASSERT_GT(controls.size(), 10);
    auto sim = Sim();
    for (const auto& [control, kind] : controls) {
        ASSERT_NE(control, nullptr);
        for (int code : {kEnter, kSpace}) {
            if (kind == Kind::TextBox && code == kSpace)
                continue;
            const std::string where = control->id().toStdString() + (code == kEnter ? " Enter" : " Space");
            ASSERT_TRUE(view->SelectXmlNode(price));
            const bool pressed = sim.keyDown(control, code).returnValue;
            if (pressed && ((kind == Kind::Button) || (kind == Kind::Choice && code == kSpace)))
                sim.click(control);
            sim.keyUp(control, code);
            QCoreApplication::processEvents();
            EXPECT_TRUE(scripts.calls.isEmpty()) << where << ": " << scripts.calls.join(u' ').toStdString();
            EXPECT_FALSE(view->EditSession().IsOpen()) << where;
            EXPECT_EQ(document->DomDocument().xml(), before) << where;
            EXPECT_EQ(document->UndoDepth(), 0) << where;
            EXPECT_TRUE(document->Unchanged()) << where;
            scripts.calls.clear();
        }
    }
    // F2 on a button is a key of the view.
    ASSERT_TRUE(view->SelectXmlNode(price));
    sim.keyDown(El("seaSeaAddNewBtn"), kF2);
    EXPECT_EQ(scripts.calls, QStringList{QStringLiteral("run p.edit")});
    EXPECT_TRUE(view->EditSession().IsOpen());
    view->CommitEdit();
    EXPECT_EQ(document->UndoDepth(), 0) << "an untouched form commits nothing";
    m().SetShortcutKeyDispatcher(nullptr);
}

// How often a view's page was asked to take the keys: its host given the
// focus, or an element of the page focused.
int KeyRequests(frmView* view)
{
    auto* host = qobject_cast<qrx::html::HeadlessHtmlHost*>(view->WebBrowser1());
    if (!host)
        return -1;
    if (qrx::html::HtmlDocument* page = view->HtmlDocument())
        page->flush();
    int n = host->focusRequests();
    for (const auto& patch : host->patches()) {
        const QJsonArray ops = QJsonDocument::fromJson(patch.second).array();
        for (const QJsonValue& op : ops)
            if (op.toArray().at(0).toString() == QLatin1String("f"))
                ++n;
    }
    return n;
}

// Down and Up in the result list and in the bookmark list: each step shows its
// entry's node in the document, and the keys stay in the list for the next
// step, whether the document was open already (active, or behind another) or
// the first step opened it. Neither the document's window nor its page is
// asked to take them.
TEST_F(TaskPaneWindow, ArrowKeysStepThroughTheResultAndBookmarkLists)
{
    Start();
    QApplication::setActiveWindow(window.get());
    // The views' pages keep what they were sent.
    qrx::html::HtmlHostFactory::setCreator([](QWidget* parent) {
        auto* host = new qrx::html::HeadlessHtmlHost(parent);
        host->setRecordPatches(true);
        return host;
    });
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = QDir(folder.path()).filePath(QStringLiteral("hits.xml"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<r><t n='0'/><t n='1'/><t n='2'/></r>");
    }
    // The jumps' way to the window, as the editor wires it.
    ManagerEdits::OpenFile = [this](const QString& file) { return window->OpenFile(file); };
    ManagerEdits::SelectNodeInDocument = [this](const std::shared_ptr<Document>& document, const QString& xpath) {
        return window->SelectNodeInDocument(document, xpath);
    };
    constexpr int kUp = 38, kDown = 40;
    enum class List { Results, Bookmarks };
    enum class Open { Active, Behind, Closed };
    const struct
    {
        const char* what;
        List list;
        Open open;
    } cases[] = {
        {"search hits, the document open", List::Results, Open::Active},
        {"search hits, the document behind another", List::Results, Open::Behind},
        {"search hits, the document closed", List::Results, Open::Closed},
        {"bookmarks, the document open", List::Bookmarks, Open::Active},
        {"bookmarks, the document behind another", List::Bookmarks, Open::Behind},
        {"bookmarks, the document closed", List::Bookmarks, Open::Closed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window->MdiArea()->closeAllSubWindows();
        ASSERT_EQ(DocumentGlobals::DocumentList().Count(), 0);
        // What the user's own open asked of its page.
        int asked = 0;
        if (c.open != Open::Closed) {
            frmView* view = nullptr;
            ASSERT_TRUE(window->OpenFile(path, view));
            ASSERT_TRUE(QTest::qWaitFor([&] { return view->IsViewReady(); }));
            asked = KeyRequests(view);
            ASSERT_GT(asked, 0) << "an open the user asked for takes the keys";
        }
        if (c.open == Open::Behind) {
            frmView* other = OpenView();
            ASSERT_TRUE(QTest::qWaitFor([&] { return other->IsViewReady(); }));
        }
        const int documents = DocumentGlobals::DocumentList().Count() + (c.open == Open::Closed ? 1 : 0);
        HtmlElement* list = nullptr;
        if (c.list == List::Results) {
            qrx::xml::DomElement root = ManagerTools::Shared().SearchResultsRoot();
            ASSERT_FALSE(root.isNull());
            while (root.firstChild())
                root.removeChild(root.firstChild());
            for (int i = 1; i <= 3; ++i) {
                qrx::xml::DomElement hit = m().SearchResultStore().createElement(QStringLiteral("nodePointer"));
                hit.setAttribute(QStringLiteral("type"), QStringLiteral("file"));
                hit.setAttribute(QStringLiteral("filepath"), path);
                hit.setAttribute(QStringLiteral("XPath"), QStringLiteral("/r/t[%1]").arg(i));
                root.appendChild(hit);
            }
            frmMainTestAccess::TaskPaneTabs(*window)->setCurrentIndex(1);
            window->TaskPaneShell().Search().ShowSearchResults(true, true);
            list = El("seaResSel");
        } else {
            for (int i = 1; i <= 3; ++i)
                ManagerTools::Shared().AddBookmark(path, QStringLiteral("/r/t[%1]").arg(i), QString());
            frmMainTestAccess::TaskPaneTabs(*window)->setCurrentIndex(4);
            window->TaskPaneShell().Bookmark().SearchBookmarks();
            list = El("bkmResSel");
        }
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->options().length(), 3);
        // The keys in the list, as a click or Tab into it leaves them.
        QWidget* pane = frmMainTestAccess::TaskPanePage(*window);
        pane->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), pane);
        auto sim = Sim();
        int at = -1;
        for (const int key : {kDown, kDown, kDown, kUp, kUp}) {
            // The list moves its selection and reports the change (no click).
            at = key == kDown ? at + 1 : at - 1;
            sim.keyDown(list, key);
            qrx::html::HtmlPageEvent change;
            change.type = qrx::html::HtmlEventType::Change;
            change.target = list->pageHandle();
            change.activeElement = list->pageHandle();
            change.state.append({list->pageHandle(), list->value(), false, at});
            sim.fire(change);
            const std::string step = "entry " + std::to_string(at);
            EXPECT_EQ(QApplication::focusWidget(), pane) << step << ": the jump took the keys";

            sim.keyUp(list, key);
            QCoreApplication::processEvents();
            frmView* view = nullptr;
            ASSERT_TRUE(window->GetActiveView(view)) << step;
            ASSERT_TRUE(QTest::qWaitFor([&] { return view->IsViewReady(); })) << step;
            const qrx::xml::DomNode shown = view->SelectedNode();
            ASSERT_FALSE(shown.isNull()) << step << ": " << StatusText().toStdString();
            EXPECT_EQ(shown.toElement().getAttribute(QStringLiteral("n")), QString::number(at)) << step;
            EXPECT_EQ(QFileInfo(view->Document()->FilePath()), QFileInfo(path)) << step;
            EXPECT_EQ(QApplication::focusWidget(), pane) << step << ": the keys left the pane";
            EXPECT_EQ(KeyRequests(view), asked) << step << ": the document's page was asked to take the keys";
            EXPECT_EQ(Page().activeElement(), list) << step;
            EXPECT_EQ(list->selectedIndex(), at) << step;
        }
        EXPECT_EQ(DocumentGlobals::DocumentList().Count(), documents);
        qrx::xml::DomElement bookmarks = ManagerTools::Shared().BookmarksRoot();
        ASSERT_FALSE(bookmarks.isNull());
        while (bookmarks.firstChild())
            bookmarks.removeChild(bookmarks.firstChild());
    }
    ManagerEdits::OpenFile = nullptr;
    ManagerEdits::SelectNodeInDocument = nullptr;
    qrx::html::HtmlHostFactory::setCreator({});
}

} // namespace
