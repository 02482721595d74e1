/*
 * Tests how XmlTools writes the location path of a node, selects nodes and runs style sheets. The
 * main path tests go round trip: CollectNodes lists the nodes of a sample, a path is built for
 * each, and selecting by it must return the very same node. The selection tests also watch the
 * success flag and error text, which the tools object keeps from one call to the next, so several
 * of them preset the flag before the call. The XmlToolsFind fixture holds a document with entity
 * references, whose content one kind of selection sees and the other skips.
 */
#include "XmlToolsTestSupport.h"

#include "document/SiblingPositions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <functional>

using namespace xmltools_test;

namespace {

// Every node the XPath data model has: the nodes of the tree except the XML
// declaration and the document type, and the attributes except namespace
// declarations.
void CollectNodes(const DomNode& node, QList<DomNode>& out)
{
    for (DomNode c = node.firstChild(); c; c = c.nextSibling()) {
        // Skipping with continue also keeps the recursion out of the document type. The XML
        // declaration is a node in this tree, so it has to be recognised by comparing with
        // GetXmlDeclaration.
        if (c.nodeType() == DomNodeType::DocumentType || XmlTools::GetXmlDeclaration(c.ownerDocument()) == c)
            continue;
        out.append(c);
        const DomNamedNodeMap attrs = c.attributes();
        for (int i = 0; i < attrs.length(); ++i) {
            const DomNode a = attrs.item(i);
            if (a.prefix() != QLatin1String("xmlns") && a.nodeName() != QLatin1String("xmlns"))
                out.append(a);
        }
        CollectNodes(c, out);
    }
}

QString Describe(const DomNode& node)
{
    return QString::number(int(node.nodeType())) + ":" + node.nodeName() + "=" + node.nodeValue();
}

// Puts together what makes positions hard to count: text broken up by CDATA sections, comments and
// processing instructions, same-named items on two levels, and nodes before and after the root.
// The id is spelled id, Id and ID, and one title has both kinds of quotes.
const char* kMixedNoNamespace =
    "<?xml version='1.0'?>"
    "<!--top--><?top data?>"
    "<root a='1' b='2'>"
    "<item id='i1' kind='k'>one<![CDATA[two]]>three<!--c1--><?p1 d?><!--c2--><?p2 d?>four</item>"
    "<item/>"
    "<other Id='i2'><item>deep</item><item><![CDATA[first]]>after</item></other>"
    "<item ID='i3' title='he said \"it&apos;s\"'>x</item>"
    "<last/>"
    "</root>"
    "<!--tail--><?tail?>";

// Elements with the local name a occur in urn:d, urn:p and urn:other, so a path by name has to
// tell the namespaces apart; b is in none or in urn:d's scope with the default switched off. The
// ids are spelled id, ID, p:id and q:ID.
const char* kMixedNamespaces = "<?xml version='1.0'?>"
                               "<!--top-->"
                               "<root xmlns='urn:d' xmlns:p='urn:p' xmlns:q='urn:q' plain='v' p:attr='pa'>"
                               "<a id='x1' p:attr='1' q:attr='2'>t1<![CDATA[c]]>t2<!--k--><?pi d?></a>"
                               "<p:a p:id='x2'>prefixed</p:a>"
                               "<a xmlns='urn:other' ID='x3'>other namespace</a>"
                               "<a>second<b xmlns=''>no namespace</b><b xmlns=''/></a>"
                               "<q:c q:ID='both \"quotes\" and &apos;apostrophes&apos;'/>"
                               "<p:a/>"
                               "</root>";

} // namespace

