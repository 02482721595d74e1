// The page conversion: document type, declaration and charset meta, the
// clean-up of params, URLs and script comments, the top-level nodes, and what
// a failure leaves behind.
#include "XhtmlTestSupport.h"

#include "prolog/EntityCatalog.h"

#include <QFile>
#include <QTemporaryDir>

using namespace xhtml_test;
using namespace Qt::StringLiterals;

namespace {

using Kind = PageConversionNode::Kind;

// A minimal page as the conversion receives it: the document type arrives as a comment node
// holding its whole markup, and the root as an element node with an upper-case name and its outer
// HTML.
PageConversionInput HtmlPage(const QString& outerHtml)
{
    return {{Kind::Comment, QString(), u"<!DOCTYPE html>"_s}, {Kind::Element, u"HTML"_s, outerHtml}};
}

// What the process's catalog records for the Transitional DTD ("" unless a
// test has loaded one).
QString TransitionalLocation()
{
    // A constant, with no question to the catalog, so the expected text is the same whichever
    // catalog another test has loaded into the shared one.
    return u"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd"_s;
}

// Each test gets a fresh converter, but within one test the encoding, base address and resolve
// setting carry over from one Convert call to the next, so loops over cases set again what they
// depend on.
class XhtmlConversionTest : public ::testing::Test
{
protected:
    // Runs one conversion and checks that the returned status and the stored one agree. The
    // document can be null, and a false status alone does not mean that it is, so callers test
    // both.
    DomDocument Convert(const PageConversionInput& page)
    {
        status = xhtml.ConvertPage(page);
        EXPECT_EQ(status, xhtml.ConversionStatus());
        return xhtml.ResultDocument();
    }

    // Matches by local name because the converted elements are in the XHTML namespace, where a
    // plain name in the XPath would find nothing. The index counts from 0 in document order. Too
    // few matches are reported as a failure, but the test goes on.
    DomElement Find(const DomDocument& dom, const QString& localName, int index = 0)
    {
        const DomNodeList list = dom.selectNodes(u"//*[local-name()='"_s + localName + u"']"_s);
        EXPECT_GT(list.length(), index) << localName.toStdString();
        return list.item(index).toElement();
    }

    // Must stay declared before xhtml, which is constructed from it; members are initialised in
    // the order of their declaration.
    XmlTools tools;
    XhtmlTools xhtml{tools};
    bool status = false;
};

} // namespace

TEST_F(XhtmlConversionTest, WholeDocument)
{
    xhtml.SetEncoding(u"UTF-8"_s);
    const DomDocument dom = Convert(
        {{Kind::Comment, QString(), u"<!DOCTYPE html>"_s},
         {Kind::Comment, QString(), u"<!-- before -->"_s},
         {Kind::Comment, QString(), u"<?xml-stylesheet href=\"s.css\" type=\"text/css\"?>"_s},
         {Kind::Element, u"HTML"_s, u"<html lang=\"en\"><head><title>T</title></head><body><p>x</p></body></html>"_s},
         {Kind::Comment, QString(), u"<!-- after -->"_s}});
    ASSERT_FALSE(dom.isNull());
    EXPECT_TRUE(status);
    // The page's own document type is replaced by the XHTML one, and the style sheet instruction,
    // which came in as a comment, goes out as an instruction. The encoding shows up twice, in the
    // declaration and in a meta placed first in the head. Line breaks follow the top-level nodes
    // only.
    EXPECT_EQ(dom.xml(),
              u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              u"<!DOCTYPE html PUBLIC '-//W3C//DTD XHTML 1.0 Transitional//EN' '"_s
                  + TransitionalLocation()
                  + u"'>\r\n"
                    u"<!-- before -->\r\n"
                    u"<?xml-stylesheet href=\"s.css\" type=\"text/css\"?>\r\n"
                    u"<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\"><head>"
                    u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/><title>T</title></head>"
                    u"<body><p>x</p></body></html>\r\n"
                    u"<!-- after -->\r\n"_s);
}

