// A failed open, whoever asked for it (File > Open, the recent list, a drop,
// the command line, automation, another program through the opener), names the
// file and the reason on one line of the status bar; its box stays for the user
// without holding back the answer a caller over the bus waits for.
#include "FileFixture.h"

#include "CommonDialogDouble.h"
#include "PrivateSessionBus.h"
#include "platform/automation/AutomationServer.h"
#include "scripting/Application.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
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

    // Both boxes are still there for the user, each naming the file.
    QList<QMessageBox*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            shown << box;
    ASSERT_EQ(shown.size(), 2);
    for (QMessageBox* box : shown) {
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Parse error"));
        EXPECT_TRUE(box->text().contains(QStringLiteral("File : ") + bad)) << box->text().toStdString();
        box->done(QMessageBox::Ok);
    }
}

} // namespace
