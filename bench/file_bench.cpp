// Figures of the file commands in the main window on the web engine: File >
// Open of large documents to the first rows painted, and Save of each, printed
// beside xmllint's parse (--noout) and write (--output) of the same files in
// the same run. Asserts nothing.
//
// Usage: file_bench [megabytes...]   (default: 10 100)

#include "BenchDocuments.h"
#include "BenchView.h"
#include "BenchEditor.h"
#include "BenchWait.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "mainwindow/frmMain.h"
#include "platform/html/HtmlDocument.h"
#include "platform/htmlview/EngineSetup.h"
#include "platform/htmlview/HtmlView.h"
#include "view/frmView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using qrx::bench::Ms;
using qrx::bench::ToPainted;
using qrx::bench::WaitUntil;

void Line(const QString& what, const QString& value, const char* target)
{
    std::printf("%-52s %-40s %s\n", qPrintable(what), qPrintable(value), target);
    std::fflush(stdout);
}

// The fastest of three xmllint runs in milliseconds (a shared machine only
// ever adds time); negative when a run failed.
double Xmllint(const QStringList& arguments)
{
    double best = -1;
    for (int run = 0; run < 3; ++run) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral("xmllint"), arguments);
        if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return -1;
        best = best < 0 ? Ms(t) : qMin(best, Ms(t));
    }
    return best;
}

void OpenAndSave(frmMain& window, int megabytes, const QTemporaryDir& dir)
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
    const double fileMb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    const QString copy = dir.filePath(QStringLiteral("xmllint%1.xml").arg(megabytes));
    const double lintParse = Xmllint({QStringLiteral("--noout"), path});
    const double lintRoundTrip = Xmllint({QStringLiteral("--output"), copy, path});
    const double lintWrite = lintRoundTrip - lintParse;

    QElapsedTimer t;
    t.start();
    frmView* view = nullptr;
    if (!window.OpenFile(path, view) || !view) {
        std::printf("could not open %s\n", qPrintable(path));
        return;
    }
    const double loadMs = Ms(t);
    if (!WaitUntil([&] { return view->IsViewReady(); })) {
        std::printf("the view never rendered\n");
        return;
    }
    ToPainted(*view);
    const double openMs = Ms(t);

    // The fastest of three saves, as for xmllint.
    bool saved = true;
    double saveMs = -1;
    for (int run = 0; run < 3 && saved; ++run) {
        view->Document()->MarkModified();
        t.restart();
        saved = window.SaveActiveWindow();
        saveMs = saveMs < 0 ? Ms(t) : qMin(saveMs, Ms(t));
    }

    const QString size = QStringLiteral("%1 MB (%2 MB file)").arg(megabytes).arg(fileMb, 0, 'f', 1);
    Line(QStringLiteral("File > Open %1 to first rows painted").arg(size),
         QStringLiteral("%1 ms (load %2)").arg(openMs, 0, 'f', 0).arg(loadMs, 0, 'f', 0), "");
    Line(QStringLiteral("  xmllint --noout"), QStringLiteral("%1 ms").arg(lintParse, 0, 'f', 0), "");
    Line(QStringLiteral("  ratio open / xmllint parse"), QStringLiteral("%1").arg(openMs / lintParse, 0, 'f', 2),
         "target <= 2");
    Line(QStringLiteral("File > Save %1").arg(size),
         saved ? QStringLiteral("%1 ms").arg(saveMs, 0, 'f', 0) : QStringLiteral("FAILED"), "");
    Line(QStringLiteral("  xmllint --output (write = round trip - parse)"),
         QStringLiteral("%1 ms (round trip %2)").arg(lintWrite, 0, 'f', 0).arg(lintRoundTrip, 0, 'f', 0), "");
    // xmllint's write is the small difference of two long runs; when the
    // machine's noise swallows it, the ratio would say nothing.
    if (lintWrite > 0.05 * lintRoundTrip)
        Line(QStringLiteral("  ratio save / xmllint write"), QStringLiteral("%1").arg(saveMs / lintWrite, 0, 'f', 2),
             "target <= 1.5");
    else
        Line(QStringLiteral("  ratio save / xmllint write"), QStringLiteral("not measurable: write within noise"),
             "target <= 1.5");
    Line(QStringLiteral("  ratio save / xmllint parse and write"),
         QStringLiteral("%1").arg(saveMs / lintRoundTrip, 0, 'f', 2), "");
    window.CloseAllWindows(false);
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char* argv[])
{
    qrx::html::EngineSetup::beforeApplication();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QList<int> sizes = qrx::bench::SizesFromArguments(argc, argv);

    QTemporaryDir dir;
    if (!qrx::bench::PrepareEditorSettings(dir))
        return 1;
    Manager& m = *GlobalModule::gManager;
    {
        frmMain window;
        qrx::bench::ShowMainWindow(window);
        // The first view starts the renderer; measure from a warm engine.
        {
            auto warm = std::make_unique<frmView>();
            WaitUntil([&] { return warm->WebBrowser1()->readyState() == 4; });
        }
        for (int mb : sizes)
            OpenAndSave(window, mb, dir);
        DocumentGlobals::gFrmMain = nullptr;
        m.SetMainWindow(nullptr);
    }
    DocumentGlobals::Reset();
    GlobalModule::Shutdown();
    return 0;
}
