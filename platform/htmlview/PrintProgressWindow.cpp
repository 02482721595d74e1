#include "platform/htmlview/PrintProgressWindow.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>
#include <limits>

namespace qrx::html {
namespace {

constexpr int kShowAfterMs = 400;

QString elapsed(qint64 ms)
{
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

PrintProgressWindow::PrintProgressWindow(QWidget* parent)
    : m_dialog(new QProgressDialog(parent))
{
    m_dialog->setWindowTitle(QObject::tr("Print"));
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    // Shown by the timer below, never by the dialog's own clock.
    m_dialog->setMinimumDuration(std::numeric_limits<int>::max());
    m_dialog->setMinimumWidth(360);
    // Cancel, the window's close button and Escape all stop the print.
    QObject::connect(m_dialog, &QProgressDialog::canceled, m_dialog, [this] { m_cancelled = true; });
    QObject::connect(m_dialog, &QDialog::rejected, m_dialog, [this] { m_cancelled = true; });
    m_showSoon.setSingleShot(true);
    // A timer runs in every nested wait, even one that takes no input, so the
    // window shows while the page prepares too.
    QObject::connect(&m_showSoon, &QTimer::timeout, m_dialog, [this] {
        if (m_dialog && !m_cancelled)
            m_dialog->show();
    });
    m_showSoon.start(kShowAfterMs);
}

PrintProgressWindow::~PrintProgressWindow()
{
    delete m_dialog;
}

QWidget* PrintProgressWindow::window() const
{
    return m_dialog;
}

bool PrintProgressWindow::update(const PrintJob::Progress& progress)
{
    if (!m_dialog || m_cancelled)
        return false;
    switch (progress.stage) {
    case PrintJob::Stage::Preparing:
        m_dialog->setLabelText(QObject::tr("Preparing the page for printing..."));
        m_dialog->setRange(0, 0);
        break;
    case PrintJob::Stage::LayingOut:
        m_dialog->setLabelText(QObject::tr("Laying out the pages... %1").arg(elapsed(progress.elapsedMs)));
        m_dialog->setRange(0, 0);
        break;
    case PrintJob::Stage::Printing:
        m_dialog->setLabelText(
            QObject::tr("Printing page %1 of %2").arg(std::min(progress.done + 1, progress.total)).arg(progress.total));
        m_dialog->setRange(0, progress.total);
        m_dialog->setValue(progress.done);
        break;
    case PrintJob::Stage::Finished:
        m_showSoon.stop();
        m_dialog->hide();
        break;
    }
    return !m_cancelled;
}

} // namespace qrx::html
