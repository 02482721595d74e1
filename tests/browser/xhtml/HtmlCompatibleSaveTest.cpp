/*
 * Exercises XhtmlTools::SaveHtmlCompatible, which writes an empty paragraph with separate start
 * and end tags, and the check that picks out HTML file names. The tests parse markup, save it
 * under Folder() and look at the raw bytes, or load the file again and compare both trees as XML.
 * Encodings that the save does not write itself are followed to the ordinary XML save. The outcome
 * is read from the status, error number and description, which the fixture's save object keeps
 * between calls. One test reaches the save through Document::WriteFile.
 */
#include "SerializerTestSupport.h"

#include "browser/xhtml/XhtmlTools.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/OptionsDictionary.h"
#include "document/Document.h"

using namespace sertest;

namespace {

// A page whose block elements are each followed by a line break, so that the
// line ends the save adds fall where the page has them already and a reload
// gives the same tree.
QString Page(const QString& encoding, bool latinComment)
{
    const QString declaration = encoding.isEmpty()
                                    ? QStringLiteral("<?xml version=\"1.0\"?>")
                                    : QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(encoding);
    // The placeholder sits in the comment, the one spot in this page where a character reference
    // cannot stand for a character. With latinComment false the comment is plain ASCII, so an
    // ASCII save can succeed.
    return declaration
           + QString::fromUtf8("<!-- note%1 -->\n"
                               "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
                               "<head>\n<title>T</title>\n</head>\n"
                               "<body>\n"
                               "<p class=\"caf\u00E9 \u3042\">caf\u00E9 \u00A0\u3042 \U0001F600 &amp; &lt;x&gt;<br/>"
                               "<![CDATA[c&d]]></p>\n"
                               "<p/>\n"
                               "</body>\n</html>")
                 .arg(latinComment ? QString::fromUtf8(" \u00E9") : QString());
}

// Keeps white space as Parse does, so line breaks take part when the reloaded tree is compared
// with the saved one.
DomDocument Load(const QString& path)
{
    DomDocument doc = DomDocument::create();
    doc.setPreserveWhiteSpace(true);
    EXPECT_TRUE(doc.load(path)) << doc.parseError().reason.toStdString();
    return doc;
}

class HtmlCompatibleSaveTest : public ::testing::Test
{
protected:
    void TearDown() override { DocumentGlobals::Reset(); }
    XhtmlTools save;
};

TEST_F(HtmlCompatibleSaveTest, HtmlFileNames)
{
    // The ending of the last path part decides, in any letter case. A file called page in a folder
    // called a.htm fails, and so does page.xhtml, although it ends in the letters html.
    const struct
    {
        const char* path;
        bool html;
    } cases[] = {
        {"/a/page.htm", true},  {"/a/page.HTML", true}, {"page.Htm", true},     {"/a/page.xhtml", false},
        {"/a/page.xml", false}, {"/a/page", false},     {"/a.htm/page", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XhtmlTools::IsHtmlFileName(QString::fromLatin1(c.path)), c.html) << c.path;
}

// Each encoding the save writes itself comes back as the same tree; the file
// is in that encoding, with references where an 8-bit encoding needs them.
TEST_F(HtmlCompatibleSaveTest, RoundTrips)
{
    const struct
    {
        const char* encoding;
        bool latinComment;
        // The UTF-16 values pass their length because a QByteArray made from a plain C string
        // stops at the first zero byte. The byte order mark and two characters make 6 bytes, and
        // the seven characters of an empty paragraph make 14.
        QByteArray starts;
        QByteArray holds;
    } cases[] = {
        {"", true, "<?xml version=\"1.0\"?>\r\n", "<p></p>\n</body>\n</html>\r\n"},
        {"UTF-8", true, "<?xml", "caf\xC3\xA9"},
        {"utf-16", true, QByteArray("\xFF\xFE<\0?\0", 6), QByteArray("<\0p\0>\0<\0/\0p\0>\0", 14)},
        {"ISO-8859-1", true, "<?xml", "<!-- note \xE9 -->"},
        {"us-ascii", false, "<?xml", "caf&#xE9; &#xA0;&#x3042; &#x1F600;"},
    };
    for (const auto& c : cases) {
        const QString encoding = QString::fromLatin1(c.encoding);
        const DomDocument doc = Parse(Page(encoding, c.latinComment));
        const QString path = Folder() + QStringLiteral("/round-%1.htm").arg(encoding);
        ASSERT_TRUE(save.SaveHtmlCompatible(doc, path))
            << c.encoding << ": " << save.SaveErrorDescription().toStdString();
        EXPECT_TRUE(save.SaveStatus());
        const QByteArray bytes = ReadBytes(path);
        EXPECT_TRUE(bytes.startsWith(c.starts)) << c.encoding;
        EXPECT_TRUE(bytes.contains(c.holds)) << c.encoding;
        if (encoding.startsWith(QLatin1String("us"), Qt::CaseInsensitive)
            || encoding.startsWith(QLatin1String("ISO"))) {
            // The one high byte allowed for ISO-8859-1 is the accented letter in the comment. The
            // same letter in the text and in the class attribute must therefore be a reference,
            // although the encoding has a byte for it.
            EXPECT_EQ(std::count_if(bytes.begin(), bytes.end(), [](char b) { return uchar(b) >= 0x80; }),
                      c.latinComment ? 1 : 0)
                << c.encoding;
        }
        EXPECT_EQ(Load(path).xml(), doc.xml()) << c.encoding;
    }
}

// Any other encoding goes to the ordinary XML save, which writes empty
// elements in the short form.
TEST_F(HtmlCompatibleSaveTest, OtherEncodingsSaveAsXml)
{
    const DomDocument doc = Parse(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1252\"?><p><b/></p>"));
    const QString path = Folder() + QStringLiteral("/other.htm");
    ASSERT_TRUE(save.SaveHtmlCompatible(doc, path));
    EXPECT_TRUE(save.SaveStatus());
    EXPECT_TRUE(ReadBytes(path).contains("<b/>"));
}

TEST_F(HtmlCompatibleSaveTest, FailuresKeepTheirReason)
{
    EXPECT_FALSE(save.SaveHtmlCompatible(DomDocument(), Folder() + QStringLiteral("/none.htm")));
    EXPECT_FALSE(save.SaveStatus()); // untouched: as made

    // ASCII has no byte for the accented letter and a comment cannot hold a reference, so the save
    // must fail, and its description names the character.
    const DomDocument ascii =
        Parse(QString::fromUtf8("<?xml version=\"1.0\" encoding=\"US-ASCII\"?><p><!--\u00E9--></p>"));
    EXPECT_FALSE(save.SaveHtmlCompatible(ascii, Folder() + QStringLiteral("/ascii.htm")));
    EXPECT_FALSE(save.SaveStatus());
    EXPECT_NE(save.SaveErrorNumber(), 0);
    EXPECT_TRUE(save.SaveErrorDescription().contains(QStringLiteral("U+00E9")));

    // Folder() creates its own directory but not the one called missing, so no file can be opened
    // there.
    const QString missing = Folder() + QStringLiteral("/missing/page.htm");
    EXPECT_FALSE(save.SaveHtmlCompatible(Parse(QStringLiteral("<p/>")), missing));
    EXPECT_FALSE(save.SaveStatus());
    EXPECT_TRUE(save.SaveErrorDescription().contains(missing)) << save.SaveErrorDescription().toStdString();

    // An ordinary save that fails reports the toolkit's reason.
    const DomDocument other = Parse(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1252\"?><p/>"));
    EXPECT_FALSE(save.SaveHtmlCompatible(other, missing));
    EXPECT_FALSE(save.SaveStatus());
    EXPECT_FALSE(save.SaveErrorDescription().isEmpty());

