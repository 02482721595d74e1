/*
 * Checks how the main window reports to the user: status bar texts, message boxes, the please-wait
 * window, lookups of the active child, and files dropped on it. Most boxes never appear, because
 * the fixture's hook records each as "title|prompt" in messages and returns answer; the test of
 * default buttons builds real ones instead. Please-waits nest: each ShowPleaseWait() needs its
 * HidePleaseWait(), and all of them share one window that shows the innermost wait's progress and
 * Cancel. SetPleaseWaitCancel() acts on the innermost wait, so it follows the show and is undone
 * with an empty function before the hide.
 */
#include "MainWindowFixture.h"

#include "core/UiTextNames.h"

#include "document/XmlTools.h"
#include "mainwindow/frmLengthyProcess.h"
#include "platform/ui/PanelStatusBar.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace {

using Messages = MainWindowFixture;

TEST_F(Messages, PanelOneShowsTheOutcomeOfTheLastCommand)
{
    Start();
    // A failure whose reason was never set still shows something.
    m().ClearStatus();
    // The status was just cleared, so there is no message to show and the plain word "Error"
    // stands in for it.
    window->ReportCommandResult(false);
    EXPECT_EQ(StatusText(), QStringLiteral("Error"));
    window->ReportCommandResult(true);
    EXPECT_EQ(StatusText(), QString());

    // With a message set, the panel shows that message in place of "Error".
    m().SetStatusOk(false);
    m().SetStatusMessage(QStringLiteral("No node found"));
    window->ReportCommandResult(false);
    EXPECT_EQ(StatusText(), QStringLiteral("No node found"));
    EXPECT_FALSE(m().StatusOk()) << "a failure leaves the status for a message box";
    // Success does more than empty the panel: it also resets the manager's status and message,
    // which the failure had left in place.
    window->ReportCommandResult(true);
    EXPECT_TRUE(m().StatusOk());
    EXPECT_EQ(m().StatusMessage(), QString());

    window->SetStatusTextById(UiTextId::AllDocumentsHaveBeenSavedTo);
    EXPECT_EQ(StatusText(), QStringLiteral("All documents have been saved to files."));
    // The key sequence text is kept apart from panel one, so the sentence set before it must
    // survive.
    window->SetKeySequenceText(QStringLiteral("Ctrl+K, "));
    EXPECT_EQ(frmMainTestAccess::KeySequenceText(*window), QStringLiteral("Ctrl+K, "));
    EXPECT_EQ(StatusText(), QStringLiteral("All documents have been saved to files."));
}

TEST_F(Messages, BoxesByNumberWithTheirTitlesAndAnswers)
{
    // The hook returns this number unchanged, so getting 6 back shows that the box's answer is
    // passed through.
    answer = 6;
    EXPECT_EQ(window->ShowMessageBoxById(UiTextId::SaveChanges, 3, UiTextId::Confirmation), 6);
    bool shown = false;
    answer = 1;
    // Without a title number the box takes the product's title, as the recorded "Quorix XML
    // Editor|" shows.
    window->ShowOkMessageById(UiTextId::FileDoesntExist, std::nullopt, shown);
    EXPECT_TRUE(shown);
    answer = 0; // the box could not be shown
    window->ShowOkMessageById(UiTextId::TheTemplateFileCouldNotBe, UiTextId::Error, shown);
    EXPECT_FALSE(shown);
    // The third box is recorded although it counts as not shown, since the hook notes the text
    // before it returns the answer.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Confirmation|Save changes?"),
                                     QStringLiteral("Quorix XML Editor|File doesn't exist."),
                                     QStringLiteral("Error|The template file could not be read.")}));
}

