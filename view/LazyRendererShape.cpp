// Keeping the shown tree in shape after document changes: nodes that move
// with their rows, containers and placeholders left behind, nodes kept
// hidden.

#include "view/LazyRenderer.h"

#include "view/ElementSiblings.h"
#include "view/frmView.h"

#include "platform/html/HtmlDocument.h"
#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomElement.h"

using qrx::xml::DomNodeType;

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

bool LazyRenderer::MoveShownHtml(const DomNode& node, const DomNode& formerParent, const DomNode& parent)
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
    const int fromLevel = ContainerLevel(from, m_view.HtmlBody());
    if (fromLevel < 0)
        return false;
    m_view.ClearSelection();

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
        if (from != m_view.HtmlBody() && !from->firstChild() && formerParent != parent)
            from->removeNode(true);
    }

    HtmlElement* container = toDocument ? m_view.HtmlBody() : GetOrAddChildrenContainer(parent, parentDiv);
    HtmlElement* before = container ? FindInsertPosition(node, container) : nullptr;
    const int toLevel = ContainerLevel(container, m_view.HtmlBody());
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

void LazyRenderer::ShiftContainerClasses(HtmlElement* outer, int steps)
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

bool LazyRenderer::KeepHidden(const DomNode& node, const DomNode& parent)
{
    if (parent.isNull() || node.parentNode() != parent)
        return false;
    const bool isDocument = parent.nodeType() == DomNodeType::Document;
    HtmlElement* parentDiv = isDocument ? nullptr : m_links->HtmlNodeOf(parent);
    if (!isDocument && !parentDiv)
        return true; // hidden with its parent
    HtmlElement* container = isDocument ? m_view.HtmlBody() : GetOrAddChildrenContainer(parent, parentDiv);
    if (!container)
        return false;
    const DomNode previous = node.previousSibling();
    if (previous.isNull()) {
        HtmlElement* first = ElementSiblings::AsElement(container->firstChild());
        if (!IsPlaceholder(first))
            container->insertBefore(m_view.BuildPlaceholderHtml(), first);
        return true;
    }
    HtmlElement* previousDiv = m_links->HtmlNodeOf(previous);
    // After a hidden sibling the node joins that sibling's run.
    if (!previousDiv)
        return true;
    if (!PlaceholderAfter(previousDiv, previous.nodeType()))
        container->insertBefore(m_view.BuildPlaceholderHtml(),
                                NextSiblingOfOuterHtml(previousDiv, previous.nodeType()));
    return true;
}

LazyRenderer::HtmlElement* LazyRenderer::ShownContainerOf(const DomNode& node) const
{
    if (node.isNull())
        return nullptr;
    if (node.nodeType() == DomNodeType::Document)
        return m_view.HtmlBody();
    if (node.nodeType() != DomNodeType::Element)
        return nullptr;
    HtmlElement* div = m_links->HtmlNodeOf(node);
    return div ? ChildContainerOf(div) : nullptr;
}

void LazyRenderer::DropContainer(HtmlElement* container)
{
    if (!container)
        return;
    m_links->UnlinkShown(container);
    if (container == m_view.HtmlBody())
        container->setInnerText(QString());
    else
        container->removeNode(true);
}

void LazyRenderer::TakeOutHtml(HtmlElement* outer, const DomNode& formerParent)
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
    if (container != m_view.HtmlBody() && !container->firstChild())
        container->removeNode(true);
}

void LazyRenderer::SettleContainer(const DomNode& parent, HtmlElement* container)
{
    if (!container)
        return;
    if (!parent.hasChildNodes())
        DropContainer(container);
    else
        RepairPlaceholders(parent, container);
}

void LazyRenderer::RepairPlaceholders(const DomNode& parent, HtmlElement* container)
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

void LazyRenderer::DropStaleAttributes(const DomNode& element, HtmlElement* elementDiv)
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
        if (!held && div != m_view.EditSession().EditedHtml()) {
            m_links->UnlinkShown(div);
            div->removeNode(true);
        }
        div = next;
    }
    if (!att->firstChild())
        att->removeNode(true);
}
