/*
 * Tests how the main window opens, finds, focuses, prints and lays out its MDI children, which are
 * document views and browser windows. The fixture swaps in a factory whose fake browser windows
 * record the calls they get as strings, so a test can compare both the calls and their order
 * without loading a page. Tests act through the window's own methods or by triggering menu items,
 * then check the active child, the child count, the status text or the document. Which child is
 * active decides the result of many calls, so tests set the focus on purpose before they check.
 * After a close, pending events are run before the outcome is read.
 */
#include "MainWindowFixture.h"

#include "platform/html/HeadlessHtmlHost.h"
#include "platform/xml/DomDocument.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// The frame with browser windows that need no web engine.
class ChildWindows : public MainWindowFixture
{
protected:
    // The base SetUp runs first because the factory is installed on the window, and Start comes
    // last so that browser windows made from then on are fakes.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        frmMainTestAccess::SetBrowserWindowFactory(*window, [this] {
            // The fake is noted in made before it is handed over, so a test can tell a reused
            // window from a new one by the length of the list.
            auto* browser = new FakeBrowserWindow;
            made << browser;
            return browser;
        });
        Start();
    }

    // Gives null both for an unknown name and for a window that is not a fake. Tests that
    // dereference the result at once therefore rely on having opened that name before.
    FakeBrowserWindow* Browser(const QString& name) const
    {
        return dynamic_cast<FakeBrowserWindow*>(window->FindBrowserWindow(name));
    }
    QWidget* ActiveChild() const
    {
        // currentSubWindow does not depend on the application having the desktop's focus, as
        // activeSubWindow does, so the answer also holds when the tests run in the background.
        QMdiSubWindow* w = window->MdiArea()->currentSubWindow();
        return w ? w->widget() : nullptr;
    }
    // Views and browser windows count alike, minimised ones included.
    int ChildCount() const { return int(window->MdiArea()->subWindowList().size()); }

    // Fakes in the order they were made. Nothing is taken out when a window closes, so the list
    // tells how many were made, not which still exist, and an entry must not be used after its
    // window has closed.
    QList<FakeBrowserWindow*> made;
};

// Numbers come from a running counter, not from the lowest free number: b1 and b2 are given out,
// Web takes none, b2 is closed, and the next automatic window is still b3. A script that kept the
// name b2 therefore cannot reach a different window by it.
TEST_F(ChildWindows, AutomaticNamesCountUpAndAreNeverReused)
{
    EXPECT_EQ(window->CreateBrowserWindow(false, QString())->BrowserId(), QStringLiteral("b1"));
    BrowserWindowServices* second = window->CreateBrowserWindow(false, QString());
    EXPECT_EQ(second->BrowserId(), QStringLiteral("b2"));
    // A named window takes no number.
    EXPECT_EQ(window->CreateBrowserWindow(true, QStringLiteral("Web"))->BrowserId(), QStringLiteral("Web"));
    frmMainTestAccess::SubWindowOfBrowser(*window, second)->close();
    // Work queued by the close has to be done before the lookup. From here on the pointer in
    // second must not be used.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->FindBrowserWindow(QStringLiteral("b2")), nullptr);
    EXPECT_EQ(window->CreateBrowserWindow(false, QString())->BrowserId(), QStringLiteral("b3"));
}

TEST_F(ChildWindows, LookupByNameIsExactAndTheFirstOpenedWins)
{
    OpenBrowser(QStringLiteral("Web"));
    OpenBrowser(QStringLiteral("web"));
    // An asked-for name may equal an automatic one, so two windows called b1 now exist and the
    // lookup has to choose the older.
    BrowserWindowServices* automatic = window->CreateBrowserWindow(false, QString()); // "b1"
    window->CreateBrowserWindow(true, QStringLiteral("b1"));
    EXPECT_EQ(Browser(QStringLiteral("Web"))->BrowserId(), QStringLiteral("Web"));
    EXPECT_EQ(Browser(QStringLiteral("web"))->BrowserId(), QStringLiteral("web"));
    EXPECT_NE(Browser(QStringLiteral("Web")), Browser(QStringLiteral("web")));
    EXPECT_EQ(window->FindBrowserWindow(QStringLiteral("b1")), automatic);
    // Neither Web nor web may answer to WEB, as the comparison is case-sensitive. An empty name
    // matches no window, though four are open.
    EXPECT_EQ(window->FindBrowserWindow(QStringLiteral("WEB")), nullptr);
    EXPECT_EQ(window->FindBrowserWindow(QString()), nullptr);
}

