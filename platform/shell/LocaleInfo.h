#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The user's locale and time zone, as the program's locale queries see them.
class LocaleInfo
{
public:
    // Windows language ids: primary language and sub-language (zh_TW/Hant 4/1,
    // zh_CN/Hans 4/2, ja 17, ko 18/1, others by language).
    static int PrimaryLanguageId();
    static int SubLanguageId();
    // The font character set of the locale's script (ja 128, ko 129, zh-Hans
    // 134, zh-Hant 136, el 161, tr 162, he 177, ar 178, Baltic 186, Cyrillic 204,
    // th 222, Central European 238, else 0).
    static int CharacterSet();

    // Case-insensitive, locale-aware comparison: -1, 0 or +1. In the C/POSIX
    // locale the rules of en_US are used (the plain collator would compare code
    // points there).
    static int CompareText(const QString& a, const QString& b);

    static QString LongDate(const QDate& date);

    // Minutes to add to local time to get UTC at the given moment, daylight
    // saving included. False when the system time zone is not valid.
    static bool TimeZoneBias(const QDateTime& at, int* bias);
};
