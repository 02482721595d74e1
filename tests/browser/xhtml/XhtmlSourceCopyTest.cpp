/*
 * Checks the text XhtmlSourceCopy::Serialize makes from a parsed page, and the settings
 * ParamXhtmlSourceCopy::FromCopyCode reads out of a numeric copy code. Settings come either from
 * Param or from a code and go to Serialize together with the document and a selected node; the
 * table of formats compares the resulting string in full, CR LF line ends included. The last test
 * joins both halves: a code goes in and wrapped text comes out.
 */
#include "SerializerTestSupport.h"

#include "browser/xhtml/ParamXhtmlSourceCopy.h"
#include "browser/xhtml/XhtmlSourceCopy.h"

using namespace sertest;

namespace {

const char16_t* const kPage =
    u"<html xmlns='http://www.w3.org/1999/xhtml'><body><p>Caf\u00E9\u00A0<b>bold</b> "
    u"<x:url xmlns:x='urn:bb' value='http://a'>link</x:url></p><ul><li>one</li><li>two</li></ul></body></html>";

// As the cases below show, input 0 takes the whole document, 1 the selected node with its own tags
// and 2 only its content; format 0 is source, 1 HTML, 2 plain text and 3 wrapped text.
ParamXhtmlSourceCopy Param(qint32 input, qint32 format, bool lineEnd)
{
    ParamXhtmlSourceCopy p;
    p.LetInputNodeMode(input);
    p.LetFormatMode(format);
    p.LetAddLineEnd(lineEnd);
    p.LetPreserveSpace(true);
    // The paragraph of kPage comes to 14 characters of text, so a width of 20 leaves it on one
    // line.
    p.LetWordWrapChr(20);
    return p;
}

// Every format and node choice of the copy on one small page.
TEST(XhtmlSourceCopy, Formats)
{
    const DomDocument doc = Parse(QString::fromUtf16(kPage));
    // Goes from html to body to p. This relies on kPage having no blanks between these tags, where
    // a text node could come first.
    const DomNode p = doc.documentElement().firstChild().firstChild();
    ParamXhtmlSourceCopy bb = Param(1, 0, false);
    bb.LetBBCode(true);
    bb.LetBBCodeNamespace(QStringLiteral("urn:bb"));
    bb.LetXhtmlEntityRef(true);
    bb.LetCharacterRef(true);
    const struct
    {
        const char* name;
        ParamXhtmlSourceCopy param;
        DomNode selected;
        const char16_t* expected;
    } cases[] = {
        {"whole document as source", Param(0, 0, false), p,
         u"<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>Caf\u00E9\u00A0<b>bold</b> "
         u"<x:url xmlns:x=\"urn:bb\" "
         u"value=\"http://a\">link</x:url></p><ul><li>one</li><li>two</li></ul></body></html>"},
        {"outer node with names, references and BBCode", bb, p,
         u"<p>Caf&#xE9;&nbsp;<b>bold</b> [url=http://a]link[/url]</p>"},
        {"inner node", Param(2, 0, false), p.lastChild(), u"link"},
        {"HTML format is markup with line ends", Param(1, 1, true), p.nextSibling(),
         u"<ul><li>one</li>\r\n<li>two</li>\r\n</ul>\r\n"},
        {"nothing selected: the whole document", Param(1, 2, true), DomNode(),
         u"Caf\u00E9\u00A0bold link\r\none\r\ntwo\r\n"},
        {"plain text", Param(0, 2, true), p, u"Caf\u00E9\u00A0bold link\r\none\r\ntwo\r\n"},
        {"word-wrapped text", Param(0, 3, true), p, u"Caf\u00E9\u00A0bold link\r\n\r\n-   one\r\n-   two\r\n\r\n"},
    };
    for (const auto& c : cases) {
        QString result;
        // A failed call ends the test, as its result would not be worth comparing.
        ASSERT_TRUE(XhtmlSourceCopy::Serialize(c.param, doc, c.selected, result)) << c.name;
        EXPECT_EQ(result, QString::fromUtf16(c.expected)) << c.name;
    }
}

TEST(XhtmlSourceCopy, AutomationCopyCodes)
{
    const struct
    {
        // Codes are sums of bits. 384 is 128 + 256: 256 selects format 3 while 128 still turns
        // HtmlFormat on. The last row sets 4, 16, 32 and 64 together, so it does not tell which
        // bit drives which flag.
        qint32 code;
        qint32 format;
        bool html, preserve, characterRef, lineEnd, entityRef;
        qint32 width;
    } cases[] = {
        {128, 0, true, false, false, false, false, 0},
        {1 | 8, 2, false, false, false, false, false, 0}, // a later format bit wins
        {2 | 256, 3, false, false, false, false, false, 60},
        {258, 3, false, false, false, false, false, 60},
        {384, 3, true, false, false, false, false, 60},
        {4 | 16 | 32 | 64 | 1, 0, false, true, true, true, true, 0},
    };
    for (const auto& c : cases) {
        const ParamXhtmlSourceCopy p = ParamXhtmlSourceCopy::FromCopyCode(c.code);
        EXPECT_EQ(p.FormatMode(), c.format) << c.code;
        EXPECT_EQ(p.HtmlFormat(), c.html) << c.code;
        EXPECT_EQ(p.PreserveSpace(), c.preserve) << c.code;
        EXPECT_EQ(p.CharacterRef(), c.characterRef) << c.code;
        EXPECT_EQ(p.AddLineEnd(), c.lineEnd) << c.code;
        EXPECT_EQ(p.XhtmlEntityRef(), c.entityRef) << c.code;
        EXPECT_TRUE(p.IsWholeDocument()) << c.code;
        EXPECT_EQ(p.WordWrapChr(), c.width) << c.code;
    }
}

TEST(XhtmlSourceCopy, WordWrappedCopyCodeWrapsWordsNotCharacters)
{
    // A code leaves no room for a width: with 0 every character would get a line.
    const QString word = QStringLiteral("abcdefghi");
    QStringList words;
    // Six words of 9 letters with 5 blanks take 59 characters and fit into 60; a seventh would
    // make 69. The other four take 39, hence two lines.
    for (int i = 0; i < 10; ++i)
        words << word;
    const DomDocument doc = Parse(QStringLiteral("<p>") + words.join(u' ') + QStringLiteral("</p>"));
    QString result;
    ASSERT_TRUE(XhtmlSourceCopy::Serialize(ParamXhtmlSourceCopy::FromCopyCode(258), doc, DomNode(), result));
    // Wrapped text has blank lines after a block, as the Formats table shows; they must not count
    // as lines here.
    const QStringList lines = result.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << result.toStdString();
    EXPECT_EQ(lines[0], QStringList(words.mid(0, 6)).join(u' '));
    EXPECT_EQ(lines[1], QStringList(words.mid(6)).join(u' '));
}

} // namespace
