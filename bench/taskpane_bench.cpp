// Figures of the task pane on the web engine: the page built and shown after
// the main window shows (a fresh process each time, so the page is the first
// internal page of its engine), the style-sheet list refreshed with 200 open
// documents, and 10,000 elements sorted by a numeric key with the view
// updated and painted. Asserts nothing.
//
// Usage: taskpane_bench [runs of the start-up figure]   (default: 5)

#include "BenchDocuments.h"
#include "BenchView.h"
#include "BenchWait.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/Documents.h"
#include "document/ManagerEdits.h"
#include "mainwindow/frmMain.h"
#include "tests/support/frmMainTestAccess.h"
#include "platform/html/HeadlessHtmlHost.h"
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlPageTemplate.h"
#include "platform/htmlview/EngineSetup.h"
#include "platform/htmlview/HtmlView.h"
#include "taskpane/TaskPane.h"
#include "taskpane/TaskPanePage.h"
#include "view/frmView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using qrx::bench::Ms;
using qrx::bench::ToPainted;
using qrx::bench::WaitUntil;

// Passed by StartupFigures to a new process of this same program. main looks for it before it
// reads the argument as a number of runs.
const char* const kOnce = "--startup-once";

void Line(const QString& what, const QString& value, const char* target)
{
    std::printf("%-60s %-34s %s\n", qPrintable(what), qPrintable(value), target);
    // Flushed line by line, so that finished figures show while the next ones are still being
    // measured, even when the output goes to a pipe.
    std::fflush(stdout);
}

// Takes a copy, so sorting leaves the caller's order alone. For an even count the upper of the two
// middle values is returned: of 10 runs, the sixth smallest. An empty list gives -1, which no real
// time can be.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// The task pane's page has all of its elements and has laid out its last one.
void PagePainted(frmMain& window)
{
    auto& host = static_cast<qrx::html::HtmlView&>(frmMainTestAccess::TaskPaneBrowser(window));
    qrx::html::HtmlDocument* page = host.document();
    // The flush has to come first, so that the ping and the layout request meet a page that
    // already holds the pending changes. The value of offsetTop is dropped; it is read only for
    // the layout it needs. If the page has no traSrtBtn, the wait ends with the ping.
    page->flush();
    host.ping();
    if (qrx::html::HtmlElement* last = page->getElementById(QStringLiteral("traSrtBtn")))
        last->offsetTop();
}

// A main window started as the editor starts it, in a fresh settings folder.
struct Editor
{
    // The folder belongs to the caller and must outlive this object, because closing the windows
    // and shutting down still run in the destructor. Both callers declare it just before the
    // editor. When the settings fail to load, the window is still built; callers have to check ok
    // before using it.
    explicit Editor(const QTemporaryDir& dir)
    {
        // Set before the Manager is created and works out its folders, so that each editor starts
        // from empty settings.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        GlobalModule::gManager = std::make_unique<Manager>(QStringLiteral(QRX_PROGRAM_DIR));
        Manager& m = *GlobalModule::gManager;
        m.InitFolders();
        ok = m.PrepareSettings() && m.LoadAllSettings();
        window = std::make_unique<frmMain>();
        m.SetMainWindow(window.get());
        DocumentGlobals::gFrmMain = window.get();
        // Messages are printed and answered with 1, so that no run stands still waiting for
        // somebody to press a button.
        frmMainTestAccess::SetMessageBoxHook(*window, [](const QString& prompt, int, const QString& title) {
            std::printf("message: %s: %s\n", qPrintable(title), qPrintable(prompt));
            return 1;
        });
        window->LoadHandler();
        window->resize(1200, 900);
    }
    ~Editor()
    {
        // The order counts. The windows close while the globals are still in place, then both
        // pointers to the main window are cleared before it is destroyed, so nothing can reach it
        // through them. Shutdown comes last because the lines above still use gManager.
        window->CloseAllWindows(false);
        DocumentGlobals::gFrmMain = nullptr;
        GlobalModule::gManager->SetMainWindow(nullptr);
        window.reset();
        DocumentGlobals::Reset();
        GlobalModule::Shutdown();
    }
    bool ok = false;
    std::unique_ptr<frmMain> window;
};

