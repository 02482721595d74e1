// Prints what the search engine and the procedure interpreter cost:
// - a procedure of three operations run on 1,000 hits of a 10 MB open
//   document (every edit on the undo list), per hit beyond the query itself
//   (target: at most 50 µs);
// - a search of 1,000 files of a folder, in files per second, beside
//   `xmllint --xpath` over the same files in the same run (target: faster);
// - searches with 5,000 to 40,000 hits in a flat document of 400,000 items,
//   beside the document's load (target: 40,000 hits within 1 s, linear);
// - how long a cancel waits for its answer at points of simple, XPath and
//   folder searches, the slowest printed (target: 100 ms).
// Figures only; nothing is asserted.
#include "BenchDocuments.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/Documents.h"
#include "document/XmlTools.h"
#include "tools/ManagerTools.h"
#include "tools/ToolsWindowServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

using qrx::bench::Ms;
using qrx::xml::DomDocument;
using qrx::xml::DomNode;

namespace {

// Only the active document matters here.
class BenchWindow : public ToolsWindowServices
{
public:
    // Set by each part that works on an open document and reset at its end, so that a large
    // document is not kept alive into the next part.
    std::shared_ptr<Document> active;
    std::shared_ptr<Document> GetActiveDocument() override { return active; }
    DomNode GetViewNode(const QString&, bool, RelativeStep) override { return {}; }
    QString OpenUrlInBrowser(const QString&, BrowserWindowChoice, bool, const QString&) override { return {}; }
    void OpenDomInNewWindow(const DomDocument&, const QString&) override { }
    void ShowPaletteItem(const QString&) override { }
    void ShowPleaseWait() override { }
    void HidePleaseWait() override { }
    // The callback a running search last handed over. It may be empty, so the timer in
    // CancelAnswer tests it before the call.
    std::function<void()> cancel;
    void SetPleaseWaitCancel(std::function<void()> onCancel) override { cancel = std::move(onCancel); }
};

// "40000" as "40,000".
QString Grouped(int n)
{
    QString digits = QString::number(n);
    // Goes from right to left, so a comma put in never shifts the places still to come. Stopping
    // above 0 avoids a leading comma: 400000 has six digits, gets one at 3 and ends as 400,000.
    // Meant for numbers that are not negative.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}

QString Query(ManagerTools& t, const QString& location, const QString& pattern, const QString& procedure)
{
    // Each call adds a new search to the shared tools and returns its id, which the caller passes
    // to RunSearch as often as it likes.
    const QString id = t.AddSearch(QStringLiteral("bench"), QString());
    t.SetSearchChildAttribute(id, QStringLiteral("location"), QStringLiteral("type"), location);
    t.SetSearchChildAttribute(id, QStringLiteral("searchNode"), QStringLiteral("pattern"), pattern);
    // With no procedure the onResult settings stay as AddSearch made them; the callers use that
    // for runs that only list their hits.
    if (!procedure.isEmpty()) {
        t.SetSearchChildAttribute(id, QStringLiteral("onResult"), QStringLiteral("type"), QStringLiteral("execute"));
        t.SetSearchChildAttribute(id, QStringLiteral("onResult"), QStringLiteral("idref"), procedure);
    }
    return id;
}

// Sets an attribute, substitutes a word in the first text and upper-cases
// the id: three commands per hit.
QString Procedure(ManagerTools& t)
{
    const QString id = t.AddProcedure(QStringLiteral("bench"), QString());
    // Position -1 appends, so the three operations end up at 0, 1 and 2, the indexes the attribute
    // calls use. Inserting one elsewhere means renumbering those calls.
    t.InsertOperation(id, -1, QStringLiteral("setAttribute"));
    t.SetOperationAttribute(id, 0, QStringLiteral("nodeName"), QStringLiteral("seen"));
    t.SetOperationAttribute(id, 0, QStringLiteral("nodeValue"), QStringLiteral("1"));
    t.InsertOperation(id, -1, QStringLiteral("substitute"));
    t.SetOperationAttribute(id, 1, QStringLiteral("node"), QStringLiteral("text()[1]"));
    t.SetOperationAttribute(id, 1, QStringLiteral("pattern"), QStringLiteral("text"));
    t.SetOperationAttribute(id, 1, QStringLiteral("replace"), QStringLiteral("TEXT"));
    t.InsertOperation(id, -1, QStringLiteral("case"));
    t.SetOperationAttribute(id, 2, QStringLiteral("node"), QStringLiteral("@id"));
    t.SetOperationAttribute(id, 2, QStringLiteral("type"), QStringLiteral("upper"));
    return id;
}

void ProcedureOnLargeDocument(ManagerTools& t, BenchWindow& window)
{
    const QString xml = qrx::bench::MixedDocument(4000);
    auto document = std::make_shared<Document>();
    XmlTools& tools = DocumentGlobals::Tools();
    DomDocument dom = tools.CreateDomDocument(false, false, false);
    if (!dom.loadXML(xml)) {
        std::printf("the document does not load\n");
        return;
    }
    // The document has to hold its DOM, stand in the document list and be the active one before a
    // search of the current document runs.
    document->SetDomDocument(dom);
    DocumentGlobals::DocumentList().Add(document);
    window.active = document;

    // Takes the first item of each of the first 1,000 sections, so there is at most one hit per
    // section and 1,000 in all.
    const QString pattern = QStringLiteral("/root/section[position() <= 1000]/item[1]");
    // Starts above any real time, so the first measurement replaces it; the fastest of three is
    // then the base taken off both runs below.
    double query = 1e300;
    int hits = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        const auto list = tools.SelectNodes(dom, pattern);
        query = std::min(query, Ms(timer));
        hits = list ? list->length() : 0;
    }

    // The same pattern without a procedure: what this run takes beyond the bare query is the cost
    // of listing the hits.
    const QString show = Query(t, QStringLiteral("current"), pattern, QString());
    QElapsedTimer timer;
    timer.start();
    t.RunSearch(show, DomNode());
    const double listed = Ms(timer);

    // The search and its procedure are built before the clock restarts, so only the run itself is
    // timed.
    const QString execute = Query(t, QStringLiteral("current"), pattern, Procedure(t));
    timer.start();
    t.RunSearch(execute, DomNode());
    const double run = Ms(timer);

    std::printf("procedure on a %.1f MB document: %d hits, %d undo steps\n", xml.size() / 1048576.0, hits,
                int(document->UndoDepth()));
    std::printf("  query alone %.1f ms; show run %.1f ms; execute run %.1f ms\n", query, listed, run);
    // Milliseconds over hits, times 1,000, gives microseconds: 50 ms beyond the query on 1,000
    // hits is 50 us, the target. The lower bound of 1 keeps a query without hits from dividing by
    // zero.
    std::printf("  per hit beyond the query: listing %.1f us, procedure %.1f us (target <= 50 us)\n",
                (listed - query) * 1000.0 / std::max(hits, 1), (run - query) * 1000.0 / std::max(hits, 1));
    // Removal goes by the raw pointer, so it comes while the local shared pointer still holds the
    // document.
    DocumentGlobals::DocumentList().Remove(document.get());
    window.active.reset();
}

// Items spread over 80 marks: a mark below k selects k in 80 of them.
std::shared_ptr<Document> FlatDocument(int items, double& loadMs)
{
    QString xml;
    // The longest item here, with a two-digit mark and a six-digit number, has 31 characters, so
    // 40 each leaves room and the text never has to be moved while it grows.
    xml.reserve(items * 40);
    xml += QStringLiteral("<root>");
    for (int i = 0; i < items; ++i)
        xml += QStringLiteral("<item m='%1'>text %2</item>").arg(i % 80).arg(i);
    xml += QStringLiteral("</root>");
    DomDocument dom = DocumentGlobals::Tools().CreateDomDocument(false, false, false);
    QElapsedTimer timer;
    // Starts after the text is built, so the figure covers the parsing alone. It is written to the
    // caller even when the load fails.
    timer.start();
    const bool loaded = dom.loadXML(xml);
    loadMs = Ms(timer);
    if (!loaded)
        return nullptr;
    auto document = std::make_shared<Document>();
    document->SetDomDocument(dom);
    // From here the document is in the shared list, and the caller must remove it before letting
    // go of its pointer. A failed load returns null earlier and leaves nothing to remove.
    DocumentGlobals::DocumentList().Add(document);
    return document;
}

void ManyHits(ManagerTools& t, BenchWindow& window)
{
    const int items = 400000;
    double load = 0;
    window.active = FlatDocument(items, load);
    if (!window.active) {
        std::printf("the flat document does not load\n");
        return;
    }
    std::printf("load of the flat document of %s items: %.0f ms\n", qPrintable(Grouped(items)), load);
    for (const int hits : {5000, 10000, 20000, 40000}) {
        // Each of the 80 marks is on 400,000 / 80 = 5,000 items. For 5,000 hits the bound is 5,000
        // * 80 / 400,000 = 1, for 40,000 it is 8. The product comes first because hits / items
        // would be 0 in whole numbers.
        const QString id = Query(t, QStringLiteral("current"),
                                 QStringLiteral("/root/item[@m < %1]").arg(hits * 80 / items), QString());
        QElapsedTimer timer;
        timer.start();
        t.RunSearch(id, DomNode());
        // Taken before the results are counted, so the counting is not part of the time.
        const double ms = Ms(timer);
        const int found = t.SearchResultsRoot().childNodes().length();
        std::printf("flat document of %s items, %s hits: %.0f ms\n", qPrintable(Grouped(items)),
                    qPrintable(Grouped(found)), ms);
        // For a linear search the time per hit must not climb from one row to the next; 40,000
        // hits in 1,000 ms come to 25 us each.
        std::printf("  %.2f x the load; %.1f us per hit\n", ms / load, ms * 1000.0 / std::max(found, 1));
    }
    DocumentGlobals::DocumentList().Remove(window.active.get());
    window.active.reset();
}

// The search runs while a timer asks for the cancel at a point; the answer
// is the search's return, counted from when the timer was due (a timer that
// waits for the search's next look at events fires late).
double CancelAnswer(ManagerTools& t, BenchWindow& window, const QString& id, int afterMs)
{
    QElapsedTimer timer;
    timer.start();
    // The timer can fire only when the search lets events through, as both share this thread. The
    // precise type matters because the default coarse one may be off by some percent of the
    // interval.
    QTimer::singleShot(afterMs, Qt::PreciseTimer, [&window] {
        if (window.cancel)
            window.cancel();
    });
    t.RunSearch(id, DomNode());
    // With a cancel due at 50 ms and a return at 62 ms the answer took 12 ms. A search that was
    // over before the due time gives a negative figure, which the caller marks as ended.
    const double answered = Ms(timer) - afterMs;
    // A search that ended before the timer leaves it pending: let it fire now.
    QCoreApplication::processEvents();
    return answered;
}

void CancelAnswers(ManagerTools& t, BenchWindow& window, const QString& folderQuery)
{
    double load = 0;
    window.active = FlatDocument(400000, load);
    if (!window.active)
        return;
    // The pattern is left empty because this search goes by the element name set below instead of
    // an XPath expression.
    const QString simple = Query(t, QStringLiteral("current"), QString(), QString());
    t.SetSearchChildAttribute(simple, QStringLiteral("searchNode"), QStringLiteral("method"), QStringLiteral("simple"));
    t.SetSearchChildAttribute(simple, QStringLiteral("searchNode"), QStringLiteral("elementPattern"),
                              QStringLiteral("item"));
    // Marks 0 to 7 match, 8 times 5,000 or 40,000 hits.
    const QString xpath = Query(t, QStringLiteral("current"), QStringLiteral("//item[@m < 8]"), QString());
    double slowest = 0;
    const std::pair<const char*, QString> searches[] = {{"simple", simple}, {"XPath", xpath}, {"folder", folderQuery}};
    for (const auto& [name, id] : searches) {
        // The id is empty when FolderSearch could not write its files.
        if (id.isEmpty())
            continue;
        std::printf("  cancel of a %s search after", name);
        for (const int after : {5, 50, 200}) {
            const double answered = CancelAnswer(t, window, id, after);
            // A status that is not OK is read as a search stopped by the cancel. Only such runs
            // count towards the slowest answer; one that finished by itself says nothing about
            // cancelling.
            const bool stopped = !t.Controller().StatusOk();
            std::printf(" %d ms: %.0f ms%s;", after, answered, stopped ? "" : " (had ended)");
            if (stopped)
                slowest = std::max(slowest, answered);
        }
        std::printf("\n");
    }
    std::printf("cancel answered in %.0f ms\n", slowest);
    DocumentGlobals::DocumentList().Remove(window.active.get());
    window.active.reset();
}

QString FolderSearch(ManagerTools& t)
{
    // Static, so the files outlive this function: CancelAnswers later runs the returned search
    // over the same folder.
    static QTemporaryDir dir;
    const int files = 1000;
    const QByteArray content = qrx::bench::MixedDocument(2).toUtf8();
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        // Pads the number to four digits, f0007.xml for 7.
        const QString path = dir.filePath(QStringLiteral("f%1.xml").arg(i, 4, 10, QLatin1Char('0')));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(content);
        paths << path;
    }
    FileExtSetting& sets = t.Controller().FileExtSetting();
    // The set is added only when it is not there yet. A new one must be selected before the
    // extension is added, since that call works on the selected set. The search then refers to the
    // set by its name.
    if (!sets.FindSetByName(QStringLiteral("XML"))) {
        const auto set = sets.AddSet(QStringLiteral("XML"));
        const auto xml = sets.AddExtension(QStringLiteral("xml"));
        sets.SelectSet(set->Id);
        sets.AddExtensionToSelectedSet(xml->Id);
    }
    const QString pattern = QStringLiteral("//item[@id='i1_3']/*/leaf");
    const QString id = Query(t, QStringLiteral("folder"), pattern, QString());
    t.SetSearchChildAttribute(id, QStringLiteral("location"), QStringLiteral("fileExtension"), QStringLiteral("XML"));
    QString folderId;
    t.AddSearchFolder(id, dir.path(), folderId);

