// The `xml` text and save: escaping, namespace fix-up and encodings.

#include "platform/xml/DomDocument.h"
#include "platform/xml/Serializer.h"

#include <gtest/gtest.h>

#include <functional>

#include <QFile>
#include <QTemporaryDir>

#include <iconv.h>

using namespace qrx::xml;

namespace {

// The bytes of the file at path after writing input there, loading it into d with white space
// kept and saving it unchanged; empty when the load failed.
QByteArray savedUnchanged(DomDocument& d, const QString& path, const QByteArray& input)
{
    QFile in(path);
    if (!in.open(QIODevice::WriteOnly))
        return {};
    in.write(input);
    in.close();
    d.setPreserveWhiteSpace(true);
    if (!d.load(path)) {
        ADD_FAILURE() << d.parseError().reason.toStdString();
        return {};
    }
    d.save(path);
    QFile out(path);
    return out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
}

} // namespace

TEST(DomSerializer, EscapesTextAndAttributeValues)
{
    DomDocument d = DomDocument::create();
    DomElement r = d.createElement("r");
    d.appendChild(r);
    r.setAttribute("a", "<&\"'>\t\n\r");
    r.appendChild(d.createTextNode("<&>\"'\r\n\t"));
    r.appendChild(d.createCDATASection("<&>"));
    r.appendChild(d.createComment("<&>"));
    r.appendChild(d.createProcessingInstruction("pi", "<&>"));
    r.appendChild(d.createProcessingInstruction("empty", ""));
    r.appendChild(d.createEntityReference("amp2"));
    EXPECT_EQ(r.xml(), "<r a=\"&lt;&amp;&quot;'>&#9;&#10;&#13;\">&lt;&amp;&gt;\"'&#13;\n\t<![CDATA[<&>]]>"
                       "<!--<&>--><?pi <&>?><?empty?>&amp2;</r>");
    EXPECT_EQ(r.getAttributeNode("a").xml(), "a=\"&lt;&amp;&quot;'>&#9;&#10;&#13;\"");
    // A round trip through the parser gives the same values back.
    DomDocument back = DomDocument::create();
    back.setPreserveWhiteSpace(true);
    ASSERT_TRUE(back.loadXML(d.xml().replace("&amp2;", "")));
    EXPECT_EQ(back.documentElement().getAttribute("a"), "<&\"'>\t\n\r");
    EXPECT_EQ(back.documentElement().firstChild().nodeValue(), "<&>\"'\r\n\t");
}

