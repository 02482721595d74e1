// load / loadXML: white space, the declaration node, the document type, the error map
// and the load retry matrix.

#include "platform/xml/DomDocument.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace qrx::xml;

namespace {

// Maps a name such as "retry/missing-dtd.xml" to a path under the test data directory.
// QRX_TEST_DATA_DIR has to be defined as a string literal, because it is joined to "/" at compile
// time.
QString dataFile(const char* name)
{
    return QStringLiteral(QRX_TEST_DATA_DIR "/") + QString::fromUtf8(name);
}

// Flattens the direct children of a node into strings that can be compared. A text node gives its
// value in single quotes and another node gives its name, so `<r> x <a/> </r>` reads as "' x '",
// "a", "' '". The quotes make a blank text node visible and keep text "a" apart from an element
// `a`. It does not descend: an entity reference shows as its name, and its expansion has to be
// summarised by a second call on the reference.
QStringList childSummary(const DomNode& n)
{
    QStringList out;
    for (DomNode c = n.firstChild(); c; c = c.nextSibling())
        out << (c.nodeType() == DomNodeType::Text ? QStringLiteral("'%1'").arg(c.nodeValue()) : c.nodeName());
    return out;
}

} // namespace

TEST(DomLoader, WhiteSpaceRuleDropsBlankTextUnlessPreserved)
{
    struct Case
    {
        const char* input;
        bool preserve;
        QStringList children; // of the root element
    };
    // The two blank runs around the lone comment go, since a comment does not turn its
    // surroundings into mixed content. The `\t\r\n` row expects `\t\n` because XML line-end
    // normalisation turns a CR LF pair into one LF before the text reaches the tree.
    const Case cases[] = {
        {"<r>\n  <a/>\n  <b/>\n</r>", false, {"a", "b"}},
        {"<r>\n  <a/>\n  <b/>\n</r>", true, {"'\n  '", "a", "'\n  '", "b", "'\n'"}},
        // White space the document shows to be content stays: in mixed content, before or
        // after the text, and as an element's only content.
        {"<r> x <a/> </r>", false, {"' x '", "a", "' '"}},
        {"<r> <a/> <b/>x</r>", false, {"' '", "a", "' '", "b", "'x'"}},
        {"<r><a/> <!--c--> y</r>", false, {"a", "' '", "#comment", "' y'"}},
        {"<r> <!--c--> </r>", false, {"#comment"}},
        {"<r xml:space='preserve'> <a/> </r>", false, {"' '", "a", "' '"}},
        {"<r>\t\r\n</r>", false, {"'\t\n'"}},
        {"<r><![CDATA[ ]]></r>", false, {"#cdata-section"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        DomDocument d = DomDocument::create();
        // Set before the load, since what is compared is the tree that this load builds.
        d.setPreserveWhiteSpace(c.preserve);
        ASSERT_TRUE(d.loadXML(QString::fromUtf8(c.input)));
        EXPECT_EQ(childSummary(d.documentElement()), c.children);
    }
    // xml:space="default" inside a preserved element switches the rule back.
    DomDocument d = DomDocument::create();
    // There are three blank runs here. The two around `b` lie inside `a`, where the default rule
    // is back, and are dropped; the one after `</a>` belongs to `r`, where preserve still holds,
    // and stays.
    ASSERT_TRUE(d.loadXML("<r xml:space='preserve'><a xml:space='default'> <b/> </a> </r>"));
    EXPECT_EQ(childSummary(d.documentElement().firstChild()), QStringList{"b"});
    // The extra parentheses are needed: the preprocessor does not group by braces, so the comma in
    // the list would otherwise split it into two macro arguments.
    EXPECT_EQ(childSummary(d.documentElement()), (QStringList{"a", "' '"}));
}

// A blank run on one line between two sibling elements separates them ("a b", not "ab") and
// stays at either setting; a run with a line break is indentation, dropped unless preserved.
TEST(DomLoader, BlankRunsBetweenSiblingElementsOnOneLineAreContent)
{
    struct Case
    {
        const char* input;
        QStringList dropping;   // children of the root with preserveWhiteSpace off
        QStringList preserving; // and on
    };
    // The outcome depends on the whole stretch between two elements, not on a single run. `<a/>
    // <!--c--> <b/>` keeps both spaces, while `<a/> <!--c-->\n<b/>` loses both, the first because
    // of a break that comes after it. So whether a run stays is open until the next element has
    // been reached. Text makes all runs of the parent content, wherever it stands: the `y` after
    // `<b/>` in the last row is enough. A CDATA section between the elements does not.
    const Case cases[] = {
        // Between elements on one line.
        {"<p><em>a</em> <em>b</em></p>", {"em", "' '", "em"}, {"em", "' '", "em"}},
        {"<p><a/>\t <b/></p>", {"a", "'\t '", "b"}, {"a", "'\t '", "b"}},
        {"<p>\n  <a/> <b/>\n</p>", {"a", "' '", "b"}, {"'\n  '", "a", "' '", "b", "'\n'"}},
        // With a line break: indentation.
        {"<p><a/>\n  <b/></p>", {"a", "b"}, {"a", "'\n  '", "b"}},
        {"<p><a/>\r\n<b/></p>", {"a", "b"}, {"a", "'\n'", "b"}},
        {"<p><a/> \n <b/></p>", {"a", "b"}, {"a", "' \n '", "b"}},
        // Not between two elements.
        {"<p> <a/></p>", {"a"}, {"' '", "a"}},
        {"<p><a/> </p>", {"a"}, {"a", "' '"}},
        {"<p><a/> <!--c--></p>", {"a", "#comment"}, {"a", "' '", "#comment"}},
        {"<p><!--c--> <b/></p>", {"#comment", "b"}, {"#comment", "' '", "b"}},
        {"<p><a/> <![CDATA[x]]> <b/></p>", {"a", "#cdata-section", "b"}, {"a", "' '", "#cdata-section", "' '", "b"}},
        // Comments and processing instructions between the elements: the line goes on across them.
        {"<p><a/> <!--c--> <b/></p>", {"a", "' '", "#comment", "' '", "b"}, {"a", "' '", "#comment", "' '", "b"}},
        {"<p><a/> <?pi x?><b/></p>", {"a", "' '", "pi", "b"}, {"a", "' '", "pi", "b"}},
        {"<p><a/><!--c--> <?pi x?> <!--d--><b/></p>",
         {"a", "#comment", "' '", "pi", "' '", "#comment", "b"},
         {"a", "#comment", "' '", "pi", "' '", "#comment", "b"}},
        // ... but not across a line break anywhere between them.
        {"<p><a/> <!--c-->\n<b/></p>", {"a", "#comment", "b"}, {"a", "' '", "#comment", "'\n'", "b"}},
        {"<p><a/>\n<!--c--> <b/></p>", {"a", "#comment", "b"}, {"a", "'\n'", "#comment", "' '", "b"}},
        {"<p>\n  <a/> <!--c--> <?pi?>\n  <b/>\n</p>",
         {"a", "#comment", "pi", "b"},
         {"'\n  '", "a", "' '", "#comment", "' '", "pi", "'\n  '", "b", "'\n'"}},
        // A run on the line after the elements' line, held since before, is left as it was.
        {"<p><a/>\n<!--c--> <b/> <!--d--> <c/></p>",
         {"a", "#comment", "b", "' '", "#comment", "' '", "c"},
         {"a", "'\n'", "#comment", "' '", "b", "' '", "#comment", "' '", "c"}},
        // The only content.
        {"<p> </p>", {"' '"}, {"' '"}},
        // Beside text, where every run is content.
        {"<p>x\n<a/> <b/>\n</p>", {"'x\n'", "a", "' '", "b", "'\n'"}, {"'x\n'", "a", "' '", "b", "'\n'"}},
        {"<p><a/> <b/> y</p>", {"a", "' '", "b", "' y'"}, {"a", "' '", "b", "' y'"}},
    };
    for (const Case& c : cases) {
        // Both settings are tried on the same input, with a new document each time, so the second
        // load does not start from the first one's tree or setting.
        for (const bool preserve : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.input << (preserve ? " preserved" : " dropped"));
            DomDocument d = DomDocument::create();
            d.setPreserveWhiteSpace(preserve);
            ASSERT_TRUE(d.loadXML(QString::fromUtf8(c.input)));
            EXPECT_EQ(childSummary(d.documentElement()), preserve ? c.preserving : c.dropping);
        }
    }
}

// The same run inside an entity's content, and through a save and a load with the default rule.
TEST(DomLoader, ASpaceBetweenInlineElementsSurvivesADefaultOpenAndSave)
{
    DomDocument entity = DomDocument::create();
    // The expansion holds four stretches. `a` to `b` is on one line and keeps its space; `b` to
    // `c` is a line break and goes; `c` to `d` keeps a space on either side of the comment; `d` to
    // `e` has a break before its comment, so the break and the space after the comment both go.
    ASSERT_TRUE(entity.loadXML("<!DOCTYPE p [<!ENTITY e '<a/> <b/>\n<c/> <!--k--> <d/>\n<!--l--> <e/>'>]><p>&e;</p>"));
    // The first child of `p` is the reference node `e`, and the expanded content hangs below it.
    EXPECT_EQ(childSummary(entity.documentElement().firstChild()),
              (QStringList{"a", "' '", "b", "c", "' '", "#comment", "' '", "d", "#comment", "e"}));

    QTemporaryDir dir;
    const QString path = dir.filePath("p.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // This has no line break anywhere, so every blank run in it is content and the saved file has
    // to contain these bytes unchanged.
    const QByteArray written = "<r><p><em>a</em> <em>b</em></p><p><em>a</em> <!--c--> <?pi x?> <em>b</em></p></r>";
    f.write(written);
    f.close();
    DomDocument d = DomDocument::create();
    // Guards the premise: with preserving on, the spaces would survive whatever the rule for a
    // single line did.
    ASSERT_FALSE(d.preserveWhiteSpace());
    ASSERT_TRUE(d.load(path)) << d.parseError().reason.toStdString();
    // Saves over the file just loaded. The QFile was closed before that, and is opened again below
    // to read what the save wrote.
    d.save(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Looks for the root element inside the file instead of comparing the whole, so what the save
    // puts around it does not matter.
    EXPECT_TRUE(f.readAll().contains(written));
    EXPECT_EQ(d.documentElement().firstChild().text(), "a b");
    // Three runs of one space each lie between the two `em` elements, around the comment and the
    // processing instruction. Those two add nothing to the text, so the spaces meet and give three
    // in a row.
    EXPECT_EQ(d.documentElement().lastChild().text(), "a   b");
}

// A style sheet's `<xsl:text> </xsl:text>` writes a space; loaded and saved with the default
// white-space rule it must still say so, here and inside an entity's content.
TEST(DomLoader, WhiteSpaceThatIsContentSurvivesASave)
{
    // The sheet mixes both kinds of white space: indentation with line breaks, which the default
    // rule drops, and two `xsl:text` elements whose only content is a space, one written out and
    // one reached through `&sp;`.
    const QByteArray sheet = "<!DOCTYPE xsl:stylesheet [<!ENTITY sp '<xsl:text> </xsl:text>'>]>\n"
                             "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>\n"
                             "  <xsl:template match='/'>\n"
                             "    <xsl:value-of select='a'/><xsl:text> </xsl:text><xsl:value-of select='b'/>&sp;\n"
                             "  </xsl:template>\n"
                             "</xsl:stylesheet>\n";
    QTemporaryDir dir;
    const QString path = dir.filePath("sheet.xsl");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(sheet);
    f.close();
    DomDocument d = DomDocument::create();
    ASSERT_TRUE(d.load(path)) << d.parseError().reason.toStdString();
    d.save(path);
    // The second load reads only what the save wrote, so a space lost in either the first load or
    // the save shows up below.
    DomDocument back = DomDocument::create();
    ASSERT_TRUE(back.load(path)) << back.parseError().reason.toStdString();
    const DomNode tmpl = back.documentElement().firstChild();
    // Stops the test here if indentation was kept, since the first child would then be a text node
    // and the positions used below would mean nothing.
    ASSERT_EQ(tmpl.nodeName(), "xsl:template");
    EXPECT_EQ(childSummary(tmpl), (QStringList{"xsl:value-of", "xsl:text", "xsl:value-of", "sp"}));
    EXPECT_EQ(tmpl.childNodes().item(1).text(), " ");
    // Item 3 is the reference `sp`; its first child is the `xsl:text` element from the entity,
    // whose text is the space.
    EXPECT_EQ(tmpl.childNodes().item(3).firstChild().text(), " ");
}

// Drawing programs declare their namespaces through internal entities; the declared name is
// the entity's text, on the element, on the declaration and in the saved file.
TEST(DomLoader, NamespaceDeclarationsExpandInternalEntities)
{
    const QByteArray svg = "<?xml version='1.0'?>\n"
                           "<!DOCTYPE svg [\n"
                           "  <!ENTITY ns_svg \"http://www.w3.org/2000/svg\">\n"
                           "  <!ENTITY ns_xlink \"http://www.w3.org/1999/xlink\">\n"
                           "  <!ENTITY ns_part \"http://example.org/&amp;part\">\n"
                           "]>\n"
                           "<svg xmlns=\"&ns_svg;\" xmlns:xlink=\"&ns_xlink;\" xmlns:p=\"urn:&ns_xlink;#\">\n"
                           "<use xlink:href=\"#a\"/><p:g xmlns:q=\"&ns_part;\" q:k=\"v\"/>\n"
                           "</svg>\n";
    QTemporaryDir dir;
    const QString path = dir.filePath("drawing.svg");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(svg);
    f.close();
    // Runs on the tree from the original file and again on the tree from the saved one, so both
    // have to resolve to the same names. It relies on the default white-space rule: the line break
    // after the `svg` start tag is dropped, which makes `use` the first child.
    auto check = [](const DomDocument& d) {
        const DomElement root = d.documentElement();
        EXPECT_EQ(root.namespaceURI(), "http://www.w3.org/2000/svg");
        EXPECT_EQ(root.getAttribute("xmlns"), "http://www.w3.org/2000/svg");
        EXPECT_EQ(root.getAttribute("xmlns:xlink"), "http://www.w3.org/1999/xlink");
        EXPECT_EQ(root.getAttribute("xmlns:p"), "urn:http://www.w3.org/1999/xlink#");
        const DomElement use = root.firstChild().toElement();
        EXPECT_EQ(use.namespaceURI(), "http://www.w3.org/2000/svg");
        // The prefix is declared on the root and used on a child, so the expanded name has to be
        // what descendants inherit, not just what the declaration reports.
        EXPECT_EQ(use.getAttributeNode("xlink:href").namespaceURI(), "http://www.w3.org/1999/xlink");
        const DomElement g = use.nextSibling().toElement();
        EXPECT_EQ(g.namespaceURI(), "urn:http://www.w3.org/1999/xlink#");
        // Here the prefix is declared by an attribute of the same start tag that uses it.
        EXPECT_EQ(g.getAttributeNode("q:k").namespaceURI(), "http://example.org/&part");
    };
    DomDocument d = DomDocument::create();
    ASSERT_TRUE(d.load(path)) << d.parseError().reason.toStdString();
    check(d);
    d.save(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    f.close();
    // The references stay references, and read back as before.
    EXPECT_TRUE(saved.contains("<svg xmlns=\"&ns_svg;\" xmlns:xlink=\"&ns_xlink;\" xmlns:p=\"urn:&ns_xlink;#\""))
        << saved.constData();
    DomDocument back = DomDocument::create();
    ASSERT_TRUE(back.load(path)) << back.parseError().reason.toStdString();
    check(back);
}

// Writes each case to disk as raw bytes and loads it by path, so that detecting the encoding is
// part of the test. The declaration has to appear as a processing instruction named "xml" whose
// value is the text as written, with its own quote style but without the blank before `?>`. A
// target that merely starts with "xml" does not count.
TEST(DomLoader, DeclarationBecomesTheFirstNodeInEveryEncoding)
{
    struct Case
    {
        // More than a label: the end of the loop looks for "16" or "latin" in it to decide whether
        // the root's text is compared. Rewording one of those rows can silently drop that check.
        const char* what;
        QByteArray bytes;
        const char* data; // null: no declaration node
    };
    // Encodes by hand, splitting each UTF-16 unit into its two bytes. U+00E9 becomes E9 00 in
    // little-endian order and 00 E9 in big-endian order, after the matching byte order mark FF FE
    // or FE FF.
    auto utf16 = [](const QString& s, bool le, bool bom) {
        QByteArray b;
        if (bom)
            b += le ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
        for (QChar c : s) {
            const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
            b += le ? QByteArray() + lo + hi : QByteArray() + hi + lo;
        }
        return b;
    };
    const QString withEnc16 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r>\u00e9</r>");
    const Case cases[] = {
        {"utf-8", "<?xml version=\"1.0\"?><r/>", "version=\"1.0\""},
        {"utf-8 with bom", "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8' ?><r/>", "version='1.0' encoding='UTF-8'"},
        {"none", "<r/>", nullptr},
        {"pi that is not the declaration", "<?xml-stylesheet href='a'?><r/>", nullptr},
        {"utf-16le with bom", utf16(withEnc16, true, true), "version=\"1.0\" encoding=\"UTF-16\""},
        {"utf-16be with bom", utf16(withEnc16, false, true), "version=\"1.0\" encoding=\"UTF-16\""},
        {"latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE9</r>",
         "version=\"1.0\" encoding=\"ISO-8859-1\""},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("f.xml");
        QFile f(path);
        // All cases reuse one file, so it is truncated; the tail of a longer earlier case would
        // otherwise follow a shorter one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        DomDocument d = DomDocument::create();
        ASSERT_TRUE(d.load(path)) << d.parseError().reason.toStdString();
        DomNode first = d.firstChild();
        if (c.data) {
            EXPECT_EQ(first.nodeType(), DomNodeType::ProcessingInstruction);
            EXPECT_EQ(first.nodeName(), "xml");
            EXPECT_EQ(first.nodeValue(), QString::fromUtf8(c.data));
        } else {
            EXPECT_NE(first.nodeName(), "xml");
        }
        if (QByteArray(c.what).contains("16") || QByteArray(c.what).contains("latin")) {
            // The declaration is plain ASCII, so it alone would not show a wrong decoding. The
            // accented letter does, and only the UTF-16 and Latin-1 rows contain it.
            EXPECT_EQ(d.documentElement().text(), QStringLiteral("\u00e9"));
        }
    }
}

// The argument is a QString, which is already decoded, so the encoding named in the declaration
// cannot describe it. If the name were honoured, the unknown one would fail and U+4E2D could not
// be read as ISO-8859-1. The declaration node still has to report the name as written.
TEST(DomLoader, LoadXmlIgnoresTheDeclaredEncoding)
{
    for (const char* enc : {"UTF-16", "ISO-8859-1", "no-such-encoding"}) {
        SCOPED_TRACE(enc);
        DomDocument d = DomDocument::create();
        const QString decl = QStringLiteral("version=\"1.0\" encoding=\"%1\"").arg(enc);
        ASSERT_TRUE(d.loadXML("<?xml " + decl + "?><r>\u4e2d\u00e9</r>")) << d.parseError().reason.toStdString();
        EXPECT_EQ(d.documentElement().text(), QStringLiteral("\u4e2d\u00e9"));
        EXPECT_EQ(d.firstChild().nodeValue(), decl);
    }
}

// Text past libxml2's ten-million-byte lookahead loads as a file of the same size does: the
// palette store and scripts build documents that large in memory.
TEST(DomLoader, LoadXmlTakesTextLargerThanTenMegabytes)
{
    QString text = QStringLiteral("<?xml version=\"1.0\"?><r>");
    const QString item = QStringLiteral("<i a=\"1\">\u00e9l\u00e9ment</i>");
    // Each item is 20 UTF-16 units long, so this adds about 600,000 elements. The accented letters
    // take two bytes each in UTF-8, which makes the encoded form larger than the unit count.
    while (text.size() < 12 * 1000 * 1000)
        text += item;
    // Ends with a single text node of six million characters, which tests one very long run after
    // the many small ones. Its length is checked after the load, so text cut short near the end of
    // the input would be noticed.
    text += QStringLiteral("<t>") + QString(6 * 1000 * 1000, QLatin1Char('x')) + QStringLiteral("</t>");
    text += QStringLiteral("</r>");
    DomDocument d = DomDocument::create();
    ASSERT_TRUE(d.loadXML(text)) << d.parseError().reason.toStdString();
    EXPECT_EQ(d.documentElement().lastChild().text().size(), 6 * 1000 * 1000);
}

// The tree has one node per construct of the text, in its place: text split by references
// to predefined entities stays one node, each CDATA section is its own node, comments and
// processing instructions keep their place around the document type; the same with and
// without validation.
TEST(DomLoader, TreeHasOneNodePerConstructInPlace)
{
    struct Case
    {
        const char* input;
        QStringList top;  // children of the document
        QStringList root; // children of the document element
    };
    // Put into only those inputs whose `top` list names a document type. It declares `r` and `b`
    // as ANY so that those rows also pass validation, and `e` for the row that refers to it.
    const char* const dtd = "<!DOCTYPE r [<!ELEMENT r ANY><!ELEMENT b ANY><!ENTITY e 'x'>]>";
    const Case cases[] = {
        {"<r>a &amp; b&#65;c</r>", {"r"}, {"'a & bAc'"}},
        {"<r><![CDATA[a]]><![CDATA[b]]>c</r>", {"r"}, {"#cdata-section", "#cdata-section", "'c'"}},
        {"<r>a&e;b</r>", {"#document-type", "r"}, {"'a'", "e", "'b'"}},
        {"<?a?><!--b-->%1<!--c--><r/><?d?>", {"a", "#comment", "#document-type", "#comment", "r", "d"}, {}},
        {"<r>a<!--c-->b<?p?>c</r>", {"r"}, {"'a'", "#comment", "'b'", "p", "'c'"}},
        {"<r>\n <b/>\n <b> </b>\n</r>", {"r"}, {"b", "b"}},
    };
    // Differs from childSummary in naming the document type explicitly. In the DOM its node name
    // is the document type's name, here `r`, which could not be told from the root element in the
    // same list.
    auto summary = [](const DomNode& n) {
        QStringList out;
        for (DomNode c = n.firstChild(); c; c = c.nextSibling()) {
            if (c.nodeType() == DomNodeType::Text)
                out << QStringLiteral("'%1'").arg(c.nodeValue());
            else if (c.nodeType() == DomNodeType::DocumentType)
                out << QStringLiteral("#document-type");
            else
                out << c.nodeName();
        }
        return out;
    };
    for (const Case& c : cases) {
        QString input = QString::fromUtf8(c.input);
        // The expected list also decides how the input is built. With a document type in it, the
        // DTD replaces `%1` if the input has that mark, as in the row with comments on both sides
        // of it, and otherwise goes in front.
        const bool declared = c.top.contains(QStringLiteral("#document-type"));
        if (declared && input.contains(QLatin1String("%1")))
            input = input.arg(QString::fromUtf8(dtd));
        else if (declared)
            input.prepend(QString::fromUtf8(dtd));
        for (bool validate : {false, true}) {
            // Rows without a DTD are loaded once, without validation.
            if (validate && !declared)
                continue;
            SCOPED_TRACE(input.toStdString() + (validate ? " (validating)" : ""));
            DomDocument d = DomDocument::create();
            d.setValidateOnParse(validate);
            ASSERT_TRUE(d.loadXML(input)) << d.parseError().reason.toStdString();
            EXPECT_EQ(summary(d), c.top);
            EXPECT_EQ(summary(d.documentElement()), c.root);
        }
    }
}

TEST(DomLoader, DocumentTypeKeepsItsTextAndDeclarations)
{
    DomDocument d = DomDocument::create();
    // The internal subset holds "]" and ">" inside a comment and inside an entity value, so its
    // end cannot be found by looking for the first such characters. A wrong end would show in the
    // exact comparison of the node's text below.
    const QString doctype =
        QStringLiteral("<!DOCTYPE r PUBLIC \"-//X//DTD R//EN\" \"r.dtd\" [\n  <!-- a ] comment > -->\n"
                       "  <!ENTITY e \"v>]\">\n  <!NOTATION png SYSTEM \"image/png\">\n"
                       "  <!ENTITY pic SYSTEM \"p.png\" NDATA png>\n]>");
    ASSERT_TRUE(d.loadXML("<?xml version=\"1.0\"?>\n" + doctype + "\n<r>&e;</r>"));
    DomDocumentType dt = d.doctype();
    ASSERT_FALSE(dt.isNull());
    EXPECT_EQ(dt.xml(), doctype);
    EXPECT_EQ(dt.name(), "r");
    EXPECT_EQ(dt.publicId(), "-//X//DTD R//EN");
    EXPECT_EQ(dt.systemId(), "r.dtd");
    // Counts `e` and the unparsed `pic`; the notation `png` is kept in a map of its own.
    ASSERT_EQ(dt.entities().length(), 2);
    EXPECT_EQ(dt.entities().item(0).nodeName(), "e");
    EXPECT_EQ(dt.entities().getNamedItem("pic").toEntity().notationName(), "png");
    EXPECT_EQ(dt.notations().item(0).toNotation().systemId(), "image/png");
    // Serialising the document puts CR LF after each top-level node, the last one included, while
    // the line feeds inside the document type stay as they were read.
    EXPECT_EQ(d.xml(), "<?xml version=\"1.0\"?>\r\n" + doctype + "\r\n<r>&e;</r>\r\n");
}

TEST(DomLoader, ParseErrorsGiveCodeReasonAndPosition)
{
    struct Case
    {
        const char* input;
        HResult code;
        int line;
        int linepos;
        const char* srcText;
    };
    // Positions count from 1 and point to where the parser stopped, often just past the cause:
    // `<a><b></a>` has 10 characters and reports 11. They count characters, not bytes. In the row
    // with two accented letters, position 18 is the "/" after the repeated attribute; in UTF-8
    // bytes it would be 20. The source text is the failing line alone, without its line break.
    const Case cases[] = {
        {"<a><b></a>", hr::ParseErrorBase + 76, 1, 11, "<a><b></a>"},
        {"<a>\n  <\u00e9\u00e9 x='1' x='2'/></a>", hr::ParseErrorBase + 42, 2, 18, "  <\u00e9\u00e9 x='1' x='2'/></a>"},
        {"<a>&u;</a>", hr::UndefinedEntity, 1, 7, "<a>&u;</a>"},
        {"<a>\n<p:b/></a>", hr::ParseErrorBase + 201, 2, 5, "<p:b/></a>"},
        {"", hr::ParseErrorBase + 4, 1, 1, ""},
        {"<a/><b/>", hr::ParseErrorBase + 5, 1, 5, "<a/><b/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        DomDocument d = DomDocument::create();
        EXPECT_FALSE(d.loadXML(QString::fromUtf8(c.input)));
        const DomParseError& e = d.parseError();
        EXPECT_EQ(e.errorCode, c.code) << QString::number(quint32(e.errorCode), 16).toStdString();
        EXPECT_FALSE(e.reason.isEmpty());
        // libxml2 ends its messages with a line feed, which must not reach the reason.
        EXPECT_FALSE(e.reason.endsWith('\n'));
        EXPECT_EQ(e.line, c.line);
        EXPECT_EQ(e.linepos, c.linepos);
        EXPECT_EQ(e.srcText, QString::fromUtf8(c.srcText));
        EXPECT_FALSE(d.hasChildNodes());
    }
    // A good load clears the error.
    DomDocument d = DomDocument::create();
    // The same document is used for both loads, because the point is that the second one resets
    // what the first one left.
    EXPECT_FALSE(d.loadXML("<a>"));
    EXPECT_TRUE(d.loadXML("<a/>"));
    EXPECT_EQ(d.parseError().errorCode, 0);
}

// Loads the same files under different settings, since the settings decide which error comes
// first. An undefined entity is reported as such while the DTD is left alone, but once externals
// are resolved and the DTD is missing, the missing DTD is reported instead.
TEST(DomLoader, LoadRetryMatrixGivesTheExactCodes)
{
    struct Case
    {
        const char* file;
        bool resolveExternals;
        bool validate;
        HResult code; // 0: loads
    };
    // Validation on its own is enough to make the DTD necessary: missing-dtd.xml loads with both
    // settings off and gives ObjectNotFound with either one on. A main file that does not exist
    // gives the same code as a missing DTD.
    const Case cases[] = {
        {"retry/undefined-with-dtd.xml", false, false, hr::UndefinedEntity},
        {"retry/undefined-with-dtd.xml", true, false, 0},
        {"retry/undefined-missing-dtd.xml", false, false, hr::UndefinedEntity},
        {"retry/undefined-missing-dtd.xml", true, false, hr::ObjectNotFound},
        {"retry/missing-dtd.xml", false, false, 0},
        {"retry/missing-dtd.xml", true, false, hr::ObjectNotFound},
        {"retry/missing-dtd.xml", false, true, hr::ObjectNotFound},
        {"retry/network-dtd.xml", false, false, 0},
        {"retry/network-dtd.xml", true, false, hr::ObjectNotFound},
        {"retry/reachable-dtd.xml", true, false, 0},
        {"retry/no-such-file.xml", false, false, hr::ObjectNotFound},
        // The system catalog knows this public identifier; catalogs stay off and the
        // network is never used, so the DTD is simply not found.
        {"retry/xhtml-public.xml", false, false, hr::UndefinedEntity},
        {"retry/xhtml-public.xml", true, false, hr::ObjectNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.resolveExternals ? " resolve" : "") + (c.validate ? " validate" : ""));
        DomDocument d = DomDocument::create();
        d.setResolveExternals(c.resolveExternals);
        d.setValidateOnParse(c.validate);
        const bool ok = d.load(dataFile(c.file));
        EXPECT_EQ(ok, c.code == 0);
        EXPECT_EQ(d.parseError().errorCode, c.code) << d.parseError().reason.toStdString();
    }
    // With the DTD loaded, its entity expands and its defaults appear unspecified.
    DomDocument d = DomDocument::create();
    d.setResolveExternals(true);
    ASSERT_TRUE(d.load(dataFile("retry/undefined-with-dtd.xml")));
    EXPECT_EQ(d.documentElement().text(), "from the DTD");
    EXPECT_FALSE(d.documentElement().getAttributeNode("d").specified());
    EXPECT_EQ(d.url(), dataFile("retry/undefined-with-dtd.xml"));
    // A file: URL works like a path.
    DomDocument u = DomDocument::create();
    EXPECT_TRUE(u.load("file://" + dataFile("retry/missing-dtd.xml")));
}

TEST(DomLoader, ValidationFollowsTheDtdWhenThereIsOne)
{
    struct Case
    {
        const char* input;
        bool ok;
    };
    const Case cases[] = {
        {"<!DOCTYPE r [<!ELEMENT r (a)><!ELEMENT a EMPTY>]><r><a/></r>", true},
        {"<!DOCTYPE r [<!ELEMENT r (a)><!ELEMENT a EMPTY>]><r/>", false},
        {"<!DOCTYPE r [<!ELEMENT r EMPTY><!ATTLIST r id ID #REQUIRED>]><r/>", false},
        {"<r><anything/></r>", true}, // no DTD: validating succeeds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        DomDocument d = DomDocument::create();
        d.setValidateOnParse(true);
        EXPECT_EQ(d.loadXML(QString::fromUtf8(c.input)), c.ok);
        if (!c.ok) {
            // The mask drops the low 12 bits, so a code from 0xC00CF000 to 0xC00CFFFF passes. Only
            // the range is checked, because the two refused rows break different rules: one lacks
            // a required child, the other a required attribute.
            EXPECT_EQ(quint32(d.parseError().errorCode) & 0xFFFFF000u, 0xC00CF000u);
        }
        // The same input has to load without validation, which shows that the refusals above are
        // about validity and that each row is well formed.
        DomDocument lax = DomDocument::create();
        EXPECT_TRUE(lax.loadXML(QString::fromUtf8(c.input)));
    }
}

TEST(DomLoader, HostileInputFailsCleanly)
{
    struct Case
    {
        const char* what;
        QString input;
    };
    // Builds a chain from `a0`, which is 10 characters, up to `a11`, each link referring ten times
    // to the one below. Fully expanded, `a11` would be 10 times 10 to the power 11, or 10^12
    // characters, from an input of about a thousand. In the loop the first arg call fills the
    // single %1 and the second fills all ten %2 marks at once.
    QString billion = "<!DOCTYPE r [<!ENTITY a0 'xxxxxxxxxx'>";
    for (int i = 1; i < 12; ++i)
        billion +=
            QStringLiteral("<!ENTITY a%1 '&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;'>").arg(i).arg(i - 1);
    billion += "]><r>&a11;</r>";
    // None of these 5,000 start tags is closed, so the input is malformed as well as deep.
    QString deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    // The `.invalid` domain is reserved and does not resolve. The NUL is appended as a QChar
    // because a string literal converted to QString would end at it.
    const Case cases[] = {
        {"entity amplification", billion},
        {"deep nesting", deep},
        {"external entity over the network", "<!DOCTYPE r [<!ENTITY x SYSTEM 'http://example.invalid/x'>]><r>&x;</r>"},
        {"recursive entity", "<!DOCTYPE r [<!ENTITY a '&b;'><!ENTITY b '&a;'>]><r>&a;</r>"},
        {"truncated", "<r a='"},
        {"nul character", QString("<r>") + QChar(0) + "</r>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DomDocument d = DomDocument::create();
        // With both settings on, the external entity is actually asked for instead of being left
        // unresolved. The checks ask only for a code and a reason, not for a particular code.
        d.setResolveExternals(true);
        d.setValidateOnParse(true);
        EXPECT_FALSE(d.loadXML(c.input));
        EXPECT_NE(d.parseError().errorCode, 0);
        EXPECT_FALSE(d.parseError().reason.isEmpty());
    }
}

TEST(DomLoader, AttributeValuesAreNormalisedAsDeclared)
{
    struct Case
    {
        const char* input;
        const char* value;
    };
    // Types made of tokens, such as ID and NMTOKENS, lose outer blanks and have inner runs reduced
    // to one space; CDATA keeps them. The two line feeds differ by route: through an entity,
    // `&#10;` is already a real line feed in the replacement text and is normalised to a space,
    // while written directly in the attribute it stays a line feed.
    const Case cases[] = {
        {"<!DOCTYPE r [<!ATTLIST r id ID #IMPLIED>]><r id='  a   b  '/>", "a b"},
        {"<!DOCTYPE r [<!ATTLIST r t NMTOKENS #IMPLIED>]><r t=' x  y '/>", "x y"},
        {"<!DOCTYPE r [<!ATTLIST r c CDATA #IMPLIED>]><r c='  a   b  '/>", "  a   b  "},
        {"<!DOCTYPE r [<!ENTITY e '&#10;'>]><r c='x&e;y'/>", "x y"},
        {"<!DOCTYPE r [<!ENTITY e 'in&amp;side'>]><r c='[&e;]'/>", "[in&side]"},
        {"<r c='a&#10;b&amp;'/>", "a\nb&"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        DomDocument d = DomDocument::create();
        ASSERT_TRUE(d.loadXML(QString::fromUtf8(c.input))) << d.parseError().reason.toStdString();
        const DomNode a = d.documentElement().attributes().item(0);
        EXPECT_EQ(a.nodeValue(), QString::fromUtf8(c.value));
    }
}

// "&" in a namespace URI is easily kept in its escaped form by the parser; the URI
// must read back as written, on the element, on its declaration and in `xml`. A
// namespace name is any string: one that is not URI syntax still loads.
TEST(DomLoader, NamespaceUrisKeepTheirAmpersands)
{
    struct Case
    {
        const char* input;
        const char* uri;
    };
    // The escapes cover named and numeric references, several in one name, and "<" and ">" beside
    // "&".
    const Case cases[] = {
        {"<r xmlns='http://x/?a=1&amp;b=2'/>", "http://x/?a=1&b=2"},
        {"<p:r xmlns:p='urn:a&#38;b'/>", "urn:a&b"},
        {"<r xmlns='urn:&lt;&amp;&gt;'/>", "urn:<&>"},
        {"<r xmlns='a b'/>", "a b"},
        {"<r xmlns:a='urn:a' xmlns='urn:x&amp;y&amp;z'/>", "urn:x&y&z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        DomDocument d = DomDocument::create();
        ASSERT_TRUE(d.loadXML(QString::fromUtf8(c.input))) << d.parseError().reason.toStdString();
        const DomNode e = d.documentElement();
        EXPECT_EQ(e.namespaceURI(), QString::fromUtf8(c.uri));
        // Takes the last attribute as the declaration under test, so a row with several has to put
        // it last, as the one with `xmlns:a` does.
        const DomNode decl = e.attributes().item(e.attributes().length() - 1);
        EXPECT_EQ(decl.nodeValue(), QString::fromUtf8(c.uri));
        DomDocument again = DomDocument::create();
        // Parsing the serialised form proves that the ampersand was escaped again: a bare "&"
        // would not be well formed, and one escaped twice would read back as "&amp;" in the next
        // check.
        ASSERT_TRUE(again.loadXML(d.xml()));
        EXPECT_EQ(again.documentElement().namespaceURI(), QString::fromUtf8(c.uri));
    }
}
