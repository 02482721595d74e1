// Figures of the task pane's Search pane in the editor (web engine):
// - the result list of a 10,000-hit query over a 10 MB document: its first
//   200 entries filled and the page painted after the search has ended
//   (target <= 100 ms);
// - Next in the result list: the next hit selected in the document view and
//   painted, at 10 MB (target <= 16 ms, one frame);
// - a keyword search of a folder of 1,000 files (100 MB in all) beside
//   `grep -rli` on the same files in the same run (target: at least half of
//   grep's throughput), and how soon a cancel ends it.
// Asserts nothing.

#include "BenchDocuments.h"
#include "BenchView.h"
#include "BenchWait.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/Documents.h"
#include "mainwindow/frmMain.h"
#include "tests/support/frmMainTestAccess.h"
#include "platform/html/HtmlDocument.h"
#include "platform/htmlview/EngineSetup.h"
#include "platform/htmlview/HtmlView.h"
#include "taskpane/TaskPane.h"
#include "tools/ManagerTools.h"
#include "tools/SearchEngine.h"
#include "view/frmView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using qrx::bench::Ms;
using qrx::bench::ToPainted;
using qrx::bench::WaitUntil;

void Line(const QString& what, const QString& value, const char* target)
{
    std::printf("%-62s %-30s %s\n", qPrintable(what), qPrintable(value), target);
    std::fflush(stdout);
}

// Takes a copy, so the caller's samples keep their order. With an even count it returns the upper
// of the two middle values: 10 samples give v[5], the sixth smallest. No samples give -1, which
// cannot be mistaken for a time.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// Ends each timed step of the task pane: pending page changes are flushed first, then the view is
// pinged, then the result list's offset is read. The offset itself is thrown away, since the call
// is made only for its effect. A page without the list skips that last step.
void PagePainted(frmMain& window)
{
    // The cast is unchecked, so it relies on the task pane's browser being an HtmlView.
    auto& host = static_cast<qrx::html::HtmlView&>(frmMainTestAccess::TaskPaneBrowser(window));
    qrx::html::HtmlDocument* page = host.document();
    page->flush();
    host.ping();
    if (qrx::html::HtmlElement* list = page->getElementById(QStringLiteral("seaResSel")))
        list->offsetTop();
}

