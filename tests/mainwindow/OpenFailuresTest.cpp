// A failed open, whoever asked for it (File > Open, the recent list, a drop,
// the command line, automation, another program through the opener), names the
// file and the reason on one line of the status bar, where it stays after the
// rest of its batch; its box stays for the user without holding back the
// answer a caller over the bus waits for.
#include "FileFixture.h"

#include "CommonDialogDouble.h"
#include "PrivateSessionBus.h"
#include "mainwindow/HeldOpenFailures.h"
#include "mainwindow/MessageBoxQueue.h"
#include "platform/ui/PanelStatusBar.h"
#include "platform/automation/AutomationServer.h"
#include "scripting/Application.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

#include <functional>

namespace {

using qrx::test::CommonDialogDouble;

const QString kDash = QStringLiteral(" \u2014 ");

class OpenFailures : public FileFixture
{
protected:
    void SetUp() override
    {
        FileFixture::SetUp();
        Start();
        // Automation reaches the window once it is ready, as after the start-up.
        GlobalModule::gFrmMain = window.get();
        GlobalModule::gUiReady = true;
        GlobalModule::gFileOpenAllowed = true;
    }
    void TearDown() override
    {
        GlobalModule::gFrmMain = nullptr;
        GlobalModule::gUiReady = false;
        GlobalModule::gFileOpenAllowed = false;
        FileFixture::TearDown();
    }

    int Windows() const { return int(window->MdiArea()->subWindowList().size()); }
    // The status line the box's text makes: its lines joined on one.
    static QString OneLine(QString text) { return text.replace(QLatin1Char('\r'), kDash); }
    // The file of the active document window; "" without one.
    QString ActiveFile() const
    {
        frmView* view = frmMain::ViewOf(window->MdiArea()->activeSubWindow());
        return view && view->Document() ? view->Document()->FilePath() : QString();
    }
    // Closes every document window and waits until their documents are gone.
    void CloseAll()
    {
        window->MdiArea()->closeAllSubWindows();
        ASSERT_TRUE(QTest::qWaitFor([] { return DocumentGlobals::DocumentList().Count() == 0; }));
    }
};

// Every way of asking for a file ends in the same report.
TEST_F(OpenFailures, EveryEntryPointLeavesTheFileAndTheReasonOnTheStatusBar)
{
    const QString bad = Write("bad.xml", "<r>\n  <a></r>");
    Application automation;
    const struct
    {
        const char* entry;
        std::function<void(const QString& path)> open;
    } entries[] = {
        {"File > Open",
         [&](const QString& path) {
             CommonDialogDouble dialogs;
             dialogs.ChooseFile(path);
             Item("mnuFileOpen")->trigger();
         }},
        {"the recent list",
         [&](const QString& path) {
             window->AddRecentFile(path);
             window->RebuildRecentFileMenu();
             Item("mnuFileMRU(1)")->trigger();
         }},
        {"a drop on the window",
         [&](const QString& path) {
             QMimeData mime;
             mime.setUrls({QUrl::fromLocalFile(path)});
             frmMainTestAccess::WindowDrop(*window, &mime);
         }},
        {"a drop on the status bar",
         [&](const QString& path) {
             QMimeData mime;
             mime.setUrls({QUrl::fromLocalFile(path)});
             frmMainTestAccess::StatusBarDrop(*window, &mime);
         }},
        {"the command line",
         [&](const QString& path) {
             m().CaptureCommandLine({path});
             m().OpenQueuedFiles();
         }},
        {"automation", [&](const QString& path) { EXPECT_FALSE(automation.FileOpen(path)); }},
        {"automation with a script",
         [&](const QString& path) {
             EXPECT_FALSE(automation.FileOpen2(path, QStringLiteral("M"), QStringLiteral("f")));
         }},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.entry);
        window->SetStatusText(QStringLiteral("before"));
        messages.clear();
        e.open(bad);
        ASSERT_EQ(messages.size(), 1);
        ASSERT_TRUE(messages[0].startsWith(QStringLiteral("Parse error|"))) << messages[0].toStdString();
        const QString box = messages[0].mid(QStringLiteral("Parse error|").size());
        EXPECT_TRUE(box.contains(QStringLiteral("\rFile : ") + bad + QStringLiteral("\rLine : 2\r")))
            << box.toStdString();
        EXPECT_EQ(StatusText(), OneLine(box));
        EXPECT_EQ(Windows(), 0);
    }
}

// Each reason an open fails for reaches the status line with the file.
TEST_F(OpenFailures, EachReasonReachesTheStatusLineWithTheFile)
{
    const QString fifo = QDir(folder).filePath(QStringLiteral("pipe.xml"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString locked = Write("locked.xml");
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    const struct
    {
        QString path;
        const char* title;
        const char* reason;
    } cases[] = {
        {QDir(folder).filePath(QStringLiteral("none.xml")), "Quorix XML Editor", "File doesn't exist."},
        {Write("sub/a.xml").section(QLatin1Char('/'), 0, -2), "Error", "This is a folder, not a file."},
        {fifo, "Error", "This is not a regular file."},
        {locked, "Error", "The file cannot be read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        if (c.path == locked && QFileInfo(locked).isReadable())
            continue; // the superuser reads it all the same
        window->SetStatusText(QStringLiteral("before"));
        messages.clear();
        m().CaptureCommandLine({c.path});
        m().OpenQueuedFiles();
        const QString text = QString::fromUtf8(c.reason) + QStringLiteral("\rFile : ") + c.path;
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.title) + QLatin1Char('|') + text});
        EXPECT_EQ(StatusText(), OneLine(text));
    }
    EXPECT_EQ(Windows(), 0);
}

