/*
 * Checks what the main window's copy commands put on the clipboard: paths, addresses, titles,
 * parts of a document, colours, file URIs and dates. Apart from one test of the path formatting
 * alone, a test arranges the child windows, runs a command by its code, by its menu item or
 * through the test accessor, and compares the clipboard text. The fixture puts a marker there
 * first, so finding the marker afterwards means that nothing was copied. The clipboard outlives a
 * single command, so the marker is put back wherever an earlier copy would hide a refused one.
 * Dialogs are answered by prepared doubles, never by a user.
 */
#include "FileFixture.h"

#include "core/UiTextNames.h"

#include "CommonDialogDouble.h"
#include "ScopedTimeZone.h"

#include "core/HelperLibrary.h"
#include "mainwindow/frmDateTime.h"

#include <QAction>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>

using qrx::test::CommonDialogDouble;

namespace {

// Has to differ from every text the commands are expected to copy, and also from the empty string,
// since copying empty text is a valid result.
const QString kUntouched = QStringLiteral("(what was there)");

QString Clipboard()
{
    return QGuiApplication::clipboard()->text();
}

class ClipboardCommandsTest : public FileFixture
{
protected:
    void SetUp() override
    {
        // GoogleTest runs only the most derived SetUp, so the base fixture's part has to be called
        // by hand, and before the lines that build on it.
        FileFixture::SetUp();
        HelperLibrary::SetProgramFolderForTesting(QStringLiteral(QRX_PROGRAM_DIR));
        QGuiApplication::clipboard()->setText(kUntouched);
    }

