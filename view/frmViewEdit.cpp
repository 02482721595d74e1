// In-place editing: the HTML forms that take a node's place in the tree, and
// what ends an edit (the commit that runs one undoable command, or the
// cancel that puts the node's HTML back).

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
#include "document/XmlTools.h"
#include "platform/html/HtmlDocument.h"
#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomElement.h"
#include "platform/xml/XmlNames.h"

#include <algorithm>
#include <climits>

using ElementSiblings::AsElement;
using qrx::xml::DomNodeType;

namespace {

constexpr int kUiTextDuplicateAttribute = UiTextName::DuplicateAttributeNameOrUndefinedNamespace;
constexpr int kUiTextImproperAttributeName = UiTextName::ImproperAttributeName;
constexpr int kUiTextForbiddenName = UiTextName::NameContainsSomeForbiddenCharacters;
constexpr int kUiTextForbiddenText = UiTextName::TextContainsSomeForbiddenCharacters;
constexpr int kUiTextSourceTooLong = UiTextName::LengthOfXMLSourceExceedsLimitation;
constexpr int kUiTextSelectElement = UiTextName::PleaseSelectAnElement;
constexpr int kUiTextOneDocumentElement = UiTextName::TheDocumentElementCanOnlyBe;

// The source editor's limits in characters.
constexpr int kSourceSoftLimit = 4096;
constexpr int kSourceHardLimit = 8192;

// Rows of a text area for a text of the given length: one row per (cols - 1)
// characters plus extra, capped at maxLines when that is positive.
int RowsFor(qsizetype length, int cols, int extra, int maxLines)
{
    const qint64 rows = qint64(length) / (cols - 1) + extra;
    if (maxLines > 0 && rows >= maxLines)
        return maxLines;
    return int(std::min<qint64>(rows, INT_MAX));
}

int MaxLines()
{
    // Fewer than one line would leave a text area no room at all.
    return std::max(1, int(GlobalModule::Options().Long(QStringLiteral("EditTextAreaMaxLines"), 6)));
}

XmlTools& Tools()
{
    return DocumentGlobals::Tools();
}

} // namespace

// ---- forms

int frmView::EditColumns() const
{
    // The row formula divides by cols - 1: fewer than two columns would
    // divide by zero or give negative rows.
    return std::max(2, int(GlobalModule::Options().Long(QStringLiteral("EditTextAreaColumns"), 40)));
}

frmView::ElementRef frmView::NewFormDiv()
{
    qrx::html::HtmlDocument* doc = HtmlDocument();
    return doc ? doc->createElement(QStringLiteral("DIV")) : nullptr;
}

frmView::ElementRef frmView::AppendControl(HtmlElement* form, const char* tag, const QString& value, int rows)
{
    ElementRef control = HtmlDocument()->createElement(QLatin1String(tag));
    form->appendChild(control);
    const int cols = EditColumns();
    if (control->is("INPUT")) {
        control->setSize(cols);
    } else {
        control->setCols(cols);
        control->setRows(rows);
    }
    control->setValue(value);
    return control;
}

void frmView::AppendButtons(HtmlElement* form)
{
    const auto button = [&](const QString& text, const QString& id) {
        ElementRef b = HtmlDocument()->createElement(QStringLiteral("BUTTON"));
        form->appendChild(b);
        b->setInnerText(text);
        b->setId(id);
    };
    button(QStringLiteral("OK"), QStringLiteral("editOK"));
    button(QStringLiteral("Cancel"), QStringLiteral("editCancel"));
}

void frmView::AppendNameValueFields(HtmlElement* form, const QString& name, const QString& value, int rows)
{
    qrx::html::HtmlDocument* doc = HtmlDocument();
    form->appendChild(doc->createTextNode(QStringLiteral("Name: ")));
    AppendControl(form, "INPUT", name, 0);
    form->appendChild(doc->createElement(QStringLiteral("BR")));
    form->appendChild(doc->createTextNode(QStringLiteral("Value: ")));
    AppendControl(form, "TEXTAREA", value, rows);
}

