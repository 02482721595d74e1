/*
 * The tables pair an expression with the result or error offset it must give, as plain data
 * without any evaluation. Selection rows start from a context node of the example document, value
 * rows compare the result as a string, and error rows give the place where an expression is
 * rejected. Results depend on the document's exact shape, so a change to it means checking the
 * rows again.
 */
#pragma once

// Tables of expressions with hand-checked results on one small document, shared by the runs on
// libxml2's tree and on our own tree.

#include <QString>
#include <QStringList>

namespace qrx::xml::xpath::test {

// Elements carry their label in "n"; results are written as labels, "@name" for attributes,
// 'text' for text nodes and "/" for the root.
inline const char* examplesDocument()
{
    // No white space stands between the tags, because it would become text nodes and change
    // results for node() and text(). Each element needs its own "n" value, or a label would no
    // longer identify one node. The type attributes are spread unevenly on purpose: in c2, p7
    // lacks one, so filtering before or after counting gives different answers.
    return "<doc n=\"doc\">"
           "<chapter n=\"c1\"><title n=\"t1\">Introduction</title><para n=\"p1\" type=\"warning\">one</para>"
           "<para n=\"p2\">two</para></chapter>"
           "<appendix n=\"x1\"><para n=\"p3\" type=\"warning\">three</para></appendix>"
           "<chapter n=\"c2\" lang=\"en\"><title n=\"t2\">Body</title><section n=\"s1\"><para n=\"p4\">four</para>"
           "</section><section n=\"s2\"><olist n=\"o1\"><item n=\"i1\">a</item><item n=\"i2\">b</item></olist>"
           "</section><para n=\"p5\" type=\"warning\">five</para><para n=\"p6\" type=\"warning\">six</para>"
           "<para n=\"p7\">seven</para><para n=\"p8\" type=\"warning\">eight</para>"
           "<para n=\"p9\" type=\"warning\">nine</para><para n=\"p10\" type=\"warning\">ten</para></chapter>"
           "<employee n=\"e1\" secretary=\"s\" assistant=\"a\"/><employee n=\"e2\" secretary=\"s\"/>"
           "</doc>";
}

// Predicates apply in order. From c2, para[@type="warning"][5] first keeps p5 p6 p8 p9 p10 and
// then takes the fifth, p10. para[5][@type="warning"] takes the fifth para, p9, and then tests its
// type. Likewise //para[1] takes the first para under each parent, giving p1 p3 p4 p5, while
// (//para)[1] takes the first of them all, p1.
struct SelectRow
{
    // It may select several nodes; the expected result belongs to the first in document order.
    // "//title[1]" matches t1 and t2, one per chapter, and its row expects the text of t1.
    const char* context; // an XPath from the document to the context node
    // An expression that starts with "/" ignores the position of the context node:
    // "/descendant::para" from i1 still finds all ten paras.
    const char* expr;
    // Listed in document order even for reverse axes, so ancestor::* from the lang attribute gives
    // "doc c2". Positions within a reverse axis still count outwards: preceding::para[1] from o1
    // is p4 and [last()] is p1. An empty string means that nothing is selected.
    const char* expected; // labels separated by spaces
};

// The location path examples of the XPath 1.0 recommendation, unabbreviated and abbreviated.
inline const SelectRow kRecommendationExamples[] = {
    {"/doc/chapter[2]", "child::para", "p5 p6 p7 p8 p9 p10"},
    {"/doc/chapter[2]", "child::*", "t2 s1 s2 p5 p6 p7 p8 p9 p10"},
    {"//title[1]", "child::text()", "'Introduction'"},
    {"/doc/chapter[1]/title", "child::node()", "'Introduction'"},
    {"/doc/chapter[2]", "attribute::lang", "@lang"},
    {"/doc/chapter[2]", "attribute::*", "@n @lang"},
    {"/doc/chapter[2]", "descendant::para", "p4 p5 p6 p7 p8 p9 p10"},
    {"//para[@n='p4']", "ancestor::chapter", "c2"},
    {"//section[1]", "ancestor-or-self::section", "s1"},
    {"//para[@n='p5']", "descendant-or-self::para", "p5"},
    {"/doc/chapter[2]", "self::para", ""},
    {"//para[@n='p5']", "self::para", "p5"},
    {"/doc", "child::chapter/descendant::para", "p1 p2 p4 p5 p6 p7 p8 p9 p10"},
    {"/doc", "child::*/child::para", "p1 p2 p3 p5 p6 p7 p8 p9 p10"},
    {"//item[1]", "/", "/"},
    {"//item[1]", "/descendant::para", "p1 p2 p3 p4 p5 p6 p7 p8 p9 p10"},
    {"/", "/descendant::olist/child::item", "i1 i2"},
    {"/doc/chapter[2]", "child::para[position()=1]", "p5"},
    {"/doc/chapter[2]", "child::para[position()=last()]", "p10"},
    {"/doc/chapter[2]", "child::para[position()=last()-1]", "p9"},
    {"/doc/chapter[2]", "child::para[position()>1]", "p6 p7 p8 p9 p10"},
    {"/doc/chapter[1]", "following-sibling::chapter[position()=1]", "c2"},
    {"/doc/appendix", "preceding-sibling::chapter[position()=1]", "c1"},
    {"//employee[1]", "preceding-sibling::chapter[position()=1]", "c2"},
    {"/", "/descendant::para[position()=5]", "p5"},
    {"/", "/child::doc/child::chapter[position()=2]/child::section[position()=2]", "s2"},
    {"/doc/chapter[2]", "child::para[attribute::type=\"warning\"]", "p5 p6 p8 p9 p10"},
    {"/doc/chapter[2]", "child::para[attribute::type='warning'][position()=5]", "p10"},
    {"/doc/chapter[2]", "child::para[position()=5][attribute::type=\"warning\"]", "p9"},
    {"/doc", "child::chapter[child::title='Introduction']", "c1"},
    {"/doc", "child::chapter[child::title]", "c1 c2"},
    {"/doc", "child::*[self::chapter or self::appendix]", "c1 x1 c2"},
    {"/doc", "child::*[self::chapter or self::appendix][position()=last()]", "c2"},
    // abbreviated syntax
    {"/doc/chapter[2]", "para", "p5 p6 p7 p8 p9 p10"},
    {"/doc/chapter[2]", "@*", "@n @lang"},
    {"/doc/chapter[2]", "para[1]", "p5"},
    {"/doc/chapter[2]", "para[last()]", "p10"},
    {"/doc", "*/para", "p1 p2 p3 p5 p6 p7 p8 p9 p10"},
    {"/", "/doc/chapter[2]/section[2]", "s2"},
    {"/doc", "chapter//para", "p1 p2 p4 p5 p6 p7 p8 p9 p10"},
    {"//item[2]", "//para[1]", "p1 p3 p4 p5"},
    {"//item[2]", "(//para)[1]", "p1"},
    {"//item[2]", "(//para)[last()]", "p10"},
    {"/", "//olist/item", "i1 i2"},
    {"/doc/chapter[2]", ".", "c2"},
    {"/doc/chapter[2]", ".//para", "p4 p5 p6 p7 p8 p9 p10"},
    {"//para[@n='p4']", "..", "s1"},
    {"//section[1]", "../@lang", "@lang"},
    {"/doc/chapter[2]", "para[@type=\"warning\"][5]", "p10"},
    {"/doc/chapter[2]", "para[5][@type=\"warning\"]", "p9"},
    {"/doc", "chapter[title=\"Introduction\"]", "c1"},
    {"/doc", "employee[@secretary and @assistant]", "e1"},
    // reverse axes count positions from the context outwards
    {"//olist", "preceding::para[1]", "p4"},
    {"//olist", "preceding::para[last()]", "p1"},
    {"//section[1]", "following::para[1]", "p5"},
    {"//item[1]", "ancestor::*[1]", "o1"},
    {"//item[1]", "ancestor::*[last()]", "doc"},
    {"//item[1]", "ancestor-or-self::*[2]", "o1"},
    // an attribute's following axis includes its owner's descendants (libxml2 leaves them out)
    {"/doc/chapter[2]/@lang", "following::title", "t2"},
    {"/doc/chapter[2]/@lang", "preceding::title", "t1"},
    {"/doc/chapter[2]/@lang", "..", "c2"},
    {"/doc/chapter[2]/@lang", "ancestor::*", "doc c2"},
    {"/doc/chapter[2]/@lang", "following-sibling::node() | preceding-sibling::node() | child::node()", ""},
    // unions come back in document order, without duplicates
    {"/", "//item | //title | //item[1]", "t1 t2 i1 i2"},
    {"/", "//para[@n='p9'] | /doc/chapter[1]", "c1 p9"},
};

// Some rows show a value through another operation. string() writes negative zero as "0", so its
// sign only becomes visible in a division, as in "1 div round(-0.4)", which gives -Infinity.
// Comparisons with a node-set are true if one node fits, which is why both = 'three' and !=
// 'three' hold for //para.
struct ValueRow
{
    // substring() rounds its numbers first: for 1.5 and 2.6 it keeps positions from 2 up to but
    // not including 2 + 3 = 5, giving "234". With -Infinity and Infinity the end is NaN, no
    // position compares below it, and the result is empty. Two literals are split after their last
    // hex escape because a following "a" or "b" would be read as another hex digit. Their
    // four-byte UTF-8 sequence counts as one character, so the length with "a" is 2.
    const char* expr;
    // Numbers appear with at most 15 significant digits and without an exponent: 0.1 + 0.2 gives
    // "0.3" although the binary sum lies slightly above it, and a million squared is written out
    // in full. A node-set gives the text of its first node, so string(//para) is "one".
    const char* expected; // string() of the result
};

// Number, string and boolean rules; no node needed beyond the example document.
inline const ValueRow kValueRules[] = {
    {"1 div 0", "Infinity"},
    {"-1 div 0", "-Infinity"},
    {"0 div 0", "NaN"},
    {"1 div -0", "-Infinity"},
    {"-0", "0"},
    {"0.1 + 0.2", "0.3"},
    {"1 div 3", "0.333333333333333"},
    {"2 div 3", "0.666666666666667"},
    {"100 div 8", "12.5"},
    {"-7.25", "-7.25"},
    {"1000000 * 1000000", "1000000000000"},
    {"5 mod 2", "1"},
    {"5 mod -2", "1"},
    {"-5 mod 2", "-1"},
    {"-5 mod -2", "-1"},
    {"round(2.5)", "3"},
    {"round(-2.5)", "-2"},
    {"1 div round(-0.4)", "-Infinity"},
    {"round(0 div 0)", "NaN"},
    {"floor(-1.5)", "-2"},
    {"ceiling(-1.5)", "-1"},
    {"number(' 12 ')", "12"},
    {"number('.5')", "0.5"},
    {"number('5.')", "5"},
    {"number('-')", "NaN"},
    {"number('1e3')", "NaN"},
    {"number('+1')", "NaN"},
    {"number('')", "NaN"},
    {"number(true())", "1"},
    {"string(1 = 1)", "true"},
    {"substring('12345', 1.5, 2.6)", "234"},
    {"substring('12345', 0, 3)", "12"},
    {"substring('12345', 0 div 0, 3)", ""},
    {"substring('12345', 1, 0 div 0)", ""},
    {"substring('12345', -42, 1 div 0)", "12345"},
    {"substring('12345', -1 div 0, 1 div 0)", ""},
    {"substring('12345', 2)", "2345"},
    {"substring-before('1999/04/01', '/')", "1999"},
    {"substring-after('1999/04/01', '/')", "04/01"},
    {"substring-after('abc', '')", "abc"},
    {"translate('bar', 'abc', 'ABC')", "BAr"},
    {"translate('--aaa--', 'abc-', 'ABC')", "AAA"},
    {"normalize-space('  a \t\n b  ')", "a b"},
    {"string-length('\xF0\x9D\x84\x9E"
     "a')",
     "2"},
    {"substring('\xF0\x9D\x84\x9E"
     "ab', 2)",
     "ab"},
    {"concat('a', 1, true())", "a1true"},
    {"boolean('')", "false"},
    {"boolean('0')", "true"},
    {"boolean(0 div 0)", "false"},
    {"'2' < '10'", "true"},
    {"1 = '1.0'", "true"},
    {"true() = 'x'", "true"},
    {"'abc' = 'ABC'", "false"},
    {"//para = 'three'", "true"},
    {"//para != 'three'", "true"},
    {"//title = //para", "false"},
    {"//item < 1", "false"},
    {"count(//para[@type]) > count(//employee)", "true"},
    {"count(//para) = 10", "true"},
    {"sum(//employee/@n)", "NaN"},
    {"string(//para)", "one"},
    {"name(//chapter[2]/@lang)", "lang"},
    {"local-name(/)", ""},
    {"string(/doc/chapter[2]/title)", "Body"},
    {"string(/doc/chapter[2]/section)", "four"},
};

// The rows go beyond the grammar: unknown functions and axes, wrong argument counts, a wrong
// argument type, variables and an undeclared prefix are expected to fail as well.
struct ErrorRow
{
    const char* expr;
    // When the input ends too early, this is its length, as in "1 +" with 3. A bad function call
    // is reported at the start of the function name and an unclosed literal at its opening quote,
    // so both "count(1)" and "'abc" give 0.
    int position; // 0-based offset the error names
};

// "x | p:a" is only an error while the prefix p is unbound, so a run over this table must not
// declare it. Offset 4 is where that name starts. In "1 = = 2" the offset is also 4, the second
// "=", where an operand was due.
inline const ErrorRow kSyntaxErrors[] = {
    {"", 0},         {"//", 2},      {"/a[", 3}, {"a[]", 2},   {"a[1", 3},         {"foo()", 0}, {"x | p:a", 4},
    {"$x", 0},       {"1 +", 3},     {"a/", 2},  {"@", 1},     {"a b", 2},         {"'abc", 0},  {"count(1)", 0},
    {"bogus::a", 0}, {"child::", 7}, {"a!b", 1}, {"..[1]", 2}, {"concat('a')", 0}, {"not()", 0}, {"a:", 1},
    {"1 = = 2", 4},  {"(1", 2},      {"#", 0},
};

} // namespace qrx::xml::xpath::test