// The two flags of FindOrCreateBrowserWindow are, in order, whether the active child may be used
// and whether a missing window may be made.
TEST_F(ChildWindows, ChoosingAWindowByKind)
{
    frmView* view = OpenView();
    // The dead window is opened before the live one, so the first-live search passes only if it
    // really skips windows that are not alive.
    FakeBrowserWindow* dead = OpenBrowser(QStringLiteral("dead"));
    dead->Alive = false;
    FakeBrowserWindow* alive = OpenBrowser(QStringLiteral("alive"));
    // Opening a browser window makes it the active child. With the focus left there, NamedOrActive
    // would find alive and the null expected below would not come about.
    window->FocusView(view);

    // By name only, never made.
    EXPECT_EQ(window->FindOrCreateBrowserWindow(QString(), BrowserWindowKind::ByName, true, true), nullptr);
    // With both flags off, an existing name is still found.
    EXPECT_EQ(window->FindOrCreateBrowserWindow(QStringLiteral("alive"), BrowserWindowKind::ByName, false, false),
              alive);
    // NamedOrActive takes only the active child, which is a view here.
    EXPECT_EQ(window->FindOrCreateBrowserWindow(QString(), BrowserWindowKind::NamedOrActive, true, false), nullptr);
    // NamedOrFirstLive also takes the first live browser window.
    EXPECT_EQ(window->FindOrCreateBrowserWindow(QString(), BrowserWindowKind::NamedOrFirstLive, true, false), alive);
    // Without useActive an empty name makes a new window, or nothing.
    EXPECT_EQ(window->FindOrCreateBrowserWindow(QString(), BrowserWindowKind::NamedOrFirstLive, false, false), nullptr);
    // The number is b1 although two browser windows are open, because dead and alive were opened
    // by name and used none.
    EXPECT_EQ(
        window->FindOrCreateBrowserWindow(QString(), BrowserWindowKind::NamedOrFirstLive, false, true)->BrowserId(),
        QStringLiteral("b1"));
    // A missing name is made under that name.
    EXPECT_EQ(window->FindOrCreateBrowserWindow(QStringLiteral("new"), BrowserWindowKind::NamedOrActive, false, true)
                  ->BrowserId(),
              QStringLiteral("new"));
}

TEST_F(ChildWindows, OpeningUrlsByMode)
{
    // A new window every time.
    EXPECT_EQ(window->OpenNewBrowserWindow(BrowserWindowChoice::New, QStringLiteral("http://a.example/"), false),
              QStringLiteral("b1"));
    // Even with nothing to load, New makes a window and uses up a number.
    EXPECT_EQ(window->OpenNewBrowserWindow(BrowserWindowChoice::New, QString(), false), QStringLiteral("b2"));
    EXPECT_EQ(Browser(QStringLiteral("b1"))->Calls, QStringList{QStringLiteral("NavigateTo http://a.example/")});
    // An empty URL navigates nowhere.
    EXPECT_TRUE(Browser(QStringLiteral("b2"))->Calls.isEmpty());

    // The active one, with a view active: the first live browser window.
    OpenView();
    // Of b1 and b2, both live, the one opened first is taken, and no number is used.
    EXPECT_EQ(window->OpenNewBrowserWindow(BrowserWindowChoice::ActiveOrFirstLive, QStringLiteral("http://c.example/"),
                                           false),
              QStringLiteral("b1"));
    // b1, b2 and the view. The last call added none.
    EXPECT_EQ(ChildCount(), 3);

    // A named window is reused and only navigated.
    const QString name = window->OpenUrlInBrowser(QStringLiteral("http://d.example/"), BrowserWindowChoice::Named,
                                                  false, QStringLiteral("Web"), false, QString(), QString(),
                                                  BrowserScriptType::WithoutDocument, QString());
    // The return value is the name of the window that was used, here the one asked for. This first
    // call makes the window, the next finds it.
    EXPECT_EQ(name, QStringLiteral("Web"));
    EXPECT_EQ(window->OpenUrlInBrowser(QStringLiteral("http://e.example/"), BrowserWindowChoice::Named, false,
                                       QStringLiteral("Web"), false, QString(), QString(),
                                       BrowserScriptType::WithoutDocument, QString()),
              QStringLiteral("Web"));
    // Only the first of the two calls for Web added a child.
    EXPECT_EQ(ChildCount(), 4);
    EXPECT_EQ(Browser(QStringLiteral("Web"))->CurrentUrl(), QStringLiteral("http://e.example/"));
    // Named without a name: a new automatic window each time.
    EXPECT_EQ(window->OpenUrlInBrowser(QString(), BrowserWindowChoice::Named, false, QString(), false, QString(),
                                       QString(), BrowserScriptType::WithoutDocument, QString()),
              QStringLiteral("b3"));
    // The same arguments as before give b4 instead of b3, so without a name nothing is reused. The
    // two new windows bring the count from 4 to 6.
    EXPECT_EQ(window->OpenUrlInBrowser(QString(), BrowserWindowChoice::Named, false, QString(), false, QString(),
                                       QString(), BrowserScriptType::WithoutDocument, QString()),
              QStringLiteral("b4"));
    EXPECT_EQ(ChildCount(), 6);
}

