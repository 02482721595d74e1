/*
 * Maintains procedures, which are ordered lists of operations in the tools store, and runs them on
 * a node. Edits that add or move something end in NormalizeProcedure, which supplies a missing id,
 * operations element and operation parameters, while lookups go through GetProcedure. To run one,
 * RunProcedureOnNode selects its operations as the current ones, hands them to the interpreter
 * through ApplyProcedureOperations and turns new problems into the manager's status. The current
 * selection is shared state, so it is cleared before and after a run.
 */
#include "tools/ManagerTools.h"

#include "core/Manager.h"
#include "document/Document.h"
#include "document/DocumentHold.h"
#include "document/XmlTools.h"
#include "tools/ProcedureInterpreter.h"

#include <initializer_list>

using namespace qrx::xml;

namespace {

const QString kProcedure = QStringLiteral("procedure");
const QString kOperations = QStringLiteral("operations");
const QString kOperation = QStringLiteral("operation");
const QString kMethod = QStringLiteral("method");
const QString kId = QStringLiteral("id");
const QString kName = QStringLiteral("name");
const QString kKeywords = QStringLiteral("keywords");

struct Parameter
{
    const char* name;
    const char* value;
};

// An initializer_list does not own its elements. The lists in kDefaults are initialised in place,
// so their arrays live as long as the table; an entry filled from a local list would be left
// pointing at dead storage.
struct MethodDefaults
{
    const char* method;
    std::initializer_list<Parameter> parameters;
};

// What normalisation writes for each missing parameter, by exact method
// name. "textFilter" and any method not listed get none.
const MethodDefaults kDefaults[] = {
    {"remove", {{"node", "."}, {"descendant", "True"}}},
    {"copy", {{"node", "."}, {"dest", "."}, {"addNodeLocation", "append"}, {"move", "False"}, {"descendant", "True"}}},
    {"substitute",
     {{"node", "."}, {"applyTo", "value"}, {"pattern", ""}, {"replace", ""}, {"IC", "True"}, {"word", "True"}}},
    {"replaceRegExp",
     {{"node", "."},
      {"applyTo", "value"},
      {"matchNode", "."},
      {"matchApplyTo", "value"},
      {"pattern", ""},
      {"replace", ""},
      {"IC", "True"},
      {"global", "True"},
      {"multiline", "True"}}},
    {"setAttribute", {{"node", "."}, {"nodeName", ""}, {"nodeValue", ""}}},
    {"addElement",
     {{"node", "."}, {"nodeName", ""}, {"addNodeLocation", "append"}, {"ns", ""}, {"attName", ""}, {"attValue", ""}}},
    {"addText", {{"node", "."}, {"nodeValue", ""}, {"addNodeLocation", "append"}}},
    {"case", {{"node", "."}, {"applyTo", "value"}, {"type", "lower"}}},
    {"break", {{"node", "."}}},
};

} // namespace

ManagerTools::DomElement ManagerTools::ProceduresElement()
{
    return ChildElement(StoreRoot(m_manager.ToolsStore(), QStringLiteral("tools")), QStringLiteral("procedures"), true);
}

// Passes false where ProceduresElement passes true, so that merely looking up an id does not add a
// "procedures" element to the store.
ManagerTools::DomElement ManagerTools::GetProcedure(const QString& id)
{
    const DomElement root = m_manager.ToolsStore().documentElement();
    return FindChildById(ChildElement(root, QStringLiteral("procedures"), false), kProcedure, id);
}

ManagerTools::DomElement ManagerTools::GetOperationsElement(const QString& id)
{
    return ChildElement(GetProcedure(id), kOperations, true);
}

ManagerTools::DomNode ManagerTools::GetOperation(const QString& id, int index)
{
    if (index < 0)
        return {};
    return ChildNodeAt(GetOperationsElement(id), index);
}

void ManagerTools::SetOperationAttribute(const QString& id, int index, const QString& attribute, const QString& value)
{
    const DomNode operation = GetOperation(id, index);
    // The child at that position need not be an element, so the type is checked before attributes
    // are written.
    if (operation.isNull() || operation.nodeType() != DomNodeType::Element)
        return;
    DomElement e = operation.toElement();
    Tools().SetAttribute(e, attribute, value);
}

