#pragma once

#include <QByteArray>
#include <QString>

// The one process-wide legacy ("ANSI") code page that text files without a
// byte-order mark are read and written in. By default it is the locale's
// codeset (UTF-8 on any current system); the environment variable
// QUORIX_ANSI_CODEPAGE (for example "windows-1252" or "Shift_JIS") overrides it.
//
// Characters the code page cannot represent are written as "?", as the
// Windows conversion does.
class SystemCodePage
{
public:
    // Name of the code page in effect ("UTF-8", "windows-1252", ...).
    static QByteArray Name();
    // True when the code page is UTF-8.
    static bool IsUtf8();

    static QByteArray Encode(const QString& text);
    static QString Decode(const QByteArray& bytes);

    // The same conversions for a named code page; *ok (when given) is false
    // when the name is unknown, and the result is then empty.
    static QByteArray EncodeAs(const QByteArray& codePage, const QString& text, bool* ok = nullptr);
    static QString DecodeAs(const QByteArray& codePage, const QByteArray& bytes, bool* ok = nullptr);

    // Forgets the cached name so that a changed environment takes effect (tests).
    static void Reset();
};
