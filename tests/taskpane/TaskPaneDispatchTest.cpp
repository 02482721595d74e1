/*
 * Checks that clicks, key strokes and list choices on the task pane page end in the right pane
 * operation or window service. The panes behind TaskPaneDispatch are replaced by recorders that
 * share one string list, while the window services keep a list of their own. Calls() joins the two
 * lists and empties them, so a comparison covers what happened since the previous one. A test
 * calls Build() before anything else, sends simulated events to page elements and compares the
 * recorded text exactly. Where a choice is stored as data, the test also reads it back through
 * ManagerTools.
 */
#include "TaskPaneFixture.h"

#include "taskpane/TaskPanePage.h"
#include "tests/core/RecordingShortcutKeyDispatcher.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

using namespace taskpanetest;

// Panes that write every operation called down, in one list.
class RecordingPalette : public PalettePane
{
public:
    // The list is taken by reference and kept in the public member below, so it must outlive the
    // pane. Sharing one list among the panes keeps the order of calls across different panes.
    RecordingPalette(TaskPaneState& s, TaskPaneWindowServices& w, QStringList& calls)
        : PalettePane(s, w)
        , c(calls)
    { }
    // The event is written as its number: the list tests expect 1 for a change and 2 for a click,
    // so renumbering ListEvent changes the expected strings too.
    void OnPaletteListEvent(ListEvent e) override { c << QStringLiteral("OnPaletteListEvent %1").arg(int(e)); }
    void SearchPaletteItems() override { c << QStringLiteral("SearchPaletteItems"); }
    void RemoveSelectedPaletteItem() override { c << QStringLiteral("RemoveSelectedPaletteItem"); }
    void RemoveListedPaletteItems() override { c << QStringLiteral("RemoveListedPaletteItems"); }
    void ImportPaletteFile() override { c << QStringLiteral("ImportPaletteFile"); }
    void ExportListedPaletteItems() override { c << QStringLiteral("ExportListedPaletteItems"); }
    void RenameCurrentPaletteItem() override { c << QStringLiteral("RenameCurrentPaletteItem"); }
    void DuplicateCurrentPaletteItem() override { c << QStringLiteral("DuplicateCurrentPaletteItem"); }
    void ChangePaletteItemKeywords() override { c << QStringLiteral("ChangePaletteItemKeywords"); }
    QStringList& c;
};

// None of the overrides here calls its base version, so a recorded operation changes neither the
// query nor the form. Clicking the execute button, for instance, adds "SubmitQuery" to the list
// and starts no search.
class RecordingSearch : public SearchPane
{
public:
    RecordingSearch(TaskPaneState& s, TaskPaneWindowServices& w, QStringList& calls)
        : SearchPane(s, w)
        , c(calls)
    { }
    // The id follows the space directly, so an empty id leaves "ShowQuery " with its trailing
    // space. The test without a current query compares against exactly that text. As the form is
    // not really reloaded, check boxes keep the state that earlier clicks gave them.
    void ShowQuery(const QString& id) override { c << QStringLiteral("ShowQuery ") + id; }
    void SaveQueryForm() override { c << QStringLiteral("SaveQueryForm"); }
    void OnQueryListEvent(ListEvent e) override { c << QStringLiteral("OnQueryListEvent %1").arg(int(e)); }
    void OnResultListEvent(ListEvent e) override { c << QStringLiteral("OnResultListEvent %1").arg(int(e)); }
    void SearchQueries() override { c << QStringLiteral("SearchQueries"); }
    void AddNewQuery() override { c << QStringLiteral("AddNewQuery"); }
    void RemoveSelectedQuery() override { c << QStringLiteral("RemoveSelectedQuery"); }
    void RenameCurrentQuery() override { c << QStringLiteral("RenameCurrentQuery"); }
    void DuplicateCurrentQuery() override { c << QStringLiteral("DuplicateCurrentQuery"); }
    void ChangeQueryKeywords() override { c << QStringLiteral("ChangeQueryKeywords"); }
    void AddQueryFolder() override { c << QStringLiteral("AddQueryFolder"); }
    void RemoveQueryFolder() override { c << QStringLiteral("RemoveQueryFolder"); }
    void SetQueryProcedure() override { c << QStringLiteral("SetQueryProcedure"); }
    void SubmitQuery() override { c << QStringLiteral("SubmitQuery"); }
    void ShowFirstSearchResult() override { c << QStringLiteral("ShowFirstSearchResult"); }
    void ShowPreviousSearchResult() override { c << QStringLiteral("ShowPreviousSearchResult"); }
    void ShowNextSearchResult() override { c << QStringLiteral("ShowNextSearchResult"); }
    void ShowLastSearchResult() override { c << QStringLiteral("ShowLastSearchResult"); }
    QStringList& c;
};

