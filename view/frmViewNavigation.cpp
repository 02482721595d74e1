// Moving and setting the selection: navigation codes, levels below the
// selection, XPath selection (also before the first render).

#include "view/frmView.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/OptionsDictionary.h"
#include "core/UiTextNames.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/SelectionWatch.h"
#include "document/XmlTools.h"
#include "platform/html/HtmlDocument.h"
#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomDocument.h"
#include "platform/xml/DomElement.h"
#include "platform/xml/DomError.h"
#include "platform/xml/DomNamedNodeMap.h"
#include "view/ViewWindowServices.h"

#include <algorithm>
#include <vector>

using qrx::xml::DomNodeType;

namespace {

// Runs a selection from `context` under a watch: one that runs long shows the
// please-wait window with a Cancel, and a cancelled one finds nothing.
template <class F>
auto Watched(const qrx::xml::DomNode& context, F&& select)
{
    // Both callbacks hold this pointer by value. When it is null they do nothing, and the
    // selection still runs, just without a please-wait window.
    ViewWindowServices* window = ViewWindowServices::gFrmMain;
    // The watch has to be a named local: the result of select() is computed before locals are
    // destroyed, so the watch covers the whole run. An unnamed temporary would be gone before the
    // selection started.
    const SelectionWatch watch(
        [window](std::function<void()> onCancel) {
            if (!window)
                return;
            window->ShowPleaseWait();
            window->SetPleaseWaitCancel(std::move(onCancel));
        },
        [window] {
            if (!window)
                return;
            // The cancel handler is taken away before the window is hidden, so no handler of a
            // finished selection stays behind in it.
            window->SetPleaseWaitCancel({});
            window->HidePleaseWait();
        },
        context);
    return select();
}

// The percentage that SelectNodeByXPath and SelectXmlNode hand on to ScrollToNodeAtRatio; 30
// applies when the option is not set.
int SelectionRatio()
{
    return GlobalModule::Options().Long(QStringLiteral("ViewSelectionPositionRatio"), 30);
}

// UI texts of the codes that report a missing target.
std::optional<UiTextId> MissingTargetText(NavigationCode code)
{
    // LastChild and both XPath codes fall to the default. For them SetStatus gets no text, so it
    // marks the failure and leaves the message as it was.
    switch (code) {
    case NavigationCode::NextSibling:
        return UiTextId::NoNextNode;
    case NavigationCode::PreviousSibling:
        return UiTextId::NoPreviousNode;
    case NavigationCode::Parent:
        return UiTextId::NoParentNode;
    case NavigationCode::FirstChild:
        return UiTextId::NoChildNode;
    case NavigationCode::FirstAttribute:
        return UiTextId::NoAttributeNode;
    case NavigationCode::FirstSibling:
        return UiTextId::NoFirstNode;
    case NavigationCode::LastSibling:
        return UiTextId::NoLastNode;
    default:
        return std::nullopt;
    }
}

} // namespace

// Without a text only the flag changes and an earlier message stays in place. Without a manager
// nothing is recorded.
void frmView::SetStatus(bool ok, std::optional<UiTextId> uiText)
{
    Manager* manager = GlobalModule::gManager.get();
    if (!manager)
        return;
    manager->SetStatusOk(ok);
    if (uiText)
        manager->SetStatusMessage(manager->GetUiText(*uiText));
}

// Only the ancestors are tested, never the node itself: an entity reference standing in an element
// gives false and can be selected, while a node within its content gives true. An attribute has no
// parent node in the DOM, so its climb starts at the owner element.
bool frmView::InsideEntityReference(const DomNode& node)
{
    const DomNode start =
        node.nodeType() == DomNodeType::Attribute ? DomNode(node.toAttribute().ownerElement()) : node.parentNode();
    for (DomNode n = start; !n.isNull(); n = n.parentNode()) {
        const DomNodeType t = n.nodeType();
        if (t == DomNodeType::Document)
            return false;
        if (t == DomNodeType::EntityReference)
            return true;
    }
    return false;
}