// Paths in the modes that are selected again lead back to the very node.
TEST(XmlToolsLocationPath, EveryNodeIsFoundAgainByItsPath)
{
    struct Row
    {
        const char* document;
        int mode;
    };
    // Mode 2 has its own test below, since its paths without an id need not be unique. The sample
    // with namespaces is used with mode 0 alone: mode 1, for one, writes /root/n for an n in
    // urn:n, and in XPath an unprefixed name means no namespace.
    const Row rows[] = {
        {kMixedNoNamespace, 0},
        {kMixedNoNamespace, 1},
        {kMixedNoNamespace, 3},
        {kMixedNamespaces, 0},
    };
    for (const Row& row : rows) {
        XmlTools tools;
        const DomDocument dom = Parse(tools, row.document);
        QList<DomNode> nodes;
        CollectNodes(dom, nodes);
        ASSERT_GT(nodes.size(), 20);
        for (const DomNode& node : nodes) {
            const QString path = tools.GetLocationPath(node, LocationPathMode(row.mode));
            const DomNode found = tools.SelectSingleNode(dom, path);
            EXPECT_TRUE(tools.LastSucceeded()) << S(path) << " " << S(tools.LastErrorDescription());
            EXPECT_EQ(found, node) << "mode " << row.mode << " " << S(Describe(node)) << " via " << S(path);
        }
    }
}

TEST(XmlToolsLocationPath, IdPathsFindTheirElementFromAnywhere)
{
    for (const char* document : {kMixedNoNamespace, kMixedNamespaces}) {
        XmlTools tools;
        const DomDocument dom = Parse(tools, document);
        QList<DomNode> nodes;
        CollectNodes(dom, nodes);
        int withId = 0;
        for (const DomNode& node : nodes) {
            if (node.nodeType() != DomNodeType::Element)
                continue;
            const QString path = tools.GetLocationPath(node, LocationPathMode::ThroughId);
            ASSERT_TRUE(path.startsWith("//"));
            // In a path to an element the @ comes from the id condition, as in //b[@id[.="x"]];
            // //a[1] has none.
            if (!path.contains('@'))
                continue; // no id: the plain step, which need not be unique
            ++withId;
            // Started from the last child of the root, so the path has to search the whole
            // document and not just the context node.
            EXPECT_EQ(tools.SelectSingleNode(dom.documentElement().lastChild(), path), node) << S(path);
        }
        EXPECT_GE(withId, 3);
    }
}

TEST(XmlToolsLocationPath, ExactFormsOfTheFourModes)
{
    XmlTools tools;
    const DomDocument dom = Parse(tools, "<root xmlns:p='urn:p'><a/><a p:x='1' y='2'/><b id='x'>t<c/></b>"
                                         "<n xmlns='urn:n'/><!--c--></root>");
    const auto at = [&](const char* xpath) { return dom.selectSingleNode(xpath); };
    struct Row
    {
        const char* node;
        int mode;
        QString path;
    };
    const Row rows[] = {
        {"/root", 0, "/root"},
        {"/root", 3, "/*[1]"},
        {"/root/b", 1, "/root/b"},
        {"/root/b", 0, "/root/b[1]"},
        {"/root/a[2]", 1, "/root/a[2]"},
        {"/root/a[1]", 1, "/root/a[1]"},
        {"/root/b/c", 3, "/*[1]/*[3]/*[1]"},
        {"/root/b", 2, "//b[@id[.=\"x\"]]"},
        {"/root/a[1]", 2, "//a[1]"},
        {"/root/a[2]/@*[local-name()='x']", 1, "/root/a[2]/@*[local-name()=\"x\"]"},
        {"/root/a[2]/@*[local-name()='x']", 0, "/root/a[2]/@*[local-name()=\"x\" and namespace-uri()=\"urn:p\"]"},
        {"/root/a[2]/@y", 0, "/root/a[2]/@y"},
        {"/root/b/text()", 1, "/root/b/text()"},
        {"/root/b/text()", 0, "/root/b[1]/text()[1]"},
        {"/root/comment()", 1, "/root/comment()"},
        {"/root/comment()", 0, "/root/comment()[1]"},
        {"/root/*[4]", 0, "/root/node()[local-name()=\"n\" and namespace-uri()=\"urn:n\"][1]"},
        {"/root/*[4]", 1, "/root/n"},
    };
    for (const Row& r : rows) {
        const DomNode node = at(r.node);
        ASSERT_FALSE(node.isNull()) << r.node;
        EXPECT_EQ(tools.GetLocationPath(node, LocationPathMode(r.mode)), r.path) << r.node << " mode " << r.mode;
    }
    EXPECT_EQ(tools.GetLocationPath(dom, LocationPathMode::Full), "");
    EXPECT_EQ(tools.GetLocationPath(DomNode(), LocationPathMode::ThroughId), "");
}

