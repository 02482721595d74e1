// Tree operations, factories, names and lifetime of the DOM layer.

#include "platform/xml/DomDocument.h"
#include "tests/support/DomErrorCode.h"
#include "platform/xml/NodeImpl.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QSet>

#include <functional>
#include <optional>

using namespace qrx::xml;
using qrx::test::codeOf;

namespace {

// Preserving white space is off unless a test asks for it, and it is set before loadXML so that
// this load already runs with it. A failed load is reported with the parser's reason but does not
// stop the caller: the document is returned as it is, and the test goes on to its own checks.
DomDocument parse(const QString& text, bool preserve = false)
{
    DomDocument d = DomDocument::create();
    d.setPreserveWhiteSpace(preserve);
    EXPECT_TRUE(d.loadXML(text)) << d.parseError().reason.toStdString();
    return d;
}

} // namespace

// Runs insertBefore once for each row, on a document parsed for that row alone, so a node moved or
// removed by one row cannot change the outcome of the next.
TEST(DomTree, HierarchyRulesGiveTheExpectedResult)
{
    struct Case
    {
        const char* what;
        const char* doc;
        // The builders are functions rather than ready nodes because the document exists only
        // inside the loop. They may also change it first, as the two rows that remove the root do.
        std::function<DomNode(DomDocument&)> parent;
        std::function<DomNode(DomDocument&)> child;
        // A null reference node puts the child last. That is why the same declaration is accepted
        // with `first` and refused with `none`: in the second case it would follow the root.
        std::function<DomNode(DomDocument&)> ref;
        // Zero stands for an accepted insertion, otherwise this is the code carried by the
        // refusal.
        HResult expected;
    };
    auto root = [](DomDocument& d) -> DomNode { return d.documentElement(); };
    auto docNode = [](DomDocument& d) -> DomNode { return d; };
    auto none = [](DomDocument&) { return DomNode(); };
    auto el = [](DomDocument& d) -> DomNode { return d.createElement("x"); };
    auto text = [](DomDocument& d) -> DomNode { return d.createTextNode("t"); };
    auto comment = [](DomDocument& d) -> DomNode { return d.createComment("c"); };
    // The factory accepts this declaration, so a refusal in a row using it comes from the place it
    // is put in and not from its content.
    auto decl = [](DomDocument& d) -> DomNode { return d.createProcessingInstruction("xml", "version=\"1.0\""); };
    auto first = [](DomDocument& d) { return d.firstChild(); };
    const Case cases[] = {
        {"element under element", "<r/>", root, el, none, 0},
        {"text under element", "<r/>", root, text, none, 0},
        {"cdata under fragment", "<r/>", [](DomDocument& d) -> DomNode { return d.createDocumentFragment(); },
         [](DomDocument& d) -> DomNode { return d.createCDATASection("c"); }, none, 0},
        {"second root element", "<r/>", docNode, el, none, hr::E_FAIL},
        {"root into empty document", "<r/>", [](DomDocument&) -> DomNode { return DomDocument::create(); }, el, none,
         0},
        {"text under document", "<r/>", docNode, text, none, hr::E_FAIL},
        {"comment under document", "<r/>", docNode, comment, none, 0},
        {"attribute as child", "<r/>", root, [](DomDocument& d) -> DomNode { return d.createAttribute("a"); }, none,
         hr::E_FAIL},
        {"document as child", "<r/>", root, [](DomDocument&) -> DomNode { return DomDocument::create(); }, none,
         hr::E_FAIL},
        {"child of text", "<r>t</r>", [](DomDocument& d) { return d.documentElement().firstChild(); }, el, none,
         hr::E_FAIL},
        {"child of comment", "<r><!--c--></r>", [](DomDocument& d) { return d.documentElement().firstChild(); }, el,
         none, hr::E_FAIL},
        {"ancestor under its descendant", "<r><a><b/></a></r>",
         [](DomDocument& d) { return d.documentElement().firstChild().firstChild(); },
         [](DomDocument& d) { return d.documentElement().firstChild(); }, none, hr::E_FAIL},
        {"ancestor far above under a deep descendant", "<r><a><b><c><d/></c></b></a></r>",
         [](DomDocument& d) { return d.documentElement().firstChild().firstChild().firstChild().firstChild(); },
         [](DomDocument& d) { return d.documentElement().firstChild(); }, none, hr::E_FAIL},
        {"subtree under a cousin deep down", "<r><a><x/></a><b><c><d/></c></b></r>",
         [](DomDocument& d) { return d.documentElement().lastChild().firstChild().firstChild(); },
         [](DomDocument& d) { return d.documentElement().firstChild(); }, none, 0},
        {"node under itself", "<r><a/></r>", [](DomDocument& d) { return d.documentElement().firstChild(); },
         [](DomDocument& d) { return d.documentElement().firstChild(); }, none, hr::E_FAIL},
        {"reference node of another parent", "<r><a/><b/></r>",
         [](DomDocument& d) { return d.documentElement().firstChild(); }, el,
         [](DomDocument& d) { return d.documentElement().lastChild(); }, hr::E_FAIL},
        {"reference node from elsewhere", "<r><a><c/></a><b/></r>", root, el,
         [](DomDocument& d) { return d.documentElement().firstChild().firstChild(); }, hr::E_FAIL},
        {"declaration first in document", "<r/>", docNode, decl, first, 0},
        {"declaration after the root", "<r/>", docNode, decl, none, hr::E_FAIL},
        {"second declaration", "<?xml version='1.0'?><r/>", docNode, decl, first, hr::E_FAIL},
        {"comment before the declaration", "<?xml version='1.0'?><r/>", docNode, comment, first, hr::E_FAIL},
        {"declaration under an element", "<r/>", root, decl, none, hr::E_FAIL},
        {"comment after the declaration", "<?xml version='1.0'?><r/>", docNode, comment,
         [](DomDocument& d) { return d.documentElement(); }, 0},
        {"child of an entity reference", "<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>",
         [](DomDocument& d) { return d.documentElement().firstChild(); }, text, none, hr::E_FAIL},
        {"child inside entity content", "<!DOCTYPE r [<!ENTITY e '<b>x</b>'>]><r>&e;</r>",
         [](DomDocument& d) { return d.documentElement().firstChild().firstChild(); }, text, none, hr::E_FAIL},
        {"child of the document type", "<!DOCTYPE r [<!ENTITY e 'x'>]><r/>",
         [](DomDocument& d) -> DomNode { return d.doctype(); }, comment, none, hr::E_FAIL},
        {"element before the document type", "<!DOCTYPE r><r/>",
         [](DomDocument& d) -> DomNode {
             // With the root gone, only the document type is left. The refusal then comes from the
             // order of element and document type, and not from the rule against a second root.
             d.removeChild(d.documentElement());
             return d;
         },
         el, first, hr::E_FAIL},
        {"element after a doctype that follows", "<!DOCTYPE r><r/>",
         [](DomDocument& d) -> DomNode {
             // The same removal as in the row above, but the null reference node puts the new
             // element behind the document type, where a root belongs.
             d.removeChild(d.documentElement());
             return d;
         },
         el, none, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DomDocument d = parse(QString::fromUtf8(c.doc));
        // The parent builder has to run first: in the rows that remove the root, `first` must look
        // at the document after that removal to find the document type.
        DomNode parent = c.parent(d);
        DomNode child = c.child(d);
        DomNode ref = c.ref(d);
        // Parent and child need not share a document. For "root into empty document" the parent is
        // a new document while the element comes from `d`, so that row also covers a move between
        // documents.
        const HResult got = codeOf([&] { parent.insertBefore(child, ref); });
        EXPECT_EQ(got, c.expected);
        // An accepted insertion must also have set the parent link. For a refusal only the code is
        // compared.
        if (c.expected == 0) {
            EXPECT_EQ(child.parentNode(), parent);
        }
    }
}

TEST(DomTree, NamesAndValuesPerNodeType)
{
    // The content is laid out so that text, CDATA, entity reference and comment follow each other
    // as direct children of the root, and can be reached by stepping through siblings.
    DomDocument d =
        parse("<?xml version='1.0'?><!DOCTYPE p:r [<!ENTITY e 'x'><!NOTATION n SYSTEM 's'>]>"
              "<p:r xmlns:p='urn:p' xmlns='urn:d' xml:lang='en' p:a='v' b='w'>t<![CDATA[c]]>&e;<!--k--></p:r>");
    DomElement r = d.documentElement();
    // An empty string in a row also matches a null QString, since Qt compares the two as equal.
    // The table therefore does not tell "no value" from "empty value".
    struct Case
    {
        DomNode node;
        DomNodeType type;
        const char* name;
        const char* value;
        const char* prefix;
        const char* base;
        const char* uri;
    };
    // Holds only the first child, the text "t". The rows reach the other three children by one,
    // two and three steps of nextSibling.
    const DomNode kids = r.firstChild();
    const Case cases[] = {
        {r, DomNodeType::Element, "p:r", "", "p", "r", "urn:p"},
        {r.getAttributeNode("xmlns:p"), DomNodeType::Attribute, "xmlns:p", "urn:p", "xmlns", "p",
         "http://www.w3.org/2000/xmlns/"},
        {r.getAttributeNode("xmlns"), DomNodeType::Attribute, "xmlns", "urn:d", "", "xmlns",
         "http://www.w3.org/2000/xmlns/"},
        {r.getAttributeNode("xml:lang"), DomNodeType::Attribute, "xml:lang", "en", "xml", "lang",
         "http://www.w3.org/XML/1998/namespace"},
        {r.getAttributeNode("p:a"), DomNodeType::Attribute, "p:a", "v", "p", "a", "urn:p"},
        {r.getAttributeNode("b"), DomNodeType::Attribute, "b", "w", "", "b", ""},
        {kids, DomNodeType::Text, "#text", "t", "", "", ""},
        {kids.nextSibling(), DomNodeType::CDataSection, "#cdata-section", "c", "", "", ""},
        {kids.nextSibling().nextSibling(), DomNodeType::EntityReference, "e", "", "", "e", ""},
        {kids.nextSibling().nextSibling().nextSibling(), DomNodeType::Comment, "#comment", "k", "", "", ""},
        {d.createProcessingInstruction("t:x", "d"), DomNodeType::ProcessingInstruction, "t:x", "d", "t", "x", ""},
        {d.firstChild(), DomNodeType::ProcessingInstruction, "xml", "version='1.0'", "", "xml", ""},
        {d.doctype(), DomNodeType::DocumentType, "p:r", "", "", "p:r", ""},
        {d.doctype().entities().item(0), DomNodeType::Entity, "e", "", "", "e", ""},
        {d.doctype().notations().item(0), DomNodeType::Notation, "n", "", "", "n", ""},
        {d, DomNodeType::Document, "#document", "", "", "", ""},
        {d.createDocumentFragment(), DomNodeType::DocumentFragment, "#document-fragment", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A node that was not found ends the test here, before its properties are compared.
        ASSERT_FALSE(c.node.isNull());
        EXPECT_EQ(c.node.nodeType(), c.type);
        EXPECT_EQ(c.node.nodeName(), QString::fromUtf8(c.name));
        EXPECT_EQ(c.node.nodeValue(), QString::fromUtf8(c.value));
        EXPECT_EQ(c.node.prefix(), QString::fromUtf8(c.prefix));
        EXPECT_EQ(c.node.baseName(), QString::fromUtf8(c.base));
        EXPECT_EQ(c.node.namespaceURI(), QString::fromUtf8(c.uri));
    }
    // Declarations come first in the map, then the other attributes in document order.
    QStringList order;
    for (int i = 0; i < r.attributes().length(); ++i)
        order << r.attributes().item(i).nodeName();
    EXPECT_EQ(order, (QStringList{"xmlns:p", "xmlns", "xml:lang", "p:a", "b"}));
    // An attribute belongs to its element through the attribute map and not through the child
    // list, so it reports no parent, and its value does not appear as child nodes.
    EXPECT_TRUE(r.getAttributeNode("b").parentNode().isNull());
    EXPECT_FALSE(r.getAttributeNode("b").hasChildNodes());
}

// Two codes are told apart: malformed names and unsupported arguments give E_INVALIDARG, while
// content that could not be written as well-formed XML gives E_FAIL. The processing instruction
// target "XML" in capitals falls into the second group although it is a name.
TEST(DomTree, FactoriesRefuseInvalidNamesAndContent)
{
    // One document serves all rows, because a factory call leaves its tree alone: the new node is
    // detached and goes as soon as the call's result is dropped.
    DomDocument d = DomDocument::create();
    struct Case
    {
        const char* what;
        // Captures `d` by reference and runs only in the loop below, so building the table creates
        // no nodes yet.
        std::function<void()> call;
        HResult expected;
    };
    const Case cases[] = {
        {"element name with a space", [&] { d.createElement("a b"); }, hr::E_INVALIDARG},
        {"element name starting with a digit", [&] { d.createElement("1a"); }, hr::E_INVALIDARG},
        {"element name with two colons", [&] { d.createElement("a:b:c"); }, hr::E_INVALIDARG},
        {"element name ending in a colon", [&] { d.createElement("a:"); }, hr::E_INVALIDARG},
        {"empty element name", [&] { d.createElement(""); }, hr::E_INVALIDARG},
        {"valid prefixed element", [&] { d.createElement("a:b"); }, 0},
        {"attribute name invalid", [&] { d.createAttribute("-a"); }, hr::E_INVALIDARG},
        {"entity reference name invalid", [&] { d.createEntityReference("a b"); }, hr::E_INVALIDARG},
        {"text with a control character", [&] { d.createTextNode(QString(QChar(1))); }, hr::E_FAIL},
        {"text with a lone surrogate", [&] { d.createTextNode(QString(QChar(0xD800))); }, hr::E_FAIL},
        {"text with a surrogate pair", [&] { d.createTextNode(QString::fromUcs4(U"\U0001F600")); }, 0},
        {"cdata with its end marker", [&] { d.createCDATASection("a]]>b"); }, hr::E_FAIL},
        {"cdata with brackets", [&] { d.createCDATASection("a]]b"); }, 0},
        {"comment with two dashes", [&] { d.createComment("a--b"); }, hr::E_FAIL},
        {"comment ending with a dash", [&] { d.createComment("a-"); }, hr::E_FAIL},
        {"comment with one dash", [&] { d.createComment("a-b"); }, 0},
        {"pi data with its end marker", [&] { d.createProcessingInstruction("t", "a?>"); }, hr::E_FAIL},
        {"pi target xml in another case", [&] { d.createProcessingInstruction("XML", "version='1.0'"); }, hr::E_FAIL},
        {"declaration without version", [&] { d.createProcessingInstruction("xml", "encoding='UTF-8'"); }, hr::E_FAIL},
        {"declaration out of order",
         [&] { d.createProcessingInstruction("xml", "version='1.0' standalone='yes' encoding='UTF-8'"); }, hr::E_FAIL},
        {"declaration in order",
         [&] { d.createProcessingInstruction("xml", "version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\""); }, 0},
        {"createNode entity", [&] { d.createNode(6, "e", ""); }, hr::E_INVALIDARG},
        {"createNode document type", [&] { d.createNode(10, "e", ""); }, hr::E_INVALIDARG},
        {"createNode notation", [&] { d.createNode(12, "e", ""); }, hr::E_INVALIDARG},
        {"createNode zero", [&] { d.createNode(0, "e", ""); }, hr::E_INVALIDARG},
        {"async on", [&] { d.setAsync(true); }, hr::E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(codeOf(c.call), c.expected);
    }
    // Type 9 is the exception among the factory's results: it gives a whole new document instead
    // of a node for this one.
    EXPECT_EQ(d.createNode(9, "", "").nodeType(), DomNodeType::Document);
    DomNode e = d.createNode(1, "p:e", "urn:x");
    EXPECT_EQ(e.namespaceURI(), "urn:x");
    // The reserved names carry their fixed namespace whatever the caller passes: "xmlns" gets it
    // though no namespace was given, and "xml:lang" below keeps it although "urn:other" was asked
    // for.
    EXPECT_EQ(d.createNode(2, "xmlns", "").namespaceURI(), "http://www.w3.org/2000/xmlns/");
    EXPECT_EQ(d.createAttribute("xml:space").namespaceURI(), "http://www.w3.org/XML/1998/namespace");
    EXPECT_EQ(d.createNode(2, "xml:lang", "urn:other").namespaceURI(), "http://www.w3.org/XML/1998/namespace");
}

TEST(DomTree, FragmentsMoveTheirChildrenAndCanBeReused)
{
    DomDocument d = parse("<r><x/></r>");
    DomDocumentFragment f = d.createDocumentFragment();
    f.appendChild(d.createElement("a"));
    f.appendChild(d.createTextNode("t"));
    f.appendChild(d.createElement("b"));
    DomElement r = d.documentElement();
    // Inserting a fragment moves its children, in their order, in front of the reference node: a,
    // t and b come before x. The fragment itself never becomes part of the tree and is left empty.
    r.insertBefore(f, r.firstChild());
    EXPECT_FALSE(f.hasChildNodes());
    EXPECT_EQ(r.xml(), "<r><a/>t<b/><x/></r>");
    // Undo moves the nodes back into the same fragment; redo inserts it again.
    DomNode a = r.firstChild();
    // All three handles are taken before anything moves. Once `a` is back in the fragment its next
    // sibling is no longer the text, so the chain could not be followed afterwards.
    DomNode t = a.nextSibling();
    DomNode b = t.nextSibling();
    // Appending a node that still has a parent takes it out of that parent first, so no
    // removeChild is needed.
    f.appendChild(a);
    f.appendChild(t);
    f.appendChild(b);
    EXPECT_EQ(r.xml(), "<r><x/></r>");
    r.appendChild(f);
    EXPECT_EQ(r.xml(), "<r><x/><a/>t<b/></r>");
    // Adjacent text nodes stay apart.
    r.appendChild(d.createTextNode("u"));
    r.appendChild(d.createTextNode("v"));
    // The six are x, a, t, b, u and v. Joining the neighbours u and v into one text node would
    // give five.
    EXPECT_EQ(r.childNodes().length(), 6);

    // A fragment with two elements cannot go under a document that has a root.
    DomDocumentFragment two = d.createDocumentFragment();
    two.appendChild(d.createElement("a"));
    two.appendChild(d.createElement("b"));
    // The fragment is refused as a whole. Both elements are still in it afterwards, so the check
    // has to come before the first child is moved.
    EXPECT_EQ(codeOf([&] { d.appendChild(two); }), hr::E_FAIL);
    EXPECT_EQ(two.childNodes().length(), 2);
}

TEST(DomTree, ReplaceAndRemoveReturnTheDetachedNode)
{
    DomDocument d = parse("<r><a/><b/><c/></r>");
    DomElement r = d.documentElement();
    DomNode b = r.childNodes().item(1);
    // The new child comes first and the child to be replaced second. The result is the replaced
    // node, which the handle `b` still refers to.
    DomNode old = r.replaceChild(d.createElement("n"), b);
    EXPECT_EQ(old, b);
    EXPECT_TRUE(old.parentNode().isNull());
    EXPECT_EQ(r.xml(), "<r><a/><n/><c/></r>");
    // Replacing the root element of a document with another element is fine.
    d.replaceChild(d.createElement("s"), r);
    EXPECT_EQ(d.documentElement().nodeName(), "s");
    // `r` was replaced just above and is no longer a child of the document. removeChild refuses a
    // node whose parent is not the one it is called on.
    EXPECT_EQ(codeOf([&] { d.removeChild(r); }), hr::E_FAIL);
    // Replacing a node by its own next sibling keeps the order right.
    DomDocument e = parse("<r><a/><b/><c/></r>");
    DomNode ea = e.documentElement().firstChild();
    // Here the new child is the very node that follows the old one. Remembering "before b" as the
    // place to insert would fail, because b itself is taken out of that place. The right result is
    // b in the place of a, followed by c.
    e.documentElement().replaceChild(ea.nextSibling(), ea);
    EXPECT_EQ(e.documentElement().xml(), "<r><b/><c/></r>");
}

TEST(DomTree, AttributesKeepPlaceAndRefuseContradictingDeclarations)
{
    DomDocument d = parse("<p:r xmlns:p='urn:p' a='1' b='2'/>");
    DomElement r = d.documentElement();
    DomAttribute na = d.createAttribute("a");
    na.setValue("9");
    // `na` has the name of an attribute already present, so it takes that one's place, and the
    // displaced attribute is returned with its old value "1".
    DomAttribute old = r.setAttributeNode(na);
    EXPECT_EQ(old.value(), "1");
    // The declaration xmlns:p is at index 0 and b at 2. Had the new attribute been added at the
    // end, a would be at index 2.
    EXPECT_EQ(r.attributes().item(1).nodeName(), "a"); // replaced in place
    EXPECT_EQ(r.getAttribute("a"), "9");
    // An attribute owned by another element is refused.
    DomElement other = d.createElement("o");
    // `na` has belonged to `r` since setAttributeNode above. An attribute has one owner at a time,
    // and a second element does not silently take it over.
    EXPECT_EQ(codeOf([&] { other.setAttributeNode(na); }), hr::E_FAIL);
    // A declaration contradicting the element's own prefix is refused; others are fine.
    EXPECT_EQ(codeOf([&] { r.setAttribute("xmlns:p", "urn:other"); }), hr::E_FAIL);
    // The value can be changed by setAttribute on the element and by setValue or setNodeValue on
    // the attribute. All three must apply the same check, or one of them would be a way around the
    // rule.
    EXPECT_EQ(codeOf([&] { r.getAttributeNode("xmlns:p").setValue("urn:other"); }), hr::E_FAIL);
    EXPECT_EQ(codeOf([&] { r.getAttributeNode("xmlns:p").setNodeValue("urn:other"); }), hr::E_FAIL);
    // The name p:r does not use the prefix q, so this declaration contradicts nothing.
    EXPECT_EQ(codeOf([&] { r.setAttribute("xmlns:q", "urn:q"); }), 0);
    // A default namespace applies to names without a prefix. `r` has the prefix p, so its own name
    // keeps its meaning.
    EXPECT_EQ(codeOf([&] { r.setAttribute("xmlns", "urn:d"); }), 0);
    DomElement plain = d.createElement("plain");
    // The name has no prefix and the element was created without a namespace, so a default
    // declaration of "urn:x" would give the name another meaning. This is the same kind of call
    // that `r` accepted above.
    EXPECT_EQ(codeOf([&] { plain.setAttribute("xmlns", "urn:x"); }), hr::E_FAIL);
    EXPECT_EQ(codeOf([&] { plain.setAttribute("xmlns", ""); }), 0);
    // The element's namespace never changes.
    EXPECT_EQ(r.namespaceURI(), "urn:p");
    // A clone of an attribute keeps its value.
    EXPECT_EQ(r.getAttributeNode("b").cloneNode(false).nodeValue(), "2");
}

TEST(DomTree, DtdDefaultsAreUnspecifiedAndReappearAfterRemoval)
{
    // Both attributes have a default in the DTD, but only e is written in the source, and with
    // just that default value. What separates them is therefore where they came from and not what
    // they contain.
    DomDocument d = parse("<!DOCTYPE r [<!ATTLIST r d CDATA 'dv' e CDATA 'ev'>]><r e='ev'/>");
    DomElement r = d.documentElement();
    // A defaulted attribute is found in the map like any other. It only counts as unspecified, and
    // a save leaves it out.
    EXPECT_FALSE(r.getAttributeNode("d").specified());
    EXPECT_TRUE(r.getAttributeNode("e").specified()); // written with the default value
    EXPECT_EQ(r.xml(), "<r e=\"ev\"/>");
    // Removing an attribute that has a default does not leave a gap: the default takes its place
    // at once, now unspecified.
    r.removeAttribute("e");
    DomAttribute back = r.getAttributeNode("e");
    ASSERT_FALSE(back.isNull());
    EXPECT_FALSE(back.specified());
    EXPECT_EQ(back.value(), "ev");
    // Setting a value turns the default into a specified attribute, so the save below writes d.
    // The attribute e has gone back to its default and is left out.
    r.setAttribute("d", "new");
    EXPECT_TRUE(r.getAttributeNode("d").specified());
    EXPECT_EQ(r.xml(), "<r d=\"new\"/>");

    // Namespace declarations too: a save writes one only where a name needs it.
    DomDocument ns = parse("<!DOCTYPE r [<!ATTLIST r xmlns:x CDATA #FIXED 'urn:x' xmlns:y CDATA 'urn:y'>"
                           "<!ATTLIST a xmlns:x CDATA #FIXED 'urn:x'>]><r xmlns:y='urn:y'><a/><x:a/></r>");
    // xmlns:x comes to the root only by default, while xmlns:y is also written in the source.
    DomElement root = ns.documentElement();
    EXPECT_FALSE(root.getAttributeNode("xmlns:x").specified());
    EXPECT_TRUE(root.getAttributeNode("xmlns:y").specified());
    EXPECT_EQ(root.lastChild().namespaceURI(), "urn:x");
    // The root's own xmlns:x is left out because it is unspecified and its name does not use it,
    // and so is the one on a. The element x:a needs the prefix, so the declaration is written
    // there. xmlns:y is kept because the source wrote it.
    EXPECT_EQ(root.xml(), "<r xmlns:y=\"urn:y\"><a/><x:a xmlns:x=\"urn:x\"/></r>");
}

TEST(DomTree, EntityReferencesHaveReadOnlyExpansionAndDefinition)
{
    // The first entity holds an element with an attribute and text, so that the protection can be
    // tried at several depths. The second is external and its content is not fetched.
    DomDocument d =
        parse("<!DOCTYPE r [<!ENTITY e '<b a=\"1\">x</b>'><!ENTITY ext SYSTEM 'nowhere.xml'>]><r>&e;&ext;</r>");
    DomNode ref = d.documentElement().firstChild();
    ASSERT_EQ(ref.nodeType(), DomNodeType::EntityReference);
    DomElement b = ref.firstChild().toElement();
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(b.text(), "x");
    // The protection covers the whole expansion: setting an attribute through its element,
    // changing the text inside and changing the attribute through its own handle are refused
    // alike.
    EXPECT_EQ(codeOf([&] { b.setAttribute("a", "2"); }), hr::E_FAIL);
    EXPECT_EQ(codeOf([&] { b.firstChild().setNodeValue("y"); }), hr::E_FAIL);
    EXPECT_EQ(codeOf([&] { b.getAttributeNode("a").setValue("2"); }), hr::E_FAIL);
    // Moving a node out would change the content of the reference just as an edit would, so it is
    // refused too.
    EXPECT_EQ(codeOf([&] { d.documentElement().appendChild(b); }), hr::E_FAIL);
    EXPECT_EQ(ref.definition().nodeName(), "e");
    EXPECT_EQ(ref.nextSibling().childNodes().length(), 0); // external, not loaded
    // The reference itself can be moved and removed.
    EXPECT_EQ(codeOf([&] { d.documentElement().removeChild(ref); }), 0);
    // A copy of the expansion is writable.
    DomElement copy = b.cloneNode(true).toElement();
    EXPECT_EQ(codeOf([&] { copy.setAttribute("a", "2"); }), 0);
    // A reference made by a document with the entity declared gets the expansion.
    DomEntityReference made = d.createEntityReference("e");
    // Saving writes the reference and not its expansion, while text() reads through to the
    // expansion.
    EXPECT_EQ(made.xml(), "&e;");
    EXPECT_EQ(made.text(), "x");
    // Without a declaration of the entity the reference is still created, only with no content.
    EXPECT_EQ(DomDocument::create().createEntityReference("e").childNodes().length(), 0);
    // The document type is read-only and has no children.
    EXPECT_FALSE(d.doctype().hasChildNodes());
    EXPECT_EQ(codeOf([&] { d.doctype().entities().removeNamedItem("e"); }), hr::E_FAIL);
}

TEST(DomTree, ClonesAreDeepOrShallowAndKeepAttributes)
{
    DomDocument d = parse("<r a='1'><b>t</b></r>");
    DomElement r = d.documentElement();
    // Attributes are part of the element and not children of it, so a shallow clone keeps them and
    // leaves out only the child nodes.
    DomNode shallow = r.cloneNode(false);
    EXPECT_EQ(shallow.xml(), "<r a=\"1\"/>");
    DomNode deep = r.cloneNode(true);
    EXPECT_EQ(deep.xml(), "<r a=\"1\"><b>t</b></r>");
    EXPECT_TRUE(deep.parentNode().isNull());
    EXPECT_EQ(deep.ownerDocument(), d);
    // A clone is a node of its own, even where its markup is the same.
    EXPECT_NE(deep.identity(), r.identity());
    // Cloning the document gives an independent second document: the markup is equal, but the two
    // roots are different nodes.
    DomDocument dc = d.cloneNode(true).toDocument();
    EXPECT_EQ(dc.xml(), d.xml());
    EXPECT_NE(dc.documentElement(), d.documentElement());
}

TEST(DomTree, NodesMoveBetweenDocumentsAndOutliveTheirSource)
{
    DomDocument target = parse("<t/>");
    // Both handles are declared outside the inner block, so they are still there after the source
    // document's last handle has gone.
    DomNode moved;
    DomAttribute attr;
    {
        DomDocument source = parse("<s xmlns:p='urn:p'><p:a p:x='1'><b/></p:a><c/></s>");
        moved = source.documentElement().firstChild();
        attr = moved.toElement().getAttributeNode("p:x");
        // Moving a node into another document changes the owner of the whole subtree. The
        // attribute handle taken earlier follows along, as the two checks below show.
        target.documentElement().appendChild(moved);
        EXPECT_EQ(moved.ownerDocument(), target);
        EXPECT_EQ(attr.ownerDocument(), target);
    } // the source document is freed here
    // The prefix p was declared on s, which stayed behind. The moved element keeps its namespace,
    // and the save writes the declaration on p:a because it is needed there.
    EXPECT_EQ(target.documentElement().xml(), "<t><p:a xmlns:p=\"urn:p\" p:x=\"1\"><b/></p:a></t>");
    // A node held after its document handle is gone keeps the document alive.
    DomNode held;
    {
        DomDocument d = parse("<r><k>v</k></r>");
        held = d.selectSingleNode("/r/k");
    }
    EXPECT_EQ(held.text(), "v");
    EXPECT_EQ(held.ownerDocument().documentElement().nodeName(), "r");
    // A removed subtree held by an undo record survives a reload of its document.
    DomDocument d = parse("<r><keep><x/></keep></r>");
    // The removed subtree has no parent any more, and `keep` is what holds it while loadXML puts
    // another tree in the document's place.
    DomNode keep = d.documentElement().removeChild(d.documentElement().firstChild());
    EXPECT_TRUE(d.loadXML("<other/>"));
    EXPECT_EQ(keep.xml(), "<keep><x/></keep>");
    d.documentElement().appendChild(keep);
    // The text of a whole document ends with a line break, unlike the text of a single element.
    EXPECT_EQ(d.xml(), "<other><keep><x/></keep></other>\r\n");
}

// A large tree's node blocks go back to the system when it is freed, and a second one of the
// same size does not grow the pools; nodes moved out of it keep their blocks and stay readable.
TEST(DomTree, LargeTreesGiveTheirNodeBlocksBackAndSurvivorsStay)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "sanitizer builds take nodes from the general heap";
#endif
    // Each item becomes an element, an attribute and a text node, so the tree has about 900,000
    // nodes. At more than 56 bytes a node that passes the 48 MiB asked for below.
    QString text = QStringLiteral("<r>");
    for (int i = 0; i < 300000; ++i)
        text += QStringLiteral("<a n='%1'>t</a>").arg(i);
    text += QStringLiteral("</r>");
    // The pools may already hold blocks from earlier work in this process, so the limits below
    // count from this figure and not from zero.
    const size_t before = detail::pooledHugeBytes();
    size_t afterFirst = 0;
    // The first two rounds let the whole tree go, which shows whether repeating the load makes the
    // pools grow. The third round keeps one node alive.
    for (const bool keepOne : {false, false, true}) {
        DomDocument keeper = parse("<k/>");
        {
            DomDocument d = parse(text);
            // The tree is large enough to live in huge blocks.
            ASSERT_GT(detail::pooledHugeBytes(), before + 48 * 1024 * 1024);
            // The node changes its document but not its memory, so the block it lives in has to
            // stay when the rest of the tree is freed.
            if (keepOne)
                keeper.documentElement().appendChild(d.selectSingleNode("/r/a[@n='150000']"));
        }
        // A large tree may still be on its way out on another thread when the block ends. Without
        // this wait the next figure could be read too early.
        detail::awaitFreedTrees();
        const size_t after = detail::pooledHugeBytes();
        // Nothing of the large tree's blocks is kept but those a surviving node lives in.
        EXPECT_LE(after, before + 4 * 2 * 1024 * 1024);
        // The first nonzero figure becomes the mark that later rounds are measured against. They
        // may pass it by at most 4 MiB, far less than a whole tree of this size.
        if (!afterFirst)
            afterFirst = after;
        EXPECT_LE(after, afterFirst + 4 * 1024 * 1024);
        if (keepOne) {
            EXPECT_EQ(keeper.xml(), "<k><a n=\"150000\">t</a></k>\r\n");
        }
    }
}

// Each item makes four nodes: the element, its attribute n, the text and the empty b. With the
// root, 1,000 items give 4,001 nodes. The values of n start at 0.
QString itemsDocument(int items)
{
    QString text = QStringLiteral("<r>");
    for (int i = 0; i < items; ++i)
        text += QStringLiteral("<a n='%1'>t<b/></a>").arg(i);
    return text + QStringLiteral("</r>");
}

// A document's tree goes once nothing holds it: a small one at once, a large one on a thread of
// its own, so that whoever let it go (a window closing it) goes on meanwhile; the pools serve
// other documents while it goes. Every node goes either way, and nodes moved out first stay.
TEST(DomTree, ALargeTreeIsFreedOnAThreadOfItsOwn)
{
    struct Case
    {
        const char* name;
        int items;
        // Whether a tree of this size is expected to be freed on a thread of its own.
        bool apart;
        bool keepOne;
    };
    const Case cases[] = {
        {"small", 1000, false, false},
        {"small, one node kept", 1000, false, true},
        {"large", 100000, true, false},
        {"large, one node kept", 100000, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DomDocument keeper = parse("<k/>");
        // Counted after `keeper` was built, so that its own nodes belong to the baseline and the
        // later comparisons can be exact.
        const qint64 before = detail::liveNodeCount();
        const quint64 apartBefore = detail::treesFreedApart();
        {
            DomDocument d = parse(itemsDocument(c.items));
            // The items alone make exactly four nodes each, and the root takes the count above
            // that.
            ASSERT_GT(detail::liveNodeCount(), before + 4 * c.items);
            if (c.keepOne)
                keeper.documentElement().appendChild(d.selectSingleNode("/r/a[@n='500']"));
        }
        const qint64 kept = c.keepOne ? 4 : 0; // the element, its attribute and two children
        // A small tree must be gone as soon as its last handle is, without any waiting. For a
        // large one the count may still be falling at this moment, so it is checked only after the
        // wait.
        if (!c.apart) {
            EXPECT_EQ(detail::liveNodeCount(), before + kept);
        }
        // Another document is built and read while the large one goes.
        DomDocument other = parse(itemsDocument(2000));
        // XPath counts positions from 1 while n starts at 0, so the 2,000th element carries 1999.
        EXPECT_EQ(other.selectSingleNode("/r/a[2000]/@n").text(), "1999");
        // Lets the second document go before the count below, which would otherwise include its
        // 8,001 nodes below the document.
        other = DomDocument();
        detail::awaitFreedTrees();
        EXPECT_EQ(detail::liveNodeCount(), before + kept);
        // The second document is small and freed on this thread, so the counter rises by one for
        // the large tree alone, and not at all in the small cases.
        EXPECT_EQ(detail::treesFreedApart(), apartBefore + (c.apart ? 1 : 0));
        if (c.keepOne) {
            EXPECT_EQ(keeper.xml(), "<k><a n=\"500\">t<b/></a></k>\r\n");
        }
    }
}

// Freeing a tree takes each node pool's lock about once, not once per node: a load on another
// thread taking nodes from the same pools is not held up node by node.
TEST(DomTree, FreeingATreeTakesThePoolLocksOnce)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "sanitizer builds take nodes from the general heap";
#endif
    enum class Way { DropTheDocument, RemoveTheRoot, ReplaceTheTree };
    // There are three ways for a tree to lose its last holder, and each is tried with a small and
    // a large tree, because the two sizes are freed on different threads.
    for (const Way way : {Way::DropTheDocument, Way::RemoveTheRoot, Way::ReplaceTheTree}) {
        for (const int items : {1000, 100000}) {
            SCOPED_TRACE(testing::Message() << int(way) << " " << items);
            // The optional lets the document's handle be dropped within the measured stretch, by
            // reset(), instead of at the end of the scope.
            std::optional<DomDocument> d = parse(itemsDocument(items));
            // Read after the parse, so that the locks taken while building the tree are not
            // counted.
            const quint64 locks = detail::poolLockCount();
            switch (way) {
            case Way::DropTheDocument:
                d.reset();
                break;
            case Way::RemoveTheRoot:
                // The removed root is returned, and nothing keeps it, so the detached tree goes at
                // the end of this statement while the document lives on.
                d->removeChild(d->documentElement());
                break;
            case Way::ReplaceTheTree:
                ASSERT_TRUE(d->loadXML("<s/>"));
                break;
            }
            // The locks taken by the other thread have to be counted as well, so the count is read
            // only after it has finished.
            detail::awaitFreedTrees();
            // One for each pool, and the few nodes a new tree takes.
            EXPECT_LE(detail::poolLockCount() - locks, 8u);
        }
    }
}

TEST(DomTree, IdentitiesAreNeverReusedAndStampsMove)
{
    QSet<quint64> seen;
    DomDocument d = DomDocument::create();
    // A new node can be given the memory of the one freed in the round before. An identity derived
    // from the address could then repeat, which is what this loop would show.
    for (int i = 0; i < 200; ++i) {
        DomElement e = d.createElement("e"); // freed at the end of each round
        EXPECT_FALSE(seen.contains(e.identity()));
        seen.insert(e.identity());
    }
    // Stamps are compared only for being different, and the value is read again before each
    // change, so every change has to move it by itself.
    quint64 stamp = d.modificationStamp();
    d.appendChild(d.createElement("r"));
    EXPECT_NE(d.modificationStamp(), stamp);
    stamp = d.modificationStamp();
    d.documentElement().setAttribute("a", "1");
    EXPECT_NE(d.modificationStamp(), stamp);
    stamp = d.modificationStamp();
    // A change made through an attribute's own handle must reach the document's stamp too,
    // although no call on the document or the element is involved.
    d.documentElement().getAttributeNode("a").setValue("2");
    EXPECT_NE(d.modificationStamp(), stamp);
}

namespace {

// Parent/child links agree everywhere below `n`.
void checkLinks(const DomNode& n)
{
    // Starts out null, so the first child must report no previous sibling. For a node without
    // children the final check then expects a null last child.
    DomNode prev;
    for (DomNode c = n.firstChild(); c; c = c.nextSibling()) {
        // A failed ASSERT leaves only this call of the function. The calls further up carry on
        // with their own siblings.
        ASSERT_EQ(c.parentNode(), n);
        ASSERT_EQ(c.previousSibling(), prev);
        // A document is the owner of its direct children, so at the top it is compared with
        // itself. Further down the owner must be that of the parent.
        ASSERT_EQ(c.ownerDocument(), n.nodeType() == DomNodeType::Document ? n.toDocument() : n.ownerDocument());
        checkLinks(c);
        prev = c;
    }
    ASSERT_EQ(n.lastChild(), prev);
}

// A document's pins equal the handles on all the nodes it owns, attached or detached.
void checkPins(const std::vector<DomDocument>& docs, const std::vector<DomNode>& held)
{
    using namespace qrx::xml::detail;
    // Several held nodes can lie in the same tree, and held trees can belong to a document in
    // `docs`. Each node may enter the sum only once.
    QSet<NodeImpl*> seen;
    std::vector<NodeImpl*> stack;
    for (const DomDocument& d : docs)
        stack.push_back(d.impl());
    for (const DomNode& n : held) {
        // Held nodes can sit in detached trees that no document leads to, so the walk begins at
        // the top of each one's tree. The node is dereferenced here, so `held` must not contain
        // null handles.
        NodeImpl* top = n.impl();
        while (top->parent)
            top = top->parent;
        stack.push_back(top);
    }
    // The walk uses raw pointers because handles are what is being counted: walking with DomNode
    // would change the numbers under test.
    while (!stack.empty()) {
        NodeImpl* n = stack.back();
        stack.pop_back();
        if (seen.contains(n))
            continue;
        seen.insert(n);
        for (NodeImpl* c = n->first; c; c = c->next)
            stack.push_back(c);
        // Attributes are not in the child list and have to be added separately, or handles on them
        // would be missing from the sum.
        if (n->type == DomNodeType::Element) {
            for (NodeImpl* a : asElement(n)->attrs)
                stack.push_back(a);
        }
    }
    // Handles are summed by the document a node belongs to now, so a node moved to another
    // document must have taken its pins along.
    QHash<DocImpl*, qint64> sums;
    for (NodeImpl* n : seen)
        sums[n->doc] += n->handles;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        ASSERT_EQ(it.key()->pins, it.value());
}

} // namespace

TEST(DomTree, RandomMutationsKeepTheTreeConsistent)
{
    // The fixed seed gives the same sequence of steps in each run, so a failure can be repeated.
    QRandomGenerator rng(12345);
    // Two documents, so that the steps also move nodes from one to the other.
    std::vector<DomDocument> docs{parse("<r><a/><b>t</b></r>"), parse("<s/>")};
    // Keeps handles on created and cloned nodes, whether they are attached, detached or left over
    // from a tree that was replaced.
    std::vector<DomNode> held;
    QSet<quint64> ids;
    // Gives a null node while nothing is held, which the steps below have to allow for.
    auto pick = [&]() -> DomNode {
        if (held.empty())
            return DomNode();
        return held[rng.bounded(quint32(held.size()))];
    };
    for (int step = 0; step < 3000; ++step) {
        DomDocument& d = docs[rng.bounded(2)];
        try {
            switch (rng.bounded(9)) {
            case 0: {
                DomElement e = d.createElement(QStringLiteral("e%1").arg(step));
                ASSERT_FALSE(ids.contains(e.identity()));
                ids.insert(e.identity());
                held.push_back(e);
                break;
            }
            case 1:
                held.push_back(d.createTextNode("x"));
                break;
            case 2: {
                // The two may come from different documents, be the same node, or be a node and
                // its ancestor. A refusal then ends in the catch below.
                DomNode p = pick(), c = pick();
                if (p && c)
                    p.appendChild(c);
                break;
            }
            case 3: {
                DomNode c = pick();
                if (c && c.parentNode())
                    c.parentNode().removeChild(c);
                break;
            }
            case 4:
                // The picked node may already be the first child, and is then its own reference
                // node.
                if (d.documentElement() && !held.empty())
                    d.documentElement().insertBefore(pick(), d.documentElement().firstChild());
                break;
            case 5:
                // This can drop the last handle on a detached tree, so freeing is mixed in with
                // the other steps.
                if (!held.empty())
                    held.erase(held.begin() + rng.bounded(quint32(held.size())));
                break;
            case 6: {
                // A picked text node gives a null element, and the step then does nothing.
                DomElement e = pick().toElement();
                if (e)
                    e.setAttribute("a", QString::number(step));
                break;
            }
            case 7:
                // Taken in about one step of 180, some 17 times in the whole run. The trees have
                // time to grow between reloads, and held nodes of the old tree have to outlive it.
                if (rng.bounded(20) == 0)
                    d.loadXML("<r><a/></r>");
                break;
            case 8: {
                DomNode n = pick();
                if (n)
                    held.push_back(n.cloneNode(true));
                break;
            }
            }
        } catch (const DomError&) {
            // Refusals are part of the game; the tree must stay sound.
        }
        // The full walk costs more as the trees grow, so it runs at every fiftieth step, beginning
        // with step 0, which makes 60 passes.
        if (step % 50 == 0) {
            for (const DomDocument& doc : docs)
                checkLinks(doc);
            // Walking from the documents alone would miss detached trees, so each held node is
            // followed up to the top of its tree and checked from there.
            for (const DomNode& n : held) {
                DomNode top = n;
                while (top.parentNode())
                    top = top.parentNode();
                checkLinks(top);
            }
            checkPins(docs, held);
        }
    }
}
