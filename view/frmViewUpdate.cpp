// Updates after document changes: each notification changes only the HTML
// of the nodes concerned. The tree has changed already when a call arrives;
// the old HTML is found through the links.

#include "view/frmView.h"

#include "view/ElementSiblings.h"

#include "document/XmlTools.h"
#include "platform/html/HtmlDocument.h"
#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomElement.h"

using qrx::xml::DomNodeType;

void frmView::UpdateWholeDocument()
{
    RenderDocument();
}

void frmView::UpdateInsertedNode(const DomNode& node, const DomNode& parent, const DomNode&)
{
    if (!m_ready || node.isNull())
        return;
    ClearSelection();
    // A node that left the tree while hidden comes back hidden (an undone
    // removal of many siblings restores them behind one placeholder, not row
    // by row).
    if (m_removedHidden.remove(node.identity()) && !m_links->HtmlNodeOf(node) && KeepHidden(node, parent))
        return;
    // A node still shown at a place it left unannounced leaves that place
    // first: a node is shown once.
    if (HtmlElement* outer = OuterHtmlOfNode(node))
        TakeOutHtml(outer, DomNode());
    RenderNodeInPlace(node, parent, nullptr);
}

void frmView::UpdateMovedNode(const DomNode& node, const DomNode& formerParent, const DomNode& parent,
                              const DomNode& reference)
{
    if (!m_ready || node.isNull())
        return;
    if (MoveShownHtml(node, formerParent, parent))
        return;
    UpdateRemovedNode(node, formerParent);
    UpdateInsertedNode(node, parent, reference);
}

namespace {

// Where a children's container stands in the cycle of classes: the body 0,
// "p1" to "p4" 1 to 4 (4 and 0 hold the same next class); -1 for others.
int ContainerLevel(const qrx::html::HtmlElement* container, const qrx::html::HtmlElement* body)
{
    if (container == body)
        return 0;
    const QString cls = container ? container->className() : QString();
    if (cls.size() == 2 && cls[0] == QLatin1Char('p') && cls[1] >= QLatin1Char('1') && cls[1] <= QLatin1Char('4'))
        return cls[1].digitValue();
    return -1;
}

} // namespace

bool frmView::MoveShownHtml(const DomNode& node, const DomNode& formerParent, const DomNode& parent)
{
    if (parent.isNull() || node.parentNode() != parent || node.nodeType() == DomNodeType::Attribute)
        return false;
    HtmlElement* outer = OuterHtmlOfNode(node);
    HtmlElement* from = outer ? outer->parentElement() : nullptr;
    if (!from || !outer->isConnected())
        return false;
    const bool toDocument = parent.nodeType() == DomNodeType::Document;
    HtmlElement* parentDiv = toDocument ? nullptr : m_links->HtmlNodeOf(parent);
    if (!toDocument && (parent.nodeType() != DomNodeType::Element || !parentDiv))
        return false;
    const int fromLevel = ContainerLevel(from, HtmlBody());
    if (fromLevel < 0)
        return false;
    ClearSelection();

    // Off its old place first, which is then kept in shape as after a
    // removal, so that the new place is found in a page without it. The
    // page keeps the rows aside meanwhile.
    const ElementRef moving(outer);
    HtmlElement* previous = ElementSiblings::Previous(outer);
    HtmlElement* next = ElementSiblings::Next(outer);
    from->liftChild(outer);
    if (!formerParent.isNull() && !formerParent.hasChildNodes() && ShownContainerOf(formerParent) == from) {
        DropContainer(from);
    } else {
        if (IsPlaceholder(previous) && IsPlaceholder(next))
            next->removeNode(true);
        // A container left empty goes, unless the node comes back into it.
        if (from != HtmlBody() && !from->firstChild() && formerParent != parent)
            from->removeNode(true);
    }

    HtmlElement* container = toDocument ? HtmlBody() : GetOrAddChildrenContainer(parent, parentDiv);
    HtmlElement* before = container ? FindInsertPosition(node, container) : nullptr;
    const int toLevel = ContainerLevel(container, HtmlBody());
    if (!container || toLevel < 0 || !container->insertBefore(moving, before)) {
        // No place for it: rendered afresh, as any inserted node.
        m_links->UnlinkShown(moving.get());
        moving->removeNode(true);
        RenderNodeInPlace(node, DomNode(), nullptr);
        return true;
    }
    if (node.nodeType() == DomNodeType::Element)
        ShiftContainerClasses(moving.get(), (toLevel - fromLevel + 4) % 4);
    return true;
}