TEST(XmlToolsLocationPath, DocumentElementInANamespaceHasNoPosition)
{
    XmlTools tools;
    const DomDocument dom = Parse(tools, "<root xmlns='U'/>");
    EXPECT_EQ(tools.GetLocationPath(dom.documentElement(), LocationPathMode::Full),
              "/node()[local-name()=\"root\" and namespace-uri()=\"U\"]");
}

TEST(XmlToolsLocationPath, ValuesWithQuotesStillSelectTheirNode)
{
    struct Row
    {
        QString value;
    };
    // XPath 1.0 has no escape for a quote inside a string literal, so a value with both kinds
    // cannot be written as one literal and has to be put together from pieces.
    const Row rows[] = {{"plain"}, {"dq\"only"}, {"ap'only"}, {"both\"and'"}, {"\"'\"'"}, {""}};
    for (const Row& r : rows) {
        XmlTools tools;
        DomDocument dom = Parse(tools, "<r><e/><e/></r>");
        // The id goes on the second e, so a condition that is lost or too wide would hit the first
        // one instead.
        DomElement e = dom.documentElement().lastChild().toElement();
        e.setAttribute("id", r.value);
        const QString path = tools.GetLocationPath(e, LocationPathMode::ThroughId);
        EXPECT_EQ(tools.SelectSingleNode(dom, path), e) << S(path);
        EXPECT_EQ(tools.SelectSingleNode(dom, "//e[@id=" + XmlTools::XPathLiteral(r.value) + "]"), e);
    }
}

TEST(XmlToolsLocationPath, IdChoiceFollowsTheAskingOrder)
{
    XmlTools tools;
    DomDocument dom = tools.CreateDomDocument(false, true, false);
    ASSERT_TRUE(dom.loadXML("<!DOCTYPE r [<!ELEMENT r ANY><!ELEMENT e EMPTY>"
                            "<!ATTLIST e id CDATA 'dflt' ID CDATA #IMPLIED Id CDATA #IMPLIED"
                            " xml:ID CDATA #IMPLIED>]>"
                            "<r><e Id='b' ID='c'/><e ID='c'/><e xml:ID='d'/></r>"));
    // The first e has Id='b' and still gets a plain position: the choice asks for id first, finds
    // the default and stops there, without going on to Id or ID.
    const DomNodeList es = dom.documentElement().childNodes();
    // "id" exists only as a default: there is no id at all.
    EXPECT_EQ(tools.GetLocationPath(es.item(0), LocationPathMode::ThroughId), "//e[1]");
    EXPECT_EQ(tools.GetLocationPath(es.item(1), LocationPathMode::ThroughId), "//e[2]");

    // Without the document type no id is found, so Id is asked before ID and b wins over c. A
    // prefixed xml:ID counts too and is matched by its local name.
    DomDocument plain = Parse(tools, "<r><e Id='b' ID='c'/><e ID='c'/><e xml:ID='d'/></r>");
    const DomNodeList ps = plain.documentElement().childNodes();
    EXPECT_EQ(tools.GetLocationPath(ps.item(0), LocationPathMode::ThroughId), "//e[@Id[.=\"b\"]]");
    EXPECT_EQ(tools.GetLocationPath(ps.item(1), LocationPathMode::ThroughId), "//e[@ID[.=\"c\"]]");
    EXPECT_EQ(tools.GetLocationPath(ps.item(2), LocationPathMode::ThroughId),
              "//e[@*[local-name()=\"ID\" and .=\"d\"]]");
}

