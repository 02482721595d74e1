#pragma once

#include "view/HtmlNeighbour.h"
#include "view/InPlaceEditSession.h"
#include "view/LazyRenderer.h"

#include "document/DocumentViewServices.h"
#include "document/ClipboardCopyCode.h"
#include "document/DeleteMode.h"
#include "document/ModifyMode.h"
#include "document/InsertPosition.h"
#include "document/MoveCode.h"
#include "document/RelativeStep.h"
#include "document/NavigationCode.h"
#include "platform/html/HtmlEventBinder.h"
#include "platform/html/HtmlRef.h"
#include "platform/xml/DomElement.h"
#include "platform/xml/DomNodeType.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class CommandInterface;
class Document;
class PanelStatusBar;
class ParamXhtmlSourceCopy;

namespace qrx::html {
class HtmlDocument;
class HtmlElement;
class HtmlEvent;
class HtmlHost;
class HtmlNode;
} // namespace qrx::html

// A document window: one Document shown as a collapsible HTML tree inside a
// browser control, with a one-line status bar under it. The page is an empty
// body styled by the chosen view style sheet; the tree is built into it
// element by element, lazily: the document's children and first children to
// a fixed depth, one placeholder for each run of siblings not shown, and any
// other node rendered in place when it is needed.
//
// The view registers with its document (which owns it jointly with the
// document list) and leaves it before it is destroyed.
class frmView : public QWidget, public DocumentViewServices
{
    Q_OBJECT
    // Saves and clears the selection when a new-node form opens.
    friend class InPlaceEditSession;

public:
    using DomNode = qrx::xml::DomNode;
    using DomNodeType = qrx::xml::DomNodeType;
    using HtmlElement = qrx::html::HtmlElement;
    using HtmlNode = qrx::html::HtmlNode;
    using ElementRef = qrx::html::HtmlRef<HtmlElement>;

    // Loads the window: creates the browser control and requests the empty
    // page; the first render follows when the page is complete and a
    // document is attached, whichever comes last.
    explicit frmView(QWidget* parent = nullptr);
    ~frmView() override;

    // Set by the main window's close-all just before it closes the view:
    // close without asking about unsaved changes.
    bool AppIsClosingUrgent = false;

    // ---- life of the window
    // Leaves the document attached before, joins the new one and renders at
    // once when the page is ready.
    void AttachDocument(const std::shared_ptr<::Document>& document);
    std::shared_ptr<::Document> Document() const { return m_document; }
    void RefreshCaption() override;
    void LayoutControls();
    bool IsLoaded() const { return m_loaded; }
    bool IsViewReady() const { return m_ready; }
    // Save and Save As of the document; on success the title follows the
    // path. Failures leave their reason in the controller's status.
    bool SaveDocument();
    bool SaveDocumentAs(const QString& path);
    void RefreshTitle();
    // A close request: true when the view may close. The last view of a
    // changed document asks whether to save it first (unless the main window
    // is closing everything without questions).
    bool QueryUnload();
    // Detaches from the page and the document; runs once, when the window
    // closes or at the latest when it is destroyed.
    void Unload();
    // An open edit form, read from the page and committed as the page's
    // loss of focus would commit it; a refusal keeps the form open and shows
    // its reason on the status bar.
    bool HasPendingEdit() const override;
    bool CommitPendingEdit() override;

    // ---- document notifications: each changes only the HTML of the nodes
    // concerned, read from the tree as it stands (once the first render has
    // finished; before it they do nothing).
    // The whole page anew: an open form opens again on it with what was
    // typed into it, or ends as a removal ends it when its node has gone.
    void UpdateWholeDocument() override;
    void UpdateNodeValue(const DomNode& node) override;
    void UpdateReplacedNode(const DomNode& oldNode, const DomNode& newNode, const DomNode& parent,
                            const DomNode& previousSibling, const DomNode& nextSibling) override;
    void UpdateRemovedNode(const DomNode& node, const DomNode& formerParent) override;
    void UpdateInsertedNode(const DomNode& node, const DomNode& parent, const DomNode& reference) override;
    // A shown node moves with its rows, links, selection and open parts as
    // they are, where its new parent is shown; else it goes and is rendered
    // at its new place.
    void UpdateMovedNode(const DomNode& node, const DomNode& formerParent, const DomNode& parent,
                         const DomNode& reference) override;
    void UpdateInsertedAttribute(const DomNode& attribute, const DomNode& element) override;
    void UpdateChildPlaceholders(const DomNode& element, const DomNode& ignored) override;

