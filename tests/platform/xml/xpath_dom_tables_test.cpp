// The expression tables through the DOM's own selection calls (selectNodes and friends), with
// the document's SelectionLanguage and SelectionNamespaces; errors arrive as DomError.

#include "xpath_tables.h"
#include "xslpattern_tables.h"

#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomDocument.h"
#include "platform/xml/DomElement.h"
#include "platform/xml/DomNodeList.h"
#include "platform/xml/xpath/error.h"
#include "platform/xml/xpath/parser.h"
#include "platform/xml/xpath/xslpattern.h"

#include <gtest/gtest.h>

#include <random>

using namespace qrx::xml;
using namespace qrx::xml::xpath::test;

namespace {

// Runs shared tables of expressions through selectNodes and selectSingleNode and compares the
// selections as plain text. Helpers load the examples document and flatten a node list into
// space-separated labels, so a table row can state its expected nodes as one string. Query
// language and prefix bindings are properties of the document, so each setProperty call governs
// the selections made after it, including those that start from a node further down. The tests
// therefore set the properties before the selection they are meant for, and set them again when an
// earlier step has changed them.
DomDocument examples()
{
    DomDocument d = DomDocument::create();
    EXPECT_TRUE(d.loadXML(QString::fromUtf8(examplesDocument())));
    return d;
}

// Joins the labels in list order, so comparing two results checks the order of the nodes as well
// as their identity. An element is known here by its n attribute alone; two elements with the same
// n would look the same.
QString labels(const DomNodeList& list)
{
    QStringList out;
    for (int i = 0; i < list.length(); ++i) {
        const DomNode n = list.item(i);
        switch (n.nodeType()) {
        case DomNodeType::Document:
            out << QStringLiteral("/");
            break;
        case DomNodeType::Attribute:
            out << u'@' + n.nodeName();
            break;
        case DomNodeType::Element:
            out << n.toElement().getAttribute(QStringLiteral("n"));
            break;
        // Text and the remaining node kinds are shown by their content in single quotes, which
        // keeps them apart from element labels.
        default:
            out << u'\'' + n.text() + u'\'';
            break;
        }
    }
    return out.join(u' ');
}

} // namespace

TEST(XPathOnDom, RecommendationExamples)
{
    const DomDocument doc = examples();
    for (const SelectRow& r : kRecommendationExamples) {
        // The context is itself a path evaluated from the document. It has to find a node before
        // selectNodes can be called on it, so a row without one ends the test.
        const DomNode c = doc.selectSingleNode(QString::fromUtf8(r.context));
        ASSERT_FALSE(c.isNull()) << r.context;
        EXPECT_EQ(labels(c.selectNodes(QString::fromUtf8(r.expr))), QString::fromUtf8(r.expected))
            << "context " << r.context << ", expression " << r.expr;
    }
}

TEST(XPathOnDom, XslPatternsThroughTheSelectionLanguage)
{
    DomDocument doc = examples();
    for (const PatternRow& r : kXslPatterns) {
        // The previous round left the document on XSLPattern, while the context path and the
        // reference expression of this row are written in XPath. Without this reset they would be
        // read in the wrong language from the second row on.
        doc.setProperty(QStringLiteral("SelectionLanguage"), QStringLiteral("XPath"));
        const DomNode c = doc.selectSingleNode(QString::fromUtf8(r.context));
        ASSERT_FALSE(c.isNull()) << r.context;
        // The expected labels are computed from the row's XPath equivalent. This has to happen
        // before the language changes below.
        const QString expected = labels(c.selectNodes(QString::fromUtf8(r.xpath)));
        doc.setProperty(QStringLiteral("SelectionLanguage"), QStringLiteral("XSLPattern"));
        try {
            EXPECT_EQ(labels(c.selectNodes(QString::fromUtf8(r.pattern))), expected) << r.pattern;
        } catch (const DomError& e) {
            // An exception is recorded against its own row, so the remaining patterns still run.
            ADD_FAILURE() << r.pattern << ": " << e.description().toStdString();
        }
    }
    // selectSingleNode gives the first hit in document order
    EXPECT_EQ(doc.selectSingleNode(QStringLiteral("//para[end()]")).toElement().getAttribute(QStringLiteral("n")),
              QStringLiteral("p2"));
}

