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
    if (m_lazy->TakeRemovedHidden(node) && !m_lazy->Links().HtmlNodeOf(node) && m_lazy->KeepHidden(node, parent))
        return;
    // A node still shown at a place it left unannounced leaves that place
    // first: a node is shown once.
    if (HtmlElement* outer = OuterHtmlOfNode(node))
        m_lazy->TakeOutHtml(outer, DomNode());
    RenderNodeInPlace(node, parent, nullptr);
}

void frmView::UpdateMovedNode(const DomNode& node, const DomNode& formerParent, const DomNode& parent,
                              const DomNode& reference)
{
    if (!m_ready || node.isNull())
        return;
    if (m_lazy->MoveShownHtml(node, formerParent, parent))
        return;
    UpdateRemovedNode(node, formerParent);
    UpdateInsertedNode(node, parent, reference);
}

void frmView::UpdateInsertedAttribute(const DomNode& attribute, const DomNode& element)
{
    if (!m_ready || attribute.isNull() || element.isNull())
        return;
    ClearSelection();
    HtmlElement* div = nullptr;
    if (!m_lazy->Links().TryGetHtmlNode(element, div)) {
        RenderNodeInPlace(element, DomNode(), nullptr);
        if (!m_lazy->Links().TryGetHtmlNode(element, div))
            return;
    }
    // An attribute set over one of the same name pushes the old node out of
    // the element without a notice of its own.
    m_lazy->DropStaleAttributes(element, div);
    RenderNodeInPlace(attribute, element, div);
}

void frmView::UpdateNodeValue(const DomNode& node)
{
    if (!m_ready || node.isNull())
        return;
    // An open form may be on the node that changed.
    CancelEdit();
    HtmlElement* div = nullptr;
    if (m_lazy->Links().TryGetHtmlNode(node, div))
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
        // An open new-attribute form keeps the container of the element's
        // attributes, as it does when an attribute is set elsewhere: the
        // element is still there to take the attribute.
        HtmlElement* form = m_edit->Kind() == EditKind::NewNode ? m_edit->EditedHtml() : nullptr;
        auto dropUnlessForm = [&](HtmlElement* att) {
            if (att && (!form || form->parentElement() != att))
                m_lazy->DropContainer(att);
        };
        if (HtmlElement* div = m_lazy->Links().HtmlNodeOf(node)) {
            HtmlElement* att = div->parentElement();
            m_lazy->Links().UnlinkShown(div);
            div->removeNode(true);
            if (att && !att->firstChild())
                m_lazy->DropContainer(att);
            else if (!anyLeft)
                dropUnlessForm(att);
        } else if (HtmlElement* elementDiv = m_lazy->Links().HtmlNodeOf(formerParent); elementDiv && !anyLeft) {
            dropUnlessForm(AttributeContainerOf(elementDiv));
        }
        EndEditOfLostForm();
        return;
    }
    if (type == DomNodeType::Document)
        return;
    if (HtmlElement* outer = OuterHtmlOfNode(node)) {
        m_lazy->TakeOutHtml(outer, formerParent);
        EndEditOfLostForm();
        return;
    }
    // Not shown, so nothing below it is either: no walk of what it held. Its
    // run of hidden siblings may be gone with it, or its parent left empty.
    m_lazy->NoteRemovedHidden(node);
    m_lazy->SettleContainer(formerParent, m_lazy->ShownContainerOf(formerParent));
    EndEditOfLostForm();
}

void frmView::EndEditOfLostForm()
{
    // A commit takes its form off the page (and forgets it) before it changes
    // the tree: only a form still remembered can have been lost here.
    if (m_edit->Kind() != EditKind::NewNode)
        return;
    HtmlElement* form = m_edit->EditedHtml();
    if (form && !form->isConnected())
        RecoverFromLostForm();
}

void frmView::UpdateChildPlaceholders(const DomNode& element, const DomNode&)
{
    if (!m_ready || element.isNull() || element.nodeType() != DomNodeType::Element)
        return;
    HtmlElement* div = m_lazy->Links().HtmlNodeOf(element);
    if (!div)
        return;
    m_lazy->SettleContainer(element, ChildContainerOf(div));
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
                m_lazy->SettleContainer(parent, m_lazy->ShownContainerOf(parent));
            return;
        }
        if (!anyNew) {
            m_lazy->TakeOutHtml(oldOuter, parent);
            return;
        }
        HtmlElement* container = oldOuter->parentElement();
        HtmlElement* before = ElementSiblings::Next(oldOuter);
        m_lazy->Links().UnlinkShown(oldOuter);
        oldOuter->removeNode(true);
        m_lazy->RenderNodeInPlaceAt(first, container, before, DomNode(), nullptr);
        for (DomNode n = first.nextSibling(); !n.isNull() && n != nextSibling; n = n.nextSibling())
            RenderNodeInPlace(n, DomNode(), nullptr);
        return;
    }

    if (!oldOuter)
        return;
    // A new node taken from elsewhere in the tree leaves its old place.
    if (HtmlElement* moved = OuterHtmlOfNode(newNode))
        m_lazy->TakeOutHtml(moved, DomNode());

    if (oldNode.nodeType() == DomNodeType::Attribute) {
        HtmlElement* att = oldOuter->parentElement();
        m_lazy->Links().UnlinkShown(oldOuter);
        oldOuter->removeNode(true);
        if (att && !att->firstChild())
            m_lazy->DropContainer(att);
        HtmlElement* elementDiv = m_lazy->Links().HtmlNodeOf(parent);
        if (elementDiv && newNode.nodeType() == DomNodeType::Attribute) {
            m_lazy->DropStaleAttributes(parent, elementDiv);
            RenderNodeInPlace(newNode, parent, elementDiv);
        }
        return;
    }

    // The old node's HTML goes with every link inside it, the links of its
    // former children (which the new node may hold now) among them; the new
    // node takes its place and renders its own children afresh.
    HtmlElement* container = oldOuter->parentElement();
    HtmlElement* before = ElementSiblings::Next(oldOuter);
    m_lazy->Links().UnlinkShown(oldOuter);
    oldOuter->removeNode(true);
    HtmlElement* parentDiv = m_lazy->Links().HtmlNodeOf(parent);
    m_lazy->RenderNodeInPlaceAt(newNode, container, before, parent, parentDiv);
    if (container && container != HtmlBody() && !container->firstChild())
        m_lazy->DropContainer(container);
    EndEditOfLostForm();
}