    // ---- rendering
    // Empties the page and the links and renders the document anew.
    void RenderDocument();
    // The detached node DIV of a node (an empty icon SPAN, whose label the
    // page's style draws, and the content SPAN); null for a document or a
    // document fragment.
    ElementRef BuildNodeHtml(const DomNode& node);
    ElementRef BuildPlaceholderHtml();
    // Fresh icon and content SPANs in an existing node DIV, which keeps its
    // identity, class and link.
    void RebuildNodeContent(const DomNode& node, HtmlElement* nodeDiv);
    // "p1" to "p4" by the element's depth below the document, cycling.
    QString ChildrenContainerClass(const DomNode& node);
    ElementRef CreateChildrenContainer(const DomNode& node);
    ElementRef CreateAttributeContainer();

    // ---- lazy rendering (the renderer does it; see LazyRenderer)
    LazyRenderer& Renderer() { return *m_lazy; }
    const LazyRenderer& Renderer() const { return *m_lazy; }
    void RenderChildren(const DomNode& node, HtmlElement* container) { m_lazy->RenderChildren(node, container); }
    // The entry point for other operations: resets the depth counter, then
    // renders the node at its place, hidden ancestors first.
    void RenderNodeInPlace(const DomNode& node, const DomNode& owner, HtmlElement* ownerDiv)
    {
        m_lazy->RenderNodeInPlace(node, owner, ownerDiv);
    }
    // Makes a node visible before it is selected; false for the document and
    // for nodes inside entity references.
    bool EnsureNodeRendered(const DomNode& node) { return m_lazy->EnsureNodeRendered(node); }
    void RenderNodeWithParents(const DomNode& node, const DomNode& owner, HtmlElement* ownerDiv)
    {
        m_lazy->RenderNodeWithParents(node, owner, ownerDiv);
    }
    void BuildNodeBlock(const DomNode& node, HtmlElement* ownerDiv) { m_lazy->BuildNodeBlock(node, ownerDiv); }
    HtmlElement* InsertNodeHtml(const DomNode& node, HtmlElement* ownerDiv)
    {
        return m_lazy->InsertNodeHtml(node, ownerDiv);
    }
    // Where a hidden node's outer HTML goes (insert before the result; null:
    // at the end of container). Splits, keeps or removes the placeholder of
    // its run so that each remaining hidden run keeps exactly one.
    HtmlElement* FindInsertPosition(const DomNode& node, HtmlElement*& container)
    {
        return m_lazy->FindInsertPosition(node, container);
    }
    HtmlElement* GetOrAddAttributeContainer(HtmlElement* nodeDiv)
    {
        return m_lazy->GetOrAddAttributeContainer(nodeDiv);
    }
    HtmlElement* GetOrAddChildrenContainer(const DomNode& node, HtmlElement* nodeDiv)
    {
        return m_lazy->GetOrAddChildrenContainer(node, nodeDiv);
    }
    static bool IsPlaceholder(const HtmlNode* node) { return LazyRenderer::IsPlaceholder(node); }
    HtmlElement* NextSiblingOfOuterHtml(HtmlElement* nodeDiv, DomNodeType nodeType) const
    {
        return LazyRenderer::NextSiblingOfOuterHtml(nodeDiv, nodeType);
    }
    // Any type but an element's: the previous sibling of the node DIV itself.
    HtmlElement* PreviousSiblingOfOuterHtml(HtmlElement* nodeDiv, DomNodeType nodeType) const
    {
        return LazyRenderer::PreviousSiblingOfOuterHtml(nodeDiv, nodeType);
    }
    HtmlElement* PlaceholderAfter(HtmlElement* nodeDiv, DomNodeType nodeType) const
    {
        return LazyRenderer::PlaceholderAfter(nodeDiv, nodeType);
    }
    HtmlElement* PlaceholderBefore(HtmlElement* nodeDiv, DomNodeType nodeType) const
    {
        return LazyRenderer::PlaceholderBefore(nodeDiv, nodeType);
    }
    HtmlElement* TrailingPlaceholderOf(HtmlElement* container) const
    {
        return LazyRenderer::TrailingPlaceholderOf(container);
    }

