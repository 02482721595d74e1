// The XHTML helpers: head, body and title, empty elements, and wrapping a
// node of any kind into html and body.
#include "XhtmlTestSupport.h"

using namespace xhtml_test;
using namespace Qt::StringLiterals;

namespace {

// Gives each test a new pair of tools. Documents come from `tools`, and the helpers under test
// report their failures through the same object.
class XhtmlHelpersTest : public ::testing::Test
{
protected:
    // Serialises a node and removes each XHTML namespace declaration from the text, which keeps
    // the expected strings short. Other declarations stay visible, such as the empty one on an
    // element in no namespace that was put below an XHTML parent.
    QString Xml(const DomNode& node) { return QString(node.xml()).replace(kXhtmlDeclaration, QString()); }

    // Has to be declared before `xhtml`, which is constructed from it: members are initialised in
    // the order of their declaration.
    XmlTools tools;
    XhtmlTools xhtml{tools};
};

} // namespace

// Each row is first looked up without creating, then with creating, then once more. The order
// matters, since the second step changes the document that the first one judges.
TEST_F(XhtmlHelpersTest, HeadAndBody)
{
    struct Case
    {
        const char* what;
        // Empty stands for a document without a root element, which is created directly because an
        // empty string is not well-formed XML.
        QString document;
        bool head; // else body
        QString after;
    } cases[] = {
        {"a head goes before an existing body", u"<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>b</body></html>"_s,
         true, u"<html><head/><body>b</body></html>"_s},
        {"an empty document gets html, body and head", QString(), true, u"<html><head/><body/></html>"_s},
        {"an empty document gets html and body", QString(), false, u"<html><body/></html>"_s},
        {"a body goes last", u"<html xmlns=\"http://www.w3.org/1999/xhtml\"><head/><p/></html>"_s, false,
         u"<html><head/><p/><body/></html>"_s},
        {"any namespace matches", u"<html xmlns=\"urn:x\"><head/><body/></html>"_s, true,
         u"<html xmlns=\"urn:x\"><head/><body/></html>"_s},
    };
    for (const Case& c : cases) {
        DomDocument dom =
            c.document.isEmpty() ? tools.CreateDomDocument(false, false, false) : Parse(tools, c.document);
        // The plain lookup must be null exactly when the source text has no such start tag, so the
        // table needs no column for it.
        EXPECT_TRUE((c.head ? xhtml.GetHead(dom, false) : xhtml.GetBody(dom, false)).isNull()
                    == !c.document.contains(c.head ? u"<head"_s : u"<body"_s))
            << c.what;
        const DomElement made = c.head ? xhtml.GetHead(dom, true) : xhtml.GetBody(dom, true);
        ASSERT_FALSE(made.isNull()) << c.what;
        EXPECT_EQ(made.baseName(), c.head ? u"head"_s : u"body"_s) << c.what;
        // The whole document is compared, not just the new element, to prove where it was
        // inserted: a head before the body, a body after the p.
        EXPECT_EQ(Xml(dom.documentElement()), c.after) << c.what;
        // Asked again, the same element comes back.
        EXPECT_EQ(c.head ? xhtml.GetHead(dom, true) : xhtml.GetBody(dom, true), made) << c.what;
    }
}

// The title's text includes that of elements inside it, so the bold word is part of the result. A
// title outside the head and a document without a root both give an empty string.
TEST_F(XhtmlHelpersTest, Title)
{
    EXPECT_EQ(xhtml.GetTitle(Parse(tools, u"<html><head><title>A <b>bold</b> title</title></head></html>"_s)),
              u"A bold title"_s);
    EXPECT_EQ(xhtml.GetTitle(Parse(tools, u"<html><body><title>not in head</title></body></html>"_s)), QString());
    EXPECT_EQ(xhtml.GetTitle(tools.CreateDomDocument(false, false, false)), QString());
}

// Names are compared with their case and in full: BR and Img need an end tag although br and img
// do not, and brx is not taken for br. An empty name counts as needing one.
TEST_F(XhtmlHelpersTest, EmptyElementsAreComparedExactly)
{
    for (const char* name :
         {"br", "hr", "img", "input", "link", "meta", "param", "area", "base", "col", "frame", "basefont", "isindex"})
        EXPECT_FALSE(XhtmlTools::NeedsEndTag(QString::fromLatin1(name))) << name;
    for (const char* name : {"p", "script", "BR", "Img", "brx", ""})
        EXPECT_TRUE(XhtmlTools::NeedsEndTag(QString::fromLatin1(name))) << name;
}

TEST_F(XhtmlHelpersTest, CreateXhtmlElement)
{
    const DomElement div = xhtml.CreateXhtmlElement(u"div"_s);
    ASSERT_FALSE(div.isNull());
    EXPECT_EQ(div.namespaceURI(), XhtmlTools::XhtmlNamespace());
    // The namespace belongs to the element's name and is not stored as a declaration attribute, so
    // the attribute list starts out empty.
    EXPECT_EQ(div.attributes().length(), 0);
    // An XML name cannot start with a digit. The result is a null element, and the failure can be
    // read from `tools`.
    EXPECT_TRUE(xhtml.CreateXhtmlElement(u"1div"_s).isNull());
    EXPECT_FALSE(tools.LastSucceeded());
}

