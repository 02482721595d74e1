/*
 * Exercises the two-way table that ties XML nodes to the HTML elements standing for them. Tests
 * link DIVs to nodes of a small tree, then look entries up from either side and compare the sizes
 * of the two maps. The forward map is keyed by XML node and the reverse map by HTML element, so
 * after a relink they can differ in size. Later tests unlink whole subtrees and check which
 * entries stay.
 */
#include "ViewTestSupport.h"

#include "view/NodeLinksOfXmlHtml.h"

#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomElement.h"

using namespace viewtest;
using qrx::html::HtmlDocument;
using qrx::html::HtmlRef;

namespace {

struct Links : ::testing::Test
{
    void SetUp() override
    {
        dom = qrx::xml::DomDocument::create();
        // A failed assertion here makes gtest skip the test body, so the XPath lookups below can
        // rely on this tree.
        ASSERT_TRUE(dom.loadXML(QStringLiteral("<r a='1' b='2'><x c='3'><y/>t</x><z/></r>")));
    }
    HtmlRef<HtmlElement> Div() { return html.createElement(QStringLiteral("DIV")); }
    DomNode N(const QString& xpath) const { return dom.selectSingleNode(xpath); }
    // Links every element and attribute of the tree to a fresh DIV.
    void LinkAll()
    {
        for (const DomNode& n : AllNodes(dom))
            if (n.nodeType() != DomNodeType::Document) {
                divs.append(Div());
                links.Link(divs.last(), n);
            }
    }

