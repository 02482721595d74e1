/*
 * Exercises a dictionary with string keys that can also be read by position, checking that order,
 * values and lookups agree after keys are added, overwritten and removed. Add refuses a key that
 * exists, while Set overwrites its value or appends a new key.
 */
#include "platform/collections/OrderedDict.h"

#include <gtest/gtest.h>

TEST(OrderedDict, KeepsInsertionOrderThroughRemovals)
{
    OrderedDict<int> d;
    // Each value is the count before the insertion, so it equals the starting position: c=0, a=1,
    // b=2, d=3.
    for (const char* k : {"c", "a", "b", "d"})
        EXPECT_TRUE(d.Add(QString::fromLatin1(k), d.Count()));
    EXPECT_FALSE(d.Add(QStringLiteral("a"), 99)) << "an existing key is not replaced";
    EXPECT_TRUE(d.Remove(QStringLiteral("a")));
    EXPECT_FALSE(d.Remove(QStringLiteral("a")));
    d.Set(QStringLiteral("e"), 5);
    // Setting an existing key changes its value but not its place, so c stays first with 7.
    d.Set(QStringLiteral("c"), 7);
    EXPECT_EQ(d.Keys(), (QStringList{"c", "b", "d", "e"}));
    EXPECT_EQ(d.Items(), (QList<int>{7, 2, 3, 5}));
    // Indexes stay right after a removal in the middle.
    EXPECT_EQ(d.Item(QStringLiteral("d")), 3);
    // A missing key gives a default value, here 0, which looks the same as a stored 0.
    EXPECT_EQ(d.Item(QStringLiteral("missing")), 0);
    EXPECT_EQ(d.KeyAt(1), QStringLiteral("b"));
}

TEST(OrderedDict, CaseSensitivityIsPerInstance)
{
    OrderedDict<QString> exact(true);
    exact.Add(QStringLiteral("Key"), QStringLiteral("1"));
    EXPECT_FALSE(exact.Exists(QStringLiteral("key")));
    EXPECT_TRUE(exact.Add(QStringLiteral("key"), QStringLiteral("2")));

    OrderedDict<QString> loose(false);
    loose.Add(QStringLiteral("Key"), QStringLiteral("1"));
    EXPECT_TRUE(loose.Exists(QStringLiteral("KEY")));
    EXPECT_FALSE(loose.Add(QStringLiteral("kEy"), QStringLiteral("2")));
    EXPECT_EQ(loose.Keys(), QStringList{QStringLiteral("Key")}) << "the first spelling is kept";
    // Case is ignored beyond ASCII too: the accented letters match in either case.
    loose.Add(QString::fromUtf16(u"\u00C9t\u00E9"), QStringLiteral("3"));
    EXPECT_TRUE(loose.Exists(QString::fromUtf16(u"\u00E9T\u00C9")));
    loose.RemoveAll();
    EXPECT_EQ(loose.Count(), 0);
}
