// Lazy rendering: which nodes are shown, where their HTML goes, and the
// placeholders that stand for the runs of siblings not shown.

#include "view/LazyRenderer.h"

#include "view/frmView.h"

#include "view/ElementSiblings.h"

#include "core/CommonSort.h"
#include "core/GlobalModule.h"
#include "core/SortXmlNode.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/XmlTools.h"
#include "platform/html/HtmlDocument.h"
#include "platform/xml/DomNamedNodeMap.h"

#include <QTimer>

#include <memory>
#include <utility>
#include <vector>

using ElementSiblings::AsElement;
using qrx::xml::DomNodeType;

namespace {

// The lowest render depth at which nothing new is rendered: a render shows
// two levels below the node it starts from.
constexpr int kRenderDepthLimit = 3;

// Attribute names in the order the view shows them: the shared node sorter's
// text comparison, ascending.
int CompareAttributeNames(const QString& a, const QString& b)
{
    SortXmlNode x;
    SortXmlNode y;
    x.SetKeyText(a);
    y.SetKeyText(b);
    return x.CompareTo(y);
}

} // namespace

LazyRenderer::LazyRenderer(frmView& view)
    : m_view(view)
    , m_links(std::make_unique<NodeLinksOfXmlHtml>())
{ }

LazyRenderer::~LazyRenderer() = default;

void LazyRenderer::Reset()
{
    CancelReveal();
    m_links = std::make_unique<NodeLinksOfXmlHtml>();
    m_removedHidden.clear();
    m_renderDepth = 0;
}

void LazyRenderer::NoteRemovedHidden(const DomNode& node)
{
    m_removedHidden.insert(node.identity());
}

bool LazyRenderer::TakeRemovedHidden(const DomNode& node)
{
    return m_removedHidden.remove(node.identity());
}

bool LazyRenderer::IsPlaceholder(const HtmlNode* node)
{
    if (!node || node->nodeType() != HtmlNode::ElementNode)
        return false;
    return static_cast<const HtmlElement*>(node)->className() == GlobalModule::gNodeDivClass[13];
}

// ---- lookups

LazyRenderer::HtmlElement* LazyRenderer::OuterHtmlOf(HtmlElement* nodeDiv, DomNodeType nodeType)
{
    if (!nodeDiv)
        return nullptr;
    return nodeType == DomNodeType::Element ? nodeDiv->parentElement() : nodeDiv;
}

LazyRenderer::HtmlElement* LazyRenderer::OuterHtmlOfNode(const DomNode& node) const
{
    HtmlElement* div = m_links->HtmlNodeOf(node);
    return div ? OuterHtmlOf(div, node.nodeType()) : nullptr;
}

LazyRenderer::HtmlElement* LazyRenderer::NodeDivOf(HtmlElement* element)
{
    if (!element)
        return nullptr;
    if (!element->className().isEmpty())
        return element;
    HtmlElement* first = AsElement(element->firstChild());
    return first && !first->className().isEmpty() ? first : nullptr;
}

LazyRenderer::HtmlElement* LazyRenderer::ChildContainerOf(HtmlElement* nodeDiv)
{
    HtmlElement* sibling = ElementSiblings::Next(nodeDiv);
    if (!sibling)
        return nullptr;
    if (sibling->className().startsWith(QLatin1Char('p')))
        return sibling;
    HtmlElement* next = AsElement(sibling->nextSibling());
    return next && next->className().startsWith(QLatin1Char('p')) ? next : nullptr;
}

LazyRenderer::HtmlElement* LazyRenderer::AttributeContainerOf(HtmlElement* nodeDiv)
{
    HtmlElement* sibling = ElementSiblings::Next(nodeDiv);
    return sibling && sibling->className() == QLatin1String("att") ? sibling : nullptr;
}

LazyRenderer::HtmlElement* LazyRenderer::NextSiblingOfOuterHtml(HtmlElement* nodeDiv, DomNodeType nodeType)
{
    return ElementSiblings::Next(OuterHtmlOf(nodeDiv, nodeType));
}

LazyRenderer::HtmlElement* LazyRenderer::PreviousSiblingOfOuterHtml(HtmlElement* nodeDiv, DomNodeType nodeType)
{
    return ElementSiblings::Previous(OuterHtmlOf(nodeDiv, nodeType));
}

