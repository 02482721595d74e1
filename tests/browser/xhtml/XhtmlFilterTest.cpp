// The filter at its two levels, as tables of page bodies before and after.
#include "XhtmlTestSupport.h"

#include "document/XhtmlFilter.h"

using namespace xhtml_test;
using namespace Qt::StringLiterals;

namespace {

// One table row: `body` is the markup placed in a page's body before filtering, `filtered` the
// exact markup expected there afterwards. The two are compared as strings, so attribute order,
// blanks and the form of empty elements all count.
struct Case
{
    const char* what;
    QString body;
    QString filtered;
};

// GoogleTest builds a new fixture for each test, so `tools` is shared by the rows of one table but
// not between the tests.
class XhtmlFilterTest : public ::testing::Test
{
protected:
    // Parses each body into a document of its own, filters everything below the root element in
    // place, then reads the body back from the same document. Because the root is what gets handed
    // over, the body element itself is a descendant and is filtered as well.
    void RunTable(int level, const std::vector<Case>& cases)
    {
        // The check is an EXPECT, so a row that differs is reported with its level and description
        // and the remaining rows still run.
        for (const Case& c : cases) {
            const DomDocument dom = ParseXhtmlBody(tools, c.body);
            // A new object for each row keeps state from one filtering out of the next; only
            // `tools` is carried along.
            XhtmlTools xhtml(tools);
            xhtml.FilterXhtml(dom.documentElement(), level);
            // False makes GetBody look the body up without creating one, so the check itself adds
            // nothing to the document.
            EXPECT_EQ(InnerXml(xhtml.GetBody(dom, false)), c.filtered) << "level " << level << ": " << c.what;
        }
    }

    XmlTools tools;
};

// Repeats the markup of one row `count` times, and gives an empty string for 0. The level 2 table
// uses it to stand on both sides of a limit, with six rows and with five.
QString Rows(int count, const QString& row)
{
    QString rows;
    for (int k = 0; k < count; ++k)
        rows += row;
    return rows;
}

} // namespace

