#include "platform/htmlview/PrintJob.h"

#include <QApplication>
#include <QBuffer>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPageRanges>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrinter>
#include <QSaveFile>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace qrx::html {
namespace {

// The engine lays out one PDF of a page at a time and fails a second one
// meanwhile. A cancelled layout goes on in the engine, so the page counts the
// layouts still running and a new print waits for them.
const char* const kLayoutsRunning = "qrxPdfLayoutsRunning";

// Pages reach the printer as images; a finer image costs time and memory
// without showing on paper.
constexpr int kMaxDpi = 300;
// How often a waiting print tells its progress (elapsed time, a cancel).
constexpr int kTickMs = 100;

// What the engine hands back. Shared with its callback, which may come after
// a cancelled print has returned.
struct Layout
{
    bool arrived = false;
    QByteArray pdf;
    QPointer<QEventLoop> waiting;
};

QEventLoop::ProcessEventsFlags eventsFor(QWidget* inputWindow)
{
    // While the progress window is the active modal window, input can reach
    // nothing else; before it shows (or without it) input waits.
    return inputWindow && QApplication::activeModalWidget() == inputWindow ? QEventLoop::AllEvents
                                                                           : QEventLoop::ExcludeUserInputEvents;
}

// Runs events for a tick at most, less when the engine answers.
void pump(QWidget* inputWindow, Layout* layout)
{
    QEventLoop loop;
    if (layout)
        layout->waiting = &loop;
    QTimer::singleShot(kTickMs, &loop, &QEventLoop::quit);
    loop.exec(eventsFor(inputWindow));
}

int layoutsRunning(const QWebEnginePage* page)
{
    return page ? page->property(kLayoutsRunning).toInt() : 0;
}

// The page image on white paper: the engine's pages are transparent where
// nothing is drawn, and an image with an alpha channel prints slower and
// larger. Blended in place: painting it on a white image costs several times
// as long at these sizes.
QImage onPaper(QImage page, QPrinter::ColorMode mode)
{
    page.convertTo(QImage::Format_ARGB32);
    for (int y = 0; y < page.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(page.scanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = line[x];
            const int a = qAlpha(p);
            if (a == 255)
                continue;
            const int white = 255 * (255 - a);
            line[x] = qRgb((qRed(p) * a + white) / 255, (qGreen(p) * a + white) / 255, (qBlue(p) * a + white) / 255);
        }
    }
    page.reinterpretAsFormat(QImage::Format_RGB32);
    return mode == QPrinter::GrayScale ? page.convertToFormat(QImage::Format_Grayscale8) : page;
}

// The PDF's pages in the order they go to the printer, with the copies the
// print system does not make itself.
std::vector<int> sheets(const QPrinter* printer, int pages)
{
    const int copies = printer->supportsMultipleCopies() ? 1 : std::max(1, printer->copyCount());
    const bool reverse = printer->pageOrder() == QPrinter::LastPageFirst;
    std::vector<int> out;
    out.reserve(size_t(pages) * size_t(copies));
    const int outer = printer->collateCopies() ? copies : pages;
    const int inner = printer->collateCopies() ? pages : copies;
    for (int o = 0; o < outer; ++o)
        for (int i = 0; i < inner; ++i) {
            const int p = printer->collateCopies() ? i : o;
            out.push_back(reverse ? pages - 1 - p : p);
        }
    return out;
}

} // namespace

