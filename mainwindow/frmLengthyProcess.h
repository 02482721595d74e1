#pragma once

#include "core/UiTextNames.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

// The please-wait window shown during long operations: a tool window of the
// main window (so it stays above it), not in the task bar, one centred line
// of text. Work that can stop between its steps gives it a cancel: then it
// has a Cancel button, and Escape or its close button cancel too.
//
// Waits nest: work that runs while other work waits (from the window events
// the outer work lets run) begins a wait of its own. The window shows the
// innermost wait's progress and Cancel, the outer one's again when the inner
// ends, and goes when the last one ends.
//
// While a cancellable wait runs, the work lets window events run between its
// steps; user input (keys, mouse, wheel) then reaches this window only, so
// the work never sees its documents edited under it. A wait whose work
// touches nothing the user can reach (a file that loads elsewhere into a
// document no window shows yet) may let input through to the main window:
// then menus and commands run meanwhile, unless another wait keeps the input
// away. Requests from the window system (closing the main window) always
// arrive, and the main window answers them by cancelling first.
class frmLengthyProcess : public QWidget
{
    Q_OBJECT
public:
    explicit frmLengthyProcess(QWidget* parent = nullptr);
    ~frmLengthyProcess() override;

    // Begins a wait inside the running ones; returns its number.
    int Begin();
    // Ends a wait (the innermost one by default) and shows the one it was inside, if any;
    // false when no wait is left.
    bool End(int wait);
    bool End() { return End(Innermost()); }
    int Innermost() const { return m_waits.empty() ? 0 : m_waits.back().id; }
    int Depth() const { return int(m_waits.size()); }

    // Shows the window centred on the owner (on the screen without one) and
    // paints it at once.
    void ShowCentredOn(QWidget* owner);
    QString MessageText() const;
    // The cancel of the innermost wait's work; an empty function hides the
    // button and the window cannot be closed by the user.
    void SetCancellable(std::function<void()> onCancel);
    bool Cancellable() const { return !m_waits.empty() && bool(m_waits.back().onCancel); }
    // Whether any wait has a cancel, shown or not.
    bool AnyCancellable() const;
    // Lets the user's input reach the main window while this wait runs (see above); the
    // window then shows without taking the keyboard from the main window.
    void LetInputThrough(int wait);
    // Shows how far the work has come, `done` bytes of `total`, on a bar that reads `format`
    // with the two in megabytes for %1 and %2 (a format with %1 alone reads the percentage, one
    // without either reads as it is).
    void SetProgress(UiTextId format, qint64 done, qint64 total) { SetProgress(Innermost(), format, done, total); }
    void SetProgress(int wait, UiTextId format, qint64 done, qint64 total);
    QString ProgressText() const;
    // Calls the innermost wait's cancel (once per wait; later calls do nothing).
    void Cancel();
    // Calls every wait's cancel, the hidden ones too.
    void CancelAll();
    bool CancelRequested() const { return !m_waits.empty() && m_waits.back().cancelRequested; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Wait
    {
        int id = 0;
        std::function<void()> onCancel;
        bool cancelRequested = false;
        bool inputThrough = false;
        bool progressShown = false;
        int progressValue = 0;
        QString progressFormat;
    };
    Wait* Find(int wait);
    void CancelWait(int wait);
    // Shows what the innermost wait holds.
    void ShowInnermost();
    void SetInputFilter(bool on);
    void FitHeight();

    QLabel* m_message;
    QProgressBar* m_progress;
    QPushButton* m_cancel;
    std::vector<Wait> m_waits;
    int m_lastId = 0;
    bool m_filtering = false;
};
