/*
 * Answers text range calls by forwarding them to one referenced element, which moveToElementText
 * can replace; expand checks only the unit's name and stores nothing.
 */
#include "platform/html/HtmlTextRange.h"

#include "platform/html/HtmlElement.h"

namespace qrx::html {

HtmlTextRange::HtmlTextRange(HtmlElement* owner)
    : m_element(owner)
{ }

void HtmlTextRange::moveToElementText(HtmlElement* element)
{
    if (element)
        m_element = element;
}

bool HtmlTextRange::expand(const QString& unit)
{
    const QString u = unit.toLower();
    return m_element
           && (u == QLatin1String("textedit") || u == QLatin1String("character") || u == QLatin1String("word")
               || u == QLatin1String("sentence"));
}

QString HtmlTextRange::text() const
{
    if (!m_element)
        return {};
    // A text control's text is its value; other elements give their inner text.
    return m_element->isTextControl() ? m_element->value() : m_element->innerText();
}

void HtmlTextRange::select()
{
    if (m_element)
        m_element->select();
}

HtmlElement* HtmlTextRange::element() const
{
    return m_element.get();
}

} // namespace qrx::html