// SaveOperationForm is only noted here, not carried out. The operation editor test can therefore
// tell a choice written straight to the stored operation from one that goes through the form.
class RecordingProcedure : public ProcedurePane
{
public:
    RecordingProcedure(TaskPaneState& s, TaskPaneWindowServices& w, QStringList& calls)
        : ProcedurePane(s, w)
        , c(calls)
    { }
    void SaveOperationForm() override { c << QStringLiteral("SaveOperationForm"); }
    void OnProcedureListEvent(ListEvent e) override { c << QStringLiteral("OnProcedureListEvent %1").arg(int(e)); }
    void OnOperationListEvent(ListEvent e) override { c << QStringLiteral("OnOperationListEvent %1").arg(int(e)); }
    void SearchProcedures() override { c << QStringLiteral("SearchProcedures"); }
    void AddNewProcedure() override { c << QStringLiteral("AddNewProcedure"); }
    void RemoveSelectedProcedure() override { c << QStringLiteral("RemoveSelectedProcedure"); }
    void RenameCurrentProcedure() override { c << QStringLiteral("RenameCurrentProcedure"); }
    void DuplicateCurrentProcedure() override { c << QStringLiteral("DuplicateCurrentProcedure"); }
    void ChangeProcedureKeywords() override { c << QStringLiteral("ChangeProcedureKeywords"); }
    void ExecuteCurrentProcedure() override { c << QStringLiteral("ExecuteCurrentProcedure"); }
    // The flag is printed as a number: the append button is expected as "AddOperation 0" and the
    // insert button as "AddOperation 1".
    void AddOperation(bool insert) override { c << QStringLiteral("AddOperation %1").arg(insert); }
    void RemoveCurrentOperation() override { c << QStringLiteral("RemoveCurrentOperation"); }
    void MoveCurrentOperation(bool toEnd, bool upward) override
    {
        // The first number is toEnd and the second upward. The four move buttons cover the
        // combinations: top is "1 1", up is "0 1", down is "0 0" and last is "1 0". Swapping the
        // arguments would still pass for top and down, but not for up and last.
        c << QStringLiteral("MoveCurrentOperation %1 %2").arg(toEnd).arg(upward);
    }
    QStringList& c;
};

class RecordingBookmark : public BookmarkPane
{
public:
    RecordingBookmark(TaskPaneState& s, TaskPaneWindowServices& w, QStringList& calls)
        : BookmarkPane(s, w)
        , c(calls)
    { }
    void OnBookmarkListEvent(ListEvent e) override { c << QStringLiteral("OnBookmarkListEvent %1").arg(int(e)); }
    void SearchBookmarks() override { c << QStringLiteral("SearchBookmarks"); }
    void RemoveSelectedBookmark() override { c << QStringLiteral("RemoveSelectedBookmark"); }
    void RemoveListedBookmarks() override { c << QStringLiteral("RemoveListedBookmarks"); }
    // The mode is recorded as passed: the two buttons that lead here are expected to give 0 and 2.
    void AddSelectionBookmark(int mode) override { c << QStringLiteral("AddSelectionBookmark %1").arg(mode); }
    void AddSearchResultBookmarks() override { c << QStringLiteral("AddSearchResultBookmarks"); }
    void ChangeBookmarkKeywords() override { c << QStringLiteral("ChangeBookmarkKeywords"); }
    QStringList& c;
};

// Unlike the other panes, this one also needs a palette. The fixture hands it the recording
// palette, so a call of an overridden palette operation through that reference lands in the same
// list.
class RecordingTransform : public TransformPane
{
public:
    RecordingTransform(TaskPaneState& s, TaskPaneWindowServices& w, PalettePane& p, QStringList& calls)
        : TransformPane(s, w, p)
        , c(calls)
    { }
    void TransformToNewWindow() override { c << QStringLiteral("TransformToNewWindow"); }
    void TransformSelectionToPalette() override { c << QStringLiteral("TransformSelectionToPalette"); }
    void TransformToBrowser() override { c << QStringLiteral("TransformToBrowser"); }
    void SortElements() override { c << QStringLiteral("SortElements"); }
    QStringList& c;
};

