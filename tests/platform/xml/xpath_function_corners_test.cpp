// The core function library at its edges: the empty string (written, or coming from a node
// without a namespace, an empty node set or a failed search) and numbers that are NaN,
// infinite, negative zero or halfway. Each expected value follows the XPath 1.0 definition
// quoted beside its rows; the table runs on our own tree and on libxml2's.

#include "xpath_libxml_model.h"

#include "platform/xml/DomDocument.h"
#include "platform/xml/xpath/domnodemodel.h"
#include "platform/xml/xpath/parser.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>

using namespace qrx::xml;
using namespace qrx::xml::xpath;

namespace {

// r has no namespace and no xml:lang; its children cover the other cases.
const char* const kDocument = "<r><e/><t>abc</t><s xml:lang='en-GB'><u/></s><n xml:lang=''/>"
                              "<d xml:lang='-x'/><p:q xmlns:p='urn:p'/></r>";

struct Row
{
    const char* context; // a path from the document
    const char* expr;
    const char* expected; // the result converted with string()
};

const Row kRows[] = {
    // string(): "an empty node-set is converted to an empty string"; NaN, infinities and
    // negative zero have fixed spellings.
    {"/", "string(/r/missing)", ""},
    {"/", "string(0 div 0)", "NaN"},
    {"/", "string(-1 div 0)", "-Infinity"},
    {"/", "string(-0)", "0"},
    {"/r/e", "string()", ""},
    {"/", "concat('', '', string(/r/missing))", ""},
    {"/", "concat(namespace-uri(/r), 'x', local-name(/r/missing))", "x"},

    // starts-with: "true if the first argument string starts with the second". Every string
    // starts with the empty string, whatever produced either of them.
    {"/", "starts-with('', '')", "true"},
    {"/", "starts-with('abc', '')", "true"},
    {"/", "starts-with('', 'a')", "false"},
    {"/", "starts-with(namespace-uri(/r), '')", "true"},
    {"/", "starts-with(string(/r/missing), namespace-uri(/r))", "true"},
    {"/", "starts-with(substring-before('abc', 'x'), '')", "true"},
    {"/", "starts-with(/r/e, '')", "true"},
    {"/r/e", "starts-with(name(/r/missing), local-name(/r/missing))", "true"},

    // contains: "true if the first argument string contains the second".
    {"/", "contains('', '')", "true"},
    {"/", "contains('abc', '')", "true"},
    {"/", "contains('', 'a')", "false"},
    {"/", "contains(namespace-uri(/r), '')", "true"},
    {"/", "contains(substring-after('abc', 'x'), string(/r/missing))", "true"},
    {"/", "contains(/r/e, /r/e)", "true"},

    // substring-before: "the substring of the first argument string that precedes the first
    // occurrence of the second ... or the empty string if the first does not contain the
    // second"; the empty string occurs at the start.
    {"/", "substring-before('abc', '')", ""},
    {"/", "substring-before('', '')", ""},
    {"/", "substring-before(namespace-uri(/r), '')", ""},
    {"/", "substring-before('abc', 'c')", "ab"},
    {"/", "substring-before('abc', 'x')", ""},
    // substring-after: the substring that follows the first occurrence.
    {"/", "substring-after('abc', '')", "abc"},
    {"/", "substring-after('abc', namespace-uri(/r))", "abc"},
    {"/", "substring-after('', '')", ""},
    {"/", "substring-after(/r/t, substring-before(/r/t, 'x'))", "abc"},
    {"/", "substring-after('abc', 'c')", ""},

    // substring(s, start, length): the characters whose position p satisfies
    // round(start) <= p < round(start) + round(length); without length, p >= round(start).
    {"/", "substring('12345', 1.5, 2.6)", "234"},
    {"/", "substring('12345', 0, 3)", "12"},
    {"/", "substring('12345', 0 div 0, 3)", ""},
    {"/", "substring('12345', 1, 0 div 0)", ""},
    {"/", "substring('12345', -42, 1 div 0)", "12345"},
    {"/", "substring('12345', -1 div 0, 1 div 0)", ""},
    {"/", "substring('12345', -1 div 0)", "12345"},
    {"/", "substring('12345', -1 div 0, 3)", ""},
    {"/", "substring('12345', 1 div 0)", ""},
    {"/", "substring('12345', 1 div 0, -1 div 0)", ""},
    {"/", "substring('12345', 0 div 0)", ""},
    {"/", "substring('12345', 2, -1 div 0)", ""},
    {"/", "substring('12345', -0.5, 2)", "1"},
    {"/", "substring('12345', 0.49999999999999994, 2)", "1"},
    {"/", "substring('12345', 2.5)", "345"},
    {"/", "substring('12345', 5, 1 div 0)", "5"},
    {"/", "substring('', 1)", ""},
    {"/", "substring(namespace-uri(/r), 0 div 0)", ""},
    {"/", "substring(/r/t, -1 div 0)", "abc"},

    // string-length, normalize-space and translate of empty strings.
    {"/", "string-length('')", "0"},
    {"/", "string-length(namespace-uri(/r))", "0"},
    {"/r/e", "string-length()", "0"},
    {"/", "normalize-space('')", ""},
    {"/", "normalize-space(' \t\r\n ')", ""},
    {"/r/e", "normalize-space()", ""},
    {"/", "translate('', 'a', 'b')", ""},
    {"/", "translate('abc', '', 'x')", "abc"},
    {"/", "translate('abc', 'abc', '')", ""},
    {"/", "translate('aba', 'aa', 'xy')", "xbx"},

    // boolean: "a string is true if and only if its length is non-zero".
    {"/", "boolean('')", "false"},
    {"/", "boolean(namespace-uri(/r))", "false"},
    {"/", "not(substring-before('a', 'b'))", "true"},
    {"/", "boolean(0 div 0)", "false"},
    {"/", "boolean(-0)", "false"},
    {"/", "boolean(/r/missing)", "false"},
    {"/", "namespace-uri(/r) = ''", "true"},
    {"/", "/r/e = ''", "true"},
    {"/", "/r/e != ''", "false"},

    // lang: the nearest xml:lang equals the argument ignoring case, or does so once a suffix
    // starting with "-" is ignored; false when there is none.
    {"/r/s/u", "lang('en')", "true"},
    {"/r/s/u", "lang('EN-gb')", "true"},
    {"/r/s/u", "lang('')", "false"},
    {"/r/s/u", "lang('en-')", "false"},
    {"/r/n", "lang('')", "true"},
    {"/r/n", "lang('en')", "false"},
    {"/r/d", "lang('')", "true"},
    {"/r/e", "lang('')", "false"},

    // node-set functions on an empty node set or nodes without a namespace: the empty string.
    {"/", "local-name(/r/missing)", ""},
    {"/", "namespace-uri(/r/missing)", ""},
    {"/", "name(/r/missing)", ""},
    {"/", "namespace-uri(/r/e)", ""},
    {"/", "namespace-uri(/r/*[last()])", "urn:p"},
    {"/", "count(id(''))", "0"},
    {"/", "count(id(' '))", "0"},

    // number and sum: NaN for what is not a number; the sum of nothing is 0.
    {"/", "number('')", "NaN"},
    {"/", "number(/r/missing)", "NaN"},
    {"/", "number(namespace-uri(/r))", "NaN"},
    {"/", "sum(/r/missing)", "0"},
    // number(string): optional white space, an optional minus, a Number, optional white space,
    // "converted to the IEEE 754 number that is nearest"; any other string is NaN.
    {"/", "number(' -.5 ')", "-0.5"},
    {"/", "number('12.')", "12"},
    {"/", "number('.')", "NaN"},
    {"/", "number('-')", "NaN"},
    {"/", "number('+1')", "NaN"},
    {"/", "number('1e3')", "NaN"},
    {"/", "number('0.1') * 3 = 0.30000000000000004", "true"},
    {"/", "1 div number('-0')", "-Infinity"},
    {"/", "sum(/r/e)", "NaN"},

    // floor and ceiling: integers at or below, at or above; NaN, the infinities and the sign of
    // zero stay as they are.
    {"/", "floor(0 div 0)", "NaN"},
    {"/", "floor(1 div 0)", "Infinity"},
    {"/", "floor(-1 div 0)", "-Infinity"},
    {"/", "1 div floor(-0)", "-Infinity"},
    {"/", "floor(-0.5)", "-1"},
    {"/", "ceiling(0 div 0)", "NaN"},
    {"/", "ceiling(-1 div 0)", "-Infinity"},
    {"/", "1 div ceiling(-0.5)", "-Infinity"},
    {"/", "ceiling(0.2)", "1"},

    // round: "the number that is closest to the argument and that is an integer. If there are
    // two such numbers, then the one that is closest to positive infinity"; NaN, infinities
    // and zeros are returned as they are, and a number below zero but not below -0.5 gives
    // negative zero.
    {"/", "round(0 div 0)", "NaN"},
    {"/", "round(1 div 0)", "Infinity"},
    {"/", "round(-1 div 0)", "-Infinity"},
    {"/", "1 div round(-0)", "-Infinity"},
    {"/", "1 div round(-0.5)", "-Infinity"},
    {"/", "1 div round(-0.2)", "-Infinity"},
    {"/", "1 div round(0.2)", "Infinity"},
    {"/", "round(-1.5)", "-1"},
    {"/", "round(2.5)", "3"},
    {"/", "round(0.49999999999999994)", "0"},
    {"/", "round(-0.5000000000000001)", "-1"},
    {"/", "round(4503599627370497)", "4503599627370497"},
    {"/", "round(-4503599627370497)", "-4503599627370497"},
};

template <class Model>
std::string evaluate(const Model& model, typename Model::Node context, const char* expr)
{
    const Query q = XPathParser::parse(QString::fromUtf8(expr));
    XPathEvaluator<Model> ev(model, q);
    return ev.toString(ev.evaluate(context)).toStdString();
}

} // namespace

