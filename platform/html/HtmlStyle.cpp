/*
 * Keeps style properties in a list in the order they were first set and tells the owning element
 * about changes. The named setters and setCssText all lead to setProperty, which trims, drops
 * changes without effect, stores through setSilently and then notifies. Names are camelCase in the
 * list and kebab-case in CSS text.
 */
#include "platform/html/HtmlStyle.h"

#include "platform/html/HtmlElement.h"

namespace qrx::html {

QString HtmlStyle::getProperty(const QString& camelName) const
{
    for (const auto& p : m_props)
        if (p.first == camelName)
            return p.second;
    return {};
}

// Stores without notifying the owner. A replaced value keeps its place in the list, and so its
// place in cssText.
void HtmlStyle::setSilently(const QString& camelName, const QString& value)
{
    for (int i = 0; i < m_props.size(); ++i) {
        if (m_props[i].first == camelName) {
            if (value.isEmpty())
                m_props.removeAt(i);
            else
                m_props[i].second = value;
            return;
        }
    }
    if (!value.isEmpty())
        m_props.append({camelName, value});
}

void HtmlStyle::setProperty(const QString& camelName, const QString& value)
{
    const QString v = value.trimmed();
    // A missing property reads as empty, so clearing one that is not set also ends here, without a
    // notification.
    if (camelName.isEmpty() || getProperty(camelName) == v)
        return;
    setSilently(camelName, v);
    if (m_owner)
        m_owner->styleChanged(m_runtime, camelName, v);
}

QString HtmlStyle::cssText() const
{
    QString out;
    for (const auto& p : m_props) {
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        out += toKebab(p.first) + QStringLiteral(": ") + p.second + QLatin1Char(';');
    }
    return out;
}

void HtmlStyle::setCssText(const QString& text)
{
    const QStringList decls = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& d : decls) {
        const int colon = d.indexOf(QLatin1Char(':'));
        // Skips a piece with no colon or no name before it. Only the first colon splits, so a
        // value may contain more of them.
        if (colon <= 0)
            continue;
        setProperty(toCamel(d.left(colon).trimmed().toLower()), d.mid(colon + 1).trimmed());
    }
}

bool HtmlStyle::textDecorationUnderline() const
{
    // Searches instead of comparing, so a value of several words that includes underline counts
    // too.
    return getProperty(QStringLiteral("textDecoration")).contains(QLatin1String("underline"));
}

void HtmlStyle::setTextDecorationUnderline(bool on)
{
    setProperty(QStringLiteral("textDecoration"), on ? QStringLiteral("underline") : QString());
}

// Each upper-case letter becomes a hyphen and its lower-case form: marginLeft gives margin-left.
QString HtmlStyle::toKebab(const QString& camelName)
{
    QString out;
    out.reserve(camelName.size() + 4);
    for (QChar c : camelName) {
        if (c.isUpper()) {
            out += QLatin1Char('-');
            out += c.toLower();
        } else {
            out += c;
        }
    }
    return out;
}

QString HtmlStyle::toCamel(const QString& kebabName)
{
    QString out;
    bool up = false;
    for (QChar c : kebabName) {
        if (c == QLatin1Char('-')) {
            // Only a hyphen after some output raises the next letter, so a leading one is dropped
            // without a capital at the start.
            up = !out.isEmpty();
            continue;
        }
        out += up ? c.toUpper() : c;
        up = false;
    }
    return out;
}

} // namespace qrx::html