// Level 1 keeps most markup, but a table with one cell per row is expected to become one div per
// row. The cell's own colour wins over the row's: in a row with #ddd, a cell with #eee gives #eee,
// and a cell without a colour takes #ddd. A percentage width is copied to each div, while 600
// without `align` becomes 99%. With `align`, width 300 and the float go on one wrapper around the
// divs, which keep the colours, border and padding.
TEST_F(XhtmlFilterTest, Little)
{
    // The rows that keep their table mark the limits of that conversion: one row with two cells is
    // enough to keep all row groups, and so is a caption or a row outside a group. Columns do not
    // count. Line breaks are reduced only where they follow each other directly, so three between
    // a and b leave one, while the single ones around c stay.
    RunTable(
        1,
        {
            {"event attributes go, others stay", u"<p onclick=\"x()\" onMouseOver=\"y\" class=\"c\">a</p>"_s,
             u"<p class=\"c\">a</p>"_s},
            {"scripts, frames, objects and embeds go",
             u"<script>x</script><iframe src=\"a\"></iframe><object data=\"o\"><param name=\"p\"/></object><embed/>t"_s,
             u"t"_s},
            {"comments, blank text, forms and images stay",
             u"<!-- c --> <form action=\"a\"><input type=\"text\"/></form><img src=\"i\"/>"_s,
             u"<!-- c --> <form action=\"a\"><input type=\"text\"/></form><img src=\"i\"/>"_s},
            {"a run of line breaks shrinks to its first", u"a<br/><br/><br/>b<br/>c<br/>"_s, u"a<br/>b<br/>c<br/>"_s},
            {"text between line breaks keeps both", u"<br/>x<br/>"_s, u"<br/>x<br/>"_s},
            {"a coloured font becomes a span, another one its content",
             u"<font color=\"red\" size=\"2\">r<b>!</b></font><font size=\"3\">s</font>"_s,
             u"<span style=\"color:red;\">r<b>!</b></span>s"_s},
            {"scripts inside a font go too", u"<font color=\"red\">r<script>x</script></font>"_s,
             u"<span style=\"color:red;\">r</span>"_s},
            {"a one-column table with a percentage width",
             u"<table width=\"50%\"><thead><tr><th>h</th></tr></thead><tbody><tr><td>a</td></tr>"
             u"<tr bgcolor=\"#ddd\"><td bgcolor=\"#eee\">b</td></tr><tr bgcolor=\"#ddd\"><td>c</td></tr></tbody></table>"_s,
             u"<div style=\"width:50%;\">h</div><div style=\"width:50%;\">a</div>"
             u"<div style=\"background-color:#eee;width:50%;\">b</div><div style=\"background-color:#ddd;width:50%;\">c</div>"_s},
            {"a width in pixels without align, and a border",
             u"<table width=\"600\" border=\"1\"><tbody><tr><td>a</td></tr></tbody></table>"_s,
             u"<div style=\"border-style:solid;border-width:1;border-color:black;width:99%;\">a</div>"_s},
            {"with align a wrapper carries width and float",
             u"<table width=\"300\" align=\"right\" bordercolor=\"red\" border=\"2\" cellpadding=\"4\" "
             u"bgcolor=\"yellow\">"
             u"<tbody><tr><td>a</td></tr><tr><td>b</td></tr></tbody></table>x"_s,
             u"<div style=\"width:300;float:right;\"><div style=\"background-color:yellow;border-style:solid;"
             u"border-width:2;border-color:red;padding:4;\">a</div><div "
             u"style=\"background-color:yellow;border-style:solid;"
             u"border-width:2;border-color:red;padding:4;\">b</div></div>x"_s},
            {"what a converted table held is filtered too",
             u"<table><tbody><tr><td><script>x</script>a<br/><br/></td></tr></tbody></table>"_s,
             u"<div>a<br/></div>"_s},
            {"a row group with several cells keeps the whole table",
             u"<table><tbody><tr><td>a</td></tr></tbody><tbody><tr><td>b</td><td>c</td></tr></tbody></table>"_s,
             u"<table><tbody><tr><td>a</td></tr></tbody><tbody><tr><td>b</td><td>c</td></tr></tbody></table>"_s},
            {"a caption keeps the table", u"<table><caption>c</caption><tbody><tr><td>a</td></tr></tbody></table>"_s,
             u"<table><caption>c</caption><tbody><tr><td>a</td></tr></tbody></table>"_s},
            {"rows outside a row group keep the table",
             u"<table><tr><td>x</td></tr><tbody><tr><td>a</td></tr></tbody></table>"_s,
             u"<table><tr><td>x</td></tr><tbody><tr><td>a</td></tr></tbody></table>"_s},
            {"an empty table goes, one without row groups stays",
             u"<table></table><table><tr><td>a</td></tr></table>"_s, u"<table><tr><td>a</td></tr></table>"_s},
            {"a kept table is filtered inside",
             u"<table onclick=\"x\"><tbody><tr><td>a</td><td><script>x</script>b</td></tr></tbody></table>"_s,
             u"<table><tbody><tr><td>a</td><td>b</td></tr></tbody></table>"_s},
            {"column elements do not keep a table",
             u"<table><colgroup><col/></colgroup><tbody><tr><td>a</td></tr></tbody></table>"_s, u"<div>a</div>"_s},
        });
}

