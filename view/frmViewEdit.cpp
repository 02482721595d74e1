// In-place editing: opening the forms (InPlaceEditSession builds them and
// keeps what is open) and what ends an edit: the commit that runs one
// undoable command, or the cancel that puts the node's HTML back.

#include "view/frmView.h"

#include "core/UiTextNames.h"
#include "view/ElementSiblings.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/OptionsDictionary.h"
#include "document/CmdInsertNode.h"
#include "document/CmdReplaceAttribute.h"
#include "document/CmdReplaceNode.h"
#include "document/CmdSetAttribute.h"
#include "document/CmdSetElementTypeName.h"
#include "document/CmdSetNodeValue.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/DocumentHold.h"
#include "document/XmlTools.h"
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlHost.h"
#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomElement.h"

#include <QApplication>
#include <QMenuBar>
#include <QScopedValueRollback>

using ElementSiblings::AsElement;
using qrx::xml::DomNodeType;

namespace {

// The source editor's limits in characters.
constexpr int kSourceSoftLimit = 4096;
constexpr int kSourceHardLimit = 8192;

std::optional<UiTextId> EditedTextProblem(DomNodeType type, const QString& text)
{
    return InPlaceEditSession::EditedTextProblem(type, text);
}

XmlTools& Tools()
{
    return DocumentGlobals::Tools();
}

} // namespace

// ---- forms: the session builds them

frmView::ElementRef frmView::BuildEditForm(const DomNode& node)
{
    return m_edit->BuildEditForm(node);
}

frmView::ElementRef frmView::BuildNameForm(const DomNode& node)
{
    return m_edit->BuildNameForm(node);
}

frmView::ElementRef frmView::BuildNameValueForm(const DomNode& node)
{
    return m_edit->BuildNameValueForm(node);
}

frmView::ElementRef frmView::BuildValueForm(const DomNode& node)
{
    return m_edit->BuildValueForm(node);
}

bool frmView::BuildSourceForm(const DomNode& node, ElementRef& form, int softLimit, int hardLimit)
{
    if (const std::optional<UiTextId> problem = m_edit->BuildSourceForm(node, form, softLimit, hardLimit))
        return Refuse(*problem);
    return bool(form);
}

frmView::ElementRef frmView::BuildNewNodeForm(DomNodeType nodeType, bool multiLine)
{
    return m_edit->BuildNewNodeForm(nodeType, multiLine);
}

frmView::ElementRef frmView::BuildNewNameValueForm(DomNodeType nodeType)
{
    return m_edit->BuildNewNameValueForm(nodeType);
}

bool frmView::Refuse(UiTextId uiText)
{
    SetStatus(false, uiText);
    return false;
}

// ---- opening an edit

bool frmView::BeginEdit(ModifyMode kind)
{
    if (m_selectedNode.isNull() || !m_selectedDiv)
        return Refuse(UiTextId::NoNodeIsSelected);
    const DomNode node = m_selectedNode;
    const ElementRef div = m_selectedDiv;
    // A value too long for a form stays selected as it was.
    if (kind != ModifyMode::Source && !InPlaceEditSession::FitsForm(node))
        return Refuse(UiTextId::TheValueIsTooLongTo);
    ClearSelection();
    if (kind == ModifyMode::Source)
        return BeginSourceEdit(node, div.get());
    return BeginNodeEdit(node, div.get());
}

bool frmView::BeginNodeEdit(const DomNode& node, HtmlElement* nodeDiv)
{
    if (node.isNull() || !nodeDiv)
        return false;
    const DomNodeType type = node.nodeType();
    if (type == DomNodeType::DocumentType || type == DomNodeType::Notation)
        return false;
    // A second form would leave the first one on the page with nobody to
    // take it down.
    if (!InPlaceEditSession::FitsForm(node))
        return Refuse(UiTextId::TheValueIsTooLongTo);
    if (m_edit->IsOpen())
        CancelEdit();
    const ElementRef form = BuildEditForm(node);
    HtmlElement* content = ContentSpanOf(nodeDiv);
    if (!form || !content)
        return false;
    ClearSelection();
    m_edit->OpenNode(nodeDiv, node);
    nodeDiv->replaceChild(form, content);
    FocusEditControl(FocusControlOf(nodeDiv, type));
    return true;
}

