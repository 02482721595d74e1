// Time from process start to the main window shown, warm, over several runs.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString editor = QStringLiteral(QRX_PROGRAM_DIR "/Quorix");
    // One home serves all the launches, so the later ones find the settings left by the first.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORIX_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    // With neither display variable set, Qt draws offscreen, so the editor can start on a machine
    // without a screen.
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("WAYLAND_DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const int runs = 7;
    std::vector<double> ms;
    // Eight launches for seven samples.
    for (int i = 0; i < runs + 1; ++i) {
        QProcess p;
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(editor, {});
        // Waits for the editor to end, so the time includes closing. One failed launch abandons
        // the whole measurement, so the samples below number exactly seven.
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            std::fprintf(stderr, "startup: %s did not start and exit cleanly\n", qPrintable(editor));
            return 1;
        }
        if (i > 0) // the first run only warms the caches
            ms.push_back(t.nsecsElapsed() / 1e6);
    }
    // Sorted, the ends are the minimum and maximum, and ms[3] is the median.
    std::sort(ms.begin(), ms.end());
    std::printf("startup: process start to main window shown and closed, warm, median of %d: %.1f ms "
                "(min %.1f, max %.1f; target < 1000 ms)\n",
                runs, ms[ms.size() / 2], ms.front(), ms.back());
    return 0;
}