LazyRenderer::HtmlElement* LazyRenderer::PlaceholderAfter(HtmlElement* nodeDiv, DomNodeType nodeType)
{
    HtmlElement* e = NextSiblingOfOuterHtml(nodeDiv, nodeType);
    return IsPlaceholder(e) ? e : nullptr;
}

LazyRenderer::HtmlElement* LazyRenderer::PlaceholderBefore(HtmlElement* nodeDiv, DomNodeType nodeType)
{
    HtmlElement* e = PreviousSiblingOfOuterHtml(nodeDiv, nodeType);
    return IsPlaceholder(e) ? e : nullptr;
}

LazyRenderer::HtmlElement* LazyRenderer::TrailingPlaceholderOf(HtmlElement* container)
{
    HtmlElement* last = container ? AsElement(container->lastChild()) : nullptr;
    return IsPlaceholder(last) ? last : nullptr;
}

LazyRenderer::HtmlElement* LazyRenderer::GetOrAddAttributeContainer(HtmlElement* nodeDiv)
{
    if (!nodeDiv)
        return nullptr;
    if (HtmlElement* att = AttributeContainerOf(nodeDiv))
        return att;
    HtmlElement* wrapper = nodeDiv->parentElement();
    const ElementRef att = m_view.CreateAttributeContainer();
    if (!wrapper || !att)
        return nullptr;
    wrapper->insertBefore(att, ChildContainerOf(nodeDiv));
    return att;
}

LazyRenderer::HtmlElement* LazyRenderer::GetOrAddChildrenContainer(const DomNode& node, HtmlElement* nodeDiv)
{
    switch (node.nodeType()) {
    case DomNodeType::Document:
        return m_view.HtmlBody();
    case DomNodeType::Element: {
        if (!nodeDiv)
            return nullptr;
        if (HtmlElement* c = ChildContainerOf(nodeDiv))
            return c;
        HtmlElement* wrapper = nodeDiv->parentElement();
        const ElementRef c = m_view.CreateChildrenContainer(node);
        if (!wrapper || !c)
            return nullptr;
        wrapper->appendChild(c);
        return c;
    }
    default:
        return nullptr;
    }
}

// ---- rendering

void LazyRenderer::RenderChildren(const DomNode& node, HtmlElement* container)
{
    ++m_renderDepth;
    const bool isDocument = node.nodeType() == DomNodeType::Document;
    bool previousRendered = false;
    HtmlElement* previousDiv = nullptr;
    // Read only once a previous child was rendered.
    DomNodeType previousType = DomNodeType::Element;
    bool inRun = false;
    bool first = true;
    for (DomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        HtmlElement* div = nullptr;
        bool linked = m_links->TryGetHtmlNode(child, div);
        bool nextInRun = false;
        const bool render = !linked && m_renderDepth < kRenderDepthLimit && (isDocument || first);
        if (render) {
            RenderNodeWithParents(child, DomNode(), nullptr);
            div = m_links->HtmlNodeOf(child);
            linked = true;
        } else if (inRun) {
            // Belongs to the run of the placeholder placed before it, even
            // when it is rendered already.
            nextInRun = true;
        } else {
            HtmlElement* a = previousRendered ? NextSiblingOfOuterHtml(previousDiv, previousType)
                                              : AsElement(container->firstChild());
            if (IsPlaceholder(a)) {
                nextInRun = true;
            } else if (!linked) {
                container->insertBefore(m_view.BuildPlaceholderHtml(), a);
                nextInRun = true;
            }
        }
        previousRendered = linked;
        previousDiv = div;
        previousType = child.nodeType();
        inRun = nextInRun;
        first = false;
        // Below the document only the first child is ever rendered: once a
        // run has begun, every later child belongs to it and nothing changes.
        if (inRun && !isDocument)
            break;
    }
    --m_renderDepth;
}

void LazyRenderer::RenderNodeInPlace(const DomNode& node, const DomNode& owner, HtmlElement* ownerDiv)
{
    m_renderDepth = 0;
    RenderNodeWithParents(node, owner, ownerDiv);
}

