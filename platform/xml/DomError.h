#pragma once

#include <QString>

#include <exception>

namespace qrx::xml {

using HResult = qint32;

// The result codes callers test for; the values are the Windows ones the stored
// data and the toolkit's retry logic use.
namespace hr {
inline constexpr HResult S_OK = 0;
inline constexpr HResult E_FAIL = HResult(0x80004005u);
inline constexpr HResult E_INVALIDARG = HResult(0x80070057u);
inline constexpr HResult E_OUTOFMEMORY = HResult(0x8007000Eu);
inline constexpr HResult E_ABORT = HResult(0x80004004u); // a load cancelled by its watch
inline constexpr HResult FileNotFound = HResult(0x80070002u);
inline constexpr HResult PathNotFound = HResult(0x80070003u);
inline constexpr HResult AccessDenied = HResult(0x80070005u);
inline constexpr HResult SharingViolation = HResult(0x80070020u);
inline constexpr HResult DiskFull = HResult(0x80070070u);
// Load failures reported in DomParseError::errorCode.
inline constexpr HResult UndefinedEntity = HResult(0xC00CE002u);
inline constexpr HResult ObjectNotFound = HResult(0x800C0006u);
// Any other parse or validity error: this base plus libxml2's error number.
inline constexpr HResult ParseErrorBase = HResult(0xC00CF000u);
} // namespace hr

// Thrown by every refused DOM call.
class DomError : public std::exception
{
public:
    DomError(HResult hresult, QString description);
    HResult hresult() const { return m_hresult; }
    QString description() const { return m_description; }
    const char* what() const noexcept override;

private:
    HResult m_hresult;
    QString m_description;
    QByteArray m_what;
};

} // namespace qrx::xml
