/*
 * Moves a stored query between its XML element and the page form, runs it and lists its hits.
 * ShowQuery is the hub: it saves the form into the query named by m_state.currentQueryId, switches
 * that id and loads the form again, so the store and not the page is the reference. SubmitQuery
 * saves, marks the run in m_runningQueryId and GlobalModule::gSearchRunning, runs the engine and
 * then fills the result list. Methods that would disturb a run ask RefusedWhileSearching first.
 * Result entries carry the position of their hit in the store, which OpenSearchResult uses to
 * jump.
 */
#include "taskpane/SearchPane.h"

#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/UiTextNames.h"
#include "document/DocumentGlobals.h"
#include "document/XmlTools.h"
#include "platform/html/HtmlDocument.h"
#include "taskpane/KeywordFilter.h"
#include "taskpane/TaskPaneWindowServices.h"
#include "tools/ManagerTools.h"
#include "tools/SearchEngine.h"

using qrx::html::HtmlElement;
using qrx::xml::DomElement;
using qrx::xml::DomNode;
using qrx::xml::DomNodeType;

namespace {

// The first three name child elements of a query; the last two are CSS display values.
const QString kLocation = QStringLiteral("location");
const QString kSearchNode = QStringLiteral("searchNode");
const QString kOnResult = QStringLiteral("onResult");
const QString kBlock = QStringLiteral("block");
const QString kNone = QStringLiteral("none");

Manager& M()
{
    return *GlobalModule::gManager;
}
XmlTools& Tools()
{
    return DocumentGlobals::Tools();
}
ManagerTools& Stores()
{
    return ManagerTools::Shared();
}

// Both methods take a single expression from one box; any other method uses the simple form with
// its pattern slots.
bool IsXPathMethod(const QString& method)
{
    return method == QLatin1String("XPath") || method == QLatin1String("XSL");
}

// The pattern slots of the simple form: box, the two type buttons, whole
// word, ignore case, and the attribute prefix.
struct PatternSlot
{
    const char* box;
    const char* regular;
    const char* text;
    const char* word;
    const char* ignoreCase;
    const char* prefix;
};
// LoadSimpleForm and SaveQueryForm both walk this table, so a new row is loaded and saved without
// further code. The prefix is joined with a suffix to form the attribute name: "attName" and
// "Pattern" give "attNamePattern".
constexpr PatternSlot kSlots[] = {
    {"seaPatSimElmTxt", "seaPatSimElmPatTypeR", "seaPatSimElmPatTypeT", "seaPatSimElmPatTypeTW", "seaPatSimElmPatIC",
     "element"},
    {"seaPatSimAttNamTxt", "seaPatSimAttNamPatTypeR", "seaPatSimAttNamPatTypeT", "seaPatSimAttNamPatTypeTW",
     "seaPatSimAttNamPatIC", "attName"},
    {"seaPatSimAttValTxt", "seaPatSimAttValPatTypeR", "seaPatSimAttValPatTypeT", "seaPatSimAttValPatTypeTW",
     "seaPatSimAttValPatIC", "attValue"},
    {"seaPatSimTxtTxt", "seaPatSimTxtPatTypeR", "seaPatSimTxtPatTypeT", "seaPatSimTxtPatTypeTW", "seaPatSimTxtPatIC",
     "text"},
};

} // namespace

// ---- page helpers

HtmlElement* SearchPane::El(const char* id) const
{
    // Null when the page has no such element. The helpers below test for that, so their callers
    // need not.
    return m_state.Element(QLatin1String(id));
}

void SearchPane::Show(const char* id, bool shown) const
{
    if (HtmlElement* e = El(id))
        e->style().setDisplay(shown ? kBlock : kNone);
}

void SearchPane::SetText(const char* id, const QString& text) const
{
    if (HtmlElement* e = El(id))
        e->setInnerText(text);
}

void SearchPane::SetValue(const char* id, const QString& value) const
{
    if (HtmlElement* e = El(id))
        e->setValue(value);
}

// A missing element reads the same as an empty box.
QString SearchPane::Value(const char* id) const
{
    const HtmlElement* e = El(id);
    return e ? e->value() : QString();
}

void SearchPane::Check(const char* id, bool on) const
{
    if (HtmlElement* e = El(id))
        e->setChecked(on);
}