void LazyRenderer::RenderNodeInPlaceAt(const DomNode& node, HtmlElement* container, HtmlElement* before,
                                       const DomNode& owner, HtmlElement* ownerDiv)
{
    if (container)
        m_placeHint = PlaceHint{node, container, before};
    RenderNodeInPlace(node, owner, ownerDiv);
    m_placeHint = PlaceHint();
}

bool LazyRenderer::EnsureNodeRendered(const DomNode& node)
{
    if (node.isNull() || node.nodeType() == DomNodeType::Document)
        return false;
    const bool isAttribute = node.nodeType() == DomNodeType::Attribute;
    // A DTD default is not shown: refused before its owner gets a container for it.
    if (isAttribute && !node.specified())
        return false;
    // Only what the view's document holds is shown: a node elsewhere (given
    // back to another document by an undo, or detached) would stand on the
    // page as if it were in the document and take edits that are never saved.
    const std::shared_ptr<::Document> document = m_view.Document();
    if (!document || !document->Holds(node))
        return false;
    const DomNode owner = isAttribute ? DomNode(DocumentGlobals::Tools().GetParentElement(node)) : DomNode();
    for (DomNode n = isAttribute ? owner : node.parentNode(); !n.isNull(); n = n.parentNode()) {
        const DomNodeType t = n.nodeType();
        if (t == DomNodeType::Document)
            break;
        if (t == DomNodeType::EntityReference)
            return false;
    }
    if (isAttribute) {
        RenderNodeInPlace(owner, DomNode(), nullptr);
        RenderNodeInPlace(node, owner, m_links->HtmlNodeOf(owner));
    } else {
        RenderNodeInPlace(node, DomNode(), nullptr);
    }
    return true;
}

void LazyRenderer::RenderNodeWithParents(const DomNode& node, const DomNode& owner, HtmlElement* ownerDiv)
{
    if (node.isNull())
        return;
    const DomNodeType type = node.nodeType();
    if (type == DomNodeType::Attribute) {
        if (ownerDiv && GetOrAddAttributeContainer(ownerDiv))
            BuildNodeBlock(owner, ownerDiv);
        return;
    }
    if (type == DomNodeType::Document)
        return;
    // The hidden ancestors, nearest first, up to the first one whose parent
    // is shown (or is the document); rendered from the top down, so a node
    // at any depth costs one step per level and no stack.
    std::vector<DomNode> chain{node};
    for (;;) {
        const DomNode parent = chain.back().parentNode();
        if (parent.isNull())
            return;
        if (parent.nodeType() == DomNodeType::Document || m_links->HtmlNodeOf(parent))
            break;
        chain.push_back(parent);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const DomNode parent = it->parentNode();
        HtmlElement* parentDiv = nullptr;
        if (parent.nodeType() != DomNodeType::Document && !m_links->TryGetHtmlNode(parent, parentDiv))
            return;
        GetOrAddChildrenContainer(parent, parentDiv);
        BuildNodeBlock(*it, *it == node ? ownerDiv : nullptr);
    }
}

void LazyRenderer::BuildNodeBlock(const DomNode& node, HtmlElement* ownerDiv)
{
    if (node.nodeType() != DomNodeType::Element) {
        InsertNodeHtml(node, ownerDiv);
        return;
    }
    HtmlElement* d = m_links->HtmlNodeOf(node);
    if (d) {
        FillElementBlock(node, d);
        return;
    }
    // A new element's block (its row, attributes and first levels) is built
    // off the page and goes in with one insertion: the page receives one
    // subtree per row, and rows revealed one after another before the same
    // place join into one insertion.
    HtmlElement* container = nullptr;
    HtmlElement* before = FindInsertPosition(node, container);
    if (!container)
        return;
    const ElementRef div = m_view.BuildNodeHtml(node);
    if (!div)
        return;
    const ElementRef outer = m_view.HtmlDocument()->createElement(QStringLiteral("DIV"));
    outer->appendChild(div);
    m_links->Link(div, node);
    if (node.hasChildNodes()) {
        // The children's container is one step further in the cycle than the
        // container the block goes into.
        const ElementRef c = m_view.HtmlDocument()->createElement(QStringLiteral("DIV"));
        c->setClassName(NextContainerClass(container));
        outer->appendChild(c);
    }
    FillElementBlock(node, div);
    container->insertBefore(outer, before);
}