TEST(XPathOnDom, BadExpressionsAreEFailNamingThePosition)
{
    DomDocument doc = examples();
    // The parser-level test of the same error table binds q to the same URI, so the rows meet
    // equal conditions in both places.
    doc.setProperty(QStringLiteral("SelectionNamespaces"), QStringLiteral("xmlns:q='urn:q'"));
    for (const ErrorRow& r : kSyntaxErrors) {
        try {
            doc.selectNodes(QString::fromUtf8(r.expr));
            // Reached only when the call above did not throw, which means the bad expression was
            // accepted.
            ADD_FAILURE() << "accepted: " << r.expr;
        } catch (const DomError& e) {
            EXPECT_EQ(e.hresult(), hr::E_FAIL) << r.expr;
            // The table counts positions from 0 and the message counts from 1: a row with position
            // 4 must produce "at position 5".
            EXPECT_TRUE(e.description().contains(QStringLiteral("at position %1").arg(r.position + 1)))
                << r.expr << ": " << e.description().toStdString();
        }
    }
    // a scalar is no node set
    EXPECT_THROW(doc.selectNodes(QStringLiteral("count(//para)")), DomError);
    // Switched only now, because the syntax errors and the scalar check above are about XPath.
    doc.setProperty(QStringLiteral("SelectionLanguage"), QStringLiteral("XSLPattern"));
    for (const UnsupportedRow& r : kXslUnsupported) {
        try {
            doc.selectNodes(QString::fromUtf8(r.pattern));
            ADD_FAILURE() << "accepted: " << r.pattern;
        } catch (const DomError& e) {
            EXPECT_EQ(e.hresult(), hr::E_FAIL) << r.pattern;
            // Only the start of the description is compared, so text may follow the name of the
            // construct.
            EXPECT_TRUE(e.description().startsWith(
                QStringLiteral("XSL Pattern construct not supported: %1").arg(QString::fromUtf8(r.construct))))
                << e.description().toStdString();
        }
    }
}

// Prefixes resolve through SelectionNamespaces only; XSL Patterns match an unbound prefix as the
// document writes it.
TEST(XPathOnDom, NamespacePrefixes)
{
    DomDocument doc = DomDocument::create();
    // Elements 1 and 3 share urn:x under the different prefixes a and b, while element 2 is in the
    // default namespace urn:d. A match by namespace therefore gives "1 3", and a match by the
    // written prefix a gives only "1".
    ASSERT_TRUE(doc.loadXML(
        QStringLiteral("<r xmlns:a='urn:x' xmlns='urn:d'><a:e n='1'/><e n='2'/><b:e xmlns:b='urn:x' n='3'/></r>")));
    struct Row
    {
        const char* ns;
        const char* language;
        const char* expr;
        const char* expected;
    };
    const Row rows[] = {
        {"xmlns:p='urn:x'", "XPath", "//p:e", "1 3"},
        {"xmlns:p='urn:d'", "XPath", "//p:e", "2"},
        {"xmlns:p='urn:x'", "XPath", "//e", ""}, // unprefixed names have no namespace
        {"xmlns='urn:d'", "XPath", "//e", ""},   // a default binding changes nothing
        {"xmlns:p='urn:x'", "XPath", "//p:*/@n", "@n @n"},
        {"", "XSLPattern", "//a:e", "1"},                  // as written
        {"xmlns:a='urn:x'", "XSLPattern", "//a:e", "1 3"}, // bound: by namespace
    };
    // Both properties are set for every row, even to an empty string, so no binding or language
    // carries over from the row before.
    for (const Row& r : rows) {
        doc.setProperty(QStringLiteral("SelectionNamespaces"), QString::fromUtf8(r.ns));
        doc.setProperty(QStringLiteral("SelectionLanguage"), QString::fromUtf8(r.language));
        QStringList got;
        const DomNodeList l = doc.selectNodes(QString::fromUtf8(r.expr));
        // Attributes are labelled by name and not by value, which is why the row selecting two n
        // attributes expects "@n @n".
        for (int i = 0; i < l.length(); ++i)
            got << (l.item(i).nodeType() == DomNodeType::Attribute
                        ? u'@' + l.item(i).nodeName()
                        : l.item(i).toElement().getAttribute(QStringLiteral("n")));
        EXPECT_EQ(got.join(u' '), QString::fromUtf8(r.expected)) << r.ns << " " << r.expr;
    }
    // The last row leaves XSLPattern active with a bound to urn:x. Both must be undone, since the
    // point is that XPath rejects the unbound prefix that an XSL Pattern accepts as written.
    doc.setProperty(QStringLiteral("SelectionLanguage"), QStringLiteral("XPath"));
    doc.setProperty(QStringLiteral("SelectionNamespaces"), QString());
    EXPECT_THROW(doc.selectNodes(QStringLiteral("//a:e")), DomError) << "unbound prefix";
}

