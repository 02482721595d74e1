#pragma once

#include "view/NodeLinksOfXmlHtml.h"
#include "view/RevealPace.h"
#include "view/RevealQueue.h"

#include "platform/html/HtmlRef.h"
#include "platform/xml/DomNode.h"
#include "platform/xml/DomNodeType.h"

#include <QElapsedTimer>
#include <QSet>

#include <memory>

class frmView;
class QTimer;

namespace qrx::html {
class HtmlElement;
class HtmlNode;
} // namespace qrx::html

// Which nodes of one view are shown and where their HTML goes: the links
// between XML nodes and their node DIVs, the placeholders that stand for the
// runs of siblings not shown, the nodes that left the tree while hidden, and
// the reveal of many rows in slices. The view owns it and asks it to render
// and to keep the shown tree in shape after document changes; the HTML of
// one node, the selection and the edit forms stay with the view.
class LazyRenderer
{
public:
    using DomNode = qrx::xml::DomNode;
    using DomNodeType = qrx::xml::DomNodeType;
    using HtmlElement = qrx::html::HtmlElement;
    using HtmlNode = qrx::html::HtmlNode;
    using ElementRef = qrx::html::HtmlRef<HtmlElement>;

    explicit LazyRenderer(frmView& view);
    ~LazyRenderer();
    LazyRenderer(const LazyRenderer&) = delete;
    LazyRenderer& operator=(const LazyRenderer&) = delete;

    const NodeLinksOfXmlHtml& Links() const { return *m_links; }
    // The view unlinks what leaves the page with an edit form.
    NodeLinksOfXmlHtml& Links() { return *m_links; }
    // Before a full render (and when the view unloads): no reveal, no links,
    // no hidden node remembered.
    void Reset();

    // ---- rendering
    void RenderChildren(const DomNode& node, HtmlElement* container);
    void RenderNodeInPlace(const DomNode& node, const DomNode& owner, HtmlElement* ownerDiv);
    // A node that takes the place of one taken off the page goes where that
    // one stood (before `before` in `container`; null container: found as
    // for any node), so the placeholders around it keep their runs.
    void RenderNodeInPlaceAt(const DomNode& node, HtmlElement* container, HtmlElement* before, const DomNode& owner,
                             HtmlElement* ownerDiv);
    bool EnsureNodeRendered(const DomNode& node);
    void RenderNodeWithParents(const DomNode& node, const DomNode& owner, HtmlElement* ownerDiv);
    void BuildNodeBlock(const DomNode& node, HtmlElement* ownerDiv);
    HtmlElement* InsertNodeHtml(const DomNode& node, HtmlElement* ownerDiv);
    HtmlElement* FindInsertPosition(const DomNode& node, HtmlElement*& container);
    HtmlElement* GetOrAddAttributeContainer(HtmlElement* nodeDiv);
    HtmlElement* GetOrAddChildrenContainer(const DomNode& node, HtmlElement* nodeDiv);

    // ---- the shape of the rendered HTML
    static bool IsPlaceholder(const HtmlNode* node);
    static HtmlElement* OuterHtmlOf(HtmlElement* nodeDiv, DomNodeType nodeType);
    HtmlElement* OuterHtmlOfNode(const DomNode& node) const;
    static HtmlElement* NodeDivOf(HtmlElement* element);
    static HtmlElement* ChildContainerOf(HtmlElement* nodeDiv);
    static HtmlElement* AttributeContainerOf(HtmlElement* nodeDiv);
    static HtmlElement* NextSiblingOfOuterHtml(HtmlElement* nodeDiv, DomNodeType nodeType);
    static HtmlElement* PreviousSiblingOfOuterHtml(HtmlElement* nodeDiv, DomNodeType nodeType);
    static HtmlElement* PlaceholderAfter(HtmlElement* nodeDiv, DomNodeType nodeType);
    static HtmlElement* PlaceholderBefore(HtmlElement* nodeDiv, DomNodeType nodeType);
    static HtmlElement* TrailingPlaceholderOf(HtmlElement* container);
    // The shown children's container of a node (the body for the document).
    HtmlElement* ShownContainerOf(const DomNode& node) const;