// Runs nodes of many kinds through both modes. An html element given as an element comes back as
// it is, but is refused as a fragment.
TEST_F(XhtmlHelpersTest, WrapInHtmlBody)
{
    constexpr HtmlWrapMode E = HtmlWrapMode::Element, F = HtmlWrapMode::Fragment;
    struct Case
    {
        const char* what;
        QString source; // a document; the node is picked by the XPath
        QString xpath;  // "" the document itself, "fragment" its root's children in a fragment
        HtmlWrapMode mode;
        bool result;
        QString output; // the html element, or the fragment's content
        bool same;      // the output is the node given
    } cases[] = {
        {"a p element", u"<r><p>x</p></r>"_s, u"/r/p"_s, E, true, u"<html><body><p xmlns=\"\">x</p></body></html>"_s,
         false},
        {"a body element", u"<r><body>x</body></r>"_s, u"/r/body"_s, E, true,
         u"<html><body xmlns=\"\">x</body></html>"_s, false},
        {"an html element", u"<html><body/></html>"_s, u"/html"_s, E, true, u"<html><body/></html>"_s, true},
        {"an html element as a fragment", u"<html/>"_s, u"/html"_s, F, false, QString(), false},
        {"an element as a fragment", u"<r><p>x</p></r>"_s, u"/r/p"_s, F, true,
         u"<html><body><p xmlns=\"\">x</p></body></html>"_s, false},
        {"an attribute", u"<r a=\"1\"/>"_s, u"/r/@a"_s, E, true, u"<html><body a=\"1\"/></html>"_s, false},
        {"a document with another root, emptied", u"<!--c--><r>x</r>"_s, QString(), E, true,
         u"<html><body><!--c--><r xmlns=\"\">x</r></body></html>"_s, false},
        {"a document with a body root", u"<body>x</body>"_s, QString(), E, true,
         u"<html><body xmlns=\"\">x</body></html>"_s, false},
        {"a document with an html root", u"<html/>"_s, QString(), E, false, QString(), false},
        {"a fragment with one html element and a comment", u"<r><!--c--><html/></r>"_s, u"fragment"_s, F, true,
         u"<!--c--><html/>"_s, true},
        {"the same as an element", u"<r><!--c--><html/></r>"_s, u"fragment"_s, E, false, QString(), false},
        {"other elements beside the html element go", u"<r><p/><html/><q/> </r>"_s, u"fragment"_s, F, true,
         u"<html/> "_s, true},
        {"text that is not blank wraps everything", u"<r>x<html/></r>"_s, u"fragment"_s, F, true,
         u"<html><body>x<html xmlns=\"\"/></body></html>"_s, false},
        {"a fragment with a body", u"<r><body/><p/></r>"_s, u"fragment"_s, F, true,
         u"<html><body xmlns=\"\"/><p xmlns=\"\"/></html>"_s, false},
        {"a text node", u"<r>t</r>"_s, u"/r/text()"_s, E, true, u"<html><body>t</body></html>"_s, false},
        {"a number that is neither mode", u"<r><p/></r>"_s, u"/r/p"_s, HtmlWrapMode(9), false, QString(), false},
    };
    for (const Case& c : cases) {
        DomDocument dom = Parse(tools, c.source);
        DomNode node = dom;
        if (c.xpath == u"fragment"_s) {
            node = tools.CreateDocumentFragment();
            tools.AppendChildren(dom.documentElement(), node, false);
        } else if (!c.xpath.isEmpty()) {
            node = dom.selectSingleNode(c.xpath);
        }
        DomElement element;
        DomNode fragment;
        // The mode decides which of the two output arguments holds the result: Element fills
        // `element`, Fragment fills `fragment`. When the call fails, neither is looked at.
        EXPECT_EQ(xhtml.WrapInHtmlBody(node, c.mode, element, fragment), c.result) << c.what;
        if (!c.result)
            continue;
        const DomNode output = c.mode == E ? DomNode(element) : fragment;
        EXPECT_EQ(c.mode == E ? Xml(output) : InnerXml(output), c.output) << c.what;
        // Compares identity, not content: where `same` is true the node handed in was itself
        // changed and returned, as with the fragment that loses its p and q.
        EXPECT_EQ(output == node, c.same) << c.what;
        // Wrapping a document moves its children into the new body, which leaves the document
        // empty.
        if (c.xpath.isEmpty()) {
            EXPECT_FALSE(dom.hasChildNodes()) << c.what;
        }
    }
    DomElement element;
    DomNode fragment;
    EXPECT_FALSE(xhtml.WrapInHtmlBody(DomNode(), E, element, fragment));
}
