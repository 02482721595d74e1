#pragma once

#include "platform/htmlview/PrintJob.h"

#include <QPointer>
#include <QTimer>

class QProgressDialog;
class QWidget;

namespace qrx::html {

// The standard window of a print's progress: what the print is doing, page N
// of M once pages go to the printer, and Cancel. It shows after a moment, so a
// short print does not flash it, and blocks the other windows while it shows.
class PrintProgressWindow
{
public:
    explicit PrintProgressWindow(QWidget* parent);
    ~PrintProgressWindow();
    PrintProgressWindow(const PrintProgressWindow&) = delete;
    PrintProgressWindow& operator=(const PrintProgressWindow&) = delete;

    // False once the user cancelled.
    bool update(const PrintJob::Progress& progress);
    QWidget* window() const;

private:
    QPointer<QProgressDialog> m_dialog;
    QTimer m_showSoon;
    bool m_cancelled = false;
};

} // namespace qrx::html