frmView::ElementRef frmView::BuildEditForm(const DomNode& node)
{
    if (node.isNull())
        return nullptr;
    switch (node.nodeType()) {
    case DomNodeType::Element:
    case DomNodeType::EntityReference:
    case DomNodeType::Entity:
        return BuildNameForm(node);
    case DomNodeType::Attribute:
    case DomNodeType::ProcessingInstruction:
        return BuildNameValueForm(node);
    case DomNodeType::Text:
    case DomNodeType::CDataSection:
    case DomNodeType::Comment:
        return BuildValueForm(node);
    default:
        return nullptr;
    }
}

frmView::ElementRef frmView::BuildNameForm(const DomNode& node)
{
    ElementRef form = NewFormDiv();
    if (!form)
        return nullptr;
    AppendControl(form.get(), "INPUT", node.nodeName(), 0);
    AppendButtons(form.get());
    return form;
}

frmView::ElementRef frmView::BuildNameValueForm(const DomNode& node)
{
    ElementRef form = NewFormDiv();
    if (!form)
        return nullptr;
    const QString value = node.nodeValue();
    // A long value gets as many rows as it asks for.
    AppendNameValueFields(form.get(), node.nodeName(), value, RowsFor(value.size(), EditColumns(), 1, 0));
    AppendButtons(form.get());
    return form;
}

frmView::ElementRef frmView::BuildValueForm(const DomNode& node)
{
    ElementRef form = NewFormDiv();
    if (!form)
        return nullptr;
    const QString value = node.nodeValue();
    AppendControl(form.get(), "TEXTAREA", value, RowsFor(value.size(), EditColumns(), 2, MaxLines()));
    AppendButtons(form.get());
    return form;
}

bool frmView::BuildSourceForm(const DomNode& node, ElementRef& form, int softLimit, int hardLimit)
{
    form = nullptr;
    if (node.isNull() || node.nodeType() != DomNodeType::Element)
        return false;
    const QString source = node.xml();
    if (source.size() > hardLimit || source.size() > softLimit)
        return Refuse(kUiTextSourceTooLong);
    form = NewFormDiv();
    if (!form)
        return false;
    AppendControl(form.get(), "TEXTAREA", source, RowsFor(source.size(), EditColumns(), 2, MaxLines()));
    AppendButtons(form.get());
    return true;
}

namespace {

// A node DIV of a type with its icon and nothing else yet.
qrx::html::HtmlRef<qrx::html::HtmlElement> NewNodeDiv(qrx::html::HtmlDocument* doc, int type)
{
    auto div = doc->createElement(QStringLiteral("DIV"));
    div->setClassName(GlobalModule::gNodeDivClass[type]);
    auto icon = doc->createElement(QStringLiteral("SPAN"));
    icon->setClassName(GlobalModule::gNodeLabelClass[type]);
    icon->appendChild(doc->createTextNode(GlobalModule::gNodeTypeLabel[type]));
    div->appendChild(icon);
    return div;
}

bool IsNodeTypeCode(int type)
{
    return type >= 1 && type <= 12;
}

} // namespace

frmView::ElementRef frmView::BuildNewNodeForm(int nodeType, bool multiLine)
{
    qrx::html::HtmlDocument* doc = HtmlDocument();
    if (!doc || !IsNodeTypeCode(nodeType))
        return nullptr;
    ElementRef div = NewNodeDiv(doc, nodeType);
    ElementRef form = NewFormDiv();
    div->appendChild(form);
    if (multiLine)
        AppendControl(form.get(), "TEXTAREA", QString(), 2);
    else
        AppendControl(form.get(), "INPUT", QString(), 0);
    AppendButtons(form.get());
    return div;
}

frmView::ElementRef frmView::BuildNewNameValueForm(int nodeType)
{
    qrx::html::HtmlDocument* doc = HtmlDocument();
    if (!doc || !IsNodeTypeCode(nodeType))
        return nullptr;
    ElementRef div = NewNodeDiv(doc, nodeType);
    ElementRef form = NewFormDiv();
    div->appendChild(form);
    AppendNameValueFields(form.get(), QString(), QString(), 1);
    AppendButtons(form.get());
    return div;
}

// ---- checks