// The page built with recording panes behind its dispatch.
class Dispatch : public TaskPaneTest
{
protected:
    // The state is a member of the fixture and is destroyed only after TearDown has returned, so
    // its bindings have to be dropped by hand. They must go before the base class's TearDown,
    // because that is where the page's host is released.
    void TearDown() override
    {
        // The page goes with the host; nothing may hold on to it.
        for (int i = 0; i < TaskPaneState::ListCount; ++i)
            state.ListBinder(TaskPaneList(i)).clear();
        state.mHtmlBody.clear();
        TaskPaneTest::TearDown();
    }
    // The order matters: Start comes first because the later steps use Page(). The document and
    // body are put into the state before the page is built from it, and events are hooked last,
    // when the elements exist. The panes and the dispatch are already there as members, but they
    // have no page to work on until this has run.
    void Build()
    {
        Start(QString(), QString(), false);
        state.taskPaneDocument = &Page();
        state.mHtmlBody.bind(Page().body());
        TaskPanePage::BuildTaskPanePage(state, Page().body());
        dispatch.HookPageEvents();
    }
    // Pane calls come first and window calls follow with the prefix "window ", whatever order they
    // happened in. A pane call "A" made after a window call "B" still gives {"A", "window B"}, so
    // the order between the two sources can't be checked with this.
    QStringList Calls()
    {
        QStringList all = calls;
        // The const view lets the loop read the list without detaching it, which a range-for over
        // a non-const Qt container may do.
        for (const QString& w : std::as_const(window.calls))
            all << QStringLiteral("window ") + w;
        // Both lists are emptied so that the next comparison starts from nothing. A call left
        // unread would show up in the following row.
        calls.clear();
        window.calls.clear();
        return all;
    }
    HtmlElement* El(const QString& id) { return Page().getElementById(id); }

    // Members are built in the order they are declared, and the order here is needed: the state
    // and the list come before the panes that refer to them, the palette before the transform pane
    // that takes it, and the dispatch last. Destruction runs the other way, so the dispatch goes
    // before the panes.
    TaskPaneState state;
    QStringList calls;
    RecordingPalette palette{state, window, calls};
    RecordingSearch search{state, window, calls};
    RecordingProcedure procedure{state, window, calls};
    RecordingBookmark bookmark{state, window, calls};
    RecordingTransform transform{state, window, palette, calls};
    TaskPaneDispatch dispatch{state, window, palette, search, procedure, bookmark, transform};
};