void frmView::ShiftContainerClasses(HtmlElement* outer, int steps)
{
    if (steps == 0)
        return;
    // Only wrappers (no class) and containers hold containers: node DIVs and
    // attribute containers are stepped over.
    HtmlNode* cur = outer;
    while (cur) {
        bool descend = false;
        if (cur->nodeType() == HtmlNode::ElementNode) {
            auto* e = static_cast<HtmlElement*>(cur);
            const int level = ContainerLevel(e, nullptr);
            if (level > 0)
                e->setClassName(QStringLiteral("p") + QString::number((level - 1 + steps) % 4 + 1));
            descend = level > 0 || e->className().isEmpty();
        }
        if (descend && cur->firstChild()) {
            cur = cur->firstChild();
            continue;
        }
        while (cur && cur != outer && !cur->nextSibling())
            cur = cur->parentNode();
        cur = cur && cur != outer ? cur->nextSibling() : nullptr;
    }
}

bool frmView::KeepHidden(const DomNode& node, const DomNode& parent)
{
    if (parent.isNull() || node.parentNode() != parent)
        return false;
    const bool isDocument = parent.nodeType() == DomNodeType::Document;
    HtmlElement* parentDiv = isDocument ? nullptr : m_links->HtmlNodeOf(parent);
    if (!isDocument && !parentDiv)
        return true; // hidden with its parent
    HtmlElement* container = isDocument ? HtmlBody() : GetOrAddChildrenContainer(parent, parentDiv);
    if (!container)
        return false;
    const DomNode previous = node.previousSibling();
    if (previous.isNull()) {
        HtmlElement* first = ElementSiblings::AsElement(container->firstChild());
        if (!IsPlaceholder(first))
            container->insertBefore(BuildPlaceholderHtml(), first);
        return true;
    }
    HtmlElement* previousDiv = m_links->HtmlNodeOf(previous);
    // After a hidden sibling the node joins that sibling's run.
    if (!previousDiv)
        return true;
    if (!PlaceholderAfter(previousDiv, previous.nodeType()))
        container->insertBefore(BuildPlaceholderHtml(), NextSiblingOfOuterHtml(previousDiv, previous.nodeType()));
    return true;
}

void frmView::UpdateInsertedAttribute(const DomNode& attribute, const DomNode& element)
{
    if (!m_ready || attribute.isNull() || element.isNull())
        return;
    ClearSelection();
    HtmlElement* div = nullptr;
    if (!m_links->TryGetHtmlNode(element, div)) {
        RenderNodeInPlace(element, DomNode(), nullptr);
        if (!m_links->TryGetHtmlNode(element, div))
            return;
    }
    // An attribute set over one of the same name pushes the old node out of
    // the element without a notice of its own.
    DropStaleAttributes(element, div);
    RenderNodeInPlace(attribute, element, div);
}

void frmView::UpdateNodeValue(const DomNode& node)
{
    if (!m_ready || node.isNull())
        return;
    // An open form may be on the node that changed.
    CancelEdit();
    HtmlElement* div = nullptr;
    if (m_links->TryGetHtmlNode(node, div))
        RebuildNodeContent(node, div);
}