// Another program hands a bad file and then a good one through the opener: the
// editor answers the first at once with the failure, though its box is still up
// for the user, and opens the second; the opener exits with 1.
TEST_F(OpenFailures, TheOpenerIsAnsweredAtOnceWhileTheBoxWaitsForTheUser)
{
    qrx::test::PrivateSessionBus bus;
    ASSERT_TRUE(bus.Ok());
    Application automation;
    qrx::automation::AutomationServer server;
    ASSERT_TRUE(server.Register(&automation)) << server.LastError().toStdString();
    const QString bad = Write("bad.xml", "<r>\n  <a></r>");
    const QString good = Write("good.xml", "<r/>");

    // Real boxes, as the user sees them. A box that holds the caller's answer back is modal: it
    // is noted and closed, so that the test goes on to fail instead of waiting for nobody.
    frmMainTestAccess::SetMessageBoxHook(*window, {});
    QStringList blocking;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            blocking << box->text();
            box->done(QMessageBox::Ok);
        }
    });
    watch.start(10);

    int rc = -1;
    qrx::test::RunServing(QStringLiteral(QRX_OPENER), {bad}, folder, &rc);
    EXPECT_EQ(rc, 1);
    EXPECT_TRUE(StatusText().contains(kDash + QStringLiteral("File : ") + bad + kDash)) << StatusText().toStdString();

    rc = -1;
    qrx::test::RunServing(QStringLiteral(QRX_OPENER), {bad, good}, folder, &rc);
    EXPECT_EQ(rc, 1);
    watch.stop();
    EXPECT_TRUE(blocking.isEmpty()) << blocking.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(Windows(), 1);
    EXPECT_EQ(frmMain::ViewOf(window->MdiArea()->subWindowList().first())->Document()->FilePath(), good);
    // The good file's window came forward; the bad file's reason is still on the status bar.
    EXPECT_TRUE(StatusText().contains(kDash + QStringLiteral("File : ") + bad + kDash)) << StatusText().toStdString();

    // Both boxes are there for the user, one at a time, each naming the file.
    for (int round = 0; round < 2; ++round) {
        QList<QMessageBox*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                shown << box;
        ASSERT_EQ(shown.size(), 1) << round;
        EXPECT_EQ(shown[0]->windowTitle(), QStringLiteral("Parse error"));
        EXPECT_TRUE(shown[0]->text().contains(QStringLiteral("File : ") + bad)) << shown[0]->text().toStdString();
        shown[0]->done(QMessageBox::Ok);
    }
}

// Several files opened as one batch, a bad one before a good one: the good one's window comes
// forward, and its success would leave panel 1 empty, but the bad one's reason stays there,
// whichever way the batch came.
TEST_F(OpenFailures, ABatchLeavesItsFailureOnTheStatusBarAfterTheGoodFile)
{
    const QString bad = Write("bad.xml", "<r>\n  <a></r>");
    const QString good = Write("good.xml");
    Application automation;
    const struct
    {
        const char* batch;
        std::function<void()> open;
    } batches[] = {
        {"the command line",
         [&] {
             m().CaptureCommandLine({bad, good});
             m().OpenQueuedFiles();
         }},
        {"files queued by automation before the window was ready",
         [&] {
             GlobalModule::gUiReady = false;
             EXPECT_FALSE(automation.FileOpen(bad));
             EXPECT_FALSE(automation.FileOpen(good));
             GlobalModule::gUiReady = true;
             m().OpenQueuedFiles();
         }},
        {"a call for each file, as the opener makes",
         [&] {
             EXPECT_FALSE(automation.FileOpen(bad));
             EXPECT_TRUE(automation.FileOpen(good));
         }},
        {"a drop of both files",
         [&] {
             QMimeData mime;
             mime.setUrls({QUrl::fromLocalFile(bad), QUrl::fromLocalFile(good)});
             frmMainTestAccess::WindowDrop(*window, &mime);
         }},
    };
    for (const auto& b : batches) {
        SCOPED_TRACE(b.batch);
        messages.clear();
        b.open();
        ASSERT_EQ(messages.size(), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ActiveFile() == good; }));
        EXPECT_EQ(StatusText(), OneLine(messages[0].section(QLatin1Char('|'), 1)));
        CloseAll();
        Item("mnuWindowCascade")->trigger(); // the user's next command
    }
}

