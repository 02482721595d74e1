/*
 * Builds the readable text of an expression error from its message, optional position and
 * expression.
 */
#include "platform/xml/xpath/error.h"

namespace qrx::xml::xpath {

XPathError::XPathError(QString message, int position, QString expression)
    : m_message(std::move(message))
    , m_position(position)
    , m_expression(std::move(expression))
{ }

QString XPathError::description() const
{
    if (m_position < 0)
        return m_expression.isEmpty() ? m_message : QStringLiteral("%1 in: %2").arg(m_message, m_expression);
    // Offset 0 reads as position 1.
    return QStringLiteral("%1 at position %2 in: %3").arg(m_message).arg(m_position + 1).arg(m_expression);
}

const char* XPathError::what() const noexcept
{
    // Kept in a member so that the returned pointer outlives this call.
    m_what = description().toUtf8();
    return m_what.constData();
}

} // namespace qrx::xml::xpath
