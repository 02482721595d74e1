// An open edit form across a redraw of the whole page (a procedure run, a
// filter, a sort drawn once): what the form holds is kept before the page is
// drawn anew, and the same form opens again on the new page, through the
// edit and insert commands, with what was typed into it.

#include "view/frmView.h"

#include "document/ChildPath.h"
#include "document/Document.h"
#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomDocument.h"
#include "platform/xml/DomElement.h"

#include <QApplication>
#include <QScopeGuard>

using qrx::xml::DomNodeType;

namespace {

using qrx::xml::DomNode;

// The node at the same place in the document as `node` had in the tree it was taken out with:
// the same child positions down from a top of the same kind and name, which the document holds
// once only; an attribute by its name. Null when there is none of the same kind and name.
DomNode SamePlaceIn(const qrx::xml::DomDocument& document, const DomNode& node)
{
    if (node.isNull() || document.isNull())
        return DomNode();
    DomNode n = node;
    QString attributeName;
    if (n.nodeType() == DomNodeType::Attribute) {
        attributeName = n.nodeName();
        n = n.toAttribute().ownerElement();
        if (n.isNull())
            return DomNode();
    }
    DomNode highest = n;
    for (DomNode parent = highest.parentNode(); !parent.isNull() && parent.nodeType() != DomNodeType::Document
                                                && parent.nodeType() != DomNodeType::DocumentFragment;
         parent = highest.parentNode())
        highest = parent;
    const QList<int> steps = ChildPath::Of(n, highest);
    n = highest;
    DomNode found;
    for (DomNode top = document.firstChild(); !top.isNull(); top = top.nextSibling()) {
        if (top.nodeType() != n.nodeType() || top.nodeName() != n.nodeName())
            continue;
        if (!found.isNull())
            return DomNode();
        found = top;
    }
    found = ChildPath::Follow(found, steps);
    if (found.isNull())
        return DomNode();
    if (!attributeName.isEmpty())
        found = found.nodeType() == DomNodeType::Element ? DomNode(found.toElement().getAttributeNode(attributeName))
                                                         : DomNode();
    if (found.isNull() || found.nodeType() != node.nodeType() || found.nodeName() != node.nodeName())
        return DomNode();
    return found;
}

} // namespace

KeptEditForm frmView::KeepOpenForm()
{
    // The page's fields hold what was typed and where the caret is.
    SyncFormValues();
    KeptEditForm kept = m_edit->Keep();
    kept.selection = m_selectedNode;
    const QWidget* keys = QApplication::focusWidget();
    kept.hadKeys = keys && (keys == this || isAncestorOf(keys));
    return kept;
}

void frmView::ReopenKeptForm(const KeptEditForm& given, bool lost)
{
    if (given.kind == EditKind::None || !m_document)
        return;
    // The render's own work (a view script) opened a form meanwhile: it stays.
    if (m_edit->IsOpen())
        return SayEditEnded();
    KeptEditForm kept = given;
    if (lost && FindKeptFormInCopy(kept))
        lost = false;
    if (!lost && OpenFormLike(kept)) {
        m_edit->PutBack(kept);
        if (kept.hadKeys)
            TakeKeyboardFocus();
        if (!kept.selection.isNull() && m_document->Holds(kept.selection))
            SelectShownNode(kept.selection);
        ScrollToNode(m_edit->FormOnPage());
        return;
    }
    // As a removal ends a form: nothing of its text kept, what a new-node
    // form was opened from (else the nearest node left) selected, and the
    // status bar says so.
    ClearSelection();
    const DomNode& saved = kept.savedSelection;
    const DomNode target = !saved.isNull() && m_document->Holds(saved)
                               ? saved
                               : NearestHeldAncestor(kept.kind == EditKind::NewNode ? kept.parent : kept.node);
    if (!target.isNull() && target.nodeType() != DomNodeType::Document)
        SelectShownNode(target);
    SayEditEnded();
}