    HtmlDocument html;
    qrx::xml::DomDocument dom;
    NodeLinksOfXmlHtml links;
    QList<HtmlRef<HtmlElement>> divs;
};

TEST_F(Links, RelinkingANodeMovesTheForwardLinkAndLeavesTheOldReverseLink)
{
    const DomNode x = N(QStringLiteral("/r/x"));
    const auto h1 = Div();
    const auto h2 = Div();
    links.Link(h1, x);
    links.Link(h2, x);
    EXPECT_EQ(links.HtmlNodeOf(x), h2.get());
    EXPECT_EQ(links.XmlNodeOf(h1), x);
    EXPECT_EQ(links.XmlNodeOf(h2), x);
    // Both links used the key x, so the second replaced the first: one forward entry. The reverse
    // map has h1 and h2 as separate keys, hence two.
    EXPECT_EQ(links.XmlToHtml().Count(), 1);
    EXPECT_EQ(links.HtmlToXml().Count(), 2);
}

TEST_F(Links, AbsentAndNullKeysAnswerNothingAndLeaveOutArgumentsAlone)
{
    const auto h = Div();
    // Starts out non-null so that a failed lookup that cleared the argument would be noticed.
    HtmlElement* found = h.get();
    EXPECT_FALSE(links.TryGetHtmlNode(DomNode(), found));
    EXPECT_EQ(found, h.get());
    EXPECT_FALSE(links.TryGetHtmlNode(N(QStringLiteral("/r")), found));
    EXPECT_EQ(found, h.get());
    DomNode xml = N(QStringLiteral("/r/z"));
    EXPECT_FALSE(links.TryGetXmlNode(nullptr, xml));
    EXPECT_FALSE(links.TryGetXmlNode(h, xml));
    EXPECT_EQ(xml, N(QStringLiteral("/r/z")));
    EXPECT_EQ(links.HtmlNodeOf(DomNode()), nullptr);
    EXPECT_TRUE(links.XmlNodeOf(h).isNull());
    // Removing what was never linked changes nothing.
    links.Link(h, N(QStringLiteral("/r")));
    // A separate, empty forward map, so that both removals meet a key that is absent or null.
    HtmlNodeFromXmlNode forward;
    forward.Remove(N(QStringLiteral("/r/z")));
    forward.Remove(DomNode());
    EXPECT_EQ(forward.Count(), 0);
    links.UnlinkTree(N(QStringLiteral("/r/z")), true);
    EXPECT_EQ(links.HtmlNodeOf(N(QStringLiteral("/r"))), h.get());
}

// A handle of another type on the same node finds the same entry.
TEST_F(Links, AnAttributeHandleAndANodeHandleOfOneNodeShareTheEntry)
{
    // The link is made through an attribute handle and looked up below through a node handle from
    // XPath.
    const qrx::xml::DomAttribute a = N(QStringLiteral("/r")).toElement().getAttributeNode(QStringLiteral("a"));
    const auto h = Div();
    links.Link(h, a);
    EXPECT_EQ(links.HtmlNodeOf(N(QStringLiteral("/r/@a"))), h.get());
}

// Entries key on the never-reused identity and hold their nodes: a node
// that goes out of the tree keeps its entry alive and a new node never
// inherits another node's entry.
TEST_F(Links, AnEntryHoldsItsNodesAndNeverAnswersForANewNode)
{
    const auto h = Div();
    quint64 oldIdentity = 0;
    {
        // This node never enters the tree, and its local handle ends with the block, so afterwards
        // only the link entry keeps it alive.
        DomNode gone = dom.createElement(QStringLiteral("gone"));
        oldIdentity = gone.identity();
        links.Link(h, gone);
    }
    // Each fresh node is released at the end of its pass, which gives the allocator many chances
    // to hand out the same memory again.
    for (int i = 0; i < 1000; ++i) {
        const DomNode fresh = dom.createElement(QStringLiteral("fresh"));
        EXPECT_NE(fresh.identity(), oldIdentity);
        EXPECT_EQ(links.HtmlNodeOf(fresh), nullptr);
    }
    const DomNode held = links.XmlNodeOf(h);
    ASSERT_FALSE(held.isNull());
    EXPECT_EQ(held.nodeName(), QStringLiteral("gone"));
}

TEST_F(Links, InsertionOrderFollowsTheLastAdd)
{
    const DomNode r = N(QStringLiteral("/r"));
    const DomNode x = N(QStringLiteral("/r/x"));
    const auto h1 = Div();
    const auto h2 = Div();
    const auto h3 = Div();
    links.Link(h1, r);
    links.Link(h2, x);
    links.Link(h3, r);
    // Relinking r moves its entry behind x, giving h2, h3 rather than h3, h2. In the reverse map
    // h1, h2 and h3 are distinct keys, so r appears twice.
    EXPECT_EQ(links.XmlToHtml().NewEnum(), (QList<HtmlElement*>{h2.get(), h3.get()}));
    EXPECT_EQ(links.HtmlToXml().NewEnum(), (QList<DomNode>{r, x, r}));
}

TEST_F(Links, UnlinkTreeDropsDescendantsAndTheirAttributesAndTheNodeOnlyWhenAsked)
{
    LinkAll();
    const DomNode r = N(QStringLiteral("/r"));
    links.UnlinkTree(r, false);
    for (const DomNode& n : AllNodes(dom)) {
        if (n.nodeType() == DomNodeType::Document)
            continue;
        // With false, the start node keeps its own link and those of its attributes; the attribute
        // c of x goes with x.
        const bool kept = n == r || n == N(QStringLiteral("/r/@a")) || n == N(QStringLiteral("/r/@b"));
        EXPECT_EQ(links.HtmlNodeOf(n) != nullptr, kept) << n.nodeName().toStdString();
    }
    EXPECT_EQ(links.HtmlToXml().Count(), 3);
    links.UnlinkTree(r, true);
    EXPECT_EQ(links.XmlToHtml().Count(), 0);
    EXPECT_EQ(links.HtmlToXml().Count(), 0);
}

// Children of entity references are shown by no view and never descended into.
TEST_F(Links, UnlinkTreeLeavesTheContentOfAnEntityReference)
{
    ASSERT_TRUE(dom.loadXML(QStringLiteral("<!DOCTYPE r [<!ENTITY e '<i>x</i>'>]><r>&e;</r>")));
    const DomNode ref = N(QStringLiteral("/r")).firstChild();
    ASSERT_EQ(ref.nodeType(), DomNodeType::EntityReference);
    const DomNode inside = ref.firstChild();
    ASSERT_FALSE(inside.isNull());
    LinkAll();
    // Linked explicitly, so that an entry exists which a descent into the reference would remove.
    links.Link(Div(), inside);
    links.UnlinkTree(N(QStringLiteral("/r")), true);
    EXPECT_EQ(links.HtmlNodeOf(ref), nullptr);
    EXPECT_NE(links.HtmlNodeOf(inside), nullptr);
}

TEST_F(Links, UnlinkTreeOfAVeryDeepTreeNeedsNoStack)
{
    // Built from the bottom up: each insertion then has no ancestors to check.
    const int depth = 50000;
    DomNode top = dom.createTextNode(QStringLiteral("bottom"));
    // Each pass wraps the previous top in a new element, giving 50000 nested levels; recursion
    // with one call per level could exhaust the stack.
    for (int i = 0; i < depth; ++i) {
        DomNode element = dom.createElement(QStringLiteral("d"));
        element.appendChild(top);
        top = element;
        divs.append(Div());
        links.Link(divs.last(), top);
    }
    dom.documentElement().appendChild(top);
    links.UnlinkTree(dom, false);
    EXPECT_EQ(links.XmlToHtml().Count(), 0);
    EXPECT_EQ(links.HtmlToXml().Count(), 0);
}

} // namespace