int frmView::EditedTextProblem(int nodeType, const QString& text)
{
    // Lone surrogates and control characters never reach the DOM, which
    // would refuse them with a reason the user cannot act on.
    if (!qrx::xml::names::isXmlText(text))
        return kUiTextForbiddenText;
    switch (DomNodeType(nodeType)) {
    case DomNodeType::CDataSection:
        return XmlTools::IsValidCDataText(text) ? 0 : kUiTextForbiddenText;
    case DomNodeType::Comment:
        // What XML forbids in a comment, over the whole text: "--" anywhere
        // and a final "-" (a "-" at the start of a line is fine).
        return text.contains(QLatin1String("--")) || text.endsWith(QLatin1Char('-')) ? kUiTextForbiddenText : 0;
    case DomNodeType::ProcessingInstruction:
        return text.contains(QLatin1String("?>")) ? kUiTextForbiddenText : 0;
    default:
        return 0;
    }
}

bool frmView::Refuse(int uiText)
{
    SetStatus(false, uiText);
    return false;
}

// ---- opening an edit

bool frmView::BeginEdit(ModifyMode kind)
{
    if (m_selectedNode.isNull() || !m_selectedDiv)
        return false;
    const DomNode node = m_selectedNode;
    const ElementRef div = m_selectedDiv;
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
    if (m_editState != EditNone)
        CancelEdit();
    const ElementRef form = BuildEditForm(node);
    HtmlElement* content = ContentSpanOf(nodeDiv);
    if (!form || !content)
        return false;
    ClearSelection();
    m_editState = EditNode;
    m_editedHtml = nodeDiv;
    m_editedNode = node;
    nodeDiv->replaceChild(form, content);
    FocusEditControl(FocusControlOf(nodeDiv, int(type)));
    return true;
}

bool frmView::BeginSourceEdit(const DomNode& element, HtmlElement* nodeDiv)
{
    if (element.isNull() || element.nodeType() != DomNodeType::Element || !nodeDiv)
        return Refuse(kUiTextSelectElement);
    if (m_editState != EditNone)
        CancelEdit();
    ElementRef form;
    if (!BuildSourceForm(element, form, kSourceSoftLimit, kSourceHardLimit))
        return false;
    ClearSelection();
    m_editState = EditSource;
    m_editedHtml = nodeDiv;
    m_editedNode = element;
    m_insertParent = element.parentNode();
    m_insertReference = element.nextSibling();
    m_editPreviousSibling = element.previousSibling();
    ClearElementWrapper(nodeDiv, element);
    if (!m_sourceContainer) {
        ResetEditState();
        return false;
    }
    m_sourceContainer->appendChild(form);
    FocusEditControl(AsElement(form->firstChild()));
    return true;
}

bool frmView::OpenNewNodeForm(HtmlElement* formDiv, int nodeType, const DomNode& parent, const DomNode& reference)
{
    if (!formDiv || m_editState != EditNone)
        return false;
    m_savedSelectedDiv = m_selectedDiv;
    m_savedSelectedNode = m_selectedNode;
    ClearSelection();
    m_editState = EditNewNode;
    m_editedHtml = formDiv;
    m_newNodeType = nodeType;
    m_insertParent = parent;
    m_insertReference = reference;
    FocusEditControl(FocusControlOf(formDiv, nodeType));
    return true;
}

void frmView::ClearElementWrapper(HtmlElement* nodeDiv, const DomNode&)
{
    HtmlElement* wrapper = nodeDiv ? nodeDiv->parentElement() : nullptr;
    m_sourceContainer = wrapper;
    if (!wrapper)
        return;
    // What the wrapper shows leaves the links with it: the cost is what was
    // shown, not the size of the element.
    while (HtmlNode* child = wrapper->firstChild()) {
        if (child->nodeType() == HtmlNode::ElementNode)
            m_links->UnlinkShown(static_cast<HtmlElement*>(child));
        wrapper->removeChild(child);
    }
}

void frmView::FocusEditControl(HtmlElement* control)
{
    if (m_editState == EditNone || !control)
        return;
    control->focus();
    control->select();
}

// ---- commit