// Shows the node on the page wherever it stands and tells whether that worked. The answer comes
// from the link table at the end, as the render calls' own results are not used here.
bool frmView::RenderForSelection(const DomNode& node)
{
    if (node.isNull() || node.nodeType() == DomNodeType::Document || InsideEntityReference(node))
        return false;
    if (node.nodeType() == DomNodeType::Attribute) {
        // Through its owner element, which may be hidden itself.
        const DomNode owner = DocumentGlobals::Tools().GetParentElement(node);
        if (owner.isNull())
            return false;
        // The owner goes first because the attribute is rendered into the owner's HTML element,
        // which may not exist until this call has run.
        RenderNodeInPlace(owner, DomNode(), nullptr);
        HtmlElement* ownerDiv = m_lazy->Links().HtmlNodeOf(owner);
        if (!ownerDiv)
            return false;
        RenderNodeInPlace(node, owner, ownerDiv);
    } else {
        RenderNodeInPlace(node, DomNode(), nullptr);
    }
    return m_lazy->Links().HtmlNodeOf(node) != nullptr;
}

// Works in three stages: find a target from the code, drop targets the view cannot show, then
// render and select. The old selection is left alone until a target has passed the second stage,
// so a move with nowhere to go keeps it.
bool frmView::MoveSelection(NavigationCode code, const QString& xpath)
{
    if (!m_ready || !m_document)
        return false;
    const qrx::xml::DomDocument dom = m_document->DomDocument();
    if (dom.isNull())
        return false;
    XmlTools& tools = DocumentGlobals::Tools();
    const DomNode selected = m_selectedNode;
    DomNode target;

    // With nothing selected there is no place to move from, so each code but XPathFromDocument
    // goes to the document element, NextSibling and XPathFromSelection included.
    if (selected.isNull()) {
        target = code == NavigationCode::XPathFromDocument
                     ? Watched(dom, [&] { return tools.SelectSingleNode(dom, xpath); })
                     : DomNode(dom.documentElement());
    } else if (selected.nodeType() == DomNodeType::Attribute) {
        // Attributes follow the order the view shows them in.
        switch (code) {
        case NavigationCode::NextSibling:
        case NavigationCode::PreviousSibling:
        case NavigationCode::FirstSibling:
        case NavigationCode::LastSibling: {
            const HtmlNeighbour d = code == NavigationCode::NextSibling       ? HtmlNeighbour::Next
                                    : code == NavigationCode::PreviousSibling ? HtmlNeighbour::Previous
                                    : code == NavigationCode::FirstSibling    ? HtmlNeighbour::First
                                                                              : HtmlNeighbour::Last;
            // The neighbour is looked up among the HTML elements and then translated back to its
            // XML node, since the DOM gives attributes no siblings.
            target = m_lazy->Links().XmlNodeOf(HtmlNeighbourOf(m_selectedDiv.get(), d));
            break;
        }
        case NavigationCode::Parent:
            target = OwnerElementOfAttributeHtml(m_selectedDiv.get());
            break;
        case NavigationCode::XPathFromDocument:
            target = Watched(dom, [&] { return tools.SelectSingleNode(dom, xpath); });
            break;
        case NavigationCode::XPathFromSelection:
            target = Watched(selected, [&] { return tools.SelectSingleNode(selected, xpath); });
            break;
        // The child and first-attribute codes end here with a null target, which is reported below
        // as a missing one.
        default:
            break;
        }
    } else {
        const DomNodeType type = selected.nodeType();
        // Keeps FirstChild and LastChild from entering a document type, whatever children the DOM
        // would give for it.
        const bool childless = type == DomNodeType::DocumentType;
        const DomNode parent = selected.parentNode();
        switch (code) {
        case NavigationCode::NextSibling:
            target = selected.nextSibling();
            break;
        case NavigationCode::PreviousSibling:
            target = selected.previousSibling();
            break;
        case NavigationCode::Parent:
            target = parent;
            break;
        case NavigationCode::FirstChild:
            target = childless ? DomNode() : selected.firstChild();
            break;
        case NavigationCode::LastChild:
            target = childless ? DomNode() : selected.lastChild();
            break;
        case NavigationCode::FirstAttribute:
            if (type == DomNodeType::Element && XmlTools::CountSpecifiedAttributes(selected.toElement()) > 0) {
                // The first attribute shown, else the first specified one of
                // the list (a default from the DTD is never shown).
                if (HtmlElement* att = AttributeContainerOf(m_selectedDiv.get()))
                    target = m_lazy->Links().XmlNodeOf(att->firstChild());
                // Needed when the element has no attribute container on the page or its first
                // child leads to no node. If the page did give a target, the loop ends before its
                // first step. For a list of a defaulted x and a written y, the result is y.
                const qrx::xml::DomNamedNodeMap attributes = selected.attributes();
                for (int i = 0; target.isNull() && i < attributes.length(); ++i)
                    if (attributes.item(i).specified())
                        target = attributes.item(i);
            }
            break;
        // The result may be the selected node itself: with a selected among a, b and c,
        // FirstSibling finds a again, and the move succeeds.
        case NavigationCode::FirstSibling:
            target = parent.isNull() ? DomNode() : parent.firstChild();
            break;
        case NavigationCode::LastSibling:
            target = parent.isNull() ? DomNode() : parent.lastChild();
            break;
        case NavigationCode::XPathFromDocument:
            target = Watched(dom, [&] { return tools.SelectSingleNode(dom, xpath); });
            break;
        case NavigationCode::XPathFromSelection:
            target = Watched(selected, [&] { return tools.SelectSingleNode(selected, xpath); });
            break;
        default:
            break;
        }
    }

    if (!target.isNull()) {
        const DomNodeType t = target.nodeType();
        // Parent on the document element finds the document, which is dropped here, so the user
        // reads the NoParentNode text. An XPath that hits the document or an entity declaration
        // ends as nothing found.
        const bool byXPath = code == NavigationCode::XPathFromDocument || code == NavigationCode::XPathFromSelection;
        if (byXPath && t == DomNodeType::Entity)
            target = DomNode();
        else if ((code == NavigationCode::Parent || byXPath) && t == DomNodeType::Document)
            target = DomNode();
        // Nothing the view cannot show counts as a target: a node inside an
        // entity reference, the document itself.
        else if (t == DomNodeType::Document || InsideEntityReference(target))
            target = DomNode();
    }
    if (target.isNull()) {
        // A cancelled selection says so: an empty bar would read as "not found".
        const bool byXPath = code == NavigationCode::XPathFromDocument || code == NavigationCode::XPathFromSelection;
        // The tools' last result is only asked after an XPath code. For other moves it would tell
        // of some earlier selection and could report a cancel that has nothing to do with this
        // move.
        const bool failed = byXPath && !tools.LastSucceeded();
        const bool cancelled = failed && tools.LastErrorNumber() == qrx::xml::hr::E_ABORT;
        SetStatus(false, cancelled ? std::optional(UiTextId::TheSelectionWasCancelled) : MissingTargetText(code));
        // So does one stopped at the bound of its node sets, with the bound.
        if (failed && tools.LastErrorNumber() == qrx::xml::hr::E_OUTOFMEMORY)
            if (Manager* manager = GlobalModule::gManager.get())
                manager->SetStatusMessage(tools.LastErrorDescription());
        return false;
    }

    // From here on the old selection is gone: if the target then cannot be rendered, the call
    // fails with nothing selected.
    ClearSelection();
    if (!RenderForSelection(target)) {
        SetStatus(false);
        return false;
    }
    // The node after the new selection shows too.
    if (target.nodeType() != DomNodeType::Attribute) {
        // Shown before the scroll below, so that its row is already in the layout. Its outcome is
        // not checked, as the move succeeds without it.
        const DomNode next = target.nextSibling();
        if (!next.isNull())
            RenderNodeInPlace(next, DomNode(), nullptr);
    }
    HtmlElement* div = m_lazy->Links().HtmlNodeOf(target);
    SelectRenderedNode(div, target);
    ScrollToNode(div);
    SetStatus(true);
    return true;
}