TEST(DomSerializer, DeclaresNamespacesMissingInScope)
{
    DomDocument d = DomDocument::create();
    struct Case
    {
        const char* what;
        std::function<DomNode()> build;
        const char* xml;
    };
    const Case cases[] = {
        {"prefixed element", [&] { return d.createNode(1, "p:a", "urn:p"); }, "<p:a xmlns:p=\"urn:p\"/>"},
        {"default namespace element", [&] { return d.createNode(1, "a", "urn:d"); }, "<a xmlns=\"urn:d\"/>"},
        {"child without namespace under a default one",
         [&] {
             DomNode a = d.createNode(1, "a", "urn:d");
             a.appendChild(d.createElement("b"));
             return a;
         },
         "<a xmlns=\"urn:d\"><b xmlns=\"\"/></a>"},
        {"child in the same namespace",
         [&] {
             DomNode a = d.createNode(1, "p:a", "urn:p");
             a.appendChild(d.createNode(1, "p:b", "urn:p"));
             return a;
         },
         "<p:a xmlns:p=\"urn:p\"><p:b/></p:a>"},
        {"prefix rebound in a child",
         [&] {
             DomNode a = d.createNode(1, "p:a", "urn:p");
             a.appendChild(d.createNode(1, "p:b", "urn:q"));
             return a;
         },
         "<p:a xmlns:p=\"urn:p\"><p:b xmlns:p=\"urn:q\"/></p:a>"},
        {"prefixed attribute",
         [&] {
             DomElement a = d.createElement("a");
             a.setAttributeNode(d.createNode(2, "q:x", "urn:q").toAttribute());
             return a;
         },
         "<a xmlns:q=\"urn:q\" q:x=\"\"/>"},
        {"declaration already written",
         [&] {
             DomElement a = d.createNode(1, "p:a", "urn:p").toElement();
             a.setAttribute("xmlns:p", "urn:p");
             return a;
         },
         "<p:a xmlns:p=\"urn:p\"/>"},
        {"attribute prefix taken by the element for another namespace",
         [&] {
             DomElement a = d.createNode(1, "p:a", "urn:p").toElement();
             a.setAttributeNode(d.createNode(2, "p:x", "urn:other").toAttribute());
             return a;
         },
         "<p:a xmlns:p=\"urn:p\" xmlns:ns0=\"urn:other\" ns0:x=\"\"/>"},
        {"xml prefix never declared",
         [&] {
             DomElement a = d.createElement("a");
             a.setAttribute("xml:lang", "en");
             return a;
         },
         "<a xml:lang=\"en\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.build().xml(), QString::fromUtf8(c.xml));
    }
    // A subtree moved out of its declaring parent still serialises to well-formed text.
    DomDocument s = DomDocument::create();
    ASSERT_TRUE(s.loadXML("<r xmlns='urn:d' xmlns:p='urn:p'><p:a><b/></p:a></r>"));
    DomNode a = s.documentElement().firstChild();
    EXPECT_EQ(a.xml(), "<p:a xmlns:p=\"urn:p\"><b xmlns=\"urn:d\"/></p:a>");
}

TEST(DomSerializer, DocumentXmlPutsCrLfAfterTopLevelNodes)
{
    DomDocument d = DomDocument::create();
    ASSERT_TRUE(d.loadXML("<?xml version=\"1.0\"?>\n<!--c-->\n<r>\n<a/></r>\n<?pi x?>"));
    EXPECT_EQ(d.xml(), "<?xml version=\"1.0\"?>\r\n<!--c-->\r\n<r><a/></r>\r\n<?pi x?>\r\n");
}

// A save writes the line ends the file was read with after its top-level nodes, and none after
// the last one when the file had none; `xml` always uses CR LF.
TEST(DomSerializer, SaveKeepsTheFileOwnLineEnds)
{
    struct Case
    {
        const char* name;
        QByteArray input;
        QByteArray saved;
    };
    const QByteArray lf = "<?xml version=\"1.0\"?>\n<!--c-->\n<r>\n<a/>\n</r>\n";
    const QByteArray crlf = "<?xml version=\"1.0\"?>\r\n<!--c-->\r\n<r><a/></r>\r\n";
    auto utf16 = [](const char* text) {
        QByteArray out("\xFF\xFE", 2);
        for (const char* p = text; *p; ++p)
            out.append(*p).append('\0');
        return out;
    };
    const char* wide = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<r/>\r\n";
    const Case cases[] = {
        {"LF", lf, lf},
        {"CR LF", crlf, crlf},
        {"no final line end", "<!--c-->\n<r/>", "<!--c-->\n<r/>"},
        {"one line", "<r/>", "<r/>"},
        {"UTF-16 with CR LF", utf16(wide), utf16(wide)},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("lines.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DomDocument d = DomDocument::create();
        EXPECT_EQ(savedUnchanged(d, path, c.input), c.saved);
        EXPECT_TRUE(d.xml().endsWith("\r\n"));
    }
    // A new document: LF, and one after the last node.
    DomDocument d = DomDocument::create();
    d.appendChild(d.createProcessingInstruction("xml", "version=\"1.0\""));
    d.appendChild(d.createElement("r"));
    d.save(path);
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), "<?xml version=\"1.0\"?>\n<r/>\n");
}

TEST(DomSerializer, SaveEncodesAsTheDeclarationSays)
{
    struct Case
    {
        const char* declaration; // null: none
        QByteArray expectedStart;
        QByteArray mustContain;
    };
    const QString text = QStringLiteral("r\u00e9\u4e2d");
    const Case cases[] = {
        {nullptr, "<r>", QString("<r>" + text + "</r>").toUtf8()},
        {"version=\"1.0\" encoding=\"UTF-8\"", "<?xml", text.toUtf8()},
        {"version=\"1.0\" encoding=\"utf-16\"", QByteArray("\xFF\xFE<\0?\0", 6), QByteArray("\xE9\x00\x2D\x4E", 4)},
        {"version=\"1.0\" encoding=\"ISO-8859-1\"", "<?xml", "r\xE9&#20013;"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declaration ? c.declaration : "none");
        DomDocument d = DomDocument::create();
        if (c.declaration)
            d.appendChild(d.createProcessingInstruction("xml", QString::fromUtf8(c.declaration)));
        DomElement r = d.createElement("r");
        d.appendChild(r);
        r.appendChild(d.createTextNode(text));
        const QString path = dir.filePath("out.xml");
        d.save(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith(c.expectedStart)) << bytes.toHex().toStdString();
        EXPECT_TRUE(bytes.contains(c.mustContain)) << bytes.toHex().toStdString();
        // And it loads back to the same text.
        DomDocument back = DomDocument::create();
        ASSERT_TRUE(back.load(path)) << back.parseError().reason.toStdString();
        EXPECT_EQ(back.documentElement().text(), text);
    }
}