bool frmView::BeginSourceEdit(const DomNode& element, HtmlElement* nodeDiv)
{
    if (element.isNull() || element.nodeType() != DomNodeType::Element || !nodeDiv)
        return Refuse(UiTextId::PleaseSelectAnElement);
    if (m_edit->IsOpen())
        CancelEdit();
    ElementRef form;
    if (!BuildSourceForm(element, form, kSourceSoftLimit, kSourceHardLimit))
        return false;
    ClearSelection();
    m_edit->OpenSource(nodeDiv, element);
    ClearElementWrapper(nodeDiv, element);
    HtmlElement* container = m_edit->SourceContainer();
    if (!container) {
        ResetEditState();
        return false;
    }
    container->appendChild(form);
    FocusEditControl(AsElement(form->firstChild()));
    return true;
}

void frmView::ClearElementWrapper(HtmlElement* nodeDiv, const DomNode&)
{
    HtmlElement* wrapper = nodeDiv ? nodeDiv->parentElement() : nullptr;
    m_edit->SetSourceContainer(wrapper);
    if (!wrapper)
        return;
    // What the wrapper shows leaves the links with it: the cost is what was
    // shown, not the size of the element.
    while (HtmlNode* child = wrapper->firstChild()) {
        if (child->nodeType() == HtmlNode::ElementNode)
            m_lazy->Links().UnlinkShown(static_cast<HtmlElement*>(child));
        wrapper->removeChild(child);
    }
}

void frmView::FocusEditControl(HtmlElement* control)
{
    // A form opened again after a redraw is focused where it was kept.
    if (!m_edit->IsOpen() || !control || m_edit->IsReopening())
        return;
    control->focus();
    control->select();
    // The caret in the field is not enough: keys go where the window's focus
    // is. A menu bar used by its access keys (opened, left with Escape and
    // opened again) takes the focus for itself and keeps it after the item
    // ran, so letters would open menus and Escape would not reach the form.
    TakeKeyboardFocus();
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_edit->IsOpen() && qobject_cast<QMenuBar*>(QApplication::focusWidget()))
                TakeKeyboardFocus();
        },
        Qt::QueuedConnection);
}

void frmView::TakeKeyboardFocus()
{
    QWidget* page = m_web ? m_web->widget() : nullptr;
    (page ? page : this)->setFocus(Qt::OtherFocusReason);
    if (m_web)
        m_web->setFocus();
}

// ---- commit

void frmView::SyncFormValues()
{
    if (qrx::html::HtmlDocument* doc = HtmlDocument())
        doc->syncFromPage();
}

bool frmView::CommitNodeEdit()
{
    HtmlElement* div = m_edit->EditedHtml();
    const DomNode node = m_edit->EditedNode();
    if (m_edit->Kind() != EditKind::Node || !div || node.isNull())
        return false;
    if (!div->isConnected()) {
        // The form went with its node; there is nothing left to read.
        ResetEditState();
        return false;
    }
    const DomNodeType type = node.nodeType();
    switch (type) {
    case DomNodeType::Element: {
        HtmlElement* input = EditControlOf(div);
        const QString name = input ? input->value() : QString();
        if (!XmlTools::IsQName(name))
            return Refuse(UiTextId::NameContainsSomeForbiddenCharacters);
        if (!RenameEditedElement(name))
            return false;
        break;
    }
    case DomNodeType::Attribute:
        if (!CommitAttributeEdit(div, node))
            return false;
        break;
    case DomNodeType::Text:
    case DomNodeType::CDataSection:
    case DomNodeType::Comment: {
        HtmlElement* area = EditControlOf(div);
        const QString value = area ? area->value() : QString();
        if (const std::optional<UiTextId> problem = EditedTextProblem(type, value))
            return Refuse(*problem);
        if (!ApplyEditedValue(value))
            return false;
        break;
    }
    case DomNodeType::EntityReference:
    case DomNodeType::ProcessingInstruction: {
        DomNode replacement;
        if (!CreateNodeFromForm(type, div, replacement) || !ReplaceEditedNode(replacement))
            return false;
        break;
    }
    default:
        return false;
    }
    ResetEditState();
    return true;
}