    // A view of a document saved at the path (relative to the folder).
    frmView* OpenSaved(const QString& name)
    {
        // Stays null if the open fails. ASSERT_TRUE cannot be used in a function that returns a
        // value, so a failure is only recorded here and callers check the pointer themselves
        // before they use it.
        frmView* view = nullptr;
        EXPECT_TRUE(window->OpenFile(Write(name), view));
        QCoreApplication::processEvents();
        return view;
    }
};

// The path and address forms of codes 128 to 767, for a document's path and a
// page's address.
TEST(ClipboardPathText, FlagBitsChooseTheForm)
{
    // The space shows whether percent encoding took place: it stays with code 513 and becomes %20
    // once bit 16 is added.
    const QString path = QStringLiteral("/home/u/a b.xml");
    // Two characters of three UTF-8 bytes each, so encoding mode 0 gives six escapes; EUC-JP uses
    // two bytes for each and gives four.
    const QString japanese = QString::fromUtf8("/home/u/\xE6\x97\xA5\xE6\x9C\xAC.xml");
    const QString web = QStringLiteral("https://example.org/a?b=1");
    const struct
    {
        QString text;
        // A sum of flags. For 513 + 16 + 32 = 561, 561 / 32 is 17 and 17 % 8 is 1, so EUC-JP is
        // used; for 513 + 16 = 529 the same steps give 16 and then 0, so UTF-8.
        int code;
        // Changes the meaning of the same code: 512 + 4 + 2 leaves a document's path bare but puts
        // a page's address in double quotes.
        bool page;
        // Bit 4 alone gives single quotes, bits 4 and 2 together give double ones. A document's
        // path gets them only when bit 1 has made it a URL.
        QString expected;
    } cases[] = {
        // A document's path: copied as it is unless bit 1 asks for a URL.
        {path, 512, false, path},
        {path, 512 + 4 + 2, false, path},
        {QStringLiteral("C:\\dir\\a.xml"), 512 + 8, false, QStringLiteral("C:\\dir\\a.xml")},
        {path, 513, false, QStringLiteral("file:///home/u/a b.xml")},
        {path, 513 + 16, false, QStringLiteral("file:///home/u/a%20b.xml")},
        {path, 513 + 4, false, QStringLiteral("'file:///home/u/a b.xml'")},
        {path, 513 + 4 + 2, false, QStringLiteral("\"file:///home/u/a b.xml\"")},
        {QStringLiteral("C:\\dir\\a.xml"), 513, false, QStringLiteral("file:///C:/dir/a.xml")},
        {QStringLiteral("\\\\server\\share\\a.xml"), 513, false, QStringLiteral("file://server/share/a.xml")},
        // The encoding mode: (code / 32) % 8, 0 UTF-8 and 1 EUC-JP; characters
        // above 255 are encoded like the others.
        {japanese, 513 + 16, false, QStringLiteral("file:///home/u/%E6%97%A5%E6%9C%AC.xml")},
        {japanese, 513 + 16 + 32, false, QStringLiteral("file:///home/u/%C6%FC%CB%DC.xml")},
        {japanese, 256 + 1 + 16 + 32, false, QStringLiteral("file:///home/u/%C6%FC%CB%DC.xml")},
        // A page's address: a web address stays; bit 4 quotes it, formatted
        // or not, exactly once.
        {web, 512, true, web},
        {web, 513, true, web},
        {web, 512 + 4 + 2, true, QLatin1Char('"') + web + QLatin1Char('"')},
        {web, 512 + 4, true, QLatin1Char('\'') + web + QLatin1Char('\'')},
        {web, 513 + 4, true, QLatin1Char('\'') + web + QLatin1Char('\'')},
        {QStringLiteral("/tmp/p.htm"), 513, true, QStringLiteral("file:///tmp/p.htm")},
        {QStringLiteral("file:///C:\\dir\\p.htm"), 513, true, QStringLiteral("file:///C:/dir/p.htm")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frmMainTestAccess::ClipboardPathText(c.text, ClipboardCopyCode::fromInt(c.code), c.page), c.expected)
            << c.code << " " << c.text.toStdString();
}

// Which child answers which code: a view takes 128 to 767 as its path in
// every range (also 256 and the view's own XHTML option codes 128 to 767);
// a browser window only titles and addresses.
TEST_F(ClipboardCommandsTest, CodesAreRoutedByTheKindOfActiveChild)
{
    frmView* view = OpenSaved(QStringLiteral("d/a b.xml"));
    ASSERT_TRUE(view);
    const QString path = view->Document()->FilePath();
    // An absolute Unix path begins with a slash, so the result has three in a row. The space in
    // the name stays, because code 513 lacks bit 16.
    const QString url = QStringLiteral("file://") + path;
    FakeBrowserWindow* browser = OpenBrowser(QStringLiteral("b1"));
    browser->NavigateTo(QStringLiteral("https://example.org/x"));

    const struct
    {
        QWidget* child;
        int code;
        // An empty string and kUntouched are different outcomes: the first says that empty text
        // was copied, the second that no copy took place, as for -1 and 2048, which belong to no
        // range.
        QString expected;
    } cases[] = {
        {view, 512, path},
        {view, 513, url},
        {view, 256, path},
        {view, 128, path},
        {view, 128 + 16, path}, // the view's "character references" bit means nothing here
        {view, 512 + 1 + 4 + 16,
         QLatin1Char('\'') + QString(url).replace(QLatin1Char(' '), QStringLiteral("%20")) + QLatin1Char('\'')},
        {view, 768 + 8, QString()}, // the view's plain text of the whole document "<r/>"
        {view, -1, kUntouched},
        {view, 2048, kUntouched},
        {browser, 256, QStringLiteral("Page of b1")},
        {browser, 512, QStringLiteral("https://example.org/x")},
        {browser, 513, QStringLiteral("https://example.org/x")},
        {browser, 518, QStringLiteral("\"https://example.org/x\"")},
        {browser, 128, kUntouched},
        {browser, 1, kUntouched},
        {browser, 768, kUntouched},
        {browser, 2048, kUntouched},
    };
    for (const auto& c : cases) {
        // ClipboardCopy takes no target and works on the active child, so each row has to activate
        // its own window first.
        window->MdiArea()->setActiveSubWindow(SubWindowOf(c.child));
        // Needed in each row: the browser's code 128 follows a row that copies an address, and
        // without the reset that address would still be there.
        QGuiApplication::clipboard()->setText(kUntouched);
        window->ClipboardCopy(ClipboardCopyCode::fromInt(c.code));
        EXPECT_EQ(Clipboard(), c.expected) << c.code;
    }
}

// Codes 0 to 127 and 768 to 2047 are the view's copies of its document; a
// refused one leaves the clipboard alone and says "Error".
TEST_F(ClipboardCommandsTest, ViewCodesReachTheActiveView)
{
    frmView* view = OpenView(QStringLiteral("<r a='1'><b>text</b></r>"));
    const struct
    {
        const char* select; // "" for nothing selected
        // Selects what is copied of the node: for /r/b, 1 gives the markup and 2 the path /r/b[1];
        // for the attribute a, 3 gives its name and 4 its value. A text node has no name to give,
        // so 3 is refused there.
        int code;
        QString expected;
        // False marks a refused copy, which has to leave the marker in place and put the error
        // text in the status bar.
        bool ok;
    } cases[] = {
        {"", 2, QStringLiteral("/"), true},
        {"/r/b", 1, QStringLiteral("<b>text</b>"), true},
        {"/r/b", 2, QStringLiteral("/r/b[1]"), true},
        {"/r/@a", 3, QStringLiteral("a"), true},
        {"/r/@a", 4, QStringLiteral("1"), true},
        {"/r/b/text()", 3, kUntouched, false},
        {"/r/b", 6, kUntouched, false},
        {"/r/b", 127, kUntouched, false},
        // 1024 + 8: plain text of the whole document, from the view.
        {"/r/b", 1024 + 8, QStringLiteral("text"), true},
    };
    for (const auto& c : cases) {
        // Looks at the first character, which for "" is the terminating zero, so such a row runs
        // with no selection.
        if (*c.select)
            ASSERT_TRUE(view->SelectNodeByXPath(QString::fromUtf8(c.select))) << c.select;
        else
            view->ClearSelection();
        QGuiApplication::clipboard()->setText(kUntouched);
        // A leftover text, so that an empty status bar after a successful copy proves that the
        // command cleared it.
        window->SetStatusText(QStringLiteral("before"));
        window->ClipboardCopy(ClipboardCopyCode::fromInt(c.code));
        // White space around the copied text is ignored. The marker has none at its ends, so the
        // refused rows still compare exactly.
        EXPECT_EQ(Clipboard().trimmed(), c.expected) << c.code << " " << c.select;
        EXPECT_EQ(StatusText(), c.ok ? QString() : m().GetUiText(UiTextId::Error)) << c.code << " " << c.select;
    }
    // The XHTML wizard of code 10, cancelled.
    frmMainTestAccess::SetDialogRunner(*window, [](QDialog& dialog) {
        // The runner takes the place of showing the dialog, and its return value is the dialog's
        // result. After a rejection the command has to stop before it writes to the clipboard.
        dialog.reject();
        return int(QDialog::Rejected);
    });
    QGuiApplication::clipboard()->setText(kUntouched);
    Item(QStringLiteral("mnuEditCopyClipboardXhtml"))->trigger();
    EXPECT_EQ(Clipboard(), kUntouched);
}

// Goes through the menu items themselves, so the link from an item to its copy code is covered
// too, which direct calls of ClipboardCopy pass by.
TEST_F(ClipboardCommandsTest, MenuItemsCopyPathUriAndTitle)
{
    frmView* view = OpenSaved(QStringLiteral("m.xml"));
    ASSERT_TRUE(view);
    Item(QStringLiteral("mnuEditCopyClipboardFile"))->trigger();
    EXPECT_EQ(Clipboard(), view->Document()->FilePath());
    Item(QStringLiteral("mnuEditCopyClipboardUriDoc"))->trigger();
    EXPECT_EQ(Clipboard(), QStringLiteral("file://") + view->Document()->FilePath());
    // The new window becomes the active child, so the title is asked of it and no longer of the
    // view.
    OpenBrowser()->NavigateTo(QStringLiteral("https://example.org/"));
    Item(QStringLiteral("mnuEditCopyClipboardTitle"))->trigger();
    EXPECT_EQ(Clipboard(), QStringLiteral("Page of b1"));
}

TEST_F(ClipboardCommandsTest, NothingHappensWithoutAFittingChild)
{
    // No child window is open yet. The codes cover a copy from the document (1 and 800), a title
    // (256) and an address (512).
    for (int code : {1, 256, 512, 800})
        window->ClipboardCopy(ClipboardCopyCode::fromInt(code));
    EXPECT_EQ(Clipboard(), kUntouched);
    FakeBrowserWindow* dead = OpenBrowser();
    // The window stays open, but a browser that is no longer alive must count as no fitting child.
    dead->Alive = false;
    window->SetStatusText(QStringLiteral("before"));
    for (int code : {256, 512})
        window->ClipboardCopy(ClipboardCopyCode::fromInt(code));
    EXPECT_EQ(Clipboard(), kUntouched);
    // This refusal is silent, unlike the one for an untitled document, which explains itself in
    // the status bar.
    EXPECT_EQ(StatusText(), QStringLiteral("before"));
}

// An untitled document has no path to copy: the clipboard keeps its text and
// the status bar says why.
TEST_F(ClipboardCommandsTest, AnUntitledDocumentHasNoPathToCopy)
{
    OpenView();
    window->ClipboardCopy(ClipboardCopyFlag::PageAddress | ClipboardCopyFlag::Format);
    EXPECT_EQ(Clipboard(), kUntouched);
    EXPECT_EQ(StatusText(), m().GetUiText(UiTextId::TheDocumentHasNoFilePath));
}

TEST_F(ClipboardCommandsTest, ColourDialogRemembersTheLastColourAndCancelCopiesNothing)
{
    // The answers are used up in the order they are queued, one for each trigger below: two
    // colours, then a cancel.
    CommonDialogDouble dialogs;
    dialogs.Then([](CommonDialog& d) {
        d.Color = 0x0000FF; // red
        return true;
    });
    dialogs.Then([](CommonDialog& d) {
        // Red is in the lowest byte and blue in the highest: 0x80FF01 has red 01, green FF and
        // blue 80, which is written #01ff80.
        d.Color = 0x80FF01;
        return true;
    });
    dialogs.Cancel();
    QAction* item = Item(QStringLiteral("mnuEditCopyClipboardHtmlColor"));
    item->trigger();
    EXPECT_EQ(Clipboard(), QStringLiteral("#ff0000"));
    item->trigger();
    EXPECT_EQ(Clipboard(), QStringLiteral("#01ff80"));
    QGuiApplication::clipboard()->setText(kUntouched);
    item->trigger();
    EXPECT_EQ(Clipboard(), kUntouched);
    ASSERT_EQ(dialogs.calls.size(), 3);
    EXPECT_EQ(dialogs.calls[0].kind, CommonDialog::Kind::Color);
    // The recorded colour is the one the dialog started with: 0 the first time, afterwards the
    // colour chosen before. The cancelled third call changes nothing, so the second choice is
    // still remembered at the end.
    EXPECT_EQ(dialogs.calls[0].color, 0u);
    EXPECT_EQ(dialogs.calls[1].color, 0x0000FFu);
    EXPECT_EQ(dialogs.calls[2].color, 0x80FF01u);
    EXPECT_EQ(frmMainTestAccess::LastHtmlColor(*window), 0x80FF01u);
}

TEST_F(ClipboardCommandsTest, AbsoluteUriOfAChosenFileIsEncodedInUtf8)
{
    CommonDialogDouble dialogs;
    // Holds a character above 255 and a space, since only the space is to be escaped. Code 513 +
    // 16 differs here, as it escapes both.
    dialogs.ChooseFile(QString::fromUtf8("/tmp/q/\xE6\x97\xA5 x.png"));
    dialogs.Cancel();
    QAction* item = Item(QStringLiteral("mnuEditCopyClipboardUriAbs"));
    item->trigger();
    // Characters above 255 stay as they are.
    EXPECT_EQ(Clipboard(), QString::fromUtf8("file:///tmp/q/\xE6\x97\xA5%20x.png"));
    ASSERT_EQ(dialogs.calls.size(), 1);
    EXPECT_EQ(dialogs.calls[0].filter, frmMain::FixedFileFilter(FileFilterKind::AnyOrWeb));
    EXPECT_EQ(dialogs.calls[0].filterIndex, 1);
    QGuiApplication::clipboard()->setText(kUntouched);
    item->trigger();
    EXPECT_EQ(Clipboard(), kUntouched);
}

TEST_F(ClipboardCommandsTest, RelativeUriFromTheActiveDocument)
{
    // The document sits in a subfolder, so that a file one level higher can be chosen and has to
    // come out with a leading "../".
    frmView* view = OpenSaved(QStringLiteral("base/doc.xml"));
    ASSERT_TRUE(view);
    const QString base = QFileInfo(view->Document()->FilePath()).absolutePath();
    const struct
    {
        // Apart from the document, these files are not created, so the result has to follow from
        // the paths alone.
        QString chosen;
        QString expected;
    } cases[] = {
        {base + QStringLiteral("/sub/x y.xml"), QStringLiteral("sub/x%20y.xml")},
        {base + QStringLiteral("/other.xml"), QStringLiteral("other.xml")},
        {QFileInfo(base).absolutePath() + QStringLiteral("/up.xml"), QStringLiteral("../up.xml")},
        // The document itself, or a file whose URL starts with the document's:
        // the whole URL.
        {view->Document()->FilePath(), QStringLiteral("file://") + base + QStringLiteral("/doc.xml")},
        {base + QStringLiteral("/doc.xml.bak"), QStringLiteral("file://") + base + QStringLiteral("/doc.xml.bak")},
    };
    CommonDialogDouble dialogs;
    for (const auto& c : cases) {
        // One answer is queued just before each call, which keeps the dialog and the row in step.
        dialogs.ChooseFile(c.chosen);
        frmMainTestAccess::CopyRelativeUriOfFile(*window);
        EXPECT_EQ(Clipboard(), c.expected) << c.chosen.toStdString();
    }
}

TEST_F(ClipboardCommandsTest, RelativeUriNeedsASavedActiveDocument)
{
    // No dialog may show: the double fails the test if one does.
    CommonDialogDouble dialogs;
    // Three states in turn: no child window, an untitled view, a browser window. None offers a
    // document path to start from, so the command has to give up before it asks for a file.
    frmMainTestAccess::CopyRelativeUriOfFile(*window);
    OpenView();
    frmMainTestAccess::CopyRelativeUriOfFile(*window);
    OpenBrowser();
    frmMainTestAccess::CopyRelativeUriOfFile(*window);
    EXPECT_TRUE(dialogs.calls.isEmpty());
    EXPECT_EQ(Clipboard(), kUntouched);
}

// A view is shown before its document is attached: the commands that read the active view's
// document find none there and do nothing.
TEST_F(ClipboardCommandsTest, AViewWithoutItsDocumentYetGivesNothingToCopy)
{
    CommonDialogDouble dialogs;
    frmMainTestAccess::AddChildWindow(*window, new frmView)->show();
    QCoreApplication::processEvents();
    for (int code : {256, 513})
        window->ClipboardCopy(ClipboardCopyCode::fromInt(code));
    frmMainTestAccess::CopyRelativeUriOfFile(*window);
    EXPECT_FALSE(window->FilterXhtmlSelection(1));
    // The check for a document has to come before the file dialog, or the user would choose a file
    // for nothing.
    EXPECT_TRUE(dialogs.calls.isEmpty());
    EXPECT_EQ(Clipboard(), kUntouched);
}

TEST_F(ClipboardCommandsTest, DateAndTimeCopiesTheChosenRenderingOnlyWhenConfirmed)
{
    // Fixes the offset in the copied text at +0000, whatever zone the machine is set to.
    qrx::test::ScopedTimeZone zone("UTC");
    // The runner holds this by reference, so setting it to false later makes the same runner press
    // Cancel.
    bool confirm = true;
    frmMainTestAccess::SetDialogRunner(*window, [&confirm](QDialog& dialog) {
        // A cast to a reference throws if another kind of dialog is shown, so the test cannot pass
        // with the wrong one.
        auto& d = dynamic_cast<frmDateTime&>(dialog);
        d.DTPicker1()->setDateTime(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)));
        // The second format in the list, without separators: 31 December 1999, 23:59:59 becomes
        // 19991231T235959 followed by the offset.
        d.lstFormat()->setCurrentRow(1);
        (confirm ? d.OkButton() : d.CancelButton())->click();
        // The dialog's own event loop is not run here; click() has already closed the dialog, so
        // its result can be read at once.
        return d.result();
    });
    Item(QStringLiteral("mnuEditCopyClipboardDate"))->trigger();
    EXPECT_EQ(Clipboard(), QStringLiteral("19991231T235959+0000"));
    confirm = false;
    QGuiApplication::clipboard()->setText(kUntouched);
    Item(QStringLiteral("mnuEditCopyClipboardDate"))->trigger();
    EXPECT_EQ(Clipboard(), kUntouched);
}

} // namespace