TEST_F(XhtmlConversionTest, DocumentTypeFollowsFrameset)
{
    // A frameset element counts at any depth, here also inside two divs in a body, while the word
    // in running text does not. The last page follows two frameset pages on the same converter, so
    // the finding must not carry over.
    struct Case
    {
        QString html;
        QString publicId;
    } cases[] = {
        {u"<html><frameset cols=\"*\"><frame src=\"a.html\"></frameset></html>"_s,
         u"-//W3C//DTD XHTML 1.0 Frameset//EN"_s},
        {u"<html><body><div><div><frameset></frameset></div></div></body></html>"_s,
         u"-//W3C//DTD XHTML 1.0 Frameset//EN"_s},
        {u"<html><body><p>framesets</p></body></html>"_s, u"-//W3C//DTD XHTML 1.0 Transitional//EN"_s},
    };
    for (const Case& c : cases) {
        const DomDocument dom = Convert(HtmlPage(c.html));
        ASSERT_FALSE(dom.isNull());
        EXPECT_EQ(dom.doctype().publicId(), c.publicId) << c.html.toStdString();
        EXPECT_EQ(dom.doctype().name(), u"html"_s);
    }
}

// The system identifier is the DTD's published address, never the catalog's
// local copy (a path of this machine), which is not read while converting: a
// broken copy changes nothing.
TEST_F(XhtmlConversionTest, SystemIdentifierIsThePublishedAddressAndTheCatalogCopyIsNotRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dtd = dir.filePath(u"broken.dtd"_s);
    QFile dtdFile(dtd);
    ASSERT_TRUE(dtdFile.open(QIODevice::WriteOnly));
    // The entity value is opened with a quote that is never closed, so a parser that read this DTD
    // would report an error.
    dtdFile.write("<!ENTITY % broken \"");
    // Closing flushes the written text, which has to be on disk before anything opens the file by
    // name.
    dtdFile.close();
    const QString catalog = dir.filePath(u"entity.xml"_s);
    QFile catalogFile(catalog);
    ASSERT_TRUE(catalogFile.open(QIODevice::WriteOnly));
    catalogFile.write(
        QStringLiteral(
            "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:xcat=\"http://www.openhealth.org/XMLCatalog/\" "
            "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><body><xcat:resource xlink:type=\"simple\" "
            "public=\"-//W3C//DTD XHTML 1.0 Transitional//EN\" xlink:href=\"%1\"/></body></html>")
            .arg(dtd)
            .toUtf8());
    catalogFile.close();
    ASSERT_TRUE(qrx::prolog::EntityCatalog::Shared().LoadFile(catalog));
    // Proves the set-up: the catalog really does lead to the broken local file. Without this check
    // the test would also pass if the catalog had not been loaded.
    const QString location =
        qrx::prolog::EntityCatalog::Shared().ResolvePublicId(u"-//W3C//DTD XHTML 1.0 Transitional//EN"_s);
    ASSERT_TRUE(location.endsWith(u"broken.dtd"_s)) << location.toStdString();

    const DomDocument dom = Convert(HtmlPage(u"<html><body><p>x</p></body></html>"_s));
    ASSERT_FALSE(dom.isNull());
    EXPECT_TRUE(status);
    EXPECT_EQ(dom.doctype().systemId(), u"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd"_s);
    // The catalog has no entry for the Frameset DTD, so this covers the published address for an
    // identifier that the catalog does not list.
    const DomDocument frames =
        Convert(HtmlPage(u"<html><frameset cols=\"*\"><frame src=\"a.html\"></frameset></html>"_s));
    ASSERT_FALSE(frames.isNull());
    EXPECT_EQ(frames.doctype().systemId(), u"http://www.w3.org/TR/xhtml1/DTD/xhtml1-frameset.dtd"_s);
}

