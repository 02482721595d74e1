#include "FileFixture.h"

#include "CommonDialogDouble.h"

#include <QCloseEvent>
#include <QTest>

namespace {

using qrx::test::CommonDialogDouble;

class ViewClose : public FileFixture
{
protected:
    int Windows() const { return int(window->MdiArea()->subWindowList().size()); }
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

// While a search runs (it lets window events through and may be walking the
// document) a close of the view cancels it and closes the view once the
// search has ended.
TEST_F(ViewClose, WaitsForARunningSearchToEnd)
{
    Start();
    frmView* view = OpenView(QStringLiteral("<r/>"));
    GlobalModule::gSearchRunning = true;
    Close(view);
    EXPECT_EQ(Windows(), 1);
    GlobalModule::gSearchRunning = false;
    EXPECT_TRUE(QTest::qWaitFor([this] { return Windows() == 0; }));
}

} // namespace
