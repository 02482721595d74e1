// Opening the form for a node about to be inserted: where it may go is
// checked first, then the empty form stands where the node will stand.
#include "view/frmView.h"

#include "core/NodeTypeTables.h"
#include "core/UiTextNames.h"
#include "document/Document.h"
#include "document/XmlTools.h"
#include "platform/html/HtmlElement.h"

using qrx::xml::DomNodeType;

namespace { } // namespace

// This wrapper and the five after it only fix the node type; BeginInsertNode does the checks and
// the placing, and its result is passed on unchanged.
bool frmView::BeginInsertElement(InsertPosition position)
{
    return BeginInsertNode(DomNodeType::Element, position);
}
bool frmView::BeginInsertText(InsertPosition position)
{
    return BeginInsertNode(DomNodeType::Text, position);
}
bool frmView::BeginInsertCdata(InsertPosition position)
{
    return BeginInsertNode(DomNodeType::CDataSection, position);
}
bool frmView::BeginInsertComment(InsertPosition position)
{
    return BeginInsertNode(DomNodeType::Comment, position);
}

bool frmView::BeginInsertPi(InsertPosition position)
{
    return BeginInsertNode(DomNodeType::ProcessingInstruction, position);
}

bool frmView::BeginInsertEntityReference(InsertPosition position)
{
    return BeginInsertNode(DomNodeType::EntityReference, position);
}

// Works out the parent from the selection and the position, checks that it takes the type, and
// only then builds the form, puts it on the page and hands it to m_edit with parent and reference.
// True means the form is open.
bool frmView::BeginInsertNode(DomNodeType type, InsertPosition position)
{
    // An open form refuses a second one here, so a caller that wants a new form has to end the
    // open edit first.
    if (!m_ready || !m_document || m_edit->IsOpen())
        return false;
    const bool multiLine =
        type == DomNodeType::Text || type == DomNodeType::CDataSection || type == DomNodeType::Comment;
    // A type in none of the three groups is refused without a status message. Attribute is one of
    // them: it has its own way in, BeginInsertAttribute.
    const bool oneLine = type == DomNodeType::Element || type == DomNodeType::EntityReference;
    if ((!multiLine && !oneLine && type != DomNodeType::ProcessingInstruction) || position == InsertPosition::None)
        return false;

    const DomNode selected = m_selectedNode;
    HtmlElement* selectedDiv = m_selectedDiv.get();
    DomNode parent;
    if (selected.isNull()) {
        // There is no node to insert before.
        if (position == InsertPosition::Before) {
            SetStatus(false, UiTextId::NoNodeIsSelected);
            return false;
        }
        parent = m_document->DomDocument();
        if (!XmlTools::CanInsertNodeType(parent, type)) {
            SetInsertError(type);
            return false;
        }
    } else if (position != InsertPosition::LastChild) {
        if (!IsInsertAllowedBeside(selected, type)) {
            SetInsertError(type);
            return false;
        }
        parent = selected.parentNode();
    } else {
        // Refused before the type check, and without setting a status message.
        if (selected.nodeType() == DomNodeType::Attribute)
            return false;
        if (!NodeTypeTables::Allowed(selected.nodeType(), type)) {
            SetInsertError(type);
            return false;
        }
        parent = selected;
    }

    const ElementRef form =
        type == DomNodeType::ProcessingInstruction ? BuildNewNameValueForm(type) : BuildNewNodeForm(type, multiLine);
    HtmlElement* container = GetOrAddChildrenContainer(parent, m_lazy->Links().HtmlNodeOf(parent));
    if (!form || !container)
        return false;
    // With b selected among a, b and c, Before puts the form between a and b and passes b as the
    // reference. LastChild on b makes b the parent, adds the form at the end of b's container and
    // passes a null reference.
    if (position == InsertPosition::Before) {
        HtmlElement* outer = OuterHtmlOf(selectedDiv, selected.nodeType());
        if (!outer || !outer->parentNode())
            return false;
        outer->parentNode()->insertBefore(form, outer);
    } else {
        container->appendChild(form);
    }
    return m_edit->OpenNewNodeForm(form.get(), type, parent, position == InsertPosition::Before ? selected : DomNode());
}

// A selected attribute only leads to its owner element; the new form goes to the end of that
// element's attributes whichever one was selected. Without a selection the call fails silently,
// while a selected node of another kind reports an insert error.
bool frmView::BeginInsertAttribute()
{
    if (!m_ready || !m_document || m_edit->IsOpen())
        return false;
    const DomNode selected = m_selectedNode;
    if (selected.isNull())
        return false;
    DomNode element;
    if (selected.nodeType() == DomNodeType::Element)
        element = selected;
    else if (selected.nodeType() == DomNodeType::Attribute)
        element = OwnerElementOfAttributeHtml(m_selectedDiv.get());
    if (element.isNull()) {
        SetInsertError(DomNodeType::Attribute);
        return false;
    }
    const ElementRef form = BuildNewNameValueForm(DomNodeType::Attribute);
    HtmlElement* attributes = GetOrAddAttributeContainer(m_lazy->Links().HtmlNodeOf(element));
    if (!form || !attributes)
        return false;
    attributes->appendChild(form);
    return m_edit->OpenNewNodeForm(form.get(), DomNodeType::Attribute, element, DomNode());
}
