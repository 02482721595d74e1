#include "app/EditorStartupHost.h"

#include "core/GlobalModule.h"
#include "mainwindow/frmMain.h"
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
    const int rc = app.exec();
    host.ReleaseMainWindow();
    GlobalModule::Shutdown();
    return rc;
}