TEST(XmlToolsLocationPath, NavigationHelpers)
{
    XmlTools tools;
    const DomDocument dom = Parse(tools, "<r k='v'>t<!--c--><a/><b/></r>");
    const DomElement r = dom.documentElement();
    const DomNode attr = r.getAttributeNode("k");
    EXPECT_EQ(tools.GetParentElement(attr), r);
    EXPECT_EQ(tools.GetParentElement(r.firstChild()), r);
    EXPECT_EQ(tools.GetOwnerElement(r, DomElement()), r);
    EXPECT_EQ(tools.GetOwnerElement(attr, DomElement()), r);
    const DomElement other = r.lastChild().toElement();
    // An owner passed in is taken at its word: other is b, which does not hold k.
    EXPECT_EQ(tools.GetOwnerElement(attr, other), other);
    EXPECT_EQ(tools.GetOwnerElement(r.firstChild(), DomElement()), r);
    EXPECT_TRUE(tools.GetOwnerElement(r.firstChild().nextSibling(), DomElement()) == r);
    EXPECT_TRUE(tools.GetOwnerElement(dom.firstChild().parentNode(), DomElement()).isNull());
    EXPECT_EQ(XmlTools::GetFirstChildElement(r), dom.selectSingleNode("/r/a"));
    EXPECT_TRUE(XmlTools::GetFirstChildElement(dom.selectSingleNode("/r/a")).isNull());
    EXPECT_TRUE(XmlTools::GetFirstChildElement(DomNode()).isNull());
}

// --- selection ----------------------------------------------------------------------

TEST(XmlToolsSelect, RelativeSteps)
{
    XmlTools tools;
    const DomDocument dom = Parse(tools, "<r><a/><b>x<i/></b><c/></r>");
    const DomNode b = dom.selectSingleNode("/r/b");
    struct Row
    {
        int step;
        DomNode expected;
    };
    // 1 and 2 are the next and previous sibling, 3 the parent, 4 and 5 the first and last child. 0
    // is the hit itself, and so is 9, a number with no step of its own.
    const Row rows[] = {
        {1, dom.selectSingleNode("/r/c")},
        {2, dom.selectSingleNode("/r/a")},
        {3, dom.documentElement()},
        {4, b.firstChild()},
        {5, b.lastChild()},
        {0, b},
        {9, b},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(tools.SelectRelativeNode(dom, "/r/b", RelativeStepOf(r.step)), r.expected) << r.step;
        EXPECT_TRUE(tools.LastSucceeded());
    }
    // Set to false first, so that the true read below must come from the call. A missing child and
    // a path without a hit both count as success with a null node.
    tools.SetLastSucceeded(false);
    EXPECT_TRUE(tools.SelectRelativeNode(dom, "/r/c", RelativeStep::LastChild).isNull());
    EXPECT_TRUE(tools.LastSucceeded());
    EXPECT_TRUE(tools.SelectRelativeNode(dom, "/r/zz", RelativeStep::Hit).isNull());
    EXPECT_TRUE(tools.LastSucceeded());
}

TEST(XmlToolsSelect, MissingContextIsAnErrorNotACrash)
{
    XmlTools tools;
    EXPECT_TRUE(tools.SelectSingleNode(DomNode(), "/").isNull());
    EXPECT_FALSE(tools.LastSucceeded());
    EXPECT_FALSE(tools.SelectNodes(DomNode(), "/").has_value());
    EXPECT_TRUE(tools.SelectSingleNodeSkippingEntityRefs(DomNode(), "/").isNull());
    EXPECT_FALSE(tools.LastSucceeded());
}

class XmlToolsFind : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dom = Parse(tools, "<!DOCTYPE r [<!ENTITY e 'ent<x k=\"in\"/>'>]>"
                           "<r><p>t1&e;<b k='v'/>t2</p>&e;<q>&e;<z/></q></r>");
        p = dom.selectSingleNode("/r/p");
        ASSERT_FALSE(p.isNull());
        // t1, the reference, b and t2. Four holds only while the reference is a node of its own,
        // and the tests below use the positions 2 and 3.
        ASSERT_EQ(p.childNodes().length(), 4);
    }
    XmlTools tools;
    DomDocument dom;
    DomNode p;
};

