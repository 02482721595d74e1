/*
 * Checks that a DOM node written down as a palette description, a small XML tree of node elements,
 * can be turned back into an equal node. The main path runs from parsed source through
 * DescribePaletteNode, text and loadXML to RebuildPaletteNode, and Difference then compares source
 * and result. Other tests fix which nodes ask for this format, which entries are skipped on
 * rebuilding, which xmlns attributes are dropped for a given parent, and that a tree 50000 levels
 * deep survives the trip. The fixture supplies the XmlTools object that makes both the documents
 * and the rebuilt nodes.
 */
#include "XmlToolsTestSupport.h"

#include <QList>
#include <QPair>

#include <algorithm>

namespace {

using namespace xmltools_test;

// Attributes as "{uri}prefix:name=value", sorted: a rebuild sets namespace
// declarations first, so only the set of attributes is kept, not its order.
QStringList AttributeSet(const DomNode& n)
{
    QStringList out;
    const DomNamedNodeMap map = n.attributes();
    // Difference calls this for text and comments too, so the loop counts on a length of 0 for
    // nodes that carry no attributes.
    for (int i = 0; i < map.length(); ++i) {
        const DomNode a = map.item(i);
        out << QLatin1Char('{') + a.namespaceURI() + QLatin1Char('}') + a.prefix() + QLatin1Char(':') + a.baseName()
                   + QLatin1Char('=') + a.nodeValue();
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Empty when the two trees have the same nodes with the same names, prefixes,
// namespace URIs, values and attributes; otherwise where they first differ.
QString Difference(const DomNode& a, const DomNode& b)
{
    // A work list instead of recursion, so comparing uses no call stack per level. Pairs are taken
    // from the end, so of several differing siblings the last one is reported.
    QList<QPair<DomNode, DomNode>> work{{a, b}};
    while (!work.isEmpty()) {
        const auto [x, y] = work.takeLast();
        // Below the top, pairs are queued while both children exist, so a null on one side can
        // come only from the arguments.
        if (x.isNull() != y.isNull())
            return QStringLiteral("missing node near ") + (x.isNull() ? y : x).nodeName();
        // A whole document is described as type 11 and comes back as a fragment, so its own type
        // and name are not compared, though its children are. The check looks at x alone, which is
        // why the source has to be passed first.
        const bool fragments = x.nodeType() == DomNodeType::DocumentFragment || x.nodeType() == DomNodeType::Document;
        if (!fragments
            && (x.nodeType() != y.nodeType() || x.nodeName() != y.nodeName() || x.prefix() != y.prefix()
                || x.namespaceURI() != y.namespaceURI() || x.nodeValue() != y.nodeValue()))
            return QStringLiteral("node %1 {%2} against %3 {%4}")
                .arg(x.nodeName(), x.namespaceURI(), y.nodeName(), y.namespaceURI());
        if (AttributeSet(x) != AttributeSet(y))
            return QStringLiteral("attributes of ") + x.nodeName() + QLatin1Char(' ')
                   + AttributeSet(x).join(QLatin1Char(' ')) + QStringLiteral(" against ")
                   + AttributeSet(y).join(QLatin1Char(' '));
        DomNode cx = x.firstChild(), cy = y.firstChild();
        for (; !cx.isNull() && !cy.isNull(); cx = cx.nextSibling(), cy = cy.nextSibling())
            work.append({cx, cy});
        // The loop ends with the shorter list; a node left over on either side means the counts
        // differ. This is noticed before the queued children are compared.
        if (!cx.isNull() || !cy.isNull())
            return QStringLiteral("child count of ") + x.nodeName();
    }
    return QString();
}

class PaletteDescriptionTest : public ::testing::Test
{
protected:
    XmlTools tools;
};

TEST_F(PaletteDescriptionTest, DescriptionRecordsNamesValuesAndNamespaces)
{
    const DomDocument doc = Parse(tools, QStringLiteral("<a:b xmlns:a='u1' c='1'><!--x--></a:b>"));
    const DomElement d = tools.DescribePaletteNode(doc.documentElement());
    // The type is the DOM node type number: 1 element, 2 attribute, 8 comment. The xmlns:a
    // declaration is recorded as an attribute like c, which is what lets a rebuild restore it in
    // place.
    EXPECT_EQ(
        d.xml(),
        QStringLiteral("<node type=\"1\" prefix=\"a\" name=\"b\" val=\"\" ns=\"u1\"><attributes>"
                       "<node type=\"2\" prefix=\"xmlns\" name=\"a\" val=\"u1\" ns=\"http://www.w3.org/2000/xmlns/\"/>"
                       "<node type=\"2\" prefix=\"\" name=\"c\" val=\"1\" ns=\"\"/></attributes>"
                       "<children><node type=\"8\" prefix=\"\" name=\"\" val=\"x\" ns=\"\"/></children></node>"));

    const DomDocument empty = Parse(tools, QStringLiteral("<p/>"));
    EXPECT_EQ(tools.DescribePaletteNode(empty.documentElement()).xml(),
              QStringLiteral("<node type=\"1\" prefix=\"\" name=\"p\" val=\"\" ns=\"\"/>"));
    // The document is recorded as type 11, a fragment, with no prefix, name, val or ns of its own.
    EXPECT_EQ(tools.DescribePaletteNode(empty).xml(),
              QStringLiteral("<node type=\"11\"><children><node type=\"1\" prefix=\"\" name=\"p\" val=\"\" ns=\"\"/>"
                             "</children></node>"));
}

// Described and rebuilt, a node comes back with the same prefixes and URIs,
// wherever its declarations stood.
TEST_F(PaletteDescriptionTest, RebuildGivesBackAnEqualNode)
{
    const struct
    {
        const char* source;
        const char* xpath; // "" for the whole document
    } cases[] = {
        {"<a:b xmlns:a='u1' c='1'><!--x--></a:b>", "/*"},
        {"<r xmlns='urn:d'><s t='1'><u/></s></r>", "/*"},
        {"<x:r xmlns:x='ux' xmlns:y='uy'><y:s y:at='v' x:at='w'><x:t xmlns:x='ux2'/></y:s></x:r>", "/*"},
        {"<x:r xmlns:x='ux' xmlns:y='uy'><y:s y:at='v' x:at='w'><x:t xmlns:x='ux2'/></y:s></x:r>", "/*/*"},
        {"<r xmlns:x='ux'><x:s/></r>", "/*/*"},
        {"<r xml:lang='en' xml:space='preserve'>t</r>", "/*"},
        {"<p:r xmlns:p='up'>a<![CDATA[<b>]]>c<?pi d?></p:r>", "/*"},
        {"<r xmlns:x='ux' x:y='1'/>", "/*/@*"},
        {"<?xml-stylesheet href='s.xsl'?><!--c--><d:r xmlns:d='ud'><d:e/></d:r>", ""},
        {"<?xml-stylesheet href='s.xsl'?><r/>", "/processing-instruction()"},
        {"<r xmlns='urn:a'><s xmlns=''><t/></s></r>", "/*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.xpath);
        const DomDocument doc = Parse(tools, QString::fromUtf8(c.source));
        // An empty xpath selects the document itself, as its first character is the terminating
        // zero.
        const DomNode node = *c.xpath ? doc.selectSingleNode(QString::fromLatin1(c.xpath)) : DomNode(doc);
        ASSERT_FALSE(node.isNull());
        const DomElement description = tools.DescribePaletteNode(node);
        ASSERT_FALSE(description.isNull());
        // Through text, as palette.xml keeps it.
        DomDocument stored = tools.CreateDomDocument(false, false, false);
        ASSERT_TRUE(stored.loadXML(description.xml()));
        const DomNode rebuilt = tools.RebuildPaletteNode(stored.documentElement());
        ASSERT_FALSE(rebuilt.isNull());
        EXPECT_EQ(Difference(node, rebuilt), QString());
    }
}

TEST_F(PaletteDescriptionTest, WhatNeedsDescriptions)
{
    // The rows ask for descriptions for a processing instruction whose target begins with xml in
    // either case, for a prefixed name or declaration, also further down the tree, and for a whole
    // document. A default namespace, a comment, a CDATA section or a target such as php does not
    // need one.
    const struct
    {
        const char* source;
        const char* xpath;
        bool needs;
    } rows[] = {
        {"<?xml-stylesheet href='a'?><r/>", "/processing-instruction()", true},
        {"<?XML-thing a?><r/>", "/processing-instruction()", true},
        {"<?php echo?><r/>", "/processing-instruction()", false},
        {"<a><b>t</b></a>", "/*", false},
        {"<a><b xmlns:x='ux' x:y='1'/></a>", "/*", true},
        {"<a><b><c><?xml-model href='m'?></c></b></a>", "/*", true},
        {"<a xmlns='urn:d'><b/></a>", "/*", false},
        {"<a><!--c--><![CDATA[d]]></a>", "/*/comment()", false},
        {"<x:a xmlns:x='ux'/>", "/*", true},
        {"<a xmlns:x='ux'/>", "/*", true},
        {"<r/>", "/", true},
    };
    for (const auto& r : rows) {
        const DomDocument doc = Parse(tools, QString::fromLatin1(r.source));
        const DomNode node = doc.selectSingleNode(QString::fromLatin1(r.xpath));
        ASSERT_FALSE(node.isNull()) << r.source;
        EXPECT_EQ(XmlTools::NeedsPaletteNodeFormat(node), r.needs) << r.source;
    }
    // An empty fragment needs the format just by being one, and a null node is answered with
    // false.
    EXPECT_TRUE(XmlTools::NeedsPaletteNodeFormat(tools.CreateDocumentFragment()));
    EXPECT_FALSE(XmlTools::NeedsPaletteNodeFormat(DomNode()));
}

TEST_F(PaletteDescriptionTest, RebuildSkipsWhatCannotBeBuilt)
{
    DomDocument item = tools.CreateDomDocument(false, false, false);
    // Of the attribute entries, x:y has a prefix but an empty ns, and xmlns:a stands last although
    // a:b and a:d use its prefix. Of the entries beside the element, type 10 is a document type, x
    // is no number and one has no type at all.
    ASSERT_TRUE(item.loadXML(QStringLiteral("<fragment>"
                                            "<node type='1' prefix='a' name='b' ns='u1'><attributes>"
                                            "<node type='2' prefix='x' name='y' val='1' ns=''/>"
                                            "<node type='2' prefix='' name='c' val='2' ns=''/>"
                                            "<node type='2' prefix='a' name='d' val='3' ns='u1'/>"
                                            "<node type='2' prefix='xmlns' name='a' val='u1'/>"
                                            "</attributes></node>"
                                            "<node type='10' name='r'/>"
                                            "<node type='x'/>"
                                            "<node/>"
                                            "<node type='3' val='t'/>"
                                            "</fragment>")));
    const DomNode fragment = tools.RebuildPaletteFragment(item.documentElement());
    // Five entries go in; the element and the text come out, and the three between them are
    // dropped without failing the rest.
    ASSERT_EQ(fragment.childNodes().length(), 2);
    const DomElement b = fragment.firstChild().toElement();
    // The attribute whose prefix has no namespace is left out; the
    // declaration came first, so the element keeps its prefix.
    EXPECT_EQ(b.xml(), QStringLiteral("<a:b xmlns:a=\"u1\" c=\"2\" a:d=\"3\"/>"));
    EXPECT_EQ(b.namespaceURI(), QStringLiteral("u1"));
    EXPECT_EQ(fragment.lastChild().nodeValue(), QStringLiteral("t"));
    EXPECT_TRUE(tools.RebuildPaletteNode(DomElement()).isNull());
}

TEST_F(PaletteDescriptionTest, RedundantDeclarationsGoOnlyWhereTheScopeHasThem)
{
    const DomDocument target =
        Parse(tools, QStringLiteral("<t xmlns:a='u1' xmlns:b='u2'><same/><other xmlns:a='u9'/></t>"));
    const DomNode same = target.documentElement().firstChild();
    const DomNode other = same.nextSibling();
    // Which declaration attributes each top-level element and a:b's child
    // still carry after the nodes were prepared for the parent.
    auto remaining = [&](const DomNode& parent) {
        // Parsed afresh on each call, because RemoveRedundantXmlns changes the nodes it is given.
        const DomDocument nodes = Parse(tools, QStringLiteral("<w><a:b xmlns:a='u1'><a:c xmlns:a='u1'/></a:b>"
                                                              "<b:e xmlns:b='u2' xmlns:a='u1'/><plain/></w>"));
        DomNode fragment = tools.CreateDocumentFragment();
        tools.AppendChildren(nodes.documentElement(), fragment, true);
        tools.RemoveRedundantXmlns(fragment, parent);
        QStringList out;
        QList<DomNode> elements{fragment.firstChild(), fragment.firstChild().firstChild(),
                                fragment.firstChild().nextSibling()};
        for (const DomNode& e : elements) {
            QStringList declarations;
            const DomNamedNodeMap map = e.attributes();
            for (int i = 0; i < map.length(); ++i)
                declarations << map.item(i).nodeName();
            out << e.nodeName() + QLatin1Char('[') + declarations.join(QLatin1Char(' ')) + QLatin1Char(']');
        }
        return out.join(QLatin1Char(' '));
    };
    // Only each top-level element's own prefix is looked at; deeper ones stay.
    EXPECT_EQ(remaining(same), QStringLiteral("a:b[] a:c[xmlns:a] b:e[xmlns:a]"));
    // Under other, a means u9, so a:b has to keep its xmlns:a for u1. b:e loses xmlns:b in both
    // places, since b is u2 there, but keeps xmlns:a even under same, where it says nothing new,
    // because its own prefix is b.
    EXPECT_EQ(remaining(other), QStringLiteral("a:b[xmlns:a] a:c[xmlns:a] b:e[xmlns:a]"));
}

// Copies of very deep trees neither overflow the stack nor lose a level.
TEST_F(PaletteDescriptionTest, DeepTreesAreDescribedAndRebuiltWithoutRecursion)
{
    DomDocument doc = tools.CreateDomDocument(false, false, false);
    const int depth = 50000;
    // Built from the bottom up: each level goes around a free subtree.
    DomNode inner = doc.createTextNode(QStringLiteral("bottom"));
    for (int i = 0; i < depth; ++i) {
        DomNode e = doc.createNode(DomNodeType::Element, QStringLiteral("p:e"), QStringLiteral("urn:p"));
        e.appendChild(inner);
        inner = e;
    }
    doc.appendChild(inner);
    ASSERT_TRUE(XmlTools::NeedsPaletteNodeFormat(doc.documentElement()));
    const DomElement description = tools.DescribePaletteNode(doc.documentElement());
    ASSERT_FALSE(description.isNull());
    // Unlike the round trip above, the description is handed on as a tree, without a pass through
    // text and the parser.
    const DomNode rebuilt = tools.RebuildPaletteNode(description);
    ASSERT_FALSE(rebuilt.isNull());
    int levels = 0;
    DomNode n = rebuilt;
    // Walks down the first children until a node that is no element; with nothing lost, that is
    // the text bottom after 50000 steps.
    for (; n.nodeType() == DomNodeType::Element; n = n.firstChild()) {
        ASSERT_EQ(n.namespaceURI(), QStringLiteral("urn:p"));
        ++levels;
    }
    EXPECT_EQ(levels, depth);
    EXPECT_EQ(n.nodeValue(), QStringLiteral("bottom"));
}

} // namespace