void SearchPane::Choose(const char* first, const char* second, bool first_) const
{
    // Both buttons are set explicitly, so the outcome does not depend on the page grouping them as
    // radio buttons.
    Check(first, first_);
    Check(second, !first_);
}

// Without an id any running search refuses; with an id only a run of that very query does. While
// query 3 runs, a call for 3 is refused and one for 5 goes on. A search not started by SubmitQuery
// leaves m_runningQueryId empty, so it blocks calls without an id but none that name a query. A
// refusal also overwrites the status text, so call this only when the action is really being
// attempted.
bool SearchPane::RefusedWhileSearching(const QString& queryId)
{
    const bool running = !m_runningQueryId.isEmpty() || Stores().Search().SearchRunning();
    if (!running || (!queryId.isEmpty() && queryId != m_runningQueryId))
        return false;
    m_window.SetStatusText(UiText(UiTextId::ASearchIsRunningWaitUntil));
    return true;
}

// ---- the query list

void SearchPane::SearchQueries()
{
    if (!m_state.taskPaneDocument)
        return;
    // The matches come from the stored searches, not from the entries now in the list, so a wider
    // key text brings earlier entries back.
    const QList<KeywordFilter::Item> items =
        KeywordFilter::MatchingChildren(Stores().SearchesElement(), QStringLiteral("search"), Value("seaSeaKeyTxt"));
    ClearQueryList();
    KeywordFilter::FillList(*m_state.taskPaneDocument, El("seaSeaResSel"), items);
}

void SearchPane::ClearQueryList()
{
    if (HtmlElement* list = El("seaSeaResSel"))
        list->setInnerText(QString());
}

void SearchPane::OnQueryListEvent(ListEvent event)
{
    const int index = m_state.EntryToActOn(TaskPaneList::Queries, event);
    HtmlElement* list = El("seaSeaResSel");
    HtmlElement* entry = list && index >= 0 ? list->options().item(index) : nullptr;
    // The query already shown is not loaded again by a further click on its entry.
    if (entry && entry->value() != m_state.currentQueryId)
        ShowQuery(entry->value());
}

// ---- the form

void SearchPane::ShowQuery(const QString& id)
{
    // What was typed goes to the query shown so far, whatever comes next.
    SaveQueryForm();
    const DomElement query = Stores().GetSearch(id);
    if (query.isNull()) {
        // An unknown id leaves no current query, and UpdateQueryPane then blanks and hides the
        // form.
        m_state.currentQueryId.clear();
        UpdateQueryPane();
        return;
    }
    // Passing the id that is already current is a plain reload: the form was saved above and is
    // now read back. StoreQueryChoice and SetQueryProcedure rely on this.
    m_state.currentQueryId = id;
    LoadQueryForm(query);
    UpdateQueryPane();
}

// Fills the form from the query, but is not a pure read: missing child elements are added, an XSL
// method is rewritten and a dead procedure reference is emptied along the way.
void SearchPane::LoadQueryForm(const DomElement& query)
{
    XmlTools& tools = Tools();
    DomElement q = query;
    const QString name = q.getAttribute(QStringLiteral("name"));
    const QString keywords = q.getAttribute(QStringLiteral("keywords"));
    SetText("seaCurNam", name);
    SetValue("seaCurNamTxt", name);
    SetText("seaCurKey", keywords);
    SetValue("seaCurKeyTxt", keywords);

    DomElement location = Stores().GetOrAddChild(query, kLocation);
    const QString type = tools.GetAttrString(location, QStringLiteral("type"), QStringLiteral("current"), true);
    Check("seaLocS", type == QLatin1String("selection"));
    Check("seaLocA", type == QLatin1String("all"));
    Check("seaLocF", type == QLatin1String("folder"));
    // An unknown type falls back to this button, so exactly one of the four is checked whatever
    // the attribute holds.
    Check("seaLocC",
          type != QLatin1String("selection") && type != QLatin1String("all") && type != QLatin1String("folder"));
    LoadFolders(location);
    LoadExtensionSets(location);

    DomElement searchNode = Stores().GetOrAddChild(query, kSearchNode);
    QString method = tools.GetAttrString(searchNode, QStringLiteral("method"), DefaultMethod(), true);
    const bool xpath = IsXPathMethod(method);
    // The method decides which pattern pane is visible, and only that one is loaded below. The
    // boxes of the hidden pane keep what they held.
    Choose("seaPatMthX", "seaPatMthS", xpath);
    Show("paneSeaPatXPath", xpath);
    Show("paneSeaPatSim", !xpath);
    if (xpath) {
        SetValue("seaPatXPathTxt", tools.GetAttrString(searchNode, QStringLiteral("pattern"), QString(), true));
        // The form offers no XSL choice: such a query is shown and kept as XPath.
        if (method == QLatin1String("XSL"))
            searchNode.setAttribute(QStringLiteral("method"), QStringLiteral("XPath"));
    } else {
        LoadSimpleForm(searchNode);
    }
    LoadResultAction(query);
}

