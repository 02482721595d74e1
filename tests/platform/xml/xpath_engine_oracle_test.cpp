// The evaluator on libxml2's own tree against libxml2's XPath on the same nodes: node sets must
// hold the same nodes in the same order, other results the same value.

#include "xpath_generator.h"
#include "xpath_libxml_model.h"

#include "platform/xml/xpath/parser.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <cmath>
#include <memory>

using namespace qrx::xml::xpath;
using namespace qrx::xml::xpath::test;

namespace {

// Evaluates each generated expression twice from the same context node, once with XPathEvaluator
// over LibxmlModel and once with xmlXPathEvalExpression. Both sides return pointers into one tree,
// so node sets are compared by address and no mapping between trees is needed. compareOne judges a
// single pair of context and expression, and the test gathers its messages over many seeds. The
// document must outlive the contexts and results, which only borrow its nodes.
struct DocDeleter
{
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocDeleter>;

// Returns null when the text is not well formed, which the test checks. XML_PARSE_NONET forbids
// network access. Entity references and CDATA sections stay separate nodes because no option to
// replace or merge them is given.
DocPtr parse(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return DocPtr(xmlReadMemory(utf8.constData(), int(utf8.size()), "gen.xml", nullptr, XML_PARSE_NONET));
}

// Has to match the prefixes registered with libxml2 in compareOne; otherwise the two sides would
// resolve names differently.
const NamespaceMap& testNamespaces()
{
    static const NamespaceMap ns{{QStringLiteral("p"), QStringLiteral("urn:p")},
                                 {QStringLiteral("q"), QStringLiteral("urn:q")}};
    return ns;
}

// Serves the failure message only. Name and line number need not be unique, while the comparison
// itself uses the pointers.
QString describe(const LibxmlModel& m, const std::vector<xmlNode*>& nodes)
{
    QStringList out;
    for (xmlNode* n : nodes)
        out << QStringLiteral("%1@%2").arg(m.domNodeName(n)).arg(xmlGetLineNo(n));
    return out.join(u' ');
}

// Returns an empty string when both agree, else what differs.
QString compareOne(xmlDoc* doc, xmlNode* context, const QString& expr)
{
    LibxmlModel model;
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
    xmlXPathRegisterNs(ctx, BAD_CAST "p", BAD_CAST "urn:p");
    xmlXPathRegisterNs(ctx, BAD_CAST "q", BAD_CAST "urn:q");
    ctx->node = context;
    // The temporary byte array lives until the end of this statement, so its pointer is valid
    // throughout the call. The result is null when libxml2 rejects the expression or fails to
    // evaluate it.
    xmlXPathObjectPtr theirs = xmlXPathEvalExpression(BAD_CAST expr.toUtf8().constData(), ctx);
    QString diff;
    try {
        const Query q = XPathParser::parse(expr, testNamespaces());
        XPathEvaluator<LibxmlModel> ev(model, q);
        auto ours = ev.evaluate(context);
        // Comes first because the branches below read through the pointer.
        if (!theirs) {
            diff = QStringLiteral("libxml2 failed, we gave a result");
        } else if (theirs->type == XPATH_NODESET) {
            std::vector<xmlNode*> t;
            // libxml2 may represent an empty node set by a null nodesetval, which then compares as
            // an empty vector.
            if (theirs->nodesetval)
                for (int i = 0; i < theirs->nodesetval->nodeNr; ++i)
                    t.push_back(theirs->nodesetval->nodeTab[i]);
            if (ours.type != ValueType::NodeSet)
                diff = QStringLiteral("expected a node set");
            else if (ours.nodes != t)
                diff = QStringLiteral("nodes differ: ours [%1] theirs [%2]")
                           .arg(describe(model, ours.nodes), describe(model, t));
        } else if (theirs->type == XPATH_NUMBER) {
            const double o = ev.toNumber(ours);
            // NaN is not equal to itself, so two NaN results need their own test to count as
            // agreement. Zero and negative zero compare equal here.
            if (ours.type != ValueType::Number
                || !(o == theirs->floatval || (std::isnan(o) && std::isnan(theirs->floatval))))
                diff = QStringLiteral("number: ours %1 theirs %2").arg(ev.toString(ours)).arg(theirs->floatval);
        } else if (theirs->type == XPATH_BOOLEAN) {
            if (ours.type != ValueType::Boolean || ours.b != bool(theirs->boolval))
                diff = QStringLiteral("boolean: ours %1 theirs %2").arg(ev.toString(ours)).arg(theirs->boolval);
        } else if (theirs->type == XPATH_STRING) {
            const QString t = QString::fromUtf8(reinterpret_cast<const char*>(theirs->stringval));
            if (ours.type != ValueType::String || ours.s != t)
                diff = QStringLiteral("string: ours \"%1\" theirs \"%2\"").arg(ev.toString(ours), t);
        }
    } catch (const XPathError& e) {
        // Parsing and evaluation share the try block, so refusing an expression at either stage
        // counts as agreement if libxml2 failed too.
        if (theirs)
            diff = QStringLiteral("we failed (%1), libxml2 did not").arg(e.description());
    }
    // Reached after a result and after an XPathError alike. xmlXPathFreeObject accepts the null of
    // a failed evaluation.
    xmlXPathFreeObject(theirs);
    xmlXPathFreeContext(ctx);
    return diff;
}

void quiet(void*, const char*, ...) { }

} // namespace

TEST(XPathEngineOracle, GeneratedExpressionsMatchLibxml2OnItsOwnTree)
{
    // An expression that both sides reject is a valid outcome, so libxml2's messages are
    // discarded. A structured handler would take precedence over the generic one, hence it is
    // cleared.
    xmlSetGenericErrorFunc(nullptr, quiet);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    QStringList failures;
    int compared = 0;
    // With 100 expressions per seed and 2 to 5 contexts each, this makes between 40,000 and
    // 100,000 comparisons.
    for (unsigned seed = 1; seed <= 200; ++seed) {
        XPathGenerator gen(seed);
        const QString text = gen.document();
        DocPtr doc = parse(text);
        ASSERT_TRUE(doc) << text.toStdString();
        // contexts: the document, its element, and a few nodes deeper down
        std::vector<xmlNode*> contexts{reinterpret_cast<xmlNode*>(doc.get()), xmlDocGetRootElement(doc.get())};
        // Adds up to three children of the root element to the two contexts already there. An
        // empty root element adds none.
        for (xmlNode* n = xmlDocGetRootElement(doc.get())->children; n && contexts.size() < 5; n = n->next)
            contexts.push_back(n);
        for (int i = 0; i < 100; ++i) {
            const QString expr = gen.expression();
            for (xmlNode* c : contexts) {
                ++compared;
                const QString d = compareOne(doc.get(), c, expr);
                // The report stops growing at 15 entries, but the comparisons go on.
                if (!d.isEmpty() && failures.size() < 15)
                    failures << QStringLiteral("seed %1, context %2, %3\n    %4")
                                    .arg(seed)
                                    .arg(LibxmlModel().domNodeName(c), expr, d);
            }
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}
