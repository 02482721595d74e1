/*
 * Converts light LasNode trees to DOM nodes through a factory and compares the markup that
 * results. The helpers node, attrs and with build a tree, CreateDomNode walks it and asks the
 * DomFactory double for each DOM node, and markup turns the answer into a string. The double can
 * refuse a kind of node, which shows where a refusal costs one child and where it costs the whole
 * result. Its log shows with which name and namespace an element was requested.
 */
#include "prolog/LasDomFactory.h"
#include "prolog/LasNode.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace qrx::prolog;
using namespace qrx::xml;

namespace {

// Factories straight on one DOM document, as the toolkit's scratch document; a
// factory named in `refuse` answers no node, and every call is logged.
class DomFactory : public LasDomFactory
{
public:
    DomDocument scratch = DomDocument::create();
    QStringList refuse;
    QStringList log;
    // The text factory answers a whole document, which no element can hold.
    bool textAsDocument = false;

    // A null element stands for refusal, whether it comes from the refuse list or from a DomError,
    // so the converter sees one kind of failure. With an empty namespace the log line keeps both
    // spaces around it, as in "element a  out".
    DomElement CreateElement(const QString& name, const QString& ns, bool inNs) override
    {
        log << QStringLiteral("element %1 %2 %3").arg(name, ns, inNs ? u"in" : u"out");
        if (refuse.contains(u"element"))
            return {};
        try {
            return inNs ? scratch.createNode(DomNodeType::Element, name, ns).toElement() : scratch.createElement(name);
        } catch (const DomError&) {
            return {};
        }
    }
    bool SetAttribute(DomElement e, const QString& name, const QString& value) override
    {
        log << QStringLiteral("attribute %1").arg(name);
        try {
            e.setAttribute(name, value);
            return true;
        } catch (const DomError&) {
            return false;
        }
    }
    // Shared body of the factories that answer a bool. The node is built inside f, so a DomError
    // raised while building becomes false here, and the caller's node is assigned only on success.
    // An error raised later, when the node is appended somewhere, lies outside this try and is not
    // caught.
    template <class F>
    bool make(const char* what, DomNode& node, F f)
    {
        log << QString::fromLatin1(what);
        if (refuse.contains(QString::fromLatin1(what)))
            return false;
        try {
            node = f();
            return true;
        } catch (const DomError&) {
            return false;
        }
    }
    bool CreateTextNode(const QString& t, DomNode& n) override
    {
        if (textAsDocument)
            return make("text", n, [] { return DomNode(DomDocument::create()); });
        return make("text", n, [&] { return DomNode(scratch.createTextNode(t)); });
    }
    bool CreateCDataSection(const QString& t, DomNode& n) override
    {
        return make("cdata", n, [&] { return DomNode(scratch.createCDATASection(t)); });
    }
    bool CreateEntityReference(const QString& name, DomNode& n) override
    {
        return make("entity-reference", n, [&] { return DomNode(scratch.createEntityReference(name)); });
    }
    bool CreateProcessingInstruction(const QString& target, const QString& data, DomNode& n) override
    {
        return make("pi", n, [&] { return DomNode(scratch.createProcessingInstruction(target, data)); });
    }
    // The text comes in by reference and is amended before the node is made, so the caller sees
    // the repaired wording too: "a--b" becomes "a- -b", since a comment may not contain a double
    // hyphen.
    bool CreateComment(QString& text, DomNode& n, bool repair) override
    {
        if (repair)
            text.replace(QStringLiteral("--"), QStringLiteral("- -"));
        return make("comment", n, [&] { return DomNode(scratch.createComment(text)); });
    }
    DomDocument CreateDomDocument(bool, bool, bool) override
    {
        log << QStringLiteral("document");
        return refuse.contains(u"document") ? DomDocument() : DomDocument::create();
    }
    DomNode CreateDocumentFragment() override
    {
        log << QStringLiteral("fragment");
        return refuse.contains(u"fragment") ? DomNode() : DomNode(scratch.createDocumentFragment());
    }
};

// The type is a DOM node type number, such as 1 for an element, 3 for text, 9 for a document and
// 11 for a fragment. An empty name is not set at all, while the value is set even when empty.
LasNodePtr node(int type, const char* name = "", const char* value = "")
{
    auto n = std::make_shared<LasNode>();
    n->nodeType = type;
    if (*name)
        n->LetNodeName(QString::fromUtf8(name));
    n->LetNodeValue(QString::fromUtf8(value));
    return n;
}

LasNodePtr with(LasNodePtr parent, std::initializer_list<LasNodePtr> children)
{
    for (const LasNodePtr& c : children)
        parent->AppendChild(c);
    return parent;
}

// Attributes are added in list order, which the expected markup relies on. The element must
// already have its name, because a namespace declaration takes effect only if it matches the
// element's prefix.
LasNodePtr attrs(LasNodePtr element, std::initializer_list<std::pair<const char*, const char*>> list)
{
    for (const auto& [name, value] : list)
        EXPECT_TRUE(element->SetAttribute(QString::fromUtf8(name), QString::fromUtf8(value)));
    return element;
}

// Keeps apart results that would otherwise look alike: a null node gives "(none)", an empty
// document gives "", and a fragment is put in brackets, so that [<a/>] differs from a plain <a/>.
QString markup(const DomNode& n)
{
    if (n.isNull())
        return QStringLiteral("(none)");
    // A document's own text puts line breaks between its top-level nodes.
    const bool fragment = n.nodeType() == DomNodeType::DocumentFragment;
    if (fragment || n.nodeType() == DomNodeType::Document) {
        QString out;
        for (DomNode c = n.firstChild(); !c.isNull(); c = c.nextSibling())
            out += c.xml();
        return fragment ? QStringLiteral("[") + out + QStringLiteral("]") : out;
    }
    return n.xml().trimmed();
}

TEST(LasNodeDom, LightTreesBecomeTheirDomNodes)
{
    struct Case
    {
        const char* what;
        LasNodePtr tree;
        const char* xml;
    };
    // Text is escaped by the DOM on output, so "t&" is expected as "t&amp;", while CDATA keeps its
    // "c<" as it is. The last four rows are node types that have no conversion and yield a null
    // node rather than an error.
    const Case cases[] = {
        {"empty element", node(1, "a"), "<a/>"},
        {"attributes in list order", attrs(node(1, "a"), {{"z", "1"}, {"b", "x<y"}}), "<a z=\"1\" b=\"x&lt;y\"/>"},
        {"text, CDATA, comment, PI and entity reference children",
         with(node(1, "a"),
              {node(3, "", "t&"), node(4, "", "c<"), node(8, "", "note"), node(7, "pi", "data"), node(5, "amp")}),
         "<a>t&amp;<![CDATA[c<]]><!--note--><?pi data?>&amp;</a>"},
        {"nested elements", with(node(1, "a"), {with(node(1, "b"), {node(3, "", "1")}), node(1, "c")}),
         "<a><b>1</b><c/></a>"},
        {"default namespace from xmlns", attrs(node(1, "html"), {{"xmlns", "http://www.w3.org/1999/xhtml"}}),
         "<html xmlns=\"http://www.w3.org/1999/xhtml\"/>"},
        {"prefixed namespace from xmlns:x", attrs(node(1, "x:a"), {{"xmlns:x", "urn:x"}, {"x:b", "1"}}),
         "<x:a xmlns:x=\"urn:x\" x:b=\"1\"/>"},
        {"fragment keeps its children in order", with(node(11), {node(1, "a"), node(3, "", "t"), node(1, "b")}),
         "[<a/>t<b/>]"},
        {"document", with(node(9), {node(8, "", "c"), node(1, "root")}), "<!--c--><root/>"},
        {"empty document", node(9), ""},
        {"attribute node", node(2, "a", "v"), "(none)"},
        {"entity", node(6, "e"), "(none)"},
        {"document type", node(10, "d"), "(none)"},
        {"notation", node(12, "n"), "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DomFactory f;
        EXPECT_EQ(markup(c.tree->CreateDomNode(f)), QString::fromUtf8(c.xml));
    }
}

TEST(LasNodeDom, AnElementWithANamespaceIsMadeInIt)
{
    DomFactory f;
    LasNodePtr e = node(1, "x:a");
    ASSERT_TRUE(e->SetAttribute(QStringLiteral("xmlns:x"), QStringLiteral("urn:x")));
    const DomNode made = e->CreateDomNode(f);
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(made.namespaceURI(), QStringLiteral("urn:x"));
    // The element call comes first in the log, ahead of its attributes, so the namespace has to be
    // known from the light node before the xmlns:x attribute is copied.
    EXPECT_EQ(f.log.first(), QStringLiteral("element x:a urn:x in"));

    DomFactory g;
    EXPECT_TRUE(node(1, "a")->CreateDomNode(g).namespaceURI().isEmpty());
    EXPECT_EQ(g.log.first(), QStringLiteral("element a  out"));
}

TEST(LasNodeDom, RefusedFactoriesGiveNoNodeOrAreSkipped)
{
    struct Case
    {
        const char* refuse;
        LasNodePtr tree;
        const char* xml;
    };
    // A refused node that is the root of the conversion gives no node at all, even if its children
    // could be made. A refused child is left out and its siblings still come, so <a> with a
    // refused text and <b/> gives <a><b/></a>.
    const Case cases[] = {
        {"element", with(node(1, "a"), {node(3, "", "t")}), "(none)"},
        {"text", with(node(1, "a"), {node(3, "", "t"), node(1, "b")}), "<a><b/></a>"},
        {"comment", with(node(1, "a"), {node(8, "", "c"), node(3, "", "t")}), "<a>t</a>"},
        {"pi", node(7, "p", "d"), "(none)"},
        {"cdata", node(4, "", "d"), "(none)"},
        {"entity-reference", node(5, "e"), "(none)"},
        {"document", with(node(9), {node(1, "a")}), "(none)"},
        {"fragment", with(node(11), {node(1, "a")}), "(none)"},
        {"text", with(node(11), {node(3, "", "t"), node(1, "b")}), "[<b/>]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refuse);
        DomFactory f;
        f.refuse << QString::fromLatin1(c.refuse);
        EXPECT_EQ(markup(c.tree->CreateDomNode(f)), QString::fromUtf8(c.xml));
    }
}

TEST(LasNodeDom, AChildTheDocumentRefusesIsSkippedButAnElementsRefusalReachesTheCaller)
{
    // A document takes one element only: the second is left out, the rest comes.
    DomFactory f;
    const LasNodePtr doc = with(node(9), {node(1, "a"), node(1, "b"), node(8, "", "after")});
    EXPECT_EQ(markup(doc->CreateDomNode(f)), QStringLiteral("<a/><!--after-->"));

    // A child node no element can hold: the element's append throws, and so does
    // the conversion; a fragment leaves that child out instead.
    DomFactory g;
    g.textAsDocument = true;
    // The text factory itself succeeds here, so nothing is refused; the error arises only when the
    // document node is appended to the element.
    EXPECT_THROW(with(node(1, "a"), {node(3, "", "t")})->CreateDomNode(g), DomError);
    EXPECT_EQ(markup(with(node(11), {node(3, "", "t"), node(1, "b")})->CreateDomNode(g)), QStringLiteral("[<b/>]"));
}

TEST(LasNodeDom, AMendedCommentIsKeptAsTheNodesValue)
{
    DomFactory f;
    // Conversion writes back to the light tree: the repaired text replaces the node's own value,
    // so the tree and the DOM agree afterwards.
    const LasNodePtr c = node(8, "", "a--b");
    const DomNode made = c->CreateDomNode(f);
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(c->NodeValue(), QStringLiteral("a- -b"));
    EXPECT_EQ(made.nodeValue(), QStringLiteral("a- -b"));
}

} // namespace
