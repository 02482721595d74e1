// The HTML tokenizer on crafted markup: names and attributes, references,
// scripts, implied end tags, empty elements, nesting problems, markup
// declarations, prefixes and text that stops anywhere.
#include "XhtmlTestSupport.h"

#include "browser/xhtml/XhtmlTokenizer.h"

#include <QRandomGenerator>
#include <QXmlStreamReader>

using namespace xhtml_test;
using namespace Qt::StringLiterals;

namespace {

// What one run of the tokenizer leaves behind: the tree it built, written out again as markup, and
// its verdict on the input.
struct Tokenized
{
    QString xml;
    // False after problems such as a stray end tag or an element prefix bound to nothing. Much
    // else is put right without clearing it: unclosed elements, implied end tags, unknown
    // references and dropped attributes all leave it true.
    bool status = true;
};

struct Case
{
    const char* what;
    QString html;
    QString xml;
    // Rows that leave this out expect true, so they also assert that the tokenizer reports no
    // problem for their markup.
    bool status = true;
};

// Every call of Tokenize builds a new document and a new tokenizer, so no open element or prefix
// passes from one row of a table to the next. Only tools is shared by the rows of a test.
class XhtmlTokenizerTest : public ::testing::Test
{
protected:
    // Tokenizes into an element of the XHTML namespace and gives its content.
    Tokenized Tokenize(const QString& html)
    {
        // The r element is the top of the tree for the tokenizer. Being in the XHTML namespace, it
        // gives the content the setting of a page, and InnerXml later strips that namespace's
        // declaration from the output.
        DomDocument dom = Parse(tools, QStringLiteral("<r xmlns=\"http://www.w3.org/1999/xhtml\"/>"));
        bool status = true;
        // The tokenizer reports through the status variable passed here, so status and tree are
        // read only after Run has returned.
        XhtmlTokenizer(tools, status).Run(html, dom.documentElement());
        return {InnerXml(dom.documentElement()), status};
    }

    void RunTable(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            // Both checks are EXPECT, so one failing row does not hide the rows after it; the
            // row's description tells them apart.
            const Tokenized result = Tokenize(c.html);
            EXPECT_EQ(result.xml, c.xml) << c.what;
            EXPECT_EQ(result.status, c.status) << c.what;
        }
    }

    XmlTools tools;
};

} // namespace

// The rows show where each part of a tag ends. A bare name stops at a blank, '/' or '>', but an
// unquoted value stops only at a blank or '>', so class=a/b stays whole. A name without '=' gets
// the value "true", while '=' with nothing after it gives an empty value.
TEST_F(XhtmlTokenizerTest, NamesAndAttributes)
{
    // In a<b"c d=1>b</b> the whole start tag is dropped up to its '>', which leaves </b> with
    // nothing to close and makes the status false. <3d> is dropped just the same, but no end tag
    // follows it, so its status stays true.
    const std::vector<Case> cases = {
        {"upper case comes out in lower case", u"<P ALIGN=center>Hi</P>"_s, u"<p align=\"center\">Hi</p>"_s},
        {"unquoted values end at a blank or '>'",
         u"<TABLE cellPadding=3 width=100%><TBODY><TR><TD>x</TD></TR></TBODY></TABLE>"_s,
         u"<table cellpadding=\"3\" width=\"100%\"><tbody><tr><td>x</td></tr></tbody></table>"_s},
        {"an unquoted value keeps slashes", u"<div class=a/b id=c>x</div>"_s, u"<div class=\"a/b\" id=\"c\">x</div>"_s},
        {"bare attribute last before '>'", u"<td noWrap>x</td>"_s, u"<td nowrap=\"true\">x</td>"_s},
        {"bare attribute before another", u"<select><option selected value=1>a</option></select>"_s,
         u"<select><option selected=\"true\" value=\"1\">a</option></select>"_s},
        {"bare attribute before '/'", u"<input checked/>"_s, u"<input checked=\"true\"/>"_s},
        {"quotes of both kinds", u"<a href='x y' title=\"it's\">t</a>"_s, u"<a href=\"x y\" title=\"it's\">t</a>"_s},
        {"an equals sign and then '>' gives an empty value", u"<td nowrap=>x</td>"_s, u"<td nowrap=\"\">x</td>"_s},
        {"xmlns on an element without prefix is dropped", u"<div xmlns=\"urn:other\">x</div>"_s, u"<div>x</div>"_s},
        {"a prefix bound to nothing drops its attribute", u"<p o:title=\"t\" lang=en>x</p>"_s,
         u"<p lang=\"en\">x</p>"_s},
        {"a name that is no XML name is dropped", u"<p 1x=2 a-b=3>x</p>"_s, u"<p a-b=\"3\">x</p>"_s},
        {"the last of two equal names wins", u"<p a=1 a=2>x</p>"_s, u"<p a=\"2\">x</p>"_s},
        {"a tag whose name breaks makes nothing", u"a<b\"c d=1>b</b>"_s, u"ab"_s, false},
        {"a name that is no XML name makes nothing", u"x<3d>y"_s, u"xy"_s},
    };
    RunTable(cases);
}

