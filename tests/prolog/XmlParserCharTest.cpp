/*
 * Checks ten character classes against a table of sample characters, and then a stack of shared
 * pointers. Digit i of a row's string states whether class i of the pointer array accepts the
 * row's character, so the strings and the array have to keep the same order. The stack test pushes
 * two items, looks at them without removing them, then pops them and goes past the end.
 */
#include "prolog/Locator.h"
#include "prolog/Stack.h"
#include "prolog/XmlCharEncName.h"
#include "prolog/XmlCharLatinLetter.h"
#include "prolog/XmlCharLetter.h"
#include "prolog/XmlCharNCNameChar.h"
#include "prolog/XmlCharNCNameFirst.h"
#include "prolog/XmlCharNameChar.h"
#include "prolog/XmlCharNameFirst.h"
#include "prolog/XmlCharPubidChar.h"
#include "prolog/XmlCharVersionNum.h"
#include "prolog/XmlCharWhitespace.h"

#include <gtest/gtest.h>

using namespace qrx::prolog;

namespace {

TEST(XmlParserChar, ClassesAcceptExactlyTheirCharacters)
{
    const XmlCharLatinLetter latin;
    const XmlCharLetter letter;
    const XmlCharNameFirst nameFirst;
    const XmlCharNameChar nameChar;
    const XmlCharNCNameFirst ncFirst;
    const XmlCharNCNameChar ncChar;
    const XmlCharEncName enc;
    const XmlCharVersionNum version;
    const XmlCharWhitespace space;
    const XmlCharPubidChar pubid;
    const XmlParserChar* classes[] = {&latin,  &letter, &nameFirst, &nameChar, &ncFirst,
                                      &ncChar, &enc,    &version,   &space,    &pubid};
    // Columns in the order of `classes`: 1 accepted, 0 refused.
    const struct
    {
        // One UTF-16 unit, so a row can hold a lone surrogate such as 0xD800, which all ten
        // classes refuse.
        char16_t c;
        const char* accepted;
    } cases[] = {
        {u'a', "1111111101"},   {u'Z', "1111111101"},   {u'_', "0011111101"},   {u':', "0011000101"},
        {u'-', "0001011101"},   {u'.', "0001011101"},   {u'7', "0001011101"},   {u' ', "0000000011"},
        {u'\t', "0000000010"},  {u'\n', "0000000011"},  {u'\'', "0000000000"},  {u'@', "0000000001"},
        {0x00A0, "0000000000"}, {0x00E9, "0111110000"}, {0x0132, "0111110000"}, {0x0300, "0001010000"},
        {0x00B7, "0001010000"}, {0x0660, "0001010000"}, {0x4E00, "0111110000"}, {0x3007, "0111110000"},
        {0xD800, "0000000000"}, {0xDC00, "0000000000"}, {0xFFFF, "0000000000"}, {0x2126, "0111110000"},
    };
    for (const auto& c : cases) {
        // The bound has to match the length of the array and of the strings: an eleventh class
        // needs a digit in each row too.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(classes[i]->Equals(QChar(c.c)), c.accepted[i] == '1')
                << "U+" << std::hex << int(c.c) << " class " << i;
    }
}

TEST(Stack, LastInFirstOut)
{
    Stack<int> s;
    auto a = std::make_shared<int>(1);
    auto b = std::make_shared<int>(2);
    s.Push(a);
    s.Push(b);
    // Depth 0 is the top. Depth 2, equal to the count, gives an empty pointer, as does Pop on an
    // empty stack.
    EXPECT_EQ(s.Item(0), b);
    EXPECT_EQ(s.Item(1), a);
    EXPECT_FALSE(s.Item(2));
    EXPECT_EQ(s.Count(), 2);
    EXPECT_EQ(s.Pop(), b);
    EXPECT_EQ(s.Pop(), a);
    EXPECT_FALSE(s.Pop());
    s.Push(a);
    s.Clear();
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.Count(), 0);
}

} // namespace