// ActiveOrFirstLive falls back to making a window when no browser window is left to use.
TEST_F(ChildWindows, ModeTwoWithoutAnyBrowserOpensTheNextNumber)
{
    window->CreateBrowserWindow(false, QString())->BrowserId();
    // Closing the only browser window leaves none for the search to find, but its number stays
    // used up, which is why b2 is expected and not b1.
    frmMainTestAccess::SubWindowOfBrowser(*window, window->FindBrowserWindow(QStringLiteral("b1")))->close();
    QCoreApplication::processEvents();
    // With a view active, the active child cannot serve as the browser window either.
    OpenView();
    EXPECT_EQ(window->OpenNewBrowserWindow(BrowserWindowChoice::ActiveOrFirstLive, QString(), false),
              QStringLiteral("b2"));
}

TEST_F(ChildWindows, ThePerPageScriptIsArmedBeforeTheNavigation)
{
    // The list comparison is sensitive to order. The module, function, type and id come first,
    // then the switch that turns the script on, and the navigation last, so a page that completes
    // quickly already finds its settings in place. WithDocument is recorded as 1.
    window->OpenUrlInBrowser(QStringLiteral("http://a.example/"), BrowserWindowChoice::Named, false,
                             QStringLiteral("Web"), true, QStringLiteral("Module1"), QStringLiteral("OnPage"),
                             BrowserScriptType::WithDocument, QStringLiteral("n7"));
    EXPECT_EQ(
        Browser(QStringLiteral("Web"))->Calls,
        (QStringList{QStringLiteral("ScriptModuleName Module1"), QStringLiteral("ScriptFunctionName OnPage"),
                     QStringLiteral("ScriptType 1"), QStringLiteral("NavigateId n7"),
                     QStringLiteral("RunScriptOnComplete True"), QStringLiteral("NavigateTo http://a.example/")}));
    // Without an address no script is set.
    Browser(QStringLiteral("Web"))->Calls.clear();
    // Web exists and is found, but with an empty address not one call reaches it, so neither the
    // id n8 nor the script flag is left behind for a later page.
    window->OpenUrlInBrowser(QString(), BrowserWindowChoice::Named, false, QStringLiteral("Web"), true,
                             QStringLiteral("Module1"), QStringLiteral("OnPage"), BrowserScriptType::WithDocument,
                             QStringLiteral("n8"));
    EXPECT_TRUE(Browser(QStringLiteral("Web"))->Calls.isEmpty());
}

// The third argument of OpenUrlInBrowser decides about the focus: false leaves the view active,
// true activates the browser window even when there is no address to load.
TEST_F(ChildWindows, BringingToTheFront)
{
    FakeBrowserWindow* web = OpenBrowser(QStringLiteral("Web"));
    frmView* view = OpenView();
    window->OpenUrlInBrowser(QString(), BrowserWindowChoice::Named, false, QStringLiteral("Web"), false, QString(),
                             QString(), BrowserScriptType::WithoutDocument, QString());
    EXPECT_EQ(ActiveChild(), view);
    window->OpenUrlInBrowser(QString(), BrowserWindowChoice::Named, true, QStringLiteral("Web"), false, QString(),
                             QString(), BrowserScriptType::WithoutDocument, QString());
    EXPECT_EQ(ActiveChild(), web);
    // As the transforms ask for it.
    window->FocusView(view);
    // Reached through the ToolsWindowServices interface, the call passes no script arguments, yet
    // it must reuse Web, navigate it and bring it forward just the same.
    ToolsWindowServices& tools = *window;
    EXPECT_EQ(tools.OpenUrlInBrowser(QStringLiteral("file:///tmp/out.html"), BrowserWindowChoice::Named, true,
                                     QStringLiteral("Web")),
              QStringLiteral("Web"));
    EXPECT_EQ(ActiveChild(), web);
    EXPECT_EQ(web->CurrentUrl(), QStringLiteral("file:///tmp/out.html"));
}