    // ---- lookups in the rendered HTML
    // The wrapper of an element, the node DIV of any other node.
    HtmlElement* OuterHtmlOfNode(const DomNode& node) const { return m_lazy->OuterHtmlOfNode(node); }
    HtmlElement* OuterHtmlOf(HtmlElement* nodeDiv, DomNodeType nodeType) const
    {
        return LazyRenderer::OuterHtmlOf(nodeDiv, nodeType);
    }
    // A wrapper or node DIV to its node DIV.
    HtmlElement* NodeDivOf(HtmlElement* element) const { return LazyRenderer::NodeDivOf(element); }
    HtmlElement* ChildContainerOf(HtmlElement* nodeDiv) const { return LazyRenderer::ChildContainerOf(nodeDiv); }
    HtmlElement* AttributeContainerOf(HtmlElement* nodeDiv) const
    {
        return LazyRenderer::AttributeContainerOf(nodeDiv);
    }
    // The next or previous element sibling, or the parent's first or last
    // element child.
    HtmlElement* HtmlNeighbourOf(HtmlNode* node, HtmlNeighbour code) const;
    // The parts of a node DIV, by position (an open edit form takes the
    // content SPAN's place).
    HtmlElement* IconSpanOf(HtmlElement* nodeDiv) const;
    HtmlElement* ContentSpanOf(HtmlElement* nodeDiv) const;
    HtmlElement* EditControlOf(HtmlElement* nodeDiv) const;
    HtmlElement* NameInputOf(HtmlElement* nodeDiv) const;
    HtmlElement* ValueTextAreaOf(HtmlElement* nodeDiv) const;
    HtmlElement* FocusControlOf(HtmlElement* nodeDiv, DomNodeType nodeType) const;
    // The next (previous) element sibling and the XML node linked to it (null
    // for a placeholder); false when there is no such sibling.
    bool NextRenderedSibling(HtmlNode* html, HtmlElement*& sibling, DomNode& xml) const;
    bool PreviousRenderedSibling(HtmlNode* html, HtmlElement*& sibling, DomNode& xml) const;
    bool AdjacentRenderedSibling(HtmlNode* html, HtmlElement*& sibling, DomNode& xml) const;
    // The element whose attribute container holds an attribute's node DIV,
    // read from the page.
    DomNode OwnerElementOfAttributeHtml(HtmlElement* attributeDiv) const;

    // ---- selection
    void ClearSelection();
    // Marks a rendered node as the selection and shows its path; callers
    // clear an earlier selection first. Nothing for a node not rendered.
    void SelectRenderedNode(HtmlElement* nodeDiv, const DomNode& node);
    bool ScrollToSelection();
    void ScrollToNode(HtmlElement* element);
    // Scrolls so that the element's top stands at ratio percent of the
    // window's height.
    void ScrollToNodeAtRatio(HtmlElement* element, int ratio);
    // The node whose DIV holds the element (the element itself or an
    // ancestor).
    bool HitTest(HtmlElement* element, DomNode& node, HtmlElement*& nodeDiv) const;
    // The first node a clicked placeholder hides, and the node DIV before it
    // (or of the parent, for a placeholder that opens its container).
    bool FindHiddenNodeAt(HtmlElement* element, HtmlElement*& placeholder, DomNode& hidden, HtmlElement*& anchor) const;