void frmView::UpdateRemovedNode(const DomNode& node, const DomNode& formerParent)
{
    if (!m_ready || node.isNull())
        return;
    const DomNodeType type = node.nodeType();
    if (type == DomNodeType::Attribute) {
        const bool anyLeft = !formerParent.isNull() && formerParent.nodeType() == DomNodeType::Element
                             && XmlTools::CountSpecifiedAttributes(formerParent.toElement()) > 0;
        if (HtmlElement* div = m_links->HtmlNodeOf(node)) {
            HtmlElement* att = div->parentElement();
            m_links->UnlinkShown(div);
            div->removeNode(true);
            if (att && (!anyLeft || !att->firstChild()))
                DropContainer(att);
        } else if (HtmlElement* elementDiv = m_links->HtmlNodeOf(formerParent); elementDiv && !anyLeft) {
            if (HtmlElement* att = AttributeContainerOf(elementDiv))
                DropContainer(att);
        }
        return;
    }
    if (type == DomNodeType::Document)
        return;
    if (HtmlElement* outer = OuterHtmlOfNode(node)) {
        TakeOutHtml(outer, formerParent);
        return;
    }
    // Not shown, so nothing below it is either: no walk of what it held. Its
    // run of hidden siblings may be gone with it, or its parent left empty.
    m_removedHidden.insert(node.identity());
    SettleContainer(formerParent, ShownContainerOf(formerParent));
}

void frmView::UpdateChildPlaceholders(const DomNode& element, const DomNode&)
{
    if (!m_ready || element.isNull() || element.nodeType() != DomNodeType::Element)
        return;
    HtmlElement* div = m_links->HtmlNodeOf(element);
    if (!div)
        return;
    SettleContainer(element, ChildContainerOf(div));
}

void frmView::UpdateReplacedNode(const DomNode& oldNode, const DomNode& newNode, const DomNode& parent,
                                 const DomNode& previousSibling, const DomNode& nextSibling)
{
    if (!m_ready || oldNode.isNull() || newNode.isNull())
        return;
    HtmlElement* oldOuter = OuterHtmlOfNode(oldNode);

    if (newNode.nodeType() == DomNodeType::DocumentFragment) {
        // The fragment's former children stand between the two siblings.
        const DomNode first = previousSibling.isNull() ? parent.firstChild() : previousSibling.nextSibling();
        const bool anyNew = !first.isNull() && first != nextSibling;
        if (!oldOuter) {
            // The old node was hidden: the new nodes stay in the run that hid
            // it, unless none came and the run went with it.
            if (!anyNew)
                SettleContainer(parent, ShownContainerOf(parent));
            return;
        }
        if (!anyNew) {
            TakeOutHtml(oldOuter, parent);
            return;
        }
        HtmlElement* container = oldOuter->parentElement();
        HtmlElement* before = ElementSiblings::Next(oldOuter);
        m_links->UnlinkShown(oldOuter);
        oldOuter->removeNode(true);
        m_placeHint = PlaceHint{first, container, before};
        for (DomNode n = first; !n.isNull() && n != nextSibling; n = n.nextSibling())
            RenderNodeInPlace(n, DomNode(), nullptr);
        m_placeHint = PlaceHint();
        return;
    }

    if (!oldOuter)
        return;
    // A new node taken from elsewhere in the tree leaves its old place.
    if (HtmlElement* moved = OuterHtmlOfNode(newNode))
        TakeOutHtml(moved, DomNode());

    if (oldNode.nodeType() == DomNodeType::Attribute) {
        HtmlElement* att = oldOuter->parentElement();
        m_links->UnlinkShown(oldOuter);
        oldOuter->removeNode(true);
        if (att && !att->firstChild())
            DropContainer(att);
        HtmlElement* elementDiv = m_links->HtmlNodeOf(parent);
        if (elementDiv && newNode.nodeType() == DomNodeType::Attribute) {
            DropStaleAttributes(parent, elementDiv);
            RenderNodeInPlace(newNode, parent, elementDiv);
        }
        return;
    }

    // The old node's HTML goes with every link inside it, the links of its
    // former children (which the new node may hold now) among them; the new
    // node takes its place and renders its own children afresh.
    HtmlElement* container = oldOuter->parentElement();
    HtmlElement* before = ElementSiblings::Next(oldOuter);
    m_links->UnlinkShown(oldOuter);
    oldOuter->removeNode(true);
    if (container)
        m_placeHint = PlaceHint{newNode, container, before};
    HtmlElement* parentDiv = m_links->HtmlNodeOf(parent);
    RenderNodeInPlace(newNode, parent, parentDiv);
    m_placeHint = PlaceHint();
    if (container && container != HtmlBody() && !container->firstChild())
        DropContainer(container);
}

