/*
 * Drives the page elements that list the stored procedures and show the current one. A list event
 * or a button resolves to a procedure id, and ShowProcedure turns that id into a filled form and
 * an operation list, then tells m_editor which operation to show. The steps share
 * m_state.currentProcedureId: renaming, keyword changes and duplicating act on it, and
 * UpdateProcedurePane hides the pane when it is empty. The editor has to be switched before that
 * id changes.
 */
#include "taskpane/ProcedurePane.h"

#include "core/UiTextNames.h"
#include "platform/html/HtmlDocument.h"
#include "taskpane/KeywordFilter.h"
#include "taskpane/TaskPaneWindowServices.h"
#include "tools/ManagerTools.h"

using qrx::html::HtmlElement;
using qrx::xml::DomElement;
using qrx::xml::DomNode;
using qrx::xml::DomNodeType;

namespace {

ManagerTools& Stores()
{
    return ManagerTools::Shared();
}

} // namespace

void ProcedurePane::SearchProcedures()
{
    if (!m_state.taskPaneDocument)
        return;
    const HtmlElement* box = m_state.Element(QStringLiteral("proSeaKeyTxt"));
    const QList<KeywordFilter::Item> items = KeywordFilter::MatchingChildren(
        Stores().ProceduresElement(), QStringLiteral("procedure"), box ? box->value() : QString());
    ClearProcedureList();
    KeywordFilter::FillList(*m_state.taskPaneDocument, m_state.Element(QStringLiteral("proSeaResSel")), items);
}

// Clearing the inner text drops the option entries. The current procedure is left alone, so it
// stays on show even when a new search no longer lists it.
void ProcedurePane::ClearProcedureList()
{
    if (HtmlElement* list = m_state.Element(QStringLiteral("proSeaResSel")))
        list->setInnerText(QString());
}

void ProcedurePane::OnProcedureListEvent(ListEvent event)
{
    const int index = m_state.EntryToActOn(TaskPaneList::Procedures, event);
    HtmlElement* list = m_state.Element(QStringLiteral("proSeaResSel"));
    HtmlElement* entry = list && index >= 0 ? list->options().item(index) : nullptr;
    // Acting again on the entry already shown does nothing; a reload would overwrite a name or
    // keywords typed but not yet stored.
    if (entry && entry->value() != m_state.currentProcedureId)
        ShowProcedure(entry->value());
}

void ProcedurePane::ShowProcedure(const QString& id)
{
    ManagerTools& stores = Stores();
    const DomElement procedure = stores.GetProcedure(id);
    if (procedure.isNull()) {
        // The editor is stored into the operation it showed before it goes.
        m_editor.ShowOperation(id, 0);
        m_state.currentProcedureId.clear();
        UpdateProcedurePane();
        return;
    }
    ShowProcedurePane();
    const QString name = procedure.getAttribute(QStringLiteral("name"));
    const QString keywords = procedure.getAttribute(QStringLiteral("keywords"));
    if (HtmlElement* e = m_state.Element(QStringLiteral("proCurNam")))
        e->setInnerText(name);
    if (HtmlElement* e = m_state.Element(QStringLiteral("proCurNamTxt")))
        e->setValue(name);
    if (HtmlElement* e = m_state.Element(QStringLiteral("proCurKey")))
        e->setInnerText(keywords);
    if (HtmlElement* e = m_state.Element(QStringLiteral("proCurKeyTxt")))
        e->setValue(keywords);

    // A procedure without an operations child gets an empty one here, so merely showing it can
    // change the stored element.
    const DomElement operations = stores.GetOrAddChild(procedure, QStringLiteral("operations"));
    QList<KeywordFilter::Item> entries;
    for (DomNode c = operations.firstChild(); !c.isNull(); c = c.nextSibling()) {
        // Other nodes are skipped, so list positions count operation elements alone: text,
        // operation, text, operation gives entries 0 and 1.
        if (c.nodeType() != DomNodeType::Element || c.nodeName() != QLatin1String("operation"))
            continue;
        const QString method = c.toElement().getAttribute(QStringLiteral("method"));
        // The option value is the method name. Two operations with the same method share it, so
        // the position, not the value, tells them apart.
        entries.append({stores.GetOperationDisplayName(method), method});
    }
    HtmlElement* list = m_state.Element(QStringLiteral("proCurOpeSel"));
    if (list && m_state.taskPaneDocument) {
        KeywordFilter::FillList(*m_state.taskPaneDocument, list, entries);
        // Matches the index 0 handed to the editor below, so the list and the editor start on the
        // same operation.
        if (!entries.isEmpty())
            list->setSelectedIndex(0);
    }
    // Still names the procedure shown before, whose editor is stored first.
    m_editor.ShowOperation(id, entries.isEmpty() ? -1 : 0);
    m_state.currentProcedureId = id;
    UpdateProcedurePane();
}