    // ---- navigation
    // Moves the selection by a navigation code (1 next, 2 previous, 3 parent,
    // 4 first child, 5 first attribute, 6 first sibling, 7 last sibling,
    // 8 last child, 9 XPath from the document, 10 XPath from the selection).
    bool MoveSelection(NavigationCode code, const QString& xpath);
    // Renders the hidden nodes below the selection down to that many levels
    // (0 or less: all of them) and keeps the selection. Beyond one slice of
    // rows the rest follows slice by slice in later turns of the event loop,
    // each sized to a time budget and sent while no more than two wait in the
    // page, so input is answered meanwhile; until its slice comes a node
    // stays behind its placeholder.
    bool ExpandToLevel(int levels);
    bool SelectNodeByXPath(const QString& xpath);
    // Before the first render the XPath is kept and applied right after it.
    bool SelectNodeByXPathFrom(const QString& xpath, bool fromDocument, int percent);
    bool SelectXmlNode(const DomNode& node);
    bool SelectXmlNodeAt(const DomNode& node, int percent);
    // The selection; with none, the reason goes to the last-operation status.
    DomNode SelectedNode();
    DomNode GetXmlNodeByXPath(const QString& xpath, bool fromDocument, RelativeStep position);
    QString SelectedNodePath();

    // ---- services the main window's commands call
    // Gives the keyboard focus to the page: the body, or with an edit form
    // open the field that had it. Nothing before the first render. True.
    bool FocusView();
    // The first page of a view opened by a jump that leaves the keys where
    // they are (a step through the task pane's lists) does not take them.
    void LeaveKeysOnFirstRender() { m_takeKeysOnRender = false; }
    // The browser control's print command, with its own prompting.
    void PrintView();
    void PrintPreviewView();
    // Renders the whole document again. True.
    bool RefreshView();
    // The document's undo or redo, keeping the selection where its node is
    // still shown; the document's result.
    bool Undo();
    bool Redo();
    // Text, CDATA, comment and attribute values only (namespace declarations
    // excepted), as one undo step; the selection stays.
    bool SetNodeValueWithUndo(const DomNode& node, const QString& value);
    bool SetNodeValueByXPath(const QString& xpath, bool fromDocument, RelativeStep position, const QString& value);
    // Inserts or replaces the declaration (empty parts left out, an empty
    // version is "1.0") as one undo step.
    bool SetXmlDeclaration(const QString& version, const QString& encoding, const QString& standalone);

    // ---- in-place editing: forms, commit and cancel, page events
    // What is open and the forms it shows; the view runs the commits.
    InPlaceEditSession& EditSession() { return *m_edit; }
    const InPlaceEditSession& EditSession() const { return *m_edit; }
    // The form for an existing node by its type: name form (element, entity
    // reference, entity), name/value form (attribute, processing
    // instruction), value form (text, CDATA, comment); null for other types
    // and for a value too long for a form.
    ElementRef BuildEditForm(const DomNode& node);
    // A row shows this many characters of a value at most, about a screenful
    // of wrapped lines; what is cut ends in an ellipsis. Its edit form holds
    // the whole value, up to InPlaceEditSession::kFormValueLimit.
    static constexpr qsizetype kRowTextLimit = 10000;
    ElementRef BuildNameForm(const DomNode& node);
    ElementRef BuildNameValueForm(const DomNode& node);
    ElementRef BuildValueForm(const DomNode& node);
    // An element's markup in a text area; false (10141 in the status) when
    // it is longer than either limit, false without a status for a node that
    // is not an element.
    bool BuildSourceForm(const DomNode& node, ElementRef& form, int softLimit, int hardLimit);
    // A complete node DIV for a node about to be inserted: icon and an empty
    // one-line or multi-line form; the name/value variant for an attribute
    // or a processing instruction.
    ElementRef BuildNewNodeForm(DomNodeType nodeType, bool multiLine);
    ElementRef BuildNewNameValueForm(DomNodeType nodeType);
    // Edits the selected node, or the selected element's source; false
    // without a selection.
    bool BeginEdit(ModifyMode kind);
    bool BeginNodeEdit(const DomNode& node, HtmlElement* nodeDiv);
    bool BeginSourceEdit(const DomNode& element, HtmlElement* nodeDiv);
    // Each commit builds one undoable command; a refused check leaves the
    // form open with the typed text and its reason in the status.
    bool CommitNodeEdit();
    bool CommitSourceEdit();
    bool CommitNewNode();
    void CancelNodeEdit();
    void CancelSourceEdit();
    void CancelNewNode();
    // The commit of whatever edit is open (the focus left the page for
    // another control of this view).
    void CommitEdit();
    // Takes any open form down and ends the edit (a value changed under it).
    void CancelEdit();
    void ResetEditState();
    void RemoveNewNodeForm();
    void FocusEditControl(HtmlElement* control);

