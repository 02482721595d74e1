// Printing a long view page: how long the page takes to prepare, the engine to
// lay out its pages, and the pages to reach a PDF file, written as the
// engine's own pages or painted one by one (the way pages reach a printer).
// Usage: print_bench [rows...] (default 2000 10000).
#include "BenchProcess.h"
#include "BenchWait.h"

#include "platform/html/HtmlDocument.h"
#include "platform/htmlview/EngineSetup.h"
#include "platform/htmlview/HtmlView.h"
#include "platform/htmlview/PrintSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace qrx::html;

namespace {

// Painted pages are timed over this many, then the print is cancelled.
constexpr int kPaintedPages = 20;

// Times are milliseconds on one clock that starts when the printer is chosen, so each includes the
// stages before it. A value of -1 means the stage was not reported.
struct Figures
{
    qint64 preparedMs = -1, laidOutMs = -1, endMs = -1;
    int pages = 0;
    qint64 bytes = 0;
};

// A view page of rows shaped as the document view shows elements.
void fill(HtmlDocument* d, int rows)
{
    auto list = d->createElement(QStringLiteral("DIV"));
    list->setClassName(QStringLiteral("p1"));
    for (int i = 0; i < rows; ++i) {
        auto wrap = d->createElement(QStringLiteral("DIV"));
        auto nd = d->createElement(QStringLiteral("DIV"));
        nd->setClassName(QStringLiteral("ndE"));
        auto icon = d->createElement(QStringLiteral("SPAN"));
        icon->setInnerText(QStringLiteral("E"));
        auto text = d->createElement(QStringLiteral("SPAN"));
        text->setInnerText(QStringLiteral("row %1 with a few words of text").arg(i));
        nd->appendChild(icon);
        nd->appendChild(text);
        wrap->appendChild(nd);
        list->appendChild(wrap);
    }
    // The list is attached once it is complete, so the rows enter the body in a single insertion.
    // The flush follows so that the page has them before printing is asked for.
    d->body()->appendChild(list);
    d->flush();
}

// Runs one print through the view's normal Print command and collects the figures from the dialog
// callbacks. These refer to local variables, so the job has to be over when execWB returns; the
// file size is read after that.
Figures print(HtmlView* view, const QString& file, bool painted)
{
    Figures f;
    QElapsedTimer clock;
    PrintSupport::Dialogs dialogs;
    dialogs.choosePrinter = [&](QPrinter* printer, QWidget*) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(file);
        // A reversed order is painted page by page, as for a printer.
        if (painted)
            printer->setPageOrder(QPrinter::LastPageFirst);
        // Started as the last step of choosing, so setting up the printer is not counted.
        clock.start();
        return true;
    };
    dialogs.reportFailure = [](const QString& message, QWidget*) {
        std::printf("  failed: %s\n", qPrintable(message));
    };
    dialogs.progress = [&](const PrintJob::Progress& p, QWidget*) {
        // Only the first report of a stage is taken, as the test for a negative value shows; later
        // reports of the same stage leave the time alone.
        if (p.stage == PrintJob::Stage::LayingOut && f.preparedMs < 0)
            f.preparedMs = clock.elapsed();
        if (p.stage == PrintJob::Stage::Printing && f.laidOutMs < 0) {
            f.laidOutMs = clock.elapsed();
            f.pages = p.total;
        }
        if (p.stage == PrintJob::Stage::Finished)
            f.endMs = clock.elapsed();
        // Returning false cancels the job. That happens only for a painted print once 20 pages are
        // done, so a print to the engine's own file runs to its end.
        return !(painted && p.stage == PrintJob::Stage::Printing && p.done >= kPaintedPages);
    };
    PrintSupport::setDialogs(dialogs);
    view->execWB(BrowserCommand::Print, BrowserCommandOption::DoDefault, QVariant());
    // The dialogs are shared by all prints, and those set above refer to this call's variables, so
    // they are replaced before it returns.
    PrintSupport::setDialogs({});
    f.bytes = QFileInfo(file).size();
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    EngineSetup::beforeApplication();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts << QString::fromLocal8Bit(argv[i]).toInt();
    if (counts.isEmpty())
        counts = {2000, 10000};
    QTemporaryDir dir;
    std::printf("Printing a view page to a PDF file (load %s)\n", qPrintable(qrx::bench::LoadAverage()));
    for (int rows : counts) {
        auto* view = new HtmlView(nullptr);
        // Owns the widget for one pass, so it is also destroyed when the pass is left early with
        // continue.
        std::unique_ptr<QWidget> widget(view->widget());
        widget->resize(1000, 800);
        widget->show();
        bool ready = false;
        // Connected before the navigation starts, so the signal cannot be missed.
        QObject::connect(view, &HtmlHost::documentComplete, [&] { ready = true; });
        view->navigateInternal(HtmlPageTemplate::view(QString()));
        if (!qrx::bench::WaitUntil([&] { return ready; })) {
            std::printf("%d rows: the page never became ready\n", rows);
            continue;
        }
        fill(view->document(), rows);
        const Figures file = print(view, dir.filePath(QStringLiteral("file.pdf")), false);
        // The times are cumulative, so each stage is a difference: prepared at 300 ms and laid out
        // at 1100 ms prints 800 ms for the layout. With no pages the size per page is printed as
        // 0.0 instead of dividing by zero.
        std::printf("%6d rows, %5d pages: prepared %lld ms, laid out %lld ms, file written %lld ms after; %.1f MB "
                    "(%.1f kB a page)\n",
                    rows, file.pages, file.preparedMs, file.laidOutMs - file.preparedMs, file.endMs - file.laidOutMs,
                    file.bytes / 1e6, file.pages ? file.bytes / 1e3 / file.pages : 0.0);
        const Figures paint = print(view, dir.filePath(QStringLiteral("painted.pdf")), true);
        // The print total counts the whole document, while painting is cancelled after 20 pages. A
        // document of 12 pages is divided by 12, one of 300 by 20.
        const int paintedPages = std::min(kPaintedPages, paint.pages);
        std::printf("%6d rows, painted: laid out %lld ms, %.0f ms a page over %d pages; %.1f kB a page (load %s)\n",
                    rows, paint.laidOutMs - paint.preparedMs,
                    paintedPages ? double(paint.endMs - paint.laidOutMs) / paintedPages : 0.0, paintedPages,
                    paintedPages ? paint.bytes / 1e3 / paintedPages : 0.0, qPrintable(qrx::bench::LoadAverage()));
        std::fflush(stdout);
    }
    return 0;
}