QString LazyRenderer::NextContainerClass(const HtmlElement* container) const
{
    if (container && container != m_view.HtmlBody()) {
        const QString cls = container->className();
        if (cls.size() == 2 && cls[0] == QLatin1Char('p') && cls[1] >= QLatin1Char('1') && cls[1] <= QLatin1Char('4'))
            return QStringLiteral("p") + QString::number(cls[1].digitValue() % 4 + 1);
    }
    return QStringLiteral("p1");
}

void LazyRenderer::FillElementBlock(const DomNode& node, HtmlElement* d)
{
    const qrx::xml::DomNamedNodeMap attributes = node.attributes();
    if (XmlTools::CountSpecifiedInMap(attributes) > 0) {
        HtmlElement* att = GetOrAddAttributeContainer(d);
        GlobalModule::gSortMode = 0;
        GlobalModule::gSortDirection = 1;
        std::vector<std::unique_ptr<SortXmlNode>> sorted;
        const int n = attributes.length();
        for (int i = 0; i < n; ++i) {
            const DomNode a = attributes.item(i);
            if (!a.specified())
                continue;
            auto item = std::make_unique<SortXmlNode>();
            item->SetNode(a);
            item->SetKeyText(a.nodeName());
            sorted.push_back(std::move(item));
        }
        CommonSort::QuickSort(sorted, 0, qsizetype(sorted.size()) - 1);
        // The container is in the same order, so one pass puts each attribute
        // not shown yet before the first shown one whose name sorts after it.
        HtmlElement* cursor = att ? AsElement(att->firstChild()) : nullptr;
        for (const auto& item : sorted) {
            const DomNode a = item->Node();
            if (HtmlElement* shown = m_links->HtmlNodeOf(a)) {
                if (shown->parentNode() == att)
                    cursor = ElementSiblings::Next(shown);
                continue;
            }
            const QString name = a.nodeName();
            while (cursor) {
                const DomNode shownAttribute = m_links->XmlNodeOf(cursor);
                if (!shownAttribute.isNull() && CompareAttributeNames(shownAttribute.nodeName(), name) > 0)
                    break;
                cursor = ElementSiblings::Next(cursor);
            }
            const ElementRef h = m_view.BuildNodeHtml(a);
            if (!att || !h)
                continue;
            att->insertBefore(h, cursor);
            m_links->Link(h, a);
        }
    }
    if (node.hasChildNodes()) {
        if (HtmlElement* c = GetOrAddChildrenContainer(node, d))
            RenderChildren(node, c);
    }
}

LazyRenderer::HtmlElement* LazyRenderer::InsertNodeHtml(const DomNode& node, HtmlElement*)
{
    if (HtmlElement* div = m_links->HtmlNodeOf(node))
        return div;
    const ElementRef div = m_view.BuildNodeHtml(node);
    if (!div)
        return nullptr;
    ElementRef outer = div;
    if (node.nodeType() == DomNodeType::Element) {
        outer = m_view.HtmlDocument()->createElement(QStringLiteral("DIV"));
        outer->appendChild(div);
    }
    HtmlElement* container = nullptr;
    HtmlElement* ref = FindInsertPosition(node, container);
    if (!container)
        return nullptr;
    container->insertBefore(outer, ref);
    m_links->Link(div, node);
    return div;
}