// The box a buttons code makes: its buttons, its Escape, and the button Enter presses, which is
// the first unless the code names another.
TEST_F(Messages, TheButtonsCodeChoosesTheDefaultButton)
{
    using B = QMessageBox::StandardButton;
    struct Case
    {
        // A button set combined with an optional default. Adding 48 changes neither the buttons
        // nor the default in these rows.
        int code;
        QList<B> buttons;
        B enter;
        int answer; // what Enter answers
    };
    // For example, 3 makes Yes, No and Cancel; with kSecondButtonDefault, Enter presses No and the
    // answer is 7. With 4 there are only two buttons, so kThirdButtonDefault falls back to No.
    const Case cases[] = {
        {0, {B::Ok}, B::Ok, 1},
        {1, {B::Ok, B::Cancel}, B::Ok, 1},
        {1 | frmMain::kSecondButtonDefault, {B::Ok, B::Cancel}, B::Cancel, 2},
        {4 | 48, {B::Yes, B::No}, B::Yes, 6},
        {4 | 48 | frmMain::kSecondButtonDefault, {B::Yes, B::No}, B::No, 7},
        {3, {B::Yes, B::No, B::Cancel}, B::Yes, 6},
        {3 | frmMain::kSecondButtonDefault, {B::Yes, B::No, B::Cancel}, B::No, 7},
        {3 | frmMain::kThirdButtonDefault, {B::Yes, B::No, B::Cancel}, B::Cancel, 2},
        // A default past the last button is the last.
        {4 | frmMain::kThirdButtonDefault, {B::Yes, B::No}, B::No, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const auto box = frmMainTestAccess::MakeMessageBox(QStringLiteral("Overwrite?"), c.code, QStringLiteral("t"));
        QList<B> buttons;
        for (QAbstractButton* b : box->buttons())
            buttons << box->standardButton(b);
        // Only the set of buttons matters here, not the order in which the box lists them, so both
        // lists are sorted before they are compared.
        std::sort(buttons.begin(), buttons.end());
        QList<B> expected = c.buttons;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(buttons, expected);
        // Fatal, since the next line looks up the standard button of this pointer.
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->standardButton(box->defaultButton()), c.enter);
        // show() returns at once, where exec() would wait for an answer and keep the test from
        // pressing the key.
        box->show();
        // The key goes to the box itself, which passes Enter on to its default button.
        QTest::keyClick(box.get(), Qt::Key_Return);
        ASSERT_NE(box->clickedButton(), nullptr);
        EXPECT_EQ(frmMainTestAccess::MessageBoxAnswer(box->standardButton(box->clickedButton())), c.answer);
    }
}

TEST_F(Messages, LastErrorIsShownWithTheProductTitleAndClearedWhenAsked)
{
    // The status alone decides whether a box appears: the last row has a false result but an OK
    // status, so nothing is shown. The message is cleared when result or reset is true; only the
    // first row has neither, and keeps it. In the last row it is empty simply because none was
    // set.
    struct Case
    {
        bool ok;
        bool result, reset;
        bool shown, clearedAfter;
    } cases[] = {
        {false, false, false, true, false},
        {false, false, true, true, true},
        {false, true, false, true, true},
        {true, false, false, false, true},
    };
    for (const Case& c : cases) {
        messages.clear();
        // The first row leaves its message behind, so each case starts from a cleared status.
        m().ClearStatus();
        if (!c.ok) {
            m().SetStatusOk(false);
            m().SetStatusMessage(QStringLiteral("Can't Undo"));
        }
        window->ShowLastError(c.result, c.reset);
        EXPECT_EQ(messages.size(), c.shown ? 1 : 0);
        // Guards messages[0], which doesn't exist when no box was shown.
        if (c.shown) {
            EXPECT_EQ(messages[0], QStringLiteral("Quorix XML Editor|Can't Undo"));
        }
        EXPECT_EQ(m().StatusMessage().isEmpty(), c.clearedAfter) << c.result << c.reset;
    }
}

TEST_F(Messages, PleaseWaitComesAndGoes)
{
    Start();
    window->HidePleaseWait(); // nothing to hide: nothing happens
    window->ShowPleaseWait();
    // Read after the show, because there is no window object while no wait is open.
    frmLengthyProcess* wait = frmMainTestAccess::PleaseWaitWindow(*window);
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(wait->isVisible());
    EXPECT_EQ(wait->windowTitle(), QStringLiteral("Quorix"));
    EXPECT_EQ(wait->MessageText(), QStringLiteral("Please Wait..."));
    EXPECT_FALSE(wait->windowFlags() & Qt::WindowCloseButtonHint);
    // Owned by the main window, so it stays above it.
    EXPECT_EQ(wait->parentWidget(), window.get());
    // A widget with a parent is normally embedded in it; this one has to remain a top-level window
    // as well.
    EXPECT_TRUE(wait->isWindow());
    // The wait's geometry leaves out its own frame while the main window's rectangle includes one,
    // so the centres may differ by up to 4 pixels, horizontal and vertical added.
    EXPECT_LE((wait->geometry().center() - window->frameGeometry().center()).manhattanLength(), 4);
    window->ShowPleaseWait(); // a wait inside the first: the same window again
    EXPECT_EQ(frmMainTestAccess::PleaseWaitWindow(*window), wait);
    window->HidePleaseWait(); // the inner wait ends: the outer one's window stays
    EXPECT_EQ(frmMainTestAccess::PleaseWaitWindow(*window), wait);
    EXPECT_TRUE(wait->isVisible());
    // The second hide matches the first show, and only now does the window go away.
    window->HidePleaseWait();
    EXPECT_EQ(frmMainTestAccess::PleaseWaitWindow(*window), nullptr);
    window->HidePleaseWait();
    window->ShowPleaseWait();
    // No hide precedes this close, so closing the main window must end an open wait by itself.
    window->close(); // unloading hides it too
    EXPECT_EQ(frmMainTestAccess::PleaseWaitWindow(*window), nullptr);
}

