// Figures of the main window's command-state update (which menu items and
// toolbar buttons are enabled) with 20 documents open on the web engine: the
// update alone and the refresh that follows every command, median and worst
// of many, and the page round trips they started (target: <= 1 ms, none).
// Asserts nothing.
//
// Usage: command_state_bench [documents]   (default: 20)

#include "BenchEditor.h"
#include "BenchWait.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "document/DocumentGlobals.h"
#include "mainwindow/frmMain.h"
#include "platform/htmlview/BlockingCall.h"
#include "platform/htmlview/EngineSetup.h"
#include "view/frmView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using qrx::bench::WaitUntil;
using qrx::html::BlockingCall;

// The two times are for a single run, while roundTrips is the sum over all runs of one Measure
// call.
struct Figures
{
    double medianMs = 0;
    double worstMs = 0;
    unsigned long long roundTrips = 0;
};

// Times each run on its own, then sorts the times to read off the median and the worst. The median
// is the element at half the count: with 2000 runs that is index 1000, the upper of the two middle
// values. At least one run is required, since the median and the worst are read from the list
// unchecked.
template <class F>
Figures Measure(int runs, F&& run)
{
    std::vector<double> ms;
    ms.reserve(size_t(runs));
    // The counter keeps running for the whole process, so only the difference across the loop
    // belongs to these runs; waits begun while the documents were opened stay out.
    const unsigned long long before = BlockingCall::waitsStarted();
    for (int k = 0; k < runs; ++k) {
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    Figures f;
    f.roundTrips = BlockingCall::waitsStarted() - before;
    std::sort(ms.begin(), ms.end());
    f.medianMs = ms[ms.size() / 2];
    f.worstMs = ms.back();
    return f;
}

void Print(const char* what, const Figures& f, const char* target)
{
    std::printf("%-52s median %7.3f ms  worst %7.3f ms  page round trips %llu   %s\n", what, f.medianMs, f.worstMs,
                f.roundTrips, target);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    qrx::html::EngineSetup::beforeApplication();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Text that is not a number converts to 0 and is raised to 1, so the code below can rely on at
    // least one view.
    const int documents = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;

    QTemporaryDir dir;
    if (!qrx::bench::PrepareEditorSettings(dir))
        return 1;
    Manager& m = *GlobalModule::gManager;
    {
        // The inner block destroys the window before the shared state is taken down at the end of
        // main.
        frmMain window;
        qrx::bench::ShowMainWindow(window);

        QList<frmView*> views;
        for (int k = 0; k < documents; ++k) {
            const QString path = dir.filePath(QStringLiteral("doc%1.xml").arg(k));
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return 1;
            f.write(
                QByteArrayLiteral("<?xml version=\"1.0\"?>\n<doc n=\"") + QByteArray::number(k)
                + QByteArrayLiteral("\"><item>one</item><item>two</item><!-- c --><item a=\"x\">three</item></doc>\n"));
            f.close();
            frmView* view = nullptr;
            if (!window.OpenFile(path, view) || !view) {
                std::printf("could not open %s\n", qPrintable(path));
                return 1;
            }
            views << view;
        }
        // Measuring starts only when every view reports ready, so page loading does not mix into
        // the times.
        if (!WaitUntil(
                [&] { return std::all_of(views.begin(), views.end(), [](frmView* v) { return v->IsViewReady(); }); })) {
            std::printf("the views never became ready\n");
            return 1;
        }
        // A node selected in the active view, as after a user's click.
        views.last()->SelectNodeByXPath(QStringLiteral("/doc/item[2]"));
        // The condition never holds, so this waits its full 300, giving the selection's follow-up
        // work time to finish before the first measurement.
        WaitUntil([] { return false; }, 300);

        std::printf("Command-state update with %d documents open (%d child windows)\n", documents,
                    int(window.MdiArea()->subWindowList().size()));
        Print("update (menus, toolbar, undo and redo)", Measure(2000, [&] { window.UpdateCommandState(); }),
              "target <= 1 ms, none");
        Print("refresh after a command (status, then update)",
              Measure(2000, [&] { window.RefreshCommandState(nullptr); }), "target <= 1 ms, none");
        // Switching the active window: the update follows the new child.
        const QList<QMdiSubWindow*> children = window.MdiArea()->subWindowList();
        // Steps through the child windows in turn and wraps around: with 20 of them, 200 runs
        // activate each ten times. With a single one the same window is activated again each time,
        // so no real switch is measured.
        int next = 0;
        Print("activate another document window (incl. its update)",
              Measure(200, [&] { window.MdiArea()->setActiveSubWindow(children.at(next++ % children.size())); }),
              "(for comparison)");

        window.CloseAllWindows(false);
        QCoreApplication::processEvents();
        // Both globals refer to the local window, so they are cleared while it still exists;
        // otherwise they would dangle once the block ends.
        DocumentGlobals::gFrmMain = nullptr;
        m.SetMainWindow(nullptr);
    }
    DocumentGlobals::Reset();
    GlobalModule::Shutdown();
    return 0;
}
