#include "core/ControlTag.h"

#include <gtest/gtest.h>

namespace {

TEST(ControlTag, ParsesPairsInOrder)
{
    const struct
    {
        const char* tag;
        QList<QPair<QString, QString>> pairs;
    } cases[] = {
        {"o=replaceEntity;c=3310;t=3311", {{"o", "replaceEntity"}, {"c", "3310"}, {"t", "3311"}}},
        {"", {}},
        {";;c=12;;", {{"c", "12"}}},
        {"flag", {{"flag", ""}}}, // no "=": empty value
        {"c=", {{"c", ""}}},
        {"o=a=b", {{"o", "a=b"}}},   // split at the first "="
        {"c=1;c=2", {{"c", "1"}}},   // a repeated key keeps its first value
        {" c = 1", {{" c ", " 1"}}}, // blanks are part of key and value
    };
    for (const auto& c : cases) {
        const ControlTag tag = ControlTag::Parse(QString::fromLatin1(c.tag));
        EXPECT_EQ(tag.Pairs(), c.pairs) << c.tag;
    }
}

TEST(ControlTag, LookupByKey)
{
    const ControlTag tag = ControlTag::Parse(QStringLiteral("c=3310;t=3311"));
    EXPECT_TRUE(tag.Has(QStringLiteral("c")));
    EXPECT_FALSE(tag.Has(QStringLiteral("o")));
    EXPECT_FALSE(tag.Has(QStringLiteral("C")));
    EXPECT_EQ(tag.Value(QStringLiteral("t")), QStringLiteral("3311"));
    EXPECT_EQ(tag.Value(QStringLiteral("o")), QString());
}

} // namespace