// The Cancel of a please-wait window: its button, Escape (wherever the focus
// is) and its close button ask once; the window stays until the work ends.
TEST_F(Messages, PleaseWaitCancelComesOnceFromButtonEscapeOrClose)
{
    struct Case
    {
        const char* name;
        // Takes both windows, so that a case can send its input to either of them.
        std::function<void(frmMain&, frmLengthyProcess&)> act;
    };
    const Case cases[] = {
        {"button",
         [](frmMain&, frmLengthyProcess& w) {
             QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
         }},
        {"Escape on it", [](frmMain&, frmLengthyProcess& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"Escape on the main window", [](frmMain& m, frmLengthyProcess&) { QTest::keyClick(&m, Qt::Key_Escape); }},
        {"close button", [](frmMain&, frmLengthyProcess& w) { w.close(); }},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->ShowPleaseWait();
        frmLengthyProcess* wait = frmMainTestAccess::PleaseWaitWindow(*window);
        ASSERT_NE(wait, nullptr);
        int cancels = 0;
        // The function refers to a counter local to this pass of the loop, so it is removed again
        // before the pass ends.
        window->SetPleaseWaitCancel([&cancels] { ++cancels; });
        EXPECT_TRUE(wait->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->isVisible());
        c.act(*window, *wait);
        // The second try must not count: a cancel is reported once per wait, however often the
        // user asks.
        c.act(*window, *wait);
        EXPECT_EQ(cancels, 1);
        // Even the close button leaves the window up, since asking to cancel doesn't end the work;
        // HidePleaseWait() does.
        EXPECT_TRUE(wait->isVisible());
        window->SetPleaseWaitCancel({});
        window->HidePleaseWait();
    }
    // Without a cancel there is no button and the window cannot be closed.
    window->ShowPleaseWait();
    // The last pass ended with its hide, so this is a new wait, and no cancel has been set for it.
    frmLengthyProcess* wait = frmMainTestAccess::PleaseWaitWindow(*window);
    EXPECT_FALSE(wait->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->isVisible());
    // The close is refused here too, so the window is still visible afterwards.
    wait->close();
    EXPECT_TRUE(wait->isVisible());
    window->HidePleaseWait();
}

// While a cancellable wait shows, the work may be half done: input meant for
// the main window is dropped, and comes through again afterwards.
TEST_F(Messages, ACancellableWaitKeepsInputFromTheMainWindow)
{
    Start();
    auto* field = new QLineEdit(window.get());
    field->show();
    window->ShowPleaseWait();
    // A function that does nothing still makes the wait cancellable. An empty one, {}, takes the
    // cancel away instead.
    window->SetPleaseWaitCancel([] {});
    // The keys are sent straight to the field, so an empty text means they were stopped on the
    // way, not that the focus was elsewhere.
    QTest::keyClicks(field, QStringLiteral("abc"));
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_EQ(field->text(), QString());
    window->SetPleaseWaitCancel({});
    window->HidePleaseWait();
    QTest::keyClicks(field, QStringLiteral("abc"));
    // The text is "abc" and not "abcabc": input dropped during the wait is not kept and replayed.
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
}

// A dialog or box opened during a cancellable wait (a client's New dialog, a
// script's alert) takes the user's typing, clicks and Escape; Escape there
// leaves the work running. The main window stays shut.
TEST_F(Messages, ADialogOpenedDuringAWaitTakesInput)
{
    Start();
    auto* mainField = new QLineEdit(window.get());
    mainField->show();
    window->ShowPleaseWait();
    int cancels = 0;
    window->SetPleaseWaitCancel([&cancels] { ++cancels; });
    // Runs once with a dialog owned by the main window and once with a message box that has no
    // parent, so the exemption can't depend on ownership.
    for (const bool box : {false, true}) {
        SCOPED_TRACE(box ? "a message box" : "a dialog");
        std::unique_ptr<QDialog> dialog = box ? std::make_unique<QMessageBox>(QMessageBox::Information,
                                                                               QStringLiteral("t"), QStringLiteral("m"))
                                              : std::make_unique<QDialog>(window.get());
        // A field inside the dialog gives both kinds something to type into.
        auto* field = new QLineEdit(dialog.get());
        int answered = 0;
        // finished is emitted when the dialog closes, so this counts whether Escape got through to
        // it.
        QObject::connect(dialog.get(), &QDialog::finished, [&answered] { ++answered; });
        // open() makes the dialog modal and returns at once, so the test can go on to send the
        // input.
        dialog->open();
        ASSERT_TRUE(dialog->isModal());
        QTest::keyClicks(field, QStringLiteral("abc"));
        EXPECT_EQ(field->text(), QStringLiteral("abc"));
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        EXPECT_EQ(answered, 1) << "Escape never reached the dialog";
        EXPECT_EQ(cancels, 0) << "Escape in the dialog cancelled the work";
    }
    // Both dialogs are closed by now but the wait is still on, so the main window's field must
    // still get nothing.
    QTest::keyClicks(mainField, QStringLiteral("abc"));
    EXPECT_EQ(mainField->text(), QString());
    window->SetPleaseWaitCancel({});
    window->HidePleaseWait();
}

// Work that runs while other work waits (a transform started during a large open) shows its own
// progress and Cancel; the outer work's come back when it ends, with what it reported meanwhile.
TEST_F(Messages, PleaseWaitsNestAndShowTheInnermost)
{
    Start();
    window->ShowPleaseWait();
    frmLengthyProcess* wait = frmMainTestAccess::PleaseWaitWindow(*window);
    ASSERT_NE(wait, nullptr);
    // Nested waits share one window, so this pointer stays good for the outer and the inner wait.
    auto* button = wait->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
    int outerCancels = 0;
    int innerCancels = 0;
    window->SetPleaseWaitCancel([&outerCancels] { ++outerCancels; });
    // Taken before the inner wait begins, this value still names the outer one later, when it is
    // no longer the innermost.
    const int outer = wait->Innermost();
    // Amounts are in bytes: 1024 * 1024 of 4 * 1024 * 1024 reads "1 MB of 4 MB". Without a wait
    // given, the report belongs to the innermost.
    wait->SetProgress(UiTextId::MBOfMBRead, 1024 * 1024, 4 * 1024 * 1024);
    EXPECT_EQ(wait->ProgressText(), "1 MB of 4 MB read");

    window->ShowPleaseWait();
    EXPECT_EQ(frmMainTestAccess::PleaseWaitWindow(*window), wait);
    // The inner wait starts blank: the outer one's progress and Cancel button are put aside, not
    // inherited.
    EXPECT_EQ(wait->ProgressText(), QString());
    EXPECT_FALSE(button->isVisible());
    wait->Cancel(); // the inner wait has none; the outer one's is not called
    // A report for the outer wait is stored but not shown while the inner one is in front; its 2
    // MB appear once the inner wait has ended.
    wait->SetProgress(outer, UiTextId::MBOfMBRead, 2 * 1024 * 1024, 4 * 1024 * 1024);
    EXPECT_EQ(wait->ProgressText(), QString());
    window->SetPleaseWaitCancel([&innerCancels] { ++innerCancels; });
    EXPECT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(innerCancels, 1);
    // Covers both the direct Cancel() above, made while the inner wait had no cancel, and the
    // click: neither may reach the outer wait.
    EXPECT_EQ(outerCancels, 0);
    window->SetPleaseWaitCancel({});
    window->HidePleaseWait();

    EXPECT_TRUE(wait->isVisible());
    // Not the 1 MB shown before the inner wait began, but the latest report made meanwhile.
    EXPECT_EQ(wait->ProgressText(), "2 MB of 4 MB read");
    EXPECT_TRUE(button->isVisible());
    // The click during the inner wait used up only that wait's cancel, so the outer one can still
    // be cancelled once.
    EXPECT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(outerCancels, 1);
    EXPECT_EQ(innerCancels, 1);
    window->SetPleaseWaitCancel({});
    window->HidePleaseWait();
    EXPECT_EQ(frmMainTestAccess::PleaseWaitWindow(*window), nullptr);
}

// The bar reads megabytes, a percentage or a plain text, as its format has places for them.
TEST_F(Messages, PleaseWaitProgressReadsAsItsFormatSays)
{
    struct Case
    {
        UiTextId format;
        // Bytes for the megabyte formats and plain counts for a percentage: 1 of 4 reads 25%. The
        // last format has no place for numbers, so 0 and 10 leave no trace in its text.
        qint64 done;
        qint64 total;
        const char* reads;
    };
    const Case cases[] = {
        {UiTextId::MBOfMBParsed, 3 * 1024 * 1024, 8 * 1024 * 1024, "3 MB of 8 MB parsed"},
        {UiTextId::ReplacingEntityReferences, 1, 4, "Replacing entity references: 25%"},
        {UiTextId::CopyingTheFileWithTheDTDs, 0, 10, "Copying the file with the DTD's location..."},
    };
    Start();
    window->ShowPleaseWait();
    frmLengthyProcess* wait = frmMainTestAccess::PleaseWaitWindow(*window);
    ASSERT_NE(wait, nullptr);
    for (const Case& c : cases) {
        // Each report replaces the text of the one before, so one wait serves all the cases.
        wait->SetProgress(c.format, c.done, c.total);
        EXPECT_EQ(wait->ProgressText(), QString::fromUtf8(c.reads));
    }
    window->HidePleaseWait();
}

// A wait that lets input through (a large open) leaves the main window to the user, Escape
// included, unless a wait inside it keeps the input away for its own work.
TEST_F(Messages, AWaitThatLetsInputThroughYieldsToOneThatKeepsItAway)
{
    Start();
    auto* field = new QLineEdit(window.get());
    field->show();
    int cancels = 0;
    window->ShowPleaseWait();
    window->SetPleaseWaitCancel([&cancels] { ++cancels; });
    frmLengthyProcess* wait = frmMainTestAccess::PleaseWaitWindow(*window);
    // The setting belongs to one wait, named by Innermost(), and not to the window; the wait begun
    // below doesn't get it.
    wait->LetInputThrough(wait->Innermost());
    QTest::keyClicks(field, QStringLiteral("ab"));
    // Escape sent to the main window would cancel a wait that keeps input away; here it belongs to
    // the field, so the count stays at 0.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    EXPECT_EQ(cancels, 0);

    // This wait never calls LetInputThrough(), so it shuts the main window even though the wait
    // around it does not.
    window->ShowPleaseWait();
    window->SetPleaseWaitCancel([] {});
    QTest::keyClicks(field, QStringLiteral("c"));
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    window->SetPleaseWaitCancel({});
    window->HidePleaseWait();

    QTest::keyClicks(field, QStringLiteral("c"));
    // Exactly one "c" was added: the one typed during the inner wait is lost, and the outer wait
    // lets input through again.
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    window->SetPleaseWaitCancel({});
    window->HidePleaseWait();
}

TEST_F(Messages, TheToolkitsLastResultBecomesTheStatus)
{
    XmlTools& tools = DocumentGlobals::Tools();
    tools.SetLastSucceeded(false);
    tools.SetLastErrorDescription(QStringLiteral("Improper attribute name."));
    // The status starts out clean, so the failure read below can only come from the tools.
    m().ClearStatus();
    window->TakeXmlToolsError();
    EXPECT_FALSE(m().StatusOk());
    EXPECT_EQ(m().StatusMessage(), QStringLiteral("Improper attribute name."));
    // A success is carried over as well, and replaces the failure that the first call left in the
    // status.
    tools.SetLastSucceeded(true);
    tools.SetLastErrorDescription(QString());
    window->TakeXmlToolsError();
    EXPECT_TRUE(m().StatusOk());
    EXPECT_EQ(m().StatusMessage(), QString());
}

TEST_F(Messages, ActiveViewAndBrowserLookups)
{
    Start();
    frmView* view = nullptr;
    BrowserWindowServices* browser = nullptr;
    // With no child window open, both lookups fail, even the one that may search for a browser.
    EXPECT_FALSE(window->GetActiveView(view));
    EXPECT_FALSE(window->GetActiveBrowser(browser, ActiveBrowserMode::OrFirstLive));

    // The dead browser is opened first, so a search that ignored Alive would stop at it instead of
    // reaching the live one.
    FakeBrowserWindow* dead = OpenBrowser(QStringLiteral("dead"));
    dead->Alive = false;
    FakeBrowserWindow* live = OpenBrowser(QStringLiteral("live"));
    frmView* v = OpenView();
    EXPECT_TRUE(window->GetActiveView(view));
    EXPECT_EQ(view, v);
    // With a view active, OrFirstLive finds the first live browser window.
    EXPECT_FALSE(window->GetActiveBrowser(browser, ActiveBrowserMode::ActiveChild));
    EXPECT_TRUE(window->GetActiveBrowser(browser, ActiveBrowserMode::OrFirstLive));
    EXPECT_EQ(browser, live);

    window->MdiArea()->setActiveSubWindow(SubWindowOf(dead));
    // Set to null so that the check below would notice a failed lookup writing to it.
    view = nullptr;
    EXPECT_FALSE(window->GetActiveView(view));
    EXPECT_EQ(view, nullptr) << "the out argument stays as it was";
    // An active browser that is dead ends the lookup: it returns false without searching for the
    // live one, yet still writes the dead window to the argument, which held the live one before.
    EXPECT_FALSE(window->GetActiveBrowser(browser, ActiveBrowserMode::OrFirstLive));
    EXPECT_EQ(browser, dead);
    // All counts the two browsers and the view; Live leaves out the dead browser.
    EXPECT_EQ(window->CountChildWindows(ChildWindowCount::All), 3);
    EXPECT_EQ(window->CountChildWindows(ChildWindowCount::Live), 2);

    live->Alive = false;
    window->MdiArea()->setActiveSubWindow(SubWindowOf(v));
    // The view is active and both browsers are dead, so the search finds nothing.
    EXPECT_FALSE(window->GetActiveBrowser(browser, ActiveBrowserMode::OrFirstLive));
}

TEST_F(Messages, StatusBarClickFocusesTheActiveChild)
{
    Start();
    FakeBrowserWindow* browser = OpenBrowser();
    // Emits the signal directly instead of clicking. OpenBrowser() made the browser the active
    // child, so it is the one to get the focus.
    emit frmMainTestAccess::MainStatusBar(*window)->Clicked();
    EXPECT_EQ(browser->Calls, QStringList{QStringLiteral("FocusContent")});
}

TEST_F(Messages, DropsOnTheStatusBarAndTheWindow)
{
    Start();
    const QString dir = qrx::test::TempRoot();
    // Builds paths under the test's temporary folder without creating the files, so that opening
    // them fails.
    const auto missing = [&](const char* name) { return QDir(dir).filePath(QLatin1String(name)); };
    struct Case
    {
        const char* name;
        std::function<void(QMimeData&)> fill;
        bool onStatusBar;
        // How many boxes the drop raises. The status bar gathers its failures into one box, so two
        // files give 1, while the window raises one for each file, so three give 3. Plain text is
        // taken as a path on the status bar and ignored on the window.
        int boxes;
    } cases[] = {
        {"a file list on the status bar",
         [&](QMimeData& d) {
             d.setUrls({QUrl::fromLocalFile(missing("a.xml")), QUrl::fromLocalFile(missing("b.xml"))});
         },
         true, 1},
        {"an Internet shortcut on the status bar",
         [&](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(missing("a.url"))}); }, true, 0},
        {"a relative path as text on the status bar", [](QMimeData& d) { d.setText(QStringLiteral("rel.xml")); }, true,
         1},
        {"three files on the window",
         [&](QMimeData& d) {
             d.setUrls({QUrl::fromLocalFile(missing("a.xml")), QUrl::fromLocalFile(missing("b.xml")),
                        QUrl::fromLocalFile(missing("c.xml"))});
         },
         false, 3},
        {"text on the window", [](QMimeData& d) { d.setText(QStringLiteral("x.xml")); }, false, 0},
    };
    for (const Case& c : cases) {
        // messages collects over the whole test, so it is emptied to count the boxes of this drop
        // alone.
        messages.clear();
        QMimeData data;
        c.fill(data);
        if (c.onStatusBar)
            frmMainTestAccess::StatusBarDrop(*window, &data);
        else
            frmMainTestAccess::WindowDrop(*window, &data);
        EXPECT_EQ(messages.size(), c.boxes) << c.name;
        // The status bar names the files refused and why, on one line.
        if (c.boxes > 0) {
            // Read only when a box was raised: the other cases report no failure, and the panel
            // could still hold an earlier text.
            EXPECT_TRUE(StatusText().contains(QStringLiteral("File doesn't exist."))) << c.name;
            EXPECT_FALSE(StatusText().contains(QLatin1Char('\r'))) << c.name;
        }
    }
}

} // namespace
