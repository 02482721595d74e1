// The commands that change the document around the selected node: delete,
// move, copy, and insert text, CDATA, comments, elements and attributes. Each
// runs undoable commands through the document and then puts the selection
// where the user expects it.
#include "view/frmView.h"

#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/NodeTypeTables.h"
#include "core/UiTextNames.h"
#include "document/CmdInsertNode.h"
#include "document/CmdMoveNode.h"
#include "document/CmdRemoveAttribute.h"
#include "document/CmdRemoveNode.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/ManagerEdits.h"
#include "document/XmlTools.h"
#include "platform/xml/DomError.h"

using qrx::xml::DomAttribute;
using qrx::xml::DomElement;
using qrx::xml::DomNodeType;

void frmView::SetInsertError(DomNodeType nodeType)
{
    if (Manager* m = Controller())
        m->SetInsertErrorStatus(nodeType);
}

void frmView::CancelOpenEdit()
{
    // A node selected while the form was open (automation and scripts select
    // by XPath) is what the command is meant for: the cancel must not put the
    // edited node in its place.
    const DomNode chosen = m_edit->IsOpen() ? m_selectedNode : DomNode();
    // A command must never leave a form standing over a tree it changed: the
    // form goes as Cancel takes it, which also puts the selection back.
    switch (m_edit->Kind()) {
    case EditKind::Node:
        CancelNodeEdit();
        break;
    case EditKind::NewNode:
        CancelNewNode();
        break;
    case EditKind::Source:
        CancelSourceEdit();
        break;
    case EditKind::None:
        break;
    }
    if (!chosen.isNull() && m_document && m_document->Holds(chosen)) {
        ClearSelection();
        ReselectIfShown(chosen);
    }
}

void frmView::SelectShownNode(const DomNode& node)
{
    if (node.isNull() || !EnsureNodeRendered(node))
        return;
    if (HtmlElement* div = m_lazy->Links().HtmlNodeOf(node))
        SelectRenderedNode(div, node);
}

bool frmView::InsertWithUndo(const DomNode& parent, const DomNode& reference, const DomNode& node)
{
    auto command = std::make_shared<CmdInsertNode>();
    command->SetParentNode(parent);
    command->SetReferenceNode(reference);
    command->SetNewNode(node);
    return m_document->ExecuteCommand(command);
}

bool frmView::InsertionPlace(InsertPosition position, DomNode& parent, DomNode& reference) const
{
    parent = DomNode();
    reference = DomNode();
    const DomNode selected = m_selectedNode;
    switch (position) {
    case InsertPosition::Before:
        parent = selected.parentNode();
        reference = selected;
        break;
    case InsertPosition::Append:
        parent = selected.parentNode();
        break;
    case InsertPosition::LastChild:
        parent = selected;
        break;
    case InsertPosition::None:
        return false;
    }
    return !parent.isNull();
}

bool frmView::DeleteSelectedNode(DeleteMode mode)
{
    // Automation and scripts delete while a form is open: when what the form
    // edited (or was to go into) goes, the user is told, as when it goes
    // through another view.
    DomNode formNode;
    if (m_edit->Kind() == EditKind::NewNode)
        formNode = m_edit->InsertParent();
    else if (m_edit->IsOpen())
        formNode = m_edit->EditedNode();
    CancelOpenEdit();
    const bool ok = DeleteSelection(mode);
    if (!formNode.isNull() && m_document && !m_document->Holds(formNode))
        SayEditEnded();
    return ok;
}