// The stored letter picks the kind of node searched for, and the slots are then loaded for all
// kinds, including those whose pane is hidden.
void SearchPane::LoadSimpleForm(DomElement searchNode)
{
    XmlTools& tools = Tools();
    const QString node = tools.GetAttrString(searchNode, QStringLiteral("node"), QStringLiteral("e"), true);
    const bool e = node == QLatin1String("e");
    const bool a = node == QLatin1String("a");
    const bool t = node == QLatin1String("t");
    // With any other value the buttons and panes stay as they were; the slots below are still
    // loaded.
    if (e || a || t) {
        Check("seaPatSimNodeTypeE", e);
        Check("seaPatSimNodeTypeA", a);
        Check("seaPatSimNodeTypeT", t);
        // An element search can also use the attribute and text patterns, so "e" opens all three
        // panes, while "a" opens just the attribute pane and "t" just the text pane.
        Show("paneSeaPatSimElm", e);
        Show("paneSeaPatSimAtt", e || a);
        Show("paneSeaPatSimTxt", e || t);
    }
    for (const PatternSlot& slot : kSlots) {
        const QString prefix = QLatin1String(slot.prefix);
        // For the prefix "attValue" this loop reads attValuePattern, attValueType, attValueWord
        // and attValueIC.
        SetValue(slot.box, tools.GetAttrString(searchNode, prefix + QStringLiteral("Pattern"), QString(), true));
        const QString type =
            tools.GetAttrString(searchNode, prefix + QStringLiteral("Type"), QStringLiteral("text"), true);
        // Anything but "reg" counts as plain text.
        Choose(slot.regular, slot.text, type == QLatin1String("reg"));
        Check(slot.word, tools.GetAttrBoolean(searchNode, prefix + QStringLiteral("Word"), false));
        Check(slot.ignoreCase, tools.GetAttrBoolean(searchNode, prefix + QStringLiteral("IC"), false));
    }
}

void SearchPane::LoadFolders(const DomElement& location)
{
    HtmlElement* list = El("seaLocFoldersSel");
    if (!list || !m_state.taskPaneDocument)
        return;
    QList<KeywordFilter::Item> folders;
    // The path is the visible text and the id the option value, which RemoveQueryFolder hands back
    // to the store.
    for (DomNode c = location.firstChild(); !c.isNull(); c = c.nextSibling())
        if (c.nodeType() == DomNodeType::Element && c.nodeName() == QLatin1String("folder"))
            folders.append(
                {c.toElement().getAttribute(QStringLiteral("path")), c.toElement().getAttribute(QStringLiteral("id"))});
    KeywordFilter::FillList(*m_state.taskPaneDocument, list, folders);
}

void SearchPane::LoadExtensionSets(DomElement location)
{
    HtmlElement* list = El("seaLocFoldFilTypSel");
    if (!list || !m_state.taskPaneDocument)
        return;
    // The query stores the name of the extension set, while the options carry its id. The name is
    // therefore matched here, and SaveQueryForm translates the id back.
    const QString chosen =
        Tools().GetAttrString(location, QStringLiteral("fileExtension"), QStringLiteral("XML"), true);
    QList<KeywordFilter::Item> sets;
    int chosenIndex = -1;
    for (const auto& set : M().FileExtSetting().FileExtensionSets().Items()) {
        // The first set with the name wins: for the names TXT, XML, XML and the choice XML the
        // index is 1. Without a match it stays -1 and no entry is selected.
        if (set->Name == chosen && chosenIndex < 0)
            chosenIndex = int(sets.size());
        sets.append({set->Name, set->Id});
    }
    KeywordFilter::FillList(*m_state.taskPaneDocument, list, sets);
    list->setSelectedIndex(chosenIndex);
}