// One start-up in this process: prints the milliseconds from the main window
// shown to the editor ready (page loaded and built) and to the page painted.
int StartupOnce()
{
    QTemporaryDir dir;
    Editor editor(dir);
    if (!editor.ok)
        return 1;
    QElapsedTimer t;
    editor.window->show();
    // The clock starts after show has returned, so building the window and showing it are not part
    // of either figure.
    t.start();
    editor.window->CompleteStartup();
    if (!WaitUntil([] { return GlobalModule::gUiReady; }))
        return 1;
    const double ready = Ms(t);
    PagePainted(*editor.window);
    // Both numbers run from the same start, so the second includes the first. StartupFigures
    // splits this line at the blank, so the order and the single blank have to match what it
    // reads.
    std::printf("%f %f\n", ready, Ms(t));
    return 0;
}

void StartupFigures(const QString& self, int runs)
{
    std::vector<double> ready, shown;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.start(self, {QLatin1String(kOnce)});
        // One run that fails or takes longer than two minutes gives up the whole figure, as a
        // median over the remaining runs would not be the one announced. Beyond this loop both
        // lists therefore hold one value for each run, and min_element has something to point at
        // as long as runs is at least 1, which main sees to.
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            Line(QStringLiteral("page built and shown"), QStringLiteral("FAILED"), "");
            return;
        }
        const QStringList f = QString::fromLatin1(p.readAllStandardOutput()).split(u' ');
        ready.push_back(f.value(0).toDouble());
        shown.push_back(f.value(1).toDouble());
    }
    Line(QStringLiteral("main window shown to page built (editor ready), median of %1").arg(runs),
         QStringLiteral("%1 ms (min %2)")
             .arg(Median(ready), 0, 'f', 0)
             .arg(*std::min_element(ready.begin(), ready.end()), 0, 'f', 0),
         "");
    Line(QStringLiteral("main window shown to page built and painted, median of %1").arg(runs),
         QStringLiteral("%1 ms (min %2)")
             .arg(Median(shown), 0, 'f', 0)
             .arg(*std::min_element(shown.begin(), shown.end()), 0, 'f', 0),
         "target <= 400 ms");
}

// The page's own part of the start-up: the model of every element and its
// journal, on a page without an engine.
void BuildFigure()
{
    std::vector<double> ms;
    for (int run = 0; run < 10; ++run) {
        qrx::html::HeadlessHtmlHost host;
        host.navigateInternal(qrx::html::HtmlPageTemplate::blank());
        // The page's document is needed for the state below, so the run waits until the host has
        // one.
        WaitUntil([&] { return host.document() != nullptr; });
        TaskPaneState state;
        state.taskPaneDocument = host.document();
        QElapsedTimer t;
        t.start();
        TaskPanePage::BuildTaskPanePage(state, host.document()->body());
        host.document()->flush();
        ms.push_back(Ms(t));
        // The lists are emptied while the page and its host still exist, and after the time was
        // taken, so this clean-up is not in the figure.
        for (int i = 0; i < TaskPaneState::ListCount; ++i)
            state.ListBinder(TaskPaneList(i)).clear();
    }
    Line(QStringLiteral("  of which the page's elements built and encoded, median of 10"),
         QStringLiteral("%1 ms").arg(Median(ms), 0, 'f', 1), "");
}

void RefreshFigures(frmMain& window)
{
    // These documents get no view of their own; they are there to fill the list, each with a
    // different title.
    for (int i = 0; i < 200; ++i) {
        auto d = std::make_shared<Document>();
        d->DomDocument().loadXML(QStringLiteral("<d/>"));
        d->SetTitle(QStringLiteral("Document number %1.xml").arg(i));
        DocumentGlobals::DocumentList().Add(d);
    }
    TransformPane& pane = window.TaskPaneShell().Transform();
    std::vector<double> model, painted;
    // One timer serves both figures: the first reading ends with the refresh itself, the second
    // goes on until the page is laid out and so contains the first.
    for (int run = 0; run < 30; ++run) {
        QElapsedTimer t;
        t.start();
        pane.RefreshTransformPane();
        model.push_back(Ms(t));
        PagePainted(window);
        painted.push_back(Ms(t));
    }
    Line(QStringLiteral("style-sheet list refreshed, 200 documents, median of 30"),
         QStringLiteral("%1 ms").arg(Median(model), 0, 'f', 2), "target <= 20 ms");
    Line(QStringLiteral("  the same to the page painted"), QStringLiteral("%1 ms").arg(Median(painted), 0, 'f', 1), "");
    // Items count from 1, so removing Item(1) until the count is zero empties the list, and the
    // sort below does not pay for 200 listed documents.
    while (DocumentGlobals::DocumentList().Count() > 0)
        DocumentGlobals::DocumentList().Remove(DocumentGlobals::DocumentList().Item(1).get());
}