bool frmView::DeleteSelection(DeleteMode mode)
{
    if (!m_document)
        return false;
    HtmlElement* div = m_selectedDiv.get();
    const DomNode node = m_selectedNode;
    ClearSelection();
    if (node.isNull())
        return false;

    if (node.nodeType() == DomNodeType::Attribute) {
        HtmlElement* neighbourDiv = nullptr;
        DomNode neighbour;
        AdjacentRenderedSibling(div, neighbourDiv, neighbour);
        DomNode owner = div ? OwnerElementOfAttributeHtml(div) : DomNode();
        if (owner.isNull())
            owner = DocumentGlobals::Tools().GetParentElement(node);
        auto command = std::make_shared<CmdRemoveAttribute>();
        command->OldAttribute = node.toAttribute();
        command->ElementNode = owner.toElement();
        const bool ok = m_document->ExecuteCommand(command);
        if (command->RemovedInPlace()) {
            SelectShownNode(neighbour.isNull() ? owner : neighbour);
        } else {
            // The element was rebuilt without the declaration: its attributes
            // are new nodes, found again by name.
            const DomElement rebuilt = command->ElementNode;
            DomNode next;
            if (!neighbour.isNull() && !rebuilt.isNull())
                next = rebuilt.getAttributeNode(neighbour.nodeName());
            SelectShownNode(next.isNull() ? DomNode(rebuilt) : next);
        }
        return ok;
    }

    const bool siblingRun = mode == DeleteMode::FollowingSiblings || mode == DeleteMode::PrecedingSiblings;
    const DomNode next = XmlTools::GetNodeAfterRemoval(node, siblingRun ? XmlTools::AfterRemoval::Parent
                                                                        : XmlTools::AfterRemoval::NextFirst);
    auto command = std::make_shared<CmdRemoveNode>();
    command->SetTargetNode(node);
    command->SetMode(int(mode));
    const bool ok = m_document->ExecuteCommand(command);
    SelectShownNode(next);
    return ok;
}

frmView::DomNode frmView::TakeNodeToMoveOrCopy(MoveCode code, MoveCode lastCode)
{
    CancelOpenEdit();
    const DomNode node = m_selectedNode;
    // A refused command keeps the node selected. The toolkit reads an unknown
    // code as another one: a code past the last one must not move or copy
    // anything.
    if (!m_document || node.isNull() || node.nodeType() == DomNodeType::Attribute || int(code) > int(lastCode))
        return {};
    ClearSelection();
    return node;
}

bool frmView::MoveSelectedNode(MoveCode code)
{
    const DomNode node = TakeNodeToMoveOrCopy(code, MoveCode::ParentNextElementFirstChild);
    if (node.isNull())
        return false;
    const DomNode next = code == MoveCode::BeforePrevious || code == MoveCode::AfterNext
                             ? node
                             : XmlTools::GetNodeAfterRemoval(node, XmlTools::AfterRemoval::NextFirst);
    DomNode parent, reference, first, stop;
    if (!DocumentGlobals::Tools().GetMoveTarget(node, code, parent, reference, first, stop)) {
        SelectShownNode(node);
        return false;
    }
    auto command = std::make_shared<CmdMoveNode>();
    command->SetFirstNode(first);
    if (!stop.isNull())
        command->SetStopNode(stop);
    command->SetNewParent(parent);
    if (!reference.isNull())
        command->SetReferenceNode(reference);
    const bool ok = m_document->ExecuteCommand(command);
    SelectShownNode(next);
    return ok;
}

bool frmView::CopySelectedNode(MoveCode code)
{
    const DomNode node = TakeNodeToMoveOrCopy(code, kLastCopyCode);
    if (node.isNull())
        return false;
    DomNode parent, reference;
    if (!DocumentGlobals::Tools().GetCopyTarget(node, code, parent, reference)) {
        SelectShownNode(node);
        return false;
    }
    const DomNode clone = node.cloneNode(true);
    bool ok = false;
    if (XmlTools::CanInsertNode(parent, clone))
        ok = InsertWithUndo(parent, reference, clone);
    SelectShownNode(node);
    return ok;
}

