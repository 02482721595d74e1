/*
 * Checks the ISO 8601 texts that ManagerUtil builds from a date: separators, the offset of the
 * local zone and the variant for the current moment. Each test first puts a time zone in force
 * through ScopedTimeZone and only then builds or formats dates, since both steps depend on the
 * zone of the process. Expected texts are written out in full, so a change in any separator shows
 * up.
 */
#include "core/ManagerUtil.h"

#include "ScopedTimeZone.h"

#include <gtest/gtest.h>

namespace {

using qrx::test::ScopedTimeZone;

// The flags stand in the order in which FormatDateIso8601 takes them after the date.
struct Rendering
{
    bool extended, withT, blank, withTime;
};

// The four ISO renderings of the date dialog, in its list order.
constexpr Rendering kRenderings[] = {
    {true, true, false, true},  // 2003-04-08T21:05:09+09:00
    {false, true, false, true}, // 20030408T210509+0900
    {true, false, true, true},  // 2003-04-08 21:05:09 +09:00
    {true, false, false, false} // 2003-04-08
};

QStringList Render(const QDateTime& at)
{
    QStringList texts;
    for (const Rendering& r : kRenderings)
        texts << ManagerUtil::FormatDateIso8601(at, r.extended, r.withT, r.blank, r.withTime);
    return texts;
}

// A local wall-clock time of the zone in force.
QDateTime Local(int y, int mo, int d, int h, int mi, int s)
{
    // Without a time specification Qt takes the values as local time, so call this only once the
    // wanted zone is in force.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

TEST(ManagerUtilDates, IsoRenderingsCarryTheOffsetOfTheirZone)
{
    const struct
    {
        const char* zone;
        // A function instead of a finished date, because the table is built before any zone of its
        // rows is set. The loop calls it under the right zone.
        QDateTime (*at)();
        QStringList expected;
    } cases[] = {
        {"Asia/Tokyo",
         [] { return Local(2003, 4, 8, 21, 5, 9); },
         {"2003-04-08T21:05:09+09:00", "20030408T210509+0900", "2003-04-08 21:05:09 +09:00", "2003-04-08"}},
        {"America/New_York",
         [] { return Local(2003, 1, 8, 21, 5, 9); },
         {"2003-01-08T21:05:09-05:00", "20030108T210509-0500", "2003-01-08 21:05:09 -05:00", "2003-01-08"}},
        {"Asia/Kolkata",
         [] { return Local(2003, 4, 8, 9, 0, 0); },
         {"2003-04-08T09:00:00+05:30", "20030408T090000+0530", "2003-04-08 09:00:00 +05:30", "2003-04-08"}},
        {"UTC",
         [] { return Local(1999, 12, 31, 23, 59, 59); },
         {"1999-12-31T23:59:59+00:00", "19991231T235959+0000", "1999-12-31 23:59:59 +00:00", "1999-12-31"}},
        // Summer time: the offset in effect on that date, not the standard one.
        {"America/New_York",
         [] { return Local(2003, 7, 4, 0, 30, 0); },
         {"2003-07-04T00:30:00-04:00", "20030704T003000-0400", "2003-07-04 00:30:00 -04:00", "2003-07-04"}},
        {"Europe/London",
         [] { return Local(2026, 7, 15, 12, 0, 0); },
         {"2026-07-15T12:00:00+01:00", "20260715T120000+0100", "2026-07-15 12:00:00 +01:00", "2026-07-15"}},
    };
    for (const auto& c : cases) {
        ScopedTimeZone zone(c.zone);
        // The skip leaves the whole test, so the rows after a missing zone are not checked either.
        if (!zone.Available())
            GTEST_SKIP() << "time zone data for " << c.zone << " is not installed";
        EXPECT_EQ(Render(c.at()), c.expected) << c.zone;
    }
}

TEST(ManagerUtilDates, AMomentGivenInUtcIsRenderedInLocalTime)
{
    ScopedTimeZone zone("Asia/Tokyo");
    if (!zone.Available())
        GTEST_SKIP() << "no time zone data for Asia/Tokyo";
    // 12:05:09 UTC plus nine hours gives 21:05:09 in Tokyo, still on the same day.
    const QDateTime utc(QDate(2003, 4, 8), QTime(12, 5, 9), Qt::UTC);
    EXPECT_EQ(ManagerUtil::FormatDateIso8601(utc, true, true, false, true), "2003-04-08T21:05:09+09:00");
}

TEST(ManagerUtilDates, SeparatorAndBlankCombinations)
{
    ScopedTimeZone zone("UTC");
    const QDateTime at = Local(2003, 4, 8, 21, 5, 9);
    const struct
    {
        // The two flags are independent: "T" goes between date and time, the blank goes before the
        // offset. With neither, date and time run together as in "2003-04-0821:05:09".
        bool withT, blank;
        const char* expected;
    } cases[] = {
        {true, true, "2003-04-08T21:05:09 +00:00"},
        {false, false, "2003-04-0821:05:09+00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ManagerUtil::FormatDateIso8601(at, true, c.withT, c.blank, true), c.expected);
    // Without the time there is no zone either.
    EXPECT_EQ(ManagerUtil::FormatDateIso8601(at, false, true, true, false), "20030408");
}

TEST(ManagerUtilDates, NowIsTheCurrentMomentWithTAndTime)
{
    ScopedTimeZone zone("UTC");
    // The minute may change during the call, so the result may match the clock read before it or
    // the one read after it.
    const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm"));
    const QString now = ManagerUtil::FormatNowIso8601(true, false);
    const QString after = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm"));
    // 19 characters for date, "T" and time, plus 6 for an offset such as "+00:00".
    ASSERT_EQ(now.size(), 25) << now.toStdString();
    EXPECT_TRUE(now.startsWith(before) || now.startsWith(after)) << now.toStdString();
    EXPECT_TRUE(now.endsWith(QStringLiteral("+00:00")));
    EXPECT_TRUE(ManagerUtil::FormatNowIso8601(false, true).endsWith(QStringLiteral(" +0000")));
}

} // namespace
