#pragma once

#include "platform/html/HtmlHost.h"
#include "platform/htmlview/PrintJob.h"

#include <QString>
#include <QVariant>

#include <functional>

class QPrinter;
class QWebEngineView;
class QWidget;

namespace qrx::html {

// Print, print preview, save as and zoom of a page, shared by internal views and
// the browser control. The dialogs sit behind replaceable functions so that
// tests never open one; a user's cancel is a false result. A print runs page by
// page under a progress window that can cancel it (see PrintJob).
class PrintSupport
{
public:
    struct Dialogs
    {
        // Fills in the printer; false when the user cancelled.
        std::function<bool(QPrinter* printer, QWidget* parent)> choosePrinter;
        // Runs a preview; false when the user closed it without printing.
        std::function<bool(QWebEngineView* view, QWidget* parent)> preview;
        // A path to save the page to, or empty when cancelled.
        std::function<QString(const QString& suggested, QWidget* parent)> chooseSavePath;
        // Tells the user a print could not be made.
        std::function<void(const QString& message, QWidget* parent)> reportFailure;
        // Shows how a print goes, from preparing the page to its last page,
        // and ends with Finished; false when the user cancelled.
        std::function<bool(const PrintJob::Progress& progress, QWidget* parent)> progress;
    };
    static void setDialogs(Dialogs dialogs); // empty members: the standard dialogs

    // Runs before each time the engine prints the page (a preview prints
    // again whenever its page set-up changes): a page that builds parts of
    // itself lazily completes them here. False when it could not: the print
    // fails and the user is told, rather than shown blank or missing pages.
    using BeforePrint = std::function<bool()>;

    static bool exec(QWebEngineView* view, BrowserCommand command, BrowserCommandOption option, const QVariant& in,
                     const BeforePrint& beforePrint = {});
    static bool print(QWebEngineView* view, const BeforePrint& beforePrint = {});
    static bool printPreview(QWebEngineView* view, const BeforePrint& beforePrint = {});
    static bool saveAs(QWebEngineView* view);
    // Text size 0-4 as page zoom 70 %, 85 %, 100 %, 115 %, 130 %.
    static bool zoom(QWebEngineView* view, int level);
    static int zoomLevel(const QWebEngineView* view);
    static double zoomFactor(int level);
};

} // namespace qrx::html