void SortFigures(frmMain& window)
{
    const int count = 10000;
    QString xml = QStringLiteral("<r>");
    // The fixed seed gives the same keys on every run, so figures can be compared. Keys lie
    // between 0 and 999,999 and may repeat.
    QRandomGenerator random(7);
    for (int i = 0; i < count; ++i)
        xml += QStringLiteral("<i k='%1'>item</i>").arg(random.bounded(1000000));
    xml += QStringLiteral("</r>");
    {
        // The model alone: a document that no view shows.
        Document alone;
        alone.DomDocument().loadXML(xml);
        QElapsedTimer t;
        t.start();
        ManagerEdits::SortNodes(&alone, QStringLiteral("/r/i"), QStringLiteral("@k"), SortKey::Number, true);
        const double sorted = Ms(t);
        t.restart();
        alone.Undo();
        // The Undo is timed by the Ms(t) inside this call, so anything put between the Undo and
        // this line would be counted with it.
        Line(QStringLiteral("sort of %1 elements by number, no view").arg(count),
             QStringLiteral("%1 ms (its Undo %2)").arg(sorted, 0, 'f', 0).arg(Ms(t), 0, 'f', 0), "");
    }
    qrx::xml::DomDocument dom = qrx::xml::DomDocument::create();
    dom.loadXML(xml);
    window.OpenDomInNewWindow(dom, QString());
    frmView* view = nullptr;
    // GetActiveView fills in view, and the second half of the condition is reached only when it
    // has succeeded, so the null pointer is never followed.
    if (!WaitUntil([&] { return window.GetActiveView(view) && view->IsViewReady(); })) {
        Line(QStringLiteral("sort"), QStringLiteral("the view never rendered"), "");
        return;
    }
    // Waits for the first rendering, which would otherwise run into the timed sort.
    ToPainted(*view);
    TaskPane& pane = window.TaskPaneShell();
    // SortElements takes no arguments and works from the pane's fields, so they are filled in as a
    // user would do it. Index 1 is the second entry of the key type list and has to be the numeric
    // one for the figure to match its label.
    pane.State().Element(QStringLiteral("traSrtXPathTxt"))->setValue(QStringLiteral("/r/i"));
    pane.State().Element(QStringLiteral("traSrtKeyXPathTxt"))->setValue(QStringLiteral("@k"));
    pane.State().Element(QStringLiteral("traSrtKeyTypeSel"))->setSelectedIndex(1);
    QElapsedTimer t;
    t.start();
    pane.Transform().SortElements();
    const double sorted = Ms(t);
    ToPainted(*view);
    const double sortedPainted = Ms(t);
    // The undo is measured from a view that has already painted the sorted order, so none of the
    // sort's remaining work falls into it.
    t.restart();
    window.Undo();
    ToPainted(*view);
    const double undone = Ms(t);
    Line(QStringLiteral("sort of %1 elements by number, view updated and painted").arg(count),
         QStringLiteral("%1 ms (sort and update %2)").arg(sortedPainted, 0, 'f', 0).arg(sorted, 0, 'f', 0),
         "target <= 1000 ms");
    Line(QStringLiteral("  its one Undo, painted"), QStringLiteral("%1 ms").arg(undone, 0, 'f', 0), "");
}

} // namespace

int main(int argc, char* argv[])
{
    // This call and the attribute below only take effect when they come before the QApplication is
    // constructed.
    qrx::html::EngineSetup::beforeApplication();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Has to come before the argument is read as a number: the flag would otherwise count as one
    // run, and each child would start another child.
    if (argc > 1 && qstrcmp(argv[1], kOnce) == 0)
        return StartupOnce();
    // Text that is not a number gives 0 and is raised to 1, as are zero and negative counts;
    // without an argument 5 runs are made.
    const int runs = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    // Runs before this process opens its own main window, so the child processes do not share the
    // machine with a second editor.
    StartupFigures(QCoreApplication::applicationFilePath(), runs);
    BuildFigure();

    QTemporaryDir dir;
    Editor editor(dir);
    if (!editor.ok)
        return 1;
    editor.window->show();
    editor.window->CompleteStartup();
    if (!WaitUntil([] { return GlobalModule::gUiReady; })) {
        std::printf("the task pane's page never loaded\n");
        return 1;
    }
    RefreshFigures(*editor.window);
    SortFigures(*editor.window);
    return 0;
}