bool frmView::CreateNodeFromForm(DomNodeType type, HtmlElement* div, DomNode& created)
{
    XmlTools& tools = Tools();
    if (type == DomNodeType::EntityReference) {
        HtmlElement* input = EditControlOf(div);
        const QString name = input ? input->value() : QString();
        if (!XmlTools::IsQName(name))
            return Refuse(UiTextId::NameContainsSomeForbiddenCharacters);
        return tools.CreateEntityReference(name, created);
    }
    HtmlElement* input = NameInputOf(div);
    HtmlElement* area = ValueTextAreaOf(div);
    const QString target = input ? input->value() : QString();
    const QString content = area ? area->value() : QString();
    if (!XmlTools::IsQName(target))
        return Refuse(UiTextId::NameContainsSomeForbiddenCharacters);
    // The data is stored as typed: only "?>", which would end the
    // instruction early, is refused.
    if (const std::optional<UiTextId> problem = EditedTextProblem(type, content))
        return Refuse(*problem);
    return tools.CreateProcessingInstruction(target, content, created);
}

bool frmView::CommitAttributeEdit(HtmlElement* div, const DomNode& attribute)
{
    HtmlElement* input = NameInputOf(div);
    HtmlElement* area = ValueTextAreaOf(div);
    const QString name = input ? input->value() : QString();
    const QString value = area ? area->value() : QString();
    if (!XmlTools::IsQName(name))
        return Refuse(UiTextId::ImproperAttributeName);
    if (EditedTextProblem(DomNodeType::Attribute, value))
        return Refuse(UiTextId::TextContainsSomeForbiddenCharacters);
    const qrx::xml::DomElement owner = OwnerElementOfAttributeHtml(div).toElement();
    if (owner.isNull())
        return false;
    XmlTools& tools = Tools();
    if (!tools.CheckAttributeName(owner, name, attribute.toAttribute()))
        return Refuse(UiTextId::DuplicateAttributeNameOrUndefinedNamespace);
    const bool inNamespace = tools.NameSpaceMustBeDeclared;
    const QString uri = tools.NodeNameSpaceUri;
    if (name == attribute.nodeName() && !tools.AttributeIsXmlns) {
        auto command = std::make_shared<CmdSetNodeValue>();
        command->XmlNode = attribute;
        command->XmlNodeValue = value;
        if (!ExecuteEditCommand(command))
            return false;
        ReselectIfShown(attribute);
        return true;
    }
    // A prefixed name is made in the namespace its prefix has on the owner,
    // so a renamed attribute keeps (or takes) its namespace.
    qrx::xml::DomAttribute created = tools.CreateAttribute(name, uri, inNamespace);
    if (created.isNull())
        return false;
    try {
        created.setValue(value);
    } catch (const qrx::xml::DomError& e) {
        tools.RecordDomError(e);
        return false;
    }
    auto command = std::make_shared<CmdReplaceAttribute>();
    command->ElementNode = owner;
    command->OldAttribute = attribute.toAttribute();
    command->NewAttribute = created;
    if (!ExecuteEditCommand(command))
        return false;
    ClearSelection();
    ReselectIfShown(created);
    return true;
}

bool frmView::ApplyEditedValue(const QString& value)
{
    const DomNode node = m_edit->EditedNode();
    auto command = std::make_shared<CmdSetNodeValue>();
    command->XmlNode = node;
    command->XmlNodeValue = value;
    if (!m_document || !ExecuteEditCommand(command))
        return false;
    ClearSelection();
    ReselectIfShown(node);
    return true;
}