TEST_F(XhtmlConversionTest, EncodingAndCharsetMeta)
{
    // An existing meta is rewritten where it stands, here after the title, whereas a new one goes
    // in as the first child of the head. A meta that lacks content is not reused: it stays, and
    // the new one is put before it.
    struct Case
    {
        const char* what;
        QString encoding;
        QString head;
        QString declaration;
        QString expectedHead;
    } cases[] = {
        {"no encoding: no declaration encoding, metas untouched", QString(),
         u"<head><meta http-equiv=\"content-type\" content=\"text/html; charset=iso-8859-1\"></head>"_s,
         u"<?xml version=\"1.0\"?>"_s,
         u"<head><meta http-equiv=\"content-type\" content=\"text/html; charset=iso-8859-1\"/></head>"_s},
        {"an existing meta in any case is normalised", u"UTF-8"_s,
         u"<head><title>t</title><meta http-equiv=\"CONTENT-TYPE\" content=\"text/html; charset=iso-8859-1\"></head>"_s,
         u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"_s,
         u"<head><title>t</title><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/></head>"_s},
        {"a meta without content does not count", u"UTF-16"_s,
         u"<head><meta http-equiv=\"Content-Type\"><title>t</title></head>"_s,
         u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>"_s,
         u"<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-16\"/>"
         u"<meta http-equiv=\"Content-Type\"/><title>t</title></head>"_s},
        {"other metas stay", u"UTF-8"_s, u"<head><meta http-equiv=\"refresh\" content=\"5\"></head>"_s,
         u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"_s,
         u"<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>"
         u"<meta http-equiv=\"refresh\" content=\"5\"/></head>"_s},
        {"no head: no meta", u"UTF-8"_s, QString(), u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"_s, QString()},
    };
    for (const Case& c : cases) {
        xhtml.SetEncoding(c.encoding);
        const DomDocument dom = Convert(HtmlPage(u"<html>"_s + c.head + u"<body>x</body></html>"_s));
        ASSERT_FALSE(dom.isNull()) << c.what;
        EXPECT_TRUE(dom.xml().startsWith(c.declaration)) << c.what << "\n" << dom.xml().toStdString();
        // With false, a page that has no head gives a null element here, which the last case
        // expects as an empty string.
        const DomElement head = xhtml.GetHead(dom, false);
        // The namespace text is cut from the element's markup before the comparison, so the
        // expected heads can leave it out.
        EXPECT_EQ(head.isNull() ? QString() : QString(head.xml()).replace(kXhtmlDeclaration, QString()), c.expectedHead)
            << c.what;
    }
}

TEST_F(XhtmlConversionTest, AnEncodingNoDeclarationCanNameMakesNoDocument)
{
    // An encoding name in an XML declaration cannot contain spaces, so the declaration cannot be
    // made. Unlike a nesting problem, this leaves no document at all, and the failure also shows
    // in the XmlTools object that the converter was given.
    xhtml.SetEncoding(u"no such encoding"_s);
    const DomDocument dom = Convert(HtmlPage(u"<html><body>x</body></html>"_s));
    EXPECT_TRUE(dom.isNull());
    EXPECT_FALSE(status);
    EXPECT_FALSE(tools.LastSucceeded());
}

TEST_F(XhtmlConversionTest, Params)
{
    const DomDocument dom =
        Convert(HtmlPage(u"<html><body><object><param name=\"_hidden\" value=\"1\"><param name=\"empty\" value=\"\">"
                         u"<param name=\"novalue\"><param name=\"movie\" value=\"m.swf\"></object></body></html>"_s));
    ASSERT_FALSE(dom.isNull());
    // The param whose name starts with an underscore and the one with an empty value are gone. The
    // one that has no value attribute stays, so a missing value must not be treated like an empty
    // one.
    EXPECT_EQ(InnerXml(Find(dom, u"object"_s)), u"<param name=\"novalue\"/><param name=\"movie\" value=\"m.swf\"/>"_s);
}

TEST_F(XhtmlConversionTest, UrlsResolveAgainstThePageAndItsBase)
{
    // The base element stands in the middle of the body on purpose. Links before it resolve
    // against the page address, so a.html lands in dir, and links after it against the new base,
    // so b.html lands in dir/sub. Fragments, the absolute address and the alt text must come
    // through unchanged.
    const QString page = u"<html><head><link href=\"s.css\"></head><body><a href=\"#top\">t</a><a href=\"a.html\">a</a>"
                         u"<img src=\"/i.png\" usemap=\"#m\" longdesc=\"d.html\" alt=\"x.html\">"
                         u"<base href=\"sub/\"><a href=\"b.html\">b</a><form action=\"post.cgi\"></form>"
                         u"<blockquote cite=\"http://other.test/q\">q</blockquote></body></html>"_s;
    struct Case
    {
        bool resolve;
        QStringList expected;
    } cases[] = {
        {true,
         {u"http://example.test/dir/s.css"_s, u"#top"_s, u"http://example.test/dir/a.html"_s,
          u"http://example.test/i.png"_s, u"#m"_s, u"http://example.test/dir/d.html"_s, u"x.html"_s,
          u"http://example.test/dir/sub/b.html"_s, u"http://example.test/dir/sub/post.cgi"_s,
          u"http://other.test/q"_s}},
        {false,
         {u"s.css"_s, u"#top"_s, u"a.html"_s, u"/i.png"_s, u"#m"_s, u"d.html"_s, u"x.html"_s, u"b.html"_s,
          u"post.cgi"_s, u"http://other.test/q"_s}},
    };
    for (const Case& c : cases) {
        // Has to be set again for each case, because a conversion leaves the base address at what
        // the page's base element named. Without it the second pass would start from dir/sub/ and
        // end at dir/sub/sub/.
        xhtml.SetBaseUrl(u"http://example.test/dir/page.html"_s);
        xhtml.SetResolveUrls(c.resolve);
        const DomDocument dom = Convert(HtmlPage(page));
        ASSERT_FALSE(dom.isNull());
        // Listed in the same order as the expected values, since the two lists are compared
        // position by position.
        const QStringList actual = {
            Find(dom, u"link"_s).getAttribute(u"href"_s),   Find(dom, u"a"_s, 0).getAttribute(u"href"_s),
            Find(dom, u"a"_s, 1).getAttribute(u"href"_s),   Find(dom, u"img"_s).getAttribute(u"src"_s),
            Find(dom, u"img"_s).getAttribute(u"usemap"_s),  Find(dom, u"img"_s).getAttribute(u"longdesc"_s),
            Find(dom, u"img"_s).getAttribute(u"alt"_s),     Find(dom, u"a"_s, 2).getAttribute(u"href"_s),
            Find(dom, u"form"_s).getAttribute(u"action"_s), Find(dom, u"blockquote"_s).getAttribute(u"cite"_s),
        };
        EXPECT_EQ(actual, c.expected) << c.resolve;
        // The base element stays as written; the base address is what it named.
        EXPECT_EQ(Find(dom, u"base"_s).getAttribute(u"href"_s), u"sub/"_s);
        // Holds in both cases: the base element moves the base address even when addresses are not
        // being resolved.
        EXPECT_EQ(xhtml.BaseUrl(), u"http://example.test/dir/sub/"_s);
    }
}

// Without addresses to resolve, the clean-up works from the elements the
// tokenizer listed instead of walking the page: both ways give one document,
// wherever and however the page writes those elements.
TEST_F(XhtmlConversionTest, ListedCleanUpMatchesTheWalk)
{
    // Apart from the base elements, whose href stays as written, these pages hold no relative
    // address. One with a relative link would differ between the two ways and could not be
    // compared like this.
    struct Case
    {
        const char* what;
        QString html;
        bool frameset;
    } cases[] = {
        {"upper-case names",
         u"<html><head><SCRIPT><!--\nfoo();\n--></SCRIPT></head><body><object><PARAM name=\"_x\" value=\"1\">"
         u"<PARAM name=\"keep\" value=\"2\"></object></body></html>"_s,
         false},
        {"a frameset under a prefix", u"<html><x:frameset xmlns:x=\"urn:x\"></x:frameset></html>"_s, true},
        {"a script in SVG", u"<html><body><svg><script><!--\nbar();\n--></script></svg></body></html>"_s, false},
        {"elements after an implied end tag",
         u"<html><body><p>a<table><tr><td><object><param name=\"e\" value=\"\"></object><frameset></frameset>"
         u"</td></tr></table></body></html>"_s,
         true},
        {"two base elements resolve in turn",
         u"<html><head><base href=\"sub/\"><base href=\"deeper/\"></head><body>x</body></html>"_s, false},
    };
    for (const Case& c : cases) {
        // Indexed by the resolve flag: 0 holds the result of the listed clean-up, 1 that of the
        // walk.
        QString xml[2], base[2];
        for (const bool resolve : {false, true}) {
            // Both ways must start from the same address, as the conversion changes it. In the
            // last case dir/ becomes dir/sub/ and then dir/sub/deeper/.
            xhtml.SetBaseUrl(u"http://example.test/dir/page.html"_s);
            xhtml.SetResolveUrls(resolve);
            const DomDocument dom = Convert(HtmlPage(c.html));
            ASSERT_FALSE(dom.isNull()) << c.what;
            EXPECT_EQ(dom.doctype().publicId().contains(u"Frameset"_s), c.frameset) << c.what;
            xml[resolve] = dom.xml();
            base[resolve] = xhtml.BaseUrl();
        }
        EXPECT_EQ(xml[0], xml[1]) << c.what;
        EXPECT_EQ(base[0], base[1]) << c.what;
    }
}

TEST_F(XhtmlConversionTest, ScriptComments)
{
    // The closing comment mark is not script, so the text must end in a double slash that hides it
    // from the script engine. White space after the opening mark shrinks to a single line feed, as
    // the second case shows with its two blanks of indent. Slashes right behind a semicolon move
    // down after a carriage return and line feed, while slashes that are merely added at the end
    // follow the line break already there.
    struct Case
    {
        const char* what;
        QString script;
        QString comment;
    } cases[] = {
        {"'//' right after a statement moves to its own line", u"<!--\r\nfoo();//-->"_s, u"\nfoo();\r\n//"_s},
        {"a blank before the slashes keeps the line", u"<!--\n  foo(); //-->"_s, u"\nfoo(); //"_s},
        {"no slashes at the end get some", u"<!--\nfoo();\n-->"_s, u"\nfoo();\n//"_s},
        {"every line ending in a statement and '//'", u"<!-- a();//\nb();//-->"_s, u"\na();\r\n//\nb();\r\n//"_s},
    };
    for (const Case& c : cases) {
        const DomDocument dom = Convert(
            HtmlPage(u"<html><head><script type=\"text/javascript\">"_s + c.script + u"</script></head></html>"_s));
        ASSERT_FALSE(dom.isNull()) << c.what;
        // The comment has to be the script's first child as a real comment node, not as text that
        // looks like one.
        const DomNode comment = Find(dom, u"script"_s).firstChild();
        ASSERT_EQ(comment.nodeType(), DomNodeType::Comment) << c.what;
        EXPECT_EQ(comment.nodeValue(), c.comment) << c.what;
    }
}

TEST_F(XhtmlConversionTest, TopLevelNodes)
{
    // Mixes nodes that must survive with ones that must vanish. An instruction is kept whether it
    // comes as its own kind or as a comment, with or without data, but not without a target. The
    // stray end tag, the element named with an exclamation mark and the white space text leave
    // nothing, and the two odd comments together leave one empty comment.
    const DomDocument dom =
        Convert({{Kind::Comment, QString(), u"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">"_s},
                 {Kind::Comment, QString(), u"<!x>"_s},
                 {Kind::Comment, QString(), u"<!-->"_s},
                 {Kind::ProcessingInstruction, u"page"_s, u"a=1"_s},
                 {Kind::Comment, QString(), u"<?target?>"_s},
                 {Kind::Comment, QString(), u"<?  ?>"_s},
                 {Kind::Element, u"/P"_s, u"</p>"_s},
                 {Kind::Element, u"!"_s, u"<!-- not an element -->"_s},
                 {Kind::Text, QString(), u"\n"_s},
                 {Kind::Element, u"HTML"_s, u"<html><body>x</body></html>"_s}});
    ASSERT_FALSE(dom.isNull());
    QStringList before;
    // Collects what precedes the root. The XML declaration and the document type are child nodes
    // too, so they head the list. The null check ends the loop if the root is never met.
    for (DomNode c = dom.firstChild(); c && c != dom.documentElement(); c = c.nextSibling())
        before << c.xml();
    EXPECT_EQ(before, (QStringList{u"<?xml version=\"1.0\"?>"_s,
                                   u"<!DOCTYPE html PUBLIC '-//W3C//DTD XHTML 1.0 Transitional//EN' '"_s
                                       + TransitionalLocation() + u"'>"_s,
                                   u"<!---->"_s, u"<?page a=1?>"_s, u"<?target?>"_s}));
    // Dropping such nodes is not counted as a failure.
    EXPECT_TRUE(status);
}

TEST_F(XhtmlConversionTest, PagesWithoutAnHtmlElementAreWrapped)
{
    // A body is put under a new html root as it is, not wrapped a second time. Loose elements
    // share one body in their original order, and a page with no nodes at all still gives an empty
    // body.
    struct Case
    {
        PageConversionInput page;
        QString body;
    } cases[] = {
        {{{Kind::Element, u"BODY"_s, u"<body><p>x</p></body>"_s}}, u"<body><p>x</p></body>"_s},
        {{{Kind::Element, u"P"_s, u"<p>x</p>"_s}, {Kind::Element, u"P"_s, u"<p>y</p>"_s}},
         u"<body><p>x</p><p>y</p></body>"_s},
        {{}, u"<body/>"_s},
    };
    for (const Case& c : cases) {
        const DomDocument dom = Convert(c.page);
        ASSERT_FALSE(dom.isNull());
        EXPECT_EQ(InnerXml(dom.documentElement()), c.body);
    }
}

TEST_F(XhtmlConversionTest, NestingProblemsStillGiveADocument)
{
    // Two problems in one page: the div ends while b is still open, and a span ends that was never
    // opened. The first closes b along with the div, so y falls outside both, and the second end
    // tag is ignored.
    const DomDocument dom = Convert(HtmlPage(u"<html><body><div><b>x</div>y</span></body></html>"_s));
    // A false status next to a usable document: the markup was repaired, not refused.
    EXPECT_FALSE(status);
    ASSERT_FALSE(dom.isNull());
    EXPECT_EQ(InnerXml(xhtml.GetBody(dom, false)), u"<div><b>x</b></div>y"_s);
    // A later conversion starts with its status raised again.
    Convert(HtmlPage(u"<html><body>z</body></html>"_s));
    EXPECT_TRUE(status);
}

// Markup that never closes nests as deep as it is long; converting and
// filtering it must not run out of stack.
TEST_F(XhtmlConversionTest, DeepPagesConvertAndFilter)
{
    // Each round opens three elements, so the tree gets about 90000 levels deep, and code that
    // recursed once per level would risk overflowing the stack.
    constexpr int kDepth = 30000;
    QString html = u"<html><body>"_s;
    for (int k = 0; k < kDepth; ++k)
        html += u"<div><font color=red><a href=x.html>"_s;
    html += u"deep</body></html>"_s;
    // Resolving is switched on so that the clean-up walks the whole tree instead of using the
    // tokenizer's list of elements.
    xhtml.SetResolveUrls(true);
    xhtml.SetBaseUrl(u"http://example.test/"_s);
    const DomDocument dom = Convert(HtmlPage(html));
    ASSERT_FALSE(dom.isNull());
    EXPECT_FALSE(status); // the body's end tag closes everything
    // The text sits at the innermost level, so finding it shows that nothing was cut off on the
    // way down.
    EXPECT_EQ(dom.documentElement().text(), u"deep"_s);
    for (int level : {1, 2}) {
        // Filtering changes the tree, so each level works on its own deep copy and the second does
        // not see what the first removed.
        DomDocument copy = dom.cloneNode(true).toDocument();
        XhtmlTools(tools).FilterXhtml(copy.documentElement(), level);
        EXPECT_EQ(copy.documentElement().text(), u"deep"_s) << level;
    }
}

TEST_F(XhtmlConversionTest, RemoveCharsetMeta)
{
    // The three metas pin down the match: the name is compared with exact case, so a stays, and
    // one call removes the first match only, so b goes and c stays. The conversion itself, by
    // contrast, finds its meta in any case.
    const DomDocument dom = Parse(
        tools, u"<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><meta http-equiv=\"content-type\" content=\"a\"/>"
               u"<meta http-equiv=\"Content-Type\" content=\"b\"/><meta http-equiv=\"Content-Type\" content=\"c\"/>"
               u"</head></html>"_s);
    xhtml.RemoveCharsetMeta(dom);
    EXPECT_EQ(InnerXml(xhtml.GetHead(dom, false)),
              u"<meta http-equiv=\"content-type\" content=\"a\"/><meta http-equiv=\"Content-Type\" content=\"c\"/>"_s);
    xhtml.RemoveCharsetMeta(Parse(tools, u"<html/>"_s)); // nothing to remove
}
