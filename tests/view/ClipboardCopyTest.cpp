// What each copy code of a view puts on the clipboard, and which codes leave
// it alone.
#include "ViewTestSupport.h"
#include "FakeViewWindow.h"

#include "core/HelperLibrary.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

using namespace viewtest;

namespace {

// Runs a view's CopyToClipboard with numeric codes and named flags and compares its return value
// and the clipboard with what is expected. A test opens a document, selects a node by XPath or
// clears the selection, puts a marker text on the clipboard and copies; a refusal must return
// false and leave the marker there. The clipboard and the folder the helper library comes from are
// shared by the whole process, so the marker is written again wherever an earlier copy could hide
// a failure, and the fixture sets the folder before each test.
const char* const kDoc = "<r xmlns:p='urn:p' a='1' p:b='2'><p:e>text<!--c--><?pi data?><![CDATA[cd]]></p:e><x/></r>";
// Must differ from every text a copy in these tests can produce, or a refused copy could not be
// told from a successful one.
const char* const kUntouched = "untouched";

struct ClipboardCopy : StatusFixture
{
    void SetUp() override
    {
        StatusFixture::SetUp();
        // The helper library (built before this program) is the way to the clipboard.
        HelperLibrary::SetProgramFolderForTesting(QStringLiteral(QRX_PROGRAM_DIR));
    }
    static void Mark() { QGuiApplication::clipboard()->setText(QString::fromUtf8(kUntouched)); }
    static QString Clipboard() { return QGuiApplication::clipboard()->text(); }
    // Returns an empty string when the clipboard offers no HTML, which is how the tests below
    // check that a code wrote plain Unicode text.
    static QString ClipboardHtml()
    {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasHtml() ? data->html() : QString();
    }
    // Clears the selection first, so an empty path means that nothing is selected. A failed
    // assertion leaves this helper but not the test that called it.
    void SelectPath(const char* xpath)
    {
        view->ClearSelection();
        if (*xpath) {
            ASSERT_TRUE(view->SelectXmlNode(Select(QString::fromUtf8(xpath)))) << xpath;
        }
    }
};

TEST_F(ClipboardCopy, PartsOfTheSelectionByCode)
{
    Open(QString::fromUtf8(kDoc));
    struct Row
    {
        const char* select;
        int code;
        // An empty string is not a refusal: "/r/@a" with code 5 has no namespace, so the copy
        // succeeds and the clipboard text becomes empty.
        const char* text;
    }; // text null: refused
    // With nothing selected, codes 1 and 2 stand for the whole document, while 3 and 4 refuse. The
    // copied p:e carries xmlns:p although the declaration stands on r, so the fragment can be read
    // alone. In p:e the text, the comment and the instruction come first, which makes node()[4]
    // the CDATA section.
    const Row rows[] = {
        {"", 1, "<r xmlns:p=\"urn:p\" a=\"1\" p:b=\"2\"><p:e>text<!--c--><?pi data?><![CDATA[cd]]></p:e><x/></r>\r\n"},
        {"/r/*[1]", 1, "<p:e xmlns:p=\"urn:p\">text<!--c--><?pi data?><![CDATA[cd]]></p:e>"},
        {"/r/@a", 1, "a=\"1\""},
        {"", 2, "/"},
        {"/r/x", 2, "/r/x[1]"},
        {"/r/*[1]/comment()", 2, "/r/node()[local-name()=\"e\" and namespace-uri()=\"urn:p\"][1]/comment()[1]"},
        {"/r/@*[local-name()='b']", 2, "/r/@*[local-name()=\"b\" and namespace-uri()=\"urn:p\"]"},
        {"/r/*[1]", 3, "p:e"},
        {"/r/@*[local-name()='b']", 3, "p:b"},
        {"/r/*[1]/processing-instruction()", 3, "pi"},
        {"/r/*[1]/text()", 3, nullptr},
        {"/r/*[1]/comment()", 3, nullptr},
        {"", 3, nullptr},
        {"/r/@*[local-name()='b']", 4, "2"},
        {"/r/*[1]/text()", 4, "text"},
        {"/r/*[1]/comment()", 4, "c"},
        {"/r/*[1]/processing-instruction()", 4, "data"},
        {"/r/*[1]/node()[4]", 4, "cd"},
        {"/r/*[1]", 4, nullptr},
        {"", 4, nullptr},
        {"/r/*[1]", 5, "urn:p"},
        {"/r/@*[local-name()='b']", 5, "urn:p"},
        {"/r/@a", 5, ""},
        {"/r/*[1]/comment()", 5, nullptr},
        {"/r/x", 0, nullptr},
        {"/r/x", 6, nullptr},
        {"/r/x", 9, nullptr},
        {"/r/x", 11, nullptr},
        {"/r/x", 127, nullptr},
        {"/r/x", 2048, nullptr},
        {"/r/x", -1, nullptr},
    };
    for (const Row& r : rows) {
        SelectPath(r.select);
        // Two neighbouring rows both expect "urn:p"; without a new marker the second would pass
        // even if it wrote nothing.
        Mark();
        EXPECT_EQ(view->CopyToClipboard(ClipboardCopyCode::fromInt(r.code)), r.text != nullptr)
            << r.select << " code " << r.code;
        EXPECT_EQ(Clipboard(), QString::fromUtf8(r.text ? r.text : kUntouched)) << r.select << " code " << r.code;
    }
}

const char* const kPage =
    "<html xmlns='http://www.w3.org/1999/xhtml'><body><p>\u00e9 &amp;  x</p><ul><li>one</li></ul></body></html>";

TEST_F(ClipboardCopy, XhtmlCodesTakeTheirOptionsFromTheBits)
{
    Open(QString::fromUtf8(kPage));
    // Bit 128 (HTML clipboard format) is part of every code below 256.
    SelectPath("");
    Mark();
    EXPECT_TRUE(view->CopyToClipboard(ClipboardCopyCode::fromInt(128 + 16)));
    EXPECT_NE(Clipboard(), QString::fromUtf8(kUntouched));
    // The HTML format writes the accented letter as a character reference; the Unicode text copies
    // further down keep the letter itself.
    EXPECT_TRUE(ClipboardHtml().contains(
        QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>&#xE9; &amp;  x</p>")))
        << ClipboardHtml().toStdString();

    // Plain text, in HTML format; bit 1024 changes nothing.
    Mark();
    EXPECT_TRUE(view->CopyToClipboard(ClipboardCopyCode::fromInt(8 + 128 + 1024)));
    // The entity is resolved and both spaces stay, but nothing separates the paragraph from the
    // list item, so "x" and "one" run together.
    EXPECT_TRUE(ClipboardHtml().contains(QStringLiteral("\u00e9 &  xone"))) << ClipboardHtml().toStdString();

    // Bits 1 and 256: the last format bit wins (word-wrapped text), as
    // Unicode text since bit 128 is off.
    Mark();
    // 768 is 512 + 256, so bit 128 is not set in 769.
    EXPECT_TRUE(view->CopyToClipboard(ClipboardCopyCode::fromInt(768 + 1)));
    EXPECT_FALSE(Clipboard().contains(QLatin1Char('<'))) << Clipboard().toStdString();
    EXPECT_TRUE(Clipboard().contains(QStringLiteral("\u00e9"))) << Clipboard().toStdString();
    EXPECT_TRUE(ClipboardHtml().isEmpty());

    // XHTML source of the whole document even with a node selected, as
    // Unicode text.
    SelectPath("/*/*/*[1]");
    Mark();
    EXPECT_TRUE(view->CopyToClipboard(ClipboardCopyCode::fromInt(512 + 64 + 4 + 1)));
    EXPECT_TRUE(Clipboard().startsWith(QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>")))
        << Clipboard().toStdString();
    EXPECT_TRUE(ClipboardHtml().isEmpty());
}

TEST_F(ClipboardCopy, TheWizardChoosesTheOptionsOrCancels)
{
    Open(QString::fromUtf8(kPage));
    SelectPath("/*/*/*[1]");
    {
        // The window lives for this block; its end is what lets the last copy of the test run
        // without one.
        FakeViewWindow window;
        Mark();
        // No answer has been set yet, which counts as cancelling: the wizard is shown once and the
        // copy fails.
        EXPECT_FALSE(view->CopyToClipboard(ClipboardCopyFlag::XhtmlDialog));
        EXPECT_EQ(window.wizardShown, 1);
        EXPECT_EQ(Clipboard(), QString::fromUtf8(kUntouched));

        ParamXhtmlSourceCopy outer;
        // Mode 1 copies the selected p with its tags, mode 2 just what is inside it. The two
        // expected texts differ, so no new marker is needed between them.
        outer.LetInputNodeMode(1);
        window.wizardAnswer = outer;
        EXPECT_TRUE(view->CopyToClipboard(ClipboardCopyFlag::XhtmlDialog));
        EXPECT_EQ(Clipboard(), QStringLiteral("<p>\u00e9 &amp;  x</p>"));

        ParamXhtmlSourceCopy content;
        content.LetInputNodeMode(2);
        window.wizardAnswer = content;
        EXPECT_TRUE(view->CopyToClipboard(ClipboardCopyFlag::XhtmlDialog));
        EXPECT_EQ(Clipboard(), QStringLiteral("\u00e9 &amp;  x"));
    }
    // Without a main window there is no wizard to confirm.
    Mark();
    EXPECT_FALSE(view->CopyToClipboard(ClipboardCopyFlag::XhtmlDialog));
    EXPECT_EQ(Clipboard(), QString::fromUtf8(kUntouched));
}

// Also after an earlier copy had the library from another folder in the same run.
TEST_F(ClipboardCopy, WithoutTheHelperLibraryNothingIsCopied)
{
    Open(QString::fromUtf8(kPage));
    Mark();
    // This copy has to succeed first, so that the library has been in use before the folder
    // changes.
    EXPECT_TRUE(view->CopyToClipboard(ClipboardCopyFlag::XmlSource));
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    HelperLibrary::SetProgramFolderForTesting(empty.path());
    Mark();
    EXPECT_FALSE(view->CopyToClipboard(ClipboardCopyFlag::XmlSource));
    // The XHTML codes depend on the library as well; one marker serves both refusals because
    // neither may write.
    EXPECT_FALSE(view->CopyToClipboard(ClipboardCopyCode::fromInt(128)));
    EXPECT_EQ(Clipboard(), QString::fromUtf8(kUntouched));
}

} // namespace