// Shows what happens with the hits: either a procedure is executed on them or they are listed, and
// the result section is visible only in the second case.
void SearchPane::LoadResultAction(const DomElement& query)
{
    QString type, idref;
    Stores().GetSearchOnResult(query, type, idref);
    const bool execute = type == QLatin1String("execute");
    Choose("seaOpeE", "seaOpeS", execute);
    Show("paneSeaRes", !execute);
    const DomElement procedure = idref.isEmpty() ? DomElement() : Stores().GetProcedure(idref);
    SetText("seaOpePro", procedure.isNull() ? QString() : procedure.getAttribute(QStringLiteral("name")));
    // A reference to a procedure that can no longer be found is emptied in the query itself. The
    // type is not touched, so "execute" stays chosen, with no procedure name beside it.
    if (procedure.isNull())
        Stores().GetOrAddChild(query, kOnResult).setAttribute(QStringLiteral("idref"), QString());
}

// Writes the typed patterns and the chosen extension set into the current query. Does nothing
// without a current query, and is refused while that query runs.
void SearchPane::SaveQueryForm()
{
    DomElement query = Stores().GetSearch(m_state.currentQueryId);
    if (query.isNull())
        return;
    if (RefusedWhileSearching(m_state.currentQueryId))
        return;
    DomElement searchNode = Stores().GetOrAddChild(query, kSearchNode);
    // The stored method, not the button on the page, tells which boxes to read. A change of method
    // must therefore be stored after this save, as StoreQueryChoice does; otherwise the text typed
    // under the old method would be missed.
    const QString method = Tools().GetAttrString(searchNode, QStringLiteral("method"), DefaultMethod(), true);
    if (IsXPathMethod(method)) {
        searchNode.setAttribute(QStringLiteral("pattern"), Value("seaPatXPathTxt"));
    } else {
        // Only the pattern texts are written here; the type, word and case settings of a slot are
        // left as stored.
        for (const PatternSlot& slot : kSlots)
            searchNode.setAttribute(QLatin1String(slot.prefix) + QStringLiteral("Pattern"), Value(slot.box));
    }
    const HtmlElement* sets = El("seaLocFoldFilTypSel");
    const HtmlElement* entry = sets ? sets->options().item(sets->selectedIndex()) : nullptr;
    // With no entry, or an id that no longer names a set, the stored extension stays as it is.
    if (entry) {
        if (const auto set = M().FileExtSetting().GetSetById(entry->value()))
            Stores().GetOrAddChild(query, kLocation).setAttribute(QStringLiteral("fileExtension"), set->Name);
    }
}

void SearchPane::StoreQueryChoice(const QString& child, const QString& attribute, const QString& value, bool reload)
{
    if (RefusedWhileSearching(m_state.currentQueryId)) {
        // The page shows the click already: show the stored choice again.
        const DomElement query = Stores().GetSearch(m_state.currentQueryId);
        if (!query.isNull())
            LoadQueryForm(query);
        return;
    }
    // Saving comes before the attribute is set, because the new value may be the method by which
    // SaveQueryForm picks its boxes.
    if (reload)
        SaveQueryForm();
    Stores().SetSearchChildAttribute(m_state.currentQueryId, child, attribute, value);
    if (reload)
        ShowQuery(m_state.currentQueryId);
}

void SearchPane::UpdateQueryPane()
{
    if (m_state.currentQueryId.isEmpty())
        ClearCurrentQuery();
    else
        Show("paneSeaCur", true);
}

void SearchPane::ClearCurrentQuery()
{
    // Needed when RemoveSelectedQuery calls with the id still set. The pattern and location boxes
    // are not blanked; they are hidden with the pane and loaded again by the next ShowQuery.
    m_state.currentQueryId.clear();
    SetText("seaCurNam", QString());
    SetText("seaCurKey", QString());
    SetValue("seaCurNamTxt", QString());
    SetValue("seaCurKeyTxt", QString());
    Show("paneSeaCur", false);
}

// ---- the query's buttons

