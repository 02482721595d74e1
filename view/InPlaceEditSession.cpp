/*
 * Holds the state of a view's single in-place edit and builds the HTML forms used to rename nodes,
 * change their values, edit markup or enter new nodes. The builders return forms that are not yet
 * attached to the page, the Open methods record what is being edited and where it stands, and
 * Reset ends the edit. Across a page redraw, Keep reads the texts and the focus from the open form
 * and PutBack writes them into its successor; both go through FormControls, so they number the
 * controls alike. Column and row options are read afresh whenever a form is built.
 */
#include "view/InPlaceEditSession.h"

#include "view/ElementSiblings.h"
#include "view/frmView.h"

#include "core/GlobalModule.h"
#include "core/OptionsDictionary.h"
#include "core/UiTextNames.h"
#include "document/XmlTools.h"
#include "platform/html/HtmlDocument.h"
#include "platform/xml/XmlNames.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// Rows of a text area for a text of the given length: one row per (cols - 1)
// characters plus extra, capped at maxLines when that is positive.
int RowsFor(qsizetype length, int cols, int extra, int maxLines)
{
    // Needs cols of at least 2, which EditColumns guarantees. With 40 columns and extra 2, 100
    // characters give 100 / 39 + 2 = 4 rows; 200 give 7, which a cap of 6 cuts to 6.
    const qint64 rows = qint64(length) / (cols - 1) + extra;
    if (maxLines > 0 && rows >= maxLines)
        return maxLines;
    return int(std::min<qint64>(rows, INT_MAX));
}

// The floor of 1 also keeps the cap in force, since RowsFor takes zero or less to mean no cap.
int MaxLines()
{
    // Fewer than one line would leave a text area no room at all.
    return std::max(1, int(GlobalModule::Options().Long(QStringLiteral("EditTextAreaMaxLines"), 6)));
}

// Guards the class and label tables that NewNodeDiv indexes by type code. The session's "no type"
// value, DomNodeType(0), fails here.
bool IsNodeTypeCode(qrx::xml::DomNodeType type)
{
    return int(type) >= 1 && int(type) <= 12;
}

} // namespace

InPlaceEditSession::InPlaceEditSession(frmView& view)
    : m_view(view)
{ }

qrx::html::HtmlDocument* InPlaceEditSession::Page() const
{
    // Asked of the view on every call and not stored, so the session holds no document pointer
    // that a redraw would leave stale.
    return m_view.HtmlDocument();
}

InPlaceEditSession::HtmlElement* InPlaceEditSession::FormOnPage() const
{
    // A source form sits in the wrapper, not in the edited node's DIV, so the two kinds of element
    // must not be swapped here.
    return m_kind == EditKind::Source ? m_sourceContainer.get() : m_editedHtml.get();
}

// ---- opening and ending

void InPlaceEditSession::OpenNode(HtmlElement* nodeDiv, const DomNode& node)
{
    m_kind = EditKind::Node;
    m_editedHtml = nodeDiv;
    m_editedNode = node;
}

// The place is recorded now because, once the element is taken out of the tree, its own parent and
// sibling links no longer lead there. A null next sibling means it stood last, a null previous
// sibling that it stood first.
void InPlaceEditSession::OpenSource(HtmlElement* nodeDiv, const DomNode& element)
{
    m_kind = EditKind::Source;
    m_editedHtml = nodeDiv;
    m_editedNode = element;
    m_insertParent = element.parentNode();
    m_insertReference = element.nextSibling();
    m_previousSibling = element.previousSibling();
}

bool InPlaceEditSession::OpenNewNodeForm(HtmlElement* formDiv, DomNodeType type, const DomNode& parent,
                                         const DomNode& reference)
{
    if (!formDiv || IsOpen())
        return false;
    // Must be saved before ClearSelection. The kind is set only afterwards, so IsOpen is still
    // false while the selection is being cleared.
    m_savedSelectedDiv = m_view.m_selectedDiv;
    m_savedSelectedNode = m_view.m_selectedNode;
    m_view.ClearSelection();
    m_kind = EditKind::NewNode;
    m_editedHtml = formDiv;
    m_newNodeType = type;
    m_insertParent = parent;
    m_insertReference = reference;
    // Focus moves last, when the kind, type and insertion point are all set, so anything that
    // reacts to it finds a complete edit.
    m_view.FocusEditControl(m_view.FocusControlOf(formDiv, type));
    return true;
}

// The kind is kept, so IsOpen stays true and no other new-node form can open until Reset.
void InPlaceEditSession::ForgetForm()
{
    m_editedHtml = nullptr;
    m_editedNode = DomNode();
}

