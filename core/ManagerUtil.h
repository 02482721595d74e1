#pragma once

#include "platform/regex/VbRegExp.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The service object of small helpers: the wrappers through which the editor
// uses the helper library, the ISO 8601 time-zone suffix, and the Unicode text
// transforms (width forms, Unicode 3.2 case mappings, comparisons, surrogates).
class ManagerUtil
{
public:
    ManagerUtil();

    // One character class of the nine characters not allowed in file names;
    // case-sensitive, first match only.
    VbRegExp FileNameCharRegExp;

    // --- helper-library wrappers (a missing library throws HelperLibraryError) ---

    // The UTF-8 bytes of text at the start of bytes; returns their number. An
    // empty text answers 0 and leaves bytes alone.
    static qint32 ToUtf8Bytes(const QString& text, QByteArray& bytes);
    // Decodes a text whose units each carry one UTF-8 byte.
    static QString Utf8ToString(const QString& text);
    // Shows the modal HTML dialog; true when its result was copied into result
    // (at most 8192 units), else result becomes "".
    static bool ShowHtmlDialog(const QString& url, const QString& argument, QString& result,
                               void* owner, const QString& options);
    // The file dialog (mode 0 open, 128 save). A null (never assigned) initial
    // folder, file name or filter shows nothing and answers false. On success
    // fileName becomes the chosen path.
    static bool ShowFileDialog(const QString& initialFolder, QString& fileName,
                               const QString& filter, qint32 filterIndex, bool useDefaultExt,
                               const QString& defaultExt, void* owner, qint32 mode);
    // The character set of a page (the browser control), "" on any failure.
    static QString GetHtmlCharset(void* htmlDocument);
    static bool SetHtmlCharset(void* htmlDocument, const QString& charset);
    static bool CopyHtmlToClipboard(const QString& fragment);
    static bool CopyUnicodeTextToClipboard(const QString& text);

    // --- ISO 8601 zone suffix ---

    // The zone suffix of the offset in effect now (daylight saving included):
    // bias in minutes (UTC = local time + bias), "+09:00" / "+0900".
    static bool GetTimeZoneSuffix(qint32& bias, bool extended, QString& suffix);
    // The same for a given moment.
    static bool GetTimeZoneSuffixAt(const QDateTime& moment, qint32& bias, bool extended,
                                    QString& suffix);
    // The suffix text of a bias.
    static QString FormatZoneSuffix(qint32 bias, bool extended);

    // --- Unicode text transforms ---

    static qint32 FullwidthToAscii(qint32 code);
    // Returns the result code; consumed is 1, or 2 when a halfwidth katakana and
    // a following sound mark combine.
    static qint32 HalfwidthToFullwidth(qint32 code, qint32 nextCode, qint32& consumed);
    static QString ToLowerCase(const QString& text);
    static QString ToUpperCase(const QString& text);
    static QString ToTitleCase(const QString& text);
    static qint32 CasePairEvenUpper(qint32 code, bool toLower, bool& changed);
    static qint32 CasePairOddUpper(qint32 code, bool toLower, bool& changed);
    // The platform's conversions (not the tables above).
    static bool EqualsLowerCase(const QString& lowerText, const QString& text);
    static bool EqualsIgnoreCase(const QString& a, const QString& b);
    static bool IsWhiteSpaceCode(qint32 code);
    static qint32 FromSurrogatePair(qint32 high, qint32 low);
    static bool ToSurrogatePair(qint32 codePoint, qint32& high, qint32& low);
    static bool SplitCodePoint(qint32 codePoint, qint32& high, qint32& low);
    static QString CodePointToText(qint32 codePoint);
};
