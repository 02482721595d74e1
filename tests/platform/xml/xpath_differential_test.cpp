// The native engine against libxml2's XPath on a mirror of the same tree, on generated documents
// with mixed content, namespaces, CDATA, comments, processing instructions, attributes and entity
// references. Node sets must hold the same nodes in the same order; other results the same value.
// Differences that remain are libxml2 faults the generator and the contexts steer around (see
// xpath_generator.h): an attribute's following axis, "x//.", number('-'), and preceding axes
// that miss the first top-level node.

#include "xpath_generator.h"

#include "platform/xml/DomDocument.h"
#include "platform/xml/DomElement.h"
#include "platform/xml/DomNodeList.h"
#include "platform/xml/xpath/domnodemodel.h"
#include "platform/xml/xpath/engine.h"
#include "platform/xml/xpath/native.h"
#include "platform/xml/xpath/parser.h"

#include <gtest/gtest.h>

using namespace qrx::xml;
using namespace qrx::xml::xpath;
using namespace qrx::xml::xpath::test;

namespace {

const NamespaceBindings& bindings()
{
    static const NamespaceBindings b{{QStringLiteral("p"), QStringLiteral("urn:p")},
                                     {QStringLiteral("q"), QStringLiteral("urn:q")}};
    return b;
}

QString quoted(const QString& s)
{
    if (!s.contains(u'\''))
        return u'\'' + s + u'\'';
    if (!s.contains(u'"'))
        return u'"' + s + u'"';
    return QStringLiteral("concat('%1', \"'\", '%2')")
        .arg(s.section(u'\'', 0, 0), s.section(u'\'', 1)); // never generated
}

QString label(const DomNode& n)
{
    return n.nodeName() + u'#' + QString::number(n.identity());
}

QString labels(const QList<DomNode>& l)
{
    QStringList out;
    for (const DomNode& n : l)
        out << label(n);
    return out.join(u' ');
}

// Empty when both engines agree.
QString compareOne(const DomNode& context, const QString& expr)
{
    NamespaceMap ns;
    for (const auto& b : bindings())
        ns.insert(b.prefix, b.uri);
    Query q;
    try {
        q = XPathParser::parse(expr, ns);
    } catch (const XPathError&) {
        try {
            selectWithMirror(context, expr, bindings());
            return QStringLiteral("we refused it, libxml2 did not");
        } catch (const DomError&) {
            return {};
        }
    }
    DomNodeModel model;
    XPathEvaluator<DomNodeModel> ev(model, q);
    const ValueType type = q.root->type();
    if (type == ValueType::NodeSet) {
        QList<DomNode> ours, theirs;
        QString oursError, theirsError;
        try {
            ours = selectNative(context, expr, Language::XPath, bindings());
        } catch (const DomError& e) {
            oursError = e.description();
        }
        try {
            theirs = selectWithMirror(context, expr, bindings());
        } catch (const DomError& e) {
            theirsError = e.description();
        }
        if (oursError.isEmpty() != theirsError.isEmpty())
            return QStringLiteral("errors differ: ours \"%1\" theirs \"%2\"").arg(oursError, theirsError);
        if (ours != theirs)
            return QStringLiteral("nodes differ:\n      ours   %1\n      theirs %2").arg(labels(ours), labels(theirs));
        return {};
    }
    // A scalar: our value, confirmed by libxml2 through a predicate on the context.
    QString value;
    try {
        value = ev.toString(ev.evaluate(DomNodeModel::fromImpl(context.impl())));
    } catch (const XPathError& e) {
        return QStringLiteral("we failed to evaluate: %1").arg(e.description());
    }
    const QString probe = QStringLiteral("self::node()[string(%1) = %2]").arg(expr, quoted(value));
    try {
        const QList<DomNode> r = selectWithMirror(context, probe, bindings());
        if (r.size() != 1)
            return QStringLiteral("value differs: ours \"%1\"").arg(value);
    } catch (const DomError& e) {
        return QStringLiteral("libxml2 failed: %1").arg(e.description());
    }
    return {};
}

} // namespace

