/*
 * Checks the text rules of XmlTools against tables of input and expected answer: qualified and
 * plain names, the character classes those names are built from, the characters of encoding names
 * and version numbers, and the texts allowed in comments and CDATA sections. Every function is
 * called on the class itself, without a document or shared state, so the tests do not depend on
 * one another or on their order. Failure messages carry the text or the code in hex, since many
 * rows look alike when printed.
 */
#include "XmlToolsTestSupport.h"

using namespace xmltools_test;

TEST(XmlToolsNames, QualifiedNames)
{
    struct Row
    {
        QString text;
        bool valid;
        // Independent of validity: "a:" and "a:b:c" report a prefix although they are refused,
        // while ":a" reports none because nothing stands before its colon.
        bool hasPrefix;
    };
    const Row rows[] = {
        {"a", true, false},
        {"a:b", true, true},
        {"xml:lang", true, true},
        {":a", false, false},
        {"a:", false, true},
        {"a:b:c", false, true},
        {"1a", false, false},
        {"_a", true, false},
        {"a-b.c", true, false},
        {"", false, false},
        {"a\u00b7b", true, false}, // an extender inside
        {"\u00b7a", false, false}, // but not first
        {"\u0132x", true, false},  // the coarse letter table holds U+0132
        {"\u0300x", false, false}, // a combining character cannot start
        {"x\u0300", true, false},  // but may follow
        {"-x", false, false},
        {"x y", false, false},
        {"a:1b", false, true},
        {"\u4e00\u3007", true, false},                         // ideographs
        {QString::fromUtf8("\xF0\x90\x80\x80"), false, false}, // surrogates belong to no class
    };
    for (const Row& r : rows) {
        // Starting from the opposite of the expected value proves that ParseQName writes the
        // result for each row, refused names included.
        bool hasPrefix = !r.hasPrefix;
        EXPECT_EQ(XmlTools::ParseQName(r.text, hasPrefix), r.valid) << S(r.text);
        EXPECT_EQ(hasPrefix, r.hasPrefix) << S(r.text);
        EXPECT_EQ(XmlTools::IsQName(r.text), r.valid) << S(r.text);
    }
}

TEST(XmlToolsNames, PlainNamesAllowColons)
{
    // Here a colon is an ordinary name character that may come first or repeat, so ":a" and
    // "a:b:c" pass, though both fail as qualified names.
    for (const char* ok : {"a", ":a", "a:b:c", "_", "a.-1"})
        EXPECT_TRUE(XmlTools::IsName(ok)) << ok;
    for (const char* bad : {"", "1a", "-a", "a b", ".a"})
        EXPECT_FALSE(XmlTools::IsName(bad)) << bad;
}

TEST(XmlToolsNames, CharacterClassesAtTheirEdges)
{
    struct Row
    {
        // An int rather than a 16-bit character, so that -1 and 0x10000 can be asked about; both
        // must belong to no class.
        int code;
        bool letter, combining, digit, extender;
    };
    // Several rows come in neighbouring pairs that pin the end of a range: 0x02C1 is a letter and
    // 0x02C2 is not, 0x0361 combines and 0x0362 does not, 0xD7A3 is a letter and 0xD7A4 is not.
    const Row rows[] = {
        {0x0041, true, false, false, false},   {0x0040, false, false, false, false},
        {0x00D7, false, false, false, false},  {0x00F7, false, false, false, false},
        {0x02C1, true, false, false, false},   {0x02C2, false, false, false, false},
        {0x0387, false, false, false, true},   {0x0300, false, true, false, false},
        {0x0361, false, true, false, false},   {0x0362, false, false, false, false},
        {0x0660, false, false, true, false},   {0x0F29, false, false, true, false},
        {0x0E46, false, false, false, true},   {0x0E45, true, false, false, false},
        {0x3007, true, false, false, false},   {0x3021, true, false, false, false},
        {0x302A, false, true, false, false},   {0xD7A3, true, false, false, false},
        {0xD7A4, false, false, false, false},  {0xD800, false, false, false, false},
        {0xFFFF, false, false, false, false},  {-1, false, false, false, false},
        {0x10000, false, false, false, false},
    };
    // Each code is put to all four functions, so one that slips into a second class is noticed
    // too.
    for (const Row& r : rows) {
        EXPECT_EQ(XmlTools::IsLetter(r.code), r.letter) << std::hex << r.code;
        EXPECT_EQ(XmlTools::IsCombiningChar(r.code), r.combining) << std::hex << r.code;
        EXPECT_EQ(XmlTools::IsDigit(r.code), r.digit) << std::hex << r.code;
        EXPECT_EQ(XmlTools::IsExtender(r.code), r.extender) << std::hex << r.code;
    }
}

TEST(XmlToolsNames, EncodingNameAndVersionCharacters)
{
    for (char c : {'-', '.', '_', 'a', 'Z', '0'}) {
        EXPECT_TRUE(XmlTools::IsEncNameChar(c)) << c;
        EXPECT_TRUE(XmlTools::IsVersionNumChar(c)) << c;
    }
    // Among the characters tried here, the colon is the one on which the two functions differ.
    EXPECT_FALSE(XmlTools::IsEncNameChar(':'));
    EXPECT_TRUE(XmlTools::IsVersionNumChar(':'));
    // 0x0660 is a digit for names, as the test above shows, but does not count as one here.
    for (int c : {0xE9, int(' '), int('/'), 0x0660}) {
        EXPECT_FALSE(XmlTools::IsEncNameChar(c)) << c;
        EXPECT_FALSE(XmlTools::IsVersionNumChar(c)) << c;
    }
}

TEST(XmlToolsTexts, CommentTexts)
{
    struct Row
    {
        QString text;
        bool valid;
    };
    // The rule works line by line and is stricter than XML itself, which would accept a comment
    // that starts with a single hyphen. U+2028 ends a line too, so the hyphen before it is
    // refused.
    const Row rows[] = {
        {"", true},
        {"a-b", true},
        {"a--b", false},
        {"-a", false},
        {"a-", false},
        {"-", false},
        {"line one\nline-two", true},
        {"fine\nbad--here", false}, // every line is checked
        {"bad--here\nfine", false},
        {"ends-\nnext", false}, // a line that ends with "-"
        {"ends-\r\nnext", false},
        {"fine\n-starts", false},
        {"a-\u2028b", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(XmlTools::IsValidCommentText(r.text), r.valid) << S(r.text);
}

TEST(XmlToolsTexts, CDataTextsAndGreaterThan)
{
    // Only the unbroken run "]]>" is refused; two brackets alone, or with a space before the ">",
    // may stay.
    EXPECT_TRUE(XmlTools::IsValidCDataText("a]]b"));
    EXPECT_TRUE(XmlTools::IsValidCDataText("]] >"));
    EXPECT_FALSE(XmlTools::IsValidCDataText("x]]>"));
    EXPECT_FALSE(XmlTools::IsValidCDataText("line\n]]>y"));

    // The text is changed in place. Each ">" is replaced, both of a pair included, while "<" is
    // left alone.
    QString text = "a>b>>c<";
    EXPECT_TRUE(XmlTools::EscapeGreaterThan(text));
    EXPECT_EQ(text, "a&gt;b&gt;&gt;c<");
}