TEST_F(ChildWindows, BrowserPropertiesAndPageAutomation)
{
    using ElementMode = qrx::html::HtmlElementMode;
    using TextMode = qrx::html::HtmlTextMode;
    // With no browser window open, reading gives an empty string and setting gives false. Neither
    // falls back to making a window.
    EXPECT_EQ(window->GetBrowserProperty(BrowserProperty::Name), QString());
    EXPECT_FALSE(window->SetBrowserHtml(QString(), ElementMode::ByName, QStringLiteral("q"), 0, QStringLiteral("x")));
    EXPECT_EQ(window->GetBrowserHtml(QStringLiteral("Web"), ElementMode::ByName, QStringLiteral("q"), 0,
                                     TextMode::InnerText, QString()),
              QString());
    // Nothing is made for a property.
    EXPECT_EQ(ChildCount(), 0);

    // Web is opened before Other, so it is the one the first-live search must return.
    FakeBrowserWindow* web = OpenBrowser(QStringLiteral("Web"));
    web->NavigateTo(QStringLiteral("http://a.example/"));
    OpenBrowser(QStringLiteral("Other"));
    OpenView();
    // A view is active: the first live browser window answers.
    EXPECT_EQ(window->GetBrowserProperty(BrowserProperty::Name), QStringLiteral("Web"));
    EXPECT_EQ(window->GetBrowserProperty(BrowserProperty::Address), QStringLiteral("http://a.example/"));
    EXPECT_EQ(window->GetBrowserProperty(BrowserProperty::PageTitle), QStringLiteral("Page of Web"));

    // The canned answer that the fake returns for a later HtmlGet.
    web->HtmlText = QStringLiteral("text of q");
    // Drops the earlier NavigateTo record, so the list compared below holds just the three page
    // calls.
    web->Calls.clear();
    EXPECT_TRUE(window->SetBrowserHtml(QStringLiteral("Web"), ElementMode::ByName, QStringLiteral("q"), 2,
                                       QStringLiteral("x")));
    EXPECT_TRUE(window->InvokeBrowserHtmlMethod(QStringLiteral("Web"), ElementMode::ById, QStringLiteral("go"), 0,
                                                qrx::html::HtmlFormMethod::Submit));
    EXPECT_EQ(window->GetBrowserHtml(QStringLiteral("Web"), ElementMode::ByName, QStringLiteral("q"), 0,
                                     TextMode::OuterText, QStringLiteral("href")),
              QStringLiteral("text of q"));
    // Enum arguments are recorded as numbers: ByName is 1, ById is 2, OuterText is 3 and Submit is
    // 1. So "HtmlSet 1 q 2 x" reads as mode ByName, element q, number 2, value x. Renumbering
    // these enums would break the comparison.
    EXPECT_EQ(web->Calls, (QStringList{QStringLiteral("HtmlSet 1 q 2 x"), QStringLiteral("HtmlMethod 2 go 0 1"),
                                       QStringLiteral("HtmlGet 1 q 0 3 href")}));
    // An empty name means the active child only, and a view is active.
    EXPECT_FALSE(window->SetBrowserHtml(QString(), ElementMode::ByName, QStringLiteral("q"), 0, QStringLiteral("x")));
    // The call that has just failed succeeds once the browser window is the active child. This is
    // stricter than GetBrowserProperty, which falls back to the first live window.
    window->MdiArea()->setActiveSubWindow(SubWindowOf(web));
    EXPECT_TRUE(window->SetBrowserHtml(QString(), ElementMode::ByName, QStringLiteral("q"), 0, QStringLiteral("x")));
    // A page that fails gives nothing.
    web->HtmlResult = false;
    // HtmlText still holds "text of q", so the empty result shows that the text is dropped when
    // the page reports failure.
    EXPECT_EQ(
        window->GetBrowserHtml(QString(), ElementMode::ByName, QStringLiteral("q"), 0, TextMode::InnerText, QString()),
        QString());
}