// Clicks the buttons in the table one by one and expects exactly one recorded call from each. The
// final count compares the table's size with the number of BUTTON elements in the body, so a
// button added to the page without a row here fails the test.
TEST_F(Dispatch, EveryButtonReachesItsOperation)
{
    Build();
    // Rows starting with "window " are served by the window services and not by a pane. The text
    // is compared whole, including the space at the end of the three InsertPaletteItem rows, so
    // trimming it would break them.
    const QPair<const char*, const char*> buttons[] = {
        {"palSeaBtn", "SearchPaletteItems"},
        {"palRemoveBtn", "RemoveSelectedPaletteItem"},
        {"palRemoveAllBtn", "RemoveListedPaletteItems"},
        {"palImportBtn", "ImportPaletteFile"},
        {"palExportBtn", "ExportListedPaletteItems"},
        {"palEdtCpBtn", "window CopyToPalette 1"},
        {"palEdtCpAttBtn", "window CopyToPalette 2"},
        {"palEdtCpSelfBtn", "window CopyToPalette 3"},
        {"palEdtCpChildBtn", "window CopyToPalette 4"},
        {"palChaNamBtn", "RenameCurrentPaletteItem"},
        {"palDupPalBtn", "DuplicateCurrentPaletteItem"},
        {"palChaKeyBtn", "ChangePaletteItemKeywords"},
        {"palEdtInsBtn", "window InsertPaletteItem 1 "},
        {"palEdtApdBtn", "window InsertPaletteItem 2 "},
        {"palEdtApCBtn", "window InsertPaletteItem 3 "},
        {"seaSeaSeaBtn", "SearchQueries"},
        {"seaSeaAddNewBtn", "AddNewQuery"},
        {"seaSeaRmvBtn", "RemoveSelectedQuery"},
        {"seaCurChaNamBtn", "RenameCurrentQuery"},
        {"seaCurDupSeaBtn", "DuplicateCurrentQuery"},
        {"seaCurChaKeyBtn", "ChangeQueryKeywords"},
        {"seaLocFoldersAddBtn", "AddQueryFolder"},
        {"seaLocFoldersRmvBtn", "RemoveQueryFolder"},
        {"seaOpeSetCurProBtn", "SetQueryProcedure"},
        {"seaExeBtn", "SubmitQuery"},
        {"seaNaviFirstBtn", "ShowFirstSearchResult"},
        {"seaNaviPreviousBtn", "ShowPreviousSearchResult"},
        {"seaNaviNextBtn", "ShowNextSearchResult"},
        {"seaNaviLastBtn", "ShowLastSearchResult"},
        {"proSeaSeaBtn", "SearchProcedures"},
        {"proSeaAddNewBtn", "AddNewProcedure"},
        {"proSeaRmvBtn", "RemoveSelectedProcedure"},
        {"proCurChaNamBtn", "RenameCurrentProcedure"},
        {"proCurDupBtn", "DuplicateCurrentProcedure"},
        {"proCurChaKeyBtn", "ChangeProcedureKeywords"},
        {"proCurExecBtn", "ExecuteCurrentProcedure"},
        {"proCurAppBtn", "AddOperation 0"},
        {"proCurInsBtn", "AddOperation 1"},
        {"proCurRmvBtn", "RemoveCurrentOperation"},
        {"proCurMvTop", "MoveCurrentOperation 1 1"},
        {"proCurMvUp", "MoveCurrentOperation 0 1"},
        {"proCurMvDown", "MoveCurrentOperation 0 0"},
        {"proCurMvLast", "MoveCurrentOperation 1 0"},
        {"bkmSeaBtn", "SearchBookmarks"},
        {"bkmRemoveBtn", "RemoveSelectedBookmark"},
        {"bkmRemoveAllBtn", "RemoveListedBookmarks"},
        {"bmkAddCurBtn", "AddSelectionBookmark 0"},
        {"bmkAddCurIdBtn", "AddSelectionBookmark 2"},
        {"bmkAddSeaBtn", "AddSearchResultBookmarks"},
        {"bmkChaKeyBtn", "ChangeBookmarkKeywords"},
        {"traTraBtn", "TransformToNewWindow"},
        {"traTraNodPltBtn", "TransformSelectionToPalette"},
        {"traTraWebDocBtn", "TransformToBrowser"},
        {"traSrtBtn", "SortElements"},
    };
    auto sim = Sim();
    for (const auto& [id, operation] : buttons) {
        SCOPED_TRACE(id);
        HtmlElement* button = El(QLatin1String(id));
        // A missing id ends the test here, since a null element must not be clicked. The checks
        // after it only report, so one wrong operation doesn't hide the rows that follow.
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(sim.click(button).returnValue);
        // In the first row this also covers Build(): nothing has emptied the lists before, so a
        // call recorded while the page was built or hooked would appear here.
        EXPECT_EQ(Calls(), QStringList{QLatin1String(operation)});
    }
    // Every button of the page has its row.
    EXPECT_EQ(Page().body()->getElementsByTagName(QStringLiteral("BUTTON")).size(), qsizetype(std::size(buttons)));
}

