// Selections through the layer's one entry point: the fast path for the program's own
// paths, libxml2 on a mirror for the rest, and both against libxml2's own parse.

#include "platform/xml/DomDocument.h"
#include "platform/xml/xpath/engine.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

using namespace qrx::xml;

namespace {

// Runs XPath expressions against small in-memory documents and checks which nodes come back. The
// first test compares three routes to the same answer: selectNodes, a direct call to
// selectWithMirror, and libxml2 working on its own parse of the fixture text. Nodes from different
// trees cannot be compared directly, so every hit becomes a string of its path and text, and the
// string lists must match in order as well as content. The later tests use fixed expectations for
// relative paths, entity references, errors and edits between queries.
const char* const kFixture = "<?xml version=\"1.0\"?>"
                             "<?top pi?>"
                             "<root xmlns:s=\"urn:s\" id=\"r\">"
                             "<setting name=\"a\" value=\"1\">one</setting>"
                             "<setting name=\"b\" value=\"2\">two<!--c--></setting>"
                             "<s:item s:k=\"x\">text<b>bold</b>tail<?p data?></s:item>"
                             "<group><setting name=\"a\">inner</setting><empty/></group>"
                             "<!--last-->"
                             "</root>";

DomDocument fixture()
{
    DomDocument d = DomDocument::create();
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and this
    // function returns a document.
    EXPECT_TRUE(d.loadXML(kFixture));
    // One declaration is in single quotes and the other in double quotes, so both forms have to
    // parse. Direct calls to selectWithMirror are given their prefixes as an argument instead.
    d.setProperty("SelectionNamespaces", "xmlns:s='urn:s' xmlns:t=\"urn:t\"");
    return d;
}

// The canonical description of a hit: its path of names and positions, and its string value.
QString describe(const DomNode& n)
{
    QString path;
    // An attribute is left through its owner element, every other node through its parent. The
    // walk ends at the null node above the top.
    for (DomNode x = n; x;
         x = x.nodeType() == DomNodeType::Attribute ? x.toAttribute().ownerElement() : x.parentNode()) {
        int index = 1;
        if (x.nodeType() != DomNodeType::Attribute) {
            // Siblings of every kind count, so the index is not an XPath position: the b inside
            // s:item follows a text node and becomes b[2], and s:item itself is [3]. Attributes
            // keep index 1 and are told apart by name.
            for (DomNode p = x.previousSibling(); p; p = p.previousSibling())
                ++index;
        }
        path.prepend(QStringLiteral("/%1[%2]").arg(x.nodeName()).arg(index));
    }
    return path + QLatin1Char('=') + n.text();
}

QStringList describeAll(const QList<DomNode>& nodes)
{
    QStringList out;
    for (const DomNode& n : nodes)
        out << describe(n);
    return out;
}

// libxml2 on its own parse of the same text, described the same way.
QStringList libxmlHits(const char* text, const char* expr, const DomDocument& ours)
{
    xmlDocPtr doc = xmlReadMemory(text, int(strlen(text)), nullptr, nullptr, 0);
    xmlXPathContextPtr xc = xmlXPathNewContext(doc);
    xmlXPathRegisterNs(xc, BAD_CAST "s", BAD_CAST "urn:s");
    xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST expr, xc);
    QStringList out;
    // A result that is not a node set, or a failed evaluation, gives an empty list; libxml2 may
    // also leave nodesetval null for an empty set.
    if (r && r->type == XPATH_NODESET && r->nodesetval) {
        for (int i = 0; i < r->nodesetval->nodeNr; ++i) {
            xmlNodePtr x = r->nodesetval->nodeTab[i];
            xmlChar* path = xmlGetNodePath(x);
            // Re-select the same node in our tree by libxml2's own path to compare.
            DomDocument d = ours;
            QList<DomNode> mine =
                xpath::selectWithMirror(d, QString::fromUtf8(reinterpret_cast<char*>(path)), {{"s", "urn:s"}});
            // The path must lead to exactly one node. Otherwise a "?" takes the hit's place, so
            // the comparison fails instead of silently losing an entry.
            out << (mine.size() == 1 ? describe(mine.first()) : QStringLiteral("?"));
            xmlFree(path);
        }
    }
    // The nodes in the result belong to doc, so the document is freed last.
    if (r)
        xmlXPathFreeObject(r);
    xmlXPathFreeContext(xc);
    xmlFreeDoc(doc);
    return out;
}

} // namespace

