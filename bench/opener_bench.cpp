// QuorixOpener against a running editor: from the opener's start until the
// file's first rows are painted, beside the same file opened as one named on
// the editor's command line (without the start-up itself). The main window
// runs in this process and serves its automation object on a private
// session bus. Asserts nothing.
//
// Usage: opener_bench [megabytes]   (default: 1)

#include "BenchDocuments.h"
#include "BenchView.h"
#include "BenchWait.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "mainwindow/frmMain.h"
#include "tests/support/frmMainTestAccess.h"
#include "platform/automation/AutomationServer.h"
#include "platform/htmlview/EngineSetup.h"
#include "scripting/Application.h"
#include "view/frmView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using qrx::bench::Ms;
using qrx::bench::ToPainted;
using qrx::bench::WaitUntil;

// The vector is taken by value, so sorting leaves the caller's order alone. The result is the
// element at size / 2: the third of five, and the upper of the two middle ones for an even count.
// An empty vector gives -1, which no timing can produce.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// The active view once it shows the file and is ready; null until then.
frmView* ReadyViewOf(frmMain& window, const QString& path)
{
    frmView* view = nullptr;
    if (!window.GetActiveView(view) || !view || !view->Document() || !view->IsViewReady())
        return nullptr;
    // Only the view's path is cleaned, so the caller must pass a path that is already absolute and
    // clean, or the comparison never matches.
    return QDir::cleanPath(view->Document()->FilePath()) == path ? view : nullptr;
}

} // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    config.write("<busconfig><include>/usr/share/dbus-1/session.conf</include></busconfig>\n");
    config.close();
    QProcess daemon;
    // --nofork keeps the daemon as this process's own child, so the kill at the end of main
    // reaches it. --print-address=1 writes the bus address to standard output, where readLine
    // picks it up.
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                 QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!daemon.waitForReadyRead(5000)) {
        std::printf("opener_bench: no dbus-daemon\n");
        return 1;
    }
    // Set before the application object exists and before the opener starts. The opener inherits
    // this environment, so both processes meet on the same private bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", daemon.readLine().trimmed());
    // Settings are read and written below the temporary directory, so the user's own configuration
    // neither affects the figures nor changes.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));

    qrx::html::EngineSetup::beforeApplication();
    // Qt takes this attribute into account only when it is set before the application object is
    // constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Text that is not a number converts to 0, which qMax raises to 1.
    const int megabytes = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 1;

    GlobalModule::gManager = std::make_unique<Manager>(QStringLiteral(QRX_PROGRAM_DIR));
    Manager& m = *GlobalModule::gManager;
    m.InitFolders();
    if (!m.PrepareSettings() || !m.LoadAllSettings()) {
        std::printf("opener_bench: the settings could not be prepared\n");
        return 1;
    }
    // Subtracting the one-section size from the two-section size cancels the markup both share and
    // leaves the bytes one more section adds.
    const qsizetype perSection =
        qrx::bench::MixedDocument(2).toUtf8().size() - qrx::bench::MixedDocument(1).toUtf8().size();
    const QString path = dir.filePath(QStringLiteral("doc.xml"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // The product is formed in 64 bits because 2048 MB would already overflow an int. If a
        // section took 1,000 bytes, 1 MB would give 1048576 / 1000 = 1048 sections.
        f.write(qrx::bench::MixedDocument(int(qint64(megabytes) * 1024 * 1024 / perSection)).toUtf8());
    }
    std::vector<double> commandLine;
    std::vector<double> opener;
    {
        frmMain window;
        m.SetMainWindow(&window);
        DocumentGlobals::gFrmMain = &window;
        GlobalModule::gFrmMain = &window;
        // Messages are printed and answered with 1 at once, so no modal box can hold up an
        // unattended run.
        frmMainTestAccess::SetMessageBoxHook(window, [](const QString& prompt, int, const QString& title) {
            std::printf("message: %s: %s\n", qPrintable(title), qPrintable(prompt));
            return 1;
        });
        window.LoadHandler();
        window.resize(1200, 900);
        window.show();
        {
            // A throwaway view loads its page before any clock starts, which keeps the cost of the
            // first view out of the runs.
            auto warm = std::make_unique<frmView>();
            WaitUntil([&] { return warm->WebBrowser1()->readyState() == 4; });
        }
        GlobalModule::gUiReady = true;
        Application automationObject;
        qrx::automation::AutomationServer server;
        if (!server.Register(&automationObject)) {
            std::printf("opener_bench: %s\n", qPrintable(server.LastError()));
            return 1;
        }
        // The first of the six passes is run but not recorded, so each median comes from five
        // values.
        for (int run = 0; run < 6; ++run) {
            // A file named on the command line: queued, then opened once the window is ready.
            QElapsedTimer t;
            t.start();
            m.CaptureCommandLine({path});
            m.OpenQueuedFiles();
            frmView* view = nullptr;
            // The condition also assigns view, so the pointer that ended the wait is the one
            // handed to ToPainted.
            if (!WaitUntil([&] { return (view = ReadyViewOf(window, path)) != nullptr; })) {
                std::printf("opener_bench: the command-line file never showed\n");
                return 1;
            }
            ToPainted(*view);
            if (run > 0)
                commandLine.push_back(Ms(t));
            // The file must be closed before the next opening, or ReadyViewOf would find the view
            // left from this one and end the wait at once.
            window.CloseAllWindows(false);
            // The condition is never true, so this lasts for the whole timeout and lets the
            // closing settle.
            WaitUntil([] { return false; }, 50);

            // The opener, a separate process, hands it over the bus.
            QProcess p;
            // The opener gets a relative name, so it has to resolve it against this directory for
            // the editor to show the path being waited for.
            p.setWorkingDirectory(dir.path());
            // Restarted before the process is launched, so the opener's own start-up is part of
            // its figure.
            t.restart();
            p.start(QStringLiteral(QRX_PROGRAM_DIR "/QuorixOpener"), {QStringLiteral("doc.xml")});
            view = nullptr;
            if (!WaitUntil([&] { return (view = ReadyViewOf(window, path)) != nullptr; })) {
                std::printf("opener_bench: the opener's file never showed\n");
                return 1;
            }
            ToPainted(*view);
            if (run > 0)
                opener.push_back(Ms(t));
            // Waited for after the time is taken. Destroying a QProcess that is still running
            // would kill the opener.
            WaitUntil([&] { return p.state() == QProcess::NotRunning; });
            window.CloseAllWindows(false);
            WaitUntil([] { return false; }, 50);
        }
        server.Unregister();
        // These globals point at a window on the stack, so they are cleared before the block ends
        // and destroys it.
        DocumentGlobals::gFrmMain = nullptr;
        GlobalModule::gFrmMain = nullptr;
        m.SetMainWindow(nullptr);
    }
    const double cl = Median(commandLine);
    const double op = Median(opener);
    std::printf("opener_bench: %d MB file to first rows painted, median of %zu: command line %.0f ms, "
                "QuorixOpener %.0f ms, ratio %.2f (target <= 1.5)\n",
                megabytes, opener.size(), cl, op, cl > 0 ? op / cl : 0.0);
    DocumentGlobals::Reset();
    GlobalModule::Shutdown();
    daemon.kill();
    daemon.waitForFinished(5000);
    return 0;
}