TEST(XPathFunctionCorners, FollowTheRecommendationOnOurTree)
{
    DomDocument doc = DomDocument::create();
    ASSERT_TRUE(doc.loadXML(QString::fromUtf8(kDocument)));
    DomNodeModel model;
    for (const Row& r : kRows) {
        const DomNode context = doc.selectSingleNode(QString::fromUtf8(r.context));
        ASSERT_FALSE(context.isNull()) << r.context;
        EXPECT_EQ(evaluate(model, DomNodeModel::fromImpl(context.impl()), r.expr), r.expected)
            << "context " << r.context << ": " << r.expr;
    }
}

TEST(XPathFunctionCorners, FollowTheRecommendationOnLibxml2sTree)
{
    xmlDocPtr doc = xmlReadMemory(kDocument, int(strlen(kDocument)), "corners.xml", nullptr, 0);
    ASSERT_NE(doc, nullptr);
    test::LibxmlModel model;
    for (const Row& r : kRows) {
        const Query q = XPathParser::parse(QString::fromUtf8(r.context));
        XPathEvaluator<test::LibxmlModel> ev(model, q);
        const auto contexts = ev.select(reinterpret_cast<xmlNode*>(doc));
        ASSERT_EQ(contexts.size(), 1u) << r.context;
        EXPECT_EQ(evaluate(model, contexts.front(), r.expr), r.expected) << "context " << r.context << ": " << r.expr;
    }
    xmlFreeDoc(doc);
}

// Numerals beyond a double's range: the nearest IEEE 754 number is an infinity or a zero.
TEST(XPathFunctionCorners, NumeralsBeyondDoubleRangeBecomeInfinityOrZero)
{
    const QString zeros(400, u'0');
    const struct
    {
        QString expr;
        const char* expected;
    } rows[] = {
        {QStringLiteral("number('1%1')").arg(zeros), "Infinity"},
        {QStringLiteral("number(' -1%1.5 ')").arg(zeros), "-Infinity"},
        {QStringLiteral("1 div number('0.%1%2')").arg(zeros, u"1"), "Infinity"},   // +0
        {QStringLiteral("1 div number('-0.%1%2')").arg(zeros, u"1"), "-Infinity"}, // -0
    };
    DomDocument doc = DomDocument::create();
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<r/>")));
    DomNodeModel model;
    for (const auto& r : rows)
        EXPECT_EQ(evaluate(model, DomNodeModel::fromImpl(doc.impl()), r.expr.toUtf8().constData()), r.expected)
            << r.expr.left(16).toStdString();
}
