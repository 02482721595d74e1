/*
 * Tests the search side of the task pane, from the keyword filter and the query form to running a
 * query and stepping through its results. A query lives in the shared ManagerTools store as an
 * element whose children hold the location, the pattern and the action on results; the form shows
 * those attributes and writes them back. Submitting saves nothing by itself in most tests, which
 * store the form first and then read the result list, the recorded window calls and the documents.
 * The engine reaches the active document through a small adapter around the test window, which has
 * to be registered before a search and taken out afterwards.
 */
#include "TaskPaneFixture.h"

#include "core/GlobalModule.h"
#include "taskpane/KeywordFilter.h"
#include "tools/SearchEngine.h"
#include "tools/ToolsWindowServices.h"

#include <QTimer>

namespace {

using namespace taskpanetest;
using qrx::xml::DomElement;

// The search engine's view of the main window: the test's active document.
class EngineWindow : public ToolsWindowServices
{
public:
    // Keeps a reference, not a copy, so the window has to outlive this object.
    explicit EngineWindow(RecordingWindow& w)
        : window(w)
    { }
    // Asks the window at each call, so a test can switch or drop the active document between
    // searches without registering the adapter again.
    std::shared_ptr<Document> GetActiveDocument() override { return window.activeDocument; }
    DomNode GetViewNode(const QString& x, bool a, RelativeStep p) override { return window.GetViewNode(x, a, p); }
    // This override and those below do nothing and record nothing. The wait messages that tests
    // look for in window.calls therefore don't come through this adapter.
    QString OpenUrlInBrowser(const QString&, BrowserWindowChoice, bool, const QString&) override { return {}; }
    void OpenDomInNewWindow(const DomDocument&, const QString&) override { }
    void ShowPaletteItem(const QString&) override { }
    void ShowPleaseWait() override { }
    void HidePleaseWait() override { }
    RecordingWindow& window;
};

class SearchPaneTest : public TaskPaneTest
{
protected:
    void SetUp() override
    {
        TaskPaneTest::SetUp();
        Start();
        // The store is shared by all tests in the process, so each test registers its own adapter.
        ManagerTools::Shared().SetWindowServices(&engineWindow);
        pane->ShowTaskPaneTab(QStringLiteral("paneSearch"));
    }
    void TearDown() override
    {
        // The shared store outlives this fixture. Without this reset it would keep a pointer to an
        // adapter that is destroyed with the test.
        ManagerTools::Shared().SetWindowServices(nullptr);
        TaskPaneTest::TearDown();
    }
    SearchPane& S() { return pane->Search(); }
    ManagerTools& Stores() { return ManagerTools::Shared(); }
    // Reads the store and not the form, so it shows what has really been saved for the current
    // query.
    QString Attr(const char* child, const char* name)
    {
        return Stores().GetSearchChild(State().currentQueryId, QLatin1String(child)).getAttribute(QLatin1String(name));
    }
    QString Display(const char* id) { return El(id)->style().display(); }
    // Returns the texts a user sees; the entries' values, such as query ids, have to be read from
    // the options themselves.
    QStringList Entries(const char* id)
    {
        QStringList out;
        for (int i = 0; i < El(id)->options().length(); ++i)
            out << El(id)->options().item(i)->text();
        return out;
    }
    // A query made with New, set to search for `//item` in the current document.
    QString NewItemQuery(const QString& pattern = QStringLiteral("//item"))
    {
        // The new query becomes the current one, its pattern goes through the form as a user's
        // would, and the id is returned for tests that change the query in the store.
        S().AddNewQuery();
        El("seaPatXPathTxt")->setValue(pattern);
        S().SaveQueryForm();
        return State().currentQueryId;
    }
    static QString Items(int n)
    {
        // Items(2) gives an r element with two items numbered 0 and 1. Items(0) gives an empty r,
        // which is still a document that can be opened and searched.
        QString xml = QStringLiteral("<r>");
        for (int i = 0; i < n; ++i)
            xml += QStringLiteral("<item n='%1'/>").arg(i);
        return xml + QStringLiteral("</r>");
    }
    void Select(const char* list, int index) { Sim().choose(El(list), index); }

