/*
 * Exercises the character, comparison and time zone helpers of ManagerUtil, mostly by walking
 * tables of inputs and expected results. Case mapping is covered from two sides: hand-picked
 * strings show expansion, word starts and surrogates, and a sweep of the BMP compares single
 * characters with ICU cut down to Unicode 3.2. The small builders at the top turn literals or raw
 * code units into QString, so that the tables can hold text that a literal cannot express. The
 * last test switches the TZ variable of the process and calls tzset before each conversion.
 */
#include "core/ManagerUtil.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cstdlib>
#include <ctime>

namespace {

// The text ends at the first zero unit, since no length is passed.
QString u(const char16_t* s)
{
    return QString::fromUtf16(s);
}
QString units(std::initializer_list<char16_t> list)
{
    QString s;
    for (char16_t c : list)
        s += QChar(c);
    return s;
}

// Text given as UTF-8, UTF-16 or a QString.
struct T
{
    QString s;
    // The three constructors are implicit on purpose of the tables: one row may mix "", u"" and
    // QString values without naming T.
    T(const char* a)
        : s(QString::fromUtf8(a))
    { }
    T(const char16_t* a)
        : s(QString::fromUtf16(a))
    { }
    T(const QString& q)
        : s(q)
    { }
};

struct CaseRow
{
    T in, lower, upper, title;
};

// The expected values follow the full mappings, where one character may become several, but
// without context rules: the last sigma of a word is lowered to U+03C3, not to the final form
// U+03C2.
TEST(ManagerUtil, CaseMappingsOfTellingCharacters)
{
    // Title case raises the first letter of each run and lowers the rest. An apostrophe, hyphen,
    // digit or caseless letter does not count as part of a run, so "don't" gives "Don'T" and "1st"
    // gives "1St". Title forms can differ from upper case: U+01C6 becomes U+01C5 at a word start
    // but U+01C4 in upper case, and U+FB01 becomes "Fi" rather than "FI".
    const CaseRow rows[] = {
        {"", "", "", ""},
        {u"stra\u00DFe", u"stra\u00DFe", "STRASSE", u"Stra\u00DFe"},
        {u"\u0130", units({'i', 0x0307}), u"\u0130", u"\u0130"},
        {u"\u03A3\u0391\u03A3", u"\u03C3\u03B1\u03C3", u"\u03A3\u0391\u03A3", u"\u03A3\u03B1\u03C3"},
        {"I", "i", "I", "I"},
        {"hello wORLD", "hello world", "HELLO WORLD", "Hello World"},
        {"x-y", "x-y", "X-Y", "X-Y"},
        {"don't", "don't", "DON'T", "Don'T"},
        {"1st", "1st", "1ST", "1St"},
        {u"\u01C6emal", u"\u01C6emal", u"\u01C4EMAL", u"\u01C5emal"},
        {u"\u01C4EMAL", u"\u01C6emal", u"\u01C4EMAL", u"\u01C5emal"},
        {u"\uFB01x", u"\uFB01x", "FIX", "Fix"},
        {u"\u03BB\u03CC\u03B3\u03BF\u03C2", u"\u03BB\u03CC\u03B3\u03BF\u03C2", u"\u039B\u038C\u0393\u039F\u03A3",
         u"\u039B\u03CC\u03B3\u03BF\u03C2"},
        {u"\u0130STANBUL", units({'i', 0x0307, 's', 't', 'a', 'n', 'b', 'u', 'l'}), u"\u0130STANBUL", u"\u0130stanbul"},
        {u"a\u0130", units({'a', 'i', 0x0307}), u"A\u0130", units({'A', 'i', 0x0307})},
        {"ja", "ja", "JA", "Ja"},
        {u"\u2160a", u"\u2170a", u"\u2160A", u"\u2160a"},
        {u"\u24D0a", u"\u24D0a", u"\u24B6A", u"\u24B6a"},
        {u"\u0138a", u"\u0138a", u"\u0138A", u"\u0138A"},
        {u"\u03C2x", u"\u03C2x", u"\u03A3X", u"\u03A3x"},
        {u"x\u03C2", u"x\u03C2", u"X\u03A3", u"X\u03C2"},
        {u"\u03F2", u"\u03F2", u"\u03A3", u"\u03A3"},
        {u"\u1FB3", u"\u1FB3", u"\u0391\u0399", u"\u1FBC"},
        {u"\u1F80", u"\u1F80", u"\u1F08\u0399", u"\u1F88"},
        {u"\u1FB2", u"\u1FB2", u"\u1FBA\u0399", u"\u1FBA\u0345"},
        {u"\u0390", u"\u0390", u"\u0399\u0308\u0301", u"\u0399\u0308\u0301"},
        {u"\uFB03", u"\uFB03", "FFI", "Ffi"},
        {u"\uFB13", u"\uFB13", u"\u0544\u0546", u"\u0544\u0576"},
        {u"\u0587", u"\u0587", u"\u0535\u0552", u"\u0535\u0582"},
        {u"\u0149", u"\u0149", u"\u02BCN", u"\u02BCN"},
        {u"\u2126\u212A\u212B", u"\u03C9k\u00E5", u"\u2126\u212A\u212B", u"\u2126k\u00E5"},
        {u"\u0345", u"\u0345", u"\u0399", u"\u0345"},
        {u"\u10A0\u13A0", u"\u10A0\u13A0", u"\u10A0\u13A0", u"\u10A0\u13A0"},
        {u"\u0180", u"\u0180", u"\u0180", u"\u0180"},
        {u"\uFF21\uFF41", u"\uFF41\uFF41", u"\uFF21\uFF21", u"\uFF21\uFF41"},
    };
    for (const CaseRow& r : rows) {
        // The three checks below are shared by all rows, so the trace is what tells which input
        // failed.
        SCOPED_TRACE(r.in.s.toStdString());
        EXPECT_EQ(ManagerUtil::ToLowerCase(r.in.s), r.lower.s);
        EXPECT_EQ(ManagerUtil::ToUpperCase(r.in.s), r.upper.s);
        EXPECT_EQ(ManagerUtil::ToTitleCase(r.in.s), r.title.s);
    }
}

// A valid pair must be mapped as one code point, while a lone half passes through unchanged and
// the letters around it are still mapped.
TEST(ManagerUtil, CaseMappingsOfSurrogates)
{
    const QString deseretCapital = units({0xD801, 0xDC00}); // U+10400
    const QString deseretSmall = units({0xD801, 0xDC28});   // U+10428
    const QString deseretLater = units({0xD801, 0xDC4F});   // U+1044F, not in 3.2
    // A letter without case mappings. It neither uses up the word start nor continues a word: "ab"
    // after it becomes "Ab", and in "a", bold, "b" both plain letters are raised.
    const QString mathBold = units({0xD835, 0xDC00});       // U+1D400
    // The rows with a single 0xD800 or 0xDC00 show that an unpaired half also ends a word: 'a',
    // 0xDC00, 'b' is title-cased to 'A', 0xDC00, 'B'.
    const CaseRow rows[] = {
        {deseretCapital, deseretSmall, deseretCapital, deseretCapital},
        {deseretSmall, deseretSmall, deseretCapital, deseretCapital},
        {deseretSmall + deseretCapital, deseretSmall + deseretSmall, deseretCapital + deseretCapital,
         deseretCapital + deseretSmall},
        {deseretLater, deseretLater, deseretLater, deseretLater},
        {mathBold + "ab", mathBold + "ab", mathBold + "AB", mathBold + "Ab"},
        {"a" + mathBold + "b", "a" + mathBold + "b", "A" + mathBold + "B", "A" + mathBold + "B"},
        {units({0xD800, 'A'}), units({0xD800, 'a'}), units({0xD800, 'A'}), units({0xD800, 'A'})},
        {units({'a', 0xDC00, 'b'}), units({'a', 0xDC00, 'b'}), units({'A', 0xDC00, 'B'}), units({'A', 0xDC00, 'B'})},
        {units({'A', 0xD800}), units({'a', 0xD800}), units({'A', 0xD800}), units({'A', 0xD800})},
    };
    for (const CaseRow& r : rows) {
        SCOPED_TRACE(r.in.s.toStdString());
        EXPECT_EQ(ManagerUtil::ToLowerCase(r.in.s), r.lower.s);
        EXPECT_EQ(ManagerUtil::ToUpperCase(r.in.s), r.upper.s);
        EXPECT_EQ(ManagerUtil::ToTitleCase(r.in.s), r.title.s);
    }
}

// ICU (a current Unicode version) restricted to what Unicode 3.2 assigned is an
// independent source of the same tables: every BMP character, all three mappings.
QString icuMap(int which, char16_t c)
{
    // The source is one unit long, which is enough because the caller skips surrogates.
    UChar src[1] = {c};
    // Leaves room for mappings that grow: U+0390 alone becomes three units in upper case.
    UChar dst[8];
    // ICU functions return at once if the code passed in already holds a failure, so it must start
    // as U_ZERO_ERROR.
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = 0;
    // The numbers 0, 1 and 2 mean lower, upper and title, in the same order as the array of
    // results in the sweep. The empty locale name selects ICU's root rules, so Turkish or
    // Lithuanian exceptions on the machine running the test cannot change the expected text.
    if (which == 0)
        n = u_strToLower(dst, 8, src, 1, "", &err);
    else if (which == 1)
        n = u_strToUpper(dst, 8, src, 1, "", &err);
    else
        n = u_strToTitle(dst, 8, src, 1, nullptr, "", &err);
    // A failed call yields an empty string, which then shows up as a mismatch for a character that
    // Unicode 3.2 knows.
    return U_SUCCESS(err) ? QString(reinterpret_cast<const QChar*>(dst), n) : QString();
}

// Tells whether a code point was already assigned in Unicode 3.2.
bool inUnicode32(UChar32 c)
{
    UVersionInfo age;
    u_charAge(c, age);
    // ICU reports version 0.0 for an unassigned code point, hence the first test. An age of 3.2
    // passes, 4.0 fails on the major number.
    return age[0] != 0 && (age[0] < 3 || (age[0] == 3 && age[1] <= 2));
}

TEST(ManagerUtil, CaseTablesAgreeWithIcuRestrictedToUnicode32OverTheWholeBmp)
{
    int mismatches = 0;
    // The counter is wider than 16 bits because a char16_t would wrap from 0xFFFF to 0 and the
    // loop would not end.
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const QString in{QChar(char16_t(c))};
        const QString ours[3] = {ManagerUtil::ToLowerCase(in), ManagerUtil::ToUpperCase(in),
                                 ManagerUtil::ToTitleCase(in)};
        for (int which = 0; which < 3; ++which) {
            QString expected = icuMap(which, char16_t(c));
            // A mapping counts only if the input and each character of the result existed in 3.2.
            // U+0180 is itself old enough, but its capital U+0243 came later, so the expected
            // upper case falls back to U+0180, as in the hand-written row above.
            bool keep = inUnicode32(UChar32(c));
            for (const QChar r : expected)
                keep = keep && inUnicode32(r.unicode());
            if (!keep)
                expected = in;
            // The age filter cannot catch this as wanted: it would drop the later capital U+03F9
            // and expect the input unchanged, whereas 3.2 maps to U+03A3.
            if (c == 0x03F2 && which > 0)
                expected = u(u"\u03A3"); // the 3.2 mapping, changed by later versions
            if (c == 0x0345 && which == 2)
                expected = in; // a combining mark is never title-cased at a word start
            // The counter goes up only on a mismatch, because && stops at the first false part.
            // The first 20 are reported one by one; later ones are only counted, which keeps a
            // broken table from flooding the log.
            if (ours[which] != expected && ++mismatches <= 20)
                ADD_FAILURE() << "U+" << std::hex << uint(c) << " mapping " << which;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The range 0xFF01 to 0xFF5E moves down by 0xFEE0, for example 0xFF21 to 0x41. The neighbours
// 0xFF00 and 0xFF5F and the ideographic space 0x3000 must come back unchanged.
TEST(ManagerUtil, FullwidthToAscii)
{
    const std::pair<qint32, qint32> cases[] = {{0xFF01, 0x21},   {0xFF21, 0x41},   {0xFF5E, 0x7E}, {0xFF5F, 0xFF5F},
                                               {0x3000, 0x3000}, {0xFF00, 0xFF00}, {'a', 'a'}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ManagerUtil::FullwidthToAscii(in), out) << std::hex << in;
}

// A kana may merge with the sound mark that follows it, so the function also tells how many inputs
// it used. 0xFF76 with 0xFF9E gives 0x30AC and uses two; with 0xFF9F there is no such form, so it
// gives plain 0x30AB, uses one and leaves the mark for the next call.
TEST(ManagerUtil, HalfwidthToFullwidth)
{
    const struct
    {
        // A next value of 0 is used in the rows where nothing follows. The hangul rows sit on both
        // sides of gaps in the halfwidth block: 0xFFBE gives 0x314E and 0xFFC2 gives 0x314F, so
        // one constant offset would not do.
        qint32 code, next, consumed, result;
    } cases[] = {
        {0xFF76, 0xFF9E, 2, 0x30AC}, {0xFF71, 0xFF9E, 1, 0x30A2}, {0xFF9E, 0, 1, 0xFF9E},
        {0xFF9F, 0, 1, 0xFF9F},      {0xFFA0, 0, 1, 0xFFA0},      {0xFFA1, 0, 1, 0x3131},
        {0xFFBE, 0, 1, 0x314E},      {0xFFC2, 0, 1, 0x314F},      {0xFFCF, 0, 1, 0x315A},
        {0xFFD2, 0, 1, 0x315B},      {0xFFDC, 0, 1, 0x3163},      {0xFFDD, 0, 1, 0xFFDD},
        {0xFF73, 0xFF9E, 2, 0x30F4}, {0xFF84, 0xFF9E, 2, 0x30C9}, {0xFF81, 0xFF9E, 2, 0x30C2},
        {0xFF82, 0xFF9E, 2, 0x30C5}, {0xFF8A, 0xFF9E, 2, 0x30D0}, {0xFF8E, 0xFF9E, 2, 0x30DC},
        {0xFF8A, 0xFF9F, 2, 0x30D1}, {0xFF8E, 0xFF9F, 2, 0x30DD}, {0xFF76, 0xFF9F, 1, 0x30AB},
        {0xFF66, 0xFF9E, 1, 0x30F2}, {0xFF9C, 0xFF9E, 1, 0x30EF}, {0xFF61, 0, 1, 0x3002},
        {0xFF62, 0, 1, 0x300C},      {0xFF63, 0, 1, 0x300D},      {0xFF64, 0, 1, 0x3001},
        {0xFF65, 0, 1, 0x30FB},      {0xFF67, 0, 1, 0x30A1},      {0xFF6F, 0, 1, 0x30C3},
        {0xFF70, 0, 1, 0x30FC},      {0xFF9D, 0, 1, 0x30F3},      {0xFFE0, 0, 1, 0xFFE0},
        {'A', 0xFF9E, 1, 'A'},
    };
    for (const auto& c : cases) {
        // Starts at 0, which no row expects, so a call that fails to set it is noticed.
        qint32 consumed = 0;
        EXPECT_EQ(ManagerUtil::HalfwidthToFullwidth(c.code, c.next, consumed), c.result) << std::hex << c.code;
        EXPECT_EQ(consumed, c.consumed) << std::hex << c.code;
    }
}

TEST(ManagerUtil, CasePairsWhiteSpaceAndSurrogateArithmetic)
{
    // One flag is reused throughout, so the expectations also show that each call overwrites it,
    // setting it back to false when the character already has the wanted case.
    bool changed = false;
    // The second argument chooses the direction: true asks for lower case, false for upper. Here
    // the capital has the even code, and in the Odd variant below the odd one, as with 0x0139 and
    // 0x013A.
    EXPECT_EQ(ManagerUtil::CasePairEvenUpper(0x0100, true, changed), 0x0101);
    EXPECT_TRUE(changed);
    EXPECT_EQ(ManagerUtil::CasePairEvenUpper(0x0101, false, changed), 0x0100);
    EXPECT_TRUE(changed);
    EXPECT_EQ(ManagerUtil::CasePairEvenUpper(0x0101, true, changed), 0x0101);
    EXPECT_FALSE(changed);
    EXPECT_EQ(ManagerUtil::CasePairOddUpper(0x0139, true, changed), 0x013A);
    EXPECT_TRUE(changed);
    EXPECT_EQ(ManagerUtil::CasePairOddUpper(0x013A, false, changed), 0x0139);
    EXPECT_TRUE(changed);
    EXPECT_EQ(ManagerUtil::CasePairOddUpper(0x013A, true, changed), 0x013A);
    EXPECT_FALSE(changed);

    for (qint32 c : {9, 10, 11, 12, 13, 32, 160, 12288})
        EXPECT_TRUE(ManagerUtil::IsWhiteSpaceCode(c)) << c;
    // Some characters that Unicode treats as separators, 133 and 0x2028, are deliberately in the
    // negative list, as is 0xFEFF.
    for (qint32 c : {8, 14, 133, 0x2028, 0xFEFF, 0})
        EXPECT_FALSE(ManagerUtil::IsWhiteSpaceCode(c)) << c;

    // Worked out: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, where 0x3D and 0x200 are the offsets
    // from 0xD800 and 0xDC00.
    EXPECT_EQ(ManagerUtil::FromSurrogatePair(0xD83D, 0xDE00), 0x1F600);
    qint32 high = 0, low = 0;
    // The highest code point gives the highest value of both halves, because 0x10FFFF - 0x10000
    // has all twenty bits set.
    EXPECT_TRUE(ManagerUtil::ToSurrogatePair(0x10FFFF, high, low));
    EXPECT_EQ(high, 0xDBFF);
    EXPECT_EQ(low, 0xDFFF);
    // A marker that no surrogate can equal, to show whether the next call writes to low.
    low = -7;
    EXPECT_FALSE(ManagerUtil::SplitCodePoint(0x41, high, low));
    EXPECT_EQ(high, 0x41);
    EXPECT_EQ(low, -7) << "the low value is not set for a BMP code point";
    EXPECT_TRUE(ManagerUtil::SplitCodePoint(0x10000, high, low));
    EXPECT_EQ(high, 0xD800);
    EXPECT_EQ(low, 0xDC00);
    EXPECT_EQ(ManagerUtil::CodePointToText(0x1F600), units({0xD83D, 0xDE00}));
    EXPECT_EQ(ManagerUtil::CodePointToText(0x41), QStringLiteral("A"));
}

TEST(ManagerUtil, PlatformComparisons)
{
    // Only the second argument is lowered; the first is compared as it stands and must already be
    // in lower case. That is why the swapped call below is false.
    EXPECT_TRUE(ManagerUtil::EqualsLowerCase(QStringLiteral("notepad.exe"), QStringLiteral("NotePad.EXE")));
    EXPECT_FALSE(ManagerUtil::EqualsLowerCase(QStringLiteral("NOTEPAD.EXE"), QStringLiteral("notepad.exe")));
    // Lowered character by character: U+0130 does not become two units.
    EXPECT_TRUE(ManagerUtil::EqualsLowerCase(u(u"\u0130"), u(u"\u0130")));
    EXPECT_TRUE(ManagerUtil::EqualsIgnoreCase(QStringLiteral("/Home/A.xml"), QStringLiteral("/home/a.XML")));
    // Ignoring case does not expand characters, so sharp s is not equal to "SS" here.
    EXPECT_FALSE(ManagerUtil::EqualsIgnoreCase(u(u"stra\u00DFe"), QStringLiteral("STRASSE")));
    EXPECT_FALSE(ManagerUtil::EqualsIgnoreCase(QStringLiteral("a"), QStringLiteral("ab")));
}

TEST(ManagerUtil, FileNameCharacterExpression)
{
    ManagerUtil mu;
    // "a/b" and "c:" show that the expression finds a forbidden character anywhere in the text and
    // need not match it whole.
    for (const char* bad : {"a\"", "*", "a/b", "c:", "<", ">", "?", "\\", "|"})
        EXPECT_TRUE(mu.FileNameCharRegExp.Test(QString::fromLatin1(bad))) << bad;
    for (const char* good : {"xml", "a.b", "a b", "-_~"})
        EXPECT_FALSE(mu.FileNameCharRegExp.Test(QString::fromLatin1(good))) << good;
    EXPECT_FALSE(mu.FileNameCharRegExp.Global());
    EXPECT_FALSE(mu.FileNameCharRegExp.IgnoreCase());
}

// The bias is in minutes and counts from local time to UTC, so its sign is the reverse of the
// suffix: -765 is 12 * 60 + 45 minutes ahead and gives "+12:45". Zero is written with a plus.
TEST(ManagerUtil, ZoneSuffixFormatting)
{
    const std::tuple<qint32, QString, QString> cases[] = {
        {-540, "+09:00", "+0900"}, {300, "-05:00", "-0500"}, {-330, "+05:30", "+0530"},
        {0, "+00:00", "+0000"},    {60, "-01:00", "-0100"},  {-765, "+12:45", "+1245"},
    };
    for (const auto& [bias, extended, basic] : cases) {
        EXPECT_EQ(ManagerUtil::FormatZoneSuffix(bias, true), extended) << bias;
        EXPECT_EQ(ManagerUtil::FormatZoneSuffix(bias, false), basic) << bias;
    }
}

// The suffix must be the offset in effect at the moment formatted: a summer
// time in New York is -04:00, not the standard -05:00.
TEST(ManagerUtil, ZoneSuffixIncludesDaylightSavingAtTheMoment)
{
    const struct
    {
        const char* tz;
        QDateTime at;
        qint32 bias;
        QString suffix;
    } cases[] = {
        {"America/New_York", QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC), 300, "-05:00"},
        {"America/New_York", QDateTime(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC), 240, "-04:00"},
        {"Europe/London", QDateTime(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC), -60, "+01:00"},
        {"Asia/Tokyo", QDateTime(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC), -540, "+09:00"},
        {"Asia/Kolkata", QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC), -330, "+05:30"},
        {"UTC", QDateTime(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC), 0, "+00:00"},
    };
    const QByteArray saved = qgetenv("TZ");
    for (const auto& c : cases) {
        qputenv("TZ", c.tz);
        // The C library takes up a changed TZ when tzset is called.
        tzset();
        // Without the zone's data the expected offsets would not apply, so the test is skipped
        // rather than failed. UTC is exempt from the name comparison.
        if (QTimeZone::systemTimeZoneId() != QByteArray(c.tz) && QByteArray(c.tz) != "UTC")
            GTEST_SKIP() << "time zone data for " << c.tz << " is not installed";
        // No row expects this value, so a bias left unset cannot pass.
        qint32 bias = 12345;
        QString suffix;
        ASSERT_TRUE(ManagerUtil::GetTimeZoneSuffixAt(c.at, bias, true, suffix)) << c.tz;
        EXPECT_EQ(bias, c.bias) << c.tz;
        EXPECT_EQ(suffix, c.suffix) << c.tz;
    }
    qputenv("TZ", saved);
    tzset();
}

} // namespace
