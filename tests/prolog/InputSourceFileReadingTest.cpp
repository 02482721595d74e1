/*
 * Checks how an input source over a text moves its position: single reads, look-ahead, reads up to
 * a delimiter, and marks. ExpectAt compares line, column and index after a step; they count from
 * 1, and the index is that of the next character to read. The steps of a test share one source, so
 * an expected position depends on the calls before it.
 */
#include "PrologTestUtil.h"

#include "prolog/InputSourceFile.h"

#include <gtest/gtest.h>

using namespace qrx::prolog;
using namespace qrx::prolog::test;

namespace {

struct Pos
{
    int line, column, index;
};

void ExpectAt(const InputSource& s, Pos p)
{
    EXPECT_EQ(s.LineNumber(), p.line);
    EXPECT_EQ(s.ColumnNumber(), p.column);
    EXPECT_EQ(s.InputSourceIndex(), p.index);
}

TEST(InputSourceReading, CharactersAdvanceLinesAndColumns)
{
    auto s = SourceOver(QStringLiteral("a\nb"));
    ExpectAt(*s, {1, 1, 1});
    EXPECT_EQ(s->ReadIt(), QStringLiteral("a"));
    ExpectAt(*s, {1, 2, 2});
    EXPECT_EQ(s->ReadIt(), QStringLiteral("\n"));
    ExpectAt(*s, {2, 1, 3});
    s->BackOneChar();
    ExpectAt(*s, {1, 2, 2});
    // Only one step back is kept: a second BackOneChar with no read in between stays at index 2.
    s->BackOneChar();
    ExpectAt(*s, {1, 2, 2});
    s->ReadIt();
    EXPECT_EQ(s->ReadIt(), QStringLiteral("b"));
    ExpectAt(*s, {2, 2, 4});
    EXPECT_EQ(s->ReadIt(), QString());
    ExpectAt(*s, {2, 2, 4});
}

TEST(InputSourceReading, LookAheadAndReadUntil)
{
    auto s = SourceOver(QStringLiteral("<?xml?>\nab\ncd"));
    EXPECT_FALSE(s->IfString(QStringLiteral("<?XML"), true));
    // The second argument decides whether a match is consumed; with false the position stays at
    // index 1.
    EXPECT_TRUE(s->IfString(QStringLiteral("<?xml"), false));
    ExpectAt(*s, {1, 1, 1});
    QString text;
    EXPECT_TRUE(s->ReadUntil(QStringLiteral("?>"), text));
    EXPECT_EQ(text, QStringLiteral("<?xml"));
    EXPECT_TRUE(s->IfString(QStringLiteral("?>"), true));
    ExpectAt(*s, {1, 8, 8});
    EXPECT_TRUE(s->IfString(QStringLiteral("\nab\n"), true));
    ExpectAt(*s, {3, 1, 12});
    EXPECT_FALSE(s->IfString(QStringLiteral("cde"), true));
    // A missing delimiter is no failure while text remains: the rest is handed over. Only at the
    // end does the call answer false.
    EXPECT_TRUE(s->ReadUntil(QStringLiteral("?>"), text));
    EXPECT_EQ(text, QStringLiteral("cd"));
    ExpectAt(*s, {3, 3, 14});
    EXPECT_FALSE(s->ReadUntil(QStringLiteral("?>"), text));

    auto t = SourceOver(QStringLiteral("x\ny\nz!"));
    EXPECT_TRUE(t->ReadUntil(QStringLiteral("!"), text));
    EXPECT_EQ(text, QStringLiteral("x\ny\nz"));
    ExpectAt(*t, {3, 2, 6});
}

TEST(InputSourceReading, SkipReadLengthMarksAndCurrentLine)
{
    auto s = SourceOver(QStringLiteral("ab\ncd"));
    EXPECT_EQ(s->Skip(2), 2);
    EXPECT_EQ(s->SrcText(), QStringLiteral("ab"));
    s->Mark();
    s->PushMark();
    EXPECT_EQ(s->Skip(10), 3);
    ExpectAt(*s, {2, 3, 6});
    EXPECT_EQ(s->SrcText(), QStringLiteral("cd"));
    const auto locator = s->Locator();
    s->Reset();
    ExpectAt(*s, {1, 3, 3});
    EXPECT_EQ(locator->LineNumber(), 2);
    EXPECT_EQ(locator->ColumnNumber(), 3);
    // Unlike Skip, which stops at the end, this moves by the length asked: three characters come
    // back, yet the index goes from 3 to 3 + 5 = 8.
    EXPECT_EQ(s->ReadItLength(5), QStringLiteral("\ncd"));
    ExpectAt(*s, {2, 5, 8});
    EXPECT_FALSE(s->MarkStackIsEmpty());
    s->PopMark();
    ExpectAt(*s, {1, 3, 3});
    EXPECT_TRUE(s->MarkStackIsEmpty());
    s->PopMark();
    ExpectAt(*s, {1, 3, 3});
    s->CloseIt();
    EXPECT_EQ(s->ReadIt(), QString());
    EXPECT_EQ(s->InputSourceString(), QString());
}

} // namespace
