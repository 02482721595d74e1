// Figures of the document view at scale: revealing many sibling rows at once
// ("Show All Hidden Child Nodes" on the root), how long the window keeps input
// waiting meanwhile, undoing a bulk removal, moving and copying a fully shown
// subtree, the first reveal of a process against a repeat, and the memory of
// the process and of the engine's renderer over an open, reveal and close,
// measured in a fresh process. Each line carries the
// machine's load average; asserts nothing.
//
// Usage: view_scale_bench [rows...]   (default: 1000 2000 10000 42000)
//        view_scale_bench --memory <rows>   (the child run of the memory line)
//        view_scale_bench --first <rows>    (the child run of the first-reveal line)

#include "BenchDocuments.h"
#include "BenchProcess.h"
#include "BenchView.h"
#include "BenchWait.h"

#include "view/frmView.h"

#include "document/CmdRemoveNode.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlPatch.h"
#include "platform/html/HtmlShapes.h"
#include "platform/htmlview/EngineSetup.h"
#include "platform/htmlview/HtmlView.h"
#include "platform/xml/DomDocument.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using qrx::bench::LoadAverage;
using qrx::bench::RssKb;

void Line(const QString& what, const QString& value, const char* target)
{
    std::printf("%-60s %-44s target %-24s load %s\n", qPrintable(what), qPrintable(value), target,
                qPrintable(LoadAverage()));
    std::fflush(stdout);
}

// Resident kB of the engine's renderer processes below this one (the engine
// starts them through its zygote, so the whole tree of descendants is read).
long RendererRssKb()
{
    QMap<QString, QString> parentOf;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    for (const QString& pid : pids) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        const qsizetype close = s.lastIndexOf(')');
        const QList<QByteArray> rest = s.mid(close + 2).split(' ');
        if (rest.size() > 1)
            parentOf.insert(pid, QString::fromLatin1(rest[1]));
    }
    const QString self = QString::number(QCoreApplication::applicationPid());
    long total = 0;
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
        bool below = false;
        for (QString p = it.value(); !p.isEmpty() && p != QLatin1String("1") && p != QLatin1String("0");
             p = parentOf.value(p)) {
            if (p == self) {
                below = true;
                break;
            }
        }
        if (!below)
            continue;
        QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(it.key()));
        if (cmd.open(QIODevice::ReadOnly) && cmd.readAll().contains("--type=renderer"))
            total += RssKb(it.key());
    }
    return total;
}

double Mb(long kb)
{
    return double(kb) / 1024.0;
}

// Rows of the size the slow case was found with: 42,000 of them make 10 MB.
QString RowsDocument(int rows)
{
    QString s;
    s.reserve(qsizetype(rows) * 260 + 64);
    s += QStringLiteral("<?xml version='1.0'?>\n<list>");
    for (int i = 0; i < rows; ++i) {
        s += QStringLiteral("<row id='r%1' kind='k%2' state='open'><name>Item number %1</name><qty>%2</qty>"
                            "<note>A short note about item %1, with words to fill the row.</note>"
                            "<tags><tag>a</tag><tag>b</tag></tags></row>\n")
                 .arg(i)
                 .arg(i % 97);
    }
    s += QStringLiteral("</list>");
    return s;
}

std::unique_ptr<frmView> NewView()
{
    auto view = std::make_unique<frmView>();
    view->resize(1000, 800);
    view->show();
    return view;
}

qrx::html::HtmlView* HostOf(frmView& view)
{
    return static_cast<qrx::html::HtmlView*>(view.WebBrowser1());
}

// The page has applied everything sent so far; the longest single wait for
// an answer (how long a click or key would have waited in the page).
double Applied(frmView& view)
{
    view.HtmlDocument()->flush();
    double longest = 0;
    for (;;) {
        QElapsedTimer t;
        t.start();
        const bool answered = HostOf(view)->ping();
        longest = std::max(longest, qrx::bench::Ms(t));
        if (answered)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        view.HtmlDocument()->flush();
    }
    return longest;
}