// A caption carries a number only while the document has more than one view. The numbers follow
// the order of the views and are given out afresh when one closes.
TEST_F(ChildWindows, SecondViewsOfADocumentAndTheirCaptions)
{
    frmView* first = OpenView();
    const std::shared_ptr<Document> document = first->Document();
    const QString title = document->Title();
    EXPECT_EQ(first->windowTitle(), title);

    // The menu item and the direct call each add one view, which with the first makes three.
    Item(QStringLiteral("mnuWindowNewWindow"))->trigger();
    window->NewWindow();
    QCoreApplication::processEvents();
    // An assertion that stops the test, because the next lines index the list up to 2.
    ASSERT_EQ(document->Views().size(), 3);
    auto* second = dynamic_cast<frmView*>(document->Views()[1]);
    auto* third = dynamic_cast<frmView*>(document->Views()[2]);
    ASSERT_TRUE(second && third);
    EXPECT_EQ(first->windowTitle(), title + QStringLiteral(" : 1"));
    EXPECT_EQ(second->windowTitle(), title + QStringLiteral(" : 2"));
    EXPECT_EQ(third->windowTitle(), title + QStringLiteral(" : 3"));
    // The three views share one document, so the document list does not grow.
    EXPECT_EQ(DocumentGlobals::DocumentList().Count(), 1);

    // Closing the middle one numbers the others again.
    SubWindowOf(second)->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(first->windowTitle(), title + QStringLiteral(" : 1"));
    EXPECT_EQ(third->windowTitle(), title + QStringLiteral(" : 2"));
    // With one view left, the caption loses its number again.
    SubWindowOf(third)->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(first->windowTitle(), title);

    // A browser window makes no second view.
    OpenBrowser();
    // The browser window is the active child now, so there is no document to open a second view
    // of.
    window->NewWindow();
    EXPECT_EQ(document->Views().size(), 1);
    EXPECT_EQ(ChildCount(), 2);
}

TEST_F(ChildWindows, TheActiveDocumentFollowsTheActiveChild)
{
    EXPECT_EQ(window->GetActiveDocument(), nullptr);
    frmView* a = OpenView();
    // This root differs from that of the first document, so the path /s/t shows which of the two
    // was searched.
    frmView* b = OpenView(QStringLiteral("<s><t>x</t></s>"));
    EXPECT_EQ(window->GetActiveDocument(), b->Document());
    EXPECT_EQ(window->GetViewNode(QStringLiteral("/s/t"), true, RelativeStep::Hit).nodeName(), QStringLiteral("t"));
    window->FocusView(a);
    EXPECT_EQ(window->GetActiveDocument(), a->Document());
    // The same path now gives a null node, since the search covers only the document of the active
    // view.
    EXPECT_TRUE(window->GetViewNode(QStringLiteral("/s/t"), true, RelativeStep::Hit).isNull());
    OpenBrowser();
    // An active browser window means no active document, even though two views are still open.
    // There is no fallback to the view used last.
    EXPECT_EQ(window->GetActiveDocument(), nullptr);
    EXPECT_TRUE(window->GetViewNode(QStringLiteral("/r"), true, RelativeStep::Hit).isNull());
}

TEST_F(ChildWindows, SelectingANodeInADocument)
{
    frmView* a = OpenView(QStringLiteral("<r><x/><y/></r>"));
    frmView* b = OpenView();
    EXPECT_EQ(ActiveChild(), b);

    // A document without a view: false, and the status bar is left alone.
    auto lone = std::make_shared<Document>();
    // A marker text: if it is still there after the call, the status bar was not touched.
    window->SetStatusText(QStringLiteral("earlier"));
    EXPECT_FALSE(window->SelectNodeInDocument(lone, QStringLiteral("/r")));
    EXPECT_EQ(StatusText(), QStringLiteral("earlier"));

    // An empty XPath activates the document's view and clears panel 1.
    EXPECT_TRUE(window->SelectNodeInDocument(a->Document(), QString()));
    EXPECT_EQ(ActiveChild(), a);
    EXPECT_EQ(StatusText(), QString());

    // Focus moves away first, so that finding a active below can only be the work of
    // SelectNodeInDocument.
    window->FocusView(b);
    EXPECT_TRUE(window->SelectNodeInDocument(a->Document(), QStringLiteral("/r/y")));
    EXPECT_EQ(ActiveChild(), a);
    EXPECT_EQ(a->SelectedNode().nodeName(), QStringLiteral("y"));

    // A path without a match returns false and, unlike a document without a view, reports it in
    // the status bar.
    EXPECT_FALSE(window->SelectNodeInDocument(a->Document(), QStringLiteral("/r/z")));
    EXPECT_EQ(StatusText(), QStringLiteral("No node found"));
}