namespace {

// The bytes of the whole text in one go, by means independent of the save: Qt for UTF-8,
// by hand for UTF-16 and ISO-8859-1 (a reference for each character it lacks), the C
// library's converter for the rest.
QByteArray encodeWhole(const QString& text, const QByteArray& encoding)
{
    if (encoding.isEmpty() || encoding == "UTF-8")
        return text.toUtf8();
    QByteArray out;
    if (encoding == "UTF-16") {
        out = QByteArray("\xFF\xFE", 2);
        for (QChar c : text)
            out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        return out;
    }
    if (encoding == "ISO-8859-1") {
        for (char32_t c : text.toUcs4())
            out += c < 0x100 ? QByteArray(1, char(c)) : "&#" + QByteArray::number(uint(c)) + ";";
        return out;
    }
    iconv_t cd = iconv_open(encoding.constData(), "UTF-8");
    if (cd == iconv_t(-1))
        return {};
    QByteArray in = text.toUtf8();
    out.resize(in.size() * 4 + 16);
    char* ip = in.data();
    size_t il = size_t(in.size());
    char* op = out.data();
    size_t ol = size_t(out.size());
    const bool ok = iconv(cd, &ip, &il, &op, &ol) != size_t(-1);
    iconv_close(cd);
    if (!ok)
        return {};
    out.resize(out.size() - qsizetype(ol));
    return out;
}

} // namespace

// A save writes the document as it goes; its bytes are those of the whole text encoded at
// once, whatever falls on the boundaries of what is written at a time: pairs of surrogates,
// escapes, runs of characters an encoding writes with a shift state, nodes longer than the
// buffer.
TEST(DomSerializer, SaveWritesTheBytesOfTheWholeText)
{
    auto body = [](const QString& chars, int items) {
        QString s;
        for (int i = 0; i < items; ++i) {
            const QString n = QString::number(i);
            s += QStringLiteral("<item id=\"i%1\" note=\"%2 &amp; &quot;%1&quot;\">%2 &lt;%1&gt; ").arg(n, chars);
            s += chars.repeated(i % 7) + QStringLiteral("<b>") + n + QStringLiteral("</b></item>\n");
        }
        return s;
    };
    const QString pair = QStringLiteral("\U0001F600");
    const QString wide = QStringLiteral("r\u00e9\u4e2d") + pair;
    const QString japanese = QStringLiteral("\u4e2d\u3042\u3044abc");
    struct Case
    {
        const char* name;
        QByteArray encoding; // empty: no declaration
        QString content;
    };
    const Case cases[] = {
        {"small, no declaration", {}, QStringLiteral("<r>") + wide + QStringLiteral("</r>")},
        {"UTF-8", "UTF-8", QStringLiteral("<r>\n") + body(wide, 3000) + QStringLiteral("</r>")},
        // Every character either escape replaces, beside what is written as it stands.
        {"UTF-8, every escape", "UTF-8",
         QStringLiteral("<r>")
             + QStringLiteral("<e a=\"&lt;&amp;&quot;'&gt;&#9;&#10;&#13;\">&lt;&amp;&gt;\"'&#13;\n\t%1"
                              "<![CDATA[<&>]]><!--<&>--><?pi <&>?></e>")
                   .arg(wide)
                   .repeated(2000)
             + QStringLiteral("</r>")},
        // Texts of pairs longer than the buffer, one of them an odd number of characters
        // after the other, so that one is cut between the halves of a pair.
        {"UTF-8, long runs of pairs", "UTF-8",
         QStringLiteral("<r>") + pair.repeated(70000) + QStringLiteral("<e/>x") + pair.repeated(50000)
             + QStringLiteral("</r>")},
        {"UTF-16", "UTF-16",
         QStringLiteral("<r>\n") + body(wide, 3000) + QStringLiteral("x") + pair.repeated(40001)
             + QStringLiteral("</r>")},
        {"ISO-8859-1", "ISO-8859-1", QStringLiteral("<r>\n") + body(wide, 3000) + QStringLiteral("</r>")},
        {"Shift_JIS", "SHIFT_JIS", QStringLiteral("<r>\n") + body(japanese, 3000) + QStringLiteral("</r>")},
        // The converter's shift state carries over from one write to the next.
        {"ISO-2022-JP", "ISO-2022-JP",
         QStringLiteral("<r>\n") + body(japanese, 3000) + QStringLiteral("<t>")
             + QStringLiteral("\u4e2d").repeated(70000) + QStringLiteral("</t></r>")},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("streamed.xml");
    for (const Case& c : cases) {
        for (const char* lineEnd : {"\n", "\r\n"}) {
            SCOPED_TRACE(std::string(c.name) + (lineEnd[1] ? ", CR LF" : ", LF"));
            const QString declaration =
                c.encoding.isEmpty()
                    ? QString()
                    : QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QString::fromLatin1(c.encoding))
                          + QLatin1String(lineEnd);
            DomDocument d = DomDocument::create();
            d.setPreserveWhiteSpace(true);
            ASSERT_TRUE(d.loadXML(declaration + QStringLiteral("<!--top-->") + QLatin1String(lineEnd) + c.content
                                  + QLatin1String(lineEnd)))
                << d.parseError().reason.toStdString();
            // `xml` has CR LF only between top-level nodes; the save, the file's line ends throughout.
            QString text = d.xml();
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            if (lineEnd[1])
                text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
            const QByteArray expected = encodeWhole(text, c.encoding);
            ASSERT_FALSE(expected.isEmpty()) << "no reference encoder";
            d.save(path);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray saved = f.readAll();
            ASSERT_EQ(saved.size(), expected.size());
            EXPECT_TRUE(saved == expected);
        }
    }
}

