// Figures of the document view on the web engine: opening large documents to
// the first rows painted, revealing many rows, the memory a view takes beyond
// the DOM's own, a key press that moves the selection, and the update after
// one command on a small and on a large document. Prints each figure beside
// its target; asserts nothing.
//
// Usage: view_bench [megabytes...]   (default: 10 100)
//        view_bench --open <file> <megabytes> <xmllint ms>   (the child run of an open line)

#include "BenchDocuments.h"
#include "BenchProcess.h"
#include "BenchView.h"
#include "BenchWait.h"

#include "view/frmView.h"
#include "tests/support/frmViewTestAccess.h"

#include "document/CmdInsertNode.h"
#include "document/CmdRemoveNode.h"
#include "document/CmdSetElementTypeName.h"
#include "document/CmdSetNodeValue.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "platform/html/HtmlDocument.h"
#include "platform/htmlview/EngineSetup.h"
#include "platform/htmlview/HtmlView.h"
#include "platform/xml/DomDocument.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

using qrx::bench::LoadAverage;
using qrx::bench::RssKb;

using qrx::bench::ToPainted;
using qrx::bench::WaitUntil;

void Line(const char* what, const QString& value, const char* target)
{
    std::printf("%-58s %-34s target %-32s load %s\n", what, qPrintable(value), target, qPrintable(LoadAverage()));
    std::fflush(stdout);
}

std::unique_ptr<frmView> NewView()
{
    auto view = std::make_unique<frmView>();
    view->resize(1000, 800);
    view->show();
    return view;
}

// The time xmllint takes to parse the file, the reference of the open line.
double XmllintMs(const QString& path)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return 0;
    return qrx::bench::Ms(t);
}

// Writes the document, times xmllint on it, and opens it in a fresh process
// (this program with --open), so that the memory the view takes is not hidden
// by memory kept from earlier documents.
void OpenLarge(int megabytes, const QTemporaryDir& dir)
{
    const qsizetype perSection =
        qrx::bench::MixedDocument(2).toUtf8().size() - qrx::bench::MixedDocument(1).toUtf8().size();
    const int sections = int(qint64(megabytes) * 1024 * 1024 / perSection);
    const QString path = dir.filePath(QStringLiteral("doc%1.xml").arg(megabytes));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(qrx::bench::MixedDocument(sections).toUtf8());
    }
    const double xmllint = XmllintMs(path);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--open"), path, QString::number(megabytes), QString::number(xmllint, 'f', 1)});
    if (!child.waitForFinished(600000))
        std::printf("the open of %d MB did not finish\n", megabytes);
    std::fputs(child.readAllStandardOutput().constData(), stdout);
    std::fflush(stdout);
}

// The child run: a warm engine, then the file opened to its first rows
// painted; xmllint's time on the same file comes from the parent.
int OpenInFreshProcess(const QString& path, int megabytes, double xmllintMs)
{
    {
        auto warm = NewView();
        WaitUntil([&] { return warm->WebBrowser1()->readyState() == 4; });
    }
    const double fileMb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    const long rssBefore = RssKb();
    QElapsedTimer total;
    total.start();
    auto document = std::make_shared<Document>();
    if (!document->OpenFile(path)) {
        std::printf("could not load %s\n", qPrintable(path));
        return 1;
    }
    const double loadMs = qrx::bench::Ms(total);
    const long rssDom = RssKb();

    QElapsedTimer viewTimer;
    viewTimer.start();
    auto view = NewView();
    view->AttachDocument(document);
    if (!WaitUntil([&] { return view->IsViewReady(); })) {
        std::printf("the view never rendered\n");
        return 1;
    }
    ToPainted(*view);
    const double viewMs = qrx::bench::Ms(viewTimer);
    const double totalMs = qrx::bench::Ms(total);
    const long rssView = RssKb();

    const QString what =
        QStringLiteral("open %1 MB (%2 MB file) to first rows painted").arg(megabytes).arg(fileMb, 0, 'f', 1);
    Line(qPrintable(what),
         QStringLiteral("%1 ms (load %2, view %3); %4x xmllint --noout (%5 ms)")
             .arg(totalMs, 0, 'f', 0)
             .arg(loadMs, 0, 'f', 0)
             .arg(viewMs, 0, 'f', 0)
             .arg(xmllintMs > 0 ? totalMs / xmllintMs : 0.0, 0, 'f', 2)
             .arg(xmllintMs, 0, 'f', 0),
         megabytes >= 100 ? "<= 8000 ms" : "<= 1000 ms");
    const QString mem = QStringLiteral("memory of the view over %1 MB beyond the DOM's (fresh process)").arg(megabytes);
    Line(qPrintable(mem),
         QStringLiteral("%1 MB (DOM %2 MB)")
             .arg(double(rssView - rssDom) / 1024.0, 0, 'f', 1)
             .arg(double(rssDom - rssBefore) / 1024.0, 0, 'f', 0),
         "<= 50 MB");
    return 0;
}

