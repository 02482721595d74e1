#include "app/EditorStartupHost.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/TempFolder.h"
#include "document/DocumentGlobals.h"
#include "document/RecoveryCopies.h"
#include "mainwindow/frmMain.h"
#include "platform/automation/AutomationServer.h"
#include "platform/htmlview/EngineSetup.h"
#include "platform/shell/EndSignals.h"
#include "platform/xml/LibxmlMemory.h"
#include "platform/ui/FirstPaintWatch.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

bool g_inEventLoop = false;

// The display connection's end (the X server gone) makes the toolkit call
// exit() from inside the event loop: the static objects would then be
// destroyed under live windows. The changed documents are kept as on any
// unattended end, and the process leaves before that teardown.
void LeaveWhenExitedFromTheLoop()
{
    if (!g_inEventLoop)
        return;
    g_inEventLoop = false;
    std::fprintf(stderr, "quorix: the display went away; leaving\n");
    RecoveryCopies::Report(RecoveryCopies::Write(DocumentGlobals::DocumentList(), RecoveryCopies::DefaultFolder()));
    ::_exit(1);
}

} // namespace

int main(int argc, char* argv[])
{
    // Before any thread of ours or of the web engine can be inside libxml2.
    qrx::xml::LibxmlMemory::install();
    // The web engine needs these before the application object exists: the
    // qrx: scheme, one renderer for internal pages, the engine as page host.
    qrx::html::EngineSetup::beforeApplication();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorix"));
    QApplication::setOrganizationName(QStringLiteral("Talvesk"));
    QApplication::setApplicationVersion(QStringLiteral(QUORIX_VERSION));

    EditorStartupHost host;
    if (!GlobalModule::Main(host)) {
        host.ReleaseMainWindow();
        GlobalModule::Shutdown();
        return 1;
    }

    // The system or the desktop ends the program (SIGTERM, SIGHUP, Ctrl+C):
    // the close of File > Exit, with nobody there to answer its questions.
    qrx::shell::EndSignals endSignals;
    QObject::connect(&endSignals, &qrx::shell::EndSignals::Received, &app, [&host](int) {
        if (frmMain* window = host.MainWindow())
            window->EndWithoutUser();
        else
            QCoreApplication::quit();
    });
    // Work still inside one long library call after its cancel is left behind: the copies of
    // unsaved work and the settings files are written by then, and the process ends without
    // unwinding past the work.
    if (frmMain* window = host.MainWindow()) {
        window->SetLeaveWithoutWork([] {
            std::fprintf(stderr, "quorix: cancelled work did not end; leaving without it\n");
            TempFolder::Remove();
            std::fflush(nullptr);
            ::_exit(0);
        });
    }

    // bench/startup measures start-up through this: report once the window is
    // shown and the first events have run, then close the window the normal
    // way, so that shut-down runs too.
    if (qEnvironmentVariableIsSet("QUORIX_EXIT_WHEN_SHOWN")) {
        QTimer::singleShot(0, &app, [&host] {
            std::printf("shown\n");
            std::fflush(stdout);
            host.MainWindow()->close();
            QCoreApplication::quit();
        });
    }
    // Other programs reach the automation object once the main window has been
    // drawn: its members assume the main window, and the bus delivers calls in
    // any event loop. Going on the bus (or finding none, when the editor runs
    // on and scripts still have the object) need not hold back the window.
    qrx::automation::AutomationServer automation;
    if (frmMain* window = host.MainWindow()) {
        QObject::connect(new FirstPaintWatch(window, 1000), &FirstPaintWatch::Painted, &app, [&automation] {
            if (!automation.Register(GlobalModule::gManager ? GlobalModule::gManager->AutomationObject() : nullptr))
                qWarning("automation: not served: %s", qPrintable(automation.LastError()));
        });
    }
    // Registered last, so it runs before the destructors of what exists now.
    std::atexit(LeaveWhenExitedFromTheLoop);
    g_inEventLoop = true;
    const int rc = app.exec();
    g_inEventLoop = false;
    automation.Unregister();
    host.ReleaseMainWindow();
    GlobalModule::Shutdown();
    return rc;
}
