/*
 * Carries out print, preview, save and zoom commands on a web view and tells success as a bool.
 * exec holds off closing and hands each command to its method. print and printPreview share
 * printWithProgress, which readies the page, runs the print job and reports the end before any
 * failure message appears. Each dialog is looked up in one process-wide set that setDialogs
 * replaces, and an empty member there means the standard dialog. Waits run events, so the view is
 * watched through a guarded pointer.
 */
#include "platform/htmlview/PrintSupport.h"

#include "platform/htmlview/BlockingCall.h"
#include "platform/htmlview/PrintProgressWindow.h"
#include "platform/ui/CloseDeferral.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPointer>
#include <QPrinter>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cmath>
#include <memory>

namespace qrx::html {
namespace {

// Indexed by text size level; level 2 is the neutral 100 %. The bounds 4 and 5 in the methods
// below must change along with this table.
constexpr double kZoom[] = {0.70, 0.85, 1.00, 1.15, 1.30};

PrintSupport::Dialogs& dialogs()
{
    static PrintSupport::Dialogs d;
    return d;
}

void reportFailure(QWidget* parent, const QString& message)
{
    if (dialogs().reportFailure)
        dialogs().reportFailure(message, parent);
    else
        QMessageBox::warning(parent, QObject::tr("Print"), message);
}

// Prepares the page and, given a printer, prints it, under a progress window.
// Without a printer it only prepares (a preview prepares before it opens).
// A cancel is no failure and tells the user nothing.
bool printWithProgress(QWebEngineView* view, QPrinter* printer, const PrintSupport::BeforePrint& beforePrint,
                       QWidget* parent)
{
    // Stays null when a replacement shows the progress; the job then gets no input window, and
    // user input waits until the print ends.
    std::unique_ptr<PrintProgressWindow> window;
    PrintJob::Report report;
    if (dialogs().progress) {
        // Guarded, because the parent can be destroyed while events run during the print; the
        // replacement then receives null.
        report = [parent = QPointer<QWidget>(parent)](const PrintJob::Progress& p) {
            return dialogs().progress(p, parent);
        };
    } else {
        window = std::make_unique<PrintProgressWindow>(parent);
        report = [w = window.get()](const PrintJob::Progress& p) { return w->update(p); };
    }
    QPointer<QWebEngineView> alive(view);
    // Starts as Cancelled, so a refused first report or a view destroyed by beforePrint ends
    // quietly with false.
    PrintJob::Result result = PrintJob::Result::Cancelled;
    QString failure;
    if (report(PrintJob::Progress{PrintJob::Stage::Preparing, 0, 0, 0})) {
        if (beforePrint && !beforePrint()) {
            result = PrintJob::Result::Failed;
            failure = QObject::tr("The page could not be made ready for printing in time.");
        } else if (!printer) {
            result = PrintJob::Result::Printed;
        } else if (alive) {
            result = PrintJob::run(view, printer, report, window ? window->window() : nullptr);
            failure = QObject::tr("The page could not be printed.");
        }
    }
    // Sent on each path, even after a refused first report, so whoever shows the progress can
    // close it. It must precede the reset, since report holds a bare pointer to the window.
    report(PrintJob::Progress{PrintJob::Stage::Finished, 0, 0, 0});
    window.reset();
    // The progress window is gone by now, so its modality cannot block the message. If the view
    // died too, the message opens without a parent.
    if (result == PrintJob::Result::Failed)
        reportFailure(alive ? alive.data() : nullptr, failure);
    return result == PrintJob::Result::Printed;
}

} // namespace

void PrintSupport::setDialogs(Dialogs d)
{
    dialogs() = std::move(d);
}

// A level out of range gives 1.0 here, while zoom refuses it and leaves the view unchanged.
double PrintSupport::zoomFactor(int level)
{
    return level >= 0 && level <= 4 ? kZoom[level] : 1.0;
}

bool PrintSupport::zoom(QWebEngineView* view, int level)
{
    if (!view || level < 0 || level > 4)
        return false;
    view->setZoomFactor(kZoom[level]);
    return true;
}

int PrintSupport::zoomLevel(const QWebEngineView* view)
{
    // Picks the nearest level, as the view may hold a factor set elsewhere: 1.10 is 0.10 from
    // level 2 but 0.05 from level 3, so 3 is returned. Without a view the answer is 2.
    const double f = view ? view->zoomFactor() : 1.0;
    int best = 2;
    for (int i = 0; i < 5; ++i)
        if (std::abs(kZoom[i] - f) < std::abs(kZoom[best] - f))
            best = i;
    return best;
}

bool PrintSupport::print(QWebEngineView* view, const BeforePrint& beforePrint)
{
    if (!view)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    bool chosen = false;
    if (dialogs().choosePrinter) {
        chosen = dialogs().choosePrinter(&printer, view);
    } else {
        QPrintDialog dlg(&printer, view);
        chosen = dlg.exec() == QDialog::Accepted;
    }
    // A cancelled printer choice ends here, before beforePrint does any work.
    return chosen && printWithProgress(view, &printer, beforePrint, view);
}

bool PrintSupport::printPreview(QWebEngineView* view, const BeforePrint& beforePrint)
{
    if (!view)
        return false;
    // Prepared once before the preview opens: a page that could not be made
    // ready shows no preview of blank or missing pages.
    if (!printWithProgress(view, nullptr, beforePrint, view))
        return false;
    if (dialogs().preview)
        return dialogs().preview(view, view);
    QPrintPreviewDialog dlg(view);
    // Each new page set-up prints again; what arrived since is built first.
    // A print that failed or was cancelled closes the preview: its missing
    // pages are no preview.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, view, [view, beforePrint, &dlg](QPrinter* printer) {
        // Queued, so the dialog is rejected after this handler has returned to the preview code
        // that is still painting.
        if (!printWithProgress(view, printer, beforePrint, &dlg))
            QMetaObject::invokeMethod(&dlg, &QDialog::reject, Qt::QueuedConnection);
    });
    return dlg.exec() == QDialog::Accepted;
}