TEST(DomSerializer, FailedSaveThrowsAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    DomDocument d = DomDocument::create();
    ASSERT_TRUE(d.loadXML("<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><r/>"));
    const QString path = dir.filePath("keep.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    try {
        d.save(path);
        FAIL() << "saving in an unknown encoding succeeded";
    } catch (const DomError& e) {
        EXPECT_EQ(e.hresult(), hr::E_FAIL);
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old");
    f.close();
    try {
        DomDocument::create().save(dir.filePath("no/such/dir/x.xml"));
        FAIL() << "saving into a missing folder succeeded";
    } catch (const DomError& e) {
        EXPECT_EQ(e.hresult(), hr::PathNotFound);
    }
}

// A prefix of the text is the text cut at that length, however the cut falls:
// inside a name, an escape, a declaration added for a namespace, a value.
TEST(DomSerializer, APrefixIsTheTextCutAtItsLength)
{
    DomDocument d = DomDocument::create();
    d.setPreserveWhiteSpace(true);
    ASSERT_TRUE(d.loadXML("<?pi data?><r a='&lt;v&amp;'><p:e xmlns:p='urn:p' p:x='1'>t &amp; u<![CDATA[c]]>"
                          "<!--note--></p:e><f/>tail</r>"));
    const DomElement e = d.documentElement().firstChild().toElement();
    for (const DomNode& node : {DomNode(d), DomNode(d.documentElement()), DomNode(e),
                                DomNode(d.documentElement().getAttributeNode("a")), d.firstChild()}) {
        const QString whole = node.xml();
        for (qsizetype length = 0; length <= whole.size() + 2; ++length)
            ASSERT_EQ(serializeNodePrefix(node, length), whole.left(length)) << length << " of " << whole.toStdString();
    }
    EXPECT_EQ(serializeNodePrefix(DomNode(), 10), QString());
}

// An unchanged load and save with white space kept gives the file back: attributes in the
// order written, declarations among them; the file's line ends in text, between tags and in
// comments; entity references in attribute values as references.
TEST(DomSerializer, UnchangedSaveGivesTheFileBack)
{
    struct Case
    {
        const char* name;
        QByteArray input;
        QByteArray saved; // empty: the input
    };
    const QByteArray dtd = "<!DOCTYPE r [<!ENTITY e \"urn:e\"><!ENTITY ns \"urn:d\">]>\n";
    const Case cases[] = {
        {"xmlns first", "<r xmlns=\"urn:d\" a=\"1\"/>\n", {}},
        {"xmlns in the middle", "<r a=\"1\" xmlns=\"urn:d\" b=\"2\"/>\n", {}},
        {"xmlns last", "<svg height=\"16px\" width=\"16px\" xmlns=\"http://www.w3.org/2000/svg\"/>\n", {}},
        {"prefixed declarations among attributes",
         "<r a=\"1\" xmlns:p=\"urn:p\" p:b=\"2\" xmlns:q=\"urn:q\" q:c=\"3\"><p:x c=\"4\" xmlns:p=\"urn:p2\"/></r>\n",
         {}},
        {"declarations with a value past ASCII", "<r t=\"\xc3\xa9t\xc3\xa9\" xmlns=\"urn:d\"/>\n", {}},
        {"a DTD default stays unwritten",
         "<!DOCTYPE r [<!ATTLIST r d CDATA \"x\">]>\n<r b=\"1\" xmlns=\"urn:d\" a=\"2\"/>\n",
         {}},
        {"CR LF in text", "<r>one\r\ntwo</r>\r\n", {}},
        {"CR LF between tags", "<r>\r\n  <a/>\r\n  <b>x</b>\r\n</r>\r\n", {}},
        {"CR LF in comments, CDATA and PIs", "<r><!--a\r\nb--><![CDATA[c\r\nd]]><?p e\r\nf?></r>\r\n", {}},
        {"CR LF in attribute values", "<r a=\"one\r\n two\" b=\"x&#13;&#10;y\" c=\"z\"/>\r\n", {}},
        {"LF", "<r a=\"one\n two\">x\ny<!--a\nb-->\n</r>\n", {}},
        {"a tab in an attribute value", "<r a=\"x\ty\"/>\n", {}},
        {"mixed, CR LF first", "<r>\r\n<a>x\ny</a>\n</r>\r\n", "<r>\r\n<a>x\r\ny</a>\r\n</r>\r\n"},
        {"mixed, LF first", "<r>\n<a>x\r\ny</a>\r\n</r>\n", "<r>\n<a>x\ny</a>\n</r>\n"},
        {"an entity reference alone", dtd + "<r a=\"&e;\"/>\n", {}},
        {"an entity reference beside text", dtd + "<r a=\"x &e; y\" b=\"2\"/>\n", {}},
        {"an entity reference beside a character reference", dtd + "<r a=\"&#65;&e;\"/>\n", {}},
        {"a namespace name from an entity", dtd + "<r b=\"1\" xmlns=\"&ns;\"/>\n", {}},
        {"references in single quotes", dtd + "<r a='\"&e;\"'/>\n", dtd + "<r a=\"&quot;&e;&quot;\"/>\n"},
        {"character references alone are written as characters", "<r a=\"caf&#xE9;&gt;\"/>\n",
         "<r a=\"caf\xc3\xa9>\"/>\n"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("same.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DomDocument d = DomDocument::create();
        EXPECT_EQ(savedUnchanged(d, path, c.input), c.saved.isEmpty() ? c.input : c.saved);
    }
}

TEST(DomSerializer, AttributesKeepTheirWrittenOrderThroughEdits)
{
    DomDocument d = DomDocument::create();
    ASSERT_TRUE(d.loadXML("<!DOCTYPE r [<!ENTITY e \"urn:e\">]><r b=\"&e;\" xmlns:p=\"urn:p\" a=\"1\"/>"));
    DomElement r = d.documentElement();
    auto names = [&] {
        QStringList out;
        const DomNamedNodeMap map = r.attributes();
        for (int i = 0; i < map.length(); ++i)
            out << map.item(i).nodeName();
        return out.join(' ');
    };
    EXPECT_EQ(names(), "b xmlns:p a");
    EXPECT_EQ(r.getAttribute("b"), "urn:e");
    r.setAttribute("a", "2");
    r.setAttribute("c", "3");
    EXPECT_EQ(names(), "b xmlns:p a c");
    EXPECT_EQ(r.xml(), "<r b=\"&e;\" xmlns:p=\"urn:p\" a=\"2\" c=\"3\"/>");
    // A changed value is written as it now is; a copy in the same document keeps the reference.
    DomElement copy = r.cloneNode(false).toElement();
    r.getAttributeNode("b").setValue("x&y");
    EXPECT_EQ(r.xml(), "<r b=\"x&amp;y\" xmlns:p=\"urn:p\" a=\"2\" c=\"3\"/>");
    EXPECT_EQ(copy.xml(), "<r b=\"&e;\" xmlns:p=\"urn:p\" a=\"2\" c=\"3\"/>");
    // In another document the entity may be unknown: the value is written out.
    DomDocument other = DomDocument::create();
    other.appendChild(copy);
    EXPECT_EQ(copy.xml(), "<r b=\"urn:e\" xmlns:p=\"urn:p\" a=\"2\" c=\"3\"/>");
}

TEST(DomSerializer, AnUndeclaredEntityInAnAttributeFailsTheLoad)
{
    DomDocument d = DomDocument::create();
    EXPECT_FALSE(d.loadXML("<!DOCTYPE r [<!ENTITY e \"x\">]><r a=\"&u;\"/>"));
    EXPECT_EQ(d.parseError().errorCode, hr::UndefinedEntity);
}