TEST_F(Dispatch, ListsDrawsAndClicksElsewhere)
{
    Build();
    auto sim = Sim();
    // Unknown ids, text boxes, labels, the background and lists without a
    // row of their own do nothing; the three drop-downs of the operation
    // editor store it.
    const auto stray = Page().createElement(QStringLiteral("BUTTON"));
    // The button has to be in the tree for a click on it to bubble up to the body like a click on
    // the page's own buttons.
    Page().body()->appendChild(stray);
    stray->setId(QStringLiteral("noSuchBtn"));
    // The targets are looked up while this table is being built, so the page must already exist.
    // The label is reached by walking from palCur to its first child, that child's next sibling
    // and then that one's first child. Changing the markup there changes which node is clicked,
    // and a missing step on the way would be dereferenced as null.
    const struct
    {
        const char* name;
        HtmlElement* target;
        QStringList calls;
    } cases[] = {
        {"a button in no table", stray, {}},
        {"a text box", El(QStringLiteral("palSeaKeyTxt")), {}},
        {"an XPath text box", El(QStringLiteral("proOpeNodeXPath")), {}},
        {"a label",
         static_cast<HtmlElement*>(El(QStringLiteral("palCur"))->firstChild()->nextSibling()->firstChild()),
         {}},
        {"the background", Page().body(), {}},
        {"a pane", El(QStringLiteral("paneSearch")), {}},
        {"the sort order is read when sorting", El(QStringLiteral("traSortOdrD")), {}},
        {"another drop-down", El(QStringLiteral("traSrtKeyTypeSel")), {}},
        {"the operation methods", El(QStringLiteral("proOpeMthSel")), {}},
        {"the node location", El(QStringLiteral("proOpeAddNodLctSel")), {QStringLiteral("SaveOperationForm")}},
        {"the case", El(QStringLiteral("proOpeCaseSel")), {QStringLiteral("SaveOperationForm")}},
        {"the text filter", El(QStringLiteral("proOpeTxtFltrSel")), {QStringLiteral("SaveOperationForm")}},
        {"a list", El(QStringLiteral("palResSel")), {QStringLiteral("OnPaletteListEvent 2")}},
    };
    // An empty list of calls means that the click must reach no operation at all. The last row
    // clicks a list without choosing anything, so only the click event 2 is expected, with no
    // change event 1 before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.target, nullptr);
        EXPECT_TRUE(sim.click(c.target).returnValue);
        EXPECT_EQ(Calls(), c.calls);
    }

    // A choice in each list: change, then click, to the list's operation.
    const QPair<const char*, const char*> lists[] = {
        {"palResSel", "OnPaletteListEvent"},      {"seaSeaResSel", "OnQueryListEvent"},
        {"seaResSel", "OnResultListEvent"},       {"proSeaResSel", "OnProcedureListEvent"},
        {"proCurOpeSel", "OnOperationListEvent"}, {"bkmResSel", "OnBookmarkListEvent"},
    };
    for (const auto& [id, operation] : lists) {
        SCOPED_TRACE(id);
        HtmlElement* list = El(QLatin1String(id));
        // The choice below is made by index 0, so the list needs at least one entry first. For
        // palResSel the recorded calls are then "OnPaletteListEvent 1" followed by
        // "OnPaletteListEvent 2".
        const auto option = Page().createElement(QStringLiteral("OPTION"));
        option->setText(QStringLiteral("x"));
        list->add(option);
        sim.choose(list, 0);
        EXPECT_EQ(Calls(), QStringList({QLatin1String(operation) + QStringLiteral(" 1"),
                                        QLatin1String(operation) + QStringLiteral(" 2")}));
    }
}

