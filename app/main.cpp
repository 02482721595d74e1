#include "app/EditorStartupHost.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "mainwindow/frmMain.h"
#include "platform/automation/AutomationServer.h"
#include "platform/htmlview/EngineSetup.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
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
    // Other programs reach the automation object from here on: its members
    // assume the main window, and the bus delivers calls in any event loop.
    // Without a session bus the editor runs on; scripts still have it.
    qrx::automation::AutomationServer automation;
    if (!automation.Register(GlobalModule::gManager ? GlobalModule::gManager->AutomationObject() : nullptr))
        qWarning("automation: not served: %s", qPrintable(automation.LastError()));
    const int rc = app.exec();
    automation.Unregister();
    host.ReleaseMainWindow();
    GlobalModule::Shutdown();
    return rc;
}