    // Declared in the derived fixture, so the inherited window exists before the adapter takes its
    // reference.
    EngineWindow engineWindow{window};
};

// The keyword rule every list shares: whole keywords, phrases of keywords
// one blank apart, case ignored, and characters matched as they stand.
TEST(KeywordFilterTest, MatchesWholeKeywordsLiterally)
{
    // The box text is what is typed, the keywords are what a query stores. "red blue" finds its
    // two words separately and accepts the double blank, while the quoted phrase needs one blank
    // and fails on it. Several rows would turn out differently if the text were taken as a regular
    // expression: "c+" would match "cc", "a.b" would match "axb", and "(x" would be no valid
    // pattern. An empty box lists everything, but a word never matches empty keywords.
    const struct
    {
        const char* box;
        const char* keywords;
        bool listed;
    } cases[] = {
        {"", "anything", true},
        {"red blue", "red  blue", true},
        {"\"red blue\"", "red  blue", false},
        {"\"red blue\"", "green red blue", true},
        {"re", "red  blue", false},
        {"RED", "red", true},
        {"c++", "c++ java", true},
        {"c+", "cc java", false},
        {"a.b", "axb", false},
        {"a.b", "a.b", true},
        {"(x", "(x y", true},
        {"*", "a", false},
        {"red", "", false},
    };
    for (const auto& c : cases) {
        // A failing row is named by its box text and keywords.
        SCOPED_TRACE(std::string(c.box) + " / " + c.keywords);
        EXPECT_EQ(
            KeywordFilter::Matches(KeywordFilter::Words(QString::fromLatin1(c.box)), QString::fromLatin1(c.keywords)),
            c.listed);
    }
}

TEST_F(SearchPaneTest, KeywordSearchListsMatchingQueriesSortedByName)
{
    // Puts queries straight into the store, past the pane, so the list can learn of them through
    // the search alone.
    const auto add = [&](const char* name, const char* keywords) {
        Stores().AddSearch(QLatin1String(name), QLatin1String(keywords));
    };
    add("beta", "red blue");
    add("Alpha", "red");
    add("gamma", "blue");
    El("seaSeaKeyTxt")->setValue(QStringLiteral("red"));
    S().SearchQueries();
    // gamma lacks the keyword "red". Alpha comes first although it was stored after beta.
    EXPECT_EQ(Entries("seaSeaResSel"), (QStringList{"Alpha", "beta"}));
    // A search fills the list without selecting an entry or opening a query.
    EXPECT_EQ(El("seaSeaResSel")->selectedIndex(), -1);
    EXPECT_TRUE(State().currentQueryId.isEmpty());
    // An empty box sets no condition, so gamma joins the list.
    El("seaSeaKeyTxt")->setValue(QString());
    S().SearchQueries();
    EXPECT_EQ(Entries("seaSeaResSel"), (QStringList{"Alpha", "beta", "gamma"}));
}

// New: "untitled" keywords, a name with the id, the XPath method, current.
TEST_F(SearchPaneTest, NewQueriesAreNamedByIdAndShown)
{
    S().AddNewQuery();
    const QString first = State().currentQueryId;
    S().AddNewQuery();
    const QString second = State().currentQueryId;
    EXPECT_NE(first, second);
    // The first query is checked again after the second was made, which shows that each keeps the
    // name built from its own id.
    for (const QString& id : {first, second}) {
        const DomElement q = Stores().GetSearch(id);
        EXPECT_EQ(q.getAttribute(QStringLiteral("name")), QStringLiteral("Untitled (id:") + id + u')');
        EXPECT_EQ(q.getAttribute(QStringLiteral("keywords")), QStringLiteral("untitled"));
    }
    EXPECT_EQ(El("seaCurNam")->innerText(), QStringLiteral("Untitled (id:") + second + u')');
    EXPECT_EQ(Display("paneSeaCur"), QStringLiteral("block"));
    EXPECT_TRUE(El("seaPatMthX")->checked());
    // The two pattern sections exclude each other, and the checked method button decides which is
    // shown.
    EXPECT_EQ(Display("paneSeaPatXPath"), QStringLiteral("block"));
    EXPECT_EQ(Display("paneSeaPatSim"), QStringLiteral("none"));
}

// Each field of the form: the stored attribute shown, a missing one shown by
// its default and written back, and what the control holds stored again.
TEST_F(SearchPaneTest, FormRoundTripsEveryField)
{
    // Each row sets one attribute, shows the query and checks one control. Unknown values are not
    // all treated alike. A location of "elsewhere" is shown as the current document but stays
    // stored, and so does an attValueType of "other". A method of "XSL" is rewritten to "XPath",
    // an elementWord of "yes" becomes "False", and the id of a procedure that doesn't exist is
    // emptied.
    const struct
    {
        const char* child;
        const char* attribute;
        const char* stored; // null: missing
        const char* method;
        const char* control;
        const char* shown;   // a box's text, or "checked" / "clear" for a button
        const char* written; // the attribute after loading
    } cases[] = {
        {"location", "type", nullptr, "XPath", "seaLocC", "checked", "current"},
        {"location", "type", "selection", "XPath", "seaLocS", "checked", "selection"},
        {"location", "type", "all", "XPath", "seaLocA", "checked", "all"},
        {"location", "type", "folder", "XPath", "seaLocF", "checked", "folder"},
        {"location", "type", "elsewhere", "XPath", "seaLocC", "checked", "elsewhere"},
        {"searchNode", "pattern", nullptr, "XPath", "seaPatXPathTxt", "", ""},
        {"searchNode", "pattern", "//a[@b]", "XPath", "seaPatXPathTxt", "//a[@b]", "//a[@b]"},
        {"searchNode", "method", "XSL", "XSL", "seaPatMthX", "checked", "XPath"},
        {"searchNode", "method", "simple", "simple", "seaPatMthS", "checked", "simple"},
        {"searchNode", "node", nullptr, "simple", "seaPatSimNodeTypeE", "checked", "e"},
        {"searchNode", "node", "a", "simple", "seaPatSimNodeTypeA", "checked", "a"},
        {"searchNode", "node", "t", "simple", "seaPatSimNodeTypeT", "checked", "t"},
        {"searchNode", "elementPattern", nullptr, "simple", "seaPatSimElmTxt", "", ""},
        {"searchNode", "elementPattern", "item", "simple", "seaPatSimElmTxt", "item", "item"},
        {"searchNode", "elementType", nullptr, "simple", "seaPatSimElmPatTypeT", "checked", "text"},
        {"searchNode", "elementType", "reg", "simple", "seaPatSimElmPatTypeR", "checked", "reg"},
        {"searchNode", "elementWord", nullptr, "simple", "seaPatSimElmPatTypeTW", "clear", "False"},
        {"searchNode", "elementWord", "yes", "simple", "seaPatSimElmPatTypeTW", "clear", "False"},
        {"searchNode", "elementIC", "True", "simple", "seaPatSimElmPatIC", "checked", "True"},
        {"searchNode", "attNamePattern", "id", "simple", "seaPatSimAttNamTxt", "id", "id"},
        {"searchNode", "attNameType", "reg", "simple", "seaPatSimAttNamPatTypeR", "checked", "reg"},
        {"searchNode", "attNameWord", "True", "simple", "seaPatSimAttNamPatTypeTW", "checked", "True"},
        {"searchNode", "attNameIC", nullptr, "simple", "seaPatSimAttNamPatIC", "clear", "False"},
        {"searchNode", "attValuePattern", "v", "simple", "seaPatSimAttValTxt", "v", "v"},
        {"searchNode", "attValueType", "other", "simple", "seaPatSimAttValPatTypeT", "checked", "other"},
        {"searchNode", "attValueWord", "True", "simple", "seaPatSimAttValPatTypeTW", "checked", "True"},
        {"searchNode", "attValueIC", "True", "simple", "seaPatSimAttValPatIC", "checked", "True"},
        {"searchNode", "textPattern", "hello", "simple", "seaPatSimTxtTxt", "hello", "hello"},
        {"searchNode", "textType", nullptr, "simple", "seaPatSimTxtPatTypeT", "checked", "text"},
        {"searchNode", "textWord", "False", "simple", "seaPatSimTxtPatTypeTW", "clear", "False"},
        {"searchNode", "textIC", "True", "simple", "seaPatSimTxtPatIC", "checked", "True"},
        {"onResult", "type", nullptr, "XPath", "seaOpeS", "checked", "show"},
        {"onResult", "type", "execute", "XPath", "seaOpeE", "checked", "execute"},
        {"onResult", "idref", "p-gone", "XPath", "seaOpePro", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + " " + (c.stored ? c.stored : "(missing)"));
        // A new query for every row keeps an attribute set by one row from reaching the next.
        const QString id = Stores().AddSearch(QStringLiteral("q"), QStringLiteral("k"));
        DomElement child = Stores().GetSearchChild(id, QLatin1String(c.child));
        // Removed first in any case, so a null row really tests a missing attribute and not a
        // value the store gave the new query.
        child.removeAttribute(QLatin1String(c.attribute));
        if (c.stored)
            child.setAttribute(QLatin1String(c.attribute), QLatin1String(c.stored));
        // The row's method is set so that the section holding the control is in use. Rows that
        // test the method itself are left out, or the stored "XSL" would be overwritten before it
        // is shown.
        if (QLatin1String(c.attribute) != QLatin1String("method"))
            Stores().SetSearchChildAttribute(id, QStringLiteral("searchNode"), QStringLiteral("method"),
                                             QLatin1String(c.method));
        // The linked procedure belongs to execute mode, so the query is switched to it before its
        // idref is tested.
        if (QLatin1String(c.attribute) == QLatin1String("idref"))
            Stores().SetSearchChildAttribute(id, QStringLiteral("onResult"), QStringLiteral("type"),
                                             QStringLiteral("execute"));
        S().ShowQuery(id);
        HtmlElement* control = El(c.control);
        const QString shown = QLatin1String(c.shown);
        // "checked" and "clear" are reserved words of the table for buttons; any other text is
        // compared with a box's value or, for a SPAN, its inner text.
        if (shown == QLatin1String("checked") || shown == QLatin1String("clear"))
            EXPECT_EQ(control->checked(), shown == QLatin1String("checked"));
        else if (control->is("SPAN"))
            EXPECT_EQ(control->innerText(), shown);
        else
            EXPECT_EQ(control->value(), shown);
        // Compared before any save, so this is what showing the query left in the store. A missing
        // elementType, for instance, is already "text" here.
        EXPECT_EQ(Stores().GetSearchChild(id, QLatin1String(c.child)).getAttribute(QLatin1String(c.attribute)),
                  QLatin1String(c.written));
        // Stored again as shown: the typed text and the choices stay.
        S().SaveQueryForm();
        // Saving an untouched form must not change anything. The row with "elsewhere" is the hard
        // one: the button for the current document is checked, yet the stored value may not turn
        // into "current".
        EXPECT_EQ(Stores().GetSearchChild(id, QLatin1String(c.child)).getAttribute(QLatin1String(c.attribute)),
                  QLatin1String(c.written));
    }
}

// A query without a method is shown and run as XPath, as the store's
// normalisation and the engine take it.
TEST_F(SearchPaneTest, MissingMethodIsXPath)
{
    const QString id = Stores().AddSearch(QStringLiteral("q"), QStringLiteral("k"));
    // A query from the store already has its method set or could get one, so it is removed to make
    // sure that none is there.
    Stores().GetSearchChild(id, QStringLiteral("searchNode")).removeAttribute(QStringLiteral("method"));
    S().ShowQuery(id);
    EXPECT_TRUE(El("seaPatMthX")->checked());
    EXPECT_FALSE(El("seaPatMthS")->checked());
    // The default has been written back by showing the query, without a save.
    EXPECT_EQ(Attr("searchNode", "method"), QStringLiteral("XPath"));
    EXPECT_EQ(SearchPane::DefaultMethod(), QStringLiteral("XPath"));
}

// Typed text reaches the query at each key release, the XPath text area's
// as well; a release of Shift, Ctrl, Alt or Tab stores nothing.
TEST_F(SearchPaneTest, TypedTextIsStoredAtEachKeyRelease)
{
    // One row for each text box, with the method whose section holds the box.
    const struct
    {
        const char* box;
        const char* method;
        const char* child;
        const char* attribute;
    } cases[] = {
        {"seaPatXPathTxt", "XPath", "searchNode", "pattern"},
        {"seaPatSimElmTxt", "simple", "searchNode", "elementPattern"},
        {"seaPatSimAttNamTxt", "simple", "searchNode", "attNamePattern"},
        {"seaPatSimAttValTxt", "simple", "searchNode", "attValuePattern"},
        {"seaPatSimTxtTxt", "simple", "searchNode", "textPattern"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        S().AddNewQuery();
        // The new query uses XPath, so the method is changed in the store first and the query then
        // shown again to bring the form into line.
        Stores().SetSearchChildAttribute(State().currentQueryId, QStringLiteral("searchNode"), QStringLiteral("method"),
                                         QLatin1String(c.method));
        S().ShowQuery(State().currentQueryId);
        auto sim = Sim();
        // Typing sends key events along with the text, and no save is called in this test.
        sim.type(El(c.box), QStringLiteral("ab"));
        EXPECT_EQ(Attr(c.child, c.attribute), QStringLiteral("ab"));
        // Setting the value sends no key event, so the box now holds "abc" while the store still
        // has "ab".
        El(c.box)->setValue(QStringLiteral("abc"));
        // 9, 16, 17 and 18 are the key codes of Tab, Shift, Ctrl and Alt.
        for (int key : {9, 16, 17, 18})
            sim.keyUp(El(c.box), key);
        EXPECT_EQ(Attr(c.child, c.attribute), QStringLiteral("ab"));
        // 32 is the space key, taken as an ordinary key. Its release stores the box as it stands,
        // "abc", and adds no blank.
        sim.keyUp(El(c.box), 32);
        EXPECT_EQ(Attr(c.child, c.attribute), QStringLiteral("abc"));
    }
}

// Switching the method keeps what was typed under the method it was typed for.
TEST_F(SearchPaneTest, SwitchingMethodKeepsTypedText)
{
    S().AddNewQuery();
    auto sim = Sim();
    // Set without a key event, so the pattern is still unsaved when the method button is clicked.
    El("seaPatXPathTxt")->setValue(QStringLiteral("//typed"));
    // The click has to save the form before it shows the other section; otherwise "//typed" would
    // be lost.
    sim.click(El("seaPatMthS"));
    EXPECT_EQ(Attr("searchNode", "method"), QStringLiteral("simple"));
    EXPECT_EQ(Attr("searchNode", "pattern"), QStringLiteral("//typed"));
    EXPECT_EQ(Display("paneSeaPatSim"), QStringLiteral("block"));
    EXPECT_TRUE(El("seaPatSimNodeTypeE")->checked());
    // Switching to simple fills in that method's missing attributes, as showing such a query does.
    EXPECT_EQ(Attr("searchNode", "elementWord"), QStringLiteral("False"));
    El("seaPatSimElmTxt")->setValue(QStringLiteral("item"));
    // The same in the other direction: the simple pattern is saved while the XPath pattern comes
    // back from the store.
    sim.click(El("seaPatMthX"));
    EXPECT_EQ(Attr("searchNode", "elementPattern"), QStringLiteral("item"));
    EXPECT_EQ(El("seaPatXPathTxt")->value(), QStringLiteral("//typed"));
    // A node-type switch keeps the simple boxes too.
    sim.click(El("seaPatMthS"));
    El("seaPatSimTxtTxt")->setValue(QStringLiteral("words"));
    sim.click(El("seaPatSimNodeTypeT"));
    EXPECT_EQ(Attr("searchNode", "textPattern"), QStringLiteral("words"));
    // The node type decides which simple section is shown, so choosing text hides the element
    // boxes.
    EXPECT_EQ(Display("paneSeaPatSimElm"), QStringLiteral("none"));
    EXPECT_EQ(Display("paneSeaPatSimTxt"), QStringLiteral("block"));
}

TEST_F(SearchPaneTest, CurrentQueryButtons)
{
    S().AddNewQuery();
    const QString id = State().currentQueryId;
    // Rename stores the box as typed, empty text included.
    El("seaCurNamTxt")->setValue(QString());
    S().RenameCurrentQuery();
    // An empty name is stored as it is, with no return to the earlier name.
    EXPECT_EQ(Stores().GetSearch(id).getAttribute(QStringLiteral("name")), QString());
    El("seaCurKeyTxt")->setValue(QStringLiteral("x y"));
    S().ChangeQueryKeywords();
    EXPECT_EQ(El("seaCurKey")->innerText(), QStringLiteral("x y"));
    // Duplicate needs a name.
    S().DuplicateCurrentQuery();
    // The name box is still empty from the renaming, so no copy is made and the same query stays
    // current.
    EXPECT_EQ(State().currentQueryId, id);
    El("seaCurNamTxt")->setValue(QStringLiteral("copy"));
    // Left unsaved on purpose, to see where the pending text goes when the current query changes.
    El("seaPatXPathTxt")->setValue(QStringLiteral("//pending"));
    S().DuplicateCurrentQuery();
    EXPECT_NE(State().currentQueryId, id);
    EXPECT_EQ(Stores().GetSearch(State().currentQueryId).getAttribute(QStringLiteral("name")), QStringLiteral("copy"));
    // The pending pattern is looked up under the old id: it belongs to the original query and must
    // be saved there before the copy becomes current.
    EXPECT_EQ(Stores().GetSearchChild(id, QStringLiteral("searchNode")).getAttribute(QStringLiteral("pattern")),
              QStringLiteral("//pending"));

    // Remove: without a selection a message; the current one clears the pane.
    S().SearchQueries();
    // Clears the calls of the earlier steps, because the whole list is compared after the removal.
    window.calls.clear();
    S().RemoveSelectedQuery();
    EXPECT_EQ(window.calls, QStringList{QStringLiteral("ShowOkMessage 10131 710")});
    const QString copy = State().currentQueryId;
    // The entry is found by its id, so the test doesn't rely on where the names place it in the
    // list.
    for (int i = 0; i < El("seaSeaResSel")->options().length(); ++i)
        if (El("seaSeaResSel")->options().item(i)->value() == copy)
            El("seaSeaResSel")->setSelectedIndex(i);
    // The copy is the current query, so its removal must also empty the current id and hide the
    // query section.
    S().RemoveSelectedQuery();
    EXPECT_TRUE(Stores().GetSearch(copy).isNull());
    EXPECT_TRUE(State().currentQueryId.isEmpty());
    EXPECT_EQ(Display("paneSeaCur"), QStringLiteral("none"));
    // The original query is the one that remains.
    EXPECT_EQ(El("seaSeaResSel")->options().length(), 1);
}

TEST_F(SearchPaneTest, FoldersAreAddedOnceAndRemoved)
{
    S().AddNewQuery();
    // The test window answers the folder dialog with this path.
    window.pickedFolder = QStringLiteral("/data/xml");
    S().AddQueryFolder();
    S().AddQueryFolder();
    // The second call was given the same path and added no second entry.
    EXPECT_EQ(Entries("seaLocFoldersSel"), QStringList{QStringLiteral("/data/xml")});
    EXPECT_TRUE(
        window.calls.contains(QStringLiteral("BrowseForFolder Select a folder to be added to the folder list.")));
    // An empty path is what the pane gets when no folder was picked; nothing may be added for it.
    window.pickedFolder.clear();
    S().AddQueryFolder();
    EXPECT_EQ(El("seaLocFoldersSel")->options().length(), 1);
    El("seaLocFoldersSel")->setSelectedIndex(0);
    S().RemoveQueryFolder();
    EXPECT_EQ(El("seaLocFoldersSel")->options().length(), 0);
    // Folders are kept as child nodes of the location element, so an empty list has to leave it
    // without children.
    EXPECT_TRUE(Stores().GetSearchChild(State().currentQueryId, QStringLiteral("location")).firstChild().isNull());
}

TEST_F(SearchPaneTest, LinkedProcedureIsShownAndClearedWhenGone)
{
    S().AddNewQuery();
    // SetQueryProcedure takes no argument; it links whichever procedure is current in the pane's
    // state.
    State().currentProcedureId = Stores().AddProcedure(QStringLiteral("Fix"), QStringLiteral("k"));
    S().SetQueryProcedure();
    // Linking a procedure also switches the query to execute mode, which is why the result section
    // is hidden below.
    EXPECT_TRUE(El("seaOpeE")->checked());
    EXPECT_EQ(El("seaOpePro")->innerText(), QStringLiteral("Fix"));
    EXPECT_EQ(Display("paneSeaRes"), QStringLiteral("none"));
    // Goes straight to the store, so the query still holds the id of a procedure that is gone
    // until it is shown again.
    Stores().RemoveProcedure(State().currentProcedureId);
    S().ShowQuery(State().currentQueryId);
    EXPECT_EQ(El("seaOpePro")->innerText(), QString());
    // The dead link is cleared in the store as well as on the form.
    EXPECT_EQ(Attr("onResult", "idref"), QString());
}

// The count text and the listed entries for the sizes around the limit.
TEST_F(SearchPaneTest, ResultCountsAndListedEntries)
{
    // The list stops at 200 entries while the count gives every hit. 200 hits fit and get the
    // plain text; 201 is the first size with the added note, and one hit is left out of the list.
    const struct
    {
        int hits;
        const char* text;
        int listed;
    } cases[] = {
        {0, "0 node(s) found.", 0},
        {1, "1 node(s) found.", 1},
        {200, "200 node(s) found.", 200},
        {201, "201 node(s) found. Showing first 200 nodes.", 200},
        {10000, "10000 node(s) found. Showing first 200 nodes.", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hits);
        // Each size gets its own document and a new query, so neither hits nor list entries carry
        // over.
        window.activeDocument = Open(Items(c.hits), QStringLiteral("items.xml"));
        NewItemQuery();
        S().SubmitQuery();
        EXPECT_EQ(El("seaResTotal")->innerText(), QLatin1String(c.text));
        EXPECT_EQ(El("seaResSel")->options().length(), c.listed);
        // A finished search selects nothing, which leaves the first move to the navigation
        // buttons.
        EXPECT_EQ(El("seaResSel")->selectedIndex(), -1);
        EXPECT_EQ(Display("paneSeaRes"), QStringLiteral("block"));
        EXPECT_EQ(window.statusText, QStringLiteral("Finish"));
        // With no hits there is no entry 0 to look at.
        if (c.listed > 0) {
            EXPECT_EQ(El("seaResSel")->options().item(0)->text(), QStringLiteral("items.xml - /r/item[1]"));
            // An entry's value is the hit's position counted from 0, while the path in its text
            // counts from 1. For 201 hits the last entry is number 200 and has the value "199".
            EXPECT_EQ(El("seaResSel")->options().item(c.listed - 1)->value(), QString::number(c.listed - 1));
        }
    }
}

// Without a loaded view a search of the document does nothing; a failing
// expression is reported.
TEST_F(SearchPaneTest, SubmitWithoutViewOrWithBadExpression)
{
    // No document is active yet, so the query is complete but has nothing to search.
    NewItemQuery();
    window.calls.clear();
    S().SubmitQuery();
    // The wait message would be the first sign of a search that had started.
    EXPECT_FALSE(window.calls.contains(QStringLiteral("ShowPleaseWait")));
    window.activeDocument = Open(Items(3));
    // The bracket is never closed, so the expression can't be parsed.
    NewItemQuery(QStringLiteral("//item["));
    window.calls.clear();
    S().SubmitQuery();
    // The flag has to be reset on failure too. If it stayed set, the pane would refuse later
    // clicks as if the search were still running.
    EXPECT_FALSE(GlobalModule::gSearchRunning);
    EXPECT_TRUE(window.calls.contains(QStringLiteral("HidePleaseWait")));
    // The failure report comes last and carries a text after the 0, so its start is compared.
    EXPECT_TRUE(window.calls.last().startsWith(QStringLiteral("ReportCommandResult 0")))
        << window.calls.join(u'|').toStdString();
}

// The four buttons at the ends of the list, with and without a selection.
TEST_F(SearchPaneTest, NavigationButtons)
{
    // The values also appear as numbers in the trace text: 0 is First, 3 is Last.
    enum Button { First, Previous, Next, Last };
    // -2 is used for "nothing opened" because -1 already means an empty selection. Next goes one
    // up from the selected index, so from -1 it opens entry 0, and from 2 of three entries it does
    // nothing instead of starting again at the top. Previous stops in the same way at 0 and with
    // no selection. First and Last work from any selection but need at least one entry.
    const struct
    {
        int entries;
        int selected;
        Button button;
        int expected; // the selected entry afterwards; -2: nothing opened
    } cases[] = {
        {3, -1, First, 0},   {3, 2, First, 0}, {0, -1, First, -2}, {3, -1, Previous, -2}, {3, 0, Previous, -2},
        {3, 2, Previous, 1}, {3, -1, Next, 0}, {3, 1, Next, 2},    {3, 2, Next, -2},      {0, -1, Next, -2},
        {3, -1, Last, 2},    {3, 0, Last, 2},  {0, -1, Last, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 entries, %2 selected, button %3")
                         .arg(c.entries)
                         .arg(c.selected)
                         .arg(c.button)
                         .toStdString());
        window.activeDocument = Open(Items(c.entries));
        NewItemQuery();
        S().SubmitQuery();
        // The search leaves nothing selected, so the row's starting entry is set here.
        El("seaResSel")->setSelectedIndex(c.selected);
        // Drops the calls made by the search, so that a command result found below belongs to the
        // button.
        window.calls.clear();
        switch (c.button) {
        case First:
            S().ShowFirstSearchResult();
            break;
        case Previous:
            S().ShowPreviousSearchResult();
            break;
        case Next:
            S().ShowNextSearchResult();
            break;
        case Last:
            S().ShowLastSearchResult();
            break;
        }
        // Opening an entry reports a command result, so a report in the calls shows that an entry
        // was opened.
        const bool opened = !window.calls.filter(QStringLiteral("ReportCommandResult")).isEmpty();
        EXPECT_EQ(opened, c.expected != -2);
        // When nothing is opened, the selection must stay where it was.
        EXPECT_EQ(El("seaResSel")->selectedIndex(), c.expected == -2 ? c.selected : c.expected);
    }
    // No loaded view: nothing, even with entries listed.
    window.activeDocument.reset();
    window.calls.clear();
    S().ShowFirstSearchResult();
    S().ShowNextSearchResult();
    EXPECT_TRUE(window.calls.isEmpty());
}

// Clicks that arrive while the search lets window events run: a second
// Submit, removing or editing the running query and the result list are
// refused with a message and the running search's results stay whole.
TEST_F(SearchPaneTest, ClicksWhileSearchingAreRefused)
{
    // Large enough that the walk, with a pause every hundred nodes, lets window events in while it
    // is running.
    window.activeDocument = Open(Items(3000));
    const QString id = NewItemQuery();
    // The simple walk yields to events every hundred nodes.
    Stores().SetSearchChildAttribute(id, QStringLiteral("searchNode"), QStringLiteral("method"),
                                     QStringLiteral("simple"));
    // Brings the form into line with the method just set in the store, so the save below writes
    // the simple fields.
    S().ShowQuery(id);
    El("seaPatSimElmTxt")->setValue(QStringLiteral("item"));
    S().SaveQueryForm();
    S().SearchQueries();
    // The remove button needs a selected entry. Here that is the running query itself, so a
    // refusal can't be confused with the message for an empty selection.
    El("seaSeaResSel")->setSelectedIndex(0);

    int deliveries = 0;
    QStringList seen;
    // A std::function, so that the body can hand itself to the timer again by name.
    std::function<void()> poke = [&] {
        // A delivery that comes after the search has ended doesn't count and starts no further
        // one.
        if (!GlobalModule::gSearchRunning)
            return;
        ++deliveries;
        auto sim = Sim();
        // Emptied so that the text read after the click was written by that click.
        window.statusText.clear();
        sim.click(El("seaExeBtn"));
        seen << window.statusText;
        sim.click(El("seaSeaRmvBtn"));
        seen << window.statusText;
        // These three are judged by their effect after the search: the method, the pattern and the
        // results must be unchanged.
        sim.click(El("seaPatMthX"));
        sim.type(El("seaPatSimElmTxt"), QStringLiteral("z"));
        sim.click(El("seaNaviFirstBtn"));
        // Three rounds are enough; without the limit the clicks would go on for as long as the
        // search runs.
        if (deliveries < 3)
            QTimer::singleShot(0, poke);
    };
    // Queued before the search starts. SubmitQuery blocks this function, so the timer can fire
    // during the search when it lets events run.
    QTimer::singleShot(0, poke);
    S().SubmitQuery();

    // Without a single delivery the checks below would pass without having tested anything.
    EXPECT_GE(deliveries, 1);
    for (const QString& s : seen)
        EXPECT_EQ(s, QStringLiteral("A search is running; wait until it has finished."));
    EXPECT_FALSE(Stores().GetSearch(id).isNull());
    EXPECT_EQ(Attr("searchNode", "method"), QStringLiteral("simple"));
    // The typed "z" has not reached the store.
    EXPECT_EQ(Attr("searchNode", "elementPattern"), QStringLiteral("item"));
    EXPECT_TRUE(El("seaPatMthS")->checked());
    // All 3000 hits are counted, so the second submit neither restarted nor cut short the running
    // search.
    EXPECT_EQ(El("seaResTotal")->innerText(), QStringLiteral("3000 node(s) found. Showing first 200 nodes."));
    EXPECT_FALSE(GlobalModule::gSearchRunning);
    // The id of the running query has to be emptied with the flag, since it marks the query that
    // may not be changed.
    EXPECT_TRUE(S().RunningQueryId().isEmpty());
}

// Execute mode: the linked procedure edits every hit as one undo step per
// document, the selection comes back and the result section stays hidden.
TEST_F(SearchPaneTest, ExecutingQueryEditsEveryOpenDocument)
{
    const auto a = Open(QStringLiteral("<r><item/><item/></r>"), QStringLiteral("a"));
    const auto b = Open(QStringLiteral("<r><item/></r>"), QStringLiteral("b"));
    // Only a is active, yet b must be edited too, because the location is set to "all" below.
    window.activeDocument = a;
    // The selection is the root r, which the last part of the test expects to see selected again.
    window.selectedNode = a->DomDocument().documentElement();
    const QString procedure = Stores().AddProcedure(QStringLiteral("mark"), QStringLiteral("k"));
    // The procedure has one operation, which gives each hit the attribute done="1".
    Stores().InsertOperation(procedure, -1, QStringLiteral("setAttribute"));
    Stores().SetOperationAttribute(procedure, 0, QStringLiteral("nodeName"), QStringLiteral("done"));
    Stores().SetOperationAttribute(procedure, 0, QStringLiteral("nodeValue"), QStringLiteral("1"));
    NewItemQuery();
    Stores().SetSearchChildAttribute(State().currentQueryId, QStringLiteral("location"), QStringLiteral("type"),
                                     QStringLiteral("all"));
    State().currentProcedureId = procedure;
    // Links the procedure and puts the query into execute mode.
    S().SetQueryProcedure();
    S().SubmitQuery();

    EXPECT_EQ(a->DomDocument().documentElement().xml(), QStringLiteral("<r><item done=\"1\"/><item done=\"1\"/></r>"));
    EXPECT_EQ(b->DomDocument().documentElement().xml(), QStringLiteral("<r><item done=\"1\"/></r>"));
    EXPECT_EQ(Display("paneSeaRes"), QStringLiteral("none"));
    // In execute mode the hits are edited and not listed, so the count stays at 0 although three
    // items were changed.
    EXPECT_EQ(El("seaResTotal")->innerText(), QStringLiteral("0 node(s) found."));
    for (const auto& d : {a, b}) {
        EXPECT_TRUE(d->CanUndo());
        // Undoes everything each document has, after which both must be back at their opening
        // text.
        while (d->CanUndo())
            d->Undo();
    }
    EXPECT_EQ(a->DomDocument().documentElement().xml(), QStringLiteral("<r><item/><item/></r>"));
    EXPECT_EQ(b->DomDocument().documentElement().xml(), QStringLiteral("<r><item/></r>"));

    // In the current document the selection is cleared for the run and comes back.
    Stores().SetSearchChildAttribute(State().currentQueryId, QStringLiteral("location"), QStringLiteral("type"),
                                     QStringLiteral("current"));
    // The first run's calls would spoil the counts below.
    window.calls.clear();
    S().SubmitQuery();
    // Exactly one clearing and one new selection: the run must neither leave the selection empty
    // nor set it more than once.
    EXPECT_EQ(window.calls.filter(QStringLiteral("ClearActiveViewSelection")).size(), 1);
    EXPECT_EQ(window.calls.filter(QStringLiteral("SelectActiveViewNode /r")).size(), 1)
        << window.calls.join(u'|').toStdString();
    // With the location set to "current", the other open document is left alone.
    EXPECT_EQ(b->DomDocument().documentElement().xml(), QStringLiteral("<r><item/></r>"));
}

} // namespace