// A click on a radio button or check box of the search form stores its
// choice in the current query; all but the location reload the form.
TEST_F(Dispatch, SearchFormChoicesAreStored)
{
    Build();
    ManagerTools& tools = ManagerTools::Shared();
    // The query must exist and be current before the clicks, because its stored children are what
    // the rows read back. The expected reload text is made from the same id.
    state.currentQueryId = tools.AddSearch(QStringLiteral("q"), QStringLiteral("k"));
    const QString reload = QStringLiteral("ShowQuery ") + state.currentQueryId;
    // A row names the control, the child element and attribute it writes, the value expected
    // there, and whether the form is reloaded. The order of rows matters for seaPatSimElmPatIC,
    // which appears twice: the first click ticks the box and stores "True", the second clears it
    // and stores "False".
    const struct
    {
        const char* id;
        const char* child;
        const char* attribute;
        const char* value;
        bool reloaded;
    } cases[] = {
        {"seaLocS", "location", "type", "selection", false},
        {"seaLocA", "location", "type", "all", false},
        {"seaLocF", "location", "type", "folder", false},
        {"seaLocC", "location", "type", "current", false},
        {"seaPatMthX", "searchNode", "method", "XPath", true},
        {"seaPatMthS", "searchNode", "method", "simple", true},
        {"seaPatSimNodeTypeA", "searchNode", "node", "a", true},
        {"seaPatSimNodeTypeT", "searchNode", "node", "t", true},
        {"seaPatSimNodeTypeE", "searchNode", "node", "e", true},
        {"seaOpeE", "onResult", "type", "execute", true},
        {"seaOpeS", "onResult", "type", "show", true},
        {"seaPatSimElmPatTypeR", "searchNode", "elementType", "reg", true},
        {"seaPatSimElmPatTypeT", "searchNode", "elementType", "text", true},
        {"seaPatSimElmPatIC", "searchNode", "elementIC", "True", true},
        {"seaPatSimElmPatIC", "searchNode", "elementIC", "False", true},
        {"seaPatSimAttNamPatTypeR", "searchNode", "attNameType", "reg", true},
        {"seaPatSimAttNamPatTypeTW", "searchNode", "attNameWord", "True", true},
        {"seaPatSimAttValPatTypeTW", "searchNode", "attValueWord", "True", true},
        {"seaPatSimAttValPatIC", "searchNode", "attValueIC", "True", true},
        {"seaPatSimTxtPatTypeR", "searchNode", "textType", "reg", true},
        {"seaPatSimTxtPatIC", "searchNode", "textIC", "True", true},
    };
    auto sim = Sim();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        sim.click(El(QLatin1String(c.id)));
        // The value is read from the shared tools and not from the page, so a control that merely
        // looks checked is not enough. After a click on seaPatMthX, the searchNode child must have
        // method="XPath".
        const qrx::xml::DomElement child = tools.GetSearchChild(state.currentQueryId, QLatin1String(c.child));
        EXPECT_EQ(child.getAttribute(QLatin1String(c.attribute)), QLatin1String(c.value));
        // The typed text is stored before a choice that reloads the form.
        EXPECT_EQ(Calls(), (c.reloaded ? QStringList{QStringLiteral("SaveQueryForm"), reload} : QStringList()));
    }
    // Without a current query nothing is stored, and the form is still reloaded.
    state.currentQueryId.clear();
    // The id was cleared just before, so the reload is expected as "ShowQuery " with nothing after
    // the space.
    sim.click(El(QStringLiteral("seaPatMthX")));
    EXPECT_EQ(Calls(), (QStringList{QStringLiteral("SaveQueryForm"), QStringLiteral("ShowQuery ")}));
}