void InPlaceEditSession::Reset()
{
    // The commit flag, the reopening flag and the kind at key down are left alone: a commit that
    // resets the edit is still under way until EndCommit. A held form is dropped, so it has to be
    // taken before this call.
    m_kind = EditKind::None;
    m_editedHtml = nullptr;
    m_editedNode = DomNode();
    m_newNodeType = DomNodeType(0);
    m_insertParent = DomNode();
    m_insertReference = DomNode();
    m_previousSibling = DomNode();
    m_sourceContainer = nullptr;
    m_savedSelectedDiv = nullptr;
    m_savedSelectedNode = DomNode();
    m_heldForm.reset();
}

// Only the caller that got true may call EndCommit; a refused caller doing so would clear the flag
// under the commit still running.
bool InPlaceEditSession::TryBeginCommit()
{
    if (m_committing)
        return false;
    m_committing = true;
    return true;
}

// ---- a redraw of the whole page

QList<InPlaceEditSession::HtmlElement*> InPlaceEditSession::FormControls() const
{
    // The source form is the wrapper's first child; the other kinds are found through the view's
    // content span of the edited DIV.
    HtmlElement* form =
        m_kind == EditKind::Source
            ? (m_sourceContainer ? ElementSiblings::AsElement(m_sourceContainer->firstChild()) : nullptr)
            : m_view.ContentSpanOf(m_editedHtml.get());
    QList<HtmlElement*> controls;
    if (!form || !form->isConnected())
        return controls;
    // Looks at direct children only, which is where the builders put the controls; the "Name: "
    // and "Value: " texts and the BR are passed over.
    for (qrx::html::HtmlNode* c = form->firstChild(); c; c = c->nextSibling()) {
        HtmlElement* e = ElementSiblings::AsElement(c);
        if (e && (e->is("INPUT") || e->is("TEXTAREA") || e->is("BUTTON")))
            controls << e;
    }
    return controls;
}

KeptEditForm InPlaceEditSession::Keep() const
{
    // The selection and hadKeys fields are not filled here and keep their defaults.
    KeptEditForm kept;
    kept.kind = m_kind;
    if (m_kind == EditKind::NewNode) {
        kept.newNodeType = m_newNodeType;
        kept.parent = m_insertParent;
        kept.reference = m_insertReference;
        kept.savedSelection = m_savedSelectedNode;
    } else {
        kept.node = m_editedNode;
    }
    const QList<HtmlElement*> controls = FormControls();
    const qrx::html::HtmlDocument* page = Page();
    const HtmlElement* active = page ? page->activeElement() : nullptr;
    // Two numberings run side by side: focused counts every control, values only the text fields.
    // In a name and value form with the focus on OK, focused is 2 and values has two entries.
    for (qsizetype i = 0; i < controls.size(); ++i) {
        if (controls[i] == active)
            kept.focused = int(i);
        if (controls[i]->isTextControl())
            kept.values << controls[i]->value();
    }
    return kept;
}

void InPlaceEditSession::PutBack(const KeptEditForm& kept)
{
    const QList<HtmlElement*> controls = FormControls();
    HtmlElement* first = nullptr;
    qsizetype next = 0;
    // Texts are matched to fields by position. If there are fewer texts than fields, the remaining
    // fields keep what they were built with.
    for (HtmlElement* control : controls) {
        if (!control->isTextControl())
            continue;
        if (!first)
            first = control;
        // Setting the value leaves the caret at its end.
        if (next < kept.values.size())
            control->setValue(kept.values[next++]);
    }
    // The index counts buttons too, so it is looked up in controls. An index of -1, or one past
    // the end, falls back to the first text field.
    HtmlElement* focus = kept.focused >= 0 && kept.focused < controls.size() ? controls[kept.focused] : first;
    if (focus)
        focus->focus();
}

// Only HTML references go; the kind, the XML nodes and the insertion point belong to the document
// and remain valid for the commit.
void InPlaceEditSession::ForgetPage()
{
    m_editedHtml = nullptr;
    m_sourceContainer = nullptr;
    m_savedSelectedDiv = nullptr;
}

void InPlaceEditSession::HoldUntilCommitEnds(const KeptEditForm& kept)
{
    if (!m_heldForm)
        m_heldForm = kept;
}

std::optional<KeptEditForm> InPlaceEditSession::TakeHeldForm()
{
    // The exchange leaves the member empty, so a second call gives none; merely moving from the
    // optional would leave it engaged.
    return std::exchange(m_heldForm, std::nullopt);
}

void InPlaceEditSession::SetSavedSelection(HtmlElement* div, const DomNode& node)
{
    m_savedSelectedDiv = div;
    m_savedSelectedNode = node;
}

