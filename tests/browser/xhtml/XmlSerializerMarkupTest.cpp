#include "SerializerTestSupport.h"

#include "platform/xml/DomEntityReference.h"

using namespace sertest;

namespace {

enum Flag { Include = 1, Preserve = 2, CharRef = 4, EntityRef = 8, LineEnd = 16 };

void Apply(XmlSerializerCompact& s, int flags)
{
    s.SetIncludeNode(flags & Include);
    s.SetPreserveSpace(flags & Preserve);
    s.SetCharacterRef(flags & CharRef);
    s.SetXhtmlEntityRef(flags & EntityRef);
    s.SetAddLineEnd(flags & LineEnd);
}

struct Case
{
    const char* name;
    const char* xml; // the document; its children are written
    int flags;
    const char16_t* expected;
};

void RunCases(const Case* begin, const Case* end)
{
    for (const Case* c = begin; c != end; ++c) {
        const DomDocument doc = Parse(QString::fromUtf8(c->xml));
        const QString out = Write(doc, [&](XmlSerializerCompact& s) { Apply(s, c->flags & ~Include); });
        EXPECT_EQ(out, QString::fromUtf16(c->expected)) << c->name;
    }
}

// Elements: which get an end tag, which " />", and where line ends go.
TEST(XmlSerializerMarkup, Elements)
{
    const Case cases[] = {
        {"childless p has both tags", "<p/>", Preserve, u"<p></p>"},
        {"childless br closes itself", "<br/>", Preserve, u"<br />"},
        {"empty names compare exactly", "<BR/>", Preserve, u"<BR></BR>"},
        {"a prefix makes the name differ", "<h:br xmlns:h='urn:h'/>", Preserve, u"<h:br xmlns:h=\"urn:h\"></h:br>"},
        {"element with children never closes itself", "<img><!--x--></img>", Preserve, u"<img><!--x--></img>"},
        {"attributes as written", "<a href='x&amp;y' title='&quot;q&quot;'>t</a>", Preserve,
         u"<a href=\"x&amp;y\" title=\"&quot;q&quot;\">t</a>"},
        {"block element ends its line", "<body><div>x</div><span>y</span></body>", Preserve | LineEnd,
         u"<body><div>x</div>\r\n<span>y</span></body>\r\n"},
        {"no line end when a line feed follows", "<body><div>x</div>\ntext</body>", Preserve | LineEnd,
         u"<body><div>x</div>\ntext</body>\r\n"},
        {"line end when other text follows", "<body><div>x</div> text</body>", Preserve | LineEnd,
         u"<body><div>x</div>\r\n text</body>\r\n"},
        {"never after a start tag", "<table><tr><td>a</td></tr></table>", Preserve | LineEnd,
         u"<table><tr><td>a</td>\r\n</tr>\r\n</table>\r\n"},
        {"childless block element", "<div><hr/><p/></div>", Preserve | LineEnd,
         u"<div><hr />\r\n<p></p>\r\n</div>\r\n"},
        {"inline elements never", "<span><b>x</b><br/></span>", Preserve | LineEnd, u"<span><b>x</b><br /></span>"},
        {"no line ends without the option", "<body><div>x</div><p/></body>", Preserve,
         u"<body><div>x</div><p></p></body>"},
        {"names compare exactly for blocks too", "<x><DIV>a</DIV><b/></x>", Preserve | LineEnd,
         u"<x><DIV>a</DIV><b></b></x>"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

// Every other kind of node.
TEST(XmlSerializerMarkup, OtherNodes)
{
    const Case cases[] = {
        {"comment without line end", "<a><!--c--><b/></a>", Preserve, u"<a><!--c--><b></b></a>"},
        {"comment with line end", "<a><!--c--><b/></a>", Preserve | LineEnd, u"<a><!--c-->\r\n<b></b></a>"},
        {"processing instruction always ends its line", "<a><?t d?></a>", Preserve, u"<a><?t d?>\r\n</a>"},
        {"document type always ends its line", "<!DOCTYPE a><a/>", Preserve, u"<!DOCTYPE a>\r\n<a></a>"},
        {"declaration is a processing instruction", "<?xml version='1.0'?><a/>", Preserve,
         u"<?xml version='1.0'?>\r\n<a></a>"},
        {"CDATA unchanged", "<p><![CDATA[<x> & y]]></p>", Preserve, u"<p><![CDATA[<x> & y]]></p>"},
        {"text escaped", "<p>a &amp; &lt;b&gt;</p>", Preserve, u"<p>a &amp; &lt;b&gt;</p>"},
        {"carriage return kept as a reference", "<p>a&#13;b</p>", Preserve, u"<p>a&#13;b</p>"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

// White space, named entities and character references in text and values.
TEST(XmlSerializerMarkup, TextOptions)
{
    const Case cases[] = {
        {"outer runs become one space", "<p>\n   two  words \n</p>", 0, u"<p> two  words </p>"},
        {"white space only becomes one space", "<p><b>a</b> \n <b>b</b></p>", 0, u"<p><b>a</b> <b>b</b></p>"},
        {"kept with PreserveSpace", "<p>\n   two  words \n</p>", Preserve, u"<p>\n   two  words \n</p>"},
        {"a carriage return goes with its outer run", "<p>&#13;\n a&#13;b \r\n&#13;</p>", 0, u"<p> a&#13;b </p>"},
        {"carriage returns only become one space", "<p>&#13;&#13;</p>", 0, u"<p> </p>"},
        {"no run, no change", "<p>ab</p>", 0, u"<p>ab</p>"},
        {"entity names", "<p>\u00A0\u00A9\u2014\u20AC\u00E9</p>", Preserve | EntityRef,
         u"<p>&nbsp;&copy;&mdash;&euro;\u00E9</p>"},
        {"character references", "<p>\u00E9\u3042</p>", Preserve | CharRef, u"<p>&#xE9;&#x3042;</p>"},
        {"names first, then references", "<p>\u00A0\u00E9</p>", Preserve | CharRef | EntityRef, u"<p>&nbsp;&#xE9;</p>"},
        {"a surrogate pair is one character", "<p>\U0001D11E</p>", Preserve | CharRef, u"<p>&#x1D11E;</p>"},
        {"attribute values too", "<p title='\u00E9\u00A0&quot;'/>", Preserve | CharRef | EntityRef,
         u"<p title=\"&#xE9;&nbsp;&quot;\"></p>"},
        {"trimmed, then escaped", "<p> \u00E9 </p>", CharRef, u"<p> &#xE9; </p>"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

TEST(XmlSerializerMarkup, EntityReferences)
{
    const char* xml = "<!DOCTYPE a [<!ENTITY e 'x&#38;#38;y&#38;#60;\u00E9'>]><a>&e;</a>";
    DomDocument doc = Parse(QString::fromUtf8(xml));
    DomNode a = doc.documentElement();
    ASSERT_EQ(a.firstChild().nodeType(), qrx::xml::DomNodeType::EntityReference);
    // An undeclared one stays a reference whatever the options.
    a.appendChild(doc.createEntityReference(QStringLiteral("nbsp")));
    const struct
    {
        int flags;
        const char16_t* expected;
    } cases[] = {
        {Include | Preserve, u"<a>x&amp;y&lt;\u00E9&nbsp;</a>"},
        {Include | Preserve | CharRef, u"<a>x&amp;y&lt;&#xE9;&nbsp;</a>"},
        {Include | Preserve | EntityRef, u"<a>&e;&nbsp;</a>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Write(a, [&](XmlSerializerCompact& s) { Apply(s, c.flags); }), QString::fromUtf16(c.expected))
            << c.flags;
}

TEST(XmlSerializerMarkup, IncludeNodeChoosesTheNodeOrItsContent)
{
    const DomDocument doc = Parse(QStringLiteral("<r><div id='d'><p>a</p>b</div></r>"));
    const DomNode div = doc.documentElement().firstChild();
    EXPECT_EQ(Write(div, [](XmlSerializerCompact& s) { Apply(s, Include | Preserve | LineEnd); }),
              QStringLiteral("<div id=\"d\"><p>a</p>\r\nb</div>\r\n"));
    EXPECT_EQ(Write(div, [](XmlSerializerCompact& s) { Apply(s, Preserve | LineEnd); }),
              QStringLiteral("<p>a</p>\r\nb"));
    // An attribute written as a node is its own markup and a line end.
    const DomNode id = div.attributes().item(0);
    EXPECT_EQ(Write(id, [](XmlSerializerCompact& s) { Apply(s, Include); }), QStringLiteral("id=\"d\"\r\n"));
}

TEST(XmlSerializerMarkup, NoNodeWritesNothing)
{
    XmlSerializerCompact s;
    EXPECT_FALSE(s.SerializeToString());
    EXPECT_FALSE(s.SerializeToFile());
    EXPECT_TRUE(s.Result().isEmpty());
}

// Elements of the BBCode namespace become [tags]; everything else stays markup.
TEST(XmlSerializerMarkup, BBCode)
{
    const QString ns = QStringLiteral("urn:bb");
    const struct
    {
        const char* name;
        const char* body;
        bool bbCode;
        const char16_t* expected;
    } cases[] = {
        {"value after the name", "<url value='abc'>site</url>", true, u"[url=abc]site[/url]"},
        {"name attribute names the tag", "<x name='quote' value='Ann'>t</x>", true, u"[quote=Ann]t[/quote]"},
        {"list item has no end tag", "<li name='*'>one</li>", true, u"[*]one"},
        {"childless element gets both tags", "<b/>", true, u"[b][/b]"},
        {"childless empty element closes itself", "<br/>", true, u"[br /]"},
        {"content by the ordinary rules", "<b>a<i xmlns='urn:other'>c</i>&amp;</b>", true,
         u"[b]a<i xmlns=\"urn:other\">c</i>&amp;[/b]"},
        {"other attributes are not written", "<b class='c'>x</b>", true, u"[b]x[/b]"},
        // Only the brackets are escaped; the rest is written as it stands.
        {"a value cannot end or open a tag", "<url value='a]b[i]&lt;&quot;'>x</url>", true,
         u"[url=a&#x5D;b&#x5B;i&#x5D;<\"]x[/url]"},
        {"an ampersand stays one", "<url value='?a=1&amp;b=2'>x</url>", true, u"[url=?a=1&b=2]x[/url]"},
        {"off: ordinary markup", "<b value='v'>x</b>", false, u"<b value=\"v\">x</b>"},
    };
    for (const auto& c : cases) {
        const DomDocument doc =
            Parse(QStringLiteral("<r xmlns='urn:bb'>") + QString::fromUtf8(c.body) + QStringLiteral("</r>"));
        const QString out = Write(doc.documentElement(), [&](XmlSerializerCompact& s) {
            s.SetPreserveSpace(true);
            s.SetBBCode(c.bbCode);
            s.SetBBCodeNamespace(ns);
        });
        const QString expected = QString::fromUtf16(c.expected);
        // The wrapper's own declaration is not part of what is checked.
        EXPECT_EQ(out, expected) << c.name;
    }
    // The namespace compares exactly: another case is another namespace.
    const DomDocument doc = Parse(QStringLiteral("<r xmlns='URN:BB'><b>x</b></r>"));
    EXPECT_EQ(Write(doc.documentElement(),
                    [&](XmlSerializerCompact& s) {
                        s.SetBBCode(true);
                        s.SetBBCodeNamespace(ns);
                    }),
              QStringLiteral("<b>x</b>"));
}

// A tree far deeper than any stack (built through the DOM, since the parser
// refuses such nesting) is written without recursion.
TEST(XmlSerializerMarkup, DeepTree)
{
    const int depth = 50000;
    DomDocument doc = DomDocument::create();
    // From the leaf outward: each append then checks a parent with no ancestors.
    DomNode node = doc.createTextNode(QStringLiteral("x"));
    for (int i = 0; i < depth; ++i) {
        DomNode element = doc.createElement(QStringLiteral("d"));
        element.appendChild(node);
        node = element;
    }
    doc.appendChild(node);
    const QString out = Write(doc, [](XmlSerializerCompact& s) { Apply(s, Preserve); });
    EXPECT_EQ(out,
              QStringLiteral("<d>").repeated(depth) + QStringLiteral("x") + QStringLiteral("</d>").repeated(depth));
    const QString text = Write(doc, [](XmlSerializerCompact& s) {
        s.SetPlainText(true);
        s.SetWordWrap(true);
        s.SetWordWrapChr(10);
    });
    EXPECT_EQ(text, QStringLiteral("x\r\n"));
}

} // namespace
