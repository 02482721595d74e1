// Start-up as a user sees it, black box: starts the editor as a process on a display of its own
// (Xvfb, with openbox when installed) and times, from the process start, the main window mapped,
// painted (frame, menus and document area drawn) and settled (no pixel changed for half a second,
// the task pane included). XML Copy Editor runs the same way in the same run, alternating with
// ours, when it is installed. Prints every run, the ranges, ours/theirs of the medians and the load.
//
// Usage: startup_window_bench [runs] [file to open from the command line]
// QRX_STARTUP_EDITOR names another build of the editor to time instead of this one's.

#include "BenchDisplay.h"
#include "BenchProcess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using qrx::bench::Display;

constexpr qint64 kGiveUpMs = 60000;
constexpr qint64 kSettledMs = 500;

struct Run
{
    double mapped = -1;
    double painted = -1;
    double settled = -1;
};

struct Program
{
    QString label;
    QString executable;
    QTemporaryDir home;
    std::vector<Run> runs;
};

std::optional<Run> StartOnce(Display& display, Program& program, const QStringList& arguments)
{
    QProcess p;
    p.setProcessEnvironment(qrx::bench::BlackBoxEnvironment(display, program.home));
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program.executable, arguments);
    if (!p.waitForStarted(10000))
        return std::nullopt;
    const qrx::bench::WindowTimes times = qrx::bench::WatchUntilSettled(display, p, t, kSettledMs, kGiveUpMs);
    if (times.window)
        display.Close(*times.window);
    qrx::bench::EndProcess(p);
    if (times.painted < 0)
        return std::nullopt;
    return Run{times.mapped, times.painted, times.settled};
}

struct Range
{
    double min = 0, median = 0, max = 0;
};

Range RangeOf(const std::vector<Run>& runs, double Run::*field)
{
    std::vector<double> v;
    for (const Run& r : runs)
        v.push_back(r.*field);
    std::sort(v.begin(), v.end());
    return v.empty() ? Range{} : Range{v.front(), v[v.size() / 2], v.back()};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QStringList arguments =
        argc > 2 ? QStringList{QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath()} : QStringList{};
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        std::printf("startup_window_bench: Xvfb not installed; nothing measured\n");
        return 0;
    }
    Display display;
    if (!display.Start()) {
        std::printf("startup_window_bench: Xvfb did not start\n");
        return 1;
    }

    std::vector<Program*> programs;
    const QString editor = qEnvironmentVariableIsSet("QRX_STARTUP_EDITOR") ? qEnvironmentVariable("QRX_STARTUP_EDITOR")
                                                                           : QStringLiteral(QRX_PROGRAM_DIR "/Quorix");
    Program ours{QStringLiteral("Quorix"), editor, {}, {}};
    programs.push_back(&ours);
    Program theirs{
        QStringLiteral("XML Copy Editor"), QStandardPaths::findExecutable(QStringLiteral("xmlcopyeditor")), {}, {}};
    if (theirs.executable.isEmpty())
        std::printf("XML Copy Editor (xmlcopyeditor): not installed; Quorix alone\n");
    else
        programs.push_back(&theirs);

    std::printf("start-up to the main window, black box on Xvfb %s with %s%s; load average %s\n",
                display.Name().constData(), qPrintable(display.WindowManager()),
                arguments.isEmpty() ? "" : qPrintable(QStringLiteral(", opening ") + arguments.first()),
                qPrintable(qrx::bench::LoadAverage()));
    // A first start of each writes its settings and fills the caches; it is not counted.
    for (Program* program : programs)
        StartOnce(display, *program, arguments);
    for (int i = 0; i < runs; ++i) {
        for (Program* program : programs) {
            const std::optional<Run> run = StartOnce(display, *program, arguments);
            if (!run) {
                std::printf("  %-16s run %d: the main window was not painted\n", qPrintable(program->label), i + 1);
                continue;
            }
            program->runs.push_back(*run);
            std::printf("  %-16s run %d: mapped %7.0f ms  painted %7.0f ms  settled %7.0f ms  (load %s)\n",
                        qPrintable(program->label), i + 1, run->mapped, run->painted, run->settled,
                        qPrintable(qrx::bench::LoadAverage()));
            std::fflush(stdout);
        }
    }
    struct Figure
    {
        const char* name;
        double Run::*field;
        const char* target;
    };
    const Figure figures[] = {
        {"mapped", &Run::mapped, ""}, {"painted", &Run::painted, "target <= 1"}, {"settled", &Run::settled, ""}};
    for (const Figure& f : figures) {
        const Range a = RangeOf(ours.runs, f.field);
        std::printf("%-8s Quorix %.0f ms (%.0f-%.0f)", f.name, a.median, a.min, a.max);
        if (!theirs.runs.empty()) {
            const Range b = RangeOf(theirs.runs, f.field);
            std::printf("  XML Copy Editor %.0f ms (%.0f-%.0f)  ours/theirs %.2f %s", b.median, b.min, b.max,
                        a.median / b.median, f.target);
        }
        std::printf("\n");
    }
    std::printf("load average at the end %s\n", qPrintable(qrx::bench::LoadAverage()));
    return 0;
}