// ---- forms

int InPlaceEditSession::EditColumns() const
{
    // The row formula divides by cols - 1: fewer than two columns would
    // divide by zero or give negative rows.
    return std::max(2, int(GlobalModule::Options().Long(QStringLiteral("EditTextAreaColumns"), 40)));
}

InPlaceEditSession::ElementRef InPlaceEditSession::NewFormDiv()
{
    // Null without a page. The edit and source builders rely on this as their page check, because
    // AppendControl and AppendButtons use Page() untested.
    qrx::html::HtmlDocument* doc = Page();
    return doc ? doc->createElement(QStringLiteral("DIV")) : nullptr;
}

InPlaceEditSession::ElementRef InPlaceEditSession::AppendControl(HtmlElement* form, const char* tag,
                                                                 const QString& value, int rows)
{
    ElementRef control = Page()->createElement(QLatin1String(tag));
    form->appendChild(control);
    const int cols = EditColumns();
    // An INPUT has one line, so rows is ignored for it and callers pass 0.
    if (control->is("INPUT")) {
        control->setSize(cols);
    } else {
        control->setCols(cols);
        control->setRows(rows);
    }
    control->setValue(value);
    return control;
}

void InPlaceEditSession::AppendButtons(HtmlElement* form)
{
    // The ids are the same on every form, so looking one up is unambiguous only while a single
    // form is on the page.
    const auto button = [&](const QString& text, const QString& id) {
        ElementRef b = Page()->createElement(QStringLiteral("BUTTON"));
        form->appendChild(b);
        b->setInnerText(text);
        b->setId(id);
    };
    button(QStringLiteral("OK"), QStringLiteral("editOK"));
    button(QStringLiteral("Cancel"), QStringLiteral("editCancel"));
}

void InPlaceEditSession::AppendNameValueFields(HtmlElement* form, const QString& name, const QString& value, int rows)
{
    qrx::html::HtmlDocument* doc = Page();
    form->appendChild(doc->createTextNode(QStringLiteral("Name: ")));
    AppendControl(form, "INPUT", name, 0);
    form->appendChild(doc->createElement(QStringLiteral("BR")));
    form->appendChild(doc->createTextNode(QStringLiteral("Value: ")));
    AppendControl(form, "TEXTAREA", value, rows);
}

bool InPlaceEditSession::FitsForm(const DomNode& node)
{
    // Only types whose form shows the node value are measured; the name-only forms always fit, and
    // markup has its own limits in BuildSourceForm.
    switch (node.nodeType()) {
    case DomNodeType::Attribute:
    case DomNodeType::ProcessingInstruction:
    case DomNodeType::Text:
    case DomNodeType::CDataSection:
    case DomNodeType::Comment:
        // Exactly 1000000 still fits. QString counts UTF-16 units, so a character outside the
        // basic plane counts as two.
        return node.nodeValue().size() <= kFormValueLimit;
    default:
        return true;
    }
}

InPlaceEditSession::ElementRef InPlaceEditSession::BuildEditForm(const DomNode& node)
{
    if (node.isNull() || !FitsForm(node))
        return nullptr;
    switch (node.nodeType()) {
    case DomNodeType::Element:
    case DomNodeType::EntityReference:
    case DomNodeType::Entity:
        return BuildNameForm(node);
    case DomNodeType::Attribute:
    case DomNodeType::ProcessingInstruction:
        return BuildNameValueForm(node);
    case DomNodeType::Text:
    case DomNodeType::CDataSection:
    case DomNodeType::Comment:
        return BuildValueForm(node);
    default:
        // Reached by types such as a document or doctype, which pass FitsForm but have no form.
        return nullptr;
    }
}

InPlaceEditSession::ElementRef InPlaceEditSession::BuildNameForm(const DomNode& node)
{
    ElementRef form = NewFormDiv();
    if (!form)
        return nullptr;
    AppendControl(form.get(), "INPUT", node.nodeName(), 0);
    AppendButtons(form.get());
    return form;
}

InPlaceEditSession::ElementRef InPlaceEditSession::BuildNameValueForm(const DomNode& node)
{
    ElementRef form = NewFormDiv();
    if (!form)
        return nullptr;
    const QString value = node.nodeValue();
    // A long value gets as many rows as it asks for.
    AppendNameValueFields(form.get(), node.nodeName(), value, RowsFor(value.size(), EditColumns(), 1, 0));
    AppendButtons(form.get());
    return form;
}