TEST(DomSelection, NativeEngineAndMirrorAgreeWithLibxml2)
{
    // Positions are the delicate part. //setting[1] takes the first setting under each parent,
    // giving two hits, one in root and one in group. On the reverse axis,
    // ancestor-or-self::node()[2] counts outwards from empty and gives group. In
    // /root/setting[.='two'] the comment is no part of the string value.
    const char* const expressions[] = {
        "/root/setting",
        "/root/setting[@name=\"b\"]",
        "/root/setting[@name='a'][1]",
        "/root/setting[2]",
        "/root/*[3]",
        "/root/s:item/@s:k",
        "/root/s:item/text()",
        "/root/s:item/text()[2]",
        "/root/s:item/node()[local-name()=\"b\"]",
        "/root/node()[local-name()='item' and namespace-uri()='urn:s']",
        "/root/setting/comment()",
        "/root/s:item/processing-instruction()",
        "/processing-instruction('top')",
        "//setting",
        "//setting[@name='a']",
        "//setting[1]",
        "/root/group/setting/..",
        "/root/setting[.='two']",
        "/root/@id",
        "/root/setting[@value[.='2']]",
        "/root/setting/@*",
        "/",
        "/root/group/empty/ancestor-or-self::node()",
        "/root/group/empty/ancestor-or-self::node()[2]",
        "/root/setting[last()]",
        "//*[contains(., 'o')]",
        "/root/*[self::setting or self::group]/@name",
        "id('r')",
    };
    DomDocument d = fixture();
    for (const char* expr : expressions) {
        SCOPED_TRACE(expr);
        const QStringList mirror = describeAll(xpath::selectWithMirror(d, QString::fromUtf8(expr), {{"s", "urn:s"}}));
        const QStringList chosen = describeAll(d.selectNodes(QString::fromUtf8(expr)).nodes());
        EXPECT_EQ(chosen, mirror);
        // These two are compared only between selectNodes and the mirror. The fixture has no DTD,
        // so libxml2's own parse types no attribute as an ID and finds nothing for id('r').
        if (QByteArray(expr) != "/" && QByteArray(expr) != "id('r')") {
            EXPECT_EQ(mirror, libxmlHits(kFixture, expr, d));
        }
    }
}

TEST(DomSelection, RelativePathsFromElementsAttributesAndDetachedNodes)
{
    DomDocument d = fixture();
    DomNode item = d.selectSingleNode("/root/s:item");
    ASSERT_FALSE(item.isNull());
    EXPECT_EQ(item.selectSingleNode("b").text(), "bold");
    EXPECT_EQ(item.selectSingleNode("..").nodeName(), "root");
    EXPECT_EQ(item.selectSingleNode(".").nodeName(), "s:item");
    DomNode attr = item.selectSingleNode("@s:k");
    EXPECT_EQ(attr.selectSingleNode("..").nodeName(), "s:item");
    // Position 1 on this axis is the attribute itself, so 2 is its owner element.
    EXPECT_EQ(attr.selectSingleNode("ancestor-or-self::node()[2]").nodeName(), "s:item");
    // namespace declarations are not attributes
    EXPECT_EQ(d.selectNodes("/root/@*").length(), 1);

    // A detached element stands under a synthetic root.
    DomElement loose = d.createElement("loose");
    loose.appendChild(d.createElement("child"));
    EXPECT_EQ(loose.selectNodes("child").length(), 1);
    // The absolute path starts above loose, so loose has to be named as the first step.
    EXPECT_EQ(loose.selectNodes("/loose/child").length(), 1);
    EXPECT_EQ(loose.selectNodes("//child").length(), 1);
    // A fragment's children stand under it.
    DomDocumentFragment f = d.createDocumentFragment();
    // Two top-level elements, which a well-formed document could not have.
    f.appendChild(d.createElement("a"));
    f.appendChild(d.createElement("b"));
    EXPECT_EQ(f.selectNodes("/*").length(), 2);
    EXPECT_EQ(f.firstChild().selectSingleNode("..").nodeType(), DomNodeType::DocumentFragment);
    // The first hit is the first in document order.
    EXPECT_EQ(d.selectSingleNode("//setting").text(), "one");
    // No match yields a null node, not an exception.
    EXPECT_EQ(d.selectSingleNode("/root/*[999]").isNull(), true);
}

