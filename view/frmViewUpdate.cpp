// Updates after document changes: each notification changes only the HTML
// of the nodes concerned. The tree has changed already when a call arrives;
// the old HTML is found through the links.

#include "view/frmView.h"

#include "view/ElementSiblings.h"

#include "core/GlobalModule.h"
#include "core/MainWindowServices.h"
#include "core/Manager.h"
#include "core/UiTextNames.h"
#include "document/Document.h"
#include "document/XmlTools.h"
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlHost.h"
#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomElement.h"

using qrx::xml::DomNodeType;

void frmView::UpdateWholeDocument()
{
    // The render drops every form on the page: an open one is kept first and
    // opens again on the new page with what was typed into it.
    const KeptEditForm kept = m_ready && m_edit->IsOpen() ? KeepOpenForm() : KeptEditForm();
    if (kept.kind == EditKind::None)
        return RenderDocument();
    const bool lost = EditLostItsNode();
    const bool committing = CommitUnderWay();
    RenderDocument();
    if (!committing)
        return ReopenKeptForm(kept, lost);
    // The commit goes on with the edit's node and place; an edit it leaves
    // open gets its form back once it has ended.
    if (lost)
        EndEditOfRemovedNode(NearestHeldAncestor(kept.kind == EditKind::NewNode ? kept.parent : kept.node));
    else
        m_edit->HoldUntilCommitEnds(kept);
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
    // A commit's own command: its form goes as the commit planned.
    if (m_applyingEdit)
        CancelEdit();
    // Typed text is kept while anything else changes; a form whose node
    // changed under it would write the old text back over the change.
    // (The form's own HTML is rebuilt as it goes.)
    else if (EditStandsFor(node))
        return EndEditOfChangedNode();
    HtmlElement* div = nullptr;
    if (m_lazy->Links().TryGetHtmlNode(node, div))
        RebuildNodeContent(node, div);
}

bool frmView::EditStandsFor(const DomNode& node) const
{
    switch (m_edit->Kind()) {
    case EditKind::Node:
        return m_edit->EditedNode() == node;
    case EditKind::Source:
        // The form holds the element's whole markup: a change anywhere in it.
        for (DomNode n = node; !n.isNull();
             n = n.nodeType() == DomNodeType::Attribute ? DomNode(n.toAttribute().ownerElement()) : n.parentNode())
            if (n == m_edit->EditedNode())
                return true;
        return false;
    case EditKind::NewNode:
    case EditKind::None:
        break;
    }
    return false;
}

void frmView::EndEditOfChangedNode()
{
    const DomNode edited = m_edit->EditedNode();
    if (m_edit->Kind() == EditKind::Source)
        RestoreSourceElement();
    else
        RestoreEditedNode();
    ResetEditState();
    ClearSelection();
    ReselectIfShown(edited);
    // The node is still there, with its new value.
    SayEditEnded(UiTextId::TheNodeBeingEditedWasChanged);
}

void frmView::UpdateRemovedNode(const DomNode& node, const DomNode& formerParent)
{
    if (!m_ready || node.isNull())
        return;
    // A source form stands where the element's rows stood: it goes before
    // the rows around it are settled.
    const bool editLost = EditLostItsNode();
    if (editLost && m_edit->Kind() == EditKind::Source)
        RemoveSourceForm();
    RemoveNodeHtml(node, formerParent);
    if (editLost)
        EndEditOfRemovedNode(formerParent);
    else
        EndEditOfLostForm();
}

void frmView::RemoveNodeHtml(const DomNode& node, const DomNode& formerParent)
{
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
        return;
    }
    if (type == DomNodeType::Document)
        return;
    if (HtmlElement* outer = OuterHtmlOfNode(node)) {
        m_lazy->TakeOutHtml(outer, formerParent);
        return;
    }
    // Not shown, so nothing below it is either: no walk of what it held. Its
    // run of hidden siblings may be gone with it, or its parent left empty.
    m_lazy->NoteRemovedHidden(node);
    m_lazy->SettleContainer(formerParent, m_lazy->ShownContainerOf(formerParent));
}

bool frmView::EditLostItsNode() const
{
    // A commit's own command replaces or removes the edited node on purpose.
    if (m_applyingEdit || !m_document || !m_edit->IsOpen())
        return false;
    if (m_edit->Kind() == EditKind::NewNode) {
        const DomNode& parent = m_edit->InsertParent();
        const DomNode& reference = m_edit->InsertReference();
        return !m_document->Holds(parent) || (!reference.isNull() && reference.parentNode() != parent);
    }
    return !m_document->Holds(m_edit->EditedNode());
}

void frmView::EndEditOfRemovedNode(const DomNode& select)
{
    const DomNode saved = m_edit->Kind() == EditKind::NewNode ? m_edit->SavedSelectedNode() : DomNode();
    switch (m_edit->Kind()) {
    case EditKind::Node:
        // The node's rows went with it; a form still on the page stands for
        // nothing any more.
        if (HtmlElement* div = m_edit->EditedHtml(); div && div->isConnected()) {
            if (HtmlElement* outer = OuterHtmlOf(div, m_edit->EditedNode().nodeType()))
                m_lazy->TakeOutHtml(outer, DomNode());
        }
        break;
    case EditKind::NewNode:
        RemoveNewNodeForm();
        break;
    case EditKind::Source:
        RemoveSourceForm();
        break;
    case EditKind::None:
        return;
    }
    ResetEditState();
    ClearSelection();
    // What was selected before a new-node form opened, else the nearest node
    // the change left.
    DomNode target = !saved.isNull() && m_document->Holds(saved) ? saved : select;
    if (!target.isNull() && target.nodeType() != DomNodeType::Document && m_document->Holds(target))
        SelectShownNode(target);
    SayEditEnded();
}

void frmView::SayEditEnded(UiTextId why)
{ // The field that had the keys is gone: they go to the tree again.
    if (QWidget* page = m_web ? m_web->widget() : nullptr; page && page->hasFocus())
        FocusBody();
    // Said once the change that did it has reported its own result.
    QMetaObject::invokeMethod(
        this,
        [why] {
            Manager* manager = GlobalModule::gManager.get();
            if (MainWindowServices* window = manager ? manager->MainWindow() : nullptr)
                window->SetStatusTextById(why);
        },
        Qt::QueuedConnection);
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
    const bool editLost = EditLostItsNode();
    const bool sourceLost = editLost && m_edit->Kind() == EditKind::Source;
    if (sourceLost)
        RemoveSourceForm();
    ReplaceNodeHtml(oldNode, newNode, parent, previousSibling, nextSibling);
    if (!editLost) {
        EndEditOfLostForm();
        return;
    }
    const bool fragment = newNode.nodeType() == DomNodeType::DocumentFragment;
    // The source form stood for the old element, whose rows had gone: what
    // took its place is shown where the form was.
    if (sourceLost) {
        if (fragment) {
            const DomNode first = previousSibling.isNull() ? parent.firstChild() : previousSibling.nextSibling();
            for (DomNode n = first; !n.isNull() && n != nextSibling; n = n.nextSibling())
                if (!OuterHtmlOfNode(n))
                    RenderNodeInPlace(n, DomNode(), nullptr);
        } else if (!OuterHtmlOfNode(newNode)) {
            RenderNodeInPlace(newNode, DomNode(), nullptr);
        }
    }
    EndEditOfRemovedNode(fragment ? parent : newNode);
}

void frmView::ReplaceNodeHtml(const DomNode& oldNode, const DomNode& newNode, const DomNode& parent,
                              const DomNode& previousSibling, const DomNode& nextSibling)
{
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
}
