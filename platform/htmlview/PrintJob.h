#pragma once

#include <QtGlobal>

#include <functional>

class QPrinter;
class QWebEngineView;
class QWidget;

namespace qrx::html {

// One print of a page on a printer, page by page. The engine lays the page out
// as a PDF in the background; its pages are then painted on the printer one at
// a time, with events running between them. So a print of thousands of pages
// shows how far it has come and can be cancelled, and only this class ever
// paints on the printer: the caller may free it as soon as run() returns.
class PrintJob
{
public:
    enum class Stage {
        Preparing, // the page builds what it shows lazily
        LayingOut, // the engine makes the pages; their number is not known yet
        Printing,  // pages go to the printer: done of total
        Finished,  // printed, cancelled or failed
    };
    struct Progress
    {
        Stage stage = Stage::Preparing;
        int done = 0;
        int total = 0;
        qint64 elapsedMs = 0;
    };
    // Told as each stage begins, now and then while the engine works and after
    // each page; false when the user asked to stop.
    using Report = std::function<bool(const Progress& progress)>;

    enum class Result {
        Printed,
        Cancelled, // by the user, or the page went away: nothing to tell
        Failed,
    };

    // User input is taken only while inputWindow (the progress window) is the
    // active modal window, so that nothing else changes the page mid-print;
    // without one, input waits until the print ends.
    static Result run(QWebEngineView* view, QPrinter* printer, const Report& report, QWidget* inputWindow);
};

} // namespace qrx::html
