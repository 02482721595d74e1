/*
 * Checks a font value type against QFont and the installed fonts, and the conversion of colours
 * between QColor and a number. The lookup test needs DejaVu Sans to be installed.
 */
#include "platform/ui/OleColor.h"
#include "platform/ui/StdFont.h"

#include <gtest/gtest.h>

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

TEST(StdFont, SizeKeepsFourDecimalsAndMakesAQFont)
{
    // Sizes are rounded and not cut off: 12.12345 becomes 12.1235, while 12.123449 becomes
    // 12.1234. Zero and negative sizes pass unchanged.
    const std::pair<double, double> sizes[] = {
        {10.5, 10.5}, {9.75, 9.75}, {12.123449, 12.1234}, {12.12345, 12.1235}, {0, 0}, {-3, -3},
    };
    for (const auto& [given, kept] : sizes)
        EXPECT_DOUBLE_EQ(StdFont(q("DejaVu Sans"), given).Size(), kept) << given;

    const StdFont font(q("DejaVu Serif"), 10.5, 128);
    EXPECT_EQ(font.Charset(), 128);
    const QFont qfont = font.toQFont();
    EXPECT_EQ(qfont.family(), q("DejaVu Serif"));
    EXPECT_DOUBLE_EQ(qfont.pointSizeF(), 10.5);
    // No name and no size leave Qt's defaults.
    EXPECT_EQ(StdFont().toQFont(), QFont());
    const StdFont back = StdFont::fromQFont(qfont);
    EXPECT_EQ(back.Name(), q("DejaVu Serif"));
    EXPECT_DOUBLE_EQ(back.Size(), 10.5);
}

TEST(StdFont, FontExistsReportsTheFaceTheFontSystemUses)
{
    // FontExists writes to its argument: the proper spelling on a match, the substitute face on a
    // miss.
    QString name = q("dejavu sans");
    EXPECT_TRUE(StdFont::FontExists(name)) << "case does not matter";
    EXPECT_EQ(name, q("DejaVu Sans"));

    name = q("No Such Face Anywhere");
    EXPECT_FALSE(StdFont::FontExists(name));
    EXPECT_NE(name, q("No Such Face Anywhere")) << "the substitute is reported";

    name.clear();
    EXPECT_FALSE(StdFont::FontExists(name));
}

TEST(OleColor, RedInTheLowByte)
{
    // The bytes run blue, green, red from high to low, so 0x12, 0x34, 0x56 gives 0x563412.
    const std::pair<QColor, quint32> cases[] = {
        {QColor(255, 0, 0), 0x0000FFu},        {QColor(0, 255, 0), 0x00FF00u}, {QColor(0, 0, 255), 0xFF0000u},
        {QColor(0x12, 0x34, 0x56), 0x563412u}, {QColor(Qt::white), 0xFFFFFFu}, {QColor(Qt::black), 0u},
    };
    for (const auto& [color, ole] : cases) {
        EXPECT_EQ(OleColor::FromQColor(color), ole) << color.name().toStdString();
        EXPECT_EQ(OleColor::ToQColor(ole), color);
    }
    // A colour given in another model is taken by its RGB value; the flag byte is ignored.
    EXPECT_EQ(OleColor::FromQColor(QColor::fromHsv(0, 255, 255)), 0x0000FFu);
    // The top byte 0x80 is dropped, and the low byte 5 becomes red.
    EXPECT_EQ(OleColor::ToQColor(0x80000005u), QColor(5, 0, 0));
}