// A click on a radio button or check box of the operation editor stores its
// choice in the current operation; an XPath choice stores the typed path.
TEST_F(Dispatch, OperationEditorChoicesAreStored)
{
    Build();
    ManagerTools& tools = ManagerTools::Shared();
    state.currentProcedureId = tools.AddProcedure(QStringLiteral("p"), QStringLiteral("k"));
    // Two operations are inserted so that both indexes used in the table, 0 and 1, exist.
    tools.InsertOperation(state.currentProcedureId, -1, QStringLiteral("copy"));
    tools.InsertOperation(state.currentProcedureId, -1, QStringLiteral("replaceRegExp"));
    auto sim = Sim();
    // The three paths are typed before the clicks because the XPath choices take their value from
    // these boxes. Nothing empties the lists in between, so the first row also shows that typing
    // here records no call.
    sim.type(El(QStringLiteral("proOpeNodeXPath")), QStringLiteral("a/b"));
    sim.type(El(QStringLiteral("opeCopyXPath")), QStringLiteral("../c"));
    sim.type(El(QStringLiteral("opeRplcRegNodeXPath")), QStringLiteral("@d"));
    // The alternatives of one attribute stand next to each other, so a later row must overwrite
    // what an earlier one stored. For operation 0, node first becomes the typed "a/b" and then "."
    // when proOpeNodeS is clicked.
    const struct
    {
        int operation;
        const char* id;
        const char* attribute;
        const char* value;
    } cases[] = {
        {0, "proOpeNodeX", "node", "a/b"},
        {0, "proOpeNodeS", "node", "."},
        {0, "proOpeApplyToNam", "applyTo", "name"},
        {0, "proOpeApplyToVal", "applyTo", "value"},
        {0, "opeRmvDescendant", "descendant", "True"},
        {0, "opeCopyX", "dest", "../c"},
        {0, "opeCopyS", "dest", "."},
        {0, "opeCopyRmv", "move", "True"},
        {0, "opeCopyChildren", "descendant", "True"},
        {0, "proOpeAddTxtX", "source", "xpath"},
        {0, "proOpeAddTxtT", "source", "literal"},
        {0, "proOpeAddTxtS", "source", "self"},
        {1, "opeSubstituteW", "word", "True"},
        {1, "opeSubstituteIC", "IC", "True"},
        {1, "opeRplcRegNodeX", "matchNode", "@d"},
        {1, "opeRplcRegNodeS", "matchNode", "."},
        {1, "opeRplcRegApplyToNam", "matchApplyTo", "name"},
        {1, "opeRplcRegApplyToVal", "matchApplyTo", "value"},
        {1, "opeRplcRegG", "global", "True"},
        {1, "opeRplcRegIC", "IC", "True"},
        {1, "opeRplcRegMltLn", "multiline", "True"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The index is set before the click because the choice goes to the operation that is
        // current at that moment. The same number is then used to read the operation back.
        state.currentOperationIndex = c.operation;
        sim.click(El(QLatin1String(c.id)));
        const DomNode operation = tools.GetOperation(state.currentProcedureId, c.operation);
        EXPECT_EQ(operation.toElement().getAttribute(QLatin1String(c.attribute)), QLatin1String(c.value));
        // No call is expected, not even SaveOperationForm: these choices reach the stored
        // operation without passing through an overridden pane operation.
        EXPECT_EQ(Calls(), QStringList());
    }
}

TEST_F(Dispatch, ADoubleClickSelectsTheWholeTextOfAFieldOnly)
{
    Build();
    // A selection is not visible in the recorded calls, so it is looked for in the patches that
    // the page sends to its host. Recording has to be on before the first double click.
    host->setRecordPatches(true);
    auto sim = Sim();
    // Each patch holds a JSON array of operations, which are arrays themselves with their kind as
    // the first item. The kind "l" is what this test takes as a selection. The search covers the
    // patches the host holds, not only the newest ones, so the caller also compares their number.
    const auto selected = [this] {
        bool any = false;
        for (const auto& [seq, ops] : host->patches())
            for (const QJsonValue op : QJsonDocument::fromJson(ops).array())
                any = any || op.toArray().at(0).toString() == QLatin1String("l");
        return any;
    };
    const struct
    {
        const char* id;
        bool selects;
    } cases[] = {{"seaPatXPathTxt", true}, {"palSeaKeyTxt", true}, {"paneTraBlank", false}, {"palSeaBtn", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Changes still waiting from Build() or an earlier row are sent now, so that they are
        // counted in "before" and not credited to the coming double click.
        Page().flush();
        const qsizetype before = host->patches().size();
        // Outside a field the double click is expected to be cancelled, so returnValue is false in
        // the same rows where nothing is selected.
        EXPECT_EQ(sim.dblClick(El(QLatin1String(c.id))).returnValue, c.selects);
        Page().flush();
        // Both parts are needed. Once a field has been selected, its patch stays among those
        // searched, so for paneTraBlank and palSeaBtn it is the unchanged number of patches that
        // gives false.
        EXPECT_EQ(host->patches().size() > before && selected(), c.selects);
        EXPECT_EQ(Calls(), QStringList());
    }
}

// The key path of the body: the forms are stored only on their tabs.
TEST_F(Dispatch, FormsAreStoredOnTheirTabsOnly)
{
    Build();
    // An empty string stands for a tab on which nothing is stored. The loop tests its first
    // character, which is the terminating zero, and then expects an empty list.
    const QPair<TaskPaneTab, const char*> tabs[] = {{TaskPaneTab::Palette, ""},
                                                    {TaskPaneTab::Search, "SaveQueryForm"},
                                                    {TaskPaneTab::Procedure, "SaveOperationForm"},
                                                    {TaskPaneTab::Transform, ""},
                                                    {TaskPaneTab::Bookmark, ""},
                                                    {TaskPaneTab::Script, ""},
                                                    {TaskPaneTab::None, ""}};
    for (const auto& [tab, operation] : tabs) {
        state.taskPaneState = tab;
        // The method is called directly, without a key event, so only the choice by tab is tested
        // here. Which keys and elements lead to it is left to the key release test below.
        dispatch.SaveTaskPaneFormOnKeyUp();
        EXPECT_EQ(Calls(), *operation ? QStringList{QLatin1String(operation)} : QStringList()) << int(tab);
    }
    // The focus goes to the active view only when there is one.
    dispatch.FocusActiveViewFromTaskPane();
    EXPECT_EQ(Calls(), QStringList{QStringLiteral("window FocusActiveView")});
    // Without an active document, only the FocusActiveView request was recorded. Once a document
    // is set, the same call must also report a result, and the 1 is part of the expected text.
    window.activeDocument = Open(QStringLiteral("<r/>"));
    dispatch.FocusActiveViewFromTaskPane();
    EXPECT_EQ(Calls(),
              QStringList({QStringLiteral("window FocusActiveView"), QStringLiteral("window ReportCommandResult 1")}));
}

// Keys on a focused button are shortcut keys of the active view (the focus
// goes there first); Tab, Space and the modifiers are the button's; keys in
// text boxes are theirs. A key the shortcut took does not press the button.
TEST_F(Dispatch, KeysOnButtonsAreShortcutKeys)
{
    Build();
    // The recorder lives on the stack while M() keeps a pointer to it, which is why the pointer is
    // set back to null at the end of the test.
    RecordingShortcutKeyDispatcher keys;
    M().SetShortcutKeyDispatcher(&keys);
    // The answer decides what becomes of the key. Code 75 gives 1 and code 46 gives 2, and both
    // rows expect the event to be cancelled. Code 88 gives 3, so it is passed to the dispatcher
    // but still returns true.
    keys.onKey = [](const RecordingShortcutKeyDispatcher::Key& k) { return k.code == 75 ? 1 : (k.code == 46 ? 2 : 3); };
    auto sim = Sim();
    // "dispatched" and "returnValue" are separate because a key can be offered as a shortcut and
    // still be left to the button, as 88 is. Codes 9, 32, 16, 17 and 18 are Tab, Space, Shift,
    // Ctrl and Alt; the row for 9 shows that Tab stays with the button even with Ctrl held.
    const struct
    {
        const char* id;
        int code;
        bool ctrl;
        bool dispatched;
        bool returnValue;
    } cases[] = {
        {"palSeaBtn", 75, true, true, false},    {"palSeaBtn", 46, false, true, false},
        {"palSeaBtn", 88, false, true, true},    {"palSeaBtn", 9, true, false, true},
        {"palSeaBtn", 32, false, false, true},   {"palSeaBtn", 16, false, false, true},
        {"palSeaBtn", 17, true, false, true},    {"palSeaBtn", 18, false, false, true},
        {"palSeaKeyTxt", 75, true, false, true}, {"seaPatXPathTxt", 46, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.code);
        // Calls() doesn't empty this recorder, so keys from the previous row have to be removed
        // here.
        keys.keys.clear();
        EXPECT_EQ(sim.keyDown(El(QLatin1String(c.id)), c.code, false, c.ctrl, false).returnValue, c.returnValue);
        using Keys = QList<RecordingShortcutKeyDispatcher::Key>;
        // The modifiers must arrive unchanged: 75 with Ctrl held is expected as {75, false, true,
        // false}. When the key isn't dispatched, the list must stay empty.
        const Keys expected = c.dispatched ? Keys{{c.code, false, c.ctrl, false}} : Keys{};
        EXPECT_EQ(keys.keys, expected);
        EXPECT_EQ(Calls(), c.dispatched ? QStringList{QStringLiteral("window FocusActiveView")} : QStringList());
    }
    M().SetShortcutKeyDispatcher(nullptr);
}

// Releasing a key in a text box stores the shown tab's form; Tab and the
// modifiers do not, Space does; the XPath text area does too; buttons do not.
TEST_F(Dispatch, KeyReleasesInTextBoxesStoreTheForm)
{
    Build();
    // The shown tab decides which form is stored, not the text box. That is why the rows for
    // palSeaKeyTxt expect SaveQueryForm just as those for seaPatXPathTxt do.
    state.taskPaneState = TaskPaneTab::Search;
    auto sim = Sim();
    const struct
    {
        const char* id;
        int code;
        bool stores;
    } cases[] = {{"palSeaKeyTxt", 65, true},   {"palSeaKeyTxt", 32, true},  {"palSeaKeyTxt", 9, false},
                 {"palSeaKeyTxt", 16, false},  {"palSeaKeyTxt", 17, false}, {"palSeaKeyTxt", 18, false},
                 {"seaPatXPathTxt", 65, true}, {"palSeaBtn", 65, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.code);
        sim.keyUp(El(QLatin1String(c.id)), c.code);
        EXPECT_EQ(Calls(), c.stores ? QStringList{QStringLiteral("SaveQueryForm")} : QStringList());
    }
}

} // namespace
