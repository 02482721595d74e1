// Selections in a subtree taken as a tree of its own, entity references left out: the answers
// must be those of a real detached copy of the subtree with its references removed, mapped back
// to the nodes of the real tree.

#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomDocument.h"
#include "platform/xml/DomElement.h"
#include "platform/xml/DomError.h"
#include "platform/xml/DomNamedNodeMap.h"
#include "platform/xml/DomNodeList.h"
#include "platform/xml/xpath/engine.h"

#include <gtest/gtest.h>

#include <QHash>

#include <vector>

using namespace qrx::xml;

namespace {

// Answers each XPath expression or XSL pattern twice and requires equal results. One side clones
// the context, strips the entity reference nodes from the clone, selects there and maps the hits
// back through a table keyed by node identity; the other has the engine select in the live tree
// while passing over references. Both report a thrown DomError as a flag, so an expression
// rejected on one side must be rejected on the other. The fixture puts references between, before
// and after elements and alone in one, because positions and string values shift there once they
// are gone.
const char* const kFixture = "<?xml version=\"1.0\"?>"
                             "<!DOCTYPE r [<!ENTITY e 'ent<x k=\"in\" id=\"inner\">y</x>'>"
                             "<!ATTLIST a id ID #IMPLIED><!ATTLIST x id ID #IMPLIED>]>"
                             "<r xmlns:p=\"urn:p\">"
                             "<a id=\"one\">t1&e;<b k=\"v\"/>t2</a>&e;"
                             "<q>&e;<z/><p:w xmlns:s=\"urn:s\"/>&e;</q>"
                             "<?pi d?><!--c--><a id=\"two\">&e;</a>"
                             "</r>";

// Removes the entity references below elements, as the copy the selection stands for has them
// removed.
void RemoveReferences(DomNode top)
{
    // A work list replaces recursion, and only elements go on it, so the children of a document
    // type stay as they are.
    std::vector<DomNode> work{top};
    while (!work.empty()) {
        DomNode node = work.back();
        work.pop_back();
        for (DomNode c = node.firstChild(); c;) {
            // The sibling is read first because a removed node no longer leads to the rest of the
            // list.
            const DomNode next = c.nextSibling();
            if (c.nodeType() == DomNodeType::EntityReference)
                node.removeChild(c);
            else if (c.nodeType() == DomNodeType::Element)
                work.push_back(c);
            c = next;
        }
    }
}

// Pairs every node of the copy with its original: children in order with the original's
// entity references stepped over, attributes by position.
void Pair(const DomNode& copy, const DomNode& real, QHash<quint64, DomNode>& map)
{
    map.insert(copy.identity(), real);
    if (copy.nodeType() == DomNodeType::Element) {
        const DomNamedNodeMap ca = copy.attributes();
        const DomNamedNodeMap ra = real.attributes();
        // Pairing by position relies on the clone keeping the order of the attributes.
        for (int i = 0; i < ca.length(); ++i)
            map.insert(ca.item(i).identity(), ra.item(i));
    }
    DomNode r = real.firstChild();
    for (DomNode c = copy.firstChild(); c; c = c.nextSibling()) {
        // In the first a the copy has t1, b, t2 and the original t1, a reference, b, t2: after t1
        // the reference is skipped, so b meets b.
        while (r && r.nodeType() == DomNodeType::EntityReference)
            r = r.nextSibling();
        // Nodes left without a partner stay out of the map, look up as null and show as (unpaired)
        // in a failure.
        if (!r)
            return;
        Pair(c, r, map);
        r = r.nextSibling();
    }
}

// Outcome of one selection; when failed is set the list is empty, as the exception comes before a
// node is stored.
struct Answer
{
    bool failed = false;
    QList<DomNode> nodes;
};

Answer OnACopy(const DomNode& context, const QString& expr)
{
    DomNode copy = context.cloneNode(true);
    RemoveReferences(copy);
    QHash<quint64, DomNode> map;
    Pair(copy, context, map);
    Answer a;
    try {
        for (const DomNode& n : xpath::selectFromDocumentSettings(copy, expr, false))
            a.nodes << map.value(n.identity());
    } catch (const DomError&) {
        a.failed = true;
    }
    return a;
}

Answer InPlace(const DomNode& context, const QString& expr)
{
    Answer a;
    try {
        a.nodes = xpath::selectInSubtreeWithoutReferences(context, expr, false);
    } catch (const DomError&) {
        a.failed = true;
    }
    return a;
}

QString Describe(const QList<DomNode>& nodes)
{
    QStringList out;
    for (const DomNode& n : nodes)
        out << (n.isNull() ? QStringLiteral("(unpaired)") : n.nodeName() + QLatin1Char('=') + n.text());
    return out.join(QStringLiteral(" | "));
}

} // namespace