TEST_F(ChildWindows, ADomOpensAsAModifiedUntitledDocument)
{
    // A null DOM is ignored: no child and no document is made.
    window->OpenDomInNewWindow(qrx::xml::DomDocument(), QString());
    EXPECT_EQ(ChildCount(), 0);

    qrx::xml::DomDocument dom = qrx::xml::DomDocument::create();
    ASSERT_TRUE(dom.loadXML(QStringLiteral("<out>x</out>")));
    window->OpenDomInNewWindow(dom, QString());
    qrx::xml::DomDocument named = qrx::xml::DomDocument::create();
    ASSERT_TRUE(named.loadXML(QStringLiteral("<page/>")));
    window->OpenDomInNewWindow(named, QStringLiteral("Result"));
    QCoreApplication::processEvents();
    // Two documents from three calls, as the null DOM left nothing behind.
    ASSERT_EQ(DocumentGlobals::DocumentList().Count(), 2);
    // The document opened last is the active one, here the one titled Result.
    auto* view = dynamic_cast<frmView*>(ActiveChild());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Document()->Title(), QStringLiteral("Result"));
    // There is no file behind the document yet, so it must count as changed from the start,
    // although nobody has edited it.
    EXPECT_FALSE(view->Document()->Unchanged());
    EXPECT_FALSE(view->Document()->HasFilePath());
    // Item counts from 1, so Item(1) is the document opened first, the one without a title of its
    // own.
    window->FocusView(dynamic_cast<frmView*>(DocumentGlobals::DocumentList().Item(1)->Views().first()));
    EXPECT_EQ(window->GetActiveDocument()->Title(), QStringLiteral("Untitled 1"));
    EXPECT_EQ(window->GetActiveDocument()->DomDocument().documentElement().text(), QStringLiteral("x"));
}

// BrowsableUrl returns the address to load, or an empty string when it refuses the value.
// Surrounding spaces are cut, scheme and host come back in lower case, and an absolute path turns
// into a file address with its inner space kept.
TEST_F(ChildWindows, BrowsableAddresses)
{
    // The refused rows include values close to the accepted ones: "http:relative" has an allowed
    // scheme but no host, and "example.com" and "a.html" have no scheme and are not completed by
    // guessing.
    const struct
    {
        const char* value;
        const char* url; // "" refused
    } cases[] = {
        {"http://example.com/a?b=1", "http://example.com/a?b=1"},
        {"  https://example.com/  ", "https://example.com/"},
        {"HTTPS://Example.com/", "https://example.com/"},
        {"file:///tmp/a.html", "file:///tmp/a.html"},
        {"/tmp/a b.html", "file:///tmp/a b.html"},
        {"javascript:alert(1)", ""},
        {"JavaScript:alert(1)", ""},
        {"data:text/html,<script>x</script>", ""},
        {"ftp://example.com/", ""},
        {"mailto:a@example.com", ""},
        {"about:blank", ""},
        {"qrx:view", ""},
        {"http:relative", ""},
        {"example.com", ""},
        {"a.html", ""},
        {"", ""},
        {"   ", ""},
    };
    // The value is streamed into the message because the rows share one expectation, and only this
    // tells which of them failed.
    for (const auto& c : cases)
        EXPECT_EQ(frmMainTestAccess::BrowsableUrl(QString::fromUtf8(c.value)), QString::fromUtf8(c.url)) << c.value;
}

