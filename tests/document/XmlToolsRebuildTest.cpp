/*
 * Tests edits after which an element has to be built anew: renaming it, or setting, replacing or
 * removing a namespace declaration. A typical test parses a tree, makes the edit through XmlTools,
 * compares Namespaces, which lists the names and URIs of a subtree in one string, and checks the
 * written form. The in-place flags tell whether the given element was kept; after a change of
 * declarations the old element is off the tree with its content intact, and the rebuilt one stands
 * in its place. Renaming differs in that it moves the children to the new element.
 */
#include "NamespaceTestSupport.h"
#include "XmlToolsTestSupport.h"

#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomElement.h"
#include "platform/xml/DomNamedNodeMap.h"
#include "platform/xml/DomNodeList.h"

using namespace xmltools_test;

namespace {

void ExpectSerialisedFaithfully(XmlTools&, const DomDocument& dom)
{
    nstest::ExpectSerialisedFaithfully(dom);
}

using nstest::Namespaces;

// Handles to the nodes themselves, so a list taken before an edit compares equal afterwards if the
// nodes were moved and not copied.
QList<DomNode> Children(const DomNode& node)
{
    QList<DomNode> out;
    for (DomNode c = node.firstChild(); !c.isNull(); c = c.nextSibling())
        out << c;
    return out;
}

// p is bound twice, to urn:p on p:a and again to urn:own on p:own, so an edit of the outer
// declaration must stop at p:own. q and the default namespace come from the root.
const char* kTree = "<r xmlns:q='urn:q' xmlns='urn:d'>"
                    "<p:a xmlns:p='urn:p' q:att='1' p:x='2' plain='3'>"
                    "text<!--c--><?pi data?><p:c p:y='4'><p:g/></p:c><d/>"
                    "<p:own xmlns:p='urn:own'><p:in/></p:own>"
                    "</p:a></r>";

} // namespace

// --- renaming -------------------------------------------------------------------------

TEST(XmlToolsRebuild, RenameResolvesTheNewNameAndMovesTheChildren)
{
    struct Row
    {
        QString name;
        QString uri; // namespace of the renamed element
    };
    const Row rows[] = {
        {"q:b", "urn:q"}, // declared on an ancestor
        {"p:b", "urn:p"}, // declared on the element itself
        {"b", "urn:d"},   // the default declared on an ancestor
        {"z:b", "urn:p"}, // undeclared prefix: the element's own namespace
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(S(row.name));
        XmlTools tools;
        DomDocument dom = Parse(tools, kTree);
        DomElement element = FindElement(dom, "/*/*");
        const QList<DomNode> children = Children(element);
        const QString before = Namespaces(element);
        // The text, comment and processing instruction do not show in Namespaces, so their markup
        // is kept apart.
        const QString textsBefore =
            element.firstChild().xml() + element.childNodes().item(1).xml() + element.childNodes().item(2).xml();
        DomElement renamed;
        ASSERT_TRUE(tools.RenameElement(element, row.name, renamed));

        EXPECT_EQ(renamed.nodeName(), row.name);
        EXPECT_EQ(renamed.namespaceURI(), row.uri);
        EXPECT_TRUE(renamed.parentNode() == dom.documentElement());
        // Attributes keep their namespaces, also one declared only above.
        EXPECT_EQ(renamed.getAttributeNode("q:att").namespaceURI(), "urn:q");
        EXPECT_EQ(renamed.getAttributeNode("p:x").namespaceURI(), "urn:p");
        EXPECT_EQ(renamed.getAttribute("plain"), "3");
        // The same child nodes, in order; the old element is left empty and
        // out of the tree.
        EXPECT_EQ(Children(renamed), children);
        EXPECT_FALSE(element.hasChildNodes());
        EXPECT_TRUE(element.parentNode().isNull());
        EXPECT_EQ(element.nodeName(), "p:a");
        // section(' ', 1) drops the first entry, the element's own, which may change from a{urn:p}
        // to, say, b{urn:q}; all that follows has to stay.
        EXPECT_EQ(Namespaces(renamed).section(' ', 1), before.section(' ', 1));
        EXPECT_EQ(renamed.firstChild().xml() + renamed.childNodes().item(1).xml() + renamed.childNodes().item(2).xml(),
                  textsBefore);
        ExpectSerialisedFaithfully(tools, dom);
    }
}