// Opens levels below the selected element, below the owner of a selected attribute, below the
// parent of any other node, or below the document when nothing is selected.
bool frmView::ExpandToLevel(int levels)
{
    if (!m_ready || !m_document)
        return false;
    DomNode start;
    const DomNode selected = m_selectedNode;
    // Node and HTML element are both noted before ClearSelection, as they are needed to put the
    // selection back after the rendering.
    HtmlElement* selectedDiv = m_selectedDiv.get();
    if (selected.isNull()) {
        start = m_document->DomDocument();
    } else if (selected.nodeType() == DomNodeType::Element) {
        start = selected;
    } else if (selected.nodeType() == DomNodeType::Attribute) {
        start = OwnerElementOfAttributeHtml(selectedDiv);
    } else {
        start = selected.parentNode();
    }
    if (start.isNull()) {
        SetStatus(false);
        return false;
    }
    ClearSelection();
    // The rows shown below a selected element come after its own row, so its
    // place is read before them, while the page still has little to lay out.
    const bool selectedIsStart = !selected.isNull() && selected == start;
    if (selectedIsStart)
        ScrollToNode(selectedDiv);
    // The start counts as the first level: a call with 3 asks for 2 levels here, and a call with 1
    // asks for 0.
    RenderLevels(start, levels - 1);
    // What was selected stays selected, at the document level too.
    if (!selected.isNull()) {
        SelectRenderedNode(selectedDiv, selected);
        // A selected node other than the start, such as the second text in an element, can be
        // pushed down by rows rendered above it, so it is scrolled to only once they are in place.
        if (!selectedIsStart)
            ScrollToNode(m_selectedDiv.get());
    }
    SetStatus(true);
    return true;
}