// Level 2 keeps only a few attributes and drops elements that end up without content, so one
// removal can cause the next. In the two-row table the image goes, which leaves its cell empty;
// with empty cells the table no longer stands as a table, and the two cells with text come out as
// two divs.
TEST_F(XhtmlFilterTest, More)
{
    // Where nested divs melt together, the inner value replaces the outer one: id a on the outside
    // and id c on the inside give c, and the name from the middle div is taken over too. Its class
    // is lost, as class is not among the attributes kept here. The border rule is checked at its
    // edge: six rows of numbers get border 1, five keep the border 0 they had.
    RunTable(
        2,
        {
            {"font, center and form leave their content",
             u"<center><font color=\"red\">r</font></center><form action=\"a\">f<input type=\"text\"/></form>"_s,
             u"rf"_s},
            {"only a few attributes stay",
             u"<p class=\"c\" id=\"i\" style=\"s\" onclick=\"x\" bgcolor=\"b\">a</p>"
             u"<a href=\"h\" title=\"t\" target=\"_blank\" name=\"n\">l</a>"_s,
             u"<p id=\"i\">a</p><a href=\"h\" name=\"n\">l</a>"_s},
            {"elements without content go, but not these",
             u"<p></p><img src=\"i\"/><span/>a<br/>b<hr/>c<a name=\"n\"/><a id=\"\"/><a/><a name=\"\" id=\"x\"/>"
             u"<meta name=\"m\" content=\"c\"/>"_s,
             u"a<br/>b<hr/>c<a name=\"n\"/><meta name=\"m\" content=\"c\"/>"_s},
            {"comments, processing instructions and blank text go", u"<!-- c --> <?pi x?><p> x </p>\n"_s,
             u"<p> x </p>"_s},
            {"form controls and scripts go",
             u"<select><option>o</option></select><textarea>t</textarea><noscript>n</noscript><map><area/></map>"
             u"<applet>a</applet><noframes>f</noframes>x"_s,
             u"x"_s},
            {"a line break that opens its parent goes, then its empty parent", u"<p><br/>a</p><div><hr/></div>"_s,
             u"<p>a</p>"_s},
            {"nested divs melt into the outermost, which takes the inner attributes",
             u"<div id=\"a\"><div class=\"b\" name=\"n\"><div id=\"c\">x</div></div></div>"_s,
             u"<div id=\"c\" name=\"n\">x</div>"_s},
            {"a span inside a span melts, a span inside a div does not",
             u"<span><span>a</span></span><div><span>b</span></div>"_s, u"<span>a</span><div><span>b</span></div>"_s},
            {"the style of divs made from a table goes",
             u"<table width=\"50%\"><tbody><tr><td>a</td></tr></tbody></table>"_s, u"<div>a</div>"_s},
            {"a cell left empty turns its table into divs",
             u"<table><tbody><tr><td>a</td><td></td></tr><tr><td><img src=\"x\"/></td><td>b</td></tr></tbody></table>"_s,
             u"<div>a</div><div>b</div>"_s},
            {"namespace declarations go like other attributes", u"<div xmlns:x=\"urn:x\" id=\"d\">a</div>"_s,
             u"<div id=\"d\">a</div>"_s},
            {"RDF stays, without its declarations, which the namespaces bring back",
             u"<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description about=\"x\">"
             u"<dc:title xmlns:dc=\"http://purl.org/dc/elements/1.1/\">T</dc:title></rdf:Description></rdf:RDF>"_s,
             u"<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description>"
             u"<dc:title xmlns:dc=\"http://purl.org/dc/elements/1.1/\">T</dc:title></rdf:Description></rdf:RDF>"_s},
            {"a borderless data table of six rows gets a border",
             u"<table><tbody>"_s + Rows(6, u"<tr><td>1</td><td>2</td></tr>"_s) + u"</tbody></table>"_s,
             u"<table border=\"1\"><tbody>"_s + Rows(6, u"<tr><td>1</td><td>2</td></tr>"_s) + u"</tbody></table>"_s},
            {"five rows do not",
             u"<table border=\"0\"><tbody>"_s + Rows(5, u"<tr><td>1</td><td>2</td></tr>"_s) + u"</tbody></table>"_s,
             u"<table border=\"0\"><tbody>"_s + Rows(5, u"<tr><td>1</td><td>2</td></tr>"_s) + u"</tbody></table>"_s},
        });
}

// FilterXhtml leaves the attributes of the element it is given alone. The p keeps its onclick and
// class even at level 2, where a descendant would lose both, as the b does with its onclick. A
// caller that wants an element itself filtered has to pass one of its ancestors.
TEST_F(XhtmlFilterTest, OnlyTheDescendantsAreFiltered)
{
    const DomDocument dom = ParseXhtmlBody(tools, u"<p onclick=\"x\" class=\"c\"><b onclick=\"y\">a</b></p>"_s);
    // The match goes by local name because the p is in the XHTML namespace, and a plain p in XPath
    // 1.0 would look for an element in no namespace.
    const DomElement p = dom.selectSingleNode(u"//*[local-name()='p']"_s).toElement();
    XhtmlTools(tools).FilterXhtml(p, 2);
    EXPECT_EQ(QString(p.xml()).replace(kXhtmlDeclaration, QString()), u"<p onclick=\"x\" class=\"c\"><b>a</b></p>"_s);
}

// Checks the route by which code that knows only XhtmlFilter reaches this implementation: a
// factory is installed, Create calls it, and the filter it returns changes the document in place.
TEST_F(XhtmlFilterTest, InstalledAsTheDocumentLayersFilter)
{
    // The factory is set through a static function, so it stays installed beyond this test until
    // it is replaced.
    XhtmlFilter::SetFactory([] { return std::make_unique<XhtmlTools>(); });
    const DomDocument dom = ParseXhtmlBody(tools, u"<script>x</script><p>a</p>"_s);
    // The filter made here was built without the fixture's `tools`, yet it has to work on a
    // document that came from them.
    XhtmlFilter::Create()->FilterXhtml(dom.documentElement(), 1);
    // The empty factory takes the installed one out again, so that later tests in the same process
    // do not pick it up. It has to come after Create, which needs the factory.
    XhtmlFilter::SetFactory({});
    EXPECT_EQ(InnerXml(XhtmlTools(tools).GetBody(dom, false)), u"<p>a</p>"_s);
}
