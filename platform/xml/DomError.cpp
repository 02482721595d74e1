/*
 * Builds the message once in the constructor, E_FAIL giving "0x80004005: ...", so what() only
 * returns a pointer.
 */
#include "platform/xml/DomError.h"

namespace qrx::xml {

DomError::DomError(HResult hresult, QString description)
    : m_hresult(hresult)
    , m_description(std::move(description))
    , m_what(QStringLiteral("0x%1: %2").arg(quint32(hresult), 8, 16, QLatin1Char('0')).arg(m_description).toUtf8())
{ }

const char* DomError::what() const noexcept
{
    return m_what.constData();
}

} // namespace qrx::xml
