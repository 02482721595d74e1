/*
 * Edits the operations of a procedure in the task pane and runs the procedure on the selected
 * node. An operation is an XML element in the shared ManagerTools store; its "method" attribute
 * gives a kind, and the kind decides which page section is shown and which attributes are loaded
 * and saved. m_state.currentProcedureId and currentOperationIndex name the element the form
 * belongs to. The form has to be saved before either changes, and the index must follow when
 * operations are inserted, removed or moved, or typed text would land in another operation.
 */
#include "taskpane/OperationEditor.h"

#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/UiTextNames.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/XmlTools.h"
#include "platform/codes/CodeRange.h"
#include "platform/html/HtmlDocument.h"
#include "taskpane/TaskPaneWindowServices.h"
#include "tools/ManagerTools.h"
#include "tools/SearchEngine.h"

using qrx::html::HtmlElement;
using qrx::xml::DomElement;
using qrx::xml::DomNode;
using qrx::xml::DomNodeType;

// The values are the numbers the store returns for a method and also the indexes into kPaneIds, so
// the order cannot change on its own. Break has to stay last: it is the upper bound in KindOf and
// in the size check.
enum class OperationEditor::Kind {
    Remove = 0,
    Copy,
    Substitute,
    ReplaceRegExp,
    SetAttribute,
    AddElement,
    AddText,
    Case,
    TextFilter,
    Break
};

namespace {

using Kind = OperationEditor::Kind;

// Indexed by Kind: entry 0 is the section for Remove, entry 9 the one for Break.
constexpr const char* kPaneIds[] = {"paneOpeRmvNd",   "paneOpeCopy",   "paneOpeSubstitute", "paneOpeRplcReg",
                                    "paneOpeSetAtt",  "paneOpeAddElm", "paneOpeAddTxt",     "paneOpeCase",
                                    "paneOpeTxtFltr", "paneOpeBreak"};

ManagerTools& Stores()
{
    return ManagerTools::Shared();
}
XmlTools& Tools()
{
    return DocumentGlobals::Tools();
}

// Checks the count alone, 10 sections for Break = 9 plus one; a wrong order would still compile.
static_assert(std::size(kPaneIds) == size_t(Kind::Break) + 1, "one section per kind");

// The store's number of a kind; none for a method the store does not know.
std::optional<Kind> KindOf(int number)
{
    return qrx::CodeInRange<Kind::Remove, Kind::Break>(number);
}

// A text attribute of the field map: its box and its default.
struct TextField
{
    Kind kind;
    const char* box;
    const char* attribute;
};
// Read by both LoadFields and SaveOperationForm, so a row added here is loaded and saved without
// further code. The same attribute may appear under several kinds, as "pattern" does, because rows
// are picked by kind first.
constexpr TextField kTextFields[] = {
    {Kind::Substitute, "opeSubstitutePat", "pattern"},      {Kind::Substitute, "opeSubstituteRep", "replace"},
    {Kind::ReplaceRegExp, "opeRplcRegPat", "pattern"},      {Kind::ReplaceRegExp, "opeRplcRegRep", "replace"},
    {Kind::SetAttribute, "proOpeSetAttNamTxt", "nodeName"}, {Kind::SetAttribute, "proOpeSetAttValTxt", "nodeValue"},
    {Kind::AddElement, "proOpeAddElmTxt", "nodeName"},      {Kind::AddElement, "proOpeAddElmNsTxt", "ns"},
    {Kind::AddElement, "proOpeAddElmNamTxt", "attName"},    {Kind::AddElement, "proOpeAddElmValTxt", "attValue"},
    {Kind::AddText, "proOpeAddTxtXPathTxt", "matchNode"},   {Kind::AddText, "proOpeAddTxtTxt", "nodeValue"},
};

// A check box of the field map and its default.
struct FlagField
{
    Kind kind;
    const char* box;
    const char* attribute;
    bool defaultValue;
};
// LoadFields sets the boxes of the operation's kind from these rows. The default belongs to the
// row, not to the attribute name.
constexpr FlagField kFlagFields[] = {
    {Kind::Remove, "opeRmvDescendant", "descendant", true}, {Kind::Copy, "opeCopyRmv", "move", false},
    {Kind::Copy, "opeCopyChildren", "descendant", true},    {Kind::Substitute, "opeSubstituteW", "word", false},
    {Kind::Substitute, "opeSubstituteIC", "IC", true},      {Kind::ReplaceRegExp, "opeRplcRegG", "global", false},
    {Kind::ReplaceRegExp, "opeRplcRegIC", "IC", true},      {Kind::ReplaceRegExp, "opeRplcRegMltLn", "multiline", true},
};

// Kinds that can work on a node's name or its value; for these ShowOperation shows the section
// "paneOpeApplyTo".
bool UsesApplyTo(Kind k)
{
    return k == Kind::Substitute || k == Kind::ReplaceRegExp || k == Kind::Case;
}
// Kinds that place a node somewhere, and so use the "addNodeLocation" attribute and its drop-down.
bool UsesLocation(Kind k)
{
    return k == Kind::Copy || k == Kind::AddElement || k == Kind::AddText;
}

} // namespace