struct Editor
{
    // The directory must outlive the editor, because the configuration path points into it. main
    // therefore declares it first, so that it is destroyed last.
    explicit Editor(const QTemporaryDir& dir)
    {
        // Set before the Manager exists, so that settings are looked up in the temporary directory
        // and not in the user's own configuration.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
        GlobalModule::gManager = std::make_unique<Manager>(QStringLiteral(QRX_PROGRAM_DIR));
        Manager& m = *GlobalModule::gManager;
        m.InitFolders();
        // A failure in the first call skips the second. The window is built either way, which lets
        // the destructor use it without a null check; main reads ok afterwards.
        ok = m.PrepareSettings() && m.LoadAllSettings();
        window = std::make_unique<frmMain>();
        m.SetMainWindow(window.get());
        DocumentGlobals::gFrmMain = window.get();
        // Prints each message and answers 1 at once, so no dialog can stall an unattended run.
        frmMainTestAccess::SetMessageBoxHook(*window, [](const QString& prompt, int, const QString& title) {
            std::printf("message: %s: %s\n", qPrintable(title), qPrintable(prompt));
            return 1;
        });
        // The searches reach the window's documents, as the composition
        // root wires them in the editor.
        ManagerTools::Shared().SetWindowServices(window.get());
        window->LoadHandler();
        window->resize(1400, 900);
    }
    // The order matters: the window closes its documents while the manager and the globals still
    // stand, both global pointers to it are cleared before it is destroyed, and the shutdown comes
    // last because gManager is still dereferenced above it.
    ~Editor()
    {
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

// 10,000 items of about a kilobyte each.
QString LargeDocument()
{
    QString xml = QStringLiteral("<r>");
    // 18 characters repeated 55 times make 990; the tags and the number bring an item to at most
    // 1,012. The whole document is 10,118,897 characters, printed as 9.7 MB.
    const QString text = QString(QStringLiteral("lorem ipsum dolor ")).repeated(55);
    for (int i = 0; i < 10000; ++i)
        xml += QStringLiteral("<item n='%1'>%2</item>").arg(i).arg(text);
    return xml + QStringLiteral("</r>");
}

void ResultListFigures(frmMain& window)
{
    const QString xml = LargeDocument();
    // Opened from a file, as a user opens it: the loader takes text of this
    // size from a file, not from one string in memory.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.xml"));
    // The file object lives only as long as this if statement, so the text is flushed and the file
    // closed before OpenFile reads it.
    if (QFile f(path); !f.open(QIODevice::WriteOnly) || f.write(xml.toUtf8()) < 0) {
        Line(QStringLiteral("result list"), QStringLiteral("the document could not be written"), "");
        return;
    }
    window.OpenFile(path);
    frmView* view = nullptr;
    // GetActiveView fills the pointer, and the short circuit keeps IsViewReady from being called
    // before there is a view.
    if (!WaitUntil([&] { return window.GetActiveView(view) && view->IsViewReady(); })) {
        Line(QStringLiteral("result list"), QStringLiteral("the view never rendered"), "");
        return;
    }
    // Finishes the document's first painting now, so that it is not charged to the query timed
    // below.
    ToPainted(*view);
    TaskPane& pane = window.TaskPaneShell();
    pane.ShowTaskPaneTab(QStringLiteral("paneSearch"));
    SearchPane& search = pane.Search();
    search.AddNewQuery();
    // Matches each of the 10,000 items, so the result set is as large as the document allows.
    pane.State().Element(QStringLiteral("seaPatXPathTxt"))->setValue(QStringLiteral("//item"));
    QElapsedTimer t;
    t.start();
    search.SubmitQuery();
    PagePainted(window);
    const double submitted = Ms(t);
    const QString total = pane.State().Element(QStringLiteral("seaResTotal"))->innerText();

    // The query is not submitted again here: each pass only lists the results it left, which
    // separates the cost of listing from the cost of searching.
    std::vector<double> listed;
    for (int run = 0; run < 10; ++run) {
        t.restart();
        search.ShowSearchResults(true, true);
        PagePainted(window);
        listed.push_back(Ms(t));
    }
    // The text is pure ASCII, so its count of characters is also its size in UTF-8 bytes.
    Line(QStringLiteral("%1 MB document, \"%2\"").arg(xml.size() / 1048576.0, 0, 'f', 1).arg(total), QString(), "");
    Line(QStringLiteral("  Submit, search and list, painted"), QStringLiteral("%1 ms").arg(submitted, 0, 'f', 0), "");
    Line(QStringLiteral("  first 200 entries listed and painted, median of 10"),
         QStringLiteral("%1 ms").arg(Median(listed), 0, 'f', 1), "target <= 100 ms");

    std::vector<double> steps;
    // Clears the selection left by the listing, so the 40 steps start from no selected entry.
    pane.State().Element(QStringLiteral("seaResSel"))->setSelectedIndex(-1);
    for (int i = 0; i < 40; ++i) {
        t.restart();
        search.ShowNextSearchResult();
        ToPainted(*view);
        steps.push_back(Ms(t));
    }
    Line(QStringLiteral("  Next: next hit selected in the view and painted, median of 40"),
         QStringLiteral("%1 ms (max %2)")
             .arg(Median(steps), 0, 'f', 1)
             .arg(*std::max_element(steps.begin(), steps.end()), 0, 'f', 1),
         "target <= 16 ms");
}

void FolderFigures(frmMain& window)
{
    QTemporaryDir dir;
    const int files = 1000;
    const int withKeyword = 10;
    // About 100 kB of markup per file.
    QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<doc>\n";
    // The size ends the loop, not the counter, which only numbers the ids. The body stops just
    // past 102,400 bytes and stays without its closing tag, so that a keyword paragraph can still
    // be added to a copy.
    for (int i = 0; body.size() < 100 * 1024; ++i)
        body += "  <p id=\"p" + QByteArray::number(i) + "\">lorem ipsum dolor amet <b>bold</b> and more text</p>\n";
    qint64 bytes = 0;
    for (int i = 0; i < files; ++i) {
        QByteArray content = body;
        // 1000 / 10 is 100, so files 0, 100, 200 and so on up to 900 get the keyword, ten in all.
        // Its capital N means that grep finds it only through -i.
        if (i % (files / withKeyword) == 0)
            content += "<p>a Needle in it</p>\n";
        content += "</doc>\n";
        // Four digits with leading zeros, f0000.xml to f0999.xml. The rewrite further down builds
        // the same names to replace these files.
        QFile f(dir.filePath(QStringLiteral("f%1.xml").arg(i, 4, 10, QLatin1Char('0'))));
        if (!f.open(QIODevice::WriteOnly))
            return;
        f.write(content);
        bytes += content.size();
    }
    ManagerTools& t = ManagerTools::Shared();
    // The search is set up once under this id, and every RunSearch below uses it again on whatever
    // the folder holds at that moment.
    const QString id = t.AddSearch(QStringLiteral("bench"), QString());
    const auto set = [&](const char* child, const char* name, const QString& value) {
        t.SetSearchChildAttribute(id, QLatin1String(child), QLatin1String(name), value);
    };
    set("location", "type", QStringLiteral("folder"));
    set("location", "fileExtension", QStringLiteral("XML"));
    set("searchNode", "method", QStringLiteral("simple"));
    set("searchNode", "node", QStringLiteral("e"));
    set("searchNode", "textPattern", QStringLiteral("needle"));
    set("searchNode", "textIC", QStringLiteral("True"));
    QString folderId;
    t.AddSearchFolder(id, dir.path(), folderId);

    QElapsedTimer timer;
    std::vector<double> ours;
    int hits = 0;
    for (int run = 0; run < 3; ++run) {
        timer.start();
        window.ShowPleaseWait();
        t.RunSearch(id, qrx::xml::DomNode());
        window.HidePleaseWait();
        ours.push_back(Ms(timer));
        // Reset in each run, so the printed count is that of the last run and not a sum. Counting
        // comes after the clock has been read.
        hits = 0;
        for (auto c = t.SearchResultsRoot().firstChild(); !c.isNull(); c = c.nextSibling())
            ++hits;
    }
    Line(QStringLiteral("folder keyword search: %1 files, %2 MB, %3 hits")
             .arg(files)
             .arg(bytes / 1048576.0, 0, 'f', 1)
             .arg(hits),
         QString(), "");
    // The minimum is the run least disturbed by other load, and grep is judged by the same
    // measure.
    Line(QStringLiteral("  Quorix, best of 3"),
         QStringLiteral("%1 ms").arg(*std::min_element(ours.begin(), ours.end()), 0, 'f', 0), "");

    const QString grep = QStandardPaths::findExecutable(QStringLiteral("grep"));
    // Without grep on the machine the comparison is left out and the remaining figures still run.
    if (!grep.isEmpty()) {
        std::vector<double> reference;
        for (int run = 0; run < 3; ++run) {
            QProcess p;
            p.setStandardOutputFile(QProcess::nullDevice());
            // Started before the process is launched, so grep's time includes its own start-up.
            timer.start();
            p.start(grep, {QStringLiteral("-rli"), QStringLiteral("needle"), dir.path()});
            p.waitForFinished(-1);
            reference.push_back(Ms(timer));
        }
        const double g = *std::min_element(reference.begin(), reference.end());
        const double q = *std::min_element(ours.begin(), ours.end());
        Line(QStringLiteral("  grep -rli, best of 3"), QStringLiteral("%1 ms").arg(g, 0, 'f', 0), "");
        // Both sides read the same bytes, so the throughput ratio is the inverse of the time
        // ratio: grep at 100 ms and ours at 200 ms give 0.50.
        Line(QStringLiteral("  throughput of Quorix / grep"), QStringLiteral("%1").arg(g / q, 0, 'f', 2),
             "target >= 0.5");
    }

    // Every file holds the keyword: each must be parsed and walked.
    for (int i = 0; i < files; ++i) {
        // Opening with WriteOnly truncates, so the earlier content is replaced.
        QFile f(dir.filePath(QStringLiteral("f%1.xml").arg(i, 4, 10, QLatin1Char('0'))));
        if (f.open(QIODevice::WriteOnly))
            f.write(body + "<p>needle</p></doc>\n");
    }
    timer.start();
    t.RunSearch(id, qrx::xml::DomNode());
    Line(QStringLiteral("  the same when every file holds the keyword"),
         QStringLiteral("%1 ms").arg(Ms(timer), 0, 'f', 0), "");

    // A cancel asked 100 ms into the run ends it at the next progress tick.
    QElapsedTimer asked;
    // The clock starts inside the callback, at the moment the cancel is really asked, so a late
    // timer does not lengthen the figure. If the search returns before the timer fires, the clock
    // is still invalid and -1 is printed.
    QTimer::singleShot(100, [&] {
        asked.start();
        t.Search().CancelSearch();
    });
    timer.start();
    t.RunSearch(id, qrx::xml::DomNode());
    Line(QStringLiteral("  cancel asked 100 ms in: search returned after"),
         QStringLiteral("%1 ms (%2 ms after the cancel)")
             .arg(Ms(timer), 0, 'f', 0)
             .arg(asked.isValid() ? Ms(asked) : -1, 0, 'f', 0),
         "");
}

} // namespace

int main(int argc, char* argv[])
{
    qrx::html::EngineSetup::beforeApplication();
    // Qt honours this attribute only when it is set before the application object is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Editor editor(dir);
    if (!editor.ok)
        return 1;
    editor.window->show();
    editor.window->CompleteStartup();
    // Both figures drive the loaded interface, so neither starts until it reports ready.
    if (!WaitUntil([] { return GlobalModule::gUiReady; })) {
        std::printf("the task pane's page never loaded\n");
        return 1;
    }
    // "list" or "folder" runs that figure alone and no argument runs both. Any other word measures
    // nothing and still returns 0.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (only.isEmpty() || only == QLatin1String("list"))
        ResultListFigures(*editor.window);
    if (only.isEmpty() || only == QLatin1String("folder"))
        FolderFigures(*editor.window);
    return 0;
}