    // ---- parts
    qrx::html::HtmlHost* WebBrowser1() const { return m_web; }
    // The page's model; null until the page is complete.
    qrx::html::HtmlDocument* HtmlDocument() const;
    HtmlElement* HtmlBody() const;

signals:
    // A full render has finished.
    void Rendered();
    // The page's renderer gave up: no render comes until the window is opened anew.
    void RendererGaveUp();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Tests read the selection, the status line and the armed view script
    // through it.
    friend struct frmViewTestAccess;

    HtmlElement* SelectedDiv() const { return m_selectedDiv.get(); }
    // The node links, as the renderer keeps them.
    const NodeLinksOfXmlHtml& Links() const { return m_lazy->Links(); }
    // Shows what is left of a reveal at once.
    void FinishReveal() { m_lazy->FinishReveal(); }
    // The one-line status bar under the page: the selection's path.
    PanelStatusBar* ViewStatusBar() const { return m_status; }
    QString ViewStatusText() const;
    void SetViewStatusText(const QString& text);
    bool ViewScriptPending() const { return m_viewScriptPending; }

    // ---- rendering
    // The page's rules that draw each node type's label in an empty icon SPAN.
    static QString NodeLabelCss();
    // The text a content SPAN shows for a node.
    static QString NodeContentText(const DomNode& node);
    // Runs of white space become one blank.
    static QString FoldWhiteSpace(const QString& text);

