#include "core/NodeTypeTables.h"

#include <gtest/gtest.h>

TEST(NodeTypeTables, TextsPerNodeType)
{
    const char* rows[][4] = {
        {"", "", ""},           {"ndE", "ntE", "E"},    {"ndA", "ntA", "A"},
        {"ndT", "ntT", "T"},    {"ndCD", "ntCD", "CD"}, {"ndER", "ntER", "ER"},
        {"ndEn", "ntEn", "En"}, {"ndP", "ntP", "P"},    {"ndC", "ntC", "C"},
        {"ndD", "ntD", "D"},    {"ndDT", "ntDT", "DT"}, {"ndDF", "ntDF", "DF"},
        {"ndN", "ntN", "N"},
    };
    for (int t = 0; t <= 12; ++t) {
        EXPECT_EQ(NodeTypeTables::DivClass(t), QLatin1String(rows[t][0])) << t;
        EXPECT_EQ(NodeTypeTables::LabelClass(t), QLatin1String(rows[t][1])) << t;
        EXPECT_EQ(NodeTypeTables::TypeLabel(t), QLatin1String(rows[t][2])) << t;
    }
    EXPECT_EQ(NodeTypeTables::DivClass(13), QStringLiteral("ndCl"));
    EXPECT_EQ(NodeTypeTables::LabelClass(13), QStringLiteral("ntCl"));
    EXPECT_EQ(NodeTypeTables::TypeLabel(13), QString(3, QChar(0x30FB)));
    EXPECT_EQ(NodeTypeTables::TypeLabel(14), QString());
    EXPECT_EQ(NodeTypeTables::DivClass(-1), QString());
}

TEST(NodeTypeTables, AllowedChildrenMatchTheInsertionRules)
{
    // Rows: parent types 0 to 12; characters: child types 0 to 12.
    const char* allowed[] = {
        ".............", // 0
        ".x.xxx.xx....", // element
        ".............", // attribute
        ".............", // text
        ".............", // CDATA
        ".............", // entity reference
        ".............", // entity
        ".............", // processing instruction
        ".............", // comment
        ".x.....xx....", // document
        ".............", // document type
        ".x.xxx.xx....", // document fragment
        ".............", // notation
    };
    for (int p = 0; p <= 12; ++p)
        for (int c = 0; c <= 12; ++c)
            EXPECT_EQ(NodeTypeTables::Allowed(p, c), allowed[p][c] == 'x') << p << " " << c;
    EXPECT_FALSE(NodeTypeTables::Allowed(13, 1));
    EXPECT_FALSE(NodeTypeTables::Allowed(1, 13));
    EXPECT_FALSE(NodeTypeTables::Allowed(-1, 1));
}
