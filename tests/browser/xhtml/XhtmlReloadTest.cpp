// A converted page, filtered and saved, loads again as XML with its content:
// namespace declarations the page wrote that XML refuses are left out, inline
// SVG and MathML keep their names and namespaces, and the names filtering
// leaves behind stay declared.
#include "XhtmlTestSupport.h"

#include "TestMain.h"

#include <QDir>
#include <QFile>

using namespace xhtml_test;
using namespace Qt::StringLiterals;

namespace {

using Kind = PageConversionNode::Kind;

// These are compared character by character, since a namespace is identified by its exact string.
const QString kSvg = u"http://www.w3.org/2000/svg"_s;
const QString kMathMl = u"http://www.w3.org/1998/Math/MathML"_s;

// What each step of one round trip gave. All flags start as false, so when a step ends the run
// early, the later ones read as failed.
struct Reloaded
{
    bool converted = false;
    // The conversion's own verdict: false when it had to change the page.
    bool status = false;
    bool saved = false;
    bool loaded = false;
    // The parser's message for a failed load, shown in the test output.
    QString reason;
    // The document read back from the file, not the converted one.
    DomDocument dom;
};

// Converts one page, filters it, saves it and loads the file into a new document, noting how each
// step went. The name becomes the file name, so callers build it from case and level to keep the
// files apart. A failed save does not end the run; the load is tried regardless.
Reloaded ConvertFilterSaveLoad(const QString& html, int filterLevel, const QString& name)
{
    Reloaded r;
    XmlTools tools;
    XhtmlTools xhtml{tools};
    // The status is taken before any filtering, so it speaks only of the conversion and is not
    // affected by what the filter removes.
    r.status = xhtml.ConvertPage({{Kind::Comment, QString(), u"<!DOCTYPE html>"_s}, {Kind::Element, u"HTML"_s, html}});
    DomDocument converted = xhtml.ResultDocument();
    r.converted = !converted.isNull();
    if (!r.converted)
        return r;
    // Level 0 means no filtering, which shows whether the conversion alone already gives XML that
    // loads. Filtering works on the converted document in place, so the save below writes the
    // filtered state.
    if (filterLevel > 0)
        xhtml.FilterXhtml(converted.documentElement(), filterLevel);
    const QString folder = qrx::test::TempRoot() + u"/reload"_s;
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name + u".htm"_s;
    r.saved = xhtml.SaveHtmlCompatible(converted, path);
    // A new document that owes nothing to the tools used above, so that only the file's content
    // decides whether the load succeeds.
    r.dom = DomDocument::create();
    r.loaded = r.dom.load(path);
    r.reason = r.dom.parseError().reason;
    return r;
}

// All text below the root, or an empty string without a root, so a failed load shows up as a
// missing word in the caller's check.
QString TextOf(const DomDocument& dom)
{
    return dom.documentElement().isNull() ? QString() : dom.documentElement().text();
}

} // namespace

