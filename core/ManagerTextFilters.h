#pragma once

#include <QString>

// The controller's text filters and the formatting of paths and URIs for copying:
// narrow and wide character forms, percent-encoding in UTF-8, EUC-JP or the system
// code page, file URLs of Windows and POSIX paths, and links resolved for copying.
class ManagerTextFilters
{
public:
    enum UriClass { Unreserved = 1, Reserved = 2, ToEscape = 3 };

    // To narrow: fullwidth ASCII (U+FF01 to U+FF5E) becomes ASCII. Then to wide:
    // halfwidth katakana and hangul become fullwidth, a katakana with a following
    // (semi-)voiced sound mark becoming one character.
    static QString ConvertNarrowWide(const QString& text, bool toNarrow, bool toWide);

    // Mode 0: UTF-8; mode 1: EUC-JP (from Shift_JIS codes); any other mode: the system
    // code page. Unreserved and reserved characters stay. With keep-non-ASCII (mode 0
    // only) characters from U+0100 on stay and the others are escaped as one byte.
    // A character the code page cannot represent stays as it is. A surrogate pair is one
    // character; a lone surrogate is taken as U+FFFD, so no half character is written.
    static QString PercentEncode(const QString& text, int mode, bool keepNonAscii);

    // "%HH" for a code below 256, else "%HH%LL" (high byte, low byte); upper-case digits.
    static QString PercentHex(int code);

    // The character classes of RFC 2396.
    static int UriCharClass(int code);

    // "file:///" + the path with slashes ("file:" for a UNC path, "file://" for a POSIX
    // path), percent-encoded when asked. Always true.
    static bool PathToFileUrl(const QString& path, QString& url, bool encode, int mode, bool keepNonAscii);

    // Every backslash replaced by a slash.
    static QString SlashPath(const QString& text);

    // A path (by detection, or unless the is-URL flag says otherwise) becomes a file URL;
    // a URL stays, unless it holds a backslash, when it is rebuilt as a file URL. Then
    // backslashes are doubled and the text quoted as asked.
    static QString FormatPathForCopy(const QString& text, bool detect, bool isUrl, bool encode, int mode,
                                     bool keepNonAscii, bool doubleBackslash, bool quote, bool doubleQuote);

    // The reference resolved against the base and formatted for copying without encoding
    // (a local path becomes a file URL, a URL stays); the reference itself when it cannot
    // be resolved. Always true.
    static bool ResolveUriForCopy(const QString& base, const QString& reference, QString& result);
};
