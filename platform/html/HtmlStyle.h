/*
 * Holds the inline style of an element as an ordered list of name and value strings. The same
 * class serves the normal and the runtime style, told apart by a flag set at construction and
 * passed on with each notification. The named accessors are shorthands for getProperty and
 * setProperty, so they share the trimming and change check there.
 */
#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace qrx::html {

class HtmlElement;

// Inline style of an element, keyed by camelCase property names ("marginLeft").
// An empty value removes the property. The runtime style overrides the style in
// the page and never appears in the serialized markup.
class HtmlStyle
{
public:
    // The owner is kept as a plain pointer and must outlive its use here; with a null owner,
    // changes are stored but not reported.
    HtmlStyle(HtmlElement* owner, bool runtime)
        : m_owner(owner)
        , m_runtime(runtime)
    { }

    QString getProperty(const QString& camelName) const;
    void setProperty(const QString& camelName, const QString& value);
    bool isEmpty() const { return m_props.isEmpty(); }
    // Refers to the live list: do not set properties while iterating over it, as that may add or
    // remove entries.
    const QList<QPair<QString, QString>>& properties() const { return m_props; }
    // "margin-left: 1em; display: none;" form, and parsing of that form.
    QString cssText() const;
    void setCssText(const QString& text);

    QString display() const { return getProperty(QStringLiteral("display")); }
    void setDisplay(const QString& v) { setProperty(QStringLiteral("display"), v); }
    QString backgroundColor() const { return getProperty(QStringLiteral("backgroundColor")); }
    void setBackgroundColor(const QString& v) { setProperty(QStringLiteral("backgroundColor"), v); }
    // Shorthands are not expanded: margin and marginLeft are separate entries, and setting one
    // leaves the other's stored value alone.
    QString margin() const { return getProperty(QStringLiteral("margin")); }
    void setMargin(const QString& v) { setProperty(QStringLiteral("margin"), v); }
    QString marginLeft() const { return getProperty(QStringLiteral("marginLeft")); }
    void setMarginLeft(const QString& v) { setProperty(QStringLiteral("marginLeft"), v); }
    QString padding() const { return getProperty(QStringLiteral("padding")); }
    void setPadding(const QString& v) { setProperty(QStringLiteral("padding"), v); }
    QString borderStyle() const { return getProperty(QStringLiteral("borderStyle")); }
    void setBorderStyle(const QString& v) { setProperty(QStringLiteral("borderStyle"), v); }
    QString borderWidth() const { return getProperty(QStringLiteral("borderWidth")); }
    void setBorderWidth(const QString& v) { setProperty(QStringLiteral("borderWidth"), v); }
    QString borderColor() const { return getProperty(QStringLiteral("borderColor")); }
    void setBorderColor(const QString& v) { setProperty(QStringLiteral("borderColor"), v); }
    bool textDecorationUnderline() const;
    void setTextDecorationUnderline(bool on);

    static QString toKebab(const QString& camelName);
    static QString toCamel(const QString& kebabName);

private:
    friend class HtmlElement;
    // For the element itself, as a friend: changes the list without calling back into
    // styleChanged.
    void setSilently(const QString& camelName, const QString& value);

    HtmlElement* m_owner;
    bool m_runtime;
    // Holds no empty values and no name twice, because setSilently removes on empty and replaces
    // on a match.
    QList<QPair<QString, QString>> m_props;
};

} // namespace qrx::html
