// Figures of the document view on the web engine: opening large documents to
// the first rows painted, revealing many rows, and the memory a view takes
// beyond the DOM's own. Prints each figure beside its target; asserts nothing.
//
// Usage: view_bench [megabytes...]   (default: 10 100)

#include "BenchDocuments.h"
#include "BenchWait.h"

#include "view/frmView.h"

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
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

using qrx::bench::WaitUntil;

// Resident memory of this process in kB.
long SelfRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

void Line(const char* what, const QString& value, const char* target)
{
    std::printf("%-58s %-34s target %s\n", what, qPrintable(value), target);
    std::fflush(stdout);
}

// The page has every change and has laid out the last row: the stand-in
// for "painted" that the HTML layer's own benchmark uses too.
void ToPainted(frmView& view)
{
    auto* host = static_cast<qrx::html::HtmlView*>(view.WebBrowser1());
    view.HtmlDocument()->flush();
    host->ping();
    qrx::html::HtmlNode* last = view.HtmlBody();
    while (last && last->lastChild())
        last = last->lastChild();
    while (last && last->nodeType() != qrx::html::HtmlNode::ElementNode)
        last = last->parentNode();
    if (last)
        static_cast<qrx::html::HtmlElement*>(last)->offsetTop();
}

std::unique_ptr<frmView> NewView()
{
    auto view = std::make_unique<frmView>();
    view->resize(1000, 800);
    view->show();
    return view;
}

void OpenLarge(int megabytes, const QTemporaryDir& dir)
{
    const qsizetype perSection = qrx::bench::MixedDocument(2).toUtf8().size() - qrx::bench::MixedDocument(1).toUtf8().size();
    const int sections = int(qint64(megabytes) * 1024 * 1024 / perSection);
    const QString path = dir.filePath(QStringLiteral("doc%1.xml").arg(megabytes));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(qrx::bench::MixedDocument(sections).toUtf8());
    }
    const double fileMb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);

    const long rssBefore = SelfRssKb();
    QElapsedTimer total;
    total.start();
    auto document = std::make_shared<Document>();
    if (!document->OpenFile(path)) {
        std::printf("could not load %s\n", qPrintable(path));
        return;
    }
    const double loadMs = qrx::bench::Ms(total);
    const long rssDom = SelfRssKb();

    QElapsedTimer viewTimer;
    viewTimer.start();
    auto view = NewView();
    view->AttachDocument(document);
    if (!WaitUntil([&] { return view->IsViewReady(); })) {
        std::printf("the view never rendered\n");
        return;
    }
    ToPainted(*view);
    const double viewMs = qrx::bench::Ms(viewTimer);
    const double totalMs = qrx::bench::Ms(total);
    const long rssView = SelfRssKb();

    const QString what = QStringLiteral("open %1 MB (%2 MB file) to first rows painted").arg(megabytes).arg(fileMb, 0, 'f', 1);
    Line(qPrintable(what), QStringLiteral("%1 ms (load %2, view %3)").arg(totalMs, 0, 'f', 0).arg(loadMs, 0, 'f', 0).arg(viewMs, 0, 'f', 0),
         megabytes >= 100 ? "<= 8000 ms, bounded by the load" : "<= 1000 ms, bounded by the load");
    const QString mem = QStringLiteral("memory of the view over %1 MB beyond the DOM's").arg(megabytes);
    Line(qPrintable(mem), QStringLiteral("%1 MB (DOM %2 MB)").arg(double(rssView - rssDom) / 1024.0, 0, 'f', 1).arg(double(rssDom - rssBefore) / 1024.0, 0, 'f', 0),
         "<= 50 MB");

    view.reset();
    document.reset();
    DocumentGlobals::Reset();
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
         QStringLiteral("%1 ms (%2 / %3)").arg(paintedMs, 0, 'f', 0).arg(modelMs, 0, 'f', 0).arg(appliedMs, 0, 'f', 0), "<= 500 ms");
}

} // namespace

int main(int argc, char* argv[])
{
    qrx::html::EngineSetup::beforeApplication();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {10, 100};

    // The first view starts the renderer; measure from a warm engine.
    {
        auto warm = NewView();
        WaitUntil([&] { return warm->WebBrowser1()->readyState() == 4; });
    }
    RevealRows(2000);
    QTemporaryDir dir;
    for (int mb : sizes)
        OpenLarge(mb, dir);
    return 0;
}
