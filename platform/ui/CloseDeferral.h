#pragma once

class QCloseEvent;
class QWidget;

// Keeps windows alive while work waits in a nested event loop (a modal dialog,
// a message box, a page read): the code that opened the loop resumes on the
// objects it had. A close that arrives meanwhile (an automation client, a job,
// Close All) is refused and asked again of the same frame once the last hold
// has ended.
class CloseDeferral
{
public:
    // Held for the span of one nested loop; holds nest.
    class Hold
    {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };

    static bool Busy();
    // For the start of a closeEvent: while a hold is alive, ignores the event,
    // remembers `frame` (the widget to close again) and answers true.
    static bool Defer(QCloseEvent* event, QWidget* frame);
    // Makes every close of `frame` wait for the holds, for a frame whose
    // closeEvent is not the editor's own (a sub-window of the main window).
    static void GuardFrame(QWidget* frame);
};
