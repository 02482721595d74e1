// Figures of the file commands in the main window on the web engine: File >
// Open of large documents to the first rows painted, and Save of each, printed
// beside libxml2's parse and write of the same files in the same process and
// run (what xmllint --noout and --output do, without a process start on one
// side only). Every figure is the fastest of three. Asserts nothing.
//
// Usage: file_bench [megabytes...]   (default: 10 100)

#include "BenchDocuments.h"
#include "BenchProcess.h"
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
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <functional>

namespace {

using qrx::bench::Ms;
using qrx::bench::ToPainted;
using qrx::bench::WaitUntil;

void Line(const QString& what, const QString& value, const char* target)
{
    std::printf("%-52s %-40s %s\n", qPrintable(what), qPrintable(value), target);
    std::fflush(stdout);
}

// The fastest of three runs in milliseconds (a shared machine only ever adds
// time); negative when a run failed.
double BestOfThree(const std::function<bool()>& run)
{
    double best = -1;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        if (!run())
            return -1;
        best = best < 0 ? Ms(t) : qMin(best, Ms(t));
    }
    return best;
}

// libxml2 reads the file into its tree as xmllint does by default.
xmlDocPtr ReadWithLibxml2(const QString& path)
{
    return xmlReadFile(QFile::encodeName(path).constData(), nullptr, XML_PARSE_COMPACT | XML_PARSE_BIG_LINES);
}

// Resident MB of this process once the events of a close have run.
double SettledRssMb()
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return double(qrx::bench::RssKb()) / 1024.0;
}

void OpenAndSave(frmMain& window, int megabytes, const QTemporaryDir& dir, double startRssMb)
{
    const qsizetype perSection =
        qrx::bench::MixedDocument(2).toUtf8().size() - qrx::bench::MixedDocument(1).toUtf8().size();
    const int sections = int(qint64(megabytes) * 1024 * 1024 / perSection);
    const QString path = dir.filePath(QStringLiteral("doc%1.xml").arg(megabytes));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(qrx::bench::MixedDocument(sections, true).toUtf8());
    }
    const double fileMb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    const QString copy = dir.filePath(QStringLiteral("libxml2-%1.xml").arg(megabytes));
    const double lintParse = BestOfThree([&] {
        xmlDocPtr doc = ReadWithLibxml2(path);
        xmlFreeDoc(doc);
        return doc != nullptr;
    });
    double lintWrite = -1;
    if (xmlDocPtr doc = ReadWithLibxml2(path)) {
        const QByteArray target = QFile::encodeName(copy);
        lintWrite = BestOfThree([&] { return xmlSaveFile(target.constData(), doc) >= 0; });
        xmlFreeDoc(doc);
    }

    QElapsedTimer t;
    frmView* view = nullptr;
    double loadMs = -1;
    double openMs = -1;
    for (int run = 0; run < 3; ++run) {
        if (view) {
            window.CloseAllWindows(false);
            QCoreApplication::processEvents();
            view = nullptr;
        }
        t.start();
        if (!window.OpenFile(path, view) || !view) {
            std::printf("could not open %s\n", qPrintable(path));
            return;
        }
        const double load = Ms(t);
        if (!WaitUntil([&] { return view->IsViewReady(); })) {
            std::printf("the view never rendered\n");
            return;
        }
        ToPainted(*view);
        if (openMs < 0 || Ms(t) < openMs) {
            openMs = Ms(t);
            loadMs = load;
        }
    }

    // The fastest of three saves, as for libxml2.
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
    Line(QStringLiteral("  libxml2 parse in process (xmllint --noout)"),
         QStringLiteral("%1 ms").arg(lintParse, 0, 'f', 0), "");
    Line(QStringLiteral("  ratio ours/theirs: open / libxml2 parse"),
         QStringLiteral("%1").arg(openMs / lintParse, 0, 'f', 2), "target <= 1.5");
    Line(QStringLiteral("File > Save %1").arg(size),
         saved ? QStringLiteral("%1 ms").arg(saveMs, 0, 'f', 0) : QStringLiteral("FAILED"), "");
    Line(QStringLiteral("  libxml2 write in process (xmllint --output)"),
         QStringLiteral("%1 ms").arg(lintWrite, 0, 'f', 0), "");
    Line(QStringLiteral("  ratio ours/theirs: save / libxml2 write"),
         QStringLiteral("%1").arg(saveMs / lintWrite, 0, 'f', 2), "target <= 1.5");
    window.CloseAllWindows(false);
    const double closedRssMb = SettledRssMb();
    Line(QStringLiteral("  resident after the last of three opens is closed"),
         QStringLiteral("%1 MB (start %2 MB, +%3 MB)")
             .arg(closedRssMb, 0, 'f', 0)
             .arg(startRssMb, 0, 'f', 0)
             .arg(closedRssMb - startRssMb, 0, 'f', 0),
         "target <= +50 MB");
}

} // namespace

int main(int argc, char* argv[])
{
    qrx::html::EngineSetup::beforeApplication();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QList<int> sizes = qrx::bench::SizesFromArguments(argc, argv);
    std::printf("load average %s\n", qPrintable(qrx::bench::LoadAverage()));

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
        const double startRssMb = SettledRssMb();
        for (int mb : sizes)
            OpenAndSave(window, mb, dir, startRssMb);
        DocumentGlobals::gFrmMain = nullptr;
        m.SetMainWindow(nullptr);
    }
    DocumentGlobals::Reset();
    GlobalModule::Shutdown();
    return 0;
}