TEST(DomSelection, EntityReferencesAreTransparentAndCdataCountsAsText)
{
    DomDocument d = DomDocument::create();
    ASSERT_TRUE(d.loadXML("<!DOCTYPE r [<!ENTITY e '<b>in</b>'>]><r>&e;<b>out</b><c>x<![CDATA[y]]>z</c></r>"));
    // One b comes from expanding the entity, the other is written directly in r; both count as
    // children of r.
    EXPECT_EQ(d.selectNodes("/r/b").length(), 2);
    EXPECT_EQ(d.selectNodes("//b").length(), 2);
    EXPECT_EQ(d.selectSingleNode("/r/b[1]").text(), "in");
    // The parent step from the expanded b skips the entity reference node and lands on r.
    EXPECT_EQ(d.selectSingleNode("/r/b[1]/..").nodeName(), "r");
    // Adjacent text and CDATA stay separate hits: x, y and z are three nodes, and the second is
    // the CDATA section.
    EXPECT_EQ(d.selectSingleNode("/r/c/text()[2]").nodeType(), DomNodeType::CDataSection);
    EXPECT_EQ(d.selectNodes("/r/c/text()").length(), 3);
    for (const char* expr : {"/r/b", "//b", "/r/c/text()[2]", "count(/r/b) = 2"}) {
        SCOPED_TRACE(expr);
        if (QByteArray(expr).startsWith("count"))
            continue;
        EXPECT_EQ(describeAll(d.selectNodes(expr).nodes()),
                  describeAll(xpath::selectWithMirror(d, QString::fromUtf8(expr), {})));
    }
}

TEST(DomSelection, ErrorsAreEFailAndLanguageSwitches)
{
    DomDocument d = fixture();
    struct Case
    {
        const char* expr;
        HResult code;
    };
    const Case cases[] = {
        {"/root/[", hr::E_FAIL},
        {"/root/x:y", hr::E_FAIL},    // undeclared prefix
        {"count(/root)", hr::E_FAIL}, // not a node set
        {"/root/setting[@name='a'", hr::E_FAIL},
        {"/root", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        // Stays 0 when nothing is thrown, which is what the valid "/root" row expects.
        HResult got = 0;
        try {
            d.selectNodes(QString::fromUtf8(c.expr));
        } catch (const DomError& e) {
            got = e.hresult();
            // The error text has to quote the failing expression.
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.expr))) << e.description().toStdString();
        }
        EXPECT_EQ(got, c.code);
    }
    // The fixture never sets this property, so this is its initial value.
    EXPECT_EQ(d.getProperty("SelectionLanguage"), "XPath");
    d.setProperty("SelectionLanguage", "XSLPattern");
    EXPECT_EQ(d.getProperty("SelectionLanguage"), "XSLPattern");
    d.setProperty("SelectionLanguage", "XPath");
    HResult bad = 0;
    try {
        d.setProperty("SelectionNamespaces", "xmlns:p=unquoted");
    } catch (const DomError& e) {
        bad = e.hresult();
    }
    EXPECT_EQ(bad, hr::E_FAIL);
    // Cleared so that the code from the previous failure cannot stand in for an exception that was
    // not thrown.
    bad = 0;
    try {
        d.setProperty("NoSuchProperty", "x");
    } catch (const DomError& e) {
        bad = e.hresult();
    }
    EXPECT_EQ(bad, hr::E_INVALIDARG);
}

TEST(DomSelection, MirrorFollowsChangesToTheTree)
{
    DomDocument d = fixture();
    // Two settings under root and one in group. The same expression runs after each edit, so
    // results kept from an earlier tree would show up as a wrong count.
    EXPECT_EQ(d.selectNodes("//*[starts-with(name(), 'set')]").length(), 3);
    d.documentElement().appendChild(d.createElement("setting"));
    EXPECT_EQ(d.selectNodes("//*[starts-with(name(), 'set')]").length(), 4);
    // Removing group takes its nested setting along, so the count drops from 4 to 3.
    d.documentElement().removeChild(d.selectSingleNode("/root/group"));
    EXPECT_EQ(d.selectNodes("//*[starts-with(name(), 'set')]").length(), 3);
}