    ASSERT_TRUE(save.SaveHtmlCompatible(Parse(QStringLiteral("<p/>")), Folder() + QStringLiteral("/ok.htm")));
    EXPECT_TRUE(save.SaveStatus());
    EXPECT_TRUE(save.SaveErrorDescription().isEmpty());
}

// Installed as the document layer's writer, it is what an htm document is
// saved with when the option asks for HTML compatibility.
TEST_F(HtmlCompatibleSaveTest, DocumentSaveUsesIt)
{
    GlobalModule::gManager = std::make_unique<Manager>();
    GlobalModule::gOptions = std::make_unique<OptionsDictionary>();
    GlobalModule::gOptions->Set(QStringLiteral("XmlSaveHtmlCompatibility"), 1);
    // The global gets the address of a fixture member, so it is cleared below before that member
    // goes away.
    DocumentGlobals::gHtmlWriter = &save;
    Document doc;
    ASSERT_TRUE(doc.DomDocument().loadXML(QStringLiteral("<html><body><p/></body></html>")));
    const QString path = Folder() + QStringLiteral("/doc.html");
    EXPECT_TRUE(doc.WriteFile(path));
    // This page has no line breaks of its own, so the save's breaks show: one after the paragraph
    // and one after each of the body and html end tags, none after the start tags.
    EXPECT_EQ(ReadBytes(path), QByteArray("<html><body><p></p>\r\n</body>\r\n</html>\r\n"));
    DocumentGlobals::gHtmlWriter = nullptr;
    GlobalModule::gOptions.reset();
    GlobalModule::gManager.reset();
}

} // namespace
