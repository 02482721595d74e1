/*
 * Translates the system locale into Windows language and character set numbers, and does text
 * comparison, date formatting and time zone arithmetic by the same system settings. The number
 * lookups query the locale on each call, while CompareText keeps one collator per thread.
 * Languages without a case of their own fall to each switch's default.
 */
#include "platform/shell/LocaleInfo.h"

#include <QCollator>
#include <QLocale>
#include <QTimeZone>

namespace {

QLocale collationLocale()
{
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return system;
}

// The script decides when it is known, so zh_Hans_HK is not traditional; the territory counts only
// when no script is given.
bool isTraditionalChinese(const QLocale& l)
{
    return l.script() == QLocale::TraditionalChineseScript
           || (l.script() == QLocale::AnyScript
               && (l.territory() == QLocale::Taiwan || l.territory() == QLocale::HongKong
                   || l.territory() == QLocale::Macao));
}

} // namespace

int LocaleInfo::PrimaryLanguageId()
{
    switch (QLocale::system().language()) {
    case QLocale::Chinese:
        return 4;
    case QLocale::Japanese:
        return 17;
    case QLocale::Korean:
        return 18;
    case QLocale::English:
        return 9;
    case QLocale::German:
        return 7;
    case QLocale::French:
        return 12;
    case QLocale::Spanish:
        return 10;
    case QLocale::Italian:
        return 16;
    case QLocale::Russian:
        return 25;
    case QLocale::Greek:
        return 8;
    case QLocale::Turkish:
        return 31;
    case QLocale::Hebrew:
        return 13;
    case QLocale::Arabic:
        return 1;
    case QLocale::Thai:
        return 30;
    case QLocale::Polish:
        return 21;
    case QLocale::Czech:
        return 5;
    case QLocale::Hungarian:
        return 14;
    case QLocale::Dutch:
        return 19;
    case QLocale::Portuguese:
        return 22;
    default:
        return 0;
    }
}

// Only Chinese is split in two here; en_US and en_GB both give 1. A language that
// PrimaryLanguageId answers with 0 can still give 1.
int LocaleInfo::SubLanguageId()
{
    const QLocale l = QLocale::system();
    switch (l.language()) {
    case QLocale::Chinese:
        return isTraditionalChinese(l) ? 1 : 2;
    case QLocale::Korean:
        return 1;
    case QLocale::C:
        return 0;
    default:
        return 1;
    }
}

int LocaleInfo::CharacterSet()
{
    const QLocale l = QLocale::system();
    switch (l.language()) {
    case QLocale::Japanese:
        return 128;
    case QLocale::Korean:
        return 129;
    case QLocale::Chinese:
        // Uses the same test as SubLanguageId, so the two agree: 136 goes with sub-language 1, and
        // 134 with 2.
        return isTraditionalChinese(l) ? 136 : 134;
    case QLocale::Greek:
        return 161;
    case QLocale::Turkish:
        return 162;
    case QLocale::Hebrew:
        return 177;
    case QLocale::Arabic:
        return 178;
    case QLocale::Estonian:
    case QLocale::Latvian:
    case QLocale::Lithuanian:
        return 186;
    case QLocale::Russian:
    case QLocale::Ukrainian:
    case QLocale::Belarusian:
    case QLocale::Bulgarian:
    case QLocale::Serbian:
    case QLocale::Macedonian:
        return 204;
    case QLocale::Thai:
        return 222;
    case QLocale::Polish:
    case QLocale::Czech:
    case QLocale::Slovak:
    case QLocale::Hungarian:
    case QLocale::Slovenian:
    case QLocale::Croatian:
    case QLocale::Romanian:
        return 238;
    default:
        return 0;
    }
}

int LocaleInfo::CompareText(const QString& a, const QString& b)
{
    // Built on a thread's first call and then reused, so a locale change after that does not reach
    // this thread's comparisons.
    thread_local QCollator collator = [] {
        QCollator c(collationLocale());
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int r = collator.compare(a, b);
    // The collator promises only the sign of its result, so it is reduced to exactly -1, 0 or 1.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

QString LocaleInfo::LongDate(const QDate& date)
{
    return QLocale::system().toString(date, QLocale::LongFormat);
}

bool LocaleInfo::TimeZoneBias(const QDateTime& at, int* bias)
{
    // Qt gives seconds east of UTC, hence the reversed sign: UTC+1 is 3600 and gives -60, UTC-4 is
    // -14400 and gives 240. On failure *bias is left untouched.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.isValid())
        return false;
    *bias = -zone.offsetFromUtc(at) / 60;
    return true;
}
