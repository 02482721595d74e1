#include "FileFixture.h"

#include "CommonDialogDouble.h"

#include "core/ShortcutKeyDispatcher.h"
#include "document/DocumentHold.h"
#include "platform/html/HtmlEventSimulator.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QTest>

namespace {

using qrx::test::CommonDialogDouble;

class ViewClose : public FileFixture
{
protected:
    int Windows() const { return int(window->MdiArea()->subWindowList().size()); }
    // The main window's message box as its own event loop runs it: a window
    // deleted meanwhile is deleted here.
    static void RunBoxLoop()
    {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    }
    void Close(frmView* view)
    {
        window->MdiArea()->setActiveSubWindow(SubWindowOf(view));
        window->CloseActiveWindow();
        QCoreApplication::processEvents();
    }
};

// The last view of a changed document that was never saved: Yes goes to
// Save As; cancelling it keeps the view, choosing a file saves and closes.
TEST_F(ViewClose, YesOnANeverSavedDocumentGoesToSaveAs)
{
    Start();
    frmView* view = OpenView(QStringLiteral("<r/>"));
    view->Document()->MarkModified();
    const QString title = view->Document()->Title();
    QList<int> answers{6, 6};
    frmMainTestAccess::SetMessageBoxHook(*window, [&](const QString& prompt, int buttons, const QString& boxTitle) {
        messages << boxTitle + '|' + prompt + '|' + QString::number(buttons);
        return answers.isEmpty() ? 2 : answers.takeFirst();
    });
    CommonDialogDouble dialogs;
    dialogs.Cancel();
    Close(view);
    EXPECT_EQ(messages, QStringList{title + "|Save changes?\r" + title + "|3"});
    ASSERT_EQ(dialogs.calls.size(), 1);
    EXPECT_EQ(dialogs.calls[0].kind, CommonDialog::Kind::Save);
    EXPECT_EQ(Windows(), 1) << "a cancelled Save As keeps the view";
    EXPECT_EQ(DocumentGlobals::DocumentList().Count(), 1);

    const QString target = folder + "/kept.xml";
    dialogs.ChooseFile(target);
    Close(view);
    EXPECT_EQ(Windows(), 0);
    EXPECT_EQ(DocumentGlobals::DocumentList().Count(), 0);
    EXPECT_TRUE(Read(target).contains("<r"));
}

// A close the main window asks for while it closes everything is allowed
// without a question; an unchanged document never asks.
TEST_F(ViewClose, UrgentClosesAndUnchangedDocumentsAskNothing)
{
    Start();
    frmView* unchanged = OpenView(QStringLiteral("<a/>"));
    Close(unchanged);
    EXPECT_EQ(Windows(), 0);

    frmView* changed = OpenView(QStringLiteral("<b/>"));
    changed->Document()->MarkModified();
    changed->AppIsClosingUrgent = true;
    EXPECT_TRUE(changed->QueryUnload());
    changed->AppIsClosingUrgent = false;
    // No answer from the box (0) keeps the view, as Cancel does.
    frmMainTestAccess::SetMessageBoxHook(*window, [&](const QString& prompt, int, const QString& title) {
        messages << title + '|' + prompt;
        return 0;
    });
    EXPECT_FALSE(changed->QueryUnload());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].endsWith("|Save changes?\r" + changed->Document()->Title())) << messages[0].toStdString();
}

// While work holds the document (a search, a selection... lets window events through and
// may be walking it) a close of the view cancels it and closes the view once the work has
// ended; the view of a document no work holds closes at once.
TEST_F(ViewClose, WaitsForWorkThatHoldsTheDocumentToEnd)
{
    Start();
    frmView* free = OpenView(QStringLiteral("<f/>"));
    frmView* view = OpenView(QStringLiteral("<r/>"));
    auto hold = std::make_unique<DocumentHold>(view->Document());
    Close(view);
    EXPECT_EQ(Windows(), 2);
    Close(free);
    EXPECT_EQ(Windows(), 1);
    hold.reset();
    EXPECT_TRUE(QTest::qWaitFor([this] { return Windows() == 0; }));
}

// A key bound to a job that shows a message box (qrx.alert); while the box is
// open, an automation client closes the view the key came from
// (WindowCommand(1)). The close waits for the box: the key's dispatch ends on
// a live page, and the view goes afterwards.
TEST_F(ViewClose, ACloseDuringAKeyJobsMessageBoxWaitsForTheBox)
{
    struct AlertJob : ShortcutKeyDispatcher
    {
        std::function<void()> job;
        int DispatchShortcutKey(int, bool, bool ctrl, bool) override
        {
            if (!ctrl)
                return 3;
            job();
            return 2;
        }
    } keys;
    Start();
    QPointer<frmView> view = OpenView();
    keys.job = [&] { window->ShowMessageBox(QStringLiteral("from the job"), 0, QStringLiteral("Quorix")); };
    m().SetShortcutKeyDispatcher(&keys);
    bool aliveAfterBox = false;
    frmMainTestAccess::SetMessageBoxHook(*window, [&](const QString&, int, const QString&) {
        window->CloseActiveWindow();
        RunBoxLoop();
        aliveAfterBox = !view.isNull();
        return 1;
    });
    qrx::html::HtmlEventSimulator(view->HtmlDocument()).keyDown(view->HtmlBody(), 'C', false, true);
    m().SetShortcutKeyDispatcher(nullptr);
    EXPECT_TRUE(aliveAfterBox);
    RunBoxLoop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull()) << "the close asked for still happens";
    EXPECT_EQ(Windows(), 0);
}

// Any dialog of the main window holds closes the same way; one that was
// deferred and is no longer wanted when it runs asks as any close does.
TEST_F(ViewClose, ADeferredCloseStillAsksForAChangedDocument)
{
    Start();
    QPointer<frmView> view = OpenView();
    view->Document()->MarkModified();
    int asked = 0;
    frmMainTestAccess::SetMessageBoxHook(*window, [&](const QString& prompt, int, const QString&) {
        if (prompt.startsWith(QStringLiteral("Save changes?"))) {
            ++asked;
            return 2;
        }
        window->CloseActiveWindow();
        RunBoxLoop();
        return 1;
    });
    window->ShowMessageBox(QStringLiteral("busy"), 0, QStringLiteral("Quorix"));
    EXPECT_EQ(asked, 0) << "nothing closes while the box is open";
    RunBoxLoop();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(view.isNull()) << "Cancel keeps the view";
}

} // namespace