void frmView::SyncFormValues()
{
    if (qrx::html::HtmlDocument* doc = HtmlDocument())
        doc->syncFromPage();
}

bool frmView::CommitNodeEdit()
{
    HtmlElement* div = m_editedHtml.get();
    const DomNode node = m_editedNode;
    if (m_editState != EditNode || !div || node.isNull())
        return false;
    if (!div->isConnected()) {
        // The form went with its node; there is nothing left to read.
        ResetEditState();
        return false;
    }
    const int type = int(node.nodeType());
    switch (node.nodeType()) {
    case DomNodeType::Element: {
        HtmlElement* input = EditControlOf(div);
        const QString name = input ? input->value() : QString();
        if (!XmlTools::IsQName(name))
            return Refuse(kUiTextForbiddenName);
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
        if (const int problem = EditedTextProblem(type, value))
            return Refuse(problem);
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

bool frmView::CreateNodeFromForm(int type, HtmlElement* div, DomNode& created)
{
    XmlTools& tools = Tools();
    if (type == int(DomNodeType::EntityReference)) {
        HtmlElement* input = EditControlOf(div);
        const QString name = input ? input->value() : QString();
        if (!XmlTools::IsQName(name))
            return Refuse(kUiTextForbiddenName);
        return tools.CreateEntityReference(name, created);
    }
    HtmlElement* input = NameInputOf(div);
    HtmlElement* area = ValueTextAreaOf(div);
    const QString target = input ? input->value() : QString();
    const QString content = area ? area->value() : QString();
    if (!XmlTools::IsQName(target))
        return Refuse(kUiTextForbiddenName);
    // The data is stored as typed: only "?>", which would end the
    // instruction early, is refused.
    if (const int problem = EditedTextProblem(type, content))
        return Refuse(problem);
    return tools.CreateProcessingInstruction(target, content, created);
}

bool frmView::CommitAttributeEdit(HtmlElement* div, const DomNode& attribute)
{
    HtmlElement* input = NameInputOf(div);
    HtmlElement* area = ValueTextAreaOf(div);
    const QString name = input ? input->value() : QString();
    const QString value = area ? area->value() : QString();
    if (!XmlTools::IsQName(name))
        return Refuse(kUiTextImproperAttributeName);
    if (EditedTextProblem(int(DomNodeType::Attribute), value))
        return Refuse(kUiTextForbiddenText);
    const qrx::xml::DomElement owner = OwnerElementOfAttributeHtml(div).toElement();
    if (owner.isNull())
        return false;
    XmlTools& tools = Tools();
    if (!tools.CheckAttributeName(owner, name, attribute.toAttribute()))
        return Refuse(kUiTextDuplicateAttribute);
    const bool inNamespace = tools.NameSpaceMustBeDeclared;
    const QString uri = tools.NodeNameSpaceUri;
    if (name == attribute.nodeName() && !tools.AttributeIsXmlns) {
        auto command = std::make_shared<CmdSetNodeValue>();
        command->XmlNode = attribute;
        command->XmlNodeValue = value;
        if (!m_document->ExecuteCommand(command))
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
    if (!m_document->ExecuteCommand(command))
        return false;
    ClearSelection();
    ReselectIfShown(created);
    return true;
}

bool frmView::ApplyEditedValue(const QString& value)
{
    const DomNode node = m_editedNode;
    auto command = std::make_shared<CmdSetNodeValue>();
    command->XmlNode = node;
    command->XmlNodeValue = value;
    if (!m_document || !m_document->ExecuteCommand(command))
        return false;
    ClearSelection();
    ReselectIfShown(node);
    return true;
}

bool frmView::RenameEditedElement(const QString& name)
{
    const DomNode element = m_editedNode;
    // The command puts a new element in the old one's place: find it again
    // by its position.
    const QString path = Tools().GetLocationPath(element, 3);
    auto command = std::make_shared<CmdSetElementTypeName>();
    command->ElementNode = element.toElement();
    command->XMLDOMNodeName = name;
    if (!m_document || !m_document->ExecuteCommand(command))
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
    const DomNode old = m_editedNode;
    const DomNode parent = m_insertParent;
    const DomNode next = m_insertReference;
    const DomNode previous = m_editPreviousSibling;
    const bool source = m_editState == EditSource;
    // The form goes and the element is shown again, so that the update of
    // the replacement finds its HTML like any other.
    if (source)
        RestoreSourceElement();
    auto command = std::make_shared<CmdReplaceNode>();
    command->SetOldNode(old);
    command->SetNewNode(replacement);
    if (!m_document->ExecuteCommand(command)) {
        if (source) {
            ResetEditState();
            ReselectIfShown(old);
        }
        return false;
    }
    DomNode select = replacement;
    if (replacement.nodeType() == DomNodeType::DocumentFragment) {
        if (!previous.isNull() && !previous.nextSibling().isNull())
            select = previous.nextSibling();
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
    if (m_editState != EditSource || !m_sourceContainer)
        return false;
    if (!m_sourceContainer->isConnected()) {
        ResetEditState();
        return false;
    }
    const DomNode parent = m_insertParent;
    HtmlElement* form = AsElement(m_sourceContainer->firstChild());
    HtmlElement* area = form ? AsElement(form->firstChild()) : nullptr;
    const QString markup = area ? area->value() : QString();
    XmlTools& tools = Tools();
    DomNode fragment;
    if (!tools.ParseFragment(markup, fragment, GlobalModule::Options().Boolean(QStringLiteral("preserveWhiteSpace")))) {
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
                return Refuse(kUiTextOneDocumentElement);
            only = c;
        }
        if (only.isNull())
            return Refuse(kUiTextOneDocumentElement);
        replacement = only;
    }
    if (!ReplaceEditedNode(replacement))
        return false;
    ResetEditState();
    return true;
}

bool frmView::CommitNewNode()
{
    HtmlElement* div = m_editedHtml.get();
    if (m_editState != EditNewNode || !div)
        return false;
    if (!div->isConnected()) {
        ResetEditState();
        return false;
    }
    const int type = m_newNodeType;
    XmlTools& tools = Tools();
    HtmlElement* control = EditControlOf(div);
    const QString first = control ? control->value() : QString();
    DomNode created;
    switch (DomNodeType(type)) {
    case DomNodeType::Element:
        if (!XmlTools::IsQName(first))
            return Refuse(kUiTextForbiddenName);
        RemoveNewNodeForm();
        created = tools.CreateElementInScope(m_insertParent, first, true);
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
        if (const int problem = EditedTextProblem(type, first))
            return Refuse(problem);
        bool ok = false;
        if (type == int(DomNodeType::Text)) {
            ok = tools.CreateTextNode(first, created);
        } else if (type == int(DomNodeType::CDataSection)) {
            ok = tools.CreateCDataSection(first, created);
        } else {
            QString text = first;
            ok = tools.CreateComment(text, created, false);
        }
        if (!ok)
            return Refuse(kUiTextForbiddenText);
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
        return Refuse(kUiTextForbiddenName);
    if (EditedTextProblem(int(DomNodeType::Attribute), value))
        return Refuse(kUiTextForbiddenText);
    XmlTools& tools = Tools();
    const qrx::xml::DomElement element = m_insertParent.toElement();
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
        ok = m_document && m_document->ExecuteCommand(command);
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
    command->SetReferenceNode(m_insertReference);
    command->SetParentNode(m_insertParent);
    command->SetNewNode(node);
    if (!m_document->ExecuteCommand(command))
        return false;
    ClearSelection();
    ReselectIfShown(command->NewNode());
    return true;
}

void frmView::CommitEdit()
{
    if (!m_ready || m_editState == EditNone)
        return;
    SyncFormValues();
    RunCommit();
}

bool frmView::RunCommit()
{
    // A commit that asks a question (a new element's namespace) takes the
    // focus from the page, which commits again: once is enough.
    if (m_committing)
        return false;
    m_committing = true;
    bool ok = false;
    switch (m_editState) {
    case EditNode:
        ok = CommitNodeEdit();
        break;
    case EditNewNode:
        ok = CommitNewNode();
        break;
    case EditSource:
        ok = CommitSourceEdit();
        break;
    default:
        break;
    }
    m_committing = false;
    return ok;
}

// ---- cancel

void frmView::RestoreEditedNode()
{
    if (m_editedHtml && !m_editedNode.isNull())
        RebuildNodeContent(m_editedNode, m_editedHtml.get());
}

void frmView::RemoveSourceForm()
{
    if (m_sourceContainer)
        m_sourceContainer->removeNode(true);
    m_sourceContainer = nullptr;
}

void frmView::RemoveNewNodeForm()
{
    HtmlElement* form = m_editedHtml.get();
    if (form && form->parentNode()) {
        HtmlElement* holder = form->parentElement();
        const bool attribute = m_newNodeType == int(DomNodeType::Attribute);
        bool alone = true;
        if (attribute)
            alone = !m_insertParent.isNull() && m_insertParent.nodeType() == DomNodeType::Element
                    && XmlTools::CountSpecifiedAttributes(m_insertParent.toElement()) > 0;
        else
            alone = !m_insertParent.isNull() && m_insertParent.hasChildNodes();
        // The container made for the form goes with it, unless it holds
        // anything else (or is the page itself).
        const bool holderOnlyForm =
            holder && holder != HtmlBody() && holder->firstChild() == form && holder->lastChild() == form;
        if (!alone && holderOnlyForm)
            holder->removeNode(true);
        else
            form->removeNode(true);
    }
    m_editedHtml = nullptr;
    m_editedNode = DomNode();
}

void frmView::CancelNodeEdit()
{
    const DomNode node = m_editedNode;
    RestoreEditedNode();
    ResetEditState();
    ReselectIfShown(node);
}

void frmView::CancelSourceEdit()
{
    const DomNode element = m_editedNode;
    RestoreSourceElement();
    ResetEditState();
    ReselectIfShown(element);
}

void frmView::CancelNewNode()
{
    const DomNode saved = m_savedSelectedNode;
    RemoveNewNodeForm();
    ResetEditState();
    ReselectIfShown(saved);
}

void frmView::CancelEdit()
{
    if (!m_ready)
        return;
    switch (m_editState) {
    case EditNode:
        RestoreEditedNode();
        break;
    case EditNewNode:
        RemoveNewNodeForm();
        break;
    case EditSource:
        // The element's HTML left the page with the form: show it again.
        RestoreSourceElement();
        break;
    default:
        return;
    }
    // A commit reading the form later would find it gone: the edit ends here.
    ResetEditState();
}

void frmView::RestoreSourceElement()
{
    const DomNode element = m_editedNode;
    HtmlElement* container = m_sourceContainer ? m_sourceContainer->parentElement() : nullptr;
    HtmlElement* before = m_sourceContainer ? ElementSiblings::Next(m_sourceContainer.get()) : nullptr;
    RemoveSourceForm();
    // An element that left the tree meanwhile has nothing to show; one that
    // moved was shown at its new place by the move's own update.
    if (element.isNull() || element.parentNode().isNull())
        return;
    if (container && element.parentNode() == m_insertParent)
        m_placeHint = PlaceHint{element, container, before};
    RenderNodeInPlace(element, DomNode(), nullptr);
    m_placeHint = PlaceHint();
}

void frmView::RecoverFromLostForm()
{
    // The form left the page before a step that failed: the edit ends with
    // the tree shown as it stands and the earlier selection back.
    const DomNode saved = m_editState == EditNewNode ? m_savedSelectedNode : m_editedNode;
    if (m_editState == EditSource)
        RestoreSourceElement();
    else if (m_editState == EditNewNode)
        RemoveNewNodeForm();
    ResetEditState();
    ReselectIfShown(saved);
}

void frmView::ResetEditState()
{
    m_editState = EditNone;
    m_editedHtml = nullptr;
    m_editedNode = DomNode();
    m_newNodeType = 0;
    m_insertParent = DomNode();
    m_insertReference = DomNode();
    m_editPreviousSibling = DomNode();
    m_sourceContainer = nullptr;
    m_savedSelectedDiv = nullptr;
    m_savedSelectedNode = DomNode();
}