// ---- page helpers

HtmlElement* OperationEditor::El(const char* id) const
{
    // Gives null for an element the page does not have; the helpers below then do nothing, or
    // answer with an empty text or false.
    return m_state.Element(QLatin1String(id));
}

void OperationEditor::Show(const char* id, bool shown) const
{
    if (HtmlElement* e = El(id))
        e->style().setDisplay(shown ? QStringLiteral("block") : QStringLiteral("none"));
}

QString OperationEditor::Value(const char* id) const
{
    const HtmlElement* e = El(id);
    return e ? e->value() : QString();
}

void OperationEditor::SetValue(const char* id, const QString& value) const
{
    if (HtmlElement* e = El(id))
        e->setValue(value);
}

void OperationEditor::Check(const char* id, bool on) const
{
    if (HtmlElement* e = El(id))
        e->setChecked(on);
}

bool OperationEditor::Checked(const char* id) const
{
    const HtmlElement* e = El(id);
    return e && e->checked();
}

QString OperationEditor::OperationPaneId(Kind kind)
{
    return QLatin1String(kPaneIds[size_t(kind)]);
}

// ---- showing and storing

void OperationEditor::ShowOperation(const QString& procedureId, int index)
{
    // What was typed goes to the operation shown so far, also when nothing
    // is shown next.
    SaveOperationForm();
    // The save above used the procedure and index in m_state, so a caller must not change them to
    // the new operation beforehand. procedureId serves for the lookup here and is not stored in
    // m_state.
    const DomNode node = Stores().GetOperation(procedureId, index);
    if (node.isNull() || node.nodeType() != DomNodeType::Element) {
        // With -1 SaveOperationForm returns early, so the hidden form is not written anywhere.
        m_state.currentOperationIndex = -1;
        Show("paneOperation", false);
    } else {
        Show("paneOperation", true);
        if (HtmlElement* list = El("proCurOpeSel"))
            list->setSelectedIndex(index);
        m_state.currentOperationIndex = index;
        DomElement operation = node.toElement();
        const QString method =
            Tools().GetAttrString(operation, QStringLiteral("method"), QStringLiteral("substitute"), true);
        const std::optional<Kind> kind = KindOf(Stores().GetOperationKind(method));
        // One section is shown and the other nine are hidden. A method without a known kind skips
        // this and gets just the node choice loaded.
        if (kind) {
            for (size_t k = 0; k < std::size(kPaneIds); ++k)
                Show(kPaneIds[k], k == size_t(*kind));
        }
        LoadNodeChoice(operation, "node", "proOpeNodeS", "proOpeNodeX", "proOpeNodeXPath");
        if (kind)
            LoadFields(operation, *kind);
        const bool applyTo = kind && UsesApplyTo(*kind);
        Show("paneOpeApplyTo", applyTo);
        if (applyTo) {
            const QString value =
                Tools().GetAttrString(operation, QStringLiteral("applyTo"), QStringLiteral("value"), true);
            // Everything but "name" counts as the value, so one of the two buttons is always set.
            Check("proOpeApplyToNam", value == QLatin1String("name"));
            Check("proOpeApplyToVal", value != QLatin1String("name"));
        }
        const bool location = kind && UsesLocation(*kind);
        Show("paneOpeAddNodLct", location);
        if (location)
            LoadDropDown(operation, "addNodeLocation", "append", "proOpeAddNodLctSel");
    }
    // Makes the page lay the editor out again.
    if (m_state.taskPaneDocument) {
        if (HtmlElement* body = m_state.taskPaneDocument->body()) {
            const int top = body->scrollTop();
            // Scrolling one pixel up and back leaves the position as it was, for example 40, 39,
            // 40. At the top there is no room for the step up, so it is left out.
            if (top > 0) {
                body->setScrollTop(top - 1);
                body->setScrollTop(top);
            }
        }
    }
}