TEST_F(ChildWindows, OpeningTheSelectedNodesValue)
{
    // One document covers three cases: a has text to open, e has no child, and the href attribute
    // holds a script address.
    frmView* view = OpenView(QStringLiteral("<r href='javascript:alert(1)'><a>http://example.com/</a><e/></r>"));
    // An element opens its first child's text, in the window "StandardWeb",
    // brought to the front.
    ASSERT_TRUE(view->SelectNodeByXPath(QStringLiteral("/r/a")));
    Item(QStringLiteral("mnuWebBrowserOpenUrl"))->trigger();
    FakeBrowserWindow* web = Browser(QStringLiteral("StandardWeb"));
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->Calls, QStringList{QStringLiteral("NavigateTo http://example.com/")});
    EXPECT_EQ(ActiveChild(), web);
    EXPECT_EQ(StatusText(), QString());

    // The same window is used again.
    window->FocusView(view);
    // Calls the method directly and still ends up in StandardWeb, so made keeps its single entry.
    window->OpenUrlOfSelectedNode();
    EXPECT_EQ(made.size(), 1);

    // An element without children has nothing to open.
    window->FocusView(view);
    // The selection is made in the view, which was focused first because the previous call had
    // brought the browser window forward.
    ASSERT_TRUE(view->SelectNodeByXPath(QStringLiteral("/r/e")));
    window->OpenUrlOfSelectedNode();
    EXPECT_EQ(StatusText(), QStringLiteral("Error"));

    // A script address is refused with its own message and opens nothing.
    web->Calls.clear();
    // For an attribute its own value is what gets opened, here the script address.
    ASSERT_TRUE(view->SelectNodeByXPath(QStringLiteral("/r/@href")));
    window->OpenUrlOfSelectedNode();
    EXPECT_EQ(StatusText(), QStringLiteral("Only http, https and file addresses can be opened in the web browser."));
    EXPECT_TRUE(web->Calls.isEmpty());
    EXPECT_EQ(ActiveChild(), view);

    // Without a view it fails as well.
    window->FocusView(nullptr);
    // Makes the browser window the active child, so no view can supply a selected node.
    window->MdiArea()->setActiveSubWindow(SubWindowOf(web));
    // Clears the earlier message, so the text checked below comes from the next call alone.
    window->SetStatusText(QString());
    window->OpenUrlOfSelectedNode();
    EXPECT_EQ(StatusText(), QStringLiteral("Error"));
}

TEST_F(ChildWindows, SettingANodeValueThroughTheActiveView)
{
    frmView* view = OpenView(QStringLiteral("<r a='1'><b>old</b></r>"));
    // The path names the text node and not the element b, since text and attribute nodes take a
    // value and elements do not.
    EXPECT_TRUE(
        window->SetViewNodeValue(QStringLiteral("/r/b/text()"), true, RelativeStep::Hit, QStringLiteral("new")));
    EXPECT_EQ(view->Document()->DomDocument().documentElement().text(), QStringLiteral("new"));
    EXPECT_TRUE(window->SetViewNodeValue(QStringLiteral("/r/@a"), true, RelativeStep::Hit, QStringLiteral("2")));
    // An element has no value to set.
    EXPECT_FALSE(window->SetViewNodeValue(QStringLiteral("/r/b"), true, RelativeStep::Hit, QStringLiteral("x")));
    EXPECT_EQ(StatusText(), QStringLiteral("Error"));
    // The refused change left the document as it was. It adds no undo step either: three calls,
    // two of them successful, give a depth of 2.
    EXPECT_EQ(view->Document()->DomDocument().documentElement().text(), QStringLiteral("new"));
    // Each change is one undo step.
    EXPECT_EQ(view->Document()->UndoDepth(), 2);

    // With a browser window active there is no view to work on. The call returns false without a
    // message, unlike a failure inside a view, which writes Error.
    OpenBrowser();
    window->SetStatusText(QStringLiteral("kept"));
    EXPECT_FALSE(window->SetViewNodeValue(QStringLiteral("/r/b/text()"), true, RelativeStep::Hit, QStringLiteral("y")));
    EXPECT_EQ(StatusText(), QStringLiteral("kept"));
}

TEST_F(ChildWindows, PrintingTheActiveChild)
{
    // A view prints through its embedded HTML host. The headless host keeps a list of the commands
    // it was given, with the command first in each entry.
    frmView* view = OpenView();
    auto* host = dynamic_cast<qrx::html::HeadlessHtmlHost*>(view->WebBrowser1());
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(window->PrintActiveWindow());
    ASSERT_EQ(host->commands().size(), 1);
    EXPECT_EQ(host->commands().first().first, qrx::html::BrowserCommand::Print);
    FakeBrowserWindow* browser = OpenBrowser();
    EXPECT_TRUE(window->PrintActiveWindow());
    EXPECT_EQ(browser->Calls, QStringList{QStringLiteral("PrintPage")});
    // Still 1, so printing went to the browser window alone and not to the view as well.
    EXPECT_EQ(host->commands().size(), 1);
    // The browser window's cancelled print dialog is the command's result.
    browser->DialogResult = false;
    // The fake records the call even when its dialog is cancelled, which is why PrintPage appears
    // twice in the list below.
    EXPECT_FALSE(window->PrintActiveWindow());
    browser->DialogResult = true;

    // File > Print Preview reaches whichever child is active.
    Item(QStringLiteral("mnuFilePrintPreview"))->trigger();
    EXPECT_EQ(browser->Calls, (QStringList{QStringLiteral("PrintPage"), QStringLiteral("PrintPage"),
                                           QStringLiteral("PrintPreviewPage")}));
    // subWindowList uses creation order by default, so first() is the view opened at the start of
    // the test.
    window->MdiArea()->setActiveSubWindow(window->MdiArea()->subWindowList().first());
    Item(QStringLiteral("mnuFilePrintPreview"))->trigger();
    ASSERT_EQ(host->commands().size(), 2);
    EXPECT_EQ(host->commands().last().first, qrx::html::BrowserCommand::PrintPreview);
}

