#pragma once

#include "core/UiTextNames.h"

#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// The please-wait window shown during long operations: a tool window of the
// main window (so it stays above it), not in the task bar, one centred line
// of text. Work that can stop between its steps gives it a cancel: then it
// has a Cancel button, and Escape or its close button cancel too.
//
// While a cancellable wait shows, the work lets window events run between its
// steps; user input (keys, mouse, wheel) then reaches this window only, so
// the work never sees its documents edited under it. Requests from the window
// system (closing the main window) still arrive, and the main window answers
// them by cancelling first.
class frmLengthyProcess : public QWidget
{
    Q_OBJECT
public:
    explicit frmLengthyProcess(QWidget* parent = nullptr);
    ~frmLengthyProcess() override;

    // Shows the window centred on the owner (on the screen without one) and
    // paints it at once.
    void ShowCentredOn(QWidget* owner);
    QString MessageText() const;
    // The cancel of the running work; an empty function hides the button and
    // the window cannot be closed by the user.
    void SetCancellable(std::function<void()> onCancel);
    bool Cancellable() const { return bool(m_onCancel); }
    // Shows how far the work has come, `done` bytes of `total`, on a bar that reads `format`
    // with the two in megabytes for %1 and %2.
    void SetProgress(UiTextId format, qint64 done, qint64 total);
    QString ProgressText() const;
    // Calls the cancel (once per wait; later calls do nothing).
    void Cancel();
    bool CancelRequested() const { return m_cancelRequested; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetInputFilter(bool on);
    void FitHeight();

    QLabel* m_message;
    QProgressBar* m_progress;
    QPushButton* m_cancel;
    std::function<void()> m_onCancel;
    bool m_cancelRequested = false;
    bool m_filtering = false;
};
