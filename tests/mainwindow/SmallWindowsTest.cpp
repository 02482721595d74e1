/*
 * Checks the input box and the About box, both directly and as the main window opens them. Direct
 * tests show the box and use its buttons or simulated keys. For the window's own route, a dialog
 * runner stands in for the user and returns the dialog's result. The About tests also follow a key
 * sequence that sets a global flag, which then decides whether a menu item is visible.
 */
#include "MainWindowFixture.h"

#include "mainwindow/frmAbout.h"
#include "mainwindow/frmInputBox.h"
#include "platform/shell/Registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using SmallWindows = MainWindowFixture;

// Text and title are set before the box is shown, and the checks for visible and selected parts
// depend on it being shown.
TEST_F(SmallWindows, InputBoxSelectsTheDefaultTextAndReturnsWhatWasTyped)
{
    frmInputBox box;
    box.Title = QStringLiteral("Element Namespace");
    box.Prompt = QStringLiteral("Namespace for x:a?");
    box.InputTextLet(QStringLiteral("abc"));
    box.show();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Element Namespace"));
    EXPECT_EQ(box.PromptLabel()->text(), QStringLiteral("Namespace for x:a?"));
    EXPECT_EQ(box.OkButton()->text(), QStringLiteral("&OK"));
    EXPECT_EQ(box.CancelButton()->text(), QStringLiteral("&Cancel"));
    EXPECT_TRUE(box.OkButton()->isDefault());
    EXPECT_TRUE(box.SingleLineBox()->isVisible());
    EXPECT_FALSE(box.MultiLineBox()->isVisible());
    // The default text comes up selected, so typing replaces it: the keys below give urn:x and not
    // abcurn:x.
    EXPECT_EQ(box.SingleLineBox()->selectedText(), QStringLiteral("abc"));
    // The box counts as cancelled from the start, and only confirming it changes that. Any other
    // way of closing therefore needs no special care.
    EXPECT_TRUE(box.Cancelled());
    // The client area ends just below the box.
    EXPECT_NEAR(box.height() - box.SingleLineBox()->geometry().bottom() - 1, 4, 1);
    QTest::keyClicks(box.SingleLineBox(), QStringLiteral("urn:x"));
    box.OkButton()->click();
    EXPECT_FALSE(box.Cancelled());
    EXPECT_EQ(box.InputTextGet(), QStringLiteral("urn:x"));
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST_F(SmallWindows, InputBoxCancelledEveryWayGivesNothing)
{
    // The button, the Escape key and closing the window have to end the same way.
    const std::function<void(frmInputBox&)> ways[] = {
        [](frmInputBox& b) { b.CancelButton()->click(); },
        [](frmInputBox& b) { QTest::keyClick(&b, Qt::Key_Escape); },
        [](frmInputBox& b) { b.close(); },
    };
    for (const auto& cancel : ways) {
        frmInputBox box;
        box.InputTextLet(QStringLiteral("abc"));
        box.show();
        // Typing first shows that cancelling discards the user's text as well as the default.
        QTest::keyClicks(box.SingleLineBox(), QStringLiteral("typed"));
        cancel(box);
        EXPECT_TRUE(box.Cancelled());
        EXPECT_EQ(box.InputTextGet(), QString());
        EXPECT_FALSE(box.isVisible());
    }
}

TEST_F(SmallWindows, MultiLineInputBox)
{
    frmInputBox box;
    box.MultiLine = true;
    box.InputTextLet(QStringLiteral("one\ntwo"));
    box.show();
    EXPECT_FALSE(box.SingleLineBox()->isVisible());
    ASSERT_TRUE(box.MultiLineBox()->isVisible());
    // The cursor's selected text has the Unicode paragraph separator where the text has a line
    // break. The comparison thus shows that both lines are selected.
    EXPECT_EQ(box.MultiLineBox()->textCursor().selectedText(), QStringLiteral("one\u2029two"));
    EXPECT_GT(box.height(), box.MultiLineBox()->geometry().bottom());
    box.MultiLineBox()->setPlainText(QStringLiteral("a\nb"));
    // Confirms without a click. The text comes back with an ordinary line break, unlike the
    // selection above.
    box.Confirm();
    EXPECT_EQ(box.InputTextGet(), QStringLiteral("a\nb"));
}

TEST_F(SmallWindows, TheFramesInputBoxAnswersOrGivesNothingWhenCancelled)
{
    Start();
    // Takes the place of the modal run, so the answer has to be given and the box closed before
    // this returns.
    frmMainTestAccess::SetDialogRunner(*window, [](QDialog& dialog) {
        auto& box = static_cast<frmInputBox&>(dialog);
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Element Namespace"));
        EXPECT_EQ(box.PromptLabel()->text(), QStringLiteral("Namespace for x:a?"));
        EXPECT_EQ(box.parentWidget() != nullptr, true);
        box.SingleLineBox()->setText(QStringLiteral("urn:x"));
        box.OkButton()->click();
        return box.result();
    });
    // Starts as true so that the false expected after OK can only come from the call.
    bool cancelled = true;
    EXPECT_EQ(window->ShowInputBox(QStringLiteral("Element Namespace"), QStringLiteral("Namespace for x:a?"), QString(),
                                   false, &cancelled),
              QStringLiteral("urn:x"));
    EXPECT_FALSE(cancelled);
    frmMainTestAccess::SetDialogRunner(*window, [](QDialog& dialog) {
        auto& box = static_cast<frmInputBox&>(dialog);
        EXPECT_EQ(box.SingleLineBox()->text(), QStringLiteral("default"));
        box.reject();
        return box.result();
    });
    // Cancelling gives an empty string and not the default, so a caller needs the flag to tell it
    // from an empty answer.
    EXPECT_EQ(
        window->ShowInputBox(QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("default"), false, &cancelled),
        QString());
    EXPECT_TRUE(cancelled);
}

// Adds the Alt key helper for the access keys of the About box.
class About : public MainWindowFixture
{
protected:
    // Presses a key with Alt in the shown box, as the user would.
    static void Alt(frmAbout& about, Qt::Key key)
    {
        // Key events need an active window to find the focused widget. When nothing has the focus,
        // the key goes to the box itself.
        QApplication::setActiveWindow(&about);
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &about;
        QTest::keyClick(target, key, Qt::AltModifier);
        // An access key presses its button, which clicks when it comes up.
        for (QAbstractButton* button : about.findChildren<QAbstractButton*>()) {
            // Waits up to two seconds for a pressed button to come up, because its click arrives
            // only then and the next key could otherwise overtake it.
            if (button->isDown()) {
                EXPECT_TRUE(QTest::qWaitFor([button] { return !button->isDown(); }, 2000));
            }
        }
    }
};

TEST_F(About, ShowsTitleVersionNoticeAndSupportButton)
{
    // Version and font are set before the box is built. Of 3.4.5 only the first two parts appear
    // in the title, and the font size of 9 is overruled by 11.
    QCoreApplication::setApplicationVersion(QStringLiteral("3.4.5"));
    GlobalModule::Options().Set(QStringLiteral("ApplicationFontName"), QStringLiteral("DejaVu Sans"));
    GlobalModule::Options().Set(QStringLiteral("ApplicationFontSize"), 9);
    frmAbout about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Quorix"));
    EXPECT_EQ(about.TitleLabel()->text(), QStringLiteral("Quorix XML Editor  Version 3.4"));
    EXPECT_FALSE(about.DescriptionLabel()->text().isEmpty());
    EXPECT_EQ(about.ContactButton()->text(), QStringLiteral("Open Support WWW Page"));
    EXPECT_EQ(about.OkButton()->text(), QStringLiteral("&OK"));
    // The application font's face at 11 points, whatever its own size.
    EXPECT_EQ(about.TitleLabel()->font().pointSizeF(), 11);
    EXPECT_EQ(about.TitleLabel()->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(about.ContactButton()->font().pointSizeF(), 11);
    // Every text is whole inside the box.
    for (QLabel* label : about.findChildren<QLabel*>()) {
        // heightForWidth gives the height the wrapped text needs at the label's present width, so
        // a smaller label would cut it off.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->objectName().toStdString();
        EXPECT_TRUE(about.rect().contains(label->geometry())) << label->objectName().toStdString();
    }
    for (QPushButton* button : {about.ContactButton(), about.OkButton()}) {
        // A button narrower than its size hint would clip its caption.
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->objectName().toStdString();
        EXPECT_TRUE(about.rect().contains(button->geometry())) << button->objectName().toStdString();
    }
}

TEST_F(About, AltSevenThenAltUSwitchesTheHiddenFeaturesOn)
{
    // The 7 has to come before the U. Another key between them, such as X, does not undo the 7.
    struct Case
    {
        const char* name;
        QList<Qt::Key> keys;
        bool on;
    } cases[] = {
        {"U alone", {Qt::Key_U}, false},
        {"U then 7", {Qt::Key_U, Qt::Key_7}, false},
        {"7 then U", {Qt::Key_7, Qt::Key_U}, true},
        {"7, something else, then U", {Qt::Key_7, Qt::Key_X, Qt::Key_U}, true},
    };
    for (const Case& c : cases) {
        // The flag is global and outlives the box, so a pass that switched it on would spoil the
        // next one.
        GlobalModule::gHiddenFeatures = false;
        frmAbout about;
        about.show();
        for (Qt::Key k : c.keys)
            Alt(about, k);
        EXPECT_EQ(GlobalModule::gHiddenFeatures, c.on) << c.name;
    }
}

TEST_F(About, ASevenFromAnEarlierOpeningIsForgottenAndTheFrameShowsFilterAfterwards)
{
    Start();
    frmMainTestAccess::SetDialogRunner(*window, [](QDialog& dialog) {
        auto& about = static_cast<frmAbout&>(dialog);
        // The runner replaces the modal run, so the box has to be shown here before it can take
        // keys.
        about.show();
        Alt(about, Qt::Key_7);
        about.OkButton()->click();
        return int(QDialog::Accepted);
    });
    Item(QStringLiteral("mnuHelpAbout"))->trigger();
    // The first opening saw only the 7, so the flag and the Filter item stay off.
    EXPECT_FALSE(GlobalModule::gHiddenFeatures);
    EXPECT_FALSE(Item(QStringLiteral("mnuEditFilter"))->isVisible());

    frmMainTestAccess::SetDialogRunner(*window, [](QDialog& dialog) {
        auto& about = static_cast<frmAbout&>(dialog);
        about.show();
        // The 7 pressed in the earlier opening must not count here, or a U alone would be enough.
        EXPECT_FALSE(about.SevenPressed());
        Alt(about, Qt::Key_7);
        Alt(about, Qt::Key_U);
        // Leaving with Escape does not take the flag back: the features stay on and the Filter
        // item appears once the box has closed.
        QTest::keyClick(&about, Qt::Key_Escape);
        return about.result();
    });
    Item(QStringLiteral("mnuHelpAbout"))->trigger();
    EXPECT_TRUE(GlobalModule::gHiddenFeatures);
    EXPECT_TRUE(Item(QStringLiteral("mnuEditFilter"))->isVisible());
}

TEST_F(About, SupportButtonOpensThePageOrSaysNoBrowserWasFound)
{
    frmAbout about;
    QList<QUrl> opened;
    QStringList boxes;
    bool browserStarts = true;
    // The box opens pages and shows messages through replaceable functions. The test records the
    // calls, and browserStarts decides whether opening succeeds.
    about.OpenUrl = [&](const QUrl& url) {
        opened << url;
        return browserStarts;
    };
    about.MessageBox = [&](const QString& prompt, int, const QString& title) {
        boxes << title + QLatin1Char('|') + prompt;
        return 1;
    };
    about.ContactButton()->click();
    // Stops the test when nothing was opened, since the next line reads the first entry.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("https"));
    EXPECT_TRUE(boxes.isEmpty());
    // No browser: the box says so, naming no program of another system, and gives the address.
    browserStarts = false;
    // The second click tries the page again and fails. The message is a title, a bar, the
    // sentence, a carriage return and the address that was tried.
    about.ContactButton()->click();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Error|No web browser could be started to open the page.\r")
                                 + opened[0].toString()});
}

} // namespace