// ---- keeping containers in shape

frmView::HtmlElement* frmView::ShownContainerOf(const DomNode& node) const
{
    if (node.isNull())
        return nullptr;
    if (node.nodeType() == DomNodeType::Document)
        return HtmlBody();
    if (node.nodeType() != DomNodeType::Element)
        return nullptr;
    HtmlElement* div = m_links->HtmlNodeOf(node);
    return div ? ChildContainerOf(div) : nullptr;
}

void frmView::DropContainer(HtmlElement* container)
{
    if (!container)
        return;
    m_links->UnlinkShown(container);
    if (container == HtmlBody())
        container->setInnerText(QString());
    else
        container->removeNode(true);
}

void frmView::TakeOutHtml(HtmlElement* outer, const DomNode& formerParent)
{
    HtmlElement* container = outer->parentElement();
    m_links->UnlinkShown(outer);
    if (!container) {
        outer->removeNode(true);
        return;
    }
    if (!formerParent.isNull() && !formerParent.hasChildNodes() && ShownContainerOf(formerParent) == container) {
        DropContainer(container);
        return;
    }
    HtmlElement* previous = ElementSiblings::Previous(outer);
    HtmlElement* next = ElementSiblings::Next(outer);
    outer->removeNode(true);
    // The hidden runs on both sides are one run now.
    if (IsPlaceholder(previous) && IsPlaceholder(next))
        next->removeNode(true);
    if (container != HtmlBody() && !container->firstChild())
        container->removeNode(true);
}

void frmView::SettleContainer(const DomNode& parent, HtmlElement* container)
{
    if (!container)
        return;
    if (!parent.hasChildNodes())
        DropContainer(container);
    else
        RepairPlaceholders(parent, container);
}

void frmView::RepairPlaceholders(const DomNode& parent, HtmlElement* container)
{
    auto xmlOf = [this](HtmlElement* outer) { return m_links->XmlNodeOf(NodeDivOf(outer)); };
    bool inRun = false;
    HtmlElement* lastPlaceholder = nullptr;
    HtmlElement* previous = nullptr; // the last child seen that is no placeholder
    HtmlElement* child = ElementSiblings::AsElement(container->firstChild());
    while (child) {
        HtmlElement* following = ElementSiblings::Next(child);
        if (IsPlaceholder(child)) {
            if (inRun) {
                child->removeNode(true); // runs merge into their first placeholder
            } else {
                inRun = true;
                lastPlaceholder = child;
            }
        } else {
            if (inRun) {
                inRun = false;
                // Nothing hidden between the neighbours: the placeholder
                // stands for nothing. A node that has left the tree (its own
                // notice still to come) has no neighbours and keeps it.
                const DomNode x = xmlOf(child);
                if (!x.isNull()) {
                    bool empty = false;
                    if (!previous) {
                        empty = x == parent.firstChild();
                    } else {
                        const DomNode p = xmlOf(previous);
                        empty = !p.isNull() && p.nextSibling() == x;
                    }
                    if (empty)
                        lastPlaceholder->removeNode(true);
                }
            }
            previous = child;
        }
        child = following;
    }
    if (inRun && previous) {
        const DomNode p = xmlOf(previous);
        if (!p.isNull() && p == parent.lastChild())
            lastPlaceholder->removeNode(true);
    }
}

void frmView::DropStaleAttributes(const DomNode& element, HtmlElement* elementDiv)
{
    HtmlElement* att = AttributeContainerOf(elementDiv);
    if (!att)
        return;
    for (HtmlElement* div = ElementSiblings::AsElement(att->firstChild()); div;) {
        HtmlElement* next = ElementSiblings::Next(div);
        const DomNode x = m_links->XmlNodeOf(div);
        const bool held =
            !x.isNull() && x.nodeType() == DomNodeType::Attribute && x.toAttribute().ownerElement() == element;
        // An open new-attribute form is linked to no node yet and stays with its edit.
        if (!held && div != m_edit->EditedHtml()) {
            m_links->UnlinkShown(div);
            div->removeNode(true);
        }
        div = next;
    }
    if (!att->firstChild())
        att->removeNode(true);
}