bool frmView::InsertValueNode(DomNodeType type, const QString& value, InsertPosition position)
{
    CancelOpenEdit();
    if (!m_document)
        return false;
    if (type != DomNodeType::Text && type != DomNodeType::CDataSection && type != DomNodeType::Comment)
        return false;
    const DomNode selected = m_selectedNode;
    if (selected.isNull())
        return false;
    DomNode parent, reference;
    InsertionPlace(position, parent, reference);
    // The DOM refuses what cannot be written back: "]]>" in a CDATA section,
    // "--" or a final "-" in a comment, characters XML does not allow.
    DomNode node;
    qrx::xml::DomDocument dom = m_document->DomDocument();
    try {
        if (type == DomNodeType::Text)
            node = dom.createTextNode(value);
        else if (type == DomNodeType::CDataSection)
            node = dom.createCDATASection(value);
        else
            node = dom.createComment(value);
    } catch (const qrx::xml::DomError&) {
        SetStatus(false, UiTextId::TextContainsSomeForbiddenCharacters);
        return false;
    }
    if (!XmlTools::CanInsertNode(parent, node)) {
        SetInsertError(type);
        return false;
    }
    const bool ok = InsertWithUndo(parent, reference, node);
    ClearSelection();
    SelectShownNode(selected);
    return ok;
}

bool frmView::InsertElementNode(const QString& qualifiedName, InsertPosition position)
{
    CancelOpenEdit();
    if (!m_document)
        return false;
    const DomNode selected = m_selectedNode;
    if (selected.isNull())
        return false;
    DomNode parent, reference;
    InsertionPlace(position, parent, reference);
    if (!XmlTools::IsQName(qualifiedName))
        return false;
    const DomElement element = DocumentGlobals::Tools().CreateElementInScope(parent, qualifiedName, false);
    if (element.isNull())
        return false;
    if (!XmlTools::CanInsertNode(parent, element)) {
        SetInsertError(DomNodeType::Element);
        return false;
    }
    const bool ok = InsertWithUndo(parent, reference, element);
    ClearSelection();
    SelectShownNode(selected);
    return ok;
}

bool frmView::InsertAttributeNode(const QString& qualifiedName, const QString& value)
{
    CancelOpenEdit();
    if (!m_document)
        return false;
    const DomNode selected = m_selectedNode;
    if (selected.isNull())
        return false;
    // A name the DOM cannot take is a naming fault, not a misplaced node.
    if (!XmlTools::IsQName(qualifiedName)) {
        SetStatus(false, UiTextId::NameContainsSomeForbiddenCharacters);
        return false;
    }
    HtmlElement* div = m_selectedDiv.get();
    DomElement knownOwner;
    if (selected.nodeType() == DomNodeType::Attribute && div)
        knownOwner = OwnerElementOfAttributeHtml(div).toElement();
    DomElement element = DocumentGlobals::Tools().GetOwnerElement(selected, knownOwner);
    if (element.isNull())
        return false;
    // A prefix nothing declares would be refused without a word.
    XmlTools& tools = DocumentGlobals::Tools();
    QString uri;
    if (tools.AnalyzeName(qualifiedName) && !XmlTools::LookupNamespaceUri(element, tools.NodeNamePrefix, uri)) {
        SetStatus(false, UiTextId::DuplicateAttributeNameOrUndefinedNamespace);
        return false;
    }
    QString name = qualifiedName;
    QString prefix, localName, namespaceUri;
    const bool ok =
        ManagerEdits::SetAttributeWithUndo(m_document.get(), element, 0, name, prefix, localName, namespaceUri, value);
    ClearSelection();
    // A namespace declaration rebuilds the element: the selection moves to
    // the rebuilt element, or to its attribute of the same name.
    DomNode reselect = selected;
    // (a rebuilt element's old self, or its old attributes, are not in it)
    if ((!m_document || !m_document->Holds(selected)) && !element.isNull()) {
        reselect = element;
        if (selected.nodeType() == DomNodeType::Attribute) {
            if (const DomAttribute same = element.getAttributeNode(selected.nodeName()); !same.isNull())
                reselect = same;
        }
    }
    SelectShownNode(reselect);
    return ok;
}

bool frmView::IsInsertAllowedBeside(const DomNode& selected, DomNodeType nodeType) const
{
    if (selected.isNull())
        return false;
    if (selected.nodeType() == DomNodeType::Attribute)
        return nodeType == DomNodeType::Attribute;
    return XmlTools::CanInsertNodeType(selected.parentNode(), nodeType);
}