bool frmView::RenameEditedElement(const QString& name)
{
    const DomNode element = m_edit->EditedNode();
    // The command puts a new element in the old one's place: find it again
    // by its position.
    const QString path = Tools().GetLocationPath(element, LocationPathMode::ElementPositions);
    auto command = std::make_shared<CmdSetElementTypeName>();
    command->ElementNode = element.toElement();
    command->XMLDOMNodeName = name;
    if (!m_document || !ExecuteEditCommand(command))
        return false;
    if (!path.isEmpty()) {
        ClearSelection();
        SelectNodeByXPath(path);
    }
    return true;
}

bool frmView::ReplaceEditedNode(const DomNode& replacement)
{
    if (!m_document || replacement.isNull())
        return false;
    const DomNode old = m_edit->EditedNode();
    const DomNode parent = m_edit->InsertParent();
    const DomNode next = m_edit->InsertReference();
    const DomNode previous = m_edit->PreviousSibling();
    const bool source = m_edit->Kind() == EditKind::Source;
    // The form goes and the element is shown again, so that the update of
    // the replacement finds its HTML like any other.
    if (source)
        RestoreSourceElement();
    auto command = std::make_shared<CmdReplaceNode>();
    command->SetOldNode(old);
    command->SetNewNode(replacement);
    if (!ExecuteEditCommand(command)) {
        if (source) {
            ResetEditState();
            ReselectIfShown(old);
        }
        return false;
    }
    DomNode select = replacement;
    if (replacement.nodeType() == DomNodeType::DocumentFragment) {
        // The first inserted node; an element that had no previous sibling has its
        // replacement at the parent's start, not at its former next sibling.
        DomNode first;
        if (!previous.isNull())
            first = previous.nextSibling();
        else if (!parent.isNull())
            first = parent.firstChild();
        if (!first.isNull() && first != next)
            select = first;
        else if (!next.isNull())
            select = next;
        else
            select = parent;
    }
    ClearSelection();
    ReselectIfShown(select);
    return true;
}

bool frmView::CommitSourceEdit()
{
    HtmlElement* container = m_edit->SourceContainer();
    if (m_edit->Kind() != EditKind::Source || !container)
        return false;
    if (!container->isConnected()) {
        ResetEditState();
        return false;
    }
    const DomNode parent = m_edit->InsertParent();
    HtmlElement* form = AsElement(container->firstChild());
    HtmlElement* area = form ? AsElement(form->firstChild()) : nullptr;
    const QString markup = area ? area->value() : QString();
    XmlTools& tools = Tools();
    DomNode fragment;
    // Parsed with the document's own entities (its DTD's): the form shows them as references.
    const auto& options = GlobalModule::Options();
    if (!tools.ParseFragment(markup, fragment, options.Boolean(QStringLiteral("preserveWhiteSpace")),
                             m_document ? m_document->DomDocument() : qrx::xml::DomDocument(),
                             m_document ? m_document->FilePath() : QString(),
                             options.Boolean(QStringLiteral("resolveExternals")))) {
        Manager* manager = GlobalModule::gManager.get();
        if (manager) {
            manager->SetStatusOk(false);
            manager->SetStatusMessage(tools.LastErrorDescription());
        }
        return false;
    }
    DomNode replacement = fragment;
    if (!parent.isNull() && parent.nodeType() == DomNodeType::Element) {
        tools.RemoveRedundantNamespaceDecls(fragment, parent.toElement());
    } else if (!parent.isNull() && parent.nodeType() == DomNodeType::Document) {
        // The document keeps exactly one document element: the markup must
        // hold one element and nothing else but white space between.
        DomNode only;
        for (DomNode c = fragment.firstChild(); !c.isNull(); c = c.nextSibling()) {
            const bool blank = c.nodeType() == DomNodeType::Text && c.nodeValue().trimmed().isEmpty();
            if (blank)
                continue;
            if (c.nodeType() != DomNodeType::Element || !only.isNull())
                return Refuse(UiTextId::TheDocumentElementCanOnlyBe);
            only = c;
        }
        if (only.isNull())
            return Refuse(UiTextId::TheDocumentElementCanOnlyBe);
        replacement = only;
    }
    if (!ReplaceEditedNode(replacement))
        return false;
    ResetEditState();
    return true;
}