    QElapsedTimer timer;
    timer.start();
    t.RunSearch(id, DomNode());
    const double ours = Ms(timer);
    const int hits = t.SearchResultsRoot().childNodes().length();
    std::printf("folder search: %d files of %lld bytes, %d hits\n", files, qlonglong(content.size()), hits);
    // 1,000 files in 500 ms print as 2,000 files/s.
    std::printf("  Quorix   %8.1f ms  %8.0f files/s\n", ours, files * 1000.0 / ours);

    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty()) {
        std::printf("  xmllint not found; no reference figure\n");
        return id;
    }
    QProcess process;
    // Output goes to the null device, so this process spends no time reading and buffering the
    // hits that are printed.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    timer.start();
    // All paths go to a single process, so its start, which is inside the timing, is paid once
    // rather than 1,000 times. No shell is involved, so the quotes in the pattern need no
    // escaping.
    process.start(xmllint, QStringList{QStringLiteral("--xpath"), pattern} + paths);
    // -1 waits without a limit; the default would give up after 30 seconds.
    process.waitForFinished(-1);
    const double reference = Ms(timer);
    std::printf("  xmllint  %8.1f ms  %8.0f files/s\n", reference, files * 1000.0 / reference);
    std::printf("  ratio Quorix/xmllint time %.2f (target: below 1)\n", ours / reference);
    return id;
}

} // namespace

int main(int argc, char** argv)
{
    // No window is shown, so the core application is enough; the cancel timers need it for their
    // events.
    QCoreApplication app(argc, argv);
    ManagerTools& t = ManagerTools::Shared();
    BenchWindow window;
    t.SetWindowServices(&window);
    // "procedure", "folder", "hits" or "cancel" runs one part alone (for a profiler).
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // Without an argument every part runs; a word that matches none runs nothing.
    if (only.isEmpty() || only == QLatin1String("procedure"))
        ProcedureOnLargeDocument(t, window);
    QString folderQuery;
    // The cancel part needs the id of the folder search, so asking for it alone still runs this
    // one and prints its figures.
    if (only.isEmpty() || only == QLatin1String("folder") || only == QLatin1String("cancel"))
        folderQuery = FolderSearch(t);
    if (only.isEmpty() || only == QLatin1String("hits"))
        ManyHits(t, window);
    if (only.isEmpty() || only == QLatin1String("cancel"))
        CancelAnswers(t, window, folderQuery);
    // The tools object is shared and outlives this function's locals, so it must let go of the
    // window before that is destroyed.
    t.SetWindowServices(nullptr);
    DocumentGlobals::Reset();
    GlobalModule::gManager.reset();
    return 0;
}