bool frmView::OpenFormLike(const KeptEditForm& kept)
{
    // The kept focus goes back once the kept text is in: the opening itself
    // neither selects the field's text nor takes the window's keys.
    m_edit->SetReopening(true);
    const auto reopened = qScopeGuard([this] { m_edit->SetReopening(false); });
    switch (kept.kind) {
    case EditKind::Node:
    case EditKind::Source: {
        // The render shows the top levels only: a deeper node is shown
        // first, as a selection by XPath shows it.
        HtmlElement* div = m_lazy->Links().HtmlNodeOf(kept.node);
        if (!div && EnsureNodeRendered(kept.node))
            div = m_lazy->Links().HtmlNodeOf(kept.node);
        if (!div)
            return false;
        return kept.kind == EditKind::Node ? BeginNodeEdit(kept.node, div) : BeginSourceEdit(kept.node, div);
    }
    case EditKind::NewNode:
        return OpenNewNodeFormLike(kept);
    case EditKind::None:
        break;
    }
    return false;
}

bool frmView::OpenNewNodeFormLike(const KeptEditForm& kept)
{
    // The insert commands place their form by the selection: before the
    // reference, else last in the parent (the document when nothing is
    // selected); an attribute's in its element.
    ClearSelection();
    const DomNode& anchor = kept.reference.isNull() ? kept.parent : kept.reference;
    if (anchor.isNull())
        return false;
    if (anchor.nodeType() != DomNodeType::Document) {
        SelectShownNode(anchor);
        if (m_selectedNode != anchor)
            return false;
    }
    const bool opened = kept.newNodeType == DomNodeType::Attribute
                            ? BeginInsertAttribute()
                            : BeginInsertNode(kept.newNodeType, kept.reference.isNull() ? InsertPosition::LastChild
                                                                                        : InsertPosition::Before);
    if (opened)
        m_edit->SetSavedSelection(m_lazy->Links().HtmlNodeOf(kept.savedSelection), kept.savedSelection);
    return opened;
}

void frmView::ReopenFormHeldByCommit()
{
    // A commit that ended its edit (done, or given up) took its form down
    // as it meant to, and the held form with it.
    if (!m_edit->IsOpen() || CommitUnderWay())
        return;
    const std::optional<KeptEditForm> held = m_edit->TakeHeldForm();
    if (!held)
        return;
    const bool lost = EditLostItsNode();
    ResetEditState();
    ReopenKeptForm(*held, lost);
}

frmView::DomNode frmView::NearestHeldAncestor(const DomNode& node) const
{
    if (!m_document)
        return DomNode();
    for (DomNode n = node; !n.isNull();
         n = n.nodeType() == DomNodeType::Attribute ? DomNode(n.toAttribute().ownerElement()) : n.parentNode())
        if (m_document->Holds(n))
            return n;
    return DomNode();
}

bool frmView::FindKeptFormInCopy(KeptEditForm& kept) const
{
    if (!m_document)
        return false;
    const qrx::xml::DomDocument document = m_document->DomDocument();
    const auto copyOf = [&](const DomNode& node) {
        return node.isNull() || m_document->Holds(node) ? node : SamePlaceIn(document, node);
    };
    KeptEditForm found = kept;
    if (kept.kind == EditKind::NewNode) {
        // Only a place that went with a copied tree: a place moved within the document is gone.
        if (m_document->Holds(kept.parent) && (kept.reference.isNull() || m_document->Holds(kept.reference)))
            return false;
        found.parent = copyOf(kept.parent);
        found.reference = copyOf(kept.reference);
        if (found.parent.isNull() || !m_document->Holds(found.parent))
            return false;
        if (!kept.reference.isNull() && (found.reference.isNull() || found.reference.parentNode() != found.parent))
            return false;
    } else {
        // What the user edits must be the same, not only stand at the same place.
        if (kept.node.isNull() || m_document->Holds(kept.node))
            return false;
        found.node = copyOf(kept.node);
        if (found.node.isNull() || found.node.xml() != kept.node.xml())
            return false;
    }
    // Selections follow to the same place; gone, they are left to the ending's rules.
    for (DomNode KeptEditForm::*selection : {&KeptEditForm::savedSelection, &KeptEditForm::selection}) {
        const DomNode copy = copyOf(kept.*selection);
        if (!copy.isNull())
            found.*selection = copy;
    }
    kept = found;
    return true;
}