    // ---- in-place editing and page events
    void HookPageEvents();
    bool OnBodyClick(qrx::html::HtmlEvent& ev);
    bool OnBodyDblClick(qrx::html::HtmlEvent& ev);
    bool OnBodyKeyDown(qrx::html::HtmlEvent& ev);
    bool OnBodyKeyPress(qrx::html::HtmlEvent& ev);
    bool OnBodyMouseOverOut(qrx::html::HtmlEvent& ev, bool over);
    bool OnBodySelectStart(qrx::html::HtmlEvent& ev);
    bool OnBodyBlur();
    void OnBrowserLostFocus();
    void ReportToMainWindow(bool ok);
    // Form values come from the page: bring the model up to date first.
    void SyncFormValues();
    bool Refuse(UiTextId uiText);
    bool ApplyEditedValue(const QString& value);
    bool ReplaceEditedNode(const DomNode& replacement);
    bool RenameEditedElement(const QString& name);
    bool InsertNewNode(const DomNode& node);
    bool CommitAttributeEdit(HtmlElement* div, const DomNode& attribute);
    // An entity reference or a processing instruction made from its form.
    bool CreateNodeFromForm(DomNodeType type, HtmlElement* div, DomNode& created);
    bool CommitNewAttribute(const QString& name, const QString& value);
    void RestoreEditedNode();
    void RemoveSourceForm();
    void ClearElementWrapper(HtmlElement* nodeDiv, const DomNode& element);
    // A source edit's element shown again where its form stood.
    void RestoreSourceElement();
    // A commit whose command failed after its form left the page.
    void RecoverFromLostForm();
    // The page's side of a removal and of a replacement.
    void RemoveNodeHtml(const DomNode& node, const DomNode& formerParent);
    void ReplaceNodeHtml(const DomNode& oldNode, const DomNode& newNode, const DomNode& parent,
                         const DomNode& previousSibling, const DomNode& nextSibling);
    // A change made elsewhere took the open new-node form off the page with
    // what it stood in: the edit ends at once, so that clicks and commands
    // are not held for a form no one can see.
    void EndEditOfLostForm();
    // The commit of the open edit, never two at once, and never while work
    // holds the document or one of its commands runs.
    bool RunCommit();
    bool CommitWouldInterrupt() const;
    // The open node or source form holds what its node holds now.
    bool FormHoldsNodeAsItIs() const;
    // The window's keyboard focus to the page, which holds the open form.
    void TakeKeyboardFocus();
    // Runs a commit's own command through the document.
    bool ExecuteEditCommand(const std::shared_ptr<CommandInterface>& command);
    // Whether the open edit's node (for a new node, the place it was to go)
    // has left the document by a change made elsewhere.
    bool EditLostItsNode() const;
    // Ends such an edit: its form leaves the page with nothing of its text
    // kept, the node given is selected when it still stands, and the status
    // bar says what happened.
    void EndEditOfRemovedNode(const DomNode& select);
    // Whether the open form edits the node (a source form: the node or
    // anything in the element).
    bool EditStandsFor(const DomNode& node) const;
    // The form's node was changed elsewhere: the form goes, the node shows
    // its new state selected, and the status bar says so.
    void EndEditOfChangedNode();
    // A form ended by a change made elsewhere: the keys go back to the tree
    // and the status bar says why.
    void SayEditEnded(UiTextId why = UiTextId::TheNodeBeingEditedWasRemoved);
    // A commit runs, or its own command does.
    bool CommitUnderWay() const { return m_edit->IsCommitting() || m_applyingEdit; }
    // ---- an open form across a redraw of the whole page
    // The open form, read from the page, with the selection and whether the
    // view has the keys.
    KeptEditForm KeepOpenForm();
    // The kept form opens again on the page drawn anew, with its text and
    // focus; when its node (for a new node, its place) has left the
    // document, or the form cannot open there, it ends as a removal ends it.
    void ReopenKeptForm(const KeptEditForm& kept, bool lost);
    // The same kind of form on the same node or at the same place, opened
    // as the edit and insert commands open it.
    bool OpenFormLike(const KeptEditForm& kept);
    bool OpenNewNodeFormLike(const KeptEditForm& kept);
    // A commit that ran while the page was drawn anew and left its edit open
    // (its command failed): the form comes back.
    void ReopenFormHeldByCommit();
    // The node itself or its nearest ancestor that the document still holds.
    DomNode NearestHeldAncestor(const DomNode& node) const;
    // A kept form whose nodes left the document with their whole tree, which came back as a
    // copy (a filter that copies the document's content, its undo and redo): the same form on
    // the copies, when the edited node's copy is equal to it; false when they are not there.
    bool FindKeptFormInCopy(KeptEditForm& kept) const;

    void OnDocumentComplete();
    // The page stopped showing the document for good: the user is told.
    void OnRendererGaveUp();
    // The window the main window's frame shows: the MDI sub-window around the
    // view, or the view itself.
    QWidget* FrameWindow();
    void ForgetSelection();
    // Renders a node selected by navigation: through its owner element for
    // an attribute; false when it cannot be shown.
    bool RenderForSelection(const DomNode& node);
    void RenderLevels(const DomNode& node, int levels) { m_lazy->RenderLevels(node, levels); }
    static bool InsideEntityReference(const DomNode& node);
    void SetStatus(bool ok, std::optional<UiTextId> uiText = std::nullopt);
    // Selects a node again when it is still shown; false otherwise.
    bool ReselectIfShown(const DomNode& node);
    bool UndoOrRedo(bool undo);

    qrx::html::HtmlHost* m_web = nullptr;
    PanelStatusBar* m_status = nullptr;
    std::shared_ptr<::Document> m_document;
    qrx::html::HtmlEventBinder mHtmlBody;
    qrx::html::HtmlEventBinder mHtmlWindow;
    bool m_loaded = false;
    bool m_pageLoaded = false;
    bool m_ready = false;
    bool m_takeKeysOnRender = true;
    bool m_unloaded = false;
    // Tells the page of every change of the shortcut keys.
    int m_keysListener = 0;
    // The selection and the in-place edit; a full render forgets both.
    ElementRef m_selectedDiv;
    DomNode m_selectedNode;
    std::unique_ptr<InPlaceEditSession> m_edit;
    // A commit's own command is running.
    bool m_applyingEdit = false;
    bool m_tabPressed = false;
    bool m_tabWithoutCtrl = false;
    ElementRef m_underlinedDiv;
    // An XPath asked for before the first render.
    bool m_pendingXPathSet = false;
    QString m_pendingXPath;
    // The links, placeholders and reveals; a full render starts it anew.
    std::unique_ptr<LazyRenderer> m_lazy;

