/*
 * Runs the main window's view, filter, conversion and customize commands, mostly through their
 * menu items, and checks what they leave behind. The evidence comes from four places: the command
 * list of the headless HTML host, the call list of the fake browser window, the files the browser
 * window is sent to, and the XML of the document. Commands go to the active MDI window, so the
 * tests open or activate windows in a deliberate order before they trigger an item. Hooks that
 * live outside the window are set per test and cleared in TearDown.
 */
#include "MainWindowFixture.h"

#include "browser/xhtml/XhtmlTools.h"
#include "document/XhtmlFilter.h"
#include "platform/html/HeadlessHtmlHost.h"
#include "tools/ManagerTools.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTabBar>
#include <QTreeWidget>
#include <QUrl>

namespace {

using qrx::html::BrowserCommand;

// The elements are in the XHTML namespace, so an XPath such as //p does not match them and the
// tests use local-name() or wildcards. TopTitle stands outside the paragraph, which lets a test
// tell the whole page from the selected node alone.
const char* kPage = "<html xmlns='http://www.w3.org/1999/xhtml'><head><title>TopTitle</title></head>"
                    "<body><p id='x'>para</p></body></html>";

class ViewCommandsTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The base class goes first because the lines below already use the window.
        MainWindowFixture::SetUp();
        frmMainTestAccess::SetBrowserWindowFactory(*window, [] { return new FakeBrowserWindow; });
        // The shared tools object is not part of this fixture, so the pointer set here has to be
        // taken back in TearDown, or it would still refer to this test's window in the next test.
        ManagerTools::Shared().SetWindowServices(window.get());
    }
    void TearDown() override
    {
        ManagerTools::Shared().SetWindowServices(nullptr);
        // The factory is static. An empty one keeps the filter installed by one test from reaching
        // the tests after it.
        XhtmlFilter::SetFactory({});
        MainWindowFixture::TearDown();
    }

    // Text sizes the view's HTML host was asked for, oldest first, with its other commands left
    // out. The cast is unchecked, so the view must be running on the headless host. The list is
    // not cleared between calls: after sizes 4 and 0 it holds {4, 0}.
    static QList<int> Zooms(frmView* view)
    {
        QList<int> sizes;
        for (const auto& [command, in] : static_cast<qrx::html::HeadlessHtmlHost*>(view->WebBrowser1())->commands())
            if (command == BrowserCommand::Zoom)
                sizes << in.toInt();
        return sizes;
    }

    // The file the browser window "StandardWeb" was sent to; "" when none.
    QString Shown()
    {
        BrowserWindowServices* web = window->FindBrowserWindow(QStringLiteral("StandardWeb"));
        if (!web)
            return QString();
        QFile file(QUrl(web->CurrentUrl()).toLocalFile());
        // Set before the file is opened, so the path is known even when reading fails.
        shownPath = file.fileName();
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("(unreadable)");
        // Bytes without a byte order mark are decoded as UTF-8.
        const QByteArray bytes = file.readAll();
        // Written in UTF-16 with its byte order mark.
        QStringDecoder decode(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
        return decode(bytes);
    }
    // Path behind the latest Shown() that found a browser window. It keeps its old value when
    // there is none, so look at it only after Shown() has returned a text.
    QString shownPath;
};

TEST_F(ViewCommandsTest, SelectingATabShowsTheHiddenPaneOnThatTab)
{
    Start();
    // This first trigger hides the pane; the assertion after it makes sure the next command really
    // has something to bring back.
    Item(QStringLiteral("mnuViewTaskPane"))->trigger();
    ASSERT_FALSE(frmMainTestAccess::TaskPane(*window)->isVisible());
    Item(QStringLiteral("mnuViewSelectScript"))->trigger();
    EXPECT_TRUE(frmMainTestAccess::TaskPane(*window)->isVisible());
    EXPECT_TRUE(Item(QStringLiteral("mnuViewTaskPane"))->isChecked());
    // The tab widget counts from 0 and the task pane number from 1, so the script tab is index 5
    // and number 6.
    EXPECT_EQ(frmMainTestAccess::TaskPaneTabs(*window)->currentIndex(), 5);
    EXPECT_EQ(frmMainTestAccess::TaskPaneTabNumber(*window), 6);
    EXPECT_TRUE(frmMainTestAccess::ScriptTree(*window)->isVisible());
    Item(QStringLiteral("mnuViewSelectSearch"))->trigger();
    EXPECT_EQ(frmMainTestAccess::TaskPaneTabNumber(*window), 2);
    EXPECT_FALSE(frmMainTestAccess::ScriptTree(*window)->isVisible());
}

