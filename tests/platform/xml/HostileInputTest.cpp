// Documents built to exhaust a load: entity references that multiply their expansion, start
// tags with huge numbers of attributes or namespace declarations, and a heap that runs out
// part way. Each shape is tried just under and just over its limit, with the default settings
// and with resolveExternals and validateOnParse on: it loads, or it is refused with a code and
// a reason, and nothing throws, crashes or hangs.

#include "platform/xml/DomDocument.h"
#include "platform/xml/DomError.h"
#include "platform/xml/DomFaultInjection.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace qrx::xml;

namespace {

constexpr HResult kAmplification = hr::ParseErrorBase + 89; // libxml2's entity-loop code
constexpr HResult kParserLimit = hr::ParseErrorBase + 1;

QString repeated(const QString& s, int n)
{
    QString out;
    out.reserve(s.size() * n);
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// The documents below are valid, so that they load with validateOnParse too.
const char* const kDeclarations = "<!ELEMENT r ANY><!ELEMENT b ANY><!ATTLIST b c CDATA #IMPLIED>";

// One internal entity of `size` characters, referenced `references` times in content.
QString bigEntity(int size, int references)
{
    return QStringLiteral("<!DOCTYPE r [%1<!ENTITY e '%2'>]><r>%3</r>")
        .arg(QString::fromLatin1(kDeclarations), QString(size, QLatin1Char('x')),
             repeated(QStringLiteral("&e;"), references));
}

// The same entity referenced in attribute values.
QString bigEntityInAttributes(int size, int references)
{
    QString attrs, declared;
    for (int i = 0; i < references; ++i) {
        attrs += QStringLiteral(" a%1='&e;'").arg(i);
        declared += QStringLiteral(" a%1 CDATA #IMPLIED").arg(i);
    }
    return QStringLiteral("<!DOCTYPE r [%1<!ATTLIST r%2><!ENTITY e '%3'>]><r%4/>")
        .arg(QString::fromLatin1(kDeclarations), declared, QString(size, QLatin1Char('y')), attrs);
}

// Entities nested `levels` deep, each referencing the one below `fanOut` times.
QString nestedEntities(int levels, int fanOut)
{
    QString dtd = QStringLiteral("<!ENTITY e0 '%1'>").arg(QString(100, QLatin1Char('z')));
    for (int i = 1; i <= levels; ++i)
        dtd += QStringLiteral("<!ENTITY e%1 '%2'>").arg(i).arg(repeated(QStringLiteral("&e%1;").arg(i - 1), fanOut));
    return QStringLiteral("<!DOCTYPE r [%1%2]><r>&e%3;</r>").arg(QString::fromLatin1(kDeclarations), dtd).arg(levels);
}

// An entity whose expansion is markup, referenced many times.
QString markupEntity(int elements, int references)
{
    return QStringLiteral("<!DOCTYPE r [%1<!ENTITY e '%2'>]><r>%3</r>")
        .arg(QString::fromLatin1(kDeclarations), repeated(QStringLiteral("<b c=\"1\">t</b>"), elements),
             repeated(QStringLiteral("&e;"), references));
}

QString manyAttributes(int count)
{
    QString s = QStringLiteral("<r");
    for (int i = 0; i < count; ++i)
        s += QStringLiteral(" a%1=\"\"").arg(i);
    return s + QStringLiteral("/>");
}

// `tags` elements under the root, each with `count` attributes.
QString manyTagsWithAttributes(int tags, int count)
{
    const QString tag = manyAttributes(count).replace(QStringLiteral("<r"), QStringLiteral("<e"));
    return QStringLiteral("<r>") + repeated(tag, tags) + QStringLiteral("</r>");
}

// Elements nested `depth` deep, each declaring `perLevel` namespaces.
QString declarationsInScope(int depth, int perLevel)
{
    QString open, close;
    for (int d = 0; d < depth; ++d) {
        open += QStringLiteral("<e");
        for (int i = 0; i < perLevel; ++i)
            open += QStringLiteral(" xmlns:p%1_%2='urn:%1:%2'").arg(d).arg(i);
        open += QLatin1Char('>');
        close += QStringLiteral("</e>");
    }
    return open + close;
}

struct Shape
{
    const char* what;
    QString text;
    HResult refusal;   // 0: it loads
    bool valid = true; // loads with validateOnParse too
};

void expectOutcome(const Shape& shape, bool externals)
{
    SCOPED_TRACE(std::string(shape.what) + (externals ? ", externals and validation on" : ""));
    DomDocument d = DomDocument::create();
    d.setResolveExternals(externals);
    d.setValidateOnParse(externals);
    const bool loaded = d.loadXML(shape.text);
    if (shape.refusal == 0) {
        if (!externals || shape.valid) {
            EXPECT_TRUE(loaded) << d.parseError().reason.toStdString();
        }
        return;
    }
    EXPECT_FALSE(loaded);
    EXPECT_EQ(d.parseError().errorCode, shape.refusal) << d.parseError().reason.toStdString();
    EXPECT_FALSE(d.parseError().reason.isEmpty());
    EXPECT_TRUE(d.firstChild().isNull()) << "a refused load leaves the document empty";
}

} // namespace

// The budget for what references add is 10 times the input, and at least 1,000,000 units (a
// character each, 20 for a node).
TEST(DomHostileInput, EntityExpansionIsLoadedOrRefusedAroundItsBudget)
{
    const Shape shapes[] = {
        {"a 1,000-character entity 900 times", bigEntity(1000, 900), 0},
        {"a 1,000-character entity 1,100 times", bigEntity(1000, 1100), kAmplification},
        {"a 50,000-character entity 3,000 times (100 KB of input)", bigEntity(50000, 3000), kAmplification},
        {"a short entity 30,000 times", bigEntity(10, 30000), 0},
        {"attribute values: a 1,000-character entity 900 times", bigEntityInAttributes(1000, 900), 0},
        {"attribute values: a 10,000-character entity 150 times", bigEntityInAttributes(10000, 150), kAmplification},
        {"markup: 100 elements 150 times", markupEntity(100, 150), 0},
        {"markup: 1,000 elements 250 times", markupEntity(1000, 250), kAmplification},
        {"nested: 2 levels of 3", nestedEntities(2, 3), 0},
    };
    for (const Shape& s : shapes) {
        expectOutcome(s, false);
        expectOutcome(s, true);
    }
    // Deeper nesting multiplies past every limit; libxml2's own check or ours refuses it.
    for (bool externals : {false, true}) {
        DomDocument d = DomDocument::create();
        d.setResolveExternals(externals);
        d.setValidateOnParse(externals);
        EXPECT_FALSE(d.loadXML(nestedEntities(7, 10)));
        EXPECT_NE(d.parseError().errorCode, 0);
    }
}

// What loads keeps every reference's full expansion.
TEST(DomHostileInput, SharedExpansionsReadAsFullCopies)
{
    DomDocument d = DomDocument::create();
    ASSERT_TRUE(d.loadXML(bigEntity(1000, 900)));
    const DomNode r = d.documentElement();
    EXPECT_EQ(r.childNodes().length(), 900);
    EXPECT_EQ(r.text().size(), 900 * 1000);
    // A copy changed through one reference's owner leaves the others as they were.
    DomNode copy = r.firstChild().cloneNode(true);
    EXPECT_EQ(copy.firstChild().nodeValue(), QString(1000, QLatin1Char('x')));
    DomDocument m = DomDocument::create();
    ASSERT_TRUE(m.loadXML(markupEntity(3, 2)));
    EXPECT_EQ(m.documentElement().xml(), QStringLiteral("<r>&e;&e;</r>"));
    EXPECT_EQ(m.selectNodes(QStringLiteral("//b[@c='1']")).length(), 6);
}

// libxml2 2.9 checks each attribute of a start tag against every other one, and each prefix
// against every declaration in scope; the screen refuses what would take minutes.
TEST(DomHostileInput, AttributeBlowUpIsRefusedBeforeParsing)
{
    const Shape shapes[] = {
        {"2,000 attributes", manyAttributes(2000), 0, false},
        {"17,000 attributes", manyAttributes(17000), kParserLimit},
        {"300,000 attributes", manyAttributes(300000), kParserLimit},
        {"300 tags of 1,000 attributes", manyTagsWithAttributes(300, 1000), kParserLimit},
        {"100 tags of 300 attributes", manyTagsWithAttributes(100, 300), 0, false},
        {"20 levels of 20 declarations", declarationsInScope(20, 20), 0, false},
        {"250 levels of 100 declarations", declarationsInScope(250, 100), kParserLimit},
    };
    for (const Shape& s : shapes) {
        expectOutcome(s, false);
        expectOutcome(s, true);
    }
}

TEST(DomHostileInput, RefusalNamesThePlace)
{
    DomDocument d = DomDocument::create();
    const QString text = QStringLiteral("<r>\n  <ok/>\n  ")
                         + manyAttributes(20000).replace(QStringLiteral("<r"), QStringLiteral("<e"))
                         + QStringLiteral("\n</r>");
    ASSERT_FALSE(d.loadXML(text));
    EXPECT_EQ(d.parseError().line, 3);
    EXPECT_EQ(d.parseError().linepos, 3);
    EXPECT_TRUE(d.parseError().srcText.startsWith(QStringLiteral("  <e a0=\"\"")));
    EXPECT_EQ(d.parseError().filepos, text.indexOf(QStringLiteral("<e ")));
    EXPECT_TRUE(d.parseError().reason.contains(QStringLiteral("20000 attributes")));
}

// An external entity gets the same screen as the document that references it.
TEST(DomHostileInput, ExternalFilesAreScreenedToo)
{
    QTemporaryDir dir;
    QFile big(dir.filePath(QStringLiteral("big.ent")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(manyAttributes(300000).replace(QStringLiteral("<r"), QStringLiteral("<e")).toUtf8());
    big.close();
    QFile main(dir.filePath(QStringLiteral("main.xml")));
    ASSERT_TRUE(main.open(QIODevice::WriteOnly));
    main.write("<!DOCTYPE r [<!ENTITY big SYSTEM 'big.ent'>]><r>&big;</r>");
    main.close();
    DomDocument d = DomDocument::create();
    d.setResolveExternals(true);
    d.setValidateOnParse(true);
    EXPECT_FALSE(d.load(main.fileName()));
    EXPECT_EQ(d.parseError().errorCode, kParserLimit);
    EXPECT_TRUE(d.parseError().reason.contains(QStringLiteral("big.ent")));
}

// Every node allocation of a load, a loadXML and a transform in turn fails as an exhausted
// heap would: the call reports E_OUTOFMEMORY and leaves nothing half built.
TEST(DomHostileInput, AllocationFailuresRefuseTheWholeCall)
{
    const QString text =
        QStringLiteral("<?xml version='1.0'?><!DOCTYPE r [<!ENTITY e '<b x=\"1\">e</b>'><!ATTLIST r d CDATA 'v'>"
                       "<!NOTATION n SYSTEM 'n'>]><!--c--><r xmlns:p='urn:p' p:a='1'>t&e;<![CDATA[c]]><?pi d?>"
                       "<p:s>&e;</p:s></r>");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.xml"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    DomDocument sheet = DomDocument::create();
    ASSERT_TRUE(sheet.loadXML(
        QStringLiteral("<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                       "<xsl:template match='@*|node()'><xsl:copy><xsl:apply-templates select='@*|node()'/></xsl:copy>"
                       "</xsl:template></xsl:stylesheet>")));
    DomDocument source = DomDocument::create();
    ASSERT_TRUE(source.loadXML(text));

    int completedAt = 0;
    for (int k = 1; k < 200 && !completedAt; ++k) {
        SCOPED_TRACE(k);
        for (int entry = 0; entry < 2; ++entry) {
            DomDocument d = DomDocument::create();
            ASSERT_TRUE(d.loadXML(QStringLiteral("<old/>")));
            const DomNode held = d.documentElement();
            DomFaultInjection::ArmAllocationFailure(k);
            const bool ok = entry == 0 ? d.loadXML(text) : d.load(path);
            const bool fired = DomFaultInjection::Fired();
            DomFaultInjection::Disarm();
            if (!fired) {
                EXPECT_TRUE(ok);
                completedAt = k;
                continue;
            }
            EXPECT_FALSE(ok);
            EXPECT_EQ(d.parseError().errorCode, hr::E_OUTOFMEMORY);
            EXPECT_TRUE(d.firstChild().isNull());
            EXPECT_EQ(held.nodeName(), QStringLiteral("old")); // a held node lives on, detached
            ASSERT_TRUE(d.loadXML(text)) << "the document stays usable";
        }
        DomDocument out = DomDocument::create();
        ASSERT_TRUE(out.loadXML(QStringLiteral("<previous/>")));
        DomFaultInjection::ArmAllocationFailure(k);
        bool fired = false;
        try {
            source.transformNodeToObject(sheet, out);
            fired = DomFaultInjection::Fired();
            DomFaultInjection::Disarm();
            EXPECT_FALSE(fired);
        } catch (const DomError& e) {
            fired = DomFaultInjection::Fired();
            DomFaultInjection::Disarm();
            EXPECT_TRUE(fired);
            EXPECT_EQ(e.hresult(), hr::E_OUTOFMEMORY);
            EXPECT_EQ(out.documentElement().nodeName(), QStringLiteral("previous"));
        }
    }
    EXPECT_GT(completedAt, 10) << "every allocation of the load was tried";
}

namespace {

// Elements nested `depth` deep around one text node, declared so that validation passes.
QString nested(int depth)
{
    return QStringLiteral("<!DOCTYPE d [<!ELEMENT d ANY>]>") + repeated(QStringLiteral("<d>"), depth) + QLatin1Char('x')
           + repeated(QStringLiteral("</d>"), depth);
}

const char* const kIdentitySheet =
    "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
    "<xsl:template match='@*|node()'><xsl:copy><xsl:apply-templates select='@*|node()'/></xsl:copy></xsl:template>"
    "</xsl:stylesheet>";

} // namespace

// Nesting costs memory in proportion to the input, like any other content, so documents may
// nest far deeper than libxml2's default of 256 levels; past a million the load is refused
// with a reason that says so.
TEST(DomHostileInput, DeepNestingLoadsUpToItsLimit)
{
    const Shape shapes[] = {
        {"300 levels", nested(300), 0},
        {"120,000 levels", nested(120000), 0},
        {"a million levels", nested(1000000), 0},
        {"a million and one levels", nested(1000001), kParserLimit},
    };
    for (const Shape& s : shapes) {
        expectOutcome(s, false);
        expectOutcome(s, true);
    }
    DomDocument d = DomDocument::create();
    ASSERT_FALSE(d.loadXML(nested(1000001)));
    EXPECT_TRUE(d.parseError().reason.contains(QStringLiteral("more than 1000000 levels deep")))
        << d.parseError().reason.toStdString();
}

// What walks a whole tree (serializing, copying, selecting, saving, mirroring it for libxslt)
// does so without recursion; a transform, which libxslt runs by recursion, refuses a tree
// deeper than it can follow instead of overflowing the stack.
TEST(DomHostileInput, DeepTreesAreWalkedWithoutRecursion)
{
    const int depth = 120000;
    const QString text = nested(depth);
    DomDocument d = DomDocument::create();
    ASSERT_TRUE(d.loadXML(text)) << d.parseError().reason.toStdString();
    const QString body = text.mid(text.indexOf(QStringLiteral("<d>")));
    EXPECT_EQ(d.documentElement().xml(), body);
    EXPECT_EQ(d.documentElement().cloneNode(true).xml(), body);
    EXPECT_EQ(d.selectNodes(QStringLiteral("//d")).length(), depth);
    EXPECT_EQ(d.selectSingleNode(QStringLiteral("//text()")).text(), QStringLiteral("x"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deep.xml"));
    d.save(path);
    DomDocument again = DomDocument::create();
    ASSERT_TRUE(again.load(path)) << again.parseError().reason.toStdString();
    EXPECT_EQ(again.documentElement().xml(), body);

    DomDocument sheet = DomDocument::create();
    ASSERT_TRUE(sheet.loadXML(QString::fromLatin1(kIdentitySheet)));
    try {
        d.transformNode(sheet);
        ADD_FAILURE() << "a transform of a 120,000-level tree was not refused";
    } catch (const DomError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("levels deep"))) << e.description().toStdString();
    }
    DomDocument shallower = DomDocument::create();
    ASSERT_TRUE(shallower.loadXML(nested(1000)));
    EXPECT_TRUE(shallower.transformNode(sheet).contains(QStringLiteral("<d>x</d>")));
}
