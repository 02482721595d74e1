// The selection, scrolling, hit testing and the small vocabulary for walking
// the rendered HTML.

#include "view/frmView.h"

#include "view/ElementSiblings.h"

#include "core/GlobalModule.h"
#include "core/OptionsDictionary.h"
#include "document/DocumentGlobals.h"
#include "document/XmlTools.h"
#include "platform/html/HtmlDocument.h"

#include <algorithm>

using ElementSiblings::AsElement;
using qrx::xml::DomNodeType;

namespace {

// The index-th child node (1-based), text nodes counted.
qrx::html::HtmlElement* ChildAt(const qrx::html::HtmlNode* node, int index)
{
    // A null node or an index past the last child gives null, so the part finders below can be
    // chained without checks. Index 2 takes one step, to the second child.
    qrx::html::HtmlNode* c = node ? node->firstChild() : nullptr;
    for (int i = 1; c && i < index; ++i)
        c = c->nextSibling();
    return AsElement(c);
}

qrx::html::HtmlElement* ChildAtWithTag(const qrx::html::HtmlNode* node, int index, const char* tag)
{
    qrx::html::HtmlElement* e = ChildAt(node, index);
    return e && e->is(tag) ? e : nullptr;
}

} // namespace

// ---- parts of a node DIV

frmView::HtmlElement* frmView::IconSpanOf(HtmlElement* nodeDiv) const
{
    // NodeDivShell puts the icon SPAN first and the content SPAN second; this finder and
    // ContentSpanOf rely on that order.
    return ChildAt(nodeDiv, 1);
}

frmView::HtmlElement* frmView::ContentSpanOf(HtmlElement* nodeDiv) const
{
    return ChildAt(nodeDiv, 2);
}

frmView::HtmlElement* frmView::EditControlOf(HtmlElement* nodeDiv) const
{
    return ChildAt(ContentSpanOf(nodeDiv), 1);
}

// The label before the field is a text node and counts as child 1, so the INPUT is child 2. The
// tag check gives null when something else stands there.
frmView::HtmlElement* frmView::NameInputOf(HtmlElement* nodeDiv) const
{
    return ChildAtWithTag(ContentSpanOf(nodeDiv), 2, "INPUT");
}

// Position 5 counts the text nodes between the controls, so a change to the form's layout must be
// matched here.
frmView::HtmlElement* frmView::ValueTextAreaOf(HtmlElement* nodeDiv) const
{
    return ChildAtWithTag(ContentSpanOf(nodeDiv), 5, "TEXTAREA");
}

frmView::HtmlElement* frmView::FocusControlOf(HtmlElement* nodeDiv, DomNodeType nodeType) const
{
    // Name/value forms open with the label "Name: " before the name field.
    const bool named = nodeType == DomNodeType::Attribute || nodeType == DomNodeType::ProcessingInstruction;
    return ChildAt(ContentSpanOf(nodeDiv), named ? 2 : 1);
}

// First and Last look among all children of the node's parent, so they can return the node itself.
// If the outermost child is not an element, the search moves inward to the nearest one that is.
frmView::HtmlElement* frmView::HtmlNeighbourOf(HtmlNode* node, HtmlNeighbour code) const
{
    if (!node)
        return nullptr;
    switch (code) {
    case HtmlNeighbour::Next:
        return ElementSiblings::Next(node);
    case HtmlNeighbour::Previous:
        return ElementSiblings::Previous(node);
    case HtmlNeighbour::First: {
        HtmlNode* parent = node->parentNode();
        HtmlElement* first = parent ? AsElement(parent->firstChild()) : nullptr;
        return first ? first : ElementSiblings::Next(parent ? parent->firstChild() : nullptr);
    }
    case HtmlNeighbour::Last: {
        HtmlNode* parent = node->parentNode();
        HtmlElement* last = parent ? AsElement(parent->lastChild()) : nullptr;
        return last ? last : ElementSiblings::Previous(parent ? parent->lastChild() : nullptr);
    }
    }
    return nullptr;
}

// ---- back to XML nodes

bool frmView::NextRenderedSibling(HtmlNode* html, HtmlElement*& sibling, DomNode& xml) const
{
    // The outputs are written only on success. True promises an HTML sibling, not an XML node:
    // beside a placeholder xml comes back null, and the caller has to check it.
    HtmlElement* next = html ? ElementSiblings::Next(html) : nullptr;
    if (!next)
        return false;
    sibling = next;
    // A wrapper answers for its element; a placeholder for nothing.
    xml = m_lazy->Links().XmlNodeOf(NodeDivOf(next));
    return true;
}

bool frmView::PreviousRenderedSibling(HtmlNode* html, HtmlElement*& sibling, DomNode& xml) const
{
    HtmlElement* previous = html ? ElementSiblings::Previous(html) : nullptr;
    if (!previous)
        return false;
    sibling = previous;
    xml = m_lazy->Links().XmlNodeOf(NodeDivOf(previous));
    return true;
}

bool frmView::AdjacentRenderedSibling(HtmlNode* html, HtmlElement*& sibling, DomNode& xml) const
{
    // The following sibling wins; the preceding one is tried only when nothing follows.
    return NextRenderedSibling(html, sibling, xml) || PreviousRenderedSibling(html, sibling, xml);
}

frmView::DomNode frmView::OwnerElementOfAttributeHtml(HtmlElement* attributeDiv) const
{
    // An attribute row lies in the container of its element's attributes, and that container
    // directly follows the element's own node DIV. The container's previous sibling therefore
    // leads to the owner.
    HtmlElement* container = attributeDiv ? attributeDiv->parentElement() : nullptr;
    return container ? m_lazy->Links().XmlNodeOf(ElementSiblings::Previous(container)) : DomNode();
}