TEST_F(ViewCommandsTest, TextSizeChangesOnlyTheActiveWindow)
{
    frmView* first = OpenView();
    frmView* second = OpenView();
    FakeBrowserWindow* browser = OpenBrowser();
    // The browser was opened last, so the first view has to be activated before the menu items can
    // apply to it.
    window->MdiArea()->setActiveSubWindow(SubWindowOf(first));
    Item(QStringLiteral("mnuViewFontSize4"))->trigger();
    Item(QStringLiteral("mnuViewFontSize0"))->trigger();
    EXPECT_EQ(Zooms(first), (QList<int>{4, 0}));
    EXPECT_TRUE(Zooms(second).isEmpty());
    EXPECT_FALSE(browser->Calls.contains(QStringLiteral("SetTextSize 4")));
    window->MdiArea()->setActiveSubWindow(SubWindowOf(browser));
    Item(QStringLiteral("mnuViewFontSize1"))->trigger();
    EXPECT_TRUE(browser->Calls.contains(QStringLiteral("SetTextSize 1")));
    // Still the two earlier sizes: the 1 went to the browser window alone.
    EXPECT_EQ(Zooms(first), (QList<int>{4, 0}));
}

// Which node "View html element" and "View selected Node" show, by document
// and selection.
TEST_F(ViewCommandsTest, TheNodeShownInTheBrowserFollowsTheSelection)
{
    // With the paragraph of kPage selected, HtmlElement shows the whole page, so TopTitle appears,
    // while SelectionAsXhtml shows only the paragraph. Without a selection both show the page. In
    // the plain documents the html element is found from a node inside it (//p) and from one
    // around it (/root), and T2, which lies outside html, must not appear. A document without an
    // html element shows nothing.
    const struct
    {
        const char* name;
        const char* document;
        const char* select; // "" for no selection
        NodeInBrowserKind kind;
        const char* shows;   // a text the output holds, "" for no output
        const char* without; // a text it must not hold
    } cases[] = {
        {"xhtml p, html element", kPage, "//*[local-name()='p']", NodeInBrowserKind::HtmlElement, "TopTitle", ""},
        {"xhtml p, node", kPage, "//*[local-name()='p']", NodeInBrowserKind::SelectionAsXhtml, "para", "TopTitle"},
        {"nothing selected, html element", kPage, "", NodeInBrowserKind::HtmlElement, "TopTitle", ""},
        {"nothing selected, node", kPage, "", NodeInBrowserKind::SelectionAsXhtml, "TopTitle", ""},
        {"plain html above", "<root><html><body><p>inner</p></body></html><tail>T2</tail></root>", "//p",
         NodeInBrowserKind::HtmlElement, "inner", "T2"},
        {"plain html below", "<root><html><body><p>inner</p></body></html><tail>T2</tail></root>", "/root",
         NodeInBrowserKind::HtmlElement, "inner", "T2"},
        {"no html element", "<doc><p>x</p></doc>", "//p", NodeInBrowserKind::HtmlElement, "", ""},
    };
    for (const auto& c : cases) {
        frmView* view = OpenView(QString::fromUtf8(c.document));
        // An empty string starts with its terminator, so this skips the selection for those cases.
        if (*c.select) {
            ASSERT_TRUE(view->SelectNodeByXPath(QString::fromUtf8(c.select))) << c.name;
        }
        window->ViewNodeInBrowser(c.kind, true);
        const QString shown = Shown();
        // Shown() returns an empty string when no browser window exists, which is what a case
        // without output expects.
        if (!*c.shows) {
            EXPECT_TRUE(shown.isEmpty()) << c.name;
        } else {
            EXPECT_TRUE(shown.contains(QString::fromUtf8(c.shows))) << c.name << ": " << shown.toStdString();
            if (*c.without) {
                EXPECT_FALSE(shown.contains(QString::fromUtf8(c.without))) << c.name << ": " << shown.toStdString();
            }
            EXPECT_TRUE(shownPath.endsWith(QStringLiteral(".htm"))) << c.name;
        }
        // One browser window serves every showing.
        window->MdiArea()->closeAllSubWindows();
    }
}

TEST_F(ViewCommandsTest, ViewAsXmlWritesAnXmlFileIntoOneReusedWindow)
{
    frmView* view = OpenView(QStringLiteral("<doc><p>x</p></doc>"));
    ASSERT_TRUE(view->SelectNodeByXPath(QStringLiteral("//p")));
    Item(QStringLiteral("mnuWebBrowserViewXml"))->trigger();
    EXPECT_TRUE(Shown().contains(QStringLiteral("<p>x</p>")));
    EXPECT_TRUE(shownPath.endsWith(QStringLiteral(".xml")));
    // The view is made active again so that the second command works on its document and not on
    // the browser window just opened.
    window->MdiArea()->setActiveSubWindow(SubWindowOf(view));
    Item(QStringLiteral("mnuWebBrowserViewXhtml"))->trigger();
    int browsers = 0;
    // BrowserOf gives null for a window that holds no browser, so the document view is not
    // counted.
    for (QMdiSubWindow* w : window->MdiArea()->subWindowList())
        browsers += frmMainTestAccess::BrowserOf(w) ? 1 : 0;
    EXPECT_EQ(browsers, 1);
    EXPECT_TRUE(Shown().contains(QStringLiteral("x")));
    EXPECT_TRUE(shownPath.endsWith(QStringLiteral(".htm")));
}

