/*
 * Routes page events to pane operations by element id. The constructor fills three hash tables:
 * one from button ids to callables, and two from input ids to the attribute each input sets on the
 * current query or the current operation. HookPageEvents then attaches four handlers to the body
 * and two to each bound list, so a new button needs a table row rather than a handler of its own.
 * A handler's return value tells the page whether the default action goes ahead. Focus and
 * shortcut work go through the window services and the manager.
 */
#include "taskpane/TaskPaneDispatch.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlEvent.h"
#include "platform/html/HtmlTextRange.h"
#include "taskpane/BookmarkPane.h"
#include "taskpane/PalettePane.h"
#include "taskpane/ProcedurePane.h"
#include "taskpane/SearchPane.h"
#include "taskpane/TaskPaneWindowServices.h"
#include "taskpane/TransformPane.h"
#include "tools/ManagerTools.h"

using qrx::html::HtmlElement;
using qrx::html::HtmlEvent;
using qrx::html::HtmlEventType;

namespace {

// Bookmark path modes: the full location path, or the path through an id.
constexpr int kFullPath = 0;
constexpr int kIdPath = 2;

// Releasing these keys types nothing.
constexpr int kKeyTab = 9;
constexpr int kKeyShift = 16;
constexpr int kKeyControl = 17;
constexpr int kKeyAlt = 18;

QString BooleanText(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

// Only references are kept, so the state, the window and the panes must outlive this object. The
// tables need nothing from the page, and so can be filled before any page is bound.
TaskPaneDispatch::TaskPaneDispatch(TaskPaneState& state, TaskPaneWindowServices& window, PalettePane& palette,
                                   SearchPane& search, ProcedurePane& procedure, BookmarkPane& bookmark,
                                   TransformPane& transform)
    : m_state(state)
    , m_window(window)
    , m_palette(palette)
    , m_search(search)
    , m_procedure(procedure)
    , m_bookmark(bookmark)
    , m_transform(transform)
{
    BuildButtonTable();
    BuildInputTables();
}

void TaskPaneDispatch::BuildButtonTable()
{
    // QHash::insert replaces the entry of an equal key, so a button id listed twice would silently
    // keep just the later operation.
    const auto add = [this](const char* id, std::function<void()> operation) {
        m_buttons.insert(QString::fromLatin1(id), std::move(operation));
    };
    // The lambdas capture this local reference by reference, which binds them to the pane itself
    // and not to the local name. They stay valid after the function returns, for as long as the
    // pane lives.
    PalettePane& p = m_palette;
    add("palSeaBtn", [&p] { p.SearchPaletteItems(); });
    add("palRemoveBtn", [&p] { p.RemoveSelectedPaletteItem(); });
    add("palRemoveAllBtn", [&p] { p.RemoveListedPaletteItems(); });
    add("palImportBtn", [&p] { p.ImportPaletteFile(); });
    add("palExportBtn", [&p] { p.ExportListedPaletteItems(); });
    TaskPaneWindowServices& w = m_window;
    add("palEdtCpBtn", [&w] { w.CopyToPalette(PaletteCopyMode::NodeTree); });
    add("palEdtCpAttBtn", [&w] { w.CopyToPalette(PaletteCopyMode::Attributes); });
    add("palEdtCpSelfBtn", [&w] { w.CopyToPalette(PaletteCopyMode::NodeAlone); });
    add("palEdtCpChildBtn", [&w] { w.CopyToPalette(PaletteCopyMode::Children); });
    add("palChaNamBtn", [&p] { p.RenameCurrentPaletteItem(); });
    add("palDupPalBtn", [&p] { p.DuplicateCurrentPaletteItem(); });
    add("palChaKeyBtn", [&p] { p.ChangePaletteItemKeywords(); });
    add("palEdtInsBtn", [&w] { w.InsertPaletteItem(InsertPosition::Before, QString()); });
    add("palEdtApdBtn", [&w] { w.InsertPaletteItem(InsertPosition::Append, QString()); });
    add("palEdtApCBtn", [&w] { w.InsertPaletteItem(InsertPosition::LastChild, QString()); });

    SearchPane& s = m_search;
    add("seaSeaSeaBtn", [&s] { s.SearchQueries(); });
    add("seaSeaAddNewBtn", [&s] { s.AddNewQuery(); });
    add("seaSeaRmvBtn", [&s] { s.RemoveSelectedQuery(); });
    add("seaCurChaNamBtn", [&s] { s.RenameCurrentQuery(); });
    add("seaCurDupSeaBtn", [&s] { s.DuplicateCurrentQuery(); });
    add("seaCurChaKeyBtn", [&s] { s.ChangeQueryKeywords(); });
    add("seaLocFoldersAddBtn", [&s] { s.AddQueryFolder(); });
    add("seaLocFoldersRmvBtn", [&s] { s.RemoveQueryFolder(); });
    add("seaOpeSetCurProBtn", [&s] { s.SetQueryProcedure(); });
    add("seaExeBtn", [&s] { s.SubmitQuery(); });
    add("seaNaviFirstBtn", [&s] { s.ShowFirstSearchResult(); });
    add("seaNaviPreviousBtn", [&s] { s.ShowPreviousSearchResult(); });
    add("seaNaviNextBtn", [&s] { s.ShowNextSearchResult(); });
    add("seaNaviLastBtn", [&s] { s.ShowLastSearchResult(); });

    ProcedurePane& r = m_procedure;
    add("proSeaSeaBtn", [&r] { r.SearchProcedures(); });
    add("proSeaAddNewBtn", [&r] { r.AddNewProcedure(); });
    add("proSeaRmvBtn", [&r] { r.RemoveSelectedProcedure(); });
    add("proCurChaNamBtn", [&r] { r.RenameCurrentProcedure(); });
    add("proCurDupBtn", [&r] { r.DuplicateCurrentProcedure(); });
    add("proCurChaKeyBtn", [&r] { r.ChangeProcedureKeywords(); });
    add("proCurExecBtn", [&r] { r.ExecuteCurrentProcedure(); });
    add("proCurAppBtn", [&r] { r.AddOperation(false); });
    add("proCurInsBtn", [&r] { r.AddOperation(true); });
    add("proCurRmvBtn", [&r] { r.RemoveCurrentOperation(); });
    // The four buttons cover the four combinations of two flags: the first is true for Top and
    // Last, the second for Top and Up.
    add("proCurMvTop", [&r] { r.MoveCurrentOperation(true, true); });
    add("proCurMvUp", [&r] { r.MoveCurrentOperation(false, true); });
    add("proCurMvDown", [&r] { r.MoveCurrentOperation(false, false); });
    add("proCurMvLast", [&r] { r.MoveCurrentOperation(true, false); });

    BookmarkPane& b = m_bookmark;
    add("bkmSeaBtn", [&b] { b.SearchBookmarks(); });
    add("bkmRemoveBtn", [&b] { b.RemoveSelectedBookmark(); });
    add("bkmRemoveAllBtn", [&b] { b.RemoveListedBookmarks(); });
    add("bmkAddCurBtn", [&b] { b.AddSelectionBookmark(kFullPath); });
    add("bmkAddCurIdBtn", [&b] { b.AddSelectionBookmark(kIdPath); });
    add("bmkAddSeaBtn", [&b] { b.AddSearchResultBookmarks(); });
    add("bmkChaKeyBtn", [&b] { b.ChangeBookmarkKeywords(); });

    TransformPane& t = m_transform;
    add("traTraBtn", [&t] { t.TransformToNewWindow(); });
    add("traTraNodPltBtn", [&t] { t.TransformSelectionToPalette(); });
    add("traTraWebDocBtn", [&t] { t.TransformToBrowser(); });
    add("traSrtBtn", [&t] { t.SortElements(); });
}

void TaskPaneDispatch::BuildInputTables()
{
    // Choices that exclude each other share child and attribute and differ in the value, so
    // clicking one overwrites what its neighbour stored. The last argument says whether the search
    // form is loaded again; the four location choices pass false.
    const auto query = [this](const char* id, const char* child, const char* attribute, const char* value,
                              bool reload) {
        m_queryInputs.insert(QString::fromLatin1(id), {QString::fromLatin1(child), QString::fromLatin1(attribute),
                                                       QString::fromLatin1(value), reload});
    };
    query("seaLocC", "location", "type", "current", false);
    query("seaLocS", "location", "type", "selection", false);
    query("seaLocA", "location", "type", "all", false);
    query("seaLocF", "location", "type", "folder", false);
    query("seaPatMthS", "searchNode", "method", "simple", true);
    query("seaPatMthX", "searchNode", "method", "XPath", true);
    query("seaPatSimNodeTypeE", "searchNode", "node", "e", true);
    query("seaPatSimNodeTypeA", "searchNode", "node", "a", true);
    query("seaPatSimNodeTypeT", "searchNode", "node", "t", true);
    query("seaOpeS", "onResult", "type", "show", true);
    query("seaOpeE", "onResult", "type", "execute", true);
    // The four simple patterns share one family of inputs.
    const QPair<const char*, const char*> patterns[] = {
        {"Elm", "element"}, {"AttNam", "attName"}, {"AttVal", "attValue"}, {"Txt", "text"}};
    // Each round adds four ids. For Elm and element, seaPatSimElmPatTypeT stores elementType as
    // text, PatTypeR stores it as reg, and PatTypeTW and PatIC store the box's state in
    // elementWord and elementIC. The entries leave out the reload flag and so take its default,
    // true.
    for (const auto& [part, prefix] : patterns) {
        const QString id = QStringLiteral("seaPatSim") + QLatin1String(part);
        const QString attribute = QLatin1String(prefix);
        const QString node = QStringLiteral("searchNode");
        m_queryInputs.insert(id + QStringLiteral("PatTypeT"),
                             {node, attribute + QStringLiteral("Type"), QStringLiteral("text")});
        m_queryInputs.insert(id + QStringLiteral("PatTypeR"),
                             {node, attribute + QStringLiteral("Type"), QStringLiteral("reg")});
        m_queryInputs.insert(id + QStringLiteral("PatTypeTW"), {node, attribute + QStringLiteral("Word"), QString()});
        m_queryInputs.insert(id + QStringLiteral("PatIC"), {node, attribute + QStringLiteral("IC"), QString()});
    }

    using Kind = OperationInput::Kind;
    // What the last argument means depends on the kind: the text to store for Value, the id of a
    // text box for TextOf, and nothing for State, which passes an empty string.
    const auto operation = [this](const char* id, const char* attribute, Kind kind, const char* value) {
        m_operationInputs.insert(QString::fromLatin1(id),
                                 {QString::fromLatin1(attribute), kind, QString::fromLatin1(value)});
    };
    operation("proOpeNodeS", "node", Kind::Value, ".");
    // Holds the id of the box and not its text, so the XPath is read at the moment of the click.
    operation("proOpeNodeX", "node", Kind::TextOf, "proOpeNodeXPath");
    operation("proOpeApplyToNam", "applyTo", Kind::Value, "name");
    operation("proOpeApplyToVal", "applyTo", Kind::Value, "value");
    operation("opeRmvDescendant", "descendant", Kind::State, "");
    operation("opeCopyS", "dest", Kind::Value, ".");
    operation("opeCopyX", "dest", Kind::TextOf, "opeCopyXPath");
    operation("opeCopyRmv", "move", Kind::State, "");
    operation("opeCopyChildren", "descendant", Kind::State, "");
    operation("opeSubstituteW", "word", Kind::State, "");
    operation("opeSubstituteIC", "IC", Kind::State, "");
    operation("opeRplcRegNodeS", "matchNode", Kind::Value, ".");
    operation("opeRplcRegNodeX", "matchNode", Kind::TextOf, "opeRplcRegNodeXPath");
    operation("opeRplcRegApplyToNam", "matchApplyTo", Kind::Value, "name");
    operation("opeRplcRegApplyToVal", "matchApplyTo", Kind::Value, "value");
    operation("opeRplcRegG", "global", Kind::State, "");
    operation("opeRplcRegIC", "IC", Kind::State, "");
    operation("opeRplcRegMltLn", "multiline", Kind::State, "");
    operation("proOpeAddTxtS", "source", Kind::Value, "self");
    // A plain Value, unlike the TextOf choices above: the word xpath itself is stored.
    operation("proOpeAddTxtX", "source", Kind::Value, "xpath");
    operation("proOpeAddTxtT", "source", Kind::Value, "literal");
}

void TaskPaneDispatch::HookPageEvents()
{
    // These handlers capture this, so the binders must be cleared before the dispatch is
    // destroyed; TaskPane's destructor does that.
    m_state.mHtmlBody.on(HtmlEventType::Click, [this](HtmlEvent& ev) { return OnBodyClick(ev); })
        .on(HtmlEventType::DblClick, [this](HtmlEvent& ev) { return OnBodyDblClick(ev); })
        .on(HtmlEventType::KeyDown, [this](HtmlEvent& ev) { return OnBodyKeyDown(ev); })
        .on(HtmlEventType::KeyUp, [this](HtmlEvent& ev) { return OnBodyKeyUp(ev); });
    for (int i = 0; i < TaskPaneState::ListCount; ++i) {
        // Copied into the lambdas, as each must remember its own list after the loop has moved on.
        const auto list = TaskPaneList(i);
        qrx::html::HtmlEventBinder& binder = m_state.ListBinder(list);
        if (!binder.isBound())
            continue;
        binder
            .on(HtmlEventType::Change,
                [this, list](HtmlEvent&) {
                    OnListEvent(list, ListEvent::Change);
                    return true;
                })
            .on(HtmlEventType::Click, [this, list](HtmlEvent&) {
                OnListEvent(list, ListEvent::Click);
                return true;
            });
    }
}

bool TaskPaneDispatch::OnBodyClick(HtmlEvent& event)
{
    // One handler serves the whole page, so the element clicked is told from the event: a click on
    // palSeaBtn finds its row and runs SearchPaletteItems, while a button with no row does
    // nothing.
    HtmlElement* source = event.srcElement();
    if (!source)
        return true;
    const QString id = source->id();
    if (source->is("BUTTON")) {
        const auto it = m_buttons.constFind(id);
        if (it != m_buttons.constEnd())
            it.value()();
    } else if (source->is("INPUT")) {
        // Covers every INPUT, whatever its type. An id in neither table, such as palSeaKeyTxt,
        // makes StoreInput return false without storing, and the click goes on.
        StoreInput(*source);
    } else if (source->is("SELECT")) {
        // Only these three drop-downs save here; a click on any other SELECT changes nothing in
        // this handler.
        if (id == QLatin1String("proOpeAddNodLctSel") || id == QLatin1String("proOpeCaseSel")
            || id == QLatin1String("proOpeTxtFltrSel"))
            m_procedure.SaveOperationForm();
    }
    return true;
}

bool TaskPaneDispatch::StoreInput(const HtmlElement& input)
{
    const QString id = input.id();
    const auto query = m_queryInputs.constFind(id);
    if (query != m_queryInputs.constEnd()) {
        const QueryInput& q = query.value();
        // A row with a value stores it as it stands; an empty one stores the box's state. Ticking
        // seaPatSimTxtPatIC sets textIC to True on the searchNode child, and clearing it sets
        // False.
        const QString value = q.value.isEmpty() ? BooleanText(input.checked()) : q.value;
        m_search.StoreQueryChoice(q.child, q.attribute, value, q.reload);
        return true;
    }
    const auto operation = m_operationInputs.constFind(id);
    if (operation == m_operationInputs.constEnd())
        return false;
    const OperationInput& o = operation.value();
    QString value = o.value;
    if (o.kind == OperationInput::Kind::State) {
        value = BooleanText(input.checked());
    } else if (o.kind == OperationInput::Kind::TextOf) {
        const HtmlElement* box = m_state.Element(o.value);
        // With //a in opeCopyXPath, clicking opeCopyX stores dest as //a; if the box is missing,
        // an empty text is stored.
        value = box ? box->value() : QString();
    }
    // The write goes through ManagerTools rather than the procedure pane, addressed by the
    // procedure id and operation index in the shared state, so those two must match what the
    // editor shows.
    ManagerTools::Shared().SetOperationAttribute(m_state.currentProcedureId, m_state.currentOperationIndex, o.attribute,
                                                 value);
    return true;
}

bool TaskPaneDispatch::OnBodyDblClick(HtmlEvent& event)
{
    HtmlElement* source = event.srcElement();
    if (!source)
        return false;
    // Both branches end by selecting a range but set it differently: a text area by moving to the
    // element's text, an INPUT by expanding to the textedit unit, which stands for the whole text.
    if (source->is("TEXTAREA")) {
        qrx::html::HtmlTextRange range = source->createTextRange();
        range.moveToElementText(source);
        range.select();
        return true;
    }
    if (source->is("INPUT")) {
        qrx::html::HtmlTextRange range = source->createTextRange();
        range.expand(QStringLiteral("textedit"));
        range.select();
        return true;
    }
    return false;
}

namespace {

constexpr int kKeyReturn = 13;
constexpr int kKeySpace = 32;
// Answers of the shortcut dispatch that mean the key was the shortcut's.
constexpr int kShortcutPrefix = 1;
constexpr int kShortcutRan = 2;

} // namespace

bool TaskPaneDispatch::OnBodyKeyDown(HtmlEvent& event)
{
    // Text boxes keep their keys; Tab, Enter, Space and the modifiers move
    // the focus and press buttons as usual. A key the button takes never
    // reaches the document too: Enter pressed "Add" and then opened the edit
    // form of the selected node.
    const HtmlElement* source = event.srcElement();
    if (!source || !source->is("BUTTON"))
        return true;
    const int code = event.keyCode();
    if (code == kKeyTab || code == kKeyShift || code == kKeyControl || code == kKeyAlt || code == kKeySpace
        || code == kKeyReturn)
        return true;
    // Every other key on a button is a shortcut key of the active view.
    const bool shift = event.shiftKey();
    const bool ctrl = event.ctrlKey();
    const bool alt = event.altKey();
    // Comes before the dispatch, so the shortcut runs after the view was given the focus. This
    // happens for any key that gets here, even one that turns out to be no shortcut.
    FocusActiveViewFromTaskPane();
    Manager* manager = GlobalModule::gManager.get();
    if (!manager)
        return true;
    // A key the shortcut took (the beginning of one, or the one that ran a
    // job) does not press the button too.
    const int result = manager->DispatchShortcutKey(code, shift, ctrl, alt);
    // An answer of 1 or 2 gives false and cancels the key; any other, 0 for example, gives true
    // and the page handles it as usual.
    return result != kShortcutPrefix && result != kShortcutRan;
}

bool TaskPaneDispatch::OnBodyKeyUp(HtmlEvent& event)
{
    // Typed text reaches the store at once; the XPath pattern is a text
    // area, and its text is stored at each key release as well.
    const HtmlElement* source = event.srcElement();
    if (!source || !(source->is("INPUT") || source->is("TEXTAREA")))
        return true;
    // Tabbing into a box releases Tab there, and without this case that alone would store the
    // form. Backspace and the arrow keys are not excluded, so they store it as well.
    switch (event.keyCode()) {
    case kKeyTab:
    case kKeyShift:
    case kKeyControl:
    case kKeyAlt:
        return true;
    default:
        SaveTaskPaneFormOnKeyUp();
        return true;
    }
}

void TaskPaneDispatch::OnListEvent(TaskPaneList list, ListEvent event)
{
    switch (list) {
    case TaskPaneList::Palette:
        m_palette.OnPaletteListEvent(event);
        break;
    case TaskPaneList::Queries:
        m_search.OnQueryListEvent(event);
        break;
    case TaskPaneList::Results:
        // Each step through the list shows its entry and leaves the keys there for the next.
        m_window.JumpLeavingTheKeys([&] { m_search.OnResultListEvent(event); });
        break;
    case TaskPaneList::Procedures:
        m_procedure.OnProcedureListEvent(event);
        break;
    case TaskPaneList::Operations:
        m_procedure.OnOperationListEvent(event);
        break;
    case TaskPaneList::Bookmarks:
        // Wrapped like the results, so that stepping through the bookmarks leaves the keys in the
        // list. The lambda holds event by reference and must have run by the time this function
        // returns.
        m_window.JumpLeavingTheKeys([&] { m_bookmark.OnBookmarkListEvent(event); });
        break;
    }
}

void TaskPaneDispatch::SaveTaskPaneFormOnKeyUp()
{
    // The shown tab decides, not the box the key was released in: typing in seaSeaKeyTxt on the
    // Search tab also saves the query form, and typing in palSeaKeyTxt on the Palette tab saves
    // nothing.
    if (m_state.taskPaneState == TaskPaneTab::Search)
        m_search.SaveQueryForm();
    else if (m_state.taskPaneState == TaskPaneTab::Procedure)
        m_procedure.SaveOperationForm();
}

void TaskPaneDispatch::FocusActiveViewFromTaskPane()
{
    // The result is reported only when a view took the focus, so without one the status bar is
    // left alone.
    if (m_window.FocusActiveView())
        m_window.ReportCommandResult(true);
}