LazyRenderer::HtmlElement* LazyRenderer::FindInsertPosition(const DomNode& node, HtmlElement*& container)
{
    container = nullptr;
    const DomNode parent = node.parentNode();
    if (parent.isNull())
        return nullptr;
    // A node that takes a replaced node's place goes where that one stood;
    // the placeholders around it still stand for the same runs.
    if (!m_placeHint.node.isNull() && m_placeHint.node == node) {
        const PlaceHint hint = std::exchange(m_placeHint, PlaceHint());
        if (hint.container && hint.container->isConnected()
            && (!hint.before || hint.before->parentNode() == hint.container)) {
            container = hint.container;
            return hint.before;
        }
    }
    const DomNode previous = node.previousSibling();
    const DomNode next = node.nextSibling();

    // The container first: every rendered sibling stands in it in document
    // order, so one rendered neighbour found in the tree gives the other one
    // from the page. The tree is walked both ways at once and the walk stops
    // at the nearer of a rendered sibling and an end of the sibling list.
    if (parent.nodeType() == DomNodeType::Document) {
        container = m_view.HtmlBody();
    } else if (HtmlElement* parentDiv = m_links->HtmlNodeOf(parent)) {
        container = ChildContainerOf(parentDiv);
    } else {
        return nullptr; // callers render the parent first
    }

    auto xmlOf = [this](HtmlElement* outer) { return m_links->XmlNodeOf(NodeDivOf(outer)); };
    // The nearest rendered sibling on each side (null: none).
    DomNode r1;
    DomNode r2;
    if (container) {
        DomNode back = previous;
        DomNode forward = next;
        HtmlElement* div = nullptr;
        for (;;) {
            if (!back.isNull() && m_links->TryGetHtmlNode(back, div)) {
                r1 = back;
                break;
            }
            if (!forward.isNull() && m_links->TryGetHtmlNode(forward, div)) {
                r2 = forward;
                break;
            }
            if (back.isNull() || forward.isNull())
                break;
            back = back.previousSibling();
            forward = forward.nextSibling();
        }
        auto neighbour = [](HtmlElement* e, bool forwards) {
            while (e && IsPlaceholder(e))
                e = forwards ? ElementSiblings::Next(e) : ElementSiblings::Previous(e);
            return e;
        };
        if (!r1.isNull()) {
            r2 = xmlOf(neighbour(NextSiblingOfOuterHtml(div, r1.nodeType()), true));
        } else if (!r2.isNull()) {
            r1 = xmlOf(neighbour(PreviousSiblingOfOuterHtml(div, r2.nodeType()), false));
        } else if (back.isNull()) {
            // Nothing rendered before the node: the first shown sibling, if
            // any, is the nearest after it.
            r2 = xmlOf(neighbour(AsElement(container->firstChild()), true));
        } else {
            r1 = xmlOf(neighbour(AsElement(container->lastChild()), false));
        }
        // The page read something that is no sibling (an update half done):
        // fall back to walking the tree on both sides.
        if ((!r1.isNull() && r1.parentNode() != parent) || (!r2.isNull() && r2.parentNode() != parent)) {
            r1 = DomNode();
            for (DomNode n = previous; !n.isNull() && r1.isNull(); n = n.previousSibling())
                if (m_links->HtmlNodeOf(n))
                    r1 = n;
            r2 = DomNode();
            for (DomNode n = next; !n.isNull() && r2.isNull(); n = n.nextSibling())
                if (m_links->HtmlNodeOf(n))
                    r2 = n;
        }
    }

    HtmlElement* placeholder = nullptr;
    HtmlElement* r1Div = r1.isNull() ? nullptr : m_links->HtmlNodeOf(r1);
    HtmlElement* r2Div = r2.isNull() ? nullptr : m_links->HtmlNodeOf(r2);
    HtmlElement* r2Outer = r2Div ? OuterHtmlOf(r2Div, r2.nodeType()) : nullptr;
    if (r1Div)
        placeholder = PlaceholderAfter(r1Div, r1.nodeType());
    if (r2Div && !placeholder) {
        HtmlElement* before = ElementSiblings::Previous(r2Outer);
        placeholder = IsPlaceholder(before) ? before : nullptr;
    }
    if (container && !placeholder && !r1Div) {
        HtmlElement* firstChild = AsElement(container->firstChild());
        placeholder = IsPlaceholder(firstChild) ? firstChild : nullptr;
    }
    if (!container)
        return nullptr;

    const bool noPrevious = previous.isNull();
    const bool noNext = next.isNull();
    const bool hiddenBefore = !(noPrevious || (!r1.isNull() && r1 == previous));
    const bool nextAdjacent = !r2.isNull() && r2 == next;
    const bool hiddenAfter = !(noNext || nextAdjacent);

    if (placeholder) {
        if (hiddenAfter) {
            if (hiddenBefore)
                container->insertBefore(m_view.BuildPlaceholderHtml(), placeholder);
            return placeholder;
        }
        if (!hiddenBefore)
            placeholder->removeNode(true);
        return noNext ? nullptr : r2Outer;
    }
    if (noNext)
        return nullptr;
    if (nextAdjacent)
        return r2Outer;
    if (!r2Div)
        return TrailingPlaceholderOf(container);
    return r2Outer;
}