void SearchPane::AddNewQuery()
{
    ManagerTools& stores = Stores();
    // Added under a provisional name, since the final one includes the id that this call returns:
    // id 12 becomes "Untitled (id:12)".
    const QString id = stores.AddSearch(QString(), QStringLiteral("untitled"));
    DomElement query = stores.GetSearch(id);
    if (query.isNull())
        return;
    query.setAttribute(QStringLiteral("name"), QStringLiteral("Untitled (id:") + id + QLatin1Char(')'));
    ShowQuery(id);
}

void SearchPane::RenameCurrentQuery()
{
    DomElement query = Stores().GetSearch(m_state.currentQueryId);
    // The null test comes first, because an empty id would turn the refusal test into its form
    // that matches any running search.
    if (query.isNull() || RefusedWhileSearching(m_state.currentQueryId))
        return;
    query.setAttribute(QStringLiteral("name"), Value("seaCurNamTxt"));
    // Read back from the query, so the heading shows what was stored.
    SetText("seaCurNam", query.getAttribute(QStringLiteral("name")));
}

void SearchPane::ChangeQueryKeywords()
{
    DomElement query = Stores().GetSearch(m_state.currentQueryId);
    if (query.isNull() || RefusedWhileSearching(m_state.currentQueryId))
        return;
    query.setAttribute(QStringLiteral("keywords"), Value("seaCurKeyTxt"));
    SetText("seaCurKey", query.getAttribute(QStringLiteral("keywords")));
}

void SearchPane::DuplicateCurrentQuery()
{
    // There is no refusal test here, so a query can be copied while it runs. ShowQuery then makes
    // the copy current.
    if (Stores().GetSearch(m_state.currentQueryId).isNull())
        return;
    const QString name = Value("seaCurNamTxt");
    if (name.isEmpty())
        return;
    const QString id = Stores().DuplicateSearch(m_state.currentQueryId, name);
    if (!id.isEmpty())
        ShowQuery(id);
}

void SearchPane::RemoveSelectedQuery()
{
    HtmlElement* list = El("seaSeaResSel");
    const int index = list ? list->selectedIndex() : -1;
    HtmlElement* entry = list && index >= 0 ? list->options().item(index) : nullptr;
    if (m_state.currentQueryId.isEmpty() || !entry) {
        m_window.ShowOkMessage(UiTextId::SinceNoItemInTheList, UiTextId::Confirmation);
        return;
    }
    const QString id = entry->value();
    // Tests the selected entry, not the current query, since the entry is what gets removed.
    // Another query can be removed during a run.
    if (RefusedWhileSearching(id))
        return;
    Stores().RemoveSearch(id);
    list->remove(index);
    // Cleared directly rather than through ShowQuery, which would first try to save the form into
    // the query just removed.
    if (id == m_state.currentQueryId)
        ClearCurrentQuery();
}

void SearchPane::AddQueryFolder()
{
    if (Stores().GetSearch(m_state.currentQueryId).isNull() || RefusedWhileSearching(m_state.currentQueryId))
        return;
    const QString path = m_window.BrowseForFolder(M().GetUiText(UiTextId::SelectAFolderToBeAdded));
    // The dialog may have let a search start meanwhile.
    if (path.isEmpty() || Stores().GetSearch(m_state.currentQueryId).isNull()
        || RefusedWhileSearching(m_state.currentQueryId))
        return;
    // Receives the id of the new folder, which becomes the option value so that the entry can be
    // removed later.
    QString folderId;
    if (!Stores().AddSearchFolder(m_state.currentQueryId, path, folderId))
        return;
    HtmlElement* list = El("seaLocFoldersSel");
    // The folder is already stored at this point; without a list only its display is skipped, and
    // LoadFolders shows it at the next load.
    if (!list || !m_state.taskPaneDocument)
        return;
    const qrx::html::HtmlRef<HtmlElement> option = m_state.taskPaneDocument->createElement(QStringLiteral("OPTION"));
    option->setText(path);
    option->setValue(folderId);
    list->add(option);
}

void SearchPane::RemoveQueryFolder()
{
    HtmlElement* list = El("seaLocFoldersSel");
    const int index = list ? list->selectedIndex() : -1;
    HtmlElement* entry = list && index >= 0 ? list->options().item(index) : nullptr;
    if (!entry || Stores().GetSearch(m_state.currentQueryId).isNull() || RefusedWhileSearching(m_state.currentQueryId))
        return;
    // The store is updated while the entry still exists, since its value names the folder; the
    // option goes afterwards.
    Stores().RemoveSearchFolder(m_state.currentQueryId, entry->value());
    list->remove(index);
}

