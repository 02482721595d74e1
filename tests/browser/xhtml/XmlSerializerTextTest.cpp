#include "SerializerTestSupport.h"

using namespace sertest;

namespace {

struct Case
{
    const char* name;
    const char* xml; // the children of the document element are written
    qint32 width;    // 0 and below: no word wrap
    const char16_t* expected;
};

QString PlainText(const QString& xml, qint32 width, bool lineEnd = true, const QString& ulMarker = QString())
{
    const DomDocument doc = Parse(xml);
    return Write(doc.documentElement(), [&](XmlSerializerCompact& s) {
        s.SetPlainText(true);
        s.SetAddLineEnd(lineEnd);
        s.SetWordWrap(width >= 0);
        s.SetWordWrapChr(width);
        s.SetElementUlMarker(ulMarker);
    });
}

void RunCases(const Case* begin, const Case* end)
{
    for (const Case* c = begin; c != end; ++c)
        EXPECT_EQ(PlainText(QString::fromUtf8(c->xml), c->width), QString::fromUtf16(c->expected)) << c->name;
}

constexpr qint32 kFlat = -1;

// Flat text: the text of the nodes, line ends after break elements, tabs
// between table cells.
TEST(XmlSerializerPlainText, Flat)
{
    const Case cases[] = {
        {"paragraphs end their lines", "<b><p>one</p><p>two</p></b>", kFlat, u"one\r\ntwo\r\n"},
        {"childless br", "<b>a<br/>b</b>", kFlat, u"a\r\nb"},
        {"inline elements run on", "<b><span>a</span><i>b</i></b>", kFlat, u"ab"},
        {"no escaping, bare line feeds", "<b>a &lt; &amp;\nb</b>", kFlat, u"a < &\nb"},
        {"CDATA as text", "<b><![CDATA[<x>]]></b>", kFlat, u"<x>"},
        {"comments and PIs vanish", "<b>a<!--c--><?p d?>b</b>", kFlat, u"ab"},
        {"cells tab-separated", "<t><tr><td>a</td><td>b</td><td>c</td></tr></t>", kFlat, u"a\tb\tc\r\n"},
        {"white space between cells kept, last cell tabbed", "<t><tr><td>a</td> <td>b</td>\n</tr></t>", kFlat,
         u"a\t b\t\n\r\n"},
        {"colspan tabs", "<t><tr><td colspan='2'>a</td><td>b</td></tr></t>", kFlat, u"a\t\tb\r\n"},
        {"colspan 0 no tab", "<t><tr><td colspan='0'>a</td><td>b</td></tr></t>", kFlat, u"ab\r\n"},
        {"colspan not a number", "<t><tr><th colspan='x'>a</th><td>b</td></tr></t>", kFlat, u"a\tb\r\n"},
    };
    // A hostile colspan gives no more tabs than the columns HTML lays out.
    const QString wide = PlainText(QStringLiteral("<t><tr><td colspan='2147483647'>a</td><td>b</td></tr></t>"), kFlat);
    EXPECT_EQ(wide, QStringLiteral("a") + QString(XmlSerializerCompact::kMaxColSpan, QLatin1Char('\t'))
                        + QStringLiteral("b\r\n"));
    RunCases(std::begin(cases), std::end(cases));
    EXPECT_EQ(PlainText(QStringLiteral("<b><p>one</p><br/>two</b>"), kFlat, false), QStringLiteral("onetwo"));
}

// Word wrap of running text at a width.
TEST(XmlSerializerPlainText, WrapWidths)
{
    const Case cases[] = {
        {"the overflowing word moves, the blank is dropped", "<b>hello world</b>", 10, u"hello\r\nworld\r\n"},
        {"fits exactly", "<b>abcd efghi</b>", 10, u"abcd efghi\r\n"},
        {"a long word is cut at the width", "<b>abcdefghijklmnopqrstuvwxy</b>", 10,
         u"abcdefghij\r\nklmnopqrst\r\nuvwxy\r\n"},
        {"leading blank dropped, trailing run too", "<b>  ab  </b>", 10, u"ab\r\n"},
        {"line feeds end lines", "<b>ab\ncd</b>", 10, u"ab\r\ncd\r\n"},
        {"a closing character counts on its new line", "<b>a (bc) d</b>", 5, u"a\r\n(bc)\r\nd\r\n"},
        {"pieces of several text nodes wrap as one", "<b>hello <i>big</i> world</b>", 10, u"hello big\r\nworld\r\n"},
        {"width 0: one character a line", "<b><p>ab</p></b>", 0, u"\r\na\r\nb\r\n"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

// Full-width characters take two columns; what may not begin or end a line.
TEST(XmlSerializerPlainText, EastAsianText)
{
    const Case cases[] = {
        {"five full-width characters a line", "<b>\u3042\u3044\u3046\u3048\u304A\u304B\u304D\u304F\u3051\u3053</b>", 10,
         u"\u3042\u3044\u3046\u3048\u304A\r\n\u304B\u304D\u304F\u3051\u3053\r\n"},
        {"a full stop takes the character before it along", "<b>\u3042\u3044\u3046\u3048\u304A\u3002</b>", 10,
         u"\u3042\u3044\u3046\u3048\r\n\u304A\u3002\r\n"},
        {"an opening bracket goes with what follows", "<b>\u3042\u3044\u3046\u3048\u300C\u304A\u300D</b>", 10,
         u"\u3042\u3044\u3046\u3048\r\n\u300C\u304A\u300D\r\n"},
        {"half-width katakana are narrow", "<b>\uFF71\uFF72\uFF73\uFF74\uFF75\uFF76</b>", 5,
         u"\uFF71\uFF72\uFF73\uFF74\uFF75\r\n\uFF76\r\n"},
        {"mixed: a Latin word stays whole", "<b>\u3042\u3044\u3046 hello</b>", 10, u"\u3042\u3044\u3046\r\nhello\r\n"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

// Lists, quotations, rules and the blank lines between blocks.
TEST(XmlSerializerPlainText, Blocks)
{
    const Case cases[] = {
        {"ordered list markers take four columns", "<b><ol><li>one</li><li>two</li><li>three</li></ol></b>", 20,
         u"1.  one\r\n2.  two\r\n3.  three\r\n\r\n"},
        {"continuation lines align with the item text", "<b><ol><li>aaaa bbbb cccc</li></ol></b>", 12,
         u"1.  aaaa\r\n    bbbb\r\n    cccc\r\n\r\n"},
        {"only li children are items", "<b><ol>x<li>a</li><p>p</p><li>b</li></ol></b>", 20, u"1.  a\r\n2.  b\r\n\r\n"},
        {"blanks after the indentation stay", "<b><ol><li>a\n  b</li></ol></b>", 20, u"1.  a\r\n      b\r\n\r\n"},
        {"item ending in blanks that overflow", "<b><ol><li>abcdef   </li></ol></b>", 10, u"1.  abcdef\r\n    \r\n"},
        {"nested lists", "<b><ul><li>a<ul><li>b</li></ul></li></ul></b>", 20, u"-   a\r\n    -   b\r\n\r\n"},
        {"quotation indented", "<b><p>x</p><blockquote>quoted text</blockquote></b>", 10,
         u"x\r\n\r\n    quoted\r\n    text\r\n\r\n"},
        {"rule fills the width with its indentation", "<b><p>x</p><blockquote><hr/></blockquote></b>", 20,
         u"x\r\n\r\n    ----------------\r\n\r\n"},
        {"two paragraph breaks make one empty line", "<b><p>text</p><p/><p/>more</b>", 20, u"text\r\n\r\nmore\r\n"},
        {"no break before anything is written", "<b><p/><p>x</p></b>", 20, u"x\r\n"},
    };
    RunCases(std::begin(cases), std::end(cases));
    // A hostile width: the rule is as wide as a line can be, not gigabytes.
    const QString rule = PlainText(QStringLiteral("<b><hr/></b>"), 2147483647);
    EXPECT_EQ(rule, QString(XmlSerializerCompact::kMaxWordWrapChr, QLatin1Char('-')) + QStringLiteral("\r\n"));
}

TEST(XmlSerializerPlainText, UlMarkersByDepth)
{
    const QString xml =
        QStringLiteral("<b><ul><li>a<ul><li>b<ul><li>c<ul><li>d</li></ul></li></ul></li></ul></li></ul></b>");
    const struct
    {
        const char16_t* markers;
        const char16_t* expected;
    } cases[] = {
        {u"", u"-   a\r\n    -   b\r\n        -   c\r\n            -   d\r\n\r\n"},
        // A full-width bullet is followed by two blanks, a half-width one by three;
        // the second level takes the second, deeper levels the last.
        {u"\u25CF*+", u"\u25CF  a\r\n    *   b\r\n        +   c\r\n            +   d\r\n\r\n"},
        // A bullet outside the basic plane is one character, never half a pair.
        {u"\U0001F600*", u"\U0001F600  a\r\n    *   b\r\n        *   c\r\n            *   d\r\n\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlainText(xml, 40, true, QString::fromUtf16(c.markers)), QString::fromUtf16(c.expected));
}

// Tables in wrapped text: each row on its own line, cells separated.
TEST(XmlSerializerPlainText, WrappedTablesKeepTheirText)
{
    const QString xml = QStringLiteral("<b><p>before</p><table>\n <tr>\n  <th>Name</th>\n  <th>Age</th>\n </tr>\n"
                                       " <tbody><tr><td>Ann</td><td>7</td></tr></tbody>\n</table>after</b>");
    EXPECT_EQ(PlainText(xml, 40), QStringLiteral("before\r\n\r\nName | Age\r\nAnn | 7\r\n\r\nafter\r\n"));
    // Rows end their lines even without line ends after break elements.
    EXPECT_EQ(
        PlainText(QStringLiteral("<b><table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table></b>"), 40, false),
        QStringLiteral("a | b\r\nc\r\n\r\n"));
}

} // namespace