// Numbers and names end differently. A number is complete at the first character that is no digit
// of its base, so &#65 needs no ';'. A name without ';' stays literal, even a known one such as
// &amp at the very end. Names also keep their case, unlike tag and attribute names.
TEST_F(XhtmlTokenizerTest, References)
{
    // Expected values are serialized markup, so a literal '&' reads &amp; there. 1114112 is
    // 0x110000, one past the last Unicode code point, and the 20-digit number is too large even
    // for 64 bits, so the value must not wrap round into a valid character. The raw characters are
    // written as separate literals because a \x escape takes in every hexadecimal digit after it:
    // \x0001 followed directly by b would be read as 0x1B.
    const std::vector<Case> cases = {
        {"nbsp", u"a&nbsp;b"_s, u"a\u00A0b"_s},
        {"every named reference of HTML, not only a few", u"&hellip;&eacute;&Omega;&rarr;"_s,
         u"\u2026\u00E9\u03A9\u2192"_s},
        {"two characters", u"&NotEqualTilde;"_s, u"\u2242\u0338"_s},
        {"beyond the Basic Multilingual Plane", u"&Afr;&#x1F600;&#128512;"_s, u"\U0001D504\U0001F600\U0001F600"_s},
        {"decimal and hexadecimal", u"&#65;&#x41;&#X41;"_s, u"AAA"_s},
        {"a reference ended by another character keeps it", u"&#65 b&#x42-c"_s, u"A bB-c"_s},
        {"hexadecimal without a digit stays literal", u"&#xg;"_s, u"&amp;#xg;"_s},
        {"no digit at all", u"&#;&#"_s, u"&amp;#;&amp;#"_s},
        {"an unknown name stays literal", u"&unknown; &;"_s, u"&amp;unknown; &amp;;"_s},
        {"a word and a blank", u"AT&T rocks"_s, u"AT&amp;T rocks"_s},
        {"the character ending a reference is read again", u"<p>AT&T</p>x"_s, u"<p>AT&amp;T</p>x"_s},
        {"names are compared exactly", u"&AMP;&Amp;"_s, u"&amp;&amp;Amp;"_s},
        {"characters XML cannot hold", u"&#0;&#x1;&#xD800;&#xFFFE;&#1114112;&#99999999999999999999;"_s,
         u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"_s},
        {"a reference at the very end", u"x &amp"_s, u"x &amp;amp"_s},
        {"a number at the very end", u"x &#65"_s, u"x A"_s},
        {"references in values", u"<a title=\"A&B\" href=\"?a=1&amp;b=2\" alt='&lt;'>x</a>"_s,
         u"<a title=\"A&amp;B\" href=\"?a=1&amp;b=2\" alt=\"&lt;\">x</a>"_s},
        {"a reference ends an unquoted value's word", u"<a title=x&amp;y>z</a>"_s, u"<a title=\"x&amp;y\">z</a>"_s},
        {"raw characters XML cannot hold",
         u"a\x0001"
         u"b\xDC00"
         u"c"_s,
         u"a\uFFFDb\uFFFDc"_s},
    };
    RunTable(cases);
}

// Inside a script only a comment and the script's own end tag are markup. The tokenizer has to
// look ahead to recognize either, so the rows that stop at '</scrip' and '<!-' check that a
// half-matched start comes out as text and is not lost.
TEST_F(XhtmlTokenizerTest, Scripts)
{
    // The escapes in the expected column come from the serializer. Script text x&amp;y stays
    // exactly that in the tree, and so is written as x&amp;amp;y.
    const std::vector<Case> cases = {
        {"'<' and '&' are text", u"<script>if (a<b && c) x();</script>"_s,
         u"<script>if (a&lt;b &amp;&amp; c) x();</script>"_s},
        {"the end tag in any case", u"<SCRIPT>a()</Script >b"_s, u"<script>a()</script>b"_s},
        {"a comment in a script is a comment child", u"<script><!-- x() //--></script>"_s,
         u"<script><!-- x() //--></script>"_s},
        {"text around the comment", u"<script>a<!--b-->c</script>"_s, u"<script>a<!--b-->c</script>"_s},
        {"'</scrip' at the very end", u"<script>a</scrip"_s, u"<script>a&lt;/scrip</script>"_s},
        {"'<!-' at the very end", u"<script>a<!-"_s, u"<script>a&lt;!-</script>"_s},
        {"no references in a script", u"<script>x&amp;y</script>"_s, u"<script>x&amp;amp;y</script>"_s},
    };
    RunTable(cases);
}

// A start tag can close elements that are still open. An li, cell or row looks upward for the
// list, row or row group it belongs in and closes what lies between, even an inline element such
// as b. The search must stop at the nearest list or table, or the content of a nested one would
// move to the outer one. None of this makes the status false.
TEST_F(XhtmlTokenizerTest, ImpliedEndTags)
{
    // No missing parent is made up: a tr directly in a table gets no tbody, and a td in a div
    // stays there. A p closes an earlier p inside a div, but directly under the root element the
    // second p nests in the first. Line ends are trimmed only when the closing is implied: "a\r\n"
    // before the next li becomes "a", while "b\n" before a written </li> is kept.
    const std::vector<Case> cases = {
        {"a p closes a p", u"<div><p>a<p>b</p></div>"_s, u"<div><p>a</p><p>b</p></div>"_s},
        {"a heading closes a p", u"<div><p>a<h2>b</h2></div>"_s, u"<div><p>a</p><h2>b</h2></div>"_s},
        {"a p at the top stays open", u"<p>a<p>b</p></p>"_s, u"<p>a<p>b</p></p>"_s},
        {"li after li goes into the list", u"<ul><li>a<li>b</li></ul>"_s, u"<ul><li>a</li><li>b</li></ul>"_s},
        {"li finds its list through other elements", u"<ol><li><b>a<li>b</li></ol>"_s,
         u"<ol><li><b>a</b></li><li>b</li></ol>"_s},
        {"nested lists", u"<ul><li>a<ul><li>b</li></ul></li></ul>"_s, u"<ul><li>a<ul><li>b</li></ul></li></ul>"_s},
        {"td after td", u"<table><tbody><tr><td>a<td>b</td></tr></tbody></table>"_s,
         u"<table><tbody><tr><td>a</td><td>b</td></tr></tbody></table>"_s},
        {"tr after a cell", u"<table><tbody><tr><th>a<tr><td>b</td></tr></tbody></table>"_s,
         u"<table><tbody><tr><th>a</th></tr><tr><td>b</td></tr></tbody></table>"_s},
        {"row groups", u"<table><thead><tr><td>a<tbody><tr><td>b</td></tr></tbody></table>"_s,
         u"<table><thead><tr><td>a</td></tr></thead><tbody><tr><td>b</td></tr></tbody></table>"_s},
        {"a tr without row group stays where it opens", u"<table><tr><td>a</td></tr></table>"_s,
         u"<table><tr><td>a</td></tr></table>"_s},
        {"a nested table keeps its rows",
         u"<table><tbody><tr><td><table><tr><td>x</td></tr></table></td></tr></tbody></table>"_s,
         u"<table><tbody><tr><td><table><tr><td>x</td></tr></table></td></tr></tbody></table>"_s},
        {"definition lists", u"<dl><dt>t<dd>d<dt>u</dt></dl>"_s, u"<dl><dt>t</dt><dd>d</dd><dt>u</dt></dl>"_s},
        {"options and groups",
         u"<select><optgroup><option>a<option>b<optgroup><option>c</option></optgroup></select>"_s,
         u"<select><optgroup><option>a</option><option>b</option></optgroup><optgroup><option>c</option>"
         u"</optgroup></select>"_s},
        {"columns", u"<table><colgroup><col><col></colgroup><tbody><tr><td>a</td></tr></tbody></table>"_s,
         u"<table><colgroup><col/><col/></colgroup><tbody><tr><td>a</td></tr></tbody></table>"_s},
        {"a closed element loses its line ends", u"<ul><li>a\r\n<li>b\n</li></ul>"_s,
         u"<ul><li>a</li><li>b\n</li></ul>"_s},
        {"a cell without a row stays where it is", u"<div><td>a</td></div>"_s, u"<div><td>a</td></div>"_s},
    };
    RunTable(cases);
}

// Elements such as br, img and wbr are closed as soon as they are opened, with or without '/', so
// what follows becomes their sibling. Their end tags therefore match nothing, and </br> makes no
// second br.
TEST_F(XhtmlTokenizerTest, EmptyElementsAndNesting)
{
    // An end tag that matches an outer element closes everything inside it: in <div><b>x</div>y
    // both b and div close and y lands outside. One that matches no open element is ignored. Both
    // make the status false, but input that merely ends with elements open does not. A tag cut off
    // before its '>' still makes its element, without the attribute that was being read.
    const std::vector<Case> cases = {
        {"br takes no children", u"<p>a<br>b</p>"_s, u"<p>a<br/>b</p>"_s},
        {"with '/' before '>'", u"<p>a<br/>b<hr />c</p>"_s, u"<p>a<br/>b<hr/>c</p>"_s},
        {"img and input", u"<div><img src=a.png>x<input type=text>y</div>"_s,
         u"<div><img src=\"a.png\"/>x<input type=\"text\"/>y</div>"_s},
        {"elements the engine writes without an end tag",
         u"<video><source src=a><source src=b></video><p>long<wbr>word<embed src=e>x</p>"_s,
         u"<video><source src=\"a\"/><source src=\"b\"/></video><p>long<wbr/>word<embed src=\"e\"/>x</p>"_s},
        {"an end tag two levels up closes the inner one", u"<div><b>x</div>y"_s, u"<div><b>x</b></div>y"_s, false},
        {"a stray end tag changes nothing", u"<div>x</span>y</div>"_s, u"<div>xy</div>"_s, false},
        {"an end tag of an empty element is stray", u"<p>a</br>b</p>"_s, u"<p>ab</p>"_s, false},
        {"an end tag alone", u"</p>"_s, u""_s, false},
        {"an empty end tag", u"a</>b"_s, u"ab"_s, false},
        {"unclosed elements close at the end", u"<div><p><b>text"_s, u"<div><p><b>text</b></p></div>"_s},
        {"a tag cut off in a value", u"x<a href=\"y"_s, u"x<a/>"_s},
        {"a tag cut off before '>'", u"x<div class=y"_s, u"x<div/>"_s},
    };
    RunTable(cases);
}

// Names are kept in a table that grows as a page uses more of them: after
// it has grown, every end tag still finds its element, whatever case either
// tag was written in.
TEST_F(XhtmlTokenizerTest, ManyDistinctNamesNestAndClose)
{
    QString html, xml, ends, xmlEnds;
    // 300 nested elements with one attribute each give 600 distinct names. Start tags are upper
    // case for odd k and end tags for multiples of 3, so all four pairings occur within the first
    // four values: k = 0 opens as e0 and closes as E0, 1 is E1 and e1, 2 is e2 and e2, 3 is E3 and
    // E3.
    for (int k = 0; k < 300; ++k) {
        const QString n = QString::number(k);
        html += (k % 2 ? u"<E"_s : u"<e"_s) + n + u" A"_s + n + u"=v>"_s;
        xml += u"<e"_s + n + u" a"_s + n + u"=\"v\">"_s;
        // End tags are put in front of the earlier ones, so the innermost element, k = 299, closes
        // first.
        ends = (k % 3 ? u"</e"_s : u"</E"_s) + n + u">"_s + ends;
        xmlEnds = u"</e"_s + n + u">"_s + xmlEnds;
    }
    // The last p shows that nothing was left open: after a missed end tag it would land inside one
    // of the elements.
    const Tokenized result = Tokenize(html + u"t"_s + ends + u"<p>after</p>"_s);
    EXPECT_EQ(result.xml, xml + u"t"_s + xmlEnds + u"<p>after</p>"_s);
    EXPECT_TRUE(result.status);
}

// Only '<!--' and '<!D' begin a declaration here; any other '<!', like '<?', falls back to text.
// None of these rows makes the status false, not even the one whose open comment is thrown away.
TEST_F(XhtmlTokenizerTest, CommentsAndDeclarations)
{
    // XML allows neither "--" within a comment nor a '-' right before its end. In the repaired row
    // the content " x -- y -" loses the inner "--" and gets a blank at its end, giving " x  y - ".
    const std::vector<Case> cases = {
        {"a comment", u"a<!-- c -->b"_s, u"a<!-- c -->b"_s},
        {"an empty comment", u"a<!---->b"_s, u"a<!---->b"_s},
        {"a comment XML would refuse is repaired", u"a<!-- x -- y --->b"_s, u"a<!-- x  y - -->b"_s},
        {"a comment left open is dropped", u"a<!-- open"_s, u"a"_s},
        {"a processing instruction becomes text", u"a<?php x ?>b"_s, u"a&lt;?php x ?&gt;b"_s},
        {"'<!' without '--' or 'D' becomes text", u"a<!x>b"_s, u"a&lt;!x&gt;b"_s},
        {"'<!-' alone becomes text", u"a<!-x>b"_s, u"a&lt;!-x&gt;b"_s},
        {"a document type is skipped", u"a<!DOCTYPE html PUBLIC \"x\">b"_s, u"ab"_s},
        {"'<' before a blank is text", u"a < b"_s, u"a &lt; b"_s},
    };
    RunTable(cases);
}

// A prefix is looked up among the declarations of the tag itself and then those of the open
// ancestors. An element whose prefix is bound to nothing loses its tags but keeps its content, and
// the status becomes false.
TEST_F(XhtmlTokenizerTest, Prefixes)
{
    // Two attributes clash when namespace and local name agree, whatever their prefixes: with a
    // and b both bound to urn:1, a:x and b:x are one name. The one written first stays and the
    // status becomes false. Repeating the very same name on a prefixed element also keeps the
    // first, yet leaves the status true; on an element without prefix the last one wins, as
    // NamesAndAttributes shows. The svg row keeps its default declaration because InnerXml removes
    // only the XHTML one.
    const std::vector<Case> cases = {
        {"a start tag that declares its own prefix", u"<x:a xmlns:x=\"urn:x\" x:b=\"1\">t</x:a>"_s,
         u"<x:a xmlns:x=\"urn:x\" x:b=\"1\">t</x:a>"_s},
        {"a prefix declared on an ancestor", u"<div xmlns:x=\"urn:x\"><x:a>t</x:a></div>"_s,
         u"<div xmlns:x=\"urn:x\"><x:a>t</x:a></div>"_s},
        {"a declaration goes out of scope with its element", u"<div xmlns:x=\"urn:x\">a</div><x:a>t</x:a>"_s,
         u"<div xmlns:x=\"urn:x\">a</div>t"_s, false},
        {"a prefix bound to nothing leaves its content", u"<p>a<o:p>b</o:p>c</p>"_s, u"<p>abc</p>"_s, false},
        {"a self-closing prefixed element", u"<x:a xmlns:x=\"u\"><x:b/>t</x:a>"_s,
         u"<x:a xmlns:x=\"u\"><x:b/>t</x:a>"_s},
        {"the first of two equal attribute names wins", u"<x:a xmlns:x=\"u\" x:c=\"1\" x:c=\"2\">t</x:a>"_s,
         u"<x:a xmlns:x=\"u\" x:c=\"1\">t</x:a>"_s},
        {"two prefixes of one namespace name one attribute: the first stays",
         u"<p xmlns:a=\"urn:1\" xmlns:b=\"urn:1\" a:x=\"1\" b:x=\"2\">t</p>"_s,
         u"<p xmlns:a=\"urn:1\" xmlns:b=\"urn:1\" a:x=\"1\">t</p>"_s, false},
        {"the same with one prefix declared on an ancestor",
         u"<div xmlns:a=\"urn:1\"><p xmlns:b=\"urn:1\" b:x=\"1\" a:x=\"2\">t</p></div>"_s,
         u"<div xmlns:a=\"urn:1\"><p xmlns:b=\"urn:1\" b:x=\"1\">t</p></div>"_s, false},
        {"the same on a prefixed element",
         u"<o:q xmlns:o=\"urn:o\" xmlns:a=\"urn:1\" xmlns:b=\"urn:1\" a:x=\"1\" b:x=\"2\">t</o:q>"_s,
         u"<o:q xmlns:o=\"urn:o\" xmlns:a=\"urn:1\" xmlns:b=\"urn:1\" a:x=\"1\">t</o:q>"_s, false},
        {"the element's own prefix and another of its namespace",
         u"<o:q xmlns:o=\"urn:o\" xmlns:b=\"urn:o\" o:x=\"1\" b:x=\"2\">t</o:q>"_s,
         u"<o:q xmlns:o=\"urn:o\" xmlns:b=\"urn:o\" o:x=\"1\">t</o:q>"_s, false},
        {"the same in svg", u"<svg xmlns:a=\"urn:1\" xmlns:b=\"urn:1\" a:x=\"1\" b:x=\"2\"></svg>"_s,
         u"<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:a=\"urn:1\" xmlns:b=\"urn:1\" a:x=\"1\"/>"_s, false},
        {"one local name in two namespaces is two names",
         u"<p xmlns:a=\"urn:1\" xmlns:b=\"urn:2\" a:x=\"1\" b:x=\"2\">t</p>"_s,
         u"<p xmlns:a=\"urn:1\" xmlns:b=\"urn:2\" a:x=\"1\" b:x=\"2\">t</p>"_s},
        {"a declaration of the tag hides the ancestor's",
         u"<div xmlns:a=\"urn:1\"><p xmlns:a=\"urn:2\" xmlns:b=\"urn:1\" a:x=\"1\" b:x=\"2\">t</p></div>"_s,
         u"<div xmlns:a=\"urn:1\"><p xmlns:a=\"urn:2\" xmlns:b=\"urn:1\" a:x=\"1\" b:x=\"2\">t</p></div>"_s},
        {"a prefix declared twice keeps its first namespace",
         u"<p xmlns:a=\"urn:1\" xmlns:b=\"urn:2\" a:x=\"1\" b:x=\"2\" xmlns:b=\"urn:1\">t</p>"_s,
         u"<p xmlns:a=\"urn:1\" xmlns:b=\"urn:2\" a:x=\"1\" b:x=\"2\">t</p>"_s},
        {"RDF names get their case",
         u"<rdf:rdf xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:description>d"
         u"</rdf:description><rdf:seq/></rdf:rdf>"_s,
         u"<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description>d"
         u"</rdf:Description><rdf:Seq/></rdf:RDF>"_s},
    };
    RunTable(cases);
}

// Whatever the markup, the tokenizer ends, and what it builds is XML that a
// namespace-aware parser reads back. Run it in the sanitizer build too.
TEST_F(XhtmlTokenizerTest, RandomMarkupAlwaysGivesWellFormedXml)
{
    // Mostly fragments of markup, so that random joins give half-open tags, comments and
    // references. Some pieces are characters XML cannot hold: a lone surrogate, U+0001 and U+FFFE.
    // The numbers sit at limits once "&#" or "&#x" comes before them: 1114111 is the last code
    // point, while D800 and FFFF are not XML characters.
    static const char16_t* const kPieces[] = {
        u"<",        u">",         u"/",           u"!",
        u"-",        u"--",        u"?",           u"&",
        u"#",        u"x",         u"X",           u";",
        u"=",        u"\"",        u"'",           u" ",
        u"\n",       u"\r",        u"\t",          u"p",
        u"P",        u"td",        u"tr",          u"table",
        u"tbody",    u"li",        u"ul",          u"dl",
        u"dd",       u"option",    u"select",      u"h1",
        u"br",       u"img",       u"script",      u"/script",
        u"<script>", u"</script>", u"o:p",         u"xmlns:o=\"urn:o\"",
        u"xmlns=",   u"rdf:",      u"description", u"xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"",
        u"amp",      u"nbsp",      u"hellip",      u"65",
        u"x41",      u"FFFF",      u"D800",        u"1114111",
        u"<!--",     u"-->",       u"<!D",         u"<!DOCTYPE",
        u"a",        u"0",         u":",           u".",
        u"_",        u"\u00E9",    u"\U0001F600",  u"\xD800",
        u"\x0001",   u"\uFFFE",
    };
    constexpr int kPieceCount = int(std::size(kPieces));
    // The fixed seed gives the same 20000 inputs on every run, so a failure can be repeated.
    QRandomGenerator random(27);
    for (int run = 0; run < 20000; ++run) {
        QString html;
        // The upper bound is exclusive: 1 to 119 pieces.
        const int length = int(random.bounded(1, 120));
        for (int k = 0; k < length; ++k)
            html += QString::fromUtf16(kPieces[random.bounded(kPieceCount)]);
        const Tokenized result = Tokenize(html);
        // The output may be bare text or several elements side by side, so it needs one root to be
        // a document. The root also restores the XHTML namespace that InnerXml took out. The
        // reader handles namespaces by default and so rejects unbound prefixes and clashing
        // attributes too.
        QXmlStreamReader reader(QStringLiteral("<r xmlns=\"http://www.w3.org/1999/xhtml\">") + result.xml
                                + QStringLiteral("</r>"));
        // atEnd() also becomes true on an error, so malformed output ends this loop and is
        // reported below.
        while (!reader.atEnd())
            reader.readNext();
        // Stops at the first bad input and prints it with its output. The status is not checked,
        // as random markup may give either value.
        ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString() << "\ninput: " << html.toStdString()
                                        << "\noutput: " << result.xml.toStdString();
    }
}