// Each page, at each filter level, reloads and keeps the words it shows.
TEST(XhtmlReload, ConvertedFilteredSavedPagesLoadAgain)
{
    const struct
    {
        const char* name;
        const char16_t* html;
        // A word that must still be in the text after the reload. Where it is "two" it mostly sits
        // inside the prefixed or foreign element, so it would be missing if that element were
        // dropped together with its content.
        const char* words;
    } cases[] = {
        {"empty declaration", u"<html xmlns:o=\"\"><body><p>one <o:p>two</o:p></p></body></html>", "one"},
        {"xml prefix redeclared", u"<html><body xmlns:xml=\"urn:x\"><p>one</p></body></html>", "one"},
        {"xmlns prefix declared", u"<html><body><p xmlns:xmlns=\"urn:x\">one</p></body></html>", "one"},
        {"reserved prefix", u"<html><body><p xmlns:xmlfoo=\"urn:x\" xmlfoo:a=\"1\">one</p></body></html>", "one"},
        {"reserved namespace bound", u"<html><body><p xmlns:o=\"http://www.w3.org/2000/xmlns/\">one</p></body></html>",
         "one"},
        {"xml namespace bound",
         u"<html><body><p xmlns:o=\"http://www.w3.org/XML/1998/namespace\">one</p></body></html>", "one"},
        {"default namespace reserved on a prefixed element",
         u"<html><body><p>one <x:y xmlns:x=\"urn:x\" "
         u"xmlns=\"http://www.w3.org/2000/xmlns/\">two</x:y></p></body></html>",
         "two"},
        {"default namespace of xml on a prefixed element",
         u"<html><body><p>one <x:y xmlns:x=\"urn:x\" xmlns=\"http://www.w3.org/XML/1998/namespace\">two</x:y></p>"
         u"</body></html>",
         "two"},
        {"office markup",
         u"<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"><body><div><p>one<o:p>two</o:p></p>"
         u"</div></body></html>",
         "two"},
        {"declaration on an unwrapped element",
         u"<html><body><form xmlns:o=\"urn:o\"><p>one<o:p>two</o:p></p></form></body></html>", "two"},
        {"inline svg",
         u"<html><body><p>one</p><svg viewBox=\"0 0 10 10\"><linearGradient id=\"g\"></linearGradient>"
         u"<text x=\"1\">two</text></svg></body></html>",
         "two"},
        {"svg with a link", u"<html><body><svg><use xlink:href=\"#g\"></use><text>two</text></svg></body></html>",
         "two"},
        {"html inside svg", u"<html><body><svg><foreignObject><div>two</div></foreignObject></svg></body></html>",
         "two"},
        {"mathml", u"<html><body><math><mi>x</mi><mo>=</mo><mn>two</mn></math></body></html>", "two"},
    };
    for (const auto& c : cases) {
        for (int level : {0, 1, 2}) {
            const QString label = QString::fromUtf8(c.name) + u" level "_s + QString::number(level);
            // Blanks in the case name become hyphens and the level is added, so "inline svg" at
            // level 2 is saved as inline-svg2.htm.
            const Reloaded r =
                ConvertFilterSaveLoad(QString::fromUtf16(c.html), level,
                                      QString::fromUtf8(c.name).replace(u' ', u'-') + QString::number(level));
            // Without a converted document there is nothing to save or load, so this ends the
            // test, whereas the checks below let the other cases go on.
            ASSERT_TRUE(r.converted) << label.toStdString();
            EXPECT_TRUE(r.saved) << label.toStdString();
            EXPECT_TRUE(r.loaded) << label.toStdString() << ": " << r.reason.toStdString();
            EXPECT_TRUE(TextOf(r.dom).contains(QString::fromUtf8(c.words))) << label.toStdString();
        }
    }
}

// Two prefixes bound to one namespace make two attributes of one name for
// XML: the first stays, the conversion says it changed the page, and the saved
// file loads again at each filter level.
TEST(XhtmlReload, OneAttributeNameThroughTwoPrefixesKeepsTheFirst)
{
    // In each row a:x and b:x both stand for the name x in urn:1. The second row declares one of
    // the prefixes on the html element, so comparing the declarations on the paragraph alone would
    // not find the clash.
    const struct
    {
        const char* name;
        const char16_t* html;
    } cases[] = {
        {"on a paragraph",
         u"<html><body><p xmlns:a=\"urn:1\" xmlns:b=\"urn:1\" a:x=\"1\" b:x=\"2\">one</p></body></html>"},
        {"one prefix declared above",
         u"<html xmlns:a=\"urn:1\"><body><div><p xmlns:b=\"urn:1\" a:x=\"1\" b:x=\"2\">one</p></div></body></html>"},
        {"on a prefixed element",
         u"<html><body><p>one <o:q xmlns:o=\"urn:o\" xmlns:a=\"urn:1\" xmlns:b=\"urn:1\" a:x=\"1\" b:x=\"2\">two"
         u"</o:q></p></body></html>"},
        {"on a table the filter rebuilds",
         u"<html><body><table xmlns:a=\"urn:1\" xmlns:b=\"urn:1\" a:x=\"1\" b:x=\"2\"><tr><td>one</td></tr>"
         u"</table></body></html>"},
    };
    for (const auto& c : cases) {
        for (int level : {0, 1, 2}) {
            const QString label = QString::fromUtf8(c.name) + u" level "_s + QString::number(level);
            const Reloaded r = ConvertFilterSaveLoad(QString::fromUtf16(c.html), level,
                                                     u"same-name-"_s + QString::fromUtf8(c.name).replace(u' ', u'-')
                                                         + QString::number(level));
            ASSERT_TRUE(r.converted) << label.toStdString();
            // The false status is required at each level, because dropping an attribute happens in
            // the conversion, before the filter runs.
            EXPECT_FALSE(r.status) << label.toStdString() << ": the change goes unsaid";
            EXPECT_TRUE(r.saved) << label.toStdString();
            ASSERT_TRUE(r.loaded) << label.toStdString() << ": " << r.reason.toStdString();
            EXPECT_TRUE(TextOf(r.dom).contains(u"one"_s)) << label.toStdString();
            // Looks for the attribute by namespace and local name, as the prefix it is saved with
            // does not matter here.
            const qrx::xml::DomNodeList kept =
                r.dom.selectNodes(u"//@*[local-name()='x' and namespace-uri()='urn:1']"_s);
            // None at all is accepted too, since filtering may remove the attribute. If one is
            // left, it has to carry the value written first, 1 and not 2.
            ASSERT_LE(kept.length(), 1) << label.toStdString();
            if (kept.length() == 1) {
                EXPECT_EQ(kept.item(0).nodeValue(), u"1"_s) << label.toStdString();
            }
        }
    }
}