// The failures of a batch name their files first, then each reason once: the names fit where
// whole lines did not. Where the mouse rests on the panel it shows every failure whole. The
// user's next command in the frame (a key, a click, a menu item) lets them go, and panel 1
// shows that command's result again; a key in another window (a failure's box) is no command
// of the frame's.
TEST_F(OpenFailures, TheUsersNextCommandLetsTheFailuresOfABatchGo)
{
    QStringList missing;
    QStringList lines;
    for (int i = 1; i <= 4; ++i) {
        missing << QDir(folder).filePath(QStringLiteral("none%1.xml").arg(i));
        lines << QStringLiteral("File doesn't exist.") + kDash + QStringLiteral("File : ") + missing.last();
    }
    const QString good = Write("good.xml");
    m().CaptureCommandLine(missing + QStringList{good});
    m().OpenQueuedFiles();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ActiveFile() == good; }));
    EXPECT_EQ(StatusText(), QStringLiteral("none1.xml, none2.xml, none3.xml, none4.xml") + kDash
                                + QStringLiteral("File doesn't exist."));
    EXPECT_EQ(frmMainTestAccess::MainStatusBar(*window)->PanelToolTip(1), lines.join(QLatin1Char('\n')));

    const struct
    {
        const char* command;
        std::function<void()> give;
    } commands[] = {
        {"a key in the frame", [&] { QTest::keyClick(window->MdiArea(), Qt::Key_Escape); }},
        {"a click in the frame", [&] { QTest::mouseClick(window->MdiArea()->viewport(), Qt::LeftButton); }},
        {"a menu item", [&] { Item("mnuWindowCascade")->trigger(); }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        CloseAll();
        m().CaptureCommandLine({missing[0], good});
        m().OpenQueuedFiles();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ActiveFile() == good; }));
        const std::unique_ptr<QMessageBox> box = frmMainTestAccess::MakeMessageBox(lines[0], 0, QStringLiteral("t"));
        box->show();
        QTest::keyClick(box.get(), Qt::Key_Escape);
        window->ReportCommandResult(true);
        EXPECT_EQ(StatusText(), lines[0]);

        c.give();
        window->ReportCommandResult(true);
        EXPECT_EQ(StatusText(), QString());
    }
}

// Many failures: the first names and a count of the rest, then each reason once, in order.
TEST(HeldOpenFailuresLine, NamesFirstThenEachReasonOnce)
{
    QWidget frame;
    HeldOpenFailures held(frame);
    const QString missing = QStringLiteral("File doesn't exist.");
    const QString broken = QStringLiteral("A name was started with an invalid character.");
    QStringList names;
    for (int i = 1; i <= 12; ++i) {
        const QString path = QStringLiteral("/data/batch/f%1.xml").arg(i);
        names << QStringLiteral("f%1.xml").arg(i);
        held.Add((i % 3 ? missing : broken) + QStringLiteral("\rFile : ") + path
                 + (i % 3 ? QString() : QStringLiteral("\rLine : 2\rColumn : 5")));
    }
    EXPECT_EQ(held.Line(QStringLiteral("and %1 more"), QStringLiteral("File : ")),
              names.mid(0, 10).join(QStringLiteral(", ")) + QStringLiteral(", and 2 more") + kDash + missing
                  + QStringLiteral("; ") + broken + kDash + QStringLiteral("Line : 2") + kDash
                  + QStringLiteral("Column : 5"));
    const QStringList details = held.Details().split(QLatin1Char('\n'));
    ASSERT_EQ(details.size(), 12);
    EXPECT_EQ(details[11], broken + kDash + QStringLiteral("File : /data/batch/f12.xml") + kDash
                               + QStringLiteral("Line : 2") + kDash + QStringLiteral("Column : 5"));
    held.Clear();
    EXPECT_EQ(held.Line(QStringLiteral("and %1 more"), QStringLiteral("File : ")), QString());
}

// Boxes that tell without waiting come one at a time, each taking the keys as it shows: Enter
// dismisses each in turn, and none is left behind another.
TEST(NoWaitBoxes, ComeOneAtATimeAndEachTakesTheKeys)
{
    QWidget owner;
    owner.show();
    QApplication::setActiveWindow(&owner);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    MessageBoxQueue queue(&owner);
    QList<QPointer<QMessageBox>> boxes;
    for (int i = 0; i < 3; ++i) {
        auto* box =
            new QMessageBox(QMessageBox::NoIcon, QStringLiteral("t"), QString::number(i), QMessageBox::Ok, &owner);
        box->setWindowModality(Qt::NonModal);
        boxes << box;
        queue.Show(box);
    }
    EXPECT_EQ(queue.WaitingCount(), 2);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(boxes[i].isNull());
        EXPECT_EQ(queue.Shown(), boxes[i].data());
        for (int j = i + 1; j < 3; ++j)
            EXPECT_FALSE(boxes[j]->isVisible()) << j;
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == boxes[i].data(); }))
            << "the box takes the keys";
        // Where the system delivers the key: the focus of the active window, or the window.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow(),
                        Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxes[i].isNull(); })) << "Enter dismissed it";
    }
    EXPECT_EQ(queue.Shown(), nullptr);
    EXPECT_EQ(queue.WaitingCount(), 0);
}

} // namespace