TEST(XmlToolsRebuild, RenameWithoutAnyDefaultGivesNoNamespaceAndTheRootCanBeRenamed)
{
    XmlTools tools;
    DomDocument dom = Parse(tools, "<p:r xmlns:p='urn:p'><p:a/></p:r>");
    DomElement a = FindElement(dom, "/*/*");
    DomElement renamed;
    // An unprefixed name takes the default namespace in scope. There is none here, so a leaves
    // urn:p for no namespace.
    ASSERT_TRUE(tools.RenameElement(a, "b", renamed));
    EXPECT_EQ(renamed.namespaceURI(), "");

    DomElement root = dom.documentElement();
    ASSERT_TRUE(tools.RenameElement(root, "p:top", renamed));
    // The new root must take over as document element, and the second rename must find urn:p
    // declared on the very element being replaced.
    EXPECT_TRUE(dom.documentElement() == renamed);
    EXPECT_EQ(renamed.namespaceURI(), "urn:p");
    EXPECT_EQ(dom.xml(), "<p:top xmlns:p=\"urn:p\"><b/></p:top>\r\n");
}

TEST(XmlToolsRebuild, RenamesThatCannotBeMadeChangeNothing)
{
    XmlTools tools;
    DomDocument dom = Parse(tools, "<r><a>t</a></r>");
    DomElement a = FindElement(dom, "/r/a");
    // Once removed, a has no parent in which the renamed element could take its place.
    dom.documentElement().removeChild(a);
    DomElement renamed;
    EXPECT_FALSE(tools.RenameElement(a, "b", renamed));
    EXPECT_TRUE(renamed.isNull());
    EXPECT_EQ(a.xml(), "<a>t</a>");
    EXPECT_FALSE(tools.LastSucceeded());

    // An undeclared prefix for an element in no namespace would give a name
    // that cannot be written out.
    DomElement b = dom.createElement("b");
    dom.documentElement().appendChild(b);
    const QString before = dom.xml();
    EXPECT_FALSE(tools.RenameElement(b, "z:b", renamed));
    EXPECT_EQ(dom.xml(), before);
}

// --- declarations: add, remove, replace ------------------------------------------

TEST(XmlToolsRebuild, ReplacingADeclarationMovesTheDescendantsThatUseIt)
{
    XmlTools tools;
    DomDocument dom = Parse(tools, kTree);
    DomElement element = FindElement(dom, "/*/*");
    // A deep copy from before the edit, for comparing with what the detached element reports at
    // the end.
    const DomElement oldCopy = element.cloneNode(true).toElement();
    const QString oldXml = element.xml();
    DomAttribute oldDecl = element.getAttributeNode("xmlns:p");
    DomAttribute newDecl = dom.createAttribute("xmlns:p");
    newDecl.setValue("urn:b");

    DomElement rebuilt;
    // Preset to the opposite of what is expected, so the call itself has to write both.
    bool oldInPlace = true, newInPlace = true;
    ASSERT_TRUE(tools.ReplaceAttributeNs(element, oldDecl, newDecl, rebuilt, oldInPlace, newInPlace));
    EXPECT_FALSE(oldInPlace);
    EXPECT_FALSE(newInPlace);
    EXPECT_TRUE(element.parentNode().isNull());
    EXPECT_EQ(element.xml(), oldXml); // the old element is intact off the tree

    // a, c, y and g used the replaced declaration and move from urn:p to urn:b. The element's own
    // attribute x is copied as it is and stays in urn:p, own and in are covered by the declaration
    // on p:own, and att and d use other ones.
    EXPECT_EQ(Namespaces(rebuilt),
              QString("a{urn:b} @att{urn:q} @plain{} @x{urn:p} c{urn:b} @y{urn:b} g{urn:b} d{urn:d} "
                      "own{urn:own} in{urn:own}"));
    const QList<DomNode> kids = Children(rebuilt);
    ASSERT_EQ(kids.size(), 6);
    EXPECT_EQ(kids[0].xml() + kids[1].xml() + kids[2].xml(), "text<!--c--><?pi data?>");
    ExpectSerialisedFaithfully(tools, dom);

    // The old element still reads as it did before the edit.
    EXPECT_EQ(Namespaces(element), Namespaces(oldCopy));
}