bool frmView::CommitNewNode()
{
    HtmlElement* div = m_edit->EditedHtml();
    if (m_edit->Kind() != EditKind::NewNode || !div)
        return false;
    if (!div->isConnected()) {
        ResetEditState();
        return false;
    }
    const DomNodeType type = m_edit->NewNodeType();
    XmlTools& tools = Tools();
    HtmlElement* control = EditControlOf(div);
    const QString first = control ? control->value() : QString();
    DomNode created;
    switch (type) {
    case DomNodeType::Element:
        if (!XmlTools::IsQName(first))
            return Refuse(UiTextId::NameContainsSomeForbiddenCharacters);
        RemoveNewNodeForm();
        created = tools.CreateElementInScope(m_edit->InsertParent(), first, true);
        if (created.isNull()) {
            RecoverFromLostForm();
            return false;
        }
        break;
    case DomNodeType::Attribute: {
        HtmlElement* input = NameInputOf(div);
        HtmlElement* area = ValueTextAreaOf(div);
        if (!CommitNewAttribute(input ? input->value() : QString(), area ? area->value() : QString()))
            return false;
        ResetEditState();
        return true;
    }
    case DomNodeType::Text:
    case DomNodeType::CDataSection:
    case DomNodeType::Comment: {
        if (const std::optional<UiTextId> problem = EditedTextProblem(type, first))
            return Refuse(*problem);
        bool ok = false;
        if (type == DomNodeType::Text) {
            ok = tools.CreateTextNode(first, created);
        } else if (type == DomNodeType::CDataSection) {
            ok = tools.CreateCDataSection(first, created);
        } else {
            QString text = first;
            ok = tools.CreateComment(text, created, false);
        }
        if (!ok)
            return Refuse(UiTextId::TextContainsSomeForbiddenCharacters);
        RemoveNewNodeForm();
        break;
    }
    case DomNodeType::EntityReference:
    case DomNodeType::ProcessingInstruction:
        if (!CreateNodeFromForm(type, div, created))
            return false;
        RemoveNewNodeForm();
        break;
    default:
        return false;
    }
    if (!InsertNewNode(created)) {
        RecoverFromLostForm();
        return false;
    }
    ResetEditState();
    return true;
}

bool frmView::CommitNewAttribute(const QString& name, const QString& value)
{
    if (!XmlTools::IsQName(name))
        return Refuse(UiTextId::NameContainsSomeForbiddenCharacters);
    if (EditedTextProblem(DomNodeType::Attribute, value))
        return Refuse(UiTextId::TextContainsSomeForbiddenCharacters);
    XmlTools& tools = Tools();
    const qrx::xml::DomElement element = m_edit->InsertParent().toElement();
    if (element.isNull())
        return false;
    if (!tools.CheckAttributeName(element, name, qrx::xml::DomAttribute())) {
        Manager* manager = GlobalModule::gManager.get();
        if (manager) {
            manager->SetStatusOk(false);
            manager->SetStatusMessage(tools.LastErrorDescription());
        }
        return false;
    }
    const bool inNamespace = tools.NameSpaceMustBeDeclared;
    const QString uri = tools.NodeNameSpaceUri;
    RemoveNewNodeForm();
    qrx::xml::DomAttribute created = tools.CreateAttribute(name, uri, inNamespace);
    bool ok = !created.isNull();
    if (ok) {
        try {
            created.setValue(value);
        } catch (const qrx::xml::DomError& e) {
            tools.RecordDomError(e);
            ok = false;
        }
    }
    if (ok) {
        auto command = std::make_shared<CmdSetAttribute>();
        command->ElementNode = element;
        command->NewAttribute = created;
        ok = m_document && ExecuteEditCommand(command);
    }
    if (!ok) {
        RecoverFromLostForm();
        return false;
    }
    ClearSelection();
    ReselectIfShown(created);
    return true;
}