InPlaceEditSession::ElementRef InPlaceEditSession::BuildValueForm(const DomNode& node)
{
    ElementRef form = NewFormDiv();
    if (!form)
        return nullptr;
    const QString value = node.nodeValue();
    // With 40 columns, 400 characters ask for 400 / 39 + 2 = 12 rows and get 6 under the default
    // cap; the text area scrolls for the rest.
    AppendControl(form.get(), "TEXTAREA", value, RowsFor(value.size(), EditColumns(), 2, MaxLines()));
    AppendButtons(form.get());
    return form;
}

// No refusal does not mean there is a form: a null node, another node type or an absent page also
// return none, so callers must test form as well.
std::optional<UiTextId> InPlaceEditSession::BuildSourceForm(const DomNode& node, ElementRef& form, int softLimit,
                                                            int hardLimit)
{
    form = nullptr;
    if (node.isNull() || node.nodeType() != DomNodeType::Element)
        return std::nullopt;
    const QString source = node.xml();
    // The smaller limit decides, and markup of exactly that length is accepted.
    if (source.size() > hardLimit || source.size() > softLimit)
        return UiTextId::LengthOfXMLSourceExceedsLimitation;
    form = NewFormDiv();
    if (!form)
        return std::nullopt;
    AppendControl(form.get(), "TEXTAREA", source, RowsFor(source.size(), EditColumns(), 2, MaxLines()));
    AppendButtons(form.get());
    return std::nullopt;
}

InPlaceEditSession::ElementRef InPlaceEditSession::NewNodeDiv(DomNodeType type)
{
    // A node DIV of the type with its icon and nothing else yet.
    qrx::html::HtmlDocument* doc = Page();
    // Used as a table index without a check; both callers have already tested the code and the
    // page.
    const int code = int(type);
    ElementRef div = doc->createElement(QStringLiteral("DIV"));
    div->setClassName(GlobalModule::gNodeDivClass[code]);
    ElementRef icon = doc->createElement(QStringLiteral("SPAN"));
    icon->setClassName(GlobalModule::gNodeLabelClass[code]);
    icon->appendChild(doc->createTextNode(GlobalModule::gNodeTypeLabel[code]));
    div->appendChild(icon);
    return div;
}

InPlaceEditSession::ElementRef InPlaceEditSession::BuildNewNodeForm(DomNodeType type, bool multiLine)
{
    if (!Page() || !IsNodeTypeCode(type))
        return nullptr;
    ElementRef div = NewNodeDiv(type);
    ElementRef form = NewFormDiv();
    div->appendChild(form);
    // Two rows is what RowsFor gives an empty value with the extra of 2 that BuildValueForm uses.
    if (multiLine)
        AppendControl(form.get(), "TEXTAREA", QString(), 2);
    else
        AppendControl(form.get(), "INPUT", QString(), 0);
    AppendButtons(form.get());
    return div;
}

InPlaceEditSession::ElementRef InPlaceEditSession::BuildNewNameValueForm(DomNodeType type)
{
    // Any valid type code passes; choosing a type that has both a name and a value is up to the
    // caller.
    if (!Page() || !IsNodeTypeCode(type))
        return nullptr;
    ElementRef div = NewNodeDiv(type);
    ElementRef form = NewFormDiv();
    div->appendChild(form);
    AppendNameValueFields(form.get(), QString(), QString(), 1);
    AppendButtons(form.get());
    return div;
}

// ---- checks

std::optional<UiTextId> InPlaceEditSession::EditedTextProblem(DomNodeType type, const QString& text)
{
    // Lone surrogates and control characters never reach the DOM, which
    // would refuse them with a reason the user cannot act on.
    if (!qrx::xml::names::isXmlText(text))
        return UiTextId::TextContainsSomeForbiddenCharacters;
    switch (type) {
    case DomNodeType::CDataSection:
        return XmlTools::IsValidCDataText(text) ? std::nullopt
                                                : std::optional(UiTextId::TextContainsSomeForbiddenCharacters);
    case DomNodeType::Comment:
        // What XML forbids in a comment, over the whole text: "--" anywhere
        // and a final "-" (a "-" at the start of a line is fine).
        return text.contains(QLatin1String("--")) || text.endsWith(QLatin1Char('-'))
                   ? std::optional(UiTextId::TextContainsSomeForbiddenCharacters)
                   : std::nullopt;
    case DomNodeType::ProcessingInstruction:
        // "?>" would end the instruction early when the document is written out and parsed again.
        return text.contains(QLatin1String("?>")) ? std::optional(UiTextId::TextContainsSomeForbiddenCharacters)
                                                  : std::nullopt;
    // Text and attribute values need no further check, since markup characters in them can be
    // written as references.
    default:
        return std::nullopt;
    }
}
