/*
 * Checks how option values turn into typed values and back into text, and how the typed readers
 * fall back to a default. Entries are put into a dictionary or passed straight to the static
 * converters, and both the resulting type and the value are compared. The user locale is static
 * state shared by all dictionaries, so the test that sets it also resets it.
 */
#include "core/OptionsDictionary.h"

#include <gtest/gtest.h>

namespace {

// Resetting in the destructor means that the locale does not leak into later tests, even if an
// assertion leaves the test early.
struct LocaleGuard
{
    ~LocaleGuard() { OptionsDictionary::ResetUserLocale(); }
};

TEST(OptionsDictionary, StoredTextBecomesIntDoubleOrText)
{
    // The value decides the type, not the spelling: "1e3" is whole and fits 32 bits, so it becomes
    // an Int. One past the limit, 2147483648, becomes a Double. Overflowing "1e999" and "nan" stay
    // text.
    const struct
    {
        const char* text;
        QMetaType::Type type;
        double number;
    } cases[] = {
        {"12", QMetaType::Int, 12},
        {"12.5", QMetaType::Double, 12.5},
        {"1e3", QMetaType::Int, 1000},
        {"-7", QMetaType::Int, -7},
        {" 8 ", QMetaType::Int, 8},
        {"2147483647", QMetaType::Int, 2147483647.0},
        {"2147483648", QMetaType::Double, 2147483648.0},
        {"3000000000", QMetaType::Double, 3e9},
        {"-2147483649", QMetaType::Double, -2147483649.0},
        {"abc", QMetaType::QString, 0},
        {"", QMetaType::QString, 0},
        {"1e999", QMetaType::QString, 0},
        {"nan", QMetaType::QString, 0},
    };
    for (const auto& c : cases) {
        const QVariant v = OptionsDictionary::FromStoredText(QString::fromLatin1(c.text));
        EXPECT_EQ(v.typeId(), int(c.type)) << c.text;
        // For text rows the number column is only a filler, so the original spelling is compared
        // instead.
        if (c.type == QMetaType::QString)
            EXPECT_EQ(v.toString(), QString::fromLatin1(c.text)) << c.text;
        else
            EXPECT_EQ(v.toDouble(), c.number) << c.text;
    }
}

TEST(OptionsDictionary, LongRoundsHalvesToEvenAndFallsBack)
{
    OptionsDictionary o;
    // The fallback -9 is distinct from each converted result. It is expected for text that is no
    // number and for 5e9, which does not fit a qint32.
    const struct
    {
        QVariant value;
        qint32 expected;
    } cases[] = {
        {QVariant(12.5), 12},
        {QVariant(13.5), 14},
        {QVariant(-2.5), -2},
        {QVariant(QStringLiteral("10.5")), 10},
        {QVariant(QStringLiteral("word")), -9},
        {QVariant(5e9), -9},
        {QVariant(QString()), -9},
        {QVariant(7), 7},
    };
    for (const auto& c : cases) {
        o.Set(QStringLiteral("k"), c.value);
        EXPECT_EQ(o.Long(QStringLiteral("k"), -9), c.expected) << c.value.toString().toStdString();
    }
    EXPECT_EQ(o.Long(QStringLiteral("missing"), 3), 3);
}

TEST(OptionsDictionary, KeepsFirstInsertionOrderAndCaseSensitiveKeys)
{
    OptionsDictionary o;
    o.Set(QStringLiteral("b"), 1);
    o.Set(QStringLiteral("a"), 2);
    o.Set(QStringLiteral("B"), 3);
    // Setting an existing key replaces its value but keeps its place, so "b" stays first; "B" is a
    // separate key.
    o.Set(QStringLiteral("b"), QStringLiteral("x"));
    EXPECT_EQ(o.Keys(), (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("B")}));
    EXPECT_EQ(o.Text(QStringLiteral("b")), QStringLiteral("x"));
    o.Remove(QStringLiteral("a"));
    EXPECT_EQ(o.Keys(), (QStringList{QStringLiteral("b"), QStringLiteral("B")}));
    EXPECT_EQ(o.Text(QStringLiteral("missing")), QString());
}

// Numbers written under one locale must read back under any other.
TEST(OptionsDictionary, NumbersAreWrittenInTheCLocaleAndReadCFirst)
{
    LocaleGuard guard;
    OptionsDictionary::SetUserLocale(QLocale(QLocale::German, QLocale::Germany));
    // German writes the decimal sign as a comma, so a point here proves that the user locale was
    // not used for writing.
    EXPECT_EQ(OptionsDictionary::ToText(QVariant(12.5)), QStringLiteral("12.5"));
    EXPECT_EQ(OptionsDictionary::ToText(QVariant(1e20)), QStringLiteral("1e+20"));
    EXPECT_EQ(OptionsDictionary::FromStoredText(QStringLiteral("12.5")).toDouble(), 12.5);
    // A file written by hand in the user's format still reads.
    const QVariant v = OptionsDictionary::FromStoredText(QStringLiteral("12,5"));
    // "12,5" is not a number in the C locale, so the Double comes from the second attempt with the
    // German one.
    EXPECT_EQ(v.typeId(), QMetaType::Double);
    EXPECT_EQ(v.toDouble(), 12.5);
}

// A stored number wins over the default, so "zero" is false despite the default true, and any
// nonzero number counts as true. "word" is not numeric and yields the default.
TEST(OptionsDictionary, BooleanAndNumericReaders)
{
    OptionsDictionary o;
    o.Set(QStringLiteral("one"), QStringLiteral("1"));
    o.Set(QStringLiteral("zero"), 0);
    o.Set(QStringLiteral("neg"), -1);
    o.Set(QStringLiteral("word"), QStringLiteral("yes"));
    EXPECT_TRUE(o.Boolean(QStringLiteral("one")));
    EXPECT_FALSE(o.Boolean(QStringLiteral("zero"), true));
    EXPECT_TRUE(o.Boolean(QStringLiteral("neg")));
    EXPECT_TRUE(o.Boolean(QStringLiteral("word"), true));
    EXPECT_FALSE(o.Boolean(QStringLiteral("missing")));
    EXPECT_TRUE(o.IsNumeric(QStringLiteral("one")));
    EXPECT_FALSE(o.IsNumeric(QStringLiteral("word")));
    EXPECT_FALSE(o.IsNumeric(QStringLiteral("missing")));
}

} // namespace