PrintJob::Result PrintJob::run(QWebEngineView* view, QPrinter* printer, const Report& report, QWidget* inputWindow)
{
    if (!view || !view->page() || !printer)
        return Result::Failed;
    QElapsedTimer clock;
    clock.start();
    const auto tell = [&](Stage stage, int done, int total) {
        return !report || report(Progress{stage, done, total, clock.elapsed()});
    };
    QPointer<QWebEngineView> viewAlive(view);
    QPointer<QWebEnginePage> page(view->page());
    bool died = false;
    QObject watch;
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, &watch, [&died, page] {
        died = true;
        // Its layouts end with it.
        if (page)
            page->setProperty(kLayoutsRunning, 0);
    });
    const auto gone = [&] { return !viewAlive || !page; };
    // Waits out the engine's layout while busy() holds: nothing when it ended,
    // else how the print ends (the page gone, the renderer dead, a cancel).
    const auto waitLayout = [&](const auto& busy, Layout* layout) -> std::optional<Result> {
        while (busy()) {
            if (gone())
                return Result::Cancelled;
            if (died)
                return Result::Failed;
            if (!tell(Stage::LayingOut, 0, 0))
                return Result::Cancelled;
            pump(inputWindow, layout);
        }
        return std::nullopt;
    };

    if (const auto ended = waitLayout([&] { return layoutsRunning(page) > 0; }, nullptr))
        return *ended;

    auto layout = std::make_shared<Layout>();
    QPageRanges ranges;
    if (printer->printRange() == QPrinter::PageRange)
        ranges = printer->pageRanges();
    page->setProperty(kLayoutsRunning, layoutsRunning(page) + 1);
    page->printToPdf(
        [layout, page](const QByteArray& pdf) {
            if (page)
                page->setProperty(kLayoutsRunning, std::max(0, layoutsRunning(page) - 1));
            layout->pdf = pdf;
            layout->arrived = true;
            if (layout->waiting)
                layout->waiting->quit();
        },
        printer->pageLayout(), ranges);
    if (const auto ended = waitLayout([&] { return !layout->arrived; }, layout.get()))
        return *ended;
    if (layout->pdf.isEmpty()) {
        qWarning() << "html: the engine made no pages of the page to print";
        return Result::Failed;
    }

    QBuffer buffer(&layout->pdf);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument pdf;
    pdf.load(&buffer);
    const int pages = pdf.status() == QPdfDocument::Status::Ready ? pdf.pageCount() : 0;
    if (pages <= 0) {
        qWarning() << "html: the engine's pages could not be read:" << pdf.error();
        return Result::Failed;
    }
    const std::vector<int> order = sheets(printer, pages);
    const int total = int(order.size());
    // A PDF file gets the engine's own pages as they are: sharp text, and a
    // small fraction of the time and size of pages painted as images. Copies
    // and a reversed order still need painting.
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty() && total == pages
        && printer->pageOrder() == QPrinter::FirstPageFirst) {
        if (!tell(Stage::Printing, 0, pages))
            return Result::Cancelled;
        QSaveFile file(printer->outputFileName());
        if (!file.open(QIODevice::WriteOnly) || file.write(layout->pdf) != layout->pdf.size() || !file.commit()) {
            qWarning() << "html: the print could not be written to" << printer->outputFileName() << file.errorString();
            return Result::Failed;
        }
        // Written whole: a cancel now changes nothing.
        tell(Stage::Printing, pages, pages);
        return Result::Printed;
    }

    if (!tell(Stage::Printing, 0, total))
        return Result::Cancelled;

    QPainter painter;
    if (!painter.begin(printer))
        return Result::Failed;
    // The engine's pages are whole sheets, its margins included: each covers
    // the paper, wherever the printer puts the painter's origin.
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    const QRectF target =
        printer->fullPage() ? paper : paper.translated(-printer->pageRect(QPrinter::DevicePixel).topLeft());
    const int dpi = std::min(printer->resolution(), kMaxDpi);
    const auto stop = [&](Result result) {
        // Most print engines cannot take back what was painted; those that
        // can drop the whole job.
        printer->abort();
        painter.end();
        return result;
    };
    for (int i = 0; i < total; ++i) {
        if (i > 0 && !printer->newPage())
            return stop(Result::Failed);
        const int at = order[size_t(i)];
        QImage image = pdf.render(at, (pdf.pagePointSize(at) * dpi / 72.0).toSize());
        if (image.isNull())
            return stop(Result::Failed);
        painter.drawImage(target, onPaper(std::move(image), printer->colorMode()));
        QCoreApplication::processEvents(eventsFor(inputWindow));
        if (gone() || !tell(Stage::Printing, i + 1, total))
            return stop(Result::Cancelled);
    }
    return painter.end() ? Result::Printed : Result::Failed;
}

} // namespace qrx::html