void ProcedurePane::UpdateProcedurePane()
{
    if (m_state.currentProcedureId.isEmpty())
        ClearCurrentProcedure();
    else
        ShowProcedurePane();
}

void ProcedurePane::ShowProcedurePane()
{
    if (HtmlElement* e = m_state.Element(QStringLiteral("paneProCur")))
        e->style().setDisplay(QStringLiteral("block"));
}

void ProcedurePane::ClearCurrentProcedure()
{
    // Already empty when UpdateProcedurePane calls, but RemoveSelectedProcedure comes here with
    // the id still set.
    m_state.currentProcedureId.clear();
    for (const char* span : {"proCurNam", "proCurKey"})
        if (HtmlElement* e = m_state.Element(QLatin1String(span)))
            e->setInnerText(QString());
    for (const char* box : {"proCurNamTxt", "proCurKeyTxt"})
        if (HtmlElement* e = m_state.Element(QLatin1String(box)))
            e->setValue(QString());
    if (HtmlElement* e = m_state.Element(QStringLiteral("paneProCur")))
        e->style().setDisplay(QStringLiteral("none"));
}

void ProcedurePane::AddNewProcedure()
{
    // The name is provisional: the final one contains the id, which is known only after the
    // procedure is added. Id 7 becomes "Untitled (id:7)".
    const QString id = Stores().AddProcedure(QString(), QStringLiteral("untitled"));
    DomElement procedure = Stores().GetProcedure(id);
    if (procedure.isNull())
        return;
    procedure.setAttribute(QStringLiteral("name"), QStringLiteral("Untitled (id:") + id + QLatin1Char(')'));
    ShowProcedure(id);
}

void ProcedurePane::RenameCurrentProcedure()
{
    DomElement procedure = Stores().GetProcedure(m_state.currentProcedureId);
    const HtmlElement* box = m_state.Element(QStringLiteral("proCurNamTxt"));
    if (procedure.isNull() || !box)
        return;
    // Written straight to the element the store returned; no separate save step follows. An empty
    // name is accepted here, unlike in DuplicateCurrentProcedure.
    procedure.setAttribute(QStringLiteral("name"), box->value());
    if (HtmlElement* e = m_state.Element(QStringLiteral("proCurNam")))
        e->setInnerText(procedure.getAttribute(QStringLiteral("name")));
}

void ProcedurePane::ChangeProcedureKeywords()
{
    DomElement procedure = Stores().GetProcedure(m_state.currentProcedureId);
    const HtmlElement* box = m_state.Element(QStringLiteral("proCurKeyTxt"));
    if (procedure.isNull() || !box)
        return;
    procedure.setAttribute(QStringLiteral("keywords"), box->value());
    if (HtmlElement* e = m_state.Element(QStringLiteral("proCurKey")))
        e->setInnerText(procedure.getAttribute(QStringLiteral("keywords")));
}

void ProcedurePane::DuplicateCurrentProcedure()
{
    const HtmlElement* box = m_state.Element(QStringLiteral("proCurNamTxt"));
    // The copy takes its name from the name box, so an empty box stops the action before anything
    // is added.
    if (Stores().GetProcedure(m_state.currentProcedureId).isNull() || !box || box->value().isEmpty())
        return;
    const QString id = Stores().DuplicateProcedure(m_state.currentProcedureId, box->value());
    if (!id.isEmpty())
        ShowProcedure(id);
}

void ProcedurePane::RemoveSelectedProcedure()
{
    HtmlElement* list = m_state.Element(QStringLiteral("proSeaResSel"));
    const int index = list ? list->selectedIndex() : -1;
    HtmlElement* entry = list && index >= 0 ? list->options().item(index) : nullptr;
    // Needs a current procedure as well as a selected entry, yet what gets removed is the selected
    // entry, which need not be the current one.
    if (m_state.currentProcedureId.isEmpty() || !entry) {
        m_window.ShowOkMessage(UiTextId::SinceNoItemInTheList, UiTextId::Confirmation);
        return;
    }
    const QString id = entry->value();
    Stores().RemoveProcedure(id);
    list->remove(index);
    if (id == m_state.currentProcedureId) {
        // Its operations went with it: the editor has nothing to store into.
        m_state.currentOperationIndex = -1;
        ClearCurrentProcedure();
    }
}