TEST_F(XmlToolsFind, HitsMapBackToTheRealTree)
{
    struct Row
    {
        const char* from;
        const char* expression;
        std::function<DomNode()> expected;
    };
    // text()[2] is t2 at position 3, since the text inside the reference is not counted. //@k has
    // to give v from b, although the k of x comes earlier in the document.
    const Row rows[] = {
        {"p", "b", [&] { return p.childNodes().item(2); }},
        {"p", "text()[2]", [&] { return p.childNodes().item(3); }},
        {"p", ".", [&] { return p; }},
        {"p", "b/@k", [&] { return DomNode(p.childNodes().item(2).toElement().getAttributeNode("k")); }},
        {"doc", "/r/q/z", [&] { return dom.selectSingleNode("/r/q/z"); }},
        {"doc", "/r/p/text()[2]", [&] { return p.childNodes().item(3); }},
        {"doc", "//@k", [&] { return DomNode(p.childNodes().item(2).toElement().getAttributeNode("k")); }},
    };
    for (const Row& r : rows) {
        const DomNode context = std::strcmp(r.from, "p") == 0 ? p : DomNode(dom);
        tools.SetLastSucceeded(false);
        const DomNode found = tools.SelectSingleNodeSkippingEntityRefs(context, r.expression);
        EXPECT_EQ(found, r.expected()) << r.expression;
        EXPECT_TRUE(tools.LastSucceeded()) << r.expression;
    }
}

TEST_F(XmlToolsFind, ContentOfReferencesIsNotFound)
{
    // Preset to true: here a search without a hit has to turn the flag to false, unlike
    // SelectRelativeNode, where it counts as success.
    tools.SetLastSucceeded(true);
    EXPECT_TRUE(tools.SelectSingleNodeSkippingEntityRefs(dom, "//x").isNull());
    EXPECT_FALSE(tools.LastSucceeded());
    // The plain selection does see inside references.
    EXPECT_FALSE(tools.SelectSingleNode(dom, "//x").isNull());
}

TEST_F(XmlToolsFind, RejectedExpressionGivesItsError)
{
    EXPECT_TRUE(tools.SelectSingleNodeSkippingEntityRefs(p, "b[").isNull());
    EXPECT_FALSE(tools.LastSucceeded());
    EXPECT_EQ(tools.LastErrorNumber(), hr::E_FAIL);
    EXPECT_FALSE(tools.LastErrorDescription().isEmpty());
}

TEST_F(XmlToolsFind, UsesTheDocumentsSelectionLanguage)
{
    tools.SetSelectionLanguage(dom, 1, 2);
    // Makes sure the document still answers after the switch. Counted from 0, t1 is 0 and t2 is 1,
    // so textnode()[1] below is the last child of p.
    ASSERT_FALSE(tools.SelectSingleNode(dom, "/r").isNull()) << S(tools.LastErrorDescription());
    // XSL Pattern counts from 0.
    EXPECT_EQ(tools.SelectSingleNodeSkippingEntityRefs(dom, "/r/p/textnode()[1]"), p.childNodes().item(3));
}

TEST(XmlToolsFindPlain, RemoveEntityReferencesOnlyBelowElements)
{
    XmlTools tools;
    DomDocument dom = Parse(tools, "<!DOCTYPE r [<!ENTITY e 'v'>]><r>&e;<a>&e;x&e;</a>&e;</r>");
    // The references are to be taken out, not replaced: with e standing for v, expanding them
    // would leave v in the markup.
    DomNode copy = dom.documentElement().cloneNode(true);
    XmlTools::RemoveEntityReferences(copy);
    EXPECT_EQ(copy.xml(), "<r><a>x</a></r>");
}

// --- transforms --------------------------------------------------------------------

TEST(XmlToolsTransform, TextAndObjectOutputs)
{
    XmlTools tools;
    const DomDocument source = Parse(tools, "<r><i>1</i><i>2</i></r>");
    const DomDocument sheet =
        Parse(tools, "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                     "<xsl:template match='/'><out><xsl:value-of select='count(//i)'/></out></xsl:template>"
                     "</xsl:stylesheet>");
    QString text = "unchanged";
    ASSERT_TRUE(tools.TransformNode(source, sheet, text));
    // The text is searched, not compared whole, since XML output may begin with a declaration.
    EXPECT_TRUE(text.contains("<out>2</out>"));

    DomDocument output = tools.CreateDomDocument(false, false, false);
    ASSERT_TRUE(tools.TransformNodeToObject(source, sheet, output));
    EXPECT_EQ(output.documentElement().xml(), "<out>2</out>");
}