bool frmView::InsertNewNode(const DomNode& node)
{
    if (!m_document)
        return false;
    auto command = std::make_shared<CmdInsertNode>();
    command->SetReferenceNode(m_edit->InsertReference());
    command->SetParentNode(m_edit->InsertParent());
    command->SetNewNode(node);
    if (!ExecuteEditCommand(command))
        return false;
    ClearSelection();
    ReselectIfShown(command->NewNode());
    return true;
}

bool frmView::ExecuteEditCommand(const std::shared_ptr<CommandInterface>& command)
{
    // The command replaces or removes the edited node itself: the updates it
    // brings are the commit's own, not a change made elsewhere.
    const QScopedValueRollback<bool> applying(m_applyingEdit, true);
    return m_document->ExecuteCommand(command);
}

void frmView::CommitEdit()
{
    if (!m_ready || !m_edit->IsOpen())
        return;
    SyncFormValues();
    RunCommit();
}

bool frmView::CommitWouldInterrupt() const
{
    return m_document && (DocumentHold::Held(m_document.get()) || m_document->InCommand());
}

bool frmView::RunCommit()
{
    // Work that lets events run holds the document, or one of its commands
    // (an Undo, a Redo) is under way: a commit now would change the tree
    // under them. The form stays open with its text.
    if (CommitWouldInterrupt())
        return Refuse(UiTextId::OtherWorkIsRunningOnThis);
    // A commit that asks a question (a new element's namespace) takes the
    // focus from the page, which commits again: once is enough.
    if (!m_edit->TryBeginCommit())
        return false;
    bool ok = false;
    // A form left as it opened changes nothing: no undo step, no "Save
    // changes?" for a document no one changed.
    if (FormHoldsNodeAsItIs()) {
        if (m_edit->Kind() == EditKind::Source)
            CancelSourceEdit();
        else
            CancelNodeEdit();
        m_edit->EndCommit();
        return true;
    }
    switch (m_edit->Kind()) {
    case EditKind::Node:
        ok = CommitNodeEdit();
        break;
    case EditKind::NewNode:
        ok = CommitNewNode();
        break;
    case EditKind::Source:
        ok = CommitSourceEdit();
        break;
    case EditKind::None:
        break;
    }
    m_edit->EndCommit();
    ReopenFormHeldByCommit();
    return ok;
}

bool frmView::FormHoldsNodeAsItIs() const
{
    const DomNode node = m_edit->EditedNode();
    if (node.isNull())
        return false;
    const auto valueOf = [](HtmlElement* control, QString& out) {
        if (!control)
            return false;
        out = control->value();
        return true;
    };
    QString first, second;
    if (m_edit->Kind() == EditKind::Source) {
        HtmlElement* container = m_edit->SourceContainer();
        HtmlElement* form = container ? AsElement(container->firstChild()) : nullptr;
        return form && valueOf(AsElement(form->firstChild()), first) && first == node.xml();
    }
    HtmlElement* div = m_edit->EditedHtml();
    if (m_edit->Kind() != EditKind::Node || !div || !div->isConnected())
        return false;
    switch (node.nodeType()) {
    case DomNodeType::Element:
    case DomNodeType::EntityReference:
        return valueOf(EditControlOf(div), first) && first == node.nodeName();
    case DomNodeType::Attribute:
    case DomNodeType::ProcessingInstruction:
        return valueOf(NameInputOf(div), first) && valueOf(ValueTextAreaOf(div), second) && first == node.nodeName()
               && second == node.nodeValue();
    case DomNodeType::Text:
    case DomNodeType::CDataSection:
    case DomNodeType::Comment:
        return valueOf(EditControlOf(div), first) && first == node.nodeValue();
    default:
        return false;
    }
}