TEST(XmlToolsRebuild, RemovingADeclarationFallsBackToTheAncestorOrKeepsTheNamespace)
{
    struct Row
    {
        QString markup;
        QString elementPath;
        QString expected;
    };
    const Row rows[] = {
        // An ancestor declares the prefix too: its namespace takes over; the
        // element's own attributes are copied as they are.
        {"<r xmlns:p='urn:out'><p:a xmlns:p='urn:p' p:x='1'><p:c/></p:a></r>", "/*/*",
         "a{urn:out} @x{urn:p} c{urn:out}"},
        {"<r xmlns:p='urn:out'><p:a xmlns:p='urn:p' k='1'><p:c/></p:a></r>", "/*/*", "a{urn:out} @k{} c{urn:out}"},
        // Nobody else declares it: the nodes keep what they have.
        {"<r><p:a xmlns:p='urn:p' p:x='1'><p:c/></p:a></r>", "/*/*", "a{urn:p} @x{urn:p} c{urn:p}"},
        // The declaration of another prefix than the element's own.
        {"<r xmlns:q='urn:out'><a xmlns:q='urn:q'><q:c/></a></r>", "/*/*", "a{} c{urn:out}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(S(row.markup));
        XmlTools tools;
        DomDocument dom = Parse(tools, row.markup);
        DomElement element = FindElement(dom, row.elementPath);
        const QString oldXml = element.xml();
        // The declaration is written first on the element in each row, so item 0 is the one to
        // remove; the next line guards that.
        const DomAttribute decl = element.attributes().item(0).toAttribute();
        ASSERT_EQ(decl.prefix(), "xmlns");
        DomElement rebuilt;
        bool inPlace = true;
        ASSERT_TRUE(tools.RemoveAttributeNs(element, decl, rebuilt, inPlace));
        EXPECT_FALSE(inPlace);
        // In the last row a has no prefix and stays in no namespace, while q:c now finds q on the
        // root and goes from urn:q to urn:out.
        EXPECT_EQ(Namespaces(rebuilt), row.expected);
        EXPECT_TRUE(rebuilt.getAttributeNode(decl.nodeName()).isNull());
        EXPECT_EQ(element.xml(), oldXml);
        // The first row's p:x needs a prefix of its own on output.
        ExpectSerialisedFaithfully(tools, dom);
    }
}

TEST(XmlToolsRebuild, SettingADeclarationAlwaysRebuildsAndAnOrdinaryAttributeNever)
{
    XmlTools tools;
    DomDocument dom = Parse(tools, "<r xmlns:p='urn:p'><p:a><p:c/>t</p:a></r>");
    DomElement element = FindElement(dom, "/*/*");
    const DomElement original = element;

    DomAttribute plain = dom.createAttribute("n");
    DomElement rebuilt;
    bool inPlace = false;
    ASSERT_TRUE(tools.SetAttributeNs(element, plain, rebuilt, inPlace));
    EXPECT_TRUE(inPlace);
    EXPECT_TRUE(rebuilt.isNull());
    EXPECT_TRUE(element == original);

    // The same URI as the ancestor's declaration: still a rebuild.
    DomAttribute same = dom.createAttribute("xmlns:p");
    same.setValue("urn:p");
    ASSERT_TRUE(tools.SetAttributeNs(element, same, rebuilt, inPlace));
    EXPECT_FALSE(inPlace);
    EXPECT_TRUE(element == original);
    EXPECT_TRUE(rebuilt.parentNode() == dom.documentElement());
    EXPECT_EQ(Namespaces(rebuilt), "a{urn:p} @n{} c{urn:p}");

    // Another URI for the element's own prefix moves it and its p children.
    DomElement second = rebuilt;
    // The first element is off the tree now, so work goes on with the rebuilt one, which already
    // carries an xmlns:p to be replaced.
    DomAttribute other = dom.createAttribute("xmlns:p");
    other.setValue("urn:b");
    DomElement third;
    ASSERT_TRUE(tools.SetAttributeNs(second, other, third, inPlace));
    EXPECT_EQ(Namespaces(third), "a{urn:b} @n{} c{urn:b}");
    ExpectSerialisedFaithfully(tools, dom);
}

TEST(XmlToolsRebuild, AFailedRebuildLeavesTheDocumentAsItWas)
{
    XmlTools tools;
    DomDocument dom = Parse(tools, "<r xmlns:p='urn:p'><p:a><p:c/></p:a><b xmlns:p='urn:x'/></r>");
    DomElement element = FindElement(dom, "/*/*[1]");
    const DomElement original = element;
    const QString before = dom.xml();
    // A declaration that already belongs to another element cannot be set.
    DomAttribute taken = FindElement(dom, "/*/*[2]").getAttributeNode("xmlns:p");
    DomElement rebuilt;
    bool inPlace = true;
    EXPECT_FALSE(tools.SetAttributeNs(element, taken, rebuilt, inPlace));
    EXPECT_FALSE(tools.LastSucceeded());
    // Compared as text for the whole document, so a half-built element left in the tree would be
    // noticed.
    EXPECT_EQ(dom.xml(), before);
    EXPECT_TRUE(element == original);
    EXPECT_TRUE(rebuilt.isNull());

    // Here the old attribute is a fresh one that was not set on any element, and the new one is
    // still owned by b; the tree must stay the same again.
    DomElement old = FindElement(dom, "/*/*[1]");
    bool oldInPlace = true, newInPlace = true;
    EXPECT_FALSE(tools.ReplaceAttributeNs(old, dom.createAttribute("n"), taken, rebuilt, oldInPlace, newInPlace));
    EXPECT_EQ(dom.xml(), before);
}

TEST(XmlToolsRebuild, ReplacingAnOrdinaryAttributeInPlace)
{
    XmlTools tools;
    DomDocument dom = Parse(tools, "<r a='1' b='2'/>");
    DomElement r = dom.documentElement();
    const DomElement original = r;
    DomAttribute a = r.getAttributeNode("a");

    DomAttribute c = dom.createAttribute("c");
    c.setValue("3");
    DomElement rebuilt;
    bool oldInPlace = false, newInPlace = false;
    ASSERT_TRUE(tools.ReplaceAttributeNs(r, a, c, rebuilt, oldInPlace, newInPlace));
    EXPECT_TRUE(oldInPlace && newInPlace);
    EXPECT_TRUE(r == original);
    // The new attribute is added at the end, so c stands after b and not where a stood.
    EXPECT_EQ(r.xml(), "<r b=\"2\" c=\"3\"/>");

    // Back again, as an undo does it.
    bool removed = false;
    ASSERT_TRUE(tools.ReplaceAttributeInPlace(r, c, a, removed));
    // The undo brings the attribute back but not its place: the order was a, b and is b, a now.
    EXPECT_EQ(r.xml(), "<r b=\"2\" a=\"1\"/>");

    // A name another attribute already has is refused without change.
    DomAttribute b2 = dom.createAttribute("b");
    EXPECT_FALSE(tools.ReplaceAttributeInPlace(r, a, b2, removed));
    // a has to be still in place: taking it out before noticing the clash with b would lose it.
    EXPECT_FALSE(removed);
    EXPECT_EQ(r.xml(), "<r b=\"2\" a=\"1\"/>");
}

TEST(XmlToolsRebuild, ReplacingTheDefaultDeclarationOfAnElementRebuildsIt)
{
    XmlTools tools;
    DomDocument dom = Parse(tools, "<top><r xmlns='urn:a' k='v'><c>t</c></r></top>");
    DomElement r = FindElement(dom, "/top/*");
    const QString oldXml = r.xml();
    const DomElement original = r;
    DomAttribute oldDecl = r.getAttributeNode("xmlns");
    DomAttribute newDecl = dom.createAttribute("xmlns");
    newDecl.setValue("urn:b");
    DomElement rebuilt;
    bool oldInPlace = true, newInPlace = true;
    ASSERT_TRUE(tools.ReplaceAttributeNs(r, oldDecl, newDecl, rebuilt, oldInPlace, newInPlace));
    EXPECT_FALSE(oldInPlace && newInPlace);
    EXPECT_TRUE(r == original); // the caller's reference is the old element
    EXPECT_EQ(r.xml(), oldXml); // intact, its declaration included
    EXPECT_TRUE(r.parentNode().isNull());
    EXPECT_TRUE(rebuilt.parentNode() == dom.documentElement());
    // An unprefixed element follows the default declaration, so r and c move to urn:b; an
    // unprefixed attribute has no namespace, and k stays as it was.
    EXPECT_EQ(Namespaces(rebuilt), "r{urn:b} @k{} c{urn:b}");
    ExpectSerialisedFaithfully(tools, dom);
}

TEST(XmlToolsRebuild, ScopedCopyOfContent)
{
    XmlTools tools;
    DomDocument dom = Parse(tools, "<r xmlns:p='urn:p'><a p:x='1'><p:b xmlns:p='urn:own'/><p:c/></a></r>");
    const DomElement a = FindElement(dom, "/r/a");
    DomElement target = dom.createElement("t");
    target.setAttribute("xmlns:p", "urn:t");
    // Lookups that reach the source read the target's declarations instead.
    ASSERT_TRUE(tools.RebuildContentScoped(a, target, false, true, a, target));
    // b keeps urn:own, as its own declaration is nearer. For c the lookup climbs to a, is sent to
    // the target and finds urn:t there, instead of urn:p from the root.
    EXPECT_EQ(Namespaces(target), "t{} b{urn:own} c{urn:t}");
    QString value;
    // The path still finds p:c below a, so the scoped copy has not moved the children away. With a
    // and target as a pair, the lookup changes over to the target when it reaches a; with two null
    // elements it goes on to the root.
    EXPECT_TRUE(tools.GetInheritedAttributeInRebuild(FindElement(dom, "/r/a/*[2]"), "xmlns:p", value, a, target));
    EXPECT_EQ(value, "urn:t");
    EXPECT_TRUE(tools.GetInheritedAttributeInRebuild(FindElement(dom, "/r/a/*[2]"), "xmlns:p", value, {}, {}));
    EXPECT_EQ(value, "urn:p");

    // A plain copy leaves the source alone.
    const QString before = a.xml();
    DomElement copy = dom.createElement("a");
    ASSERT_TRUE(tools.RebuildContent(a, copy, true, true));
    EXPECT_EQ(a.xml(), before);
    EXPECT_EQ(Namespaces(copy), Namespaces(a));

    // The second argument decides whether to clone at all, the third whether the children come
    // along; without cloning the very same node is returned.
    EXPECT_TRUE(XmlTools::CloneIf(a, false, true) == a);
    EXPECT_EQ(XmlTools::CloneIf(a, true, true).xml(), a.xml());
    EXPECT_FALSE(XmlTools::CloneIf(a, true, false).hasChildNodes());
}

TEST(XmlToolsRebuild, PlainAttributeWrappersCapture)
{
    XmlTools tools;
    DomDocument dom = Parse(tools, "<r><a/><b x='1'/></r>");
    DomElement a = FindElement(dom, "/r/a");
    DomElement b = FindElement(dom, "/r/b");
    EXPECT_TRUE(tools.SetAttributeValueNs(a, "p:y", "2", true, "urn:p"));
    EXPECT_EQ(a.getAttributeNode("p:y").namespaceURI(), "urn:p");
    EXPECT_TRUE(tools.SetAttributeValueNs(a, "z", "3", false, ""));
    EXPECT_FALSE(tools.SetAttributeValueNs(a, "1bad", "3", false, ""));

    // Cleared because the bad name above may have left an error behind, which would hide whether
    // the next call reports its own.
    tools.ClearLastError();
    // x still belongs to b at this point, so a can neither take it nor give it up.
    EXPECT_FALSE(tools.SetAttributeNode(a, b.getAttributeNode("x")));
    EXPECT_FALSE(tools.LastSucceeded());
    EXPECT_FALSE(tools.RemoveAttributeNode(a, b.getAttributeNode("x")));
    EXPECT_TRUE(tools.RemoveAttributeNode(b, b.getAttributeNode("x")));
    EXPECT_EQ(b.xml(), "<b/>");
}