// The filter is one undoable command: undo gives the document back exactly,
// redo filters again, and the selection is found again by its path.
TEST_F(ViewCommandsTest, FilterThenUndoRestoresTheDocument)
{
    XhtmlFilter::SetFactory([] { return std::make_unique<XhtmlTools>(); });
    const QString page =
        QStringLiteral("<html xmlns='http://www.w3.org/1999/xhtml'><body><div><font color='red'>one</font></div>"
                       "<p><span style='x'>two</span></p></body></html>");
    frmView* view = OpenView(page);
    const QString before = view->Document()->DomDocument().xml();
    // The wildcards avoid the namespace: html, then body, then its second child, which is the p
    // after the div.
    ASSERT_TRUE(view->SelectNodeByXPath(QStringLiteral("/*/*/*[2]")));
    // Kept as a path and not as a node, because the path can still be compared after the filter
    // has changed the tree.
    const QString selectedPath = view->SelectedNodePath();

    Item(QStringLiteral("mnuEditFilterMore"))->trigger();
    const QString filtered = view->Document()->DomDocument().xml();
    EXPECT_NE(filtered, before);
    EXPECT_FALSE(view->Document()->Unchanged());
    // The p is still the second child of body after filtering, so its path is the same as before.
    EXPECT_EQ(view->SelectedNodePath(), selectedPath);

    ASSERT_TRUE(window->Undo());
    EXPECT_EQ(view->Document()->DomDocument().xml(), before);
    ASSERT_TRUE(window->Redo());
    EXPECT_EQ(view->Document()->DomDocument().xml(), filtered);
}

// Level 0 returns false and leaves the XML as it was. Level 1 without a selection changes the
// document and leaves the selection empty.
TEST_F(ViewCommandsTest, FilterWithoutSelectionTakesTheDocumentElementAndLevelZeroDoesNothing)
{
    XhtmlFilter::SetFactory([] { return std::make_unique<XhtmlTools>(); });
    frmView* view = OpenView(QStringLiteral("<html xmlns='http://www.w3.org/1999/xhtml'><body>"
                                            "<font>one</font></body></html>"));
    const QString before = view->Document()->DomDocument().xml();
    EXPECT_FALSE(window->FilterXhtmlSelection(0));
    EXPECT_EQ(view->Document()->DomDocument().xml(), before);
    EXPECT_TRUE(window->FilterXhtmlSelection(1));
    EXPECT_NE(view->Document()->DomDocument().xml(), before);
    EXPECT_TRUE(view->SelectedNode().isNull());
    // The browser window is now the active one, so there is no document view to filter and the
    // call returns false.
    OpenBrowser();
    EXPECT_FALSE(window->FilterXhtmlSelection(2));
}

TEST_F(ViewCommandsTest, ConvertToXhtmlGoesToTheActiveBrowserOnly)
{
    FakeBrowserWindow* browser = OpenBrowser();
    // Opening the view makes it the active window, so the first trigger must not reach the browser
    // behind it.
    OpenView();
    Item(QStringLiteral("mnuWebBrowserXhtmlConversion"))->trigger();
    EXPECT_FALSE(browser->Calls.contains(QStringLiteral("ConvertToXhtml")));
    window->MdiArea()->setActiveSubWindow(SubWindowOf(browser));
    Item(QStringLiteral("mnuWebBrowserXhtmlConversion"))->trigger();
    EXPECT_TRUE(browser->Calls.contains(QStringLiteral("ConvertToXhtml")));
}

// Customize comes from the scripting layer; after it the script tree is
// refreshed and the settings are written.
TEST_F(ViewCommandsTest, CustomizeRunsItsDialogThenRefreshesAndSaves)
{
    Start();
    QAction* item = Item(QStringLiteral("mnuToolsCustomize"));
    item->trigger(); // no dialog installed: nothing happens
    const QString app = QDir(m().SettingsFolder()).filePath(QStringLiteral("app.xml"));
    // Removed so that finding the file at the end proves the command wrote it.
    QFile::remove(app);
    // The tree owns the item through the parent argument. The refresh must remove it, which is why
    // the count drops to 0.
    new QTreeWidgetItem(frmMainTestAccess::ScriptTree(*window), QStringList{QStringLiteral("stale")});
    int shown = 0;
    window->SetCustomizeDialogFactory([](QWidget* owner) { return std::make_unique<QDialog>(owner); });
    // Takes the place of running the dialog, so nothing waits for a user. It answers Rejected,
    // which shows that the refresh and the save do not depend on the dialog being accepted.
    frmMainTestAccess::SetDialogRunner(*window, [&shown](QDialog&) {
        ++shown;
        return int(QDialog::Rejected);
    });
    item->trigger();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(frmMainTestAccess::ScriptTree(*window)->topLevelItemCount(), 0);
    EXPECT_TRUE(QFile::exists(app));
}

} // namespace