// Everything applied and the last row laid out; the longest wait of input.
double Painted(frmView& view)
{
    const double longest = Applied(view);
    qrx::bench::ToPainted(view);
    return longest;
}

struct Opened
{
    std::shared_ptr<Document> document;
    std::unique_ptr<frmView> view;
};

Opened OpenRows(int rows)
{
    Opened o;
    o.document = std::make_shared<Document>();
    o.document->DomDocument().loadXML(RowsDocument(rows));
    o.view = NewView();
    o.view->AttachDocument(o.document);
    qrx::bench::WaitUntil([&] { return o.view->IsViewReady(); });
    Painted(*o.view);
    return o;
}

// Runs the event loop until the page has every row and has laid out the
// last one, while a 10 ms timer measures the longest stretch the program's
// own thread did not answer.
struct Reveal
{
    double command = 0; // the command's own call
    double painted = 0;
    double longestProgram = 0;
    double longestPage = 0;
};

Reveal ShowAll(frmView& view)
{
    Reveal r;
    view.SelectNodeByXPath(QStringLiteral("/list"));
    Painted(view);
    QElapsedTimer total;
    QElapsedTimer tick;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        r.longestProgram = std::max(r.longestProgram, qrx::bench::Ms(tick));
        tick.restart();
    });
    total.start();
    tick.start();
    probe.start();
    view.ExpandToLevel(1);
    r.command = qrx::bench::Ms(total);
    r.longestProgram = std::max(r.longestProgram, r.command);
    // While later slices follow, the page is asked now and then how long an
    // answer takes (a click waits as long there).
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    while (view.Renderer().IsRevealing()) {
        if (sinceAsked.elapsed() >= 50) {
            QElapsedTimer t;
            t.start();
            HostOf(view)->ping();
            r.longestPage = std::max(r.longestPage, qrx::bench::Ms(t));
            sinceAsked.restart();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    r.longestPage = std::max(r.longestPage, Painted(view));
    r.painted = qrx::bench::Ms(total);
    probe.stop();
    return r;
}

// Elements in the page's tree and in the program's model of it: the page
// builds the rows near the window only.
QString Elements(frmView& view)
{
    int page = -1;
    HostOf(view)->page()->runJavaScript(QStringLiteral("document.getElementsByTagName('*').length"),
                                        [&](const QVariant& v) { page = v.toInt(); });
    qrx::bench::WaitUntil([&] { return page >= 0; });
    const qsizetype model = view.HtmlBody()->getElementsByTagName(QStringLiteral("*")).size();
    return QStringLiteral("page %1, model %2").arg(page).arg(model);
}

// One typical row as the page receives it (the second row: an element with
// three attributes, its first child with a text child, and the placeholder of
// the other children): nodes and the bytes of its insertion.
void RowShapeLine()
{
    Opened o = OpenRows(4);
    ShowAll(*o.view);
    const qrx::xml::DomNode row = o.document->DomDocument().selectSingleNode(QStringLiteral("/list/row[2]"));
    const qrx::html::HtmlElement* div = o.view->Renderer().Links().HtmlNodeOf(row);
    const qrx::html::HtmlElement* wrapper = div ? div->parentElement() : nullptr;
    if (!wrapper) {
        std::printf("the row has no wrapper\n");
        return;
    }
    int elements = 0;
    int texts = 0;
    std::function<void(const qrx::html::HtmlNode*)> count = [&](const qrx::html::HtmlNode* n) {
        if (n->nodeType() == qrx::html::HtmlNode::TextNode)
            ++texts;
        else
            ++elements;
        for (const qrx::html::HtmlNode* c = n->firstChild(); c; c = c->nextSibling())
            count(c);
    };
    count(wrapper);
    const qsizetype whole = qrx::html::HtmlPatch::encodeInsert(1, 0, wrapper).size();
    const qsizetype markup = wrapper->outerHTML().toUtf8().size();
    // As it goes after a row alike: a row of the shape the first one sent.
    qrx::html::HtmlShapes shapes;
    const qrx::xml::DomNode next = o.document->DomDocument().selectSingleNode(QStringLiteral("/list/row[3]"));
    const qrx::html::HtmlElement* nextDiv = o.view->Renderer().Links().HtmlNodeOf(next);
    qsizetype sent = -1;
    if (nextDiv && nextDiv->parentElement()) {
        qrx::html::HtmlPatch::encodeInsert(1, 0, wrapper, &shapes);
        sent = qrx::html::HtmlPatch::encodeInsert(1, 0, nextDiv->parentElement(), &shapes).size();
    }
    Line(QStringLiteral("one row (3 attributes, a child with text, a placeholder)"),
         QStringLiteral("%1 elements + %2 texts; %3 B sent (%4 B whole), %5 B markup")
             .arg(elements)
             .arg(texts)
             .arg(sent)
             .arg(whole)
             .arg(markup),
         "fewer");
}

void RevealLines(const QList<int>& counts)
{
    for (int rows : counts) {
        Opened o = OpenRows(rows);
        const Reveal r = ShowAll(*o.view);
        Line(QStringLiteral("show all hidden children of a root of %1 rows, to painted").arg(rows),
             QStringLiteral("%1 ms (%2 us/row; command %3 ms)")
                 .arg(r.painted, 0, 'f', 0)
                 .arg(r.painted * 1000.0 / rows, 0, 'f', 1)
                 .arg(r.command, 0, 'f', 0),
             rows <= 2000    ? "<= 300 ms"
             : rows >= 42000 ? "<= 3000 ms, linear"
                             : "linear in rows");
        Line(QStringLiteral("  longest wait of input meanwhile, %1 rows").arg(rows),
             QStringLiteral("program %1 ms, page %2 ms").arg(r.longestProgram, 0, 'f', 0).arg(r.longestPage, 0, 'f', 0),
             "<= 100 ms");
        Line(QStringLiteral("  elements with %1 rows shown").arg(rows), Elements(*o.view), "reported");
    }
}

// Removes the rows after the first shown one (all hidden behind one
// placeholder) and undoes it: the undo must not show them one by one.
void UndoBulkRemoval(int rows)
{
    Opened o = OpenRows(rows);
    frmView& view = *o.view;
    const qrx::xml::DomDocument dom = o.document->DomDocument();
    view.SelectNodeByXPath(QStringLiteral("/list/row[2]"));
    Painted(view);
    auto cmd = std::make_shared<CmdRemoveNode>();
    cmd->SetTargetNode(dom.selectSingleNode(QStringLiteral("/list/row[3]")));
    cmd->SetMode(2);
    QElapsedTimer t;
    t.start();
    o.document->ExecuteCommand(cmd);
    Painted(view);
    const double done = qrx::bench::Ms(t);
    t.restart();
    o.document->Undo();
    Painted(view);
    const double undone = qrx::bench::Ms(t);
    Line(QStringLiteral("remove %1 hidden rows and undo, to painted").arg(rows - 2),
         QStringLiteral("done %1 ms, undone %2 ms").arg(done, 0, 'f', 1).arg(undone, 0, 'f', 1),
         "what the change shows");
}

// A subtree of that many shown nodes moved down past its sibling and back
// up, the move undone and redone, and the subtree copied after itself, each
// to painted, with the subtree all shown before each step.
void MoveShownSubtree(int nodes)
{
    QString xml = QStringLiteral("<root><big>");
    for (int i = 0; i < nodes - 1; ++i)
        xml += QStringLiteral("<n/>");
    xml += QStringLiteral("</big><after/></root>");
    auto document = std::make_shared<Document>();
    document->DomDocument().loadXML(xml);
    auto view = NewView();
    view->AttachDocument(document);
    qrx::bench::WaitUntil([&] { return view->IsViewReady(); });
    const qrx::xml::DomNode big = document->DomDocument().selectSingleNode(QStringLiteral("/root/big"));
    // Shown and settled: the engine's own work after a reveal (rows coming
    // near the window take their sizes in later frames) is not the step's.
    auto allShown = [&] {
        view->SelectXmlNode(big);
        view->ExpandToLevel(0);
        view->Renderer().FinishReveal();
        Painted(*view);
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        Painted(*view);
    };
    double command = 0; // the longest command's own call, for the line below
    auto timed = [&](const std::function<void()>& step) {
        allShown();
        QElapsedTimer t;
        t.start();
        step();
        command = std::max(command, qrx::bench::Ms(t));
        Painted(*view);
        return qrx::bench::Ms(t);
    };
    // Past the next sibling, and before the previous one.
    const double down = timed([&] { view->MoveSelectedNode(MoveCode::AfterNext); });
    const double up = timed([&] { view->MoveSelectedNode(MoveCode::BeforePrevious); });
    const double undo = timed([&] { view->Undo(); });
    const double redo = timed([&] { view->Redo(); });
    const double copy = timed([&] { view->CopySelectedNode(MoveCode::AfterNext); });
    // Nothing changed: what reading the last row's place costs by itself.
    const double probe = timed([] {});
    const int shown = view->Renderer().Links().XmlToHtml().Count();
    Line(QStringLiteral("move a shown subtree of %1 nodes down / up; copy it").arg(nodes),
         QStringLiteral("%1 / %2 ms; copy %3 ms").arg(down, 0, 'f', 0).arg(up, 0, 'f', 0).arg(copy, 0, 'f', 0),
         "<= 100 ms");
    Line(QStringLiteral("  the move undone / redone (%1 rows shown at the end)").arg(shown),
         QStringLiteral("%1 / %2 ms (longest command call %3 ms; no change %4 ms)")
             .arg(undo, 0, 'f', 0)
             .arg(redo, 0, 'f', 0)
             .arg(command, 0, 'f', 0)
             .arg(probe, 0, 'f', 0),
         "<= 100 ms");
}

// The child run: process and renderer before the document, with its rows
// all shown, after closing it, and after a second open and close.
int MemoryRun(int rows)
{
    const QString path =
        QDir::temp().filePath(QStringLiteral("view_scale_bench_%1.xml").arg(QCoreApplication::applicationPid()));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(RowsDocument(rows).toUtf8());
    }
    // Only the event loop: what the process gives back by itself, as in the
    // editor, with no trim of the heap of the bench's own.
    auto settle = [] {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 1500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    auto warm = NewView();
    qrx::bench::WaitUntil([&] { return warm->WebBrowser1()->readyState() == 4; });
    settle();
    const long selfBefore = RssKb(QStringLiteral("self"));
    const long rendererBefore = RendererRssKb();
    long selfShown = 0;
    long rendererShown = 0;
    long selfAfter[2] = {0, 0};
    long rendererAfter[2] = {0, 0};
    for (int round = 0; round < 2; ++round) {
        {
            auto document = std::make_shared<Document>();
            document->OpenFile(path);
            auto view = NewView();
            view->AttachDocument(document);
            qrx::bench::WaitUntil([&] { return view->IsViewReady(); });
            ShowAll(*view);
            if (round == 0) {
                selfShown = RssKb(QStringLiteral("self"));
                rendererShown = RendererRssKb();
            }
            view->close();
        }
        DocumentGlobals::Reset();
        settle();
        selfAfter[round] = RssKb(QStringLiteral("self"));
        rendererAfter[round] = RendererRssKb();
    }
    QFile::remove(path);
    std::printf("%ld %ld %ld %ld %ld %ld %ld %ld\n", selfBefore, rendererBefore, selfShown, rendererShown, selfAfter[0],
                rendererAfter[0], selfAfter[1], rendererAfter[1]);
    return 0;
}

// The figures of a child run of this program (the last line it prints), or
// none when it did not finish or printed fewer.
QList<QByteArray> ChildFigures(const QString& mode, int rows, qsizetype count)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {mode, QString::number(rows)});
    if (!child.waitForFinished(600000)) {
        std::printf("the %s run did not finish\n", qPrintable(mode));
        return {};
    }
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    const QList<QByteArray> v = lines.isEmpty() ? QList<QByteArray>() : lines.last().split(' ');
    if (v.size() != count) {
        std::printf("the %s run gave no figures\n", qPrintable(mode));
        return {};
    }
    return v;
}