bool PrintSupport::saveAs(QWebEngineView* view)
{
    if (!view || !view->page())
        return false;
    QWebEnginePage* page = view->page();
    // A title such as "a/b" suggests "a_b.htm"; the slash would otherwise be read as a folder.
    QString suggested = page->title().isEmpty() ? QStringLiteral("page") : page->title();
    suggested.replace(QLatin1Char('/'), QLatin1Char('_'));
    suggested += QStringLiteral(".htm");
    const QString path =
        dialogs().chooseSavePath
            ? dialogs().chooseSavePath(suggested, view)
            : QFileDialog::getSaveFileName(view, QString(), suggested, QStringLiteral("Web page (*.htm *.html)"));
    if (path.isEmpty())
        return false;
    // The save arrives as a download the profile must accept.
    QWebEngineProfile* profile = page->profile();
    bool done = false, ok = false;
    // Connected before save is called, so the request cannot be missed. The profile announces
    // downloads of all its pages, hence the test for this one.
    auto c = QObject::connect(profile, &QWebEngineProfile::downloadRequested, view, [&](QWebEngineDownloadRequest* d) {
        if (d->page() != page)
            return;
        // Finishing ends the wait whatever the outcome; only a completed download counts as saved.
        QObject::connect(d, &QWebEngineDownloadRequest::isFinishedChanged, view, [&, d] {
            done = true;
            ok = d->state() == QWebEngineDownloadRequest::DownloadCompleted;
            BlockingCall::wake();
        });
        d->accept();
    });
    page->save(path, QWebEngineDownloadRequest::CompleteHtmlSaveFormat);
    BlockingCall::wait([&] { return done; }, 60000, page);
    QObject::disconnect(c);
    return ok;
}

bool PrintSupport::exec(QWebEngineView* view, BrowserCommand command, BrowserCommandOption, const QVariant& in,
                        const BeforePrint& beforePrint)
{
    // Dialogs and the print's own waits: the window printed stays until they end.
    const CloseDeferral::Hold hold;
    switch (command) {
    case BrowserCommand::Print:
        return print(view, beforePrint);
    case BrowserCommand::PrintPreview:
        return printPreview(view, beforePrint);
    case BrowserCommand::SaveAs:
        return saveAs(view);
    case BrowserCommand::Zoom: {
        bool ok = false;
        // A value that is no number fails here, and a number outside 0 to 4 fails in zoom.
        const int level = in.toInt(&ok);
        return ok && zoom(view, level);
    }
    }
    return false;
}

} // namespace qrx::html
