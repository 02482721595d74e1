/*
 * Tests the procedure side of the task pane, where operations are collected in a list, edited in a
 * form and run on a document. A test drives the pane by method calls or simulated clicks and
 * typing, then compares places that must agree: the form's elements, the shared ManagerTools
 * store, and the current procedure id and operation index in the pane's state. Order matters
 * inside a test, because the helpers that read operations look up the current procedure anew at
 * each call. The test window notes the calls it receives as text, which is how messages,
 * selections and run results are checked.
 */
#include "TaskPaneFixture.h"

#include "core/GlobalModule.h"

namespace {

using namespace taskpanetest;
using qrx::xml::DomElement;

class ProcedurePaneTest : public TaskPaneTest
{
protected:
    // The base set-up and Start come before the first use of pane, and each test then begins with
    // the procedure tab shown.
    void SetUp() override
    {
        TaskPaneTest::SetUp();
        Start();
        pane->ShowTaskPaneTab(QStringLiteral("paneProcedure"));
    }
    ProcedurePane& P() { return pane->Procedure(); }
    ManagerTools& Stores() { return ManagerTools::Shared(); }
    QString Display(const char* id) { return El(id)->style().display(); }
    // Reads the current procedure id at each call, so after AddNewProcedure the same index means
    // an operation of the new procedure. An index past the end gives a null element, which
    // StoredMethods uses as its stop.
    DomElement Op(int index) { return Stores().GetOperation(State().currentProcedureId, index).toElement(); }
    // The methods in the store and the list entries' values, side by side.
    QStringList StoredMethods()
    {
        QStringList out;
        for (int i = 0;; ++i) {
            const DomElement op = Op(i);
            if (op.isNull())
                return out;
            out << op.getAttribute(QStringLiteral("method"));
        }
    }
    // Collects the options' values rather than their texts, since the values are what can be
    // compared with the stored method attributes.
    QStringList ListedMethods()
    {
        QStringList out;
        for (int i = 0; i < El("proCurOpeSel")->options().length(); ++i)
            out << El("proCurOpeSel")->options().item(i)->value();
        return out;
    }
    // Finds the entry by its value, so tests don't depend on the order of the drop-down. A method
    // that no entry offers leaves the earlier choice in place.
    void ChooseMethod(const char* method)
    {
        HtmlElement* methods = El("proOpeMthSel");
        for (int i = 0; i < methods->options().length(); ++i)
            if (methods->options().item(i)->value() == QLatin1String(method))
                methods->setSelectedIndex(i);
    }
    // AddOperation isn't told the method; it goes by the entry chosen in proOpeMthSel, so the
    // choice has to come first. With insert set, the new operation goes before the selected list
    // entry instead of to the end.
    void Add(const char* method, bool insert = false)
    {
        ChooseMethod(method);
        P().AddOperation(insert);
    }
};

TEST_F(ProcedurePaneTest, NewProcedureIsEmptyAndCurrent)
{
    P().AddNewProcedure();
    const QString id = State().currentProcedureId;
    // The name checked next is built from this id, so an empty id ends the test here.
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(El("proCurNam")->innerText(), QStringLiteral("Untitled (id:") + id + u')');
    EXPECT_EQ(El("proCurKeyTxt")->value(), QStringLiteral("untitled"));
    EXPECT_EQ(Display("paneProCur"), QStringLiteral("block"));
    EXPECT_EQ(Display("paneOperation"), QStringLiteral("none"));
    EXPECT_EQ(El("proCurOpeSel")->options().length(), 0);
    // Indexes count from 0, and -1 means that no operation is current.
    EXPECT_EQ(State().currentOperationIndex, -1);
    // An id that is gone leaves nothing current.
    P().ShowProcedure(QStringLiteral("p-gone"));
    EXPECT_TRUE(State().currentProcedureId.isEmpty());
    EXPECT_EQ(Display("paneProCur"), QStringLiteral("none"));
}

TEST_F(ProcedurePaneTest, ListSearchSelectAndRemove)
{
    const QString b = Stores().AddProcedure(QStringLiteral("beta"), QStringLiteral("x"));
    const QString a = Stores().AddProcedure(QStringLiteral("Alpha"), QStringLiteral("x y"));
    El("proSeaKeyTxt")->setValue(QStringLiteral("x"));
    P().SearchProcedures();
    ASSERT_EQ(El("proSeaResSel")->options().length(), 2);
    // Alpha was stored second but is listed first, so the result follows the names and not the
    // order of adding.
    EXPECT_EQ(El("proSeaResSel")->options().item(0)->value(), a);
    El("proSeaResSel")->setSelectedIndex(1);
    // Setting the index alone doesn't tell the pane; the change event is what makes beta, at index
    // 1, the current procedure.
    P().OnProcedureListEvent(ListEvent::Change);
    EXPECT_EQ(State().currentProcedureId, b);
    // The click of the same selection adds nothing.
    P().OnProcedureListEvent(ListEvent::Click);
    EXPECT_EQ(State().currentProcedureId, b);
    // The next check compares the whole call list, so calls from the earlier steps have to go
    // first.
    window.calls.clear();
    // Without a selected entry the removal ends in a message, and both procedures stay in the
    // store.
    El("proSeaResSel")->setSelectedIndex(-1);
    P().RemoveSelectedProcedure();
    EXPECT_EQ(window.calls, QStringList{QStringLiteral("ShowOkMessage 10131 710")});
    // Index 1 is beta again, which is also the current procedure, so removing it must empty the
    // current id and hide its section too.
    El("proSeaResSel")->setSelectedIndex(1);
    P().RemoveSelectedProcedure();
    EXPECT_TRUE(Stores().GetProcedure(b).isNull());
    EXPECT_TRUE(State().currentProcedureId.isEmpty());
    EXPECT_EQ(Display("paneProCur"), QStringLiteral("none"));
}

// Each kind: its section alone shown, the shared sections it uses, the
// defaults shown and written, and what the editor stores back.
TEST_F(ProcedurePaneTest, EditorPerOperationKind)
{
    // One row for each operation kind. The two flags tell whether the shared apply-to and
    // node-location sections are shown with the kind's own section. Attributes without a default,
    // such as attName of addElement, appear among the boxes alone.
    const struct
    {
        const char* method;
        const char* section;
        bool applyTo;
        bool location;
        QList<QPair<const char*, const char*>> defaults; // attribute, written default
        QList<QPair<const char*, const char*>> boxes;    // text box, attribute
    } cases[] = {
        {"remove", "paneOpeRmvNd", false, false, {{"node", "."}, {"descendant", "True"}}, {}},
        {"copy",
         "paneOpeCopy",
         false,
         true,
         {{"dest", "."}, {"move", "False"}, {"descendant", "True"}, {"addNodeLocation", "append"}},
         {}},
        {"substitute",
         "paneOpeSubstitute",
         true,
         false,
         {{"pattern", ""}, {"replace", ""}, {"word", "False"}, {"IC", "True"}, {"applyTo", "value"}},
         {{"opeSubstitutePat", "pattern"}, {"opeSubstituteRep", "replace"}}},
        {"replaceRegExp",
         "paneOpeRplcReg",
         true,
         false,
         {{"matchNode", "."}, {"matchApplyTo", "value"}, {"global", "False"}, {"IC", "True"}, {"multiline", "True"}},
         {{"opeRplcRegPat", "pattern"}, {"opeRplcRegRep", "replace"}}},
        {"setAttribute",
         "paneOpeSetAtt",
         false,
         false,
         {{"nodeName", ""}, {"nodeValue", ""}},
         {{"proOpeSetAttNamTxt", "nodeName"}, {"proOpeSetAttValTxt", "nodeValue"}}},
        {"addElement",
         "paneOpeAddElm",
         false,
         true,
         {{"nodeName", ""}, {"ns", ""}, {"addNodeLocation", "append"}},
         {{"proOpeAddElmTxt", "nodeName"},
          {"proOpeAddElmNsTxt", "ns"},
          {"proOpeAddElmNamTxt", "attName"},
          {"proOpeAddElmValTxt", "attValue"}}},
        {"addText",
         "paneOpeAddTxt",
         false,
         true,
         {{"source", "self"}, {"matchNode", ""}},
         {{"proOpeAddTxtXPathTxt", "matchNode"}, {"proOpeAddTxtTxt", "nodeValue"}}},
        {"case", "paneOpeCase", true, false, {{"type", "lower"}, {"applyTo", "value"}}, {}},
        {"textFilter", "paneOpeTxtFltr", false, false, {{"type", "spctrim"}}, {}},
        {"break", "paneOpeBreak", false, false, {{"node", "."}}, {}},
    };
    // Holds the section of every row above, so each case also proves that the nine others are
    // hidden, including the one the case before it had opened.
    const char* const sections[] = {"paneOpeRmvNd",   "paneOpeCopy",   "paneOpeSubstitute", "paneOpeRplcReg",
                                    "paneOpeSetAtt",  "paneOpeAddElm", "paneOpeAddTxt",     "paneOpeCase",
                                    "paneOpeTxtFltr", "paneOpeBreak"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        P().AddNewProcedure();
        // Made bare, so that every default comes from the editor.
        DomElement operations = Stores().GetOperationsElement(State().currentProcedureId);
        // Building the element by hand goes round InsertOperation, so the method is the sole
        // attribute the operation starts with.
        DomElement op = operations.ownerDocument().createElement(QStringLiteral("operation"));
        op.setAttribute(QStringLiteral("method"), QLatin1String(c.method));
        operations.appendChild(op);
        // Showing the procedure opens its first operation in the editor, and that is the moment
        // the missing attributes are filled in.
        P().ShowProcedure(State().currentProcedureId);
        EXPECT_EQ(Display("paneOperation"), QStringLiteral("block"));
        for (const char* s : sections)
            EXPECT_EQ(Display(s),
                      QLatin1String(s) == QLatin1String(c.section) ? QStringLiteral("block") : QStringLiteral("none"))
                << s;
        EXPECT_EQ(Display("paneOpeApplyTo"), c.applyTo ? QStringLiteral("block") : QStringLiteral("none"));
        EXPECT_EQ(Display("paneOpeAddNodLct"), c.location ? QStringLiteral("block") : QStringLiteral("none"));
        // The bare operation has no node attribute, so the form falls back to the S button and the
        // path ".".
        EXPECT_TRUE(El("proOpeNodeS")->checked());
        EXPECT_EQ(El("proOpeNodeXPath")->value(), QStringLiteral("."));
        // Read from the store before anything is saved, so these values were written by showing
        // the operation alone.
        for (const auto& [attribute, value] : c.defaults)
            EXPECT_EQ(Op(0).getAttribute(QLatin1String(attribute)), QLatin1String(value)) << attribute;
        // Each box gets a text made from its own attribute, such as "v-nodeName" or "v-nodeValue",
        // so two boxes stored under each other's attribute would be noticed.
        for (const auto& [box, attribute] : c.boxes)
            El(box)->setValue(QStringLiteral("v-") + QLatin1String(attribute));
        // Both buttons are set by hand, so that exactly one is checked when the form is read.
        El("proOpeNodeX")->setChecked(true);
        El("proOpeNodeS")->setChecked(false);
        El("proOpeNodeXPath")->setValue(QStringLiteral("a/b"));
        P().SaveOperationForm();
        // With the X button checked, the path typed in the box is stored as the node instead of
        // ".".
        EXPECT_EQ(Op(0).getAttribute(QStringLiteral("node")), QStringLiteral("a/b"));
        for (const auto& [box, attribute] : c.boxes)
            EXPECT_EQ(Op(0).getAttribute(QLatin1String(attribute)), QStringLiteral("v-") + QLatin1String(attribute));
    }
}

// A stored value that no entry of a drop-down offers is kept, not replaced
// by whatever the drop-down showed before.
TEST_F(ProcedurePaneTest, UnknownDropDownValuesAreKept)
{
    // As a procedure from the file would hold them.
    const QString id = Stores().AddProcedure(QStringLiteral("p"), QStringLiteral("k"));
    // Position -1 appends, so the case operation gets index 0 and the copy operation index 1, the
    // indexes used below.
    Stores().InsertOperation(id, -1, QStringLiteral("case"));
    Stores().InsertOperation(id, -1, QStringLiteral("copy"));
    Stores().SetOperationAttribute(id, 0, QStringLiteral("type"), QStringLiteral("title"));
    Stores().SetOperationAttribute(id, 1, QStringLiteral("addNodeLocation"), QStringLiteral("elsewhere"));
    P().ShowProcedure(id);
    // An index of -1 shows the drop-down with nothing chosen, which is how the form marks a value
    // it can't offer.
    EXPECT_EQ(El("proOpeCaseSel")->selectedIndex(), -1);
    // Saving with nothing chosen must skip the attribute. Writing an empty or first entry here
    // would lose "title" although nobody touched the list.
    P().SaveOperationForm();
    EXPECT_EQ(Op(0).getAttribute(QStringLiteral("type")), QStringLiteral("title"));
    P().Editor().ShowOperation(State().currentProcedureId, 1);
    EXPECT_EQ(El("proOpeAddNodLctSel")->selectedIndex(), -1);
    P().SaveOperationForm();
    EXPECT_EQ(Op(1).getAttribute(QStringLiteral("addNodeLocation")), QStringLiteral("elsewhere"));
    // A known value is selected and stored as chosen.
    Op(1).setAttribute(QStringLiteral("addNodeLocation"), QStringLiteral("appendChild"));
    P().Editor().ShowOperation(State().currentProcedureId, 1);
    // The stored "appendChild" is the third entry, index 2; index 1, chosen next, is "insert".
    EXPECT_EQ(El("proOpeAddNodLctSel")->selectedIndex(), 2);
    El("proOpeAddNodLctSel")->setSelectedIndex(1);
    // setSelectedIndex changes just the control, and the click is what makes the pane store the
    // new choice without a call of SaveOperationForm.
    Sim().click(El("proOpeAddNodLctSel"));
    EXPECT_EQ(Op(1).getAttribute(QStringLiteral("addNodeLocation")), QStringLiteral("insert"));
}

// The list and the store stay in the same order through every change, and
// the editor's pending text goes to the operation it belongs to.
TEST_F(ProcedurePaneTest, ListAndStoreStayInStep)
{
    P().AddNewProcedure();
    enum Action { Append, Insert, Remove, Top, Up, Down, Last };
    // The steps build on each other: every row starts from the order the row before it left.
    // Insert at entry 1 of remove, copy, case gives remove, break, copy, case and shows index 1.
    // Moves past either end change nothing. After a removal the entry that took the place is
    // shown, or the new last one: removing index 3 of four shows 2, removing index 0 of three
    // shows 0, and an emptied list shows -1.
    const struct
    {
        Action action;
        const char* method; // for Append and Insert
        int select;         // the entry selected first; -1 none
        QStringList order;
        int shown; // currentOperationIndex afterwards
    } steps[] = {
        {Append, "remove", -1, {"remove"}, 0},
        {Append, "copy", 0, {"remove", "copy"}, 1},
        {Insert, "case", -1, {"remove", "copy", "case"}, 2},
        {Insert, "break", 1, {"remove", "break", "copy", "case"}, 1},
        {Down, nullptr, 0, {"break", "remove", "copy", "case"}, 1},
        {Up, nullptr, 0, {"break", "remove", "copy", "case"}, 0},
        {Last, nullptr, 0, {"remove", "copy", "case", "break"}, 3},
        {Down, nullptr, 3, {"remove", "copy", "case", "break"}, 3},
        {Top, nullptr, 2, {"case", "remove", "copy", "break"}, 0},
        {Up, nullptr, 3, {"case", "remove", "break", "copy"}, 2},
        {Remove, nullptr, 3, {"case", "remove", "break"}, 2},
        {Remove, nullptr, 0, {"remove", "break"}, 0},
        {Remove, nullptr, 1, {"remove"}, 0},
        {Top, nullptr, 0, {"remove"}, 0},
        {Remove, nullptr, 0, {}, -1},
        {Remove, nullptr, -1, {}, -1},
    };
    int n = 0;
    for (const auto& s : steps) {
        // Names the row in a failure message, counted from 0.
        SCOPED_TRACE(n++);
        El("proCurOpeSel")->setSelectedIndex(s.select);
        // The editor has to show the same entry as the list before the action runs. With -1 there
        // is no operation to show, so the call is left out.
        if (s.select >= 0)
            P().Editor().ShowOperation(State().currentProcedureId, s.select);
        switch (s.action) {
        case Append:
            Add(s.method, false);
            break;
        case Insert:
            Add(s.method, true);
            break;
        case Remove:
            P().RemoveCurrentOperation();
            break;
        case Top:
            P().MoveCurrentOperation(true, true);
            break;
        case Up:
            P().MoveCurrentOperation(false, true);
            break;
        case Down:
            P().MoveCurrentOperation(false, false);
            break;
        case Last:
            P().MoveCurrentOperation(true, false);
            break;
        }
        EXPECT_EQ(StoredMethods(), s.order);
        // Both orders are compared with the same expected row, so a change made in the list but
        // not in the store, or the reverse, fails at the step that caused it.
        EXPECT_EQ(ListedMethods(), s.order);
        EXPECT_EQ(State().currentOperationIndex, s.shown);
    }
    EXPECT_EQ(Display("paneOperation"), QStringLiteral("none"));

    // Edits after a move go to the moved operation.
    Add("setAttribute");
    // The steps left the procedure empty, so setAttribute is at index 0 and this operation at
    // index 1.
    Add("remove");
    El("proCurOpeSel")->setSelectedIndex(0);
    P().Editor().ShowOperation(State().currentProcedureId, 0);
    // Moving down swaps the two, and setAttribute now has index 1 while it is still open in the
    // editor.
    P().MoveCurrentOperation(false, false);
    El("proOpeSetAttNamTxt")->setValue(QStringLiteral("moved"));
    P().SaveOperationForm();
    // Had the editor kept the old index 0, the text would have gone to the remove operation.
    EXPECT_EQ(Op(1).getAttribute(QStringLiteral("nodeName")), QStringLiteral("moved"));
    // Switching to another procedure first stores the pending text.
    El("proOpeSetAttValTxt")->setValue(QStringLiteral("pending"));
    // Kept because AddNewProcedure changes the current id; Op would read the new, empty procedure
    // afterwards.
    const QString first = State().currentProcedureId;
    P().AddNewProcedure();
    EXPECT_EQ(Stores().GetOperation(first, 1).toElement().getAttribute(QStringLiteral("nodeValue")),
              QStringLiteral("pending"));
}

// Typed text in the editor is stored at each key release.
TEST_F(ProcedurePaneTest, TypedTextIsStoredAtKeyRelease)
{
    P().AddNewProcedure();
    Add("setAttribute");
    // Nothing here calls SaveOperationForm, so the stored value can come from the simulated keys
    // alone.
    Sim().type(El("proOpeSetAttNamTxt"), QStringLiteral("id"));
    EXPECT_EQ(Op(0).getAttribute(QStringLiteral("nodeName")), QStringLiteral("id"));
}

// Execute runs on the selection (the document without one) as an undoable
// edit, selects the node again and reports a failing run.
TEST_F(ProcedurePaneTest, ExecuteRunsOnSelectionAndReportsFailure)
{
    // Opening the document doesn't make it the active one; that happens further down, which leaves
    // the first run without a view.
    const auto d = Open(QStringLiteral("<r><a/></r>"));
    P().AddNewProcedure();
    Add("setAttribute");
    // The texts are set without key events or a save, so executing must store the pending form
    // before it runs.
    El("proOpeSetAttNamTxt")->setValue(QStringLiteral("k"));
    El("proOpeSetAttValTxt")->setValue(QStringLiteral("v"));

    // No view: nothing.
    P().ExecuteCurrentProcedure();
    EXPECT_EQ(d->DomDocument().documentElement().xml(), QStringLiteral("<r><a/></r>"));

    window.activeDocument = d;
    // The selected node is the a element, so the attribute k has to land there and not on r.
    window.selectedNode = d->DomDocument().documentElement().firstChild();
    window.calls.clear();
    P().ExecuteCurrentProcedure();
    EXPECT_EQ(d->DomDocument().documentElement().xml(), QStringLiteral("<r><a k=\"v\"/></r>"));
    EXPECT_TRUE(window.calls.contains(QStringLiteral("ClearActiveViewSelection")));
    // The path names the same a element, showing that the selection cleared for the run was
    // restored.
    EXPECT_TRUE(window.calls.contains(QStringLiteral("SelectActiveViewNode /r/a[1]")))
        << window.calls.join(u'|').toStdString();
    EXPECT_EQ(window.calls.last(), QStringLiteral("ReportCommandResult 1"));
    // A single undo takes back the whole run.
    EXPECT_TRUE(d->Undo());
    EXPECT_EQ(d->DomDocument().documentElement().xml(), QStringLiteral("<r><a/></r>"));

    // An attribute name that is no name: the run fails, and says so.
    El("proOpeSetAttNamTxt")->setValue(QStringLiteral("1 bad"));
    window.calls.clear();
    P().ExecuteCurrentProcedure();
    // last() needs a non-empty list, so the test stops here if nothing was reported.
    ASSERT_FALSE(window.calls.isEmpty());
    // The 0 marks failure and is followed by a text, so just the start is compared.
    EXPECT_TRUE(window.calls.last().startsWith(QStringLiteral("ReportCommandResult 0 ")))
        << window.calls.join(u'|').toStdString();
}

} // namespace