void MemoryLines(int rows)
{
    const QList<QByteArray> v = ChildFigures(QStringLiteral("--memory"), rows, 8);
    if (v.isEmpty())
        return;
    long kb[8];
    for (int i = 0; i < 8; ++i)
        kb[i] = v[i].toLong();
    Line(QStringLiteral("memory with %1 rows shown (fresh process): renderer").arg(rows),
         QStringLiteral("%1 MB (%2 before opening)").arg(Mb(kb[3]), 0, 'f', 0).arg(Mb(kb[1]), 0, 'f', 0), "<= 500 MB");
    Line(QStringLiteral("  process with %1 rows shown").arg(rows),
         QStringLiteral("%1 MB (%2 before opening)").arg(Mb(kb[2]), 0, 'f', 0).arg(Mb(kb[0]), 0, 'f', 0), "reported");
    Line(QStringLiteral("  after closing: process / renderer growth"),
         QStringLiteral("%1 / %2 MB").arg(Mb(kb[4] - kb[0]), 0, 'f', 1).arg(Mb(kb[5] - kb[1]), 0, 'f', 1), "near 0");
    Line(QStringLiteral("  after a second open and close: process / renderer"),
         QStringLiteral("%1 / %2 MB").arg(Mb(kb[6] - kb[0]), 0, 'f', 1).arg(Mb(kb[7] - kb[1]), 0, 'f', 1),
         "no further growth");
}

