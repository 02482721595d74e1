#pragma once

#include "view/EditKind.h"
#include "view/KeptEditForm.h"

#include "core/UiTextNames.h"

#include "platform/html/HtmlRef.h"
#include "platform/xml/DomNode.h"
#include "platform/xml/DomNodeType.h"

#include <QList>
#include <QString>

#include <optional>

class frmView;

namespace qrx::html {
class HtmlDocument;
class HtmlElement;
} // namespace qrx::html

// The in-place edit of one view: which form is open, what it edits, where a
// new node will go and what was selected before, and the forms themselves.
// The view owns it and runs the commits and cancels, which change the
// document and the selection; the session changes neither the document nor
// the rendered tree, only the forms it builds.
class InPlaceEditSession
{
public:
    using DomNode = qrx::xml::DomNode;
    using DomNodeType = qrx::xml::DomNodeType;
    using HtmlElement = qrx::html::HtmlElement;
    using ElementRef = qrx::html::HtmlRef<HtmlElement>;

    explicit InPlaceEditSession(frmView& view);
    InPlaceEditSession(const InPlaceEditSession&) = delete;
    InPlaceEditSession& operator=(const InPlaceEditSession&) = delete;

    // ---- what is open
    EditKind Kind() const { return m_kind; }
    bool IsOpen() const { return m_kind != EditKind::None; }
    // A node edit and a source edit: the edited node DIV; a new node: its DIV.
    HtmlElement* EditedHtml() const { return m_editedHtml.get(); }
    const DomNode& EditedNode() const { return m_editedNode; }
    DomNodeType NewNodeType() const { return m_newNodeType; }
    // Where a new node goes, or where a source edit's element stood.
    const DomNode& InsertParent() const { return m_insertParent; }
    const DomNode& InsertReference() const { return m_insertReference; }
    const DomNode& PreviousSibling() const { return m_previousSibling; }
    // The emptied wrapper that holds a source form.
    HtmlElement* SourceContainer() const { return m_sourceContainer.get(); }
    // What was selected when a new-node form opened.
    const DomNode& SavedSelectedNode() const { return m_savedSelectedNode; }
    // What the page scrolls to while the form is open.
    HtmlElement* FormOnPage() const;

    // ---- opening and ending
    void OpenNode(HtmlElement* nodeDiv, const DomNode& node);
    // Remembers the element's place; the form goes into the wrapper that
    // SetSourceContainer gives.
    void OpenSource(HtmlElement* nodeDiv, const DomNode& element);
    void SetSourceContainer(HtmlElement* container) { m_sourceContainer = container; }
    // Opens a new-node form the caller has put on the page: remembers the
    // insertion point and the selection, clears the selection and focuses
    // the form's first field. False while another edit is open.
    bool OpenNewNodeForm(HtmlElement* formDiv, DomNodeType type, const DomNode& parent, const DomNode& reference);
    // The new-node form left the page; the rest of the edit stays.
    void ForgetForm();
    void Reset();

    // ---- the page's key and focus events
    // A key press that follows its key down belongs to a form only when one
    // was open before the key went down.
    void NoteKeyDown() { m_kindAtKeyDown = m_kind; }
    bool WasOpenAtKeyDown() const { return m_kindAtKeyDown != EditKind::None; }
    // A commit that asks a question takes the focus from the page, which
    // commits again: TryBeginCommit is false while one is under way.
    bool TryBeginCommit();
    void EndCommit() { m_committing = false; }
    bool IsCommitting() const { return m_committing; }

    // ---- a redraw of the whole page
    // The open form as the page model holds it (the caller brings the model
    // up to date with the page first).
    KeptEditForm Keep() const;
    // Puts the kept text into the form now open, of the same kind, and the
    // page's focus into the control that had it (else the first field).
    void PutBack(const KeptEditForm& kept);
    // A commit under way finishes on the page drawn anew: the edit forgets
    // the old page and nothing else, and holds what its form held (the first
    // redraw's, which has the typed text) until the commit has ended.
    void ForgetPage();
    void HoldUntilCommitEnds(const KeptEditForm& kept);
    std::optional<KeptEditForm> TakeHeldForm();
    // A form opened again takes the focus where it was kept, not where a new
    // form would.
    void SetReopening(bool on) { m_reopening = on; }
    bool IsReopening() const { return m_reopening; }
    // What a new-node form opened again falls back to on Cancel: what was
    // selected when it first opened.
    void SetSavedSelection(HtmlElement* div, const DomNode& node);

    // ---- forms
    // A form takes a value of at most this many characters: the page gets
    // the value whole, and hundreds of megabytes end its renderer. A longer
    // value gets no form and stays as it is.
    static constexpr qsizetype kFormValueLimit = 1000000;
    static bool FitsForm(const DomNode& node);
    // Null as well for a value that does not fit a form.
    ElementRef BuildEditForm(const DomNode& node);
    ElementRef BuildNameForm(const DomNode& node);
    ElementRef BuildNameValueForm(const DomNode& node);
    ElementRef BuildValueForm(const DomNode& node);
    // An element's markup in a text area. The UI text of the refusal when the
    // markup is longer than either limit, else none; form stays null for a
    // node that is not an element.
    std::optional<UiTextId> BuildSourceForm(const DomNode& node, ElementRef& form, int softLimit, int hardLimit);
    // A complete node DIV for a node about to be inserted: icon and an empty
    // one-line or multi-line form; the name/value variant for an attribute
    // or a processing instruction. Null for a type outside the DOM's.
    ElementRef BuildNewNodeForm(DomNodeType type, bool multiLine);
    ElementRef BuildNewNameValueForm(DomNodeType type);
    // The problem with a value typed for a node of the type, as a UI text;
    // none when the DOM will take it.
    static std::optional<UiTextId> EditedTextProblem(DomNodeType type, const QString& text);

private:
    qrx::html::HtmlDocument* Page() const;
    int EditColumns() const;
    ElementRef NewFormDiv();
    ElementRef AppendControl(HtmlElement* form, const char* tag, const QString& value, int rows);
    void AppendButtons(HtmlElement* form);
    // "Name: " with its INPUT, a line break, "Value: " with its TEXTAREA.
    void AppendNameValueFields(HtmlElement* form, const QString& name, const QString& value, int rows);
    ElementRef NewNodeDiv(DomNodeType type);
    // The open form's fields and buttons in page order; none when the form is
    // not on the page.
    QList<HtmlElement*> FormControls() const;

    frmView& m_view;
    EditKind m_kind = EditKind::None;
    EditKind m_kindAtKeyDown = EditKind::None;
    bool m_committing = false;
    bool m_reopening = false;
    ElementRef m_editedHtml;
    DomNode m_editedNode;
    DomNodeType m_newNodeType = DomNodeType(0);
    DomNode m_insertParent;
    DomNode m_insertReference;
    DomNode m_previousSibling;
    ElementRef m_sourceContainer;
    ElementRef m_savedSelectedDiv;
    DomNode m_savedSelectedNode;
    std::optional<KeptEditForm> m_heldForm;
};