// Links the two panes: the current procedure of the Procedure pane, known through the shared
// m_state, becomes what the current query executes. Both must exist before anything is written, so
// the type is not stored without its procedure.
void SearchPane::SetQueryProcedure()
{
    if (Stores().GetSearch(m_state.currentQueryId).isNull()
        || Stores().GetProcedure(m_state.currentProcedureId).isNull())
        return;
    if (RefusedWhileSearching(m_state.currentQueryId))
        return;
    Stores().SetSearchChildAttribute(m_state.currentQueryId, kOnResult, QStringLiteral("type"),
                                     QStringLiteral("execute"));
    Stores().SetSearchChildAttribute(m_state.currentQueryId, kOnResult, QStringLiteral("idref"),
                                     m_state.currentProcedureId);
    // Reloads the form so that the execute button and the procedure name follow the new values.
    ShowQuery(m_state.currentQueryId);
}

// ---- running the query

void SearchPane::SubmitQuery()
{
    // Called without an id: only one search may run at a time, whichever query it belongs to.
    if (m_state.currentQueryId.isEmpty() || RefusedWhileSearching())
        return;
    // A copy, because window events handled during the run can make another query current.
    const QString id = m_state.currentQueryId;
    const DomElement query = Stores().GetSearch(id);
    if (query.isNull())
        return;
    // Must come before the run is marked below; after that SaveQueryForm would refuse this very
    // query.
    SaveQueryForm();
    QString location;
    Stores().GetSearchLocationType(query, location);
    QString action, idref;
    Stores().GetSearchOnResult(query, action, idref);
    const bool execute = action == QLatin1String("execute");
    m_window.SetStatusText(QString());

    // Stays null for the other location types, which need no active view.
    DomNode start;
    bool withView = false;
    if (location == QLatin1String("current") || location == QLatin1String("selection")) {
        // These two locations search the active document, so without one nothing is run and the
        // status text stays blank.
        if (!m_window.GetActiveDocument())
            return;
        withView = true;
        start = m_window.GetViewNode(QString(), false, RelativeStep::Hit);
    }
    QString selectedPath;
    // When a procedure is to work on the hits, the view's selection is remembered as a path and
    // dropped for the run, then selected again afterwards.
    if (execute && withView) {
        selectedPath = m_window.ActiveViewSelectedNodePath();
        m_window.ClearActiveViewSelection();
    }

    {
        // Cleared on every way out, also when the engine reports a failure.
        struct Running
        {
            SearchPane& pane;
            ~Running()
            {
                pane.m_window.HidePleaseWait();
                GlobalModule::gSearchRunning = false;
                pane.m_runningQueryId.clear();
            }
        } running{*this};
        // Set after the guard object exists, so its destructor takes back both marks and the wait
        // window however RunSearch ends.
        m_runningQueryId = id;
        GlobalModule::gSearchRunning = true;
        m_window.ShowPleaseWait();
        Stores().RunSearch(id, start);
    }

    if (execute && withView && !selectedPath.isEmpty())
        m_window.SelectActiveViewNode(selectedPath);
    // The run marks are gone by now, so jumps from the list are allowed again. The list is filled
    // for an executing query too, but its section ends up hidden.
    ShowSearchResults(true, !execute);
    if (M().StatusOk())
        m_window.SetStatusText(M().GetUiText(UiTextId::Finish));
    else
        m_window.ReportCommandResult(false);
}