// The child run: the first show-all of the process, then the same on a
// second document, each opened as the editor opens it.
int FirstRevealRun(int rows)
{
    auto warm = NewView();
    qrx::bench::WaitUntil([&] { return warm->WebBrowser1()->readyState() == 4; });
    double painted[2] = {0, 0};
    for (double& ms : painted) {
        Opened o = OpenRows(rows);
        ms = ShowAll(*o.view).painted;
    }
    std::printf("%.0f %.0f\n", painted[0], painted[1]);
    return 0;
}

// One fresh process a run: the first reveal's cost shows only once in each.
void FirstRevealLines(int rows, int runs)
{
    double lowest = 0;
    double highest = 0;
    for (int run = 1; run <= runs; ++run) {
        const QList<QByteArray> v = ChildFigures(QStringLiteral("--first"), rows, 2);
        if (v.isEmpty() || v[1].toDouble() <= 0)
            continue;
        const double ratio = v[0].toDouble() / v[1].toDouble();
        lowest = lowest > 0 ? std::min(lowest, ratio) : ratio;
        highest = std::max(highest, ratio);
        Line(QStringLiteral("first show all of %1 rows in fresh process %2 / a repeat").arg(rows).arg(run),
             QStringLiteral("%1 / %2 ms (first/repeat %3)")
                 .arg(v[0].toDouble(), 0, 'f', 0)
                 .arg(v[1].toDouble(), 0, 'f', 0)
                 .arg(ratio, 0, 'f', 2),
             "first/repeat <= 1.5");
    }
    if (highest > 0)
        Line(QStringLiteral("  first/repeat over %1 runs").arg(runs),
             QStringLiteral("%1 to %2").arg(lowest, 0, 'f', 2).arg(highest, 0, 'f', 2), "<= 1.5");
}

} // namespace

int main(int argc, char* argv[])
{
    qrx::html::EngineSetup::beforeApplication();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--memory"))
        return MemoryRun(args[1].toInt());
    if (args.size() == 2 && args[0] == QLatin1String("--first"))
        return FirstRevealRun(args[1].toInt());
    QList<int> counts;
    for (const QString& a : args)
        counts << a.toInt();
    if (counts.isEmpty())
        counts = {1000, 2000, 10000, 42000};
    // Before anything else runs in this process.
    FirstRevealLines(counts.last(), 3);
    {
        auto warm = NewView();
        qrx::bench::WaitUntil([&] { return warm->WebBrowser1()->readyState() == 4; });
    }
    RowShapeLine();
    RevealLines(counts);
    UndoBulkRemoval(10000);
    MoveShownSubtree(10000);
    MemoryLines(counts.last());
    return 0;
}