// Inline SVG and MathML go into their own namespaces with their names' case;
// HTML inside them is XHTML again.
TEST(XhtmlReload, ForeignContentKeepsNamesAndNamespaces)
{
    // Level 0 keeps the filter out, so names and namespaces are seen as the conversion leaves
    // them.
    const Reloaded r = ConvertFilterSaveLoad(
        u"<html><body><svg viewBox=\"0 0 10 10\"><linearGradient gradientUnits=\"userSpaceOnUse\"></linearGradient>"
        u"<circle r=\"1\"/><foreignObject><div>d</div></foreignObject></svg><p>after</p>"
        u"<math><mi>x</mi></math></body></html>"_s,
        0, u"foreign"_s);
    ASSERT_TRUE(r.loaded) << r.reason.toStdString();
    // Matching by local name ignores the namespace, which is then checked on its own. XPath
    // compares names with their case, so finding linearGradient and foreignObject also proves that
    // their capitals survived.
    const struct
    {
        const char* xpath;
        const QString& ns;
    } cases[] = {
        {"//*[local-name()='svg']", kSvg},
        {"//*[local-name()='linearGradient']", kSvg},
        {"//*[local-name()='circle']", kSvg},
        {"//*[local-name()='foreignObject']", kSvg},
        {"//*[local-name()='div']", XhtmlTools::XhtmlNamespace()},
        {"//*[local-name()='p']", XhtmlTools::XhtmlNamespace()},
        {"//*[local-name()='math']", kMathMl},
        {"//*[local-name()='mi']", kMathMl},
    };
    for (const auto& c : cases) {
        const DomNode node = r.dom.selectSingleNode(QString::fromUtf8(c.xpath));
        ASSERT_FALSE(node.isNull()) << c.xpath;
        EXPECT_EQ(node.namespaceURI(), c.ns) << c.xpath;
    }
    const DomElement svg = r.dom.selectSingleNode(u"//*[local-name()='svg']"_s).toElement();
    // Attribute names in XML depend on case, so this only finds the value if viewBox kept its
    // capital B.
    EXPECT_EQ(svg.getAttribute(u"viewBox"_s), u"0 0 10 10"_s);
    // The self-closed circle holds nothing: the paragraph after the svg is not inside it.
    EXPECT_FALSE(r.dom.selectSingleNode(u"//*[local-name()='circle']"_s).hasChildNodes());
    // The body as direct parent shows that the svg was closed before the paragraph and did not
    // take it in.
    EXPECT_EQ(r.dom.selectSingleNode(u"//*[local-name()='p']"_s).parentNode().nodeName(), u"body"_s);
}

// A save that fails on the way leaves the file it was to replace whole.
TEST(XhtmlReload, FailedSaveKeepsTheOldFile)
{
    const QString folder = qrx::test::TempRoot() + u"/atomic"_s;
    QDir().mkpath(folder);
    const QString path = folder + u"/page.htm"_s;
    {
        // The inner block ends the life of this file object, which writes out and closes the file
        // before the save tries to replace it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old content");
    }
    XmlTools tools;
    XhtmlTools xhtml{tools};
    // The declared encoding is what makes the save fail. The character U+00E9 is beyond the 128 of
    // US-ASCII, and inside a comment it cannot be written as a character reference, as it could be
    // in text.
    DomDocument dom = DomDocument::create();
    // US-ASCII cannot hold the comment's character: the writer stops part way.
    ASSERT_TRUE(dom.loadXML(QString::fromUtf8("<?xml version=\"1.0\" encoding=\"US-ASCII\"?>"
                                              "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>text</p>"
                                              "<!--\u00E9--></body></html>")));
    EXPECT_FALSE(xhtml.SaveHtmlCompatible(dom, path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The old bytes must be there unchanged, so output written before the failure may not have
    // reached this path.
    EXPECT_EQ(f.readAll(), QByteArray("old content"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{u"page.htm"_s}) << "no temporary file left";
}