TEST_F(ChildWindows, CascadeAndArrangeIcons)
{
    // Room for two icons side by side.
    window->resize(1400, 900);
    // Lets the layout pass the new window size on to the MDI area before children are placed in
    // it.
    QCoreApplication::processEvents();
    OpenView();
    OpenView();
    OpenBrowser();
    Item(QStringLiteral("mnuWindowCascade"))->trigger();
    // Creation order is asked for by name because the checks compare neighbours by index. Stacking
    // order would change with the focus.
    QList<QMdiSubWindow*> children = window->MdiArea()->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(children.size(), 3);
    // Each window stands below and to the right of the one before.
    for (int i = 1; i < 3; ++i) {
        EXPECT_GT(children[i]->x(), children[i - 1]->x());
        EXPECT_GT(children[i]->y(), children[i - 1]->y());
    }
    // Each keeps a usable size and stays inside the area.
    const QRect inside = window->MdiArea()->viewport()->rect();
    for (QMdiSubWindow* child : children) {
        // Half the viewport each way is the least that counts as usable, and it leaves room for
        // the cascade's offset.
        EXPECT_GE(child->width(), inside.width() / 2);
        EXPECT_GE(child->height(), inside.height() / 2);
        EXPECT_TRUE(inside.contains(child->geometry())) << child->geometry().y();
    }

    // The first and third are minimised and the middle one is not, so the two icons must close up
    // over the gap between them.
    children[0]->showMinimized();
    children[2]->showMinimized();
    Item(QStringLiteral("mnuWindowArrangeIcons"))->trigger();
    const QRect area = window->MdiArea()->viewport()->rect();
    // The minimised ones line up along the bottom edge, left to right.
    EXPECT_EQ(children[0]->x(), 0);
    // bottom() of a QRect is the last row inside it, on both sides of the comparison, so equal
    // values mean the icon touches the edge.
    EXPECT_EQ(children[0]->geometry().bottom(), area.bottom());
    // The icons stand without a gap: if the first is 200 wide, the second starts at x 200.
    EXPECT_EQ(children[2]->x(), children[0]->width());
    EXPECT_EQ(children[2]->y(), children[0]->y());
    // Arranging icons leaves a window that is not minimised in its normal state.
    EXPECT_FALSE(children[1]->isMinimized());
}

// A child maximised as it opens, or while another one is maximised, comes
// back from maximised at a usable size, not as a bare title bar.
TEST_F(ChildWindows, ChildrenMaximisedAsTheyOpenRestoreToAUsableSize)
{
    window->resize(1400, 900);
    QCoreApplication::processEvents();
    OpenView();
    // The first child is maximised right after opening, and the next two are opened while it still
    // is. That covers both ways of missing a normal size.
    window->MdiArea()->subWindowList().first()->showMaximized();
    OpenBrowser();
    OpenView();
    const QRect inside = window->MdiArea()->viewport()->rect();
    for (QMdiSubWindow* child : window->MdiArea()->subWindowList(QMdiArea::CreationOrder)) {
        // The size for the normal state shows only once a child is restored, so each is restored
        // before it is measured.
        child->showNormal();
        // The class name in the message tells whether a view or a browser window came back too
        // small.
        EXPECT_GE(child->width(), inside.width() / 2) << qPrintable(child->widget()->metaObject()->className());
        EXPECT_GE(child->height(), inside.height() / 2) << qPrintable(child->widget()->metaObject()->className());
        EXPECT_TRUE(inside.contains(child->geometry()));
    }
}

} // namespace