    // ---- keeping the shown tree in shape after document changes
    // A node removed while hidden is remembered (its identity); one that
    // comes back stays hidden. A full render forgets them.
    void NoteRemovedHidden(const DomNode& node);
    bool TakeRemovedHidden(const DomNode& node);
    // Leaves an inserted node hidden: a placeholder covers its place (the
    // run of a hidden sibling before it, or a new one). False when the view
    // cannot tell where it stands.
    bool KeepHidden(const DomNode& node, const DomNode& parent);
    // Moves the outer HTML of a shown node to its place under a shown parent
    // (the view's selection cleared); false, with nothing changed, where
    // either is not shown.
    bool MoveShownHtml(const DomNode& node, const DomNode& formerParent, const DomNode& parent);
    // Takes a rendered node's outer HTML off the page with the links inside
    // it, and keeps the container in shape: a parent left without children
    // loses its container, two placeholders that meet become one.
    void TakeOutHtml(HtmlElement* outer, const DomNode& formerParent);
    // Drops a container (or empties the body) with the links inside it.
    void DropContainer(HtmlElement* container);
    // After hidden children left a shown container: drops it when the parent
    // has no child left, else repairs its placeholders.
    void SettleContainer(const DomNode& parent, HtmlElement* container);
    // Attribute DIVs of an element that no longer carries their attribute;
    // an open new-attribute form stays.
    void DropStaleAttributes(const DomNode& element, HtmlElement* elementDiv);

    // ---- reveals
    // Renders the hidden nodes below a node down to that many levels (below
    // 0: all of them): the first slice at once, the rest slice by slice in
    // later turns of the event loop.
    void RenderLevels(const DomNode& node, int levels);
    // True while a reveal has slices left.
    bool IsRevealing();
    // Shows what is left of a reveal at once.
    void FinishReveal();
    void CancelReveal();
    // Rows (nodes rendered in place) the first slice shows, and the least any
    // slice shows.
    void SetRevealSliceRows(int rows) { m_revealSliceRows = rows > 0 ? rows : 1; }
    static constexpr int kRevealSliceRows = 150;

private:
    // The attributes not shown yet and the first levels of children of an
    // element whose node DIV exists (on the page or in a block being built).
    void FillElementBlock(const DomNode& node, HtmlElement* nodeDiv);
    // The class of the children's container of an element shown in that
    // container: "p1" in the body, then one step further in the cycle.
    QString NextContainerClass(const HtmlElement* container) const;
    // One placeholder per hidden run among a parent's shown children:
    // placeholders side by side merge, one that stands for nothing goes.
    void RepairPlaceholders(const DomNode& parent, HtmlElement* container);
    // Steps the class of every children's container in a moved block by the
    // change of its depth, so the cycle of container classes goes on.
    static void ShiftContainerClasses(HtmlElement* outer, int steps);
    // Renders up to that many nodes of the reveal, fewer when the clock
    // given has run past the slice's time budget; how many it rendered.
    int RevealSlice(int rows, const QElapsedTimer* clock = nullptr);
    void ContinueReveal();

    frmView& m_view;
    std::unique_ptr<NodeLinksOfXmlHtml> m_links;
    int m_renderDepth = 0;
    // Where the next node goes when it takes the place of a replaced one:
    // its position is known, so no sibling walk is needed.
    struct PlaceHint
    {
        DomNode node;
        HtmlElement* container = nullptr;
        HtmlElement* before = nullptr;
    } m_placeHint;
    QSet<quint64> m_removedHidden;
    RevealQueue m_reveal;
    std::unique_ptr<QTimer> m_revealTimer;
    QElapsedTimer m_revealWait;
    int m_revealSliceRows = kRevealSliceRows;
    RevealPace m_revealPace;
};
