// Figures of the document view's node commands and clipboard copies on the
// web engine: moving and copying a large subtree to the page painted again,
// and copying the source of a large document to the clipboard. Prints each
// figure beside its target; asserts nothing.
//
// Usage: view_commands_bench [nodes] [megabytes]   (default: 10000 10)

#include "BenchDocuments.h"
#include "BenchProcess.h"
#include "BenchView.h"
#include "BenchWait.h"

#include "view/frmView.h"

#include "core/HelperLibrary.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "platform/html/HtmlHost.h"
#include "platform/htmlview/EngineSetup.h"
#include "platform/xml/DomDocument.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using qrx::bench::Ms;
using qrx::bench::ToPainted;
using qrx::bench::WaitUntil;

void Line(const char* what, const QString& value, const char* target)
{
    std::printf("%-58s %-34s target %-10s load %s\n", what, qPrintable(value), target,
                qPrintable(qrx::bench::LoadAverage()));
    std::fflush(stdout);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A document whose second child holds a subtree of about that many nodes
// (elements, attributes and texts), between two small siblings.
QString SubtreeDocument(int nodes)
{
    QString s = QStringLiteral("<root><before/><big>");
    // Each item: the element, its attribute, a text and a leaf with its text.
    for (int i = 0; i < nodes / 5; ++i)
        s += QStringLiteral("<item n='%1'>text<leaf>x</leaf></item>").arg(i);
    s += QStringLiteral("</big><after/></root>");
    return s;
}

std::unique_ptr<frmView> ShownView(const std::shared_ptr<Document>& document)
{
    auto view = std::make_unique<frmView>();
    view->resize(1000, 800);
    view->show();
    view->AttachDocument(document);
    if (!WaitUntil([&] { return view->IsViewReady(); }))
        return nullptr;
    ToPainted(*view);
    return view;
}

void MoveAndCopySubtree(int nodes, bool expanded)
{
    auto document = std::make_shared<Document>();
    document->DomDocument().loadXML(SubtreeDocument(nodes));
    auto view = ShownView(document);
    if (!view) {
        std::printf("the view never rendered\n");
        return;
    }
    const qrx::xml::DomNode big = document->DomDocument().selectSingleNode(QStringLiteral("/root/big"));
    std::vector<double> moves, copies, undos, modelMoves;
    for (int run = 0; run < 7; ++run) {
        view->SelectXmlNode(big);
        // Every node of the subtree on the page: what moves and copies is
        // shown, the most a view has to redo.
        if (expanded)
            view->ExpandToLevel(0);
        ToPainted(*view);
        QElapsedTimer t;
        t.start();
        view->MoveSelectedNode(MoveCode::AfterNext);
        modelMoves.push_back(Ms(t));
        ToPainted(*view);
        moves.push_back(Ms(t));

        view->SelectXmlNode(big);
        if (expanded)
            view->ExpandToLevel(0);
        ToPainted(*view);
        t.restart();
        view->CopySelectedNode(MoveCode::AfterNext);
        ToPainted(*view);
        copies.push_back(Ms(t));

        t.restart();
        view->Undo();
        view->Undo();
        ToPainted(*view);
        undos.push_back(Ms(t));
    }
    const char* shown = expanded ? "all shown" : "first rows shown";
    const QString what = QStringLiteral("move a %1-node subtree (%2), to painted").arg(nodes).arg(QLatin1String(shown));
    Line(qPrintable(what),
         QStringLiteral("%1 ms median (max %2, view %3)")
             .arg(Median(moves), 0, 'f', 1)
             .arg(*std::max_element(moves.begin(), moves.end()), 0, 'f', 1)
             .arg(Median(modelMoves), 0, 'f', 1),
         "<= 100 ms");
    const QString copy = QStringLiteral("copy a %1-node subtree (%2), to painted").arg(nodes).arg(QLatin1String(shown));
    Line(qPrintable(copy),
         QStringLiteral("%1 ms median (max %2)")
             .arg(Median(copies), 0, 'f', 1)
             .arg(*std::max_element(copies.begin(), copies.end()), 0, 'f', 1),
         "<= 100 ms");
    Line("undo both, to painted (for information)", QStringLiteral("%1 ms median").arg(Median(undos), 0, 'f', 1), "-");
    view.reset();
    document.reset();
    DocumentGlobals::Reset();
}

void CopySource(int megabytes)
{
    const qsizetype perSection = qrx::bench::MixedDocument(2).size() - qrx::bench::MixedDocument(1).size();
    const int sections = int(qint64(megabytes) * 1024 * 1024 / perSection);
    auto document = std::make_shared<Document>();
    document->DomDocument().loadXML(qrx::bench::MixedDocument(sections));
    auto view = ShownView(document);
    if (!view) {
        std::printf("the view never rendered\n");
        return;
    }
    std::vector<double> copies;
    qsizetype copied = 0;
    for (int run = 0; run < 5; ++run) {
        QGuiApplication::clipboard()->clear();
        QElapsedTimer t;
        t.start();
        const bool ok = view->CopyToClipboard(ClipboardCopyFlag::XmlSource);
        copies.push_back(Ms(t));
        copied = ok ? QGuiApplication::clipboard()->text().size() : -1;
    }
    const QString what = QStringLiteral("copy the source of a %1 MB document to the clipboard").arg(megabytes);
    Line(qPrintable(what),
         QStringLiteral("%1 ms median (%2 M characters)")
             .arg(Median(copies), 0, 'f', 0)
             .arg(double(copied) / 1e6, 0, 'f', 1),
         "<= 500 ms");
    view.reset();
    document.reset();
    DocumentGlobals::Reset();
}

} // namespace

int main(int argc, char* argv[])
{
    qrx::html::EngineSetup::beforeApplication();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // The clipboard is reached through the helper library beside the program.
    HelperLibrary::SetProgramFolderForTesting(QStringLiteral(QRX_PROGRAM_DIR));
    const int nodes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int megabytes = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10;
    // The first view starts the renderer; measure from a warm engine.
    {
        auto warm = std::make_unique<frmView>();
        WaitUntil([&] { return warm->WebBrowser1()->readyState() == 4; });
    }
    MoveAndCopySubtree(nodes, false);
    MoveAndCopySubtree(nodes, true);
    CopySource(megabytes);
    return 0;
}