// Sets a pair of choices and its path box from one attribute: "." means the node itself, any other
// text is an XPath. NodeChoice is the way back.
void OperationEditor::LoadNodeChoice(DomElement operation, const char* attribute, const char* self, const char* other,
                                     const char* box)
{
    const QString value = Tools().GetAttrString(operation, QLatin1String(attribute), QStringLiteral("."), true);
    Check(other, value != QLatin1String("."));
    Check(self, value == QLatin1String("."));
    SetValue(box, value);
}

void OperationEditor::LoadDropDown(DomElement operation, const char* attribute, const char* defaultValue,
                                   const char* id)
{
    const QString value = Tools().GetAttrString(operation, QLatin1String(attribute), QLatin1String(defaultValue), true);
    HtmlElement* list = El(id);
    if (!list)
        return;
    // Stays -1 when no option has the stored value, which leaves the list without a selection
    // instead of showing a wrong entry.
    int found = -1;
    for (int i = 0; i < list->options().length() && found < 0; ++i)
        if (list->options().item(i)->value() == value)
            found = i;
    list->setSelectedIndex(found);
}

// Fills the controls of one kind: first the rows of the two tables, then what does not fit a plain
// box, such as node choices, button groups and drop-downs.
void OperationEditor::LoadFields(DomElement operation, Kind k)
{
    XmlTools& tools = Tools();
    for (const TextField& f : kTextFields)
        if (f.kind == k)
            SetValue(f.box, tools.GetAttrString(operation, QLatin1String(f.attribute), QString(), true));
    for (const FlagField& f : kFlagFields) {
        if (f.kind != k)
            continue;
        // A missing value or one that is no Boolean gets the default written.
        Check(f.box, tools.GetAttrBoolean(operation, QLatin1String(f.attribute), f.defaultValue));
    }
    switch (k) {
    case Kind::Copy:
        LoadNodeChoice(operation, "dest", "opeCopyS", "opeCopyX", "opeCopyXPath");
        break;
    case Kind::ReplaceRegExp: {
        LoadNodeChoice(operation, "matchNode", "opeRplcRegNodeS", "opeRplcRegNodeX", "opeRplcRegNodeXPath");
        const QString applyTo =
            tools.GetAttrString(operation, QStringLiteral("matchApplyTo"), QStringLiteral("value"), true);
        Check("opeRplcRegApplyToNam", applyTo == QLatin1String("name"));
        Check("opeRplcRegApplyToVal", applyTo != QLatin1String("name"));
        break;
    }
    case Kind::AddText: {
        const QString source = tools.GetAttrString(operation, QStringLiteral("source"), QStringLiteral("self"), true);
        Check("proOpeAddTxtT", source == QLatin1String("literal"));
        Check("proOpeAddTxtX", source == QLatin1String("xpath"));
        // An unknown source falls back to "self", so exactly one of the three buttons is set.
        Check("proOpeAddTxtS", source != QLatin1String("literal") && source != QLatin1String("xpath"));
        break;
    }
    case Kind::Case:
        LoadDropDown(operation, "type", "lower", "proOpeCaseSel");
        break;
    case Kind::TextFilter:
        LoadDropDown(operation, "type", "spctrim", "proOpeTxtFltrSel");
        break;
    default:
        break;
    }
}

