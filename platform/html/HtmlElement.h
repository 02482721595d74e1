#pragma once

#include "platform/html/HtmlNode.h"
#include "platform/html/HtmlOptionsCollection.h"
#include "platform/html/HtmlStyle.h"

#include <QList>
#include <QPair>
#include <QJsonArray>
#include <QJsonValue>
#include <QVariant>

#include <memory>

namespace qrx::html {

class HtmlTextRange;
using HtmlElementList = QList<HtmlElement*>;

// ViewportHeight is the height of the window onto the page (asked of the
// body), which the page's own offsetHeight is not once it outgrows it.
enum class LayoutProperty { OffsetTop, OffsetLeft, OffsetHeight, OffsetWidth, ViewportHeight };

// An element of the page model. Form-control members are meaningful by tag
// (INPUT, TEXTAREA, SELECT, OPTION) and inert otherwise. Changes made here reach
// the page through the document's journal and raise no page event.
class HtmlElement : public HtmlNode
{
public:
    int nodeType() const override { return ElementNode; }
    QString nodeName() const override { return m_tag; }
    QString tagName() const { return m_tag; }
    bool is(const char* upperTag) const { return m_tag == QLatin1String(upperTag); }

    QString id() const { return attr(QStringLiteral("id")); }
    void setId(const QString& id);
    QString className() const { return attr(QStringLiteral("class")); }
    void setClassName(const QString& cls);
    QString title() const { return attr(QStringLiteral("title")); }
    void setTitle(const QString& title);

    // Null when the attribute is absent.
    QVariant getAttribute(const QString& name) const;
    bool hasAttribute(const QString& name) const;
    void setAttribute(const QString& name, const QString& value);
    void removeAttribute(const QString& name);
    // Attributes in the order they were set; "style" is kept in style().
    const QList<QPair<QString, QString>>& attributes() const { return m_attrs; }

    QString innerText() const;
    void setInnerText(const QString& text);
    QString innerHTML() const;
    void setInnerHTML(const QString& markup);
    QString outerHTML() const;
    HtmlElementList children() const;
    HtmlElementList getElementsByTagName(const QString& tag) const;

    HtmlStyle& style() { return extras().inlineStyle; }
    const HtmlStyle& style() const { return m_extras ? m_extras->inlineStyle : emptyStyle(); }
    HtmlStyle& runtimeStyle() { return extras().runtimeStyle; }
    const HtmlStyle& runtimeStyle() const { return m_extras ? m_extras->runtimeStyle : emptyStyle(); }

    // Form controls.
    QString value() const;
    void setValue(const QString& value);
    bool checked() const { return m_checked; }
    void setChecked(bool on);
    bool selected() const { return m_selected; }
    void setSelected(bool on);
    int selectedIndex() const;
    void setSelectedIndex(int index);
    HtmlOptionsCollection options() const { return HtmlOptionsCollection(this); }
    // Inserts an OPTION before the option at index before (-1 or past the end: last).
    void add(HtmlRef<HtmlElement> option, int before = -1);
    // Inserts the OPTIONs in their order before the option at index before, as
    // many add() calls would, but settles the selection once, not per option.
    void addOptions(const QList<HtmlRef<HtmlElement>>& options, int before = -1);
    void remove(int index);
    QString text() const;
    void setText(const QString& text);
    QString type() const;
    void setType(const QString& type);
    QString name() const { return attr(QStringLiteral("name")); }
    void setName(const QString& name);
    int size() const;
    void setSize(int size);
    int cols() const;
    void setCols(int cols);
    int rows() const;
    void setRows(int rows);
    bool disabled() const { return hasAttribute(QStringLiteral("disabled")); }
    void setDisabled(bool on);
    bool isCheckable() const;   // INPUT of type checkbox or radio
    bool isTextControl() const; // TEXTAREA or a text-like INPUT
    HtmlElement* owningSelect() const;

    void focus();
    void blur();
    void select();
    void scrollIntoView(bool alignToTop = true);
    // Acts like a user's click without the page: toggles a check box, checks a
    // radio, then runs the click handlers.
    void click();
    HtmlTextRange createTextRange();

    int offsetTop() const;
    int offsetLeft() const;
    int offsetHeight() const;
    int offsetWidth() const;
    int scrollTop() const { return m_extras ? m_extras->scrollTop : 0; }
    void setScrollTop(int top);

    HtmlRef<HtmlNode> cloneNode(bool deep) const override;

    // Form state as the page last reported it; sends nothing to the page.
    void applyPageState(const QString& value, bool checked, int selectedIndex);
    bool valueDirty() const { return m_valueDirty; }
    quint64 codeSeq() const { return m_extras ? m_extras->codeSeq : 0; }

private:
    friend class HtmlDocument;
    friend class HtmlStyle;
    HtmlElement(HtmlDocument* doc, const QString& upperTag);

    QString attr(const QString& name) const;
    void setAttrSilently(const QString& name, const QString& value);
    bool removeAttrSilently(const QString& name);
    void styleChanged(bool runtime, const QString& prop, const QString& value);
    // Builds the op only when it travels: changes to nodes outside the page
    // (a large tree built before its insertion) cost nothing here.
    template <class MakeOp>
    void emitOp(MakeOp&& makeOp, bool late = false)
    {
        if (journaled())
            addJournalOp(makeOp(), late);
    }
    bool journaled() const;
    void addJournalOp(const QJsonArray& op, bool late);
    void setReflected(const QString& attrName, const QString& value, const QJsonValue& propValue);
    void setCheckedInternal(bool on);
    void setSelectedInternal(bool on);
    void uncheckRadioGroup();
    void markCodeChange();
    void resetSelectedness(); // on a SELECT
    void optionInserted(HtmlElement* option);

    // A control's value as the page or code last set it; empty when none was.
    QString dirtyValue() const { return m_extras ? m_extras->value : QString(); }

    QString m_tag;
    // Often shared with other elements that have the same single class (see
    // HtmlDocument::classOnly), so changes go through setAttrSilently().
    QList<QPair<QString, QString>> m_attrs;
    // What few elements have (styles, a control's value, a scroll position,
    // a change made by code) is kept out of line: a view of tens of
    // thousands of rows holds a million elements.
    struct Extras
    {
        explicit Extras(HtmlElement* owner)
            : inlineStyle(owner, false)
            , runtimeStyle(owner, true)
        { }
        HtmlStyle inlineStyle;
        HtmlStyle runtimeStyle;
        QString value;
        int scrollTop = 0;
        quint64 codeSeq = 0;
    };
    Extras& extras();
    static const HtmlStyle& emptyStyle();
    std::unique_ptr<Extras> m_extras;
    bool m_valueDirty = false;
    bool m_checked = false;
    bool m_checkedDirty = false;
    bool m_addingOptions = false; // on a SELECT: addOptions() settles the selection
    bool m_selected = false;
    bool m_selectedDirty = false;
};

} // namespace qrx::html
