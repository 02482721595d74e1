/*
 * Keeps the program's copy of an element: its attributes, inline style, form state and the text
 * under it. Most setters change this copy first and then hand emitOp a builder for the patch op
 * that repeats the change on the page; the "silent" helpers only touch the copy. Setters of form
 * state also stamp the control with the number of the pending batch, so that older state from the
 * page can be told from newer changes by code. Page state comes in the other way through
 * applyPageState, which sends no op. Selectedness is stored on each OPTION, but its SELECT settles
 * which one holds it.
 */
#include "platform/html/HtmlElement.h"

#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlFragmentParser.h"
#include "platform/html/HtmlPatch.h"
#include "platform/html/HtmlSerializer.h"
#include "platform/html/HtmlTextRange.h"

namespace qrx::html {
namespace {

// The comparison is case-sensitive, so the tag must be in upper case, as the constructor expects
// it.
bool isBlockTag(const QString& t)
{
    static const char* const blocks[] = {"DIV", "P",  "UL", "OL", "LI",  "TABLE",      "TR",   "H1", "H2",
                                         "H3",  "H4", "H5", "H6", "PRE", "BLOCKQUOTE", "FORM", "HR"};
    for (const char* b : blocks)
        if (t == QLatin1String(b))
            return true;
    return false;
}

// innerText: text of the subtree, with a line feed for BR and around blocks.
void collectText(const HtmlNode* n, QString& out, bool& pendingBreak)
{
    // pendingBreak is shared by the whole recursion. A block only notes a break, and the next text
    // writes it, so nested or adjoining blocks give one line feed and none leads or trails. Two
    // DIVs with "a" and "b" give "a", a line feed, "b": the break noted before "a" is dropped
    // because out is still empty.
    for (const HtmlNode* c = n->firstChild(); c; c = c->nextSibling()) {
        if (c->nodeType() == HtmlNode::TextNode) {
            const QString d = static_cast<const HtmlText*>(c)->data();
            if (d.isEmpty())
                continue;
            // No second line feed after one already written: "a", BR, then a DIV with "b" has one
            // line feed between the letters.
            if (pendingBreak && !out.isEmpty() && !out.endsWith(QLatin1Char('\n')))
                out += QLatin1Char('\n');
            pendingBreak = false;
            out += d;
            continue;
        }
        const auto* e = static_cast<const HtmlElement*>(c);
        // Skipping here drops the whole subtree and notes no break, so a hidden DIV leaves no
        // trace in the text.
        if (e->style().display() == QLatin1String("none") || e->is("SELECT") || e->is("INPUT") || e->is("TEXTAREA")
            || e->is("SCRIPT") || e->is("STYLE"))
            continue;
        if (e->is("BR")) {
            // A BR is written at once, even with no text before or after it, and it stands in for
            // a block break still waiting.
            out += QLatin1Char('\n');
            pendingBreak = false;
            continue;
        }
        const bool block = isBlockTag(e->tagName());
        if (block)
            pendingBreak = true;
        collectText(e, out, pendingBreak);
        if (block)
            pendingBreak = true;
    }
}

// Joins the raw text below n with no line breaks and no regard for display or tag, unlike
// collectText. It gives an unedited TEXTAREA its value and an OPTION its text.
QString textContent(const HtmlNode* n)
{
    QString out;
    for (const HtmlNode* c = n->firstChild(); c; c = c->nextSibling()) {
        if (c->nodeType() == HtmlNode::TextNode)
            out += static_cast<const HtmlText*>(c)->data();
        else
            out += textContent(c);
    }
    return out;
}

} // namespace

HtmlElement::HtmlElement(HtmlDocument* doc, const QString& upperTag)
    : HtmlNode(doc)
    , m_tag(upperTag)
{ }

// Extras are allocated on first use. Code that only reads should test m_extras first, as cloneNode
// does, or the plain element gains an allocation it doesn't need.
HtmlElement::Extras& HtmlElement::extras()
{
    if (!m_extras)
        m_extras = std::make_unique<Extras>(this);
    return *m_extras;
}

// Built on the first call and shared by every caller, hence const: a change would show up in all
// of them.
const HtmlStyle& HtmlElement::emptyStyle()
{
    static const HtmlStyle empty(nullptr, false);
    return empty;
}

// The name must match exactly, in lower case as setAttribute stores it. A missing attribute and an
// empty one both come back as an empty string; hasAttribute tells them apart.
QString HtmlElement::attr(const QString& name) const
{
    for (const auto& a : m_attrs)
        if (a.first == name)
            return a.second;
    return {};
}

// Changes the list only: no op, no update of the id index, no stamp. Callers do these themselves
// where needed.
void HtmlElement::setAttrSilently(const QString& name, const QString& value)
{
    // Read through const access first: a shared list is copied only when it
    // changes.
    const auto& attrs = std::as_const(m_attrs);
    if (name == QLatin1String("class") && ownerDocument()
        && (attrs.isEmpty() || (attrs.size() == 1 && attrs.front().first == name))) {
        // The whole list is replaced, which is allowed only because it is empty or holds nothing
        // but the class. An element with an id and a class goes on to the loop below and keeps its
        // id.
        m_attrs = ownerDocument()->classOnly(value);
        return;
    }
    for (qsizetype i = 0; i < attrs.size(); ++i) {
        if (attrs.at(i).first == name) {
            // The non-const access detaches the list, so elements sharing it through classOnly or
            // cloneNode keep their own value.
            m_attrs[i].second = value;
            return;
        }
    }
    // Most elements have one attribute: room for just that one.
    if (attrs.isEmpty())
        m_attrs.reserve(1);
    m_attrs.append({name, value});
}

// Returns false when there was nothing to remove, which lets removeAttribute stop before it sends
// an op.
bool HtmlElement::removeAttrSilently(const QString& name)
{
    for (qsizetype i = 0; i < m_attrs.size(); ++i) {
        if (std::as_const(m_attrs).at(i).first == name) {
            m_attrs.removeAt(i);
            return true;
        }
    }
    return false;
}

// True only with a document that has a sink and isn't suppressed, and while the element is in the
// tree.
bool HtmlElement::journaled() const
{
    const HtmlDocument* doc = ownerDocument();
    return doc && doc->isJournaling() && isConnected();
}

// The document isn't checked for null here, so call this only once journaled() has returned true.
void HtmlElement::addJournalOp(const QJsonArray& op, bool late)
{
    ownerDocument()->addOp(op, late);
}

// The stamp is the batch that will carry the change: after flushing batch 7 it is 8, so page state
// that has seen only batch 7 counts as older. An element outside the tree is stamped too.
void HtmlElement::markCodeChange()
{
    // Only changes that travel to the page can be newer than the page's state.
    if (HtmlDocument* doc = ownerDocument(); doc && doc->isJournaling())
        extras().codeSeq = doc->pendingSeq();
}

void HtmlElement::setId(const QString& id)
{
    // The old id is read before it is overwritten, because the document's index needs both.
    // Comparing values isn't enough to return early: setting an empty id on an element without one
    // must still create the attribute.
    const QString old = this->id();
    if (old == id && hasAttribute(QStringLiteral("id")))
        return;
    setAttrSilently(QStringLiteral("id"), id);
    if (ownerDocument() && isConnected())
        ownerDocument()->idChanged(this, old, id);
    emitOp([&] { return HtmlPatch::setId(pageHandle(), id); });
}

void HtmlElement::setClassName(const QString& cls)
{
    if (className() == cls && hasAttribute(QStringLiteral("class")))
        return;
    setAttrSilently(QStringLiteral("class"), cls);
    emitOp([&] { return HtmlPatch::setClass(pageHandle(), cls); });
}

// The attribute is stored as text while the page gets a typed property of the same name:
// setSize(5) stores "5" and sends the number 5.
void HtmlElement::setReflected(const QString& attrName, const QString& value, const QJsonValue& prop)
{
    setAttrSilently(attrName, value);
    emitOp([&] { return HtmlPatch::setProperty(pageHandle(), attrName, prop); });
}

void HtmlElement::setTitle(const QString& title)
{
    setReflected(QStringLiteral("title"), title, title);
}

// An absent attribute gives an invalid QVariant, a present but empty one a valid QVariant. The
// style isn't in the attribute list, so its text is built from the style object.
QVariant HtmlElement::getAttribute(const QString& rawName) const
{
    const QString name = rawName.toLower();
    if (name == QLatin1String("style"))
        return style().isEmpty() ? QVariant() : QVariant(style().cssText());
    const QString key = name == QLatin1String("classname") ? QStringLiteral("class") : name;
    for (const auto& a : m_attrs)
        if (a.first == key)
            return a.second;
    return {};
}

bool HtmlElement::hasAttribute(const QString& name) const
{
    for (const auto& a : m_attrs)
        if (a.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Attributes with state elsewhere go to their own setters: id for the index, class for its own op,
// style for the style object. The remaining ones are stored under their lower-case name.
void HtmlElement::setAttribute(const QString& rawName, const QString& value)
{
    const QString name = rawName.toLower();
    if (name.isEmpty())
        return;
    if (name == QLatin1String("id")) {
        setId(value);
        return;
    }
    if (name == QLatin1String("class") || name == QLatin1String("classname")) {
        setClassName(value);
        return;
    }
    if (name == QLatin1String("style")) {
        // The loop walks a copy of the list, since setProperty may change the one being read.
        for (const auto& p : QList<QPair<QString, QString>>(style().properties()))
            style().setProperty(p.first, QString());
        style().setCssText(value);
        return;
    }
    setAttrSilently(name, value);
    // The content attribute sets the default state, which shows until the state
    // is changed by other means.
    if (name == QLatin1String("checked") && isCheckable() && !m_checkedDirty) {
        // The dirty flag stays false, so the checked attribute goes on driving the state until
        // setCheckedInternal sets the flag.
        m_checked = true;
        if (type() == QLatin1String("radio"))
            uncheckRadioGroup();
    } else if (name == QLatin1String("selected") && is("OPTION") && !m_selectedDirty) {
        setSelectedInternal(true);
    }
    // The pointer tells setting from removing: an empty value still sets the attribute, while
    // removeAttribute passes null.
    emitOp([&] { return HtmlPatch::setAttribute(pageHandle(), name, &value); });
}

void HtmlElement::removeAttribute(const QString& rawName)
{
    const QString name = rawName.toLower();
    if (name == QLatin1String("style")) {
        for (const auto& p : QList<QPair<QString, QString>>(std::as_const(*this).style().properties()))
            style().setProperty(p.first, QString());
        return;
    }
    const QString key = name == QLatin1String("classname") ? QStringLiteral("class") : name;
    // Must be read before the removal, as the index entry can only be found by the old id.
    const QString oldId = id();
    if (!removeAttrSilently(key))
        return;
    if (key == QLatin1String("id") && ownerDocument() && isConnected())
        ownerDocument()->idChanged(this, oldId, QString());
    if (key == QLatin1String("checked") && isCheckable() && !m_checkedDirty)
        m_checked = false;
    else if (key == QLatin1String("selected") && is("OPTION") && !m_selectedDirty)
        setSelectedInternal(false);
    emitOp([&] { return HtmlPatch::setAttribute(pageHandle(), key, nullptr); });
}

void HtmlElement::styleChanged(bool runtime, const QString& prop, const QString& value)
{
    emitOp([&] { return HtmlPatch::setStyle(pageHandle(), prop, value, runtime); });
}

QString HtmlElement::innerText() const
{
    // A TEXTAREA answers with its current value, which may differ from the text nodes below it
    // once it was edited.
    if (is("TEXTAREA"))
        return value();
    QString out;
    bool pending = false;
    collectText(this, out, pending);
    return out;
}

// The new text node is made before anything is removed, because the single replaceText op carries
// its handle. Empty text makes no node: the handle stays 0 and the element ends up without
// children.
void HtmlElement::setInnerText(const QString& text)
{
    HtmlDocument* doc = ownerDocument();
    const bool connected = isConnected();
    quint32 textHandle = 0;
    HtmlRef<HtmlText> t;
    if (doc && !text.isEmpty()) {
        t = doc->createTextNode(text);
        textHandle = t->pageHandle();
    }
    if (doc && connected) {
        // The document hears of each old child while the tree is still whole, with the journal off
        // so that no ops arise for them. The count must drop again before isJournaling() is asked
        // below, or the replacement itself would go unreported.
        ++doc->m_suppress;
        for (HtmlNode* c = firstChild(); c; c = c->nextSibling())
            doc->noteRemoving(this, c);
        --doc->m_suppress;
        if (doc->isJournaling())
            doc->addOp(HtmlPatch::replaceText(pageHandle(), text, textHandle));
    }
    {
        // One op stands for the whole replacement.
        struct Quiet
        {
            HtmlDocument* d;
            explicit Quiet(HtmlDocument* document)
                : d(document)
            {
                if (d)
                    ++d->m_suppress;
            }
            ~Quiet()
            {
                if (d)
                    --d->m_suppress;
            }
        } quiet(doc);
        // Runs under the guard, whose destructor restores the count when the block ends.
        removeAllChildren();
        if (t)
            insertBefore(HtmlRef<HtmlNode>(t.get()), nullptr);
    }
    // Default text reaches the value only while the TEXTAREA is unedited; a dirty value survives
    // the change of its children.
    if (is("TEXTAREA") && !m_valueDirty)
        extras().value = text;
    // The options went with the children, so the choice has to be settled anew.
    if (is("SELECT"))
        resetSelectedness();
}

QString HtmlElement::innerHTML() const
{
    return HtmlSerializer::innerHTML(this);
}

// The markup is parsed into a DIV outside the tree, so nothing is journaled while the nodes are
// being built. They are then moved over in order.
void HtmlElement::setInnerHTML(const QString& markup)
{
    HtmlDocument* doc = ownerDocument();
    if (!doc)
        return;
    setInnerText(QString());
    HtmlRef<HtmlElement> holder = doc->createElement(QStringLiteral("DIV"));
    HtmlFragmentParser::parseInto(holder.get(), markup);
    // Each insert takes the node out of the holder, so firstChild() moves on to the next. The
    // HtmlRef keeps the node alive while it changes parents.
    while (HtmlNode* c = holder->firstChild())
        insertBefore(HtmlRef<HtmlNode>(c), nullptr);
}

QString HtmlElement::outerHTML() const
{
    return HtmlSerializer::outerHTML(this);
}

// The list is a snapshot: it skips text nodes and doesn't follow later changes.
HtmlElementList HtmlElement::children() const
{
    HtmlElementList list;
    for (HtmlNode* c = firstChild(); c; c = c->nextSibling())
        if (c->nodeType() == ElementNode)
            list.append(static_cast<HtmlElement*>(c));
    return list;
}

HtmlElementList HtmlElement::getElementsByTagName(const QString& tag) const
{
    const QString t = tag.toUpper();
    HtmlElementList list;
    const HtmlNode* n = firstChild();
    // Walks the subtree in document order without recursion: down to the first child, else on to
    // the next sibling. The element itself is never listed.
    while (n) {
        if (n->nodeType() == ElementNode
            && (t == QLatin1String("*") || static_cast<const HtmlElement*>(n)->tagName() == t))
            list.append(const_cast<HtmlElement*>(static_cast<const HtmlElement*>(n)));
        if (n->firstChild()) {
            n = n->firstChild();
            continue;
        }
        // Climbs until a node has a next sibling. Stopping at this element keeps the walk from
        // running on into its own siblings.
        while (n && n != this && !n->nextSibling())
            n = n->parentNode();
        n = (n && n != this) ? n->nextSibling() : nullptr;
    }
    return list;
}

bool HtmlElement::isCheckable() const
{
    if (!is("INPUT"))
        return false;
    const QString t = type();
    return t == QLatin1String("checkbox") || t == QLatin1String("radio");
}

bool HtmlElement::isTextControl() const
{
    if (is("TEXTAREA"))
        return true;
    if (!is("INPUT"))
        return false;
    // Works by exclusion: an INPUT with no type, or one not listed here, counts as a text control.
    static const char* const nonText[] = {"checkbox", "radio", "button", "submit", "reset", "image", "file", "hidden"};
    const QString t = type();
    for (const char* n : nonText)
        if (t == QLatin1String(n))
            return false;
    return true;
}

// Looks through one OPTGROUP at most. An option not placed in a SELECT gives null.
HtmlElement* HtmlElement::owningSelect() const
{
    HtmlElement* p = parentElement();
    if (p && p->is("OPTGROUP"))
        p = p->parentElement();
    return p && p->is("SELECT") ? p : nullptr;
}

QString HtmlElement::value() const
{
    // Until it is edited, a TEXTAREA's value is its text content; from then on the stored value
    // rules.
    if (is("TEXTAREA"))
        return m_valueDirty ? dirtyValue() : textContent(this);
    if (is("SELECT")) {
        const HtmlElement* o = options().item(selectedIndex());
        return o ? o->value() : QString();
    }
    // Without a value attribute the text serves, with outer spaces cut and inner runs joined: "
    // Red   wine " gives "Red wine". An empty value attribute is kept as empty.
    if (is("OPTION"))
        return hasAttribute(QStringLiteral("value")) ? attr(QStringLiteral("value")) : text().simplified();
    if (isCheckable())
        return hasAttribute(QStringLiteral("value")) ? attr(QStringLiteral("value")) : QStringLiteral("on");
    if (isTextControl() && m_valueDirty)
        return dirtyValue();
    return attr(QStringLiteral("value"));
}

void HtmlElement::setValue(const QString& v)
{
    if (isTextControl()) {
        // The value attribute stays as it is: it is the default, and the dirty flag makes value()
        // read the stored text instead.
        extras().value = v;
        m_valueDirty = true;
        markCodeChange();
        emitOp([&] { return HtmlPatch::setProperty(pageHandle(), QStringLiteral("value"), v); });
        return;
    }
    if (is("SELECT")) {
        const QList<HtmlElement*> opts = options().toList();
        // The first option with this value wins. With no match found stays -1, and
        // setSelectedIndex then clears the choice.
        int found = -1;
        for (int i = 0; i < int(opts.size()) && found < 0; ++i)
            if (opts[i]->value() == v)
                found = i;
        setSelectedIndex(found);
        return;
    }
    setAttribute(QStringLiteral("value"), v);
}

void HtmlElement::uncheckRadioGroup()
{
    const QString n = name();
    // Radio buttons without a name form no group, so the others keep their state.
    if (n.isEmpty())
        return;
    // The group: same name, same form (or no form), same tree.
    auto formOf = [](const HtmlNode* e) -> const HtmlNode* {
        for (const HtmlNode* p = e->parentNode(); p; p = p->parentNode())
            if (p->nodeType() == ElementNode && static_cast<const HtmlElement*>(p)->is("FORM"))
                return p;
        return nullptr;
    };
    const HtmlNode* myForm = formOf(this);
    HtmlNode* root = this;
    // Climbs to the top of whatever tree the button is in, so groups also work in a subtree not
    // yet inserted.
    while (root->parentNode())
        root = root->parentNode();
    HtmlDocument* doc = ownerDocument();
    // Zero when not journaling; the comparison below then never holds and no stamp changes.
    const quint64 seq = doc && doc->isJournaling() ? doc->pendingSeq() : 0;
    const HtmlElement* rootEl = static_cast<HtmlElement*>(root);
    HtmlElementList inputs = rootEl->getElementsByTagName(QStringLiteral("INPUT"));
    for (HtmlElement* e : inputs) {
        if (e != this && e->m_checked && e->type() == QLatin1String("radio") && e->name() == n && formOf(e) == myForm) {
            // No op is sent for the others, since a browser unchecks the rest of the group itself.
            // They are stamped all the same, or older page state could check them again. A stamp
            // is only ever raised.
            e->m_checked = false;
            if (seq > e->codeSeq())
                e->extras().codeSeq = seq;
        }
    }
}

// Shared by code changes and page state, so it sends no op and doesn't stamp this control. The
// dirty flag ends the influence of the checked attribute.
void HtmlElement::setCheckedInternal(bool on)
{
    m_checked = on;
    m_checkedDirty = true;
    if (on && type() == QLatin1String("radio"))
        uncheckRadioGroup();
}

void HtmlElement::setChecked(bool on)
{
    if (!is("INPUT"))
        return;
    setCheckedInternal(on);
    markCodeChange();
    emitOp([&] { return HtmlPatch::setProperty(pageHandle(), QStringLiteral("checked"), on); });
}

void HtmlElement::setSelectedInternal(bool on)
{
    m_selected = on;
    // An option outside a SELECT just keeps its flag; optionInserted takes it into account when a
    // list receives the option.
    HtmlElement* sel = owningSelect();
    if (!sel)
        return;
    // The others are cleared first because resetSelectedness keeps the last selected option:
    // selecting A while C is still set would leave C.
    if (on && !sel->hasAttribute(QStringLiteral("multiple"))) {
        for (HtmlElement* o : sel->options().toList())
            if (o != this)
                o->m_selected = false;
    }
    sel->resetSelectedness();
}

void HtmlElement::setSelected(bool on)
{
    if (!is("OPTION"))
        return;
    m_selectedDirty = true;
    setSelectedInternal(on);
    markCodeChange();
    // The SELECT is stamped as well, because the page reports the choice as an index on the
    // SELECT, not on the option.
    if (HtmlElement* sel = owningSelect())
        sel->markCodeChange();
    emitOp([&] { return HtmlPatch::setProperty(pageHandle(), QStringLiteral("selected"), on); });
}

// Brings a single-choice list to at most one selected option; with multiple set, the flags stay as
// they are.
void HtmlElement::resetSelectedness()
{
    if (!is("SELECT") || hasAttribute(QStringLiteral("multiple")))
        return;
    const QList<HtmlElement*> opts = options().toList();
    HtmlElement* lastSelected = nullptr;
    HtmlElement* firstEnabled = nullptr;
    for (HtmlElement* o : opts) {
        // The last one in order wins: with A and C selected, A is cleared when the loop reaches C.
        if (o->m_selected) {
            if (lastSelected)
                lastSelected->m_selected = false;
            lastSelected = o;
        }
        // Remembered as the fallback for a drop-down. If all options are disabled there is none,
        // and nothing gets selected.
        if (!firstEnabled && !o->disabled())
            firstEnabled = o;
    }
    // A drop-down always shows a choice; a list box may have none.
    if (!lastSelected && size() <= 1 && firstEnabled)
        firstEnabled->m_selected = true;
}

// A newly inserted selected option beats the one chosen before, wherever it lands in the list. An
// unselected one can still become the choice of a drop-down that had none.
void HtmlElement::optionInserted(HtmlElement* option)
{
    if (option->m_selected && !hasAttribute(QStringLiteral("multiple"))) {
        for (HtmlElement* o : options().toList())
            if (o != option)
                o->m_selected = false;
    }
    resetSelectedness();
}

// Gives the first selected option, so with multiple set it is the lowest index; -1 means none.
int HtmlElement::selectedIndex() const
{
    if (!is("SELECT"))
        return -1;
    const QList<HtmlElement*> opts = options().toList();
    for (int i = 0, n = int(opts.size()); i < n; ++i)
        if (opts[i]->m_selected)
            return i;
    return -1;
}

void HtmlElement::setSelectedIndex(int index)
{
    if (!is("SELECT"))
        return;
    const QList<HtmlElement*> opts = options().toList();
    for (int i = 0, n = int(opts.size()); i < n; ++i) {
        HtmlElement* o = opts[i];
        // An index outside the list matches no option and so clears them all. resetSelectedness
        // isn't called, which lets even a drop-down be left without a choice.
        o->m_selected = (i == index);
        o->m_selectedDirty = true;
    }
    markCodeChange();
    // The index is read back rather than passed on: 9 in a list of three options is sent as -1.
    emitOp([&] { return HtmlPatch::setProperty(pageHandle(), QStringLiteral("selectedIndex"), selectedIndex()); });
}

void HtmlElement::add(HtmlRef<HtmlElement> option, int before)
{
    if (!is("SELECT") || !option || !option->is("OPTION"))
        return;
    // A negative position appends. An option inside an OPTGROUP isn't a child of this SELECT and
    // can't serve as the place to insert before, so the new option is appended then too.
    HtmlElement* ref = before >= 0 ? options().item(before) : nullptr;
    if (ref && ref->parentNode() != this)
        ref = nullptr;
    markCodeChange();
    insertBefore(HtmlRef<HtmlNode>(option.get()), ref);
}

void HtmlElement::addOptions(const QList<HtmlRef<HtmlElement>>& options, int before)
{
    if (!is("SELECT"))
        return;
    HtmlElement* ref = before >= 0 ? this->options().item(before) : nullptr;
    if (ref && ref->parentNode() != this)
        ref = nullptr;
    markCodeChange();
    // One by one, the last selected option inserted would win; the rest
    // keep what the list had.
    HtmlElement* lastSelected = nullptr;
    m_addingOptions = true;
    // Each option goes before the same ref, so the given order is kept: a and b before x gives a,
    // b, x. ref itself is passed over, as it can't be put before itself.
    for (const HtmlRef<HtmlElement>& option : options) {
        if (option && option->is("OPTION") && option.get() != ref && insertBefore(HtmlRef<HtmlNode>(option.get()), ref)
            && option->m_selected)
            lastSelected = option.get();
    }
    // The flag comes down before the choice is settled, once for the whole batch.
    m_addingOptions = false;
    if (lastSelected)
        optionInserted(lastSelected);
    else
        resetSelectedness();
}

void HtmlElement::remove(int index)
{
    if (!is("SELECT"))
        return;
    if (HtmlElement* o = options().item(index)) {
        markCodeChange();
        o->removeNode(true);
    }
}

QString HtmlElement::text() const
{
    // An option's text is returned raw here; value() is what tidies the spaces.
    if (is("OPTION"))
        return textContent(this);
    return innerText();
}

void HtmlElement::setText(const QString& t)
{
    setInnerText(t);
}

QString HtmlElement::type() const
{
    // Lower case, so that comparisons such as the one with "radio" hold however the markup was
    // written.
    const QString t = attr(QStringLiteral("type")).toLower();
    if (is("INPUT"))
        return t.isEmpty() ? QStringLiteral("text") : t;
    if (is("SELECT"))
        return QStringLiteral("select-one");
    if (is("TEXTAREA"))
        return QStringLiteral("textarea");
    if (is("BUTTON"))
        return t.isEmpty() ? QStringLiteral("submit") : t;
    return t;
}

void HtmlElement::setType(const QString& t)
{
    setReflected(QStringLiteral("type"), t.toLower(), t.toLower());
}

void HtmlElement::setName(const QString& n)
{
    setReflected(QStringLiteral("name"), n, n);
}

// Missing, unreadable or non-positive text falls back to 20 for an INPUT and to 0 elsewhere. For a
// SELECT, resetSelectedness treats 0 like 1, as a drop-down.
int HtmlElement::size() const
{
    bool ok = false;
    const int v = attr(QStringLiteral("size")).toInt(&ok);
    if (ok && v > 0)
        return v;
    return is("INPUT") ? 20 : 0;
}

void HtmlElement::setSize(int s)
{
    if (s < 0)
        return;
    setReflected(QStringLiteral("size"), QString::number(s), s);
    // A list box may have had no choice; shrunk from 5 rows to 1 it becomes a drop-down and takes
    // its first enabled option.
    if (is("SELECT"))
        resetSelectedness();
}

// toInt gives 0 for missing or unreadable text, so those fall back to the default along with
// negative numbers. rows() works the same way with 2.
int HtmlElement::cols() const
{
    const int v = attr(QStringLiteral("cols")).toInt();
    return v > 0 ? v : 20;
}

void HtmlElement::setCols(int c)
{
    if (c > 0)
        setReflected(QStringLiteral("cols"), QString::number(c), c);
}

int HtmlElement::rows() const
{
    const int v = attr(QStringLiteral("rows")).toInt();
    return v > 0 ? v : 2;
}

void HtmlElement::setRows(int r)
{
    if (r > 0)
        setReflected(QStringLiteral("rows"), QString::number(r), r);
}

// The attribute's presence is the state, so it is stored with an empty text. Setting the state it
// already has sends nothing.
void HtmlElement::setDisabled(bool on)
{
    if (on == disabled())
        return;
    if (on)
        setAttrSilently(QStringLiteral("disabled"), QString());
    else
        removeAttrSilently(QStringLiteral("disabled"));
    emitOp([&] { return HtmlPatch::setProperty(pageHandle(), QStringLiteral("disabled"), on); });
}

// The document's active element changes at once, so code that asks for it next sees the new focus
// before the page has the op. The op is marked late, as are those for blur, selection and
// scrolling.
void HtmlElement::focus()
{
    if (HtmlDocument* doc = ownerDocument(); doc && isConnected()) {
        doc->setActiveElementFromCode(this);
        emitOp([&] { return HtmlPatch::focus(pageHandle()); }, true);
    }
}

void HtmlElement::blur()
{
    if (HtmlDocument* doc = ownerDocument(); doc && isConnected()) {
        // The focus falls back to the body only if this element had it; the op is sent in either
        // case.
        if (doc->activeElement() == this)
            doc->setActiveElementFromCode(doc->body());
        emitOp([&] { return HtmlPatch::blur(pageHandle()); }, true);
    }
}

void HtmlElement::select()
{
    // Selecting the text of a radio or check box does nothing, as in the browser.
    if (isTextControl())
        emitOp([&] { return HtmlPatch::select(pageHandle()); }, true);
}

void HtmlElement::scrollIntoView(bool alignToTop)
{
    emitOp([&] { return HtmlPatch::scrollIntoView(pageHandle(), alignToTop); }, true);
}

// The state changes before the handlers run, so they already see the new one. A click never
// unchecks a radio button, and a disabled element neither changes nor runs handlers.
void HtmlElement::click()
{
    if (disabled())
        return;
    if (isCheckable()) {
        if (type() == QLatin1String("radio"))
            setChecked(true);
        else
            setChecked(!m_checked);
    }
    if (HtmlDocument* doc = ownerDocument())
        doc->dispatchLocal(HtmlEventType::Click, this);
}

HtmlTextRange HtmlElement::createTextRange()
{
    return HtmlTextRange(this);
}

// The element keeps no layout of its own: this and the three methods below ask the document, and
// give 0 without one.
int HtmlElement::offsetTop() const
{
    return ownerDocument() ? ownerDocument()->layoutQuery(this, LayoutProperty::OffsetTop) : 0;
}

int HtmlElement::offsetLeft() const
{
    return ownerDocument() ? ownerDocument()->layoutQuery(this, LayoutProperty::OffsetLeft) : 0;
}

int HtmlElement::offsetHeight() const
{
    return ownerDocument() ? ownerDocument()->layoutQuery(this, LayoutProperty::OffsetHeight) : 0;
}

int HtmlElement::offsetWidth() const
{
    return ownerDocument() ? ownerDocument()->layoutQuery(this, LayoutProperty::OffsetWidth) : 0;
}

void HtmlElement::setScrollTop(int top)
{
    // Negative positions become 0, both in the stored value and in the op. The value is stored
    // even if the element isn't in the tree.
    const int clamped = qMax(0, top);
    extras().scrollTop = clamped;
    emitOp([&] { return HtmlPatch::scrollTop(pageHandle(), clamped); }, true);
}

HtmlRef<HtmlNode> HtmlElement::cloneNode(bool deep) const
{
    HtmlDocument* doc = ownerDocument();
    if (!doc)
        return nullptr;
    HtmlRef<HtmlElement> e = doc->createElement(m_tag);
    // The copies share one list until either changes it. The id comes along too, but isn't indexed
    // here as the clone isn't in the tree.
    e->m_attrs = m_attrs;
    // The properties are written directly, past setProperty, as the clone has no place on the page
    // to report to. Of the extras only inline style and value are copied; the stamp and the scroll
    // position are not.
    if (m_extras && !m_extras->inlineStyle.isEmpty())
        e->style().m_props = m_extras->inlineStyle.m_props;
    if (m_extras && !m_extras->value.isNull())
        e->extras().value = m_extras->value;
    // The clone takes over the current state together with the dirty flags, so an edited or
    // checked control doesn't fall back to its attributes.
    e->m_valueDirty = m_valueDirty;
    e->m_checked = m_checked;
    e->m_checkedDirty = m_checkedDirty;
    e->m_selected = m_selected;
    e->m_selectedDirty = m_selectedDirty;
    if (deep)
        for (HtmlNode* c = firstChild(); c; c = c->nextSibling())
            e->insertBefore(c->cloneNode(true), nullptr);
    return HtmlRef<HtmlNode>(e.get());
}

// Takes over what the page already shows, so no op goes back and the control gets no stamp. Which
// argument counts depends on the kind of control: text, checked state or index.
void HtmlElement::applyPageState(const QString& v, bool on, int index)
{
    if (isTextControl()) {
        extras().value = v;
        m_valueDirty = true;
    } else if (isCheckable()) {
        // Skips the walk through the radio group when nothing would change. The first report
        // passes even with an equal state, because it has to set the dirty flag.
        if (on != m_checked || !m_checkedDirty)
            setCheckedInternal(on);
    } else if (is("SELECT")) {
        // The flags are set as reported, without resetSelectedness, so an index of -1 leaves no
        // option selected.
        const QList<HtmlElement*> opts = options().toList();
        for (int i = 0, n = int(opts.size()); i < n; ++i)
            opts[i]->m_selected = (i == index);
    }
}

} // namespace qrx::html
