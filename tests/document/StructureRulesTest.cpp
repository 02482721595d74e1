/*
 * Checks the tools that decide where nodes may go in an XML tree, which parts and caption a node
 * has, which node follows a removal, and how one document is merged into another. The tests parse
 * small documents and compare the answers with expected ones, often row by row from a table. The
 * searches for copy and move targets give a parent and a reference node to insert before; a null
 * reference means the end of the parent.
 */
#include "DocumentTestSupport.h"

using namespace doctest;

namespace {

class StructureRulesTest : public DocumentFixture
{
protected:
    DomDocument Dom(const QString& text)
    {
        DomDocument dom = tools().CreateDomDocument(false, false, false);
        EXPECT_TRUE(dom.loadXML(text)) << text.toStdString();
        return dom;
    }
    DomNode Frag(const QString& markup)
    {
        // A failed parse is reported but does not stop the test, since a fatal assertion cannot
        // stand in a function that returns a value.
        DomNode f;
        EXPECT_TRUE(tools().ParseFragment(markup, f, false));
        return f;
    }
};

TEST_F(StructureRulesTest, CanInsertNode)
{
    DomDocument rooted = Dom("<r/>");
    const DomDocument empty = tools().CreateDomDocument(false, false, false);
    DomNode comment, text;
    ASSERT_TRUE(tools().CreateCommentNode("c", comment));
    ASSERT_TRUE(tools().CreateTextNode("t", text));
    const DomNode element = tools().CreateElement("e", "", false);
    // A fragment or document is judged by its children. The comment and element together fail
    // under the rooted document because of the element, while an empty fragment has nothing to
    // refuse and passes. An attribute fails even under an element, because it is not a child in
    // the DOM.
    const struct
    {
        const char* name;
        DomNode parent;
        DomNode node;
        bool allowed;
    } cases[] = {
        {"comment under a document with a root", rooted, comment, true},
        {"element under a document with a root", rooted, element, false},
        {"element under an empty document", empty, element, true},
        {"text under a document", empty, text, false},
        {"attribute under an element", rooted.documentElement(), rooted.createAttribute("a"), false},
        {"text under an element", rooted.documentElement(), text, true},
        {"fragment of a comment and an element under a rooted document", rooted, Frag("<!--c--><e/>"), false},
        {"fragment of two elements under an empty document", empty, Frag("<a/><b/>"), true},
        {"empty fragment anywhere", rooted, tools().CreateDocumentFragment(), true},
        {"document of a comment under an element", rooted.documentElement(), Dom("<!--c--><x/>"), true},
        {"no parent", DomNode(), comment, false},
        {"no node", rooted, DomNode(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmlTools::CanInsertNode(c.parent, c.node), c.allowed) << c.name;

    EXPECT_TRUE(XmlTools::CanInsertNodeType(rooted.documentElement(), DomNodeType::Text));
    EXPECT_FALSE(XmlTools::CanInsertNodeType(rooted, DomNodeType::Text));
    EXPECT_FALSE(XmlTools::CanInsertNodeType(rooted, DomNodeType::Element));
    EXPECT_TRUE(XmlTools::CanInsertNodeType(empty, DomNodeType::Element));
    EXPECT_FALSE(XmlTools::CanInsertNodeType(DomNode(), DomNodeType::Comment));

    // The new parent is given only as a type, so an existing root plays no part: a comment and two
    // elements pass, while the text t makes the second call fail.
    EXPECT_TRUE(
        XmlTools::CanInsertChildrenUnder(DomNodeType::Document, Dom("<r><!--c--><a/><b/></r>").documentElement()));
    EXPECT_FALSE(XmlTools::CanInsertChildrenUnder(DomNodeType::Document, Dom("<r>t<a/></r>").documentElement()));
    EXPECT_FALSE(XmlTools::CanInsertChildrenUnder(DomNodeType::Document, DomNode()));
}

TEST_F(StructureRulesTest, NodeAfterRemoval)
{
    const DomDocument dom = Dom("<r><a/><b><x/></b><c/></r>");
    const DomNode a = dom.selectSingleNode("/r/a"), b = dom.selectSingleNode("/r/b"), c = dom.selectSingleNode("/r/c"),
                  r = dom.documentElement(), x = dom.selectSingleNode("//x");
    constexpr auto Next = XmlTools::AfterRemoval::NextFirst;
    constexpr auto Previous = XmlTools::AfterRemoval::PreviousFirst;
    constexpr auto Parent = XmlTools::AfterRemoval::Parent;
    // The first choice falls back to the other sibling, then to the parent. So c, the last child,
    // gives b for NextFirst, a gives b for PreviousFirst, and the only child x gives its parent b.
    // The root gives null rather than the document.
    EXPECT_TRUE(XmlTools::GetNodeAfterRemoval(r, Next).isNull());
    EXPECT_EQ(XmlTools::GetNodeAfterRemoval(b, Next), c);
    EXPECT_EQ(XmlTools::GetNodeAfterRemoval(b, Previous), a);
    EXPECT_EQ(XmlTools::GetNodeAfterRemoval(b, Parent), r);
    EXPECT_EQ(XmlTools::GetNodeAfterRemoval(c, Next), b);
    EXPECT_EQ(XmlTools::GetNodeAfterRemoval(a, Previous), b);
    EXPECT_EQ(XmlTools::GetNodeAfterRemoval(x, Next), b);
    // The root has no attributes, so this path selects the root itself. The next check takes a
    // real attribute, which gives null as well.
    EXPECT_TRUE(XmlTools::GetNodeAfterRemoval(dom.selectSingleNode("/r/@*|/r"), Parent).isNull());
    EXPECT_TRUE(XmlTools::GetNodeAfterRemoval(Dom("<r a='1'/>").selectSingleNode("/r/@a"), Next).isNull());
}

TEST_F(StructureRulesTest, NodeParts)
{
    const DomDocument dom = Dom("<r xmlns:p='urn:p' p:a='v'>t<?pi data?><!--c--></r>");
    const DomNode attr = dom.documentElement().attributes().getNamedItem("p:a");
    const DomNode text = dom.selectSingleNode("/r/text()");
    const DomNode pi = dom.selectSingleNode("/r/processing-instruction()");
    // Part 1 is the name, 2 the namespace and 0 the value. A part that a node lacks comes back as
    // an empty string, as does any part asked of a null node here; an element's value is empty
    // too, not its text.
    EXPECT_EQ(XmlTools::GetNodePart(text, 1), "");
    EXPECT_EQ(XmlTools::GetNodePart(text, 0), "t");
    EXPECT_EQ(XmlTools::GetNodePart(dom.documentElement(), 0), "");
    EXPECT_EQ(XmlTools::GetNodePart(dom.documentElement(), 1), "r");
    EXPECT_EQ(XmlTools::GetNodePart(attr, 2), "urn:p");
    EXPECT_EQ(XmlTools::GetNodePart(attr, 0), "v");
    EXPECT_EQ(XmlTools::GetNodePart(pi, 1), "pi");
    EXPECT_EQ(XmlTools::GetNodePart(pi, 0), "data");
    EXPECT_EQ(XmlTools::GetNodePart(pi, 2), "");
    EXPECT_EQ(XmlTools::GetNodePart(DomNode(), 1), "");

    // Which types have which parts: name 1, namespace 2, value 0.
    const struct
    {
        // These are the DOM's node type numbers. Only type 2, the attribute, has all three parts;
        // types 9 to 12 have none.
        int type;
        bool name, uri, value;
    } parts[] = {
        {1, true, true, false},   {2, true, true, true},     {3, false, false, true},   {4, false, false, true},
        {5, true, false, false},  {6, true, false, false},   {7, true, false, true},    {8, false, false, true},
        {9, false, false, false}, {10, false, false, false}, {11, false, false, false}, {12, false, false, false},
    };
    for (const auto& p : parts) {
        const DomNodeType type = qrx::xml::DomNodeTypeOf(p.type).value();
        EXPECT_EQ(XmlTools::NodeTypeHasPart(type, 1), p.name) << p.type;
        EXPECT_EQ(XmlTools::NodeTypeHasPart(type, 2), p.uri) << p.type;
        EXPECT_EQ(XmlTools::NodeTypeHasPart(type, 0), p.value) << p.type;
    }

    EXPECT_EQ(XmlTools::GetNodeCaption(attr), "p:a=v");
    EXPECT_EQ(XmlTools::GetNodeCaption(pi), "pi data");
    // A document takes the caption of its root and is empty without one, while a fragment is
    // captioned with the number of its top nodes.
    EXPECT_EQ(XmlTools::GetNodeCaption(dom), "r");
    EXPECT_EQ(XmlTools::GetNodeCaption(Frag("a<b/>c")), "3 node(s)");
    EXPECT_EQ(XmlTools::GetNodeCaption(tools().CreateDomDocument(false, false, false)), "");
}

TEST_F(StructureRulesTest, CopyTargets)
{
    const DomDocument dom = Dom("<d><p>t1<b><u/></b>t2<i/>t3</p></d>");
    auto n = [&](const char* xp) { return dom.selectSingleNode(QString::fromUtf8(xp)); };
    const DomNode t2 = n("/d/p/text()[2]");
    // For t2, 1 and 2 lead into b, at its end and before its first child u; 9 and 10 do the same
    // for i, which is empty, so both references are null. 3 to 6 stay in p, and 7 and 8 go beside
    // p. The search looks only for a place: p with 7 gets the document as parent, although
    // CanInsertNode refuses an element under a document with a root.
    const struct
    {
        const char* node;
        int direction;
        bool found;
        const char* parent;
        const char* reference; // null: none
    } cases[] = {
        {"/d/p/text()[2]", 1, true, "/d/p/b", nullptr},
        {"/d/p/text()[2]", 2, true, "/d/p/b", "/d/p/b/u"},
        {"/d/p/text()[2]", 3, true, "/d/p", "/d/p/text()[2]"},
        {"/d/p/text()[2]", 4, true, "/d/p", "/d/p/i"},
        {"/d/p/text()[2]", 0, true, "/d/p", "/d/p/i"},
        {"/d/p/text()[2]", 11, true, "/d/p", "/d/p/i"},
        {"/d/p/text()[2]", 5, true, "/d/p", "/d/p/text()[1]"},
        {"/d/p/text()[2]", 6, true, "/d/p", nullptr},
        {"/d/p/text()[2]", 7, true, "/d", "/d/p"},
        {"/d/p/text()[2]", 8, true, "/d", nullptr},
        {"/d/p/text()[2]", 9, true, "/d/p/i", nullptr},
        {"/d/p/text()[2]", 10, true, "/d/p/i", nullptr},
        {"/d/p/text()[1]", 1, false, nullptr, nullptr},
        {"/d/p/text()[3]", 9, false, nullptr, nullptr},
        {"/d/p", 7, true, "/", "/d"},
        {"/d", 7, false, nullptr, nullptr},
        {"/d", 8, false, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.node << " direction " << c.direction);
        DomNode parent, reference;
        // Cleared first so that the check below proves the call itself sets it. It must end up
        // true even when no target is found: that is an ordinary answer, not an error.
        tools().SetLastSucceeded(false);
        EXPECT_EQ(tools().GetCopyTarget(n(c.node), MoveCode(c.direction), parent, reference), c.found);
        EXPECT_TRUE(tools().LastSucceeded());
        if (!c.found)
            continue;
        EXPECT_EQ(parent, n(c.parent));
        EXPECT_EQ(reference, c.reference ? n(c.reference) : DomNode());
    }
    DomNode parent, reference;
    EXPECT_FALSE(tools().GetCopyTarget(DomNode(), MoveCode::AfterNext, parent, reference));
    (void)t2;
}

TEST_F(StructureRulesTest, MoveTargetsOfTheExampleTree)
{
    const DomDocument dom = Dom("<d><a/><p>t1<b/>t2<i/>t3</p><z/></d>");
    auto n = [&](const char* xp) { return xp ? dom.selectSingleNode(QString::fromUtf8(xp)) : DomNode(); };
    // The nodes to move run from first up to, but not including, stop. Text between the node and
    // the element it enters goes along: i with 1 starts at t2, and b with 9 stops at i, so t2
    // moves in both. Unlike a copy, a move with 4 must pass the next sibling to change anything,
    // so t2 goes before t3, not before i. With 3, t1 has no sibling before it and goes to the end
    // of p.
    const struct
    {
        const char* node;
        int direction;
        bool found;
        const char* parent;
        const char* reference;
        const char* first;
        const char* stop;
    } cases[] = {
        {"/d/p/i", 1, true, "/d/p/b", nullptr, "/d/p/text()[2]", "/d/p/text()[3]"},
        {"/d/p/i", 13, true, "/d/p/b", nullptr, "/d/p/text()[2]", "/d/p/text()[3]"},
        {"/d/p/b", 9, true, "/d/p/i", nullptr, "/d/p/b", "/d/p/i"},
        {"/d/p/text()[1]", 3, true, "/d/p", nullptr, "/d/p/text()[1]", "/d/p/b"},
        {"/d/p/text()[2]", 4, true, "/d/p", "/d/p/text()[3]", "/d/p/text()[2]", "/d/p/i"},
        {"/d/p/i", 4, true, "/d/p", nullptr, "/d/p/i", "/d/p/text()[3]"},
        {"/d/p/b", 7, true, "/d", "/d/p", "/d/p/b", "/d/p/text()[2]"},
        {"/d/p/b", 8, true, "/d", "/d/z", "/d/p/b", "/d/p/text()[2]"},
        {"/d/p/b", 11, true, "/d/a", nullptr, "/d/p/b", "/d/p/text()[2]"},
        {"/d/p/b", 12, true, "/d/z", nullptr, "/d/p/b", "/d/p/text()[2]"},
        {"/d/p/text()[1]", 1, false, nullptr, nullptr, nullptr, nullptr},
        {"/d/p/text()[3]", 10, false, nullptr, nullptr, nullptr, nullptr},
        {"/d", 7, false, nullptr, nullptr, nullptr, nullptr},
        {"/d/a", 11, false, nullptr, nullptr, nullptr, nullptr},
        {"/d/z", 12, false, nullptr, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.node << " direction " << c.direction);
        DomNode parent, reference, first, stop;
        tools().SetLastSucceeded(false);
        EXPECT_EQ(tools().GetMoveTarget(n(c.node), MoveCode(c.direction), parent, reference, first, stop), c.found);
        EXPECT_TRUE(tools().LastSucceeded());
        if (!c.found)
            continue;
        EXPECT_EQ(parent, n(c.parent));
        EXPECT_EQ(reference, n(c.reference));
        EXPECT_EQ(first, n(c.first));
        EXPECT_EQ(stop, n(c.stop));
    }
}

TEST_F(StructureRulesTest, ClearDocument)
{
    // Comments on both sides of the root show that clearing takes every top-level node, not only
    // the root.
    DomDocument dom = Dom("<?xml version='1.0'?><!--a--><r/><!--b-->");
    XmlTools::ClearDocument(dom);
    EXPECT_FALSE(dom.hasChildNodes());
}

TEST_F(StructureRulesTest, MergeDocument)
{
    const QString source = "<?xml version=\"1.0\"?><!--before--><?pi x?><s a=\"1\" b=\"2\"><c1/>t<c2/></s><!--after-->";
    {
        SCOPED_TRACE("replace root, clone, into an empty document");
        DomDocument target = tools().CreateDomDocument(false, false, false);
        DomDocument src = Dom(source);
        tools().MergeDocument(src, target, true, true);
        // The expected text goes through the same parser and serializer, so only the content
        // counts. The source's XML declaration is not carried over.
        EXPECT_EQ(target.xml(), Dom("<!--before--><?pi x?><s a=\"1\" b=\"2\"><c1/>t<c2/></s><!--after-->").xml());
        EXPECT_EQ(src.xml(), Dom(source).xml());
    }
    {
        SCOPED_TRACE("merge into an existing root, moving");
        DomDocument target = Dom("<t b=\"old\"><k/></t>");
        DomDocument src = Dom(source);
        tools().MergeDocument(src, target, false, false);
        // The target's own root stays and wins on a clash: b keeps its old value, and only a is
        // added. The source's children follow k, and the outer nodes keep their side of the root.
        EXPECT_EQ(target.xml(), Dom("<!--before--><?pi x?><t b=\"old\" a=\"1\"><k/><c1/>t<c2/></t><!--after-->").xml());
        EXPECT_FALSE(src.documentElement().hasChildNodes());
    }
    {
        SCOPED_TRACE("no root in the target: only comments and PIs");
        DomDocument target = tools().CreateDomDocument(false, false, false);
        tools().MergeDocument(Dom(source), target, false, true);
        // With no root to merge into and none to be replaced, the source's root is left out with
        // all its content.
        EXPECT_EQ(Shape(target), "#doc(!before ?pi !after)");
    }
}

} // namespace