TEST(SubtreeSelection, AnswersAsACopyWithoutEntityReferences)
{
    DomDocument d = DomDocument::create();
    ASSERT_TRUE(d.loadXML(kFixture)) << d.parseError().reason.toStdString();
    const DomNode r = d.documentElement();
    const DomNode a = r.firstChild();
    // The index counts references as children, so the assertion below guards the later lookups
    // too: if the entity were expanded in place, item 2 would no longer be q.
    const DomNode reference = r.childNodes().item(1);
    ASSERT_EQ(reference.nodeType(), DomNodeType::EntityReference);
    const DomNode q = r.childNodes().item(2);
    const DomNode b = a.childNodes().item(2);
    const struct
    {
        const char* name;
        DomNode node;
    } contexts[] = {
        {"document", d},
        {"root", r},
        {"a", a},
        {"q", q},
        {"text t1", a.firstChild()},
        {"attribute k", b.toElement().getAttributeNode("k")},
        {"entity reference", reference},
    };
    const char* const expressions[] = {
        "/",
        ".",
        "..",
        "/r",
        "/r/a",
        "/*",
        "//x",
        "//text()",
        "/r/a/text()[2]",
        "/r/*[2]",
        "//node()",
        "node()",
        "*",
        "text()",
        "//*[.='t1t2']",
        "//a[string(.)='']",
        "id('one')",
        "id('inner')",
        "//b/..",
        "//@k",
        "//@*",
        "//namespace::*",
        "//p:w/namespace::*",
        "following-sibling::node()",
        "preceding-sibling::node()",
        "following::node()",
        "preceding::node()",
        "ancestor::*",
        "ancestor-or-self::node()",
        "descendant-or-self::node()",
        "/descendant::*[last()]",
        "//comment()",
        "//processing-instruction()",
        "//a[2]",
        "self::node()",
        "//*[last()]",
        "(//node())[3]",
        "//z/preceding::node()[1]",
        "count(//node())",
        "//[",
        "a | q | //z",
    };
    d.setProperty("SelectionNamespaces", "xmlns:p='urn:p'");
    for (const auto& c : contexts) {
        for (const char* e : expressions) {
            SCOPED_TRACE(std::string(c.name) + ": " + e);
            const Answer expected = OnACopy(c.node, QString::fromUtf8(e));
            const Answer found = InPlace(c.node, QString::fromUtf8(e));
            EXPECT_EQ(found.failed, expected.failed);
            EXPECT_EQ(Describe(found.nodes), Describe(expected.nodes));
            // Different nodes can print alike, so the nodes themselves are compared as well.
            EXPECT_EQ(found.nodes, expected.nodes);
        }
    }
}

TEST(SubtreeSelection, XslPatternsAnswerAsACopyToo)
{
    DomDocument d = DomDocument::create();
    ASSERT_TRUE(d.loadXML(kFixture));
    d.setProperty("SelectionLanguage", "XSLPattern");
    const char* const patterns[] = {
        "//x",   "/r/a/textnode()[1]", "/r/a/text()", "//a[text()='t1t2']", "//*[value()='t1t2']", "/r/q/*[end()]",
        "//a[0]"};
    for (const char* e : patterns) {
        SCOPED_TRACE(e);
        const Answer expected = OnACopy(d, QString::fromUtf8(e));
        const Answer found = InPlace(d, QString::fromUtf8(e));
        EXPECT_EQ(found.failed, expected.failed);
        EXPECT_EQ(found.nodes, expected.nodes)
            << Describe(found.nodes).toStdString() << " vs " << Describe(expected.nodes).toStdString();
    }
}

TEST(SubtreeSelection, LeavesTheTreeAsItWas)
{
    DomDocument d = DomDocument::create();
    ASSERT_TRUE(d.loadXML(kFixture));
    const QString before = d.xml();
    const quint64 stamp = d.modificationStamp();
    // The result must not be empty, or the checks below would pass on a selection that did no
    // work. The stamp can show a change that was made and undone, which the text alone would miss.
    EXPECT_FALSE(xpath::selectInSubtreeWithoutReferences(d, "/r/q/z", true).isEmpty());
    EXPECT_EQ(d.modificationStamp(), stamp);
    EXPECT_EQ(d.xml(), before);
}