// Counts the stored hits, then lists the first of them. With showSection the section is displayed
// first and gets its final state from visible at the end; without it the visibility is not touched
// and visible has no effect.
void SearchPane::ShowSearchResults(bool showSection, bool visible)
{
    if (showSection)
        Show("paneSeaRes", true);
    const DomElement root = Stores().SearchResultsRoot();
    int n = 0;
    for (DomNode c = root.firstChild(); !c.isNull(); c = c.nextSibling())
        ++n;
    QString total = QString::number(n) + M().GetUiText(UiTextId::NodeSFound);
    // With 250 hits the text gives 250 and adds that the first 200 are shown; with exactly 200
    // nothing is added.
    if (n > MaxListedResults)
        total += M().GetUiText(UiTextId::ShowingFirst) + QString::number(MaxListedResults)
                 + M().GetUiText(UiTextId::Nodes_11292);
    SetText("seaResTotal", total);
    HtmlElement* list = El("seaResSel");
    if (list && m_state.taskPaneDocument) {
        list->setInnerText(QString());
        QList<qrx::html::HtmlRef<HtmlElement>> options;
        int i = 0;
        // Every child is taken without a filter, so i is both the list position and the position
        // of the hit below the root. Skipping a node here without counting it would make later
        // entries open the wrong hit.
        for (DomNode c = root.firstChild(); !c.isNull() && i < MaxListedResults; c = c.nextSibling(), ++i) {
            const DomElement hit = c.toElement();
            // A hit in a document is labelled with the document's name, any other with its file
            // path.
            const QString where = hit.getAttribute(QStringLiteral("type")) == QLatin1String("document")
                                      ? hit.getAttribute(QStringLiteral("docName"))
                                      : hit.getAttribute(QStringLiteral("filepath"));
            const qrx::html::HtmlRef<HtmlElement> option =
                m_state.taskPaneDocument->createElement(QStringLiteral("OPTION"));
            option->setText(where + QStringLiteral(" - ") + hit.getAttribute(QStringLiteral("XPath")));
            option->setValue(QString::number(i));
            options.append(option);
        }
        list->addOptions(options);
    }
    if (showSection)
        Show("paneSeaRes", visible);
}

// ---- the result list

void SearchPane::OnResultListEvent(ListEvent event)
{
    const int index = m_state.EntryToActOn(TaskPaneList::Results, event);
    if (index >= 0)
        OpenSearchResult(index);
}

void SearchPane::OpenSearchResult(int index)
{
    // The list still shows the last run while the store fills with this one.
    if (index < 0 || RefusedWhileSearching())
        return;
    const HtmlElement* list = El("seaResSel");
    const HtmlElement* entry = list ? list->options().item(index) : nullptr;
    if (!entry)
        return;
    bool numeric = false;
    const int hitIndex = entry->value().toInt(&numeric);
    // toInt gives 0 for text that is no number, so without this test such an entry would open the
    // first hit.
    if (!numeric)
        return;
    DomElement hit;
    m_window.ReportCommandResult(Stores().JumpToSearchResult(hitIndex, hit));
}

void SearchPane::NavigateTo(int index)
{
    HtmlElement* list = El("seaResSel");
    if (!list)
        return;
    // Setting the index from code raises no change event on an HTML list, so the hit is opened
    // explicitly afterwards.
    list->setSelectedIndex(index);
    OpenSearchResult(index);
}

void SearchPane::ShowFirstSearchResult()
{
    const HtmlElement* list = El("seaResSel");
    if (!m_window.GetActiveDocument() || !list)
        return;
    if (list->options().length() > 0)
        NavigateTo(0);
}

void SearchPane::ShowPreviousSearchResult()
{
    const HtmlElement* list = El("seaResSel");
    if (!m_window.GetActiveDocument() || !list)
        return;
    const int i = list->selectedIndex() - 1;
    // There is no wrap-around: from entry 0 the target is -1 and nothing happens, and the same
    // holds when nothing is selected.
    if (list->options().length() > 0 && list->selectedIndex() >= 0 && i >= 0)
        NavigateTo(i);
}

void SearchPane::ShowNextSearchResult()
{
    const HtmlElement* list = El("seaResSel");
    if (!m_window.GetActiveDocument() || !list)
        return;
    const int c = list->options().length();
    // With nothing selected the walk starts at entry 0. In a list of 5 with entry 4 selected, i is
    // 5 and the step is dropped.
    const int i = list->selectedIndex() < 0 ? 0 : list->selectedIndex() + 1;
    if (c > 0 && i < c)
        NavigateTo(i);
}

void SearchPane::ShowLastSearchResult()
{
    const HtmlElement* list = El("seaResSel");
    if (!m_window.GetActiveDocument() || !list)
        return;
    // This is the last entry listed, not the last hit found: for 250 hits it is entry 199. An
    // empty list gives -1 and does nothing.
    const int i = list->options().length() - 1;
    if (i >= 0)
        NavigateTo(i);
}