bool frmView::SelectNodeByXPath(const QString& xpath)
{
    return SelectNodeByXPathFrom(xpath, true, SelectionRatio());
}

// Unlike MoveSelection this sets no status itself; the caller learns the outcome from the result
// alone.
bool frmView::SelectNodeByXPathFrom(const QString& xpath, bool fromDocument, int percent)
{
    if (!m_ready) {
        // Before the page is ready, true means the expression was accepted, not that a node is
        // selected. A later call replaces the stored expression, and an empty one leaves it as it
        // is.
        if (!xpath.isEmpty()) {
            m_pendingXPathSet = true;
            m_pendingXPath = xpath;
        }
        return true;
    }
    DomNode node;
    if (!xpath.isEmpty() && m_document) {
        qrx::xml::DomDocument dom = m_document->DomDocument();
        XmlTools& tools = DocumentGlobals::Tools();
        if (!dom.isNull()) {
            tools.SetSelectionLanguage(dom, 1, 1);
            // A search from the selection with nothing selected has a null context: no query runs,
            // and the call ends in false.
            const DomNode context = fromDocument ? DomNode(dom) : m_selectedNode;
            // Skips the content of entity references during the search, whereas MoveSelection
            // takes the first hit and then rejects it if it lies in one.
            if (!context.isNull())
                node = Watched(context, [&] { return tools.SelectSingleNodeSkippingEntityRefs(context, xpath); });
        }
    }
    // An empty expression or a search without a hit passes a null node, which is turned down
    // before the current selection is cleared.
    return SelectXmlNodeAt(node, percent);
}

bool frmView::SelectXmlNode(const DomNode& node)
{
    return SelectXmlNodeAt(node, SelectionRatio());
}

bool frmView::SelectXmlNodeAt(const DomNode& node, int percent)
{
    if (!m_ready || node.isNull())
        return false;
    // Past this point a failure costs the old selection: a node that cannot be rendered leaves
    // nothing selected.
    ClearSelection();
    if (!EnsureNodeRendered(node))
        return false;
    HtmlElement* div = m_lazy->Links().HtmlNodeOf(node);
    if (!div)
        return false;
    SelectRenderedNode(div, node);
    ScrollToNodeAtRatio(div, percent);
    return true;
}

// Not a plain getter: with nothing selected it also sets the status to failed, with a text asking
// for a selection.
frmView::DomNode frmView::SelectedNode()
{
    if (m_selectedNode.isNull())
        SetStatus(false, UiTextId::PleaseSelectANodeFirst);
    return m_selectedNode;
}

// Finds a node without moving the selection or rendering anything. An empty expression gives the
// starting point itself, the document or the selected node, and the step in position is then not
// used.
frmView::DomNode frmView::GetXmlNodeByXPath(const QString& xpath, bool fromDocument, RelativeStep position)
{
    if (!m_ready || !m_document)
        return DomNode();
    const qrx::xml::DomDocument dom = m_document->DomDocument();
    if (dom.isNull())
        return DomNode();
    XmlTools& tools = DocumentGlobals::Tools();
    if (fromDocument)
        return xpath.isEmpty() ? DomNode(dom)
                               : Watched(dom, [&] { return tools.SelectRelativeNode(dom, xpath, position); });
    // Without a selection the document itself is returned and the expression is not evaluated.
    if (m_selectedNode.isNull())
        return dom;
    if (xpath.isEmpty())
        return m_selectedNode;
    return Watched(m_selectedNode, [&] { return tools.SelectRelativeNode(m_selectedNode, xpath, position); });
}

// Empty when nothing is selected; unlike SelectedNode, it leaves the status untouched in that
// case.
QString frmView::SelectedNodePath()
{
    return m_selectedNode.isNull() ? QString()
                                   : DocumentGlobals::Tools().GetLocationPath(m_selectedNode, LocationPathMode::Full);
}