// ---- selection

void frmView::ClearSelection()
{
    // The icon's normal class is chosen by the type of m_selectedNode, so the row is restored
    // before that node is forgotten. The status text is emptied even when nothing was selected.
    if (m_selectedDiv) {
        if (HtmlElement* icon = IconSpanOf(m_selectedDiv.get()); icon && !m_selectedNode.isNull())
            icon->setClassName(GlobalModule::gNodeLabelClass[int(m_selectedNode.nodeType())]);
        if (HtmlElement* content = ContentSpanOf(m_selectedDiv.get()))
            content->setClassName(QString());
        m_selectedDiv = nullptr;
    }
    m_selectedNode = DomNode();
    SetViewStatusText(QString());
}

// Marks a row as selected without unmarking the former one: call ClearSelection first, or the old
// row keeps its selected classes. A node without a row on the page leaves the selection as it was.
void frmView::SelectRenderedNode(HtmlElement* nodeDiv, const DomNode& node)
{
    if (!nodeDiv || node.isNull())
        return;
    // The row linked to the node is the one marked; nodeDiv is only tested for null.
    HtmlElement* linked = nullptr;
    if (!m_lazy->Links().TryGetHtmlNode(node, linked))
        return;
    m_selectedDiv = linked;
    if (HtmlElement* icon = IconSpanOf(linked))
        icon->setClassName(QStringLiteral("iconSel"));
    if (HtmlElement* content = ContentSpanOf(linked))
        content->setClassName(QStringLiteral("sel"));
    m_selectedNode = node;
    SetViewStatusText(DocumentGlobals::Tools().GetLocationPath(node, LocationPathMode::Short));
}

bool frmView::ScrollToSelection()
{
    // Having no selection is no failure: the result is true either way.
    if (m_selectedDiv)
        ScrollToNode(m_selectedDiv.get());
    return true;
}

void frmView::ScrollToNode(HtmlElement* element)
{
    if (!m_ready)
        return;
    ScrollToNodeAtRatio(element, GlobalModule::Options().Long(QStringLiteral("ViewSelectionPositionRatio"), 30));
}

// Scrolls so that the element's top stands ratio percent down the visible part. With offsetTop
// 1000, ratio 30 and a viewport of 600, the scroll position is 1000 - 180 = 820; with offsetTop
// 100 it would be -80 and becomes 0.
void frmView::ScrollToNodeAtRatio(HtmlElement* element, int ratio)
{
    qrx::html::HtmlDocument* doc = HtmlDocument();
    HtmlElement* body = HtmlBody();
    if (!m_ready || !element || !doc || !body)
        return;
    // Kept in 64 bits so that the product with the viewport height cannot overflow.
    const qint64 r = std::clamp(ratio, 0, 100);
    // The height of the window onto the page, not of the page: a body taller
    // than the window would put the node below its lower edge.
    const qint64 top = qint64(element->offsetTop()) - r * doc->viewportHeight() / 100;
    body->setScrollTop(int(std::max<qint64>(0, top)));
}

bool frmView::HitTest(HtmlElement* element, DomNode& node, HtmlElement*& nodeDiv) const
{
    // Climbs from the element itself, so a hit on an icon or content SPAN ends at the nearest
    // enclosing DIV linked to a node. The outputs stay untouched when no ancestor is linked.
    for (HtmlElement* e = element; e; e = e->parentElement()) {
        DomNode x;
        if (m_lazy->Links().TryGetXmlNode(e, x)) {
            node = x;
            nodeDiv = e;
            return true;
        }
    }
    return false;
}

// Finds the first node a placeholder hides, from what is shown next to it. The anchor is the node
// DIV that led there: the row before the placeholder or, if it opens its container, the row of the
// parent. The outputs are written only once all checks have passed.
bool frmView::FindHiddenNodeAt(HtmlElement* element, HtmlElement*& placeholder, DomNode& hidden,
                               HtmlElement*& anchor) const
{
    if (!element)
        return false;
    // The hit may be on the placeholder or on one of its direct children, its icon or content
    // SPAN; anything deeper is not recognised.
    HtmlElement* p = IsPlaceholder(element) ? element : element->parentElement();
    if (!IsPlaceholder(p))
        return false;
    HtmlElement* div = nullptr;
    DomNode first;
    if (HtmlElement* previous = ElementSiblings::Previous(p)) {
        div = NodeDivOf(previous);
        const DomNode x = m_lazy->Links().XmlNodeOf(div);
        if (x.isNull() || x.nodeType() == DomNodeType::Attribute)
            return false;
        // With children A, B and C and only A shown before the placeholder, the previous row gives
        // A and the first hidden node is B.
        first = x.nextSibling();
    } else {
        // The placeholder opens its container: the parent's first child.
        HtmlElement* container = p->parentElement();
        // The container lies in the wrapper of the parent element, and the wrapper leads to that
        // element's node DIV.
        div = NodeDivOf(container ? container->parentElement() : nullptr);
        const DomNode x = m_lazy->Links().XmlNodeOf(div);
        if (x.isNull())
            return false;
        first = x.firstChild();
    }
    // Nothing follows in the tree, so there is no hidden node to report.
    if (first.isNull())
        return false;
    placeholder = p;
    hidden = first;
    anchor = div;
    return true;
}