    // ---- node commands, palette insertion, clipboard copies, view script
public:
    // Positions of an insertion, relative to the selected node: 1 before it
    // under its parent, 2 last child of its parent, 3 its last child.
    // Each command is one undo step; a refusal leaves its reason in the
    // controller's status, or none.
    bool DeleteSelectedNode(DeleteMode mode);
    // Copies know the first ten move codes; the others are refused.
    bool MoveSelectedNode(MoveCode code);
    bool CopySelectedNode(MoveCode code);
    // Text (3), CDATA (4) or comment (8) with the value, at the position.
    bool InsertValueNode(DomNodeType type, const QString& value, InsertPosition position);
    bool InsertElementNode(const QString& qualifiedName, InsertPosition position);
    bool InsertAttributeNode(const QString& qualifiedName, const QString& value);
    // Whether a node of the type may stand beside the selected node.
    bool IsInsertAllowedBeside(const DomNode& selected, DomNodeType nodeType) const;
    // Open the form for a new node at the position (the document level when
    // nothing is selected); false while another form is open or where the
    // node may not go (the reason in the status).
    bool BeginInsertElement(InsertPosition position);
    bool BeginInsertText(InsertPosition position);
    bool BeginInsertCdata(InsertPosition position);
    bool BeginInsertComment(InsertPosition position);
    bool BeginInsertPi(InsertPosition position);
    bool BeginInsertEntityReference(InsertPosition position);
    bool BeginInsertNode(DomNodeType type, InsertPosition position);
    // The name/value form in the attributes of the selected element (or of
    // the selected attribute's element).
    bool BeginInsertAttribute();
    // A palette item (by name; empty: the task pane's current item) at the
    // position; attribute items are set on the selected element.
    bool InsertPaletteItem(InsertPosition position, const QString& itemName);
    bool InsertPaletteAttributes(const qrx::xml::DomElement& item);
    // Below 128 one text of the selection (10: XHTML through the wizard);
    // 128 to 2047 XHTML with the options in the bits.
    bool CopyToClipboard(ClipboardCopyCode code);
    bool CopyXhtmlSource(const ParamXhtmlSourceCopy& param);
    bool FocusBody();
    // What a view script runs inside: the caller that asked for it may wait for its answer and
    // hear of its failure. It calls `run` once.
    using ViewScriptFrame = std::function<void(const std::function<void()>& run)>;
    // Arms (or with false cancels) a procedure that runs once after the
    // next full render, or at once when the view is ready.
    void SetViewScript(bool pending, const QString& moduleName, const QString& procedureName,
                       ViewScriptFrame frame = {});
    void RunViewScript();

private:
    // Takes down an open in-place form as its Cancel button does.
    void CancelOpenEdit();
    // The delete itself, with no form open.
    bool DeleteSelection(DeleteMode mode);
    // The selected node for a move or copy with a code from 1 to lastCode,
    // the selection cleared; null (selection kept) when it is refused.
    DomNode TakeNodeToMoveOrCopy(MoveCode code, MoveCode lastCode);
    // Renders the node where it stands and selects it; nothing for null.
    void SelectShownNode(const DomNode& node);
    // The controller's status for a node type that may not go there.
    static void SetInsertError(DomNodeType nodeType);
    // One undoable insertion of a node (or a fragment's children) under the
    // parent before the reference (null: at the end).
    bool InsertWithUndo(const DomNode& parent, const DomNode& reference, const DomNode& node);
    // Parent and reference node of an insertion at the position.
    bool InsertionPlace(InsertPosition position, DomNode& parent, DomNode& reference) const;
    bool m_viewScriptPending = false;
    QString m_viewScriptModule;
    QString m_viewScriptProcedure;
    ViewScriptFrame m_viewScriptFrame;
};