TEST(XmlToolsTransform, BadStyleSheetLeavesTheOutputAlone)
{
    XmlTools tools;
    const DomDocument source = Parse(tools, "<r/>");
    QString text = "unchanged";
    // The prefix xsl is bound to another URI, and XSLT goes by the URI, so this is no style sheet.
    EXPECT_FALSE(tools.TransformNode(source, Parse(tools, "<xsl:stylesheet xmlns:xsl='urn:not-xslt'/>"), text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_FALSE(tools.LastSucceeded());
    EXPECT_FALSE(tools.LastErrorDescription().isEmpty());
}

// A style sheet is outside input: it may not write files.
TEST(XmlToolsTransform, StyleSheetsCannotWriteFiles)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("written.xml");
    XmlTools tools;
    const DomDocument source = Parse(tools, "<r/>");
    // xsl:document comes from the XSLT 1.1 draft and asks for an extra output file at href.
    const DomDocument sheet =
        Parse(tools,
              QStringLiteral("<xsl:stylesheet version='1.1' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                             "<xsl:template match='/'><xsl:document href='%1'><x/></xsl:document><done/></xsl:template>"
                             "</xsl:stylesheet>")
                  .arg(target));
    QString text;
    // The result of the call is left open: it may fail or run on without the file. What counts is
    // that no file appears at the path.
    tools.TransformNode(source, sheet, text);
    EXPECT_FALSE(QFile::exists(target));
}

// Paths built with the positions remembered across calls (as a search builds
// the paths of its hits) are the paths built alone, whatever order the nodes
// come in and after the document changed between two calls.
TEST(XmlToolsLocationPath, RememberedPositionsAgreeWithPathsBuiltAlone)
{
    XmlTools tools;
    DomDocument dom = Parse(tools, "<?xml version='1.0'?><?pi a?><!--top--><r xmlns:p='urn:p' xmlns:q='urn:p'>"
                                   "<a/>t1<!--c1--><b/><a>x<a/>y<a/></a><?pi b?><![CDATA[d]]>t2<p:a/><a/>"
                                   "<!--c2--><q:a/><a xmlns='urn:n'/><a/><?pi c?><!--c3--></r>");
    QList<DomNode> nodes;
    CollectNodes(dom, nodes);
    QList<DomNode> reversed(nodes.crbegin(), nodes.crend());
    const LocationPathMode modes[] = {LocationPathMode::Full, LocationPathMode::Short,
                                      LocationPathMode::ElementPositions};
    for (const LocationPathMode mode : modes) {
        // positions lives for one pass over the nodes, so later paths can build on what earlier
        // ones stored; the reversed order makes the last siblings come first.
        for (const QList<DomNode>* order : {&nodes, &reversed}) {
            SiblingPositions positions;
            for (const DomNode& node : *order)
                EXPECT_EQ(tools.GetLocationPath(node, mode, positions), tools.GetLocationPath(node, mode))
                    << Describe(node).toStdString() << " mode " << int(mode);
        }
    }
    // A sibling put in front between two calls moves the positions after it.
    SiblingPositions positions;
    // Four children of r are a in no namespace; p:a, q:a and the a in urn:n are not counted.
    const DomNode last = dom.selectSingleNode("/r/a[last()]");
    EXPECT_EQ(tools.GetLocationPath(last, LocationPathMode::Full, positions), "/r/a[4]");
    DomNode root = dom.documentElement();
    root.insertBefore(dom.createElement("a"), root.firstChild());
    // The a put in front makes this the fifth, so positions stored before the insertion must not
    // be used again.
    EXPECT_EQ(tools.GetLocationPath(last, LocationPathMode::Full, positions), "/r/a[5]");
}
