// An open edit form across a redraw of the whole page (a procedure run, a
// filter, a sort drawn once): what the form holds is kept before the page is
// drawn anew, and the same form opens again on the new page, through the
// edit and insert commands, with what was typed into it.

#include "view/frmView.h"

#include "document/Document.h"
#include "platform/xml/DomAttribute.h"

#include <QApplication>
#include <QScopeGuard>

using qrx::xml::DomNodeType;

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

void frmView::ReopenKeptForm(const KeptEditForm& kept, bool lost)
{
    if (kept.kind == EditKind::None || !m_document)
        return;
    // The render's own work (a view script) opened a form meanwhile: it stays.
    if (m_edit->IsOpen())
        return SayEditEnded();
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