void RevealRows(int rows)
{
    QString xml = QStringLiteral("<list>");
    for (int i = 0; i < rows + 10; ++i)
        xml += QStringLiteral("<row/>");
    xml += QStringLiteral("</list>");
    auto document = std::make_shared<Document>();
    qrx::xml::DomDocument dom = document->DomDocument();
    dom.loadXML(xml);
    auto view = NewView();
    view->AttachDocument(document);
    if (!WaitUntil([&] { return view->IsViewReady(); }))
        return;
    ToPainted(*view);

    // Revealing rows one by one, as placeholder clicks do.
    QElapsedTimer t;
    t.start();
    qrx::xml::DomNode row = dom.documentElement().firstChild().nextSibling();
    for (int i = 0; i < rows && !row.isNull(); ++i, row = row.nextSibling())
        view->EnsureNodeRendered(row);
    const double modelMs = qrx::bench::Ms(t);
    view->HtmlDocument()->flush();
    static_cast<qrx::html::HtmlView*>(view->WebBrowser1())->ping();
    const double appliedMs = qrx::bench::Ms(t);
    ToPainted(*view);
    const double paintedMs = qrx::bench::Ms(t);
    Line(qPrintable(QStringLiteral("reveal %1 rows one by one, to painted (model / applied)").arg(rows)),
         QStringLiteral("%1 ms (%2 / %3)").arg(paintedMs, 0, 'f', 0).arg(modelMs, 0, 'f', 0).arg(appliedMs, 0, 'f', 0),
         "<= 500 ms");
}

