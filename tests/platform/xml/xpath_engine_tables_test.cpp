// The expression tables on libxml2's tree through the evaluator (no DOM involved), plus the
// parser's error positions.

#include "xpath_libxml_model.h"
#include "xpath_tables.h"
#include "xslpattern_tables.h"

#include "platform/xml/xpath/parser.h"
#include "platform/xml/xpath/xslpattern.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>

using namespace qrx::xml::xpath;
using namespace qrx::xml::xpath::test;

namespace {

// Checks the shared expression tables directly against the parsers and the evaluator, using
// libxml2's tree as the data. The fixture parses the examples document for each test, finds a
// row's context node by evaluating its path from the document, runs the row's expression from
// there and turns the nodes into labels for comparison. The tests of error reporting need no tree,
// so they stand outside the fixture and call the parsers alone.
class EngineTables : public ::testing::Test
{
protected:
    // A fatal failure here makes the test framework skip the test body, so the tests can rely on
    // doc being set. TearDown still runs, and xmlFreeDoc accepts null.
    void SetUp() override
    {
        const char* text = examplesDocument();
        doc = xmlReadMemory(text, int(strlen(text)), "examples.xml", nullptr, 0);
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override { xmlFreeDoc(doc); }

    // The returned pointers refer to nodes owned by doc; they must not be freed and are invalid
    // after TearDown.
    std::vector<xmlNode*> run(const Query& q, xmlNode* context)
    {
        XPathEvaluator<LibxmlModel> ev(model, q);
        return ev.select(context);
    }
    // Gives the first node the path selects, or null if there is none, which callers check before
    // using it.
    xmlNode* contextOf(const char* path)
    {
        const auto nodes = run(XPathParser::parse(QString::fromUtf8(path)), reinterpret_cast<xmlNode*>(doc));
        return nodes.empty() ? nullptr : nodes.front();
    }
    // Follows the same labelling as the DOM version of these tests, so one expected string in the
    // tables serves both.
    QString labels(const std::vector<xmlNode*>& nodes)
    {
        QStringList out;
        for (xmlNode* n : nodes) {
            switch (model.kind(n)) {
            case NodeKind::Root:
                out << QStringLiteral("/");
                break;
            case NodeKind::Attribute:
                out << u'@' + model.qualifiedName(n);
                break;
            case NodeKind::Element: {
                // xmlGetProp hands over an allocated string that the caller must release with
                // xmlFree.
                xmlChar* v = xmlGetProp(n, BAD_CAST "n");
                out << LibxmlModel::qs(v);
                xmlFree(v);
                break;
            }
            default:
                out << u'\'' + model.stringValue(n) + u'\'';
                break;
            }
        }
        return out.join(u' ');
    }

    xmlDoc* doc = nullptr;
    LibxmlModel model;
};

} // namespace

TEST_F(EngineTables, RecommendationExamples)
{
    for (const SelectRow& r : kRecommendationExamples) {
        xmlNode* c = contextOf(r.context);
        ASSERT_NE(c, nullptr) << r.context;
        EXPECT_EQ(labels(run(XPathParser::parse(QString::fromUtf8(r.expr)), c)), QString::fromUtf8(r.expected))
            << "context " << r.context << ", expression " << r.expr;
    }
}

TEST_F(EngineTables, ValueRules)
{
    for (const ValueRow& r : kValueRules) {
        const Query q = XPathParser::parse(QString::fromUtf8(r.expr));
        XPathEvaluator<LibxmlModel> ev(model, q);
        // Every result is converted with toString, so numbers, booleans and strings can share one
        // text column. The context is always the document.
        EXPECT_EQ(ev.toString(ev.evaluate(reinterpret_cast<xmlNode*>(doc))), QString::fromUtf8(r.expected)) << r.expr;
    }
}

TEST_F(EngineTables, XslPatternsSelectWhatTheirXPathEquivalentsSelect)
{
    for (const PatternRow& r : kXslPatterns) {
        xmlNode* c = contextOf(r.context);
        ASSERT_NE(c, nullptr) << r.context;
        const auto expected = run(XPathParser::parse(QString::fromUtf8(r.xpath)), c);
        // If both sides selected nothing, the comparison below would pass without proving
        // anything.
        EXPECT_FALSE(expected.empty()) << "a row should select something: " << r.xpath;
        try {
            EXPECT_EQ(labels(run(XslPatternParser::parse(QString::fromUtf8(r.pattern)), c)), labels(expected))
                << "pattern " << r.pattern;
        } catch (const XPathError& e) {
            ADD_FAILURE() << r.pattern << ": " << e.description().toStdString();
        }
    }
}

TEST(XPathParserErrors, SyntaxErrorsNameTheirPosition)
{
    // Binds q so that rows using this prefix are judged on their syntax and not on a missing
    // binding.
    const NamespaceMap ns{{QStringLiteral("q"), QStringLiteral("urn:q")}};
    for (const ErrorRow& r : kSyntaxErrors) {
        try {
            XPathParser::parse(QString::fromUtf8(r.expr), ns);
            ADD_FAILURE() << "accepted: " << r.expr;
        } catch (const XPathError& e) {
            // The exception carries a position counted from 0, while its text counts from 1:
            // position 4 must appear as "position 5".
            EXPECT_EQ(e.position(), r.position) << r.expr << ": " << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("position %1").arg(r.position + 1)))
                << e.description().toStdString();
        }
    }
}

TEST(XslPatternParserErrors, UnsupportedConstructsAreNamed)
{
    for (const UnsupportedRow& r : kXslUnsupported) {
        try {
            XslPatternParser::parse(QString::fromUtf8(r.pattern));
            ADD_FAILURE() << "accepted: " << r.pattern;
        } catch (const XPathError& e) {
            // The message is compared as a whole, so nothing may follow the construct's name. The
            // DOM test checks only how the description starts.
            EXPECT_EQ(e.message(),
                      QStringLiteral("XSL Pattern construct not supported: %1").arg(QString::fromUtf8(r.construct)))
                << r.pattern;
        }
    }
}