TEST(XPathDifferential, NativeAndMirrorAgreeOnGeneratedDocumentsAndExpressions)
{
    GeneratorOptions options;
    options.entityReferences = true;
    options.trailingComment = false;
    QStringList failures;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        XPathGenerator gen(seed * 7919u, options);
        const QString text = gen.document();
        DomDocument doc = DomDocument::create();
        doc.setPreserveWhiteSpace(seed % 2 == 0);
        ASSERT_TRUE(doc.loadXML(text)) << text.toStdString() << "\n" << doc.parseError().reason.toStdString();
        QList<DomNode> contexts{doc, doc.documentElement()};
        const QList<DomNode> all = selectNative(doc, QStringLiteral("//node() | //@*"), Language::XPath, {});
        for (qsizetype i = 3; i < all.size() && contexts.size() < 6; i += 5)
            contexts.append(all[i]);
        for (int i = 0; i < 60; ++i) {
            const QString expr = gen.expression();
            for (const DomNode& c : contexts) {
                // libxml2 leaves the owner's descendants out of an attribute's following axis
                if (c.nodeType() == DomNodeType::Attribute && expr.contains(QStringLiteral("following::")))
                    continue;
                const QString d = compareOne(c, expr);
                if (!d.isEmpty() && failures.size() < 12)
                    failures << QStringLiteral("seed %1, context %2, %3\n    %4\n    %5")
                                    .arg(seed)
                                    .arg(label(c), expr, d, seed < 3 ? text : QString());
            }
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}

// A detached copy stands under a synthetic root: "/" reaches its top node, and both engines
// select the same nodes from it.
TEST(XPathDifferential, DetachedCopiesBehaveAsIfUnderADocument)
{
    XPathGenerator gen(99);
    DomDocument doc = DomDocument::create();
    ASSERT_TRUE(doc.loadXML(gen.document()));
    const DomNode copy = doc.documentElement().cloneNode(true);
    const DomNode inner = selectNative(copy, QStringLiteral("(.//*)[2]"), Language::XPath, {}).value(0);
    ASSERT_FALSE(inner.isNull());
    EXPECT_EQ(selectNative(inner, QStringLiteral("/*"), Language::XPath, {}), QList<DomNode>{copy});
    EXPECT_TRUE(selectNative(inner, QStringLiteral("/"), Language::XPath, {}).isEmpty())
        << "the synthetic root has no node to hand out";
    for (const char* e : {"/*", "//*[@id]", "//text()", "ancestor::node()", "/descendant::*[3]", "//@*/.."}) {
        EXPECT_EQ(labels(selectNative(inner, QString::fromUtf8(e), Language::XPath, bindings())),
                  labels(selectWithMirror(inner, QString::fromUtf8(e), bindings())))
            << e;
    }
}

// Shapes whose answers are built in document order without a sort: a descendant step followed
// by a child step, "//" before positional predicates, and sibling or parent steps from many
// contexts. Nested matches, entity
// references and every node of the tree as the context.
TEST(XPathDifferential, DescendantChildAndSiblingStepsAgreeFromEveryContext)
{
    DomDocument doc = DomDocument::create();
    ASSERT_TRUE(
        doc.loadXML(QStringLiteral("<!DOCTYPE r [<!ENTITY e \"<a x='3'>t4<a>t5</a></a>\">]>"
                                   "<r x='0'><a x='1'>t1<a>t2<b/></a>&e;<b x='2'>t3</b></a><a>t6</a>&e;<b/></r>")));
    const char* const expressions[] = {
        "descendant::*[@x]/text()",
        "descendant::a/a",
        "descendant-or-self::a[@x]/*",
        "//a[a]/text()",
        "//*[@x]/a[@x]",
        "descendant::a[not(@x)]/text()",
        ".//a/b",
        "//a/preceding-sibling::*[1]",
        "//text()/following-sibling::*[1]",
        "//a/ancestor::*",
        "(//b | //a)/..",
        "//b | //a[@x]",
        "//a[1]",
        "//*[2]/text()",
        "//a[last()][@x]",
        ".//node()[position() > 1][1]",
    };
    const QList<DomNode> contexts = selectNative(doc, QStringLiteral("//node() | //@* | /"), Language::XPath, {});
    for (const char* e : expressions)
        for (const DomNode& c : contexts) {
            const QString d = compareOne(c, QString::fromUtf8(e));
            EXPECT_TRUE(d.isEmpty()) << e << " from " << label(c).toStdString() << ": " << d.toStdString();
        }
}