std::shared_ptr<Document> MixedDocumentOf(double megabytes)
{
    const qsizetype perSection =
        qrx::bench::MixedDocument(2).toUtf8().size() - qrx::bench::MixedDocument(1).toUtf8().size();
    const int sections = std::max(1, int(megabytes * 1024 * 1024 / double(perSection)));
    auto document = std::make_shared<Document>();
    qrx::xml::DomDocument dom = document->DomDocument();
    dom.loadXML(qrx::bench::MixedDocument(sections));
    return document;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The page has the change and has laid out the selection.
void SelectionPainted(frmView& view)
{
    auto* host = static_cast<qrx::html::HtmlView*>(view.WebBrowser1());
    view.HtmlDocument()->flush();
    host->ping();
    if (qrx::html::HtmlElement* div = frmViewTestAccess::SelectedDiv(view))
        div->offsetTop();
}

// Key presses that move the selection to the next node, each to painted:
// the press runs the move (which shows the next node and the one after it,
// selects and scrolls), then the page applies it and lays it out.
void KeyPresses(const std::shared_ptr<Document>& document, double megabytes)
{
    auto view = NewView();
    view->AttachDocument(document);
    if (!WaitUntil([&] { return view->IsViewReady(); }))
        return;
    ToPainted(*view);
    view->SelectNodeByXPath(QStringLiteral("/root/section[1]/item[1]"));
    SelectionPainted(*view);
    std::vector<double> next;
    std::vector<double> down;
    for (int i = 0; i < 40; ++i) {
        QElapsedTimer t;
        t.start();
        view->MoveSelection(NavigationCode::NextSibling, QString());
        SelectionPainted(*view);
        next.push_back(qrx::bench::Ms(t));
    }
    // Into the tree and out again: first child, parent, next section.
    view->SelectNodeByXPath(QStringLiteral("/root/section[500]"));
    SelectionPainted(*view);
    for (int i = 0; i < 20; ++i) {
        for (NavigationCode code : {NavigationCode::FirstChild, NavigationCode::Parent, NavigationCode::NextSibling}) {
            QElapsedTimer t;
            t.start();
            view->MoveSelection(code, QString());
            SelectionPainted(*view);
            down.push_back(qrx::bench::Ms(t));
        }
    }
    const QString what = QStringLiteral("key press moving the selection to painted, %1 MB").arg(megabytes, 0, 'f', 1);
    Line(qPrintable(what),
         QStringLiteral("%1 ms median, %2 max (next); %3 / %4 (child, parent, next)")
             .arg(Median(next), 0, 'f', 1)
             .arg(*std::max_element(next.begin(), next.end()), 0, 'f', 1)
             .arg(Median(down), 0, 'f', 1)
             .arg(*std::max_element(down.begin(), down.end()), 0, 'f', 1),
         "<= 16 ms");
}

// One command on the selected item (or on a hidden section), done and undone
// again and again; the median of the runs with the view attached, and of the
// same runs on the document alone (its own cost).
struct CommandKind
{
    const char* name;
    std::function<std::shared_ptr<CommandInterface>(const qrx::xml::DomDocument&)> make;
};

std::vector<CommandKind> CommandKinds()
{
    auto item = [](const qrx::xml::DomDocument& dom) {
        return dom.selectSingleNode(QStringLiteral("/root/section[3]/item[5]"));
    };
    return {
        {"value of a shown text",
         [item](const qrx::xml::DomDocument& dom) {
             auto cmd = std::make_shared<CmdSetNodeValue>();
             cmd->XmlNode = item(dom).firstChild();
             cmd->XmlNodeValue = QStringLiteral("changed");
             return std::shared_ptr<CommandInterface>(cmd);
         }},
        {"insert after the selection",
         [item](const qrx::xml::DomDocument& dom) {
             auto cmd = std::make_shared<CmdInsertNode>();
             const qrx::xml::DomNode i = item(dom);
             cmd->SetParentNode(i.parentNode());
             cmd->SetReferenceNode(i.nextSibling());
             cmd->SetNewNode(qrx::xml::DomDocument(dom).createElement(QStringLiteral("added")));
             return std::shared_ptr<CommandInterface>(cmd);
         }},
        {"remove the selection",
         [item](const qrx::xml::DomDocument& dom) {
             auto cmd = std::make_shared<CmdRemoveNode>();
             cmd->SetTargetNode(item(dom));
             return std::shared_ptr<CommandInterface>(cmd);
         }},
        {"rename the selection",
         [item](const qrx::xml::DomDocument& dom) {
             auto cmd = std::make_shared<CmdSetElementTypeName>();
             cmd->ElementNode = item(dom).toElement();
             cmd->XMLDOMNodeName = QStringLiteral("renamed");
             return std::shared_ptr<CommandInterface>(cmd);
         }},
        {"remove a hidden section",
         [](const qrx::xml::DomDocument& dom) {
             auto cmd = std::make_shared<CmdRemoveNode>();
             cmd->SetTargetNode(dom.selectSingleNode(QStringLiteral("/root/section[last()-1]")));
             return std::shared_ptr<CommandInterface>(cmd);
         }},
        {"remove the sections after the selection",
         [](const qrx::xml::DomDocument& dom) {
             auto cmd = std::make_shared<CmdRemoveNode>();
             cmd->SetTargetNode(dom.selectSingleNode(QStringLiteral("/root/section[4]")));
             cmd->SetMode(2);
             return std::shared_ptr<CommandInterface>(cmd);
         }},
    };
}

// Milliseconds of each kind, done and undone apart (medians over the runs),
// each to painted when a view is attached.
struct Costs
{
    std::vector<double> done;
    std::vector<double> undone;
};

Costs RunCommands(const std::shared_ptr<Document>& document, frmView* view)
{
    Costs out;
    const qrx::xml::DomDocument dom = document->DomDocument();
    for (const CommandKind& kind : CommandKinds()) {
        std::vector<double> done;
        std::vector<double> undone;
        for (int i = 0; i < 7; ++i) {
            if (view) {
                view->SelectNodeByXPath(QStringLiteral("/root/section[3]/item[5]"));
                SelectionPainted(*view);
            }
            QElapsedTimer t;
            t.start();
            document->ExecuteCommand(kind.make(dom));
            if (view)
                SelectionPainted(*view);
            done.push_back(qrx::bench::Ms(t));
            t.restart();
            document->Undo();
            if (view)
                SelectionPainted(*view);
            undone.push_back(qrx::bench::Ms(t));
        }
        out.done.push_back(Median(done));
        out.undone.push_back(Median(undone));
    }
    return out;
}

void UpdateCosts(const std::shared_ptr<Document>& small, double smallMb, const std::shared_ptr<Document>& large,
                 double largeMb)
{
    std::vector<Costs> withView;
    std::vector<Costs> alone;
    for (const auto& document : {small, large}) {
        alone.push_back(RunCommands(document, nullptr));
        auto view = NewView();
        view->AttachDocument(document);
        if (!WaitUntil([&] { return view->IsViewReady(); }))
            return;
        ToPainted(*view);
        withView.push_back(RunCommands(document, view.get()));
    }
    const std::vector<CommandKind> kinds = CommandKinds();
    auto line = [&](size_t k, const char* how, const std::vector<double> Costs::*part) {
        const QString what =
            QStringLiteral("update after one command, %1: %2").arg(QLatin1String(how), QLatin1String(kinds[k].name));
        const double smallView = (withView[0].*part)[k] - (alone[0].*part)[k];
        const double largeView = (withView[1].*part)[k] - (alone[1].*part)[k];
        Line(qPrintable(what),
             QStringLiteral("view %1 ms at %2 MB, %3 ms at %4 MB (document alone %5 / %6)")
                 .arg(smallView, 0, 'f', 2)
                 .arg(smallMb, 0, 'f', 1)
                 .arg(largeView, 0, 'f', 2)
                 .arg(largeMb, 0, 'f', 0)
                 .arg((alone[0].*part)[k], 0, 'f', 2)
                 .arg((alone[1].*part)[k], 0, 'f', 2),
             "what the change shows, not the size");
    };
    for (size_t k = 0; k < kinds.size(); ++k) {
        line(k, "done", &Costs::done);
        line(k, "undone", &Costs::undone);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    qrx::html::EngineSetup::beforeApplication();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--open"))
        return OpenInFreshProcess(args[2], args[3].toInt(), args[4].toDouble());
    const QList<int> sizes = qrx::bench::SizesFromArguments(argc, argv);

    // The first view starts the renderer; measure from a warm engine.
    {
        auto warm = NewView();
        WaitUntil([&] { return warm->WebBrowser1()->readyState() == 4; });
    }
    RevealRows(2000);
    {
        const double large = sizes.value(0, 10);
        const auto document = MixedDocumentOf(large);
        KeyPresses(document, large);
        UpdateCosts(MixedDocumentOf(0.1), 0.1, document, large);
    }
    QTemporaryDir dir;
    for (int mb : sizes)
        OpenLarge(mb, dir);
    return 0;
}