// ---- cancel

void frmView::RestoreEditedNode()
{
    if (m_edit->EditedHtml() && !m_edit->EditedNode().isNull())
        RebuildNodeContent(m_edit->EditedNode(), m_edit->EditedHtml());
}

void frmView::RemoveSourceForm()
{
    if (HtmlElement* container = m_edit->SourceContainer())
        container->removeNode(true);
    m_edit->SetSourceContainer(nullptr);
}

void frmView::RemoveNewNodeForm()
{
    HtmlElement* form = m_edit->EditedHtml();
    if (form && form->parentNode()) {
        HtmlElement* holder = form->parentElement();
        const DomNode& parent = m_edit->InsertParent();
        const bool attribute = m_edit->NewNodeType() == DomNodeType::Attribute;
        bool alone = true;
        if (attribute)
            alone = !parent.isNull() && parent.nodeType() == DomNodeType::Element
                    && XmlTools::CountSpecifiedAttributes(parent.toElement()) > 0;
        else
            alone = !parent.isNull() && parent.hasChildNodes();
        // The container made for the form goes with it, unless it holds
        // anything else (or is the page itself).
        const bool holderOnlyForm =
            holder && holder != HtmlBody() && holder->firstChild() == form && holder->lastChild() == form;
        if (!alone && holderOnlyForm)
            holder->removeNode(true);
        else
            form->removeNode(true);
    }
    m_edit->ForgetForm();
}

void frmView::CancelNodeEdit()
{
    const DomNode node = m_edit->EditedNode();
    RestoreEditedNode();
    ResetEditState();
    ReselectIfShown(node);
}

void frmView::CancelSourceEdit()
{
    const DomNode element = m_edit->EditedNode();
    RestoreSourceElement();
    ResetEditState();
    ReselectIfShown(element);
}

void frmView::CancelNewNode()
{
    const DomNode saved = m_edit->SavedSelectedNode();
    RemoveNewNodeForm();
    ResetEditState();
    ReselectIfShown(saved);
}

void frmView::CancelEdit()
{
    if (!m_ready)
        return;
    switch (m_edit->Kind()) {
    case EditKind::Node:
        RestoreEditedNode();
        break;
    case EditKind::NewNode:
        RemoveNewNodeForm();
        break;
    case EditKind::Source:
        // The element's HTML left the page with the form: show it again.
        RestoreSourceElement();
        break;
    case EditKind::None:
        return;
    }
    // A commit reading the form later would find it gone: the edit ends here.
    ResetEditState();
}

void frmView::RestoreSourceElement()
{
    const DomNode element = m_edit->EditedNode();
    HtmlElement* form = m_edit->SourceContainer();
    HtmlElement* container = form ? form->parentElement() : nullptr;
    HtmlElement* before = form ? ElementSiblings::Next(form) : nullptr;
    RemoveSourceForm();
    // An element that left the tree meanwhile has nothing to show; one that
    // moved was shown at its new place by the move's own update.
    if (element.isNull() || element.parentNode().isNull())
        return;
    if (element.parentNode() != m_edit->InsertParent())
        container = nullptr;
    m_lazy->RenderNodeInPlaceAt(element, container, before, DomNode(), nullptr);
}

void frmView::RecoverFromLostForm()
{
    // The form left the page before a step that failed: the edit ends with
    // the tree shown as it stands and the earlier selection back.
    const EditKind kind = m_edit->Kind();
    const DomNode saved = kind == EditKind::NewNode ? m_edit->SavedSelectedNode() : m_edit->EditedNode();
    if (kind == EditKind::Source)
        RestoreSourceElement();
    else if (kind == EditKind::NewNode)
        RemoveNewNodeForm();
    ResetEditState();
    ReselectIfShown(saved);
}

void frmView::ResetEditState()
{
    m_edit->Reset();
}