// The MSXML rules of the data model on our own tree.
TEST(XPathOnDom, DataModelRules)
{
    DomDocument doc = DomDocument::create();
    // The children of a, seen through the entity reference, are the texts x, y, z and in, followed
    // by the element b. That gives four text nodes, the CDATA section being the second and the
    // entity's text the fourth, and four preceding siblings for b. The text "ent" belongs to b and
    // is not counted.
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<?xml version='1.0'?><!DOCTYPE a [<!ENTITY e 'in<b>ent</b>'>]>"
                                           "<?pi x?><a xmlns:p='urn:p' p:at='1' at='2'>x<![CDATA[y]]>z&e;</a>")));
    struct Row
    {
        const char* expr;
        const char* expected;
    };
    const Row rows[] = {
        {"/node()", "pi a"}, // no declaration, no document type
        {"/processing-instruction()", "pi"},
        {"count(/a/@*)", "2"},     // xmlns declarations are no attributes
        {"count(/a/text())", "4"}, // text and CDATA alike, entity text included
        {"name(/a/text()[2])", ""},
        {"string(/a/text()[2])", "y"},
        {"string(/a/text()[4])", "in"},
        {"string(/a/b)", "ent"}, // inside the entity reference
        {"name(/a/b/..)", "a"},
        {"string(/a)", "xyzinent"},
        {"count(//b/preceding-sibling::node())", "4"},
    };
    for (const Row& r : rows) {
        const QString e = QString::fromUtf8(r.expr);
        // A leading slash marks a row that selects nodes. The scalar rows all start with a
        // function name.
        if (e.startsWith(u'/')) {
            QStringList got;
            const DomNodeList l = doc.selectNodes(e);
            for (int i = 0; i < l.length(); ++i)
                got << l.item(i).nodeName();
            EXPECT_EQ(got.join(u' '), QString::fromUtf8(r.expected)) << r.expr;
        } else {
            // a scalar: selected as a predicate on the document element
            const DomNode hit =
                doc.selectSingleNode(QStringLiteral("/a[string(%1) = '%2']").arg(e, QString::fromUtf8(r.expected)));
            EXPECT_FALSE(hit.isNull()) << r.expr << " should be " << r.expected;
        }
    }
}

// Random input never crashes a parser: it parses or raises XPathError (run under the sanitizers too).
TEST(XPathParsers, RandomInputOnlyRaisesXPathError)
{
    // A fixed seed, with plain remainders instead of library distributions, gives the same inputs
    // on every run and with every standard library.
    std::mt19937 rng(2026);
    // Whole tokens from both grammars, with a few stray characters. Joined at random, they reach
    // deeper into the parsers than random letters would.
    static const char* const pieces[] = {
        "/",         "//",    "a",        "p:b",    "*",     "@",        "[",     "]",      "(",      ")",
        "'s'",       "\"t\"", "1",        ".5",     "..",    ".",        "::",    "child",  "text()", "node()",
        "$x",        "and",   "or",       "div",    "mod",   "=",        "!=",    "<",      ">=",     "+",
        "-",         "|",     ",",        "count(", "$and$", "$ieq$",    "$all$", "!",      "end()",  "index()",
        "ancestor(", " ",     "\xC3\xA9", ":",      "#",     "element(", "pi(",   "cdata()"};
    const xpath::NamespaceMap ns{{QStringLiteral("p"), QStringLiteral("urn:p")}};
    for (int i = 0; i < 20000; ++i) {
        QString s;
        // Each input has 1 to 12 pieces.
        const int n = 1 + int(rng() % 12);
        for (int j = 0; j < n; ++j)
            s += QString::fromUtf8(pieces[rng() % (sizeof pieces / sizeof *pieces)]);
        // About one input in five also gets an arbitrary UTF-16 unit below 0x3000, which includes
        // control characters but no surrogates. The + 1 allows it to land at the very end.
        if (rng() % 5 == 0)
            s.insert(int(rng() % (s.size() + 1)), QChar(char16_t(rng() % 0x3000)));
        // Both parsers get the same string. Only XPathError is caught, so an exception of another
        // type fails the test.
        for (bool xsl : {false, true}) {
            try {
                if (xsl)
                    xpath::XslPatternParser::parse(s, ns);
                else
                    xpath::XPathParser::parse(s, ns);
            } catch (const xpath::XPathError& e) {
                // A position may be -1 or lie anywhere from 0 to s.size(), the place just past the
                // last character.
                EXPECT_GE(e.position(), -1);
                EXPECT_LE(e.position(), s.size()) << s.toStdString();
            }
        }
    }
}
