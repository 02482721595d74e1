/*
 * Exercises the light node by itself, without a DOM: how names split into prefix and local part,
 * how attributes set the namespace, how children are attached and found, and how a tree is written
 * out as text. Names come first, because the prefix taken from LetNodeName decides which namespace
 * declaration SetAttribute honours. Several expectations differ from the standard DOM, notably for
 * fragments, attribute names and escaping.
 */
#include "prolog/LasNode.h"

#include <gtest/gtest.h>

using namespace qrx::prolog;

namespace {

TEST(LasNode, NamesSplitAndJoin)
{
    // The split is at the first colon, so "a:b:c" gives "a" and "b:c". A bare "xmlns" depends on
    // the node type: on an attribute (2) it is all prefix, on an element (1) all local name. For
    // ":a" the prefix is empty, yet NodeName still returns the colon.
    const struct
    {
        int type;
        const char* name;
        const char* prefix;
        const char* local;
    } cases[] = {
        {1, "x:a", "x", "a"},      {1, "a:b:c", "a", "b:c"},     {1, ":a", "", "a"},        {2, "xmlns", "xmlns", ""},
        {1, "xmlns", "", "xmlns"}, {2, "xmlns:p", "xmlns", "p"}, {1, "plain", "", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LasNode n;
        n.nodeType = c.type;
        n.LetNodeName(QString::fromLatin1(c.name));
        EXPECT_EQ(n.Prefix().toStdString(), c.prefix);
        EXPECT_EQ(n.LocalName().toStdString(), c.local);
        EXPECT_EQ(n.HasPrefix(), *c.prefix != 0);
        EXPECT_EQ(n.NodeName().toStdString(), c.name);
    }
    LasNode fresh;
    EXPECT_EQ(fresh.NodeName(), QString());
    EXPECT_EQ(fresh.Prefix(), QString());
    EXPECT_EQ(fresh.LocalName(), QString());
    fresh.LetLocalName(QStringLiteral("a"));
    EXPECT_EQ(fresh.NodeName(), QStringLiteral("a"));
    fresh.LetPrefix(QStringLiteral("p"));
    EXPECT_EQ(fresh.NodeName(), QStringLiteral("p:a"));
    // Changing one part keeps the other, and the full name follows: "x:a" with the local name "b"
    // reads "x:b".
    LasNode renamed;
    renamed.LetNodeName(QStringLiteral("x:a"));
    renamed.LetLocalName(QStringLiteral("b"));
    EXPECT_EQ(renamed.NodeName(), QStringLiteral("x:b"));
}

TEST(LasNode, NamespaceDeclarationsMatchingThePrefixSetTheNamespace)
{
    // The declaration is compared with the element's prefix, not its local name: "xmlns:a" does
    // nothing for <a>, and plain "xmlns" does nothing for <x:a>.
    const struct
    {
        const char* element;
        const char* attribute;
        bool sets;
    } cases[] = {
        {"a", "xmlns", true},      {"x:a", "xmlns", false}, {"x:a", "xmlns:x", true},
        {"x:a", "xmlns:y", false}, {"a", "xmlns:a", false}, {"a", "id", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " " + c.attribute);
        LasNode root;
        LasNodePtr e = root.CreateElement(QString::fromLatin1(c.element));
        ASSERT_TRUE(e->SetAttribute(QString::fromLatin1(c.attribute), QStringLiteral("urn:u")));
        EXPECT_EQ(e->NamespaceUri(), c.sets ? QStringLiteral("urn:u") : QString());
    }
    LasNode e;
    e.nodeType = 1;
    EXPECT_TRUE(e.SetAttribute(QStringLiteral("id"), QStringLiteral("1")));
    // Attribute names are matched without regard to case, and a duplicate is refused rather than
    // overwritten, so the first value "1" stays.
    EXPECT_FALSE(e.SetAttribute(QStringLiteral("ID"), QStringLiteral("2")));
    ASSERT_EQ(e.Attributes()->size(), 1);
    EXPECT_EQ(e.GetAttribute(QStringLiteral("Id"))->NodeValue(), QStringLiteral("1"));
    EXPECT_FALSE(e.GetAttribute(QStringLiteral("other")));
}

TEST(LasNode, AppendingFragmentsAndFindingChildren)
{
    LasNode root;
    LasNodePtr parent = root.CreateElement(QStringLiteral("p"));
    LasNodePtr empty = root.CreateFragment();
    // An empty fragment adds nothing, and the parent's child list stays null rather than becoming
    // an empty list. Callers must test ChildNodes before using it.
    EXPECT_EQ(parent->AppendChild(empty), empty);
    EXPECT_FALSE(parent->ChildNodes());
    LasNodePtr frag = root.CreateFragment();
    frag->AppendChild(root.CreateElement(QStringLiteral("a")));
    frag->AppendElementWithText(QStringLiteral("B"), QStringLiteral("t"), 7);
    parent->AppendChild(frag);
    ASSERT_EQ(parent->ChildNodes()->size(), 2);
    // Unlike a DOM fragment, this one still lists its children after they were appended to the
    // parent.
    EXPECT_EQ(frag->ChildNodes()->size(), 2);
    EXPECT_EQ(parent->FirstChild()->NodeName(), QStringLiteral("a"));
    EXPECT_EQ(parent->FindChildElement(QStringLiteral("B"))->InputSourceIndex, 7);
    // Child element names, unlike attribute names, are case sensitive; the search also covers
    // direct children only, so the grandchild "g" below is not found.
    EXPECT_FALSE(parent->FindChildElement(QStringLiteral("b")));
    LasNodePtr grand = parent->FirstChild()->AppendChild(root.CreateElement(QStringLiteral("g")));
    EXPECT_FALSE(parent->FindChildElement(QStringLiteral("g")));
    EXPECT_TRUE(parent->HasChildNodes());
}

TEST(LasNode, SerializeWritesMarkupUnescaped)
{
    LasNode f;
    auto element = [&](const char* name) { return f.CreateElement(QString::fromLatin1(name)); };
    auto withText = element("a");
    (void)withText->SetAttribute(QStringLiteral("b"), QStringLiteral("c"));
    withText->AppendChild(f.CreateTextNode(QStringLiteral("t<")));
    auto empty = element("a");
    (void)empty->SetAttribute(QStringLiteral("b"), QStringLiteral("c"));
    auto pi = f.CreateNode(7);
    pi->LetNodeName(QStringLiteral("t"));
    auto piData = f.CreateNode(7);
    piData->LetNodeName(QStringLiteral("t"));
    piData->LetNodeValue(QStringLiteral("d"));
    auto comment = f.CreateNode(8);
    comment->LetNodeValue(QStringLiteral("c"));
    auto ref = f.CreateNode(5);
    ref->LetNodeName(QStringLiteral("amp"));
    auto cdata = f.CreateNode(4);
    cdata->LetNodeValue(QStringLiteral("x]]"));
    auto frag = f.CreateFragment();
    frag->AppendChild(f.CreateTextNode(QStringLiteral("1")));
    frag->AppendChild(f.CreateTextNode(QStringLiteral("2")));
    // The output is not meant to be parsed again: "t<" is written unescaped, and CDATA comes out
    // as bare text without its section marks. A processing instruction without data gets no space
    // after its target.
    const struct
    {
        LasNodePtr node;
        const char* markup;
    } cases[] = {
        {withText, "<a b=\"c\">t<</a>"},
        {empty, "<a b=\"c\"/>"},
        {pi, "<?t?>"},
        {piData, "<?t d?>"},
        {comment, "<!--c-->"},
        {ref, "&amp;"},
        {cdata, "x]]"},
        {frag, "12"},
        {std::make_shared<LasNode>(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.node->Serialize().toStdString(), c.markup);
}

} // namespace