QString ManagerTools::AddProcedure(const QString& name, const QString& keywords)
{
    DomElement procedure = AppendNewElement(ProceduresElement(), kProcedure);
    if (procedure.isNull())
        return QString();
    XmlTools& tools = Tools();
    tools.SetAttribute(procedure, kName, name);
    tools.SetAttribute(procedure, kKeywords, keywords);
    return NormalizeProcedure(procedure);
}

// Can be run repeatedly on the same procedure: an id that is present is kept, and only missing
// attributes are written. The returned id is how AddProcedure learns the one given to its new
// element.
QString ManagerTools::NormalizeProcedure(DomElement procedure)
{
    if (procedure.isNull())
        return QString();
    XmlTools& tools = Tools();
    tools.GetAttrString(procedure, kName, QString(), true);
    tools.GetAttrString(procedure, kKeywords, QString(), true);
    QString id = procedure.getAttribute(kId);
    if (id.isEmpty()) {
        id = NewProcedureId();
        tools.SetAttribute(procedure, kId, id);
    }
    NormalizeOperations(ChildElement(procedure, kOperations, true));
    return id;
}

void ManagerTools::NormalizeOperations(const DomElement& operations)
{
    XmlTools& tools = Tools();
    for (DomNode c = operations.isNull() ? DomNode() : operations.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (!IsElementNamed(c, kOperation))
            continue;
        DomElement operation = c.toElement();
        // An operation without a method becomes a "substitute" and then receives that method's
        // parameters too. Values already set stay: a "case" operation with type "upper" gains node
        // "." and applyTo "value" but keeps "upper".
        const QString method = tools.GetAttrString(operation, kMethod, QStringLiteral("substitute"), true);
        for (const MethodDefaults& m : kDefaults) {
            if (method != QLatin1String(m.method))
                continue;
            for (const Parameter& p : m.parameters)
                tools.GetAttrString(operation, QString::fromLatin1(p.name), QString::fromLatin1(p.value), true);
            break;
        }
    }
}

QString ManagerTools::DuplicateProcedure(const QString& id, const QString& newName)
{
    const DomElement procedure = GetProcedure(id);
    if (procedure.isNull())
        return QString();
    DomElement copy = AppendCopy(procedure, procedure.parentNode());
    if (copy.isNull())
        return QString();
    XmlTools& tools = Tools();
    tools.SetAttribute(copy, kName, newName);
    const QString newId = NewProcedureId();
    // Without a new id the duplicate would share its source's, and edits meant for it would land
    // on whichever comes first.
    tools.SetAttribute(copy, kId, newId);
    return newId;
}

void ManagerTools::RemoveProcedure(const QString& id)
{
    const DomElement procedure = GetProcedure(id);
    if (procedure.isNull())
        return;
    // The current selection is the operations element, hence the comparison through its parent.
    // Dropping it here keeps a later run from applying the operations of a procedure that is no
    // longer in the store.
    if (!m_currentProcedure.isNull() && m_currentProcedure.parentNode() == procedure)
        m_currentProcedure = DomElement();
    Tools().RemoveChild(procedure.parentNode(), procedure);
}

void ManagerTools::InsertOperation(const QString& id, int index, const QString& method)
{
    const DomElement procedure = GetProcedure(id);
    const DomElement operations = ChildElement(procedure, kOperations, true);
    if (operations.isNull())
        return;
    XmlTools& tools = Tools();
    DomElement operation = tools.CreateElement(kOperation, QString(), false);
    if (operation.isNull())
        return;
    // The method has to be set before NormalizeProcedure runs; otherwise the new operation would
    // be taken for a "substitute" and get the wrong parameters.
    tools.SetAttribute(operation, kMethod, method);
    // A negative index gives a null reference node, which puts the operation at the end.
    const DomNode reference = index >= 0 ? ChildNodeAt(operations, index) : DomNode();
    tools.InsertNode(operations, operation, reference);
    NormalizeProcedure(procedure);
}

void ManagerTools::RemoveOperation(const QString& id, int index)
{
    const DomNode operation = GetOperation(id, index);
    if (!operation.isNull())
        Tools().RemoveChild(operation.parentNode(), operation);
}