// The box may still hold an XPath while "self" is checked; the check wins and "." is stored.
QString OperationEditor::NodeChoice(const char* self, const char* box) const
{
    return Checked(self) ? QStringLiteral(".") : Value(box);
}

void OperationEditor::SaveDropDown(DomElement operation, const char* attribute, const char* id)
{
    const HtmlElement* list = El(id);
    const HtmlElement* entry = list ? list->options().item(list->selectedIndex()) : nullptr;
    // With no entry selected the attribute keeps its old value, so a stored value the list could
    // not show is not lost.
    if (entry)
        operation.setAttribute(QLatin1String(attribute), entry->value());
}

// Writes the form into the operation named by currentProcedureId and currentOperationIndex. It
// does nothing when no operation is shown or the store no longer has it, so it can be called
// before any change of selection.
void OperationEditor::SaveOperationForm()
{
    if (Stores().GetProcedure(m_state.currentProcedureId).isNull() || m_state.currentOperationIndex < 0)
        return;
    const DomNode node = Stores().GetOperation(m_state.currentProcedureId, m_state.currentOperationIndex);
    if (node.isNull() || node.nodeType() != DomNodeType::Element)
        return;
    DomElement operation = node.toElement();
    // The kind comes from the stored element, not from the page, so the boxes read are those of
    // the operation's own section.
    const QString method =
        Tools().GetAttrString(operation, QStringLiteral("method"), QStringLiteral("substitute"), true);
    const std::optional<Kind> kind = KindOf(Stores().GetOperationKind(method));
    // Stored before the kind is tested, because operations of every kind have a node, also those
    // whose method is unknown.
    operation.setAttribute(QStringLiteral("node"), NodeChoice("proOpeNodeS", "proOpeNodeXPath"));
    if (!kind)
        return;
    const Kind k = *kind;
    for (const TextField& f : kTextFields)
        if (f.kind == k)
            operation.setAttribute(QLatin1String(f.attribute), Value(f.box));
    switch (k) {
    case Kind::Copy:
        operation.setAttribute(QStringLiteral("dest"), NodeChoice("opeCopyS", "opeCopyXPath"));
        break;
    case Kind::ReplaceRegExp:
        operation.setAttribute(QStringLiteral("matchNode"), NodeChoice("opeRplcRegNodeS", "opeRplcRegNodeXPath"));
        break;
    case Kind::Case:
        SaveDropDown(operation, "type", "proOpeCaseSel");
        break;
    case Kind::TextFilter:
        SaveDropDown(operation, "type", "proOpeTxtFltrSel");
        break;
    default:
        break;
    }
    if (UsesLocation(k))
        SaveDropDown(operation, "addNodeLocation", "proOpeAddNodLctSel");
}

// ---- the operation list

void OperationEditor::OnOperationListEvent(ListEvent event)
{
    // A negative index means there is nothing to act on for this event.
    const int index = m_state.EntryToActOn(TaskPaneList::Operations, event);
    if (index >= 0 && !m_state.currentProcedureId.isEmpty())
        ShowOperation(m_state.currentProcedureId, index);
}

// Adds an operation with the chosen method, before the selected entry when insert is set and at
// the end otherwise, then shows it. Store and list are changed at the same position, since a list
// index is used as the operation's index in the store.
void OperationEditor::AddOperation(bool insert)
{
    HtmlElement* methods = El("proOpeMthSel");
    HtmlElement* list = El("proCurOpeSel");
    const HtmlElement* method = methods ? methods->options().item(methods->selectedIndex()) : nullptr;
    if (m_state.currentProcedureId.isEmpty() || !method || !list || !m_state.taskPaneDocument)
        return;
    // -1 stands for the end; inserting with nothing selected therefore appends as well.
    int i = insert ? list->selectedIndex() : -1;
    Stores().InsertOperation(m_state.currentProcedureId, i, method->value());
    const qrx::html::HtmlRef<HtmlElement> entry = m_state.taskPaneDocument->createElement(QStringLiteral("OPTION"));
    entry->setText(method->text());
    entry->setValue(method->value());
    if (i < 0) {
        list->add(entry);
        i = list->options().length() - 1;
    } else {
        list->add(entry, i);
        // The operation shown so far now stands after the new one.
        if (m_state.currentOperationIndex >= i)
            ++m_state.currentOperationIndex;
    }
    // Saves the previous form first, which is why the index was moved on above: with operation 2
    // shown and an insert at 1, the text has to go to operation 3.
    ShowOperation(m_state.currentProcedureId, i);
}

