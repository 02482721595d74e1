/*
 * Parses HTML fragments by assigning them to an element's innerHTML and checks the tree that
 * results. Each case pairs a markup string with two expected strings, one listing the state of its
 * INPUT elements and one giving the innerText. A fresh document serves each case, so no parse sees
 * another's nodes. A separate test looks at inline style, which those two strings do not show.
 */
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlFragmentParser.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace qrx::html;

namespace {

// Summary of the parsed inputs: id:name:value:checked per INPUT, in order.
QString inputs(HtmlElement* root)
{
    QStringList out;
    // Each INPUT gives five fields, the type standing between name and value. An absent name
    // leaves an empty field, as in "w::checkbox:on:0". The multi-argument arg() substitutes in one
    // pass, so a percent sign inside a value is not expanded again.
    for (HtmlElement* e : root->getElementsByTagName(QStringLiteral("INPUT")))
        out << QStringLiteral("%1:%2:%3:%4:%5")
                   .arg(e->id(), e->name(), e->type(), e->value(),
                        e->checked() ? QStringLiteral("1") : QStringLiteral("0"));
    return out.join(QLatin1Char(' '));
}

struct ParseCase
{
    const char* name;
    const char* markup;
    const char* inputs;
    const char* text; // innerText
};
// Found by GoogleTest through argument-dependent lookup, so a failing case is reported by its
// name.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class FragmentParser : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(FragmentParser, choiceBoxMarkup)
{
    HtmlDocument doc;
    auto box = doc.createElement(QStringLiteral("DIV"));
    doc.body()->appendChild(box);
    box->setInnerHTML(QString::fromUtf8(GetParam().markup));
    EXPECT_EQ(inputs(box), QString::fromUtf8(GetParam().inputs));
    EXPECT_EQ(box->innerText(), QString::fromUtf8(GetParam().text));
}

// BR and DIV boundaries show up in innerText as newlines, while the space after an INPUT is kept.
// A checkbox without a value reads "on" and an INPUT without a type reads "text". In value=v/> the
// slash closes the tag and is not part of the value. &#65; and &#x42; become A and B, but the
// unknown &bogus; and a lone ampersand stay as written.
INSTANTIATE_TEST_SUITE_P(
    Html, FragmentParser,
    ::testing::Values(
        ParseCase{"selfClosingAndBareBreaks",
                  "<INPUT id='seaLocC' checked='true' name='seaLoc' type='radio' value='C'/> Current Document"
                  "<BR/><INPUT id='seaLocS' name='seaLoc' type='radio' value='S'/> Selected Node"
                  "<BR/><INPUT id='seaLocA' name='seaLoc' type='radio' value='A'> All Opened Documents"
                  "<BR><INPUT id='seaLocF' name='seaLoc' type='radio' value='F'> Documents in Folders",
                  "seaLocC:seaLoc:radio:C:1 seaLocS:seaLoc:radio:S:0 seaLocA:seaLoc:radio:A:0 seaLocF:seaLoc:radio:F:0",
                  " Current Document\n Selected Node\n All Opened Documents\n Documents in Folders"},
        ParseCase{"checkedLastAttribute",
                  "<INPUT id='seaPatMthS' name='seaPatMth' type='radio' value='S' checked='true'/> Simple"
                  "<BR><INPUT id='seaPatMthX' name='seaPatMth' type='radio' value='X'> XPath",
                  "seaPatMthS:seaPatMth:radio:S:1 seaPatMthX:seaPatMth:radio:X:0", " Simple\n XPath"},
        ParseCase{"indentDivWithCheckBox",
                  "<INPUT id='t' name='g' type='radio' value='T' checked='true'> Text"
                  "<DIV style='margin-left:1em'><INPUT id='w' type='checkbox'/> Word</DIV>"
                  "<INPUT id='r' name='g' type='radio' value='R'> Regular Expression",
                  "t:g:radio:T:1 w::checkbox:on:0 r:g:radio:R:0", " Text\n Word\n Regular Expression"},
        ParseCase{"unquotedAndDoubleQuoted", "<INPUT id=a type=checkbox checked><INPUT id=\"b\" value=\"x y\"/>",
                  "a::checkbox:on:1 b::text:x y:0", ""},
        ParseCase{"unquotedValueBeforeSlash", "<INPUT id=a value=v/>", "a::text:v:0", ""},
        ParseCase{"entities", "<SPAN title='&quot;q&quot;'>a &amp; b &lt;c&gt; &#65;&#x42;&nbsp;&bogus; &</SPAN>", "",
                  "a & b <c> AB\u00a0&bogus; &"},
        ParseCase{"commentsDroppedStrayEndIgnored", "x<!-- note -->y</B>z", "", "xyz"},
        ParseCase{"unclosedElementsCloseAtEnd", "<DIV>a<SPAN>b", "", "ab"},
        ParseCase{"lessThanNotATag", "a < b", "", "a < b"}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST(HtmlFragmentParser, indentDivGetsItsMarginAsStyle)
{
    HtmlDocument doc;
    auto box = doc.createElement(QStringLiteral("DIV"));
    box->setInnerHTML(QStringLiteral("<DIV style='margin-left:1em'><INPUT id='w' type='checkbox'/> Word</DIV>"));
    auto* indent = static_cast<HtmlElement*>(box->firstChild());
    // Stops the test before a null child is dereferenced.
    ASSERT_NE(indent, nullptr);
    EXPECT_EQ(indent->style().marginLeft(), QStringLiteral("1em"));
    // The parser moves the style attribute into the style object, so it must not also remain as a
    // plain attribute.
    EXPECT_FALSE(indent->hasAttribute(QStringLiteral("style")));
}

} // namespace