// The target index counts positions after the removal, so it is where the operation ends up. With
// A, B, C and a move from 0 to 1, removing A leaves B, C; the reference at 1 is C, and inserting
// before it gives B, A, C.
void ManagerTools::MoveOperation(const QString& id, int from, int to)
{
    const DomElement procedure = GetProcedure(id);
    const DomNode operation = from >= 0 ? ChildNodeAt(ChildElement(procedure, kOperations, false), from) : DomNode();
    if (operation.isNull())
        return;
    XmlTools& tools = Tools();
    // Read before the removal, because a detached node no longer has a parent to go back to.
    const DomNode operations = operation.parentNode();
    if (tools.RemoveChild(operations, operation).isNull())
        return;
    const DomNode reference = to >= 0 ? ChildNodeAt(operations, to) : DomNode();
    // If inserting before the reference fails, the operation is appended instead, so that a failed
    // move does not lose it.
    if (tools.InsertNode(operations, operation, reference).isNull())
        tools.InsertNode(operations, operation, DomNode());
    NormalizeProcedure(procedure);
}

// When the set of known ids exists, it alone decides and the store is not searched. It must
// therefore contain all ids in use for as long as it is set.
bool ManagerTools::ProcedureIdTaken(const QString& id)
{
    if (m_knownProcedureIds)
        return m_knownProcedureIds->contains(id);
    return !GetProcedure(id).isNull();
}

// Ids read from a file can be ahead of the counter, so taken numbers are skipped: with the counter
// at 2 and "p3" in use, the result is "p4". Each new id joins the known set, if there is one, to
// keep that set complete.
QString ManagerTools::NewProcedureId()
{
    QString id;
    do
        id = QStringLiteral("p") + QString::number(++m_procedureCounter);
    while (ProcedureIdTaken(id));
    if (m_knownProcedureIds)
        m_knownProcedureIds->insert(id);
    return id;
}

int ManagerTools::GetOperationKind(const QString& method) const
{
    return m_manager.GetOperationKind(method);
}

QString ManagerTools::GetOperationDisplayName(const QString& method) const
{
    return m_manager.GetOperationDisplayName(method);
}

const QList<QPair<QString, QString>>& ManagerTools::OperationDisplayNames() const
{
    return m_manager.OperationDisplayNames();
}

// An unknown id leaves the previous selection in place. Callers that must not run an older
// procedure by mistake have to clear the selection first, as RunProcedureOnNode does.
void ManagerTools::SetCurrentProcedure(const QString& id)
{
    const DomElement procedure = GetProcedure(id);
    if (!procedure.isNull())
        m_currentProcedure = ChildElement(procedure, kOperations, true);
}

void ManagerTools::MarkModifiedAndRefresh(Document& document)
{
    document.MarkModified();
    document.RefreshAllViews();
}

// The document is passed on only when isDocument is set; otherwise the interpreter gets a null
// pointer and works on the node alone.
bool ManagerTools::ApplyProcedureOperations(DomNode& node, bool isDocument, Document* document)
{
    return m_interpreter->Apply(m_currentProcedure, node, isDocument ? document : nullptr);
}

void ManagerTools::RunProcedureOnNode(const QString& id, DomNode node, Document& document)
{
    m_manager.ClearStatus();
    // Its watched selections let events run, and its steps are one action:
    // nothing else changes the document (an open form commits nothing) meanwhile.
    const DocumentHold hold(document.weak_from_this().lock());
    // A search that runs meanwhile keeps its own problems.
    const qsizetype known = m_interpreter->Problems().size();
    ClearCurrentProcedure();
    SetCurrentProcedure(id);
    // Operations that changed nothing (a refused replacement) leave the
    // document as unchanged as it was.
    if (ApplyProcedureOperations(node, true, &document))
        MarkModifiedAndRefresh(document);
    ClearCurrentProcedure();
    // Only problems added during this run are reported. If the list held two entries before and
    // holds five now, the last three are joined with spaces into one status message; with none
    // added, the status stays as it is.
    const QStringList problems = m_interpreter->Problems().mid(known);
    if (!problems.isEmpty()) {
        m_manager.SetStatusOk(false);
        m_manager.SetStatusMessage(problems.join(QLatin1Char(' ')));
    }
}