void OperationEditor::RemoveCurrentOperation()
{
    HtmlElement* list = El("proCurOpeSel");
    const int s = list ? list->selectedIndex() : -1;
    if (m_state.currentProcedureId.isEmpty() || s < 0)
        return;
    Stores().RemoveOperation(m_state.currentProcedureId, s);
    list->remove(s);
    // The entry that moved up takes the selection, or the new last one: removing index 2 of three
    // entries gives 1. An emptied list gives -1.
    int t = s;
    if (t >= list->options().length())
        t = list->options().length() - 1;
    // Must come before ShowOperation, whose save would otherwise write the removed operation's
    // text into the one that now has its index.
    m_state.currentOperationIndex = -1;
    ShowOperation(m_state.currentProcedureId, t);
}

// Moves the selected operation by one place, or to the first or last place with toEnd, in the
// store and in the list alike. A move past either end is ignored.
void OperationEditor::MoveCurrentOperation(bool toEnd, bool upward)
{
    HtmlElement* list = El("proCurOpeSel");
    if (m_state.currentProcedureId.isEmpty() || !list || !m_state.taskPaneDocument)
        return;
    const int count = list->options().length();
    const int s = list->selectedIndex();
    if (count < 2 || s < 0 || (upward && s == 0) || (!upward && s == count - 1))
        return;
    // The editor's text goes with the operation it belongs to.
    SaveOperationForm();
    // The position after the move. With four entries and index 1 selected, down gives 2, down to
    // the end 3, and up gives 0.
    const int n = upward ? (toEnd ? 0 : s - 1) : (toEnd ? count - 1 : s + 1);
    // The store puts it before the operation at the target once it has been
    // taken out, so the target is its new position; -1 for the end.
    const int target = n == count - 1 ? -1 : n;
    Stores().MoveOperation(m_state.currentProcedureId, s, target);
    const HtmlElement* moved = list->options().item(s);
    // Text and value are copied before the entry is removed, because a new option is built from
    // them.
    const QString text = moved->text();
    const QString value = moved->value();
    list->remove(s);
    const qrx::html::HtmlRef<HtmlElement> entry = m_state.taskPaneDocument->createElement(QStringLiteral("OPTION"));
    entry->setText(text);
    entry->setValue(value);
    list->add(entry, n == count - 1 ? -1 : n);
    list->setSelectedIndex(n);
    // The form already shows this operation, so adjusting the index is enough and nothing is
    // loaded again.
    m_state.currentOperationIndex = n;
}

// ---- Execute

void OperationEditor::ExecuteCurrentProcedure()
{
    const std::shared_ptr<Document> document = m_window.GetActiveDocument();
    if (!document || Stores().GetProcedure(m_state.currentProcedureId).isNull())
        return;
    // A search walking the documents must not meet them edited under it.
    if (Stores().Search().SearchRunning()) {
        m_window.SetStatusText(UiText(UiTextId::ASearchIsRunningWaitUntil));
        return;
    }
    // The run works on the stored procedure, so text still in the form has to be stored first.
    SaveOperationForm();
    // Path and node are both taken before the selection is cleared, as they are read from it.
    // Without a node the method returns with the selection intact.
    const QString path = m_window.ActiveViewSelectedNodePath();
    const DomNode node = m_window.GetViewNode(QString(), false, RelativeStep::Hit);
    if (node.isNull())
        return;
    m_window.ClearActiveViewSelection();
    Stores().RunProcedureOnNode(m_state.currentProcedureId, node, *document);
    // The selection is set again by path after the run; with an empty path the view stays without
    // one.
    if (!path.isEmpty())
        m_window.SelectActiveViewNode(path);
    Manager& m = *GlobalModule::gManager;
    m_window.ReportCommandResult(m.StatusOk());
}
