// Date and time renderings: ISO 8601 in its extended and basic forms, and
// the locale's long date.
#include "core/ManagerUtil.h"

#include "platform/shell/LocaleInfo.h"

QString ManagerUtil::FormatDateIso8601(const QDateTime& date, bool extended, bool withT, bool blankBeforeZone,
                                       bool withTime)
{
    // Read in local time: the fields must be those the suffix describes.
    const QDateTime local = date.toLocalTime();
    QString text = local.toString(extended ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyyMMdd"));
    if (!withTime)
        return text;
    if (withT)
        text += u'T';
    else if (blankBeforeZone)
        text += u' ';
    text += local.toString(extended ? QStringLiteral("HH:mm:ss") : QStringLiteral("HHmmss"));
    qint32 bias = 0;
    QString suffix;
    // The offset of that date, not of today: a winter date picked in summer
    // carries the winter offset.
    if (GetTimeZoneSuffixAt(local, bias, extended, suffix)) {
        if (blankBeforeZone)
            text += u' ';
        text += suffix;
    }
    return text;
}

QString ManagerUtil::FormatLongDate(const QDateTime& date)
{
    return LocaleInfo::LongDate(date.toLocalTime().date());
}

QString ManagerUtil::FormatNowIso8601(bool extended, bool blankBeforeZone)
{
    return FormatDateIso8601(QDateTime::currentDateTime(), extended, true, blankBeforeZone, true);
}
