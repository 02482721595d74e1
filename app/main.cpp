#include "mainwindow/frmMain.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    // The web engine needs this before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorix"));
    QApplication::setOrganizationName(QStringLiteral("Talvesk"));

    frmMain window;
    window.show();

    // bench/startup measures start-up through this: report once the window is
    // shown and the first events have run, then leave.
    if (qEnvironmentVariableIsSet("QUORIX_EXIT_WHEN_SHOWN")) {
        QTimer::singleShot(0, &app, [] {
            std::printf("shown\n");
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
    return app.exec();
}
