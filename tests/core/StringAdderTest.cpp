/*
 * Checks StringAdder, a string builder that appends into a buffer and reports its capacity. The
 * tests cover how the buffer grows, how character codes become UTF-16 units, and that clearing
 * empties the text without giving up room.
 */
#include "core/StringAdder.h"

#include <gtest/gtest.h>

TEST(StringAdder, NewBuilderIsEmptyWithRoomForTenThousandUnits)
{
    StringAdder a;
    EXPECT_EQ(a.Text(), QString());
    EXPECT_EQ(a.Capacity(), 10000);
}

TEST(StringAdder, GrowsOnceByTenThousandPlusTwiceTheAppendedLength)
{
    StringAdder a;
    const QString big(30000, QLatin1Char('x'));
    a.Append(big);
    // The starting 10000, plus 10000, plus twice the 30000 units appended: 80000.
    EXPECT_EQ(a.Capacity(), 10000 + 10000 + 60000);
    EXPECT_EQ(a.Text(), big);

    StringAdder b;
    b.Append(QString(9999, QLatin1Char('a')));
    b.Append2(QStringLiteral("b"), QString());
    EXPECT_EQ(b.Capacity(), 10000) << "an append that exactly fills the buffer does not grow it";
    b.AppendCode('c');
    // A single code on a full buffer adds a flat 10000, without the extra for length.
    EXPECT_EQ(b.Capacity(), 20000);
    EXPECT_EQ(b.Text().right(3), QStringLiteral("abc"));
}

TEST(StringAdder, AppendCodeTakesTheValueModulo65536)
{
    const struct
    {
        // Only the low 16 bits count: 65601 - 65536 = 65, which is 'A', and -1 becomes 0xFFFF.
        // Code 0 still adds one unit.
        qint32 code;
        char16_t unit;
    } cases[] = {{65, u'A'}, {65601, u'A'}, {65535, 0xFFFF}, {-1, 0xFFFF}, {0, 0}, {0xD83D, 0xD83D}};
    for (const auto& c : cases) {
        StringAdder a;
        a.AppendCode(c.code);
        ASSERT_EQ(a.Text().size(), 1) << c.code;
        EXPECT_EQ(a.Text().at(0).unicode(), c.unit) << c.code;
    }
}

TEST(StringAdder, ClearKeepsCapacityAndLaterAppendsOverwrite)
{
    StringAdder a;
    a.Append3(QStringLiteral("abc"), QStringLiteral("def"), QStringLiteral("g"));
    a.Append(QString(20000, QLatin1Char('z')));
    const qsizetype capacity = a.Capacity();
    a.Clear();
    EXPECT_EQ(a.Text(), QString());
    a.Append2(QStringLiteral("x"), QStringLiteral("y"));
    a.AppendUnit(u'z');
    EXPECT_EQ(a.Text(), QStringLiteral("xyz"));
    EXPECT_EQ(a.Capacity(), capacity);
    EXPECT_EQ(a.Text(), QStringLiteral("xyz")) << "Text leaves the builder unchanged";
}

TEST(StringAdder, EmptyAppendsChangeNothingAndPairsPassAsTwoUnits)
{
    StringAdder a;
    a.Append3(QString(), QString(), QString());
    EXPECT_EQ(a.Count(), 0);
    // This character takes two UTF-16 units. Appended one at a time, they must come out unchanged
    // as a pair.
    const QString pair = QString::fromUtf16(u"\U0001F600");
    a.Append(pair.left(1));
    a.Append(pair.mid(1));
    EXPECT_EQ(a.Text(), pair);
}
