#pragma once

#include <QElapsedTimer>

#include <functional>

// The please-wait side of a long piece of work that asks, now and then, whether it may go on
// (an XPath selection, a transform): once the work has run a moment, it shows the window with a
// Cancel and from then on lets window events run every few milliseconds (the window keeps other
// input away), so that the Cancel is answered. Before the window shows no events run: nothing
// may reach the documents meanwhile.
class WaitWatch
{
public:
    // Shows the please-wait window with a Cancel that calls the function.
    using ShowCancellable = std::function<void(std::function<void()> onCancel)>;

    // `hide` runs at the end when `show` ran.
    WaitWatch(ShowCancellable show, std::function<void()> hide);
    ~WaitWatch();
    WaitWatch(const WaitWatch&) = delete;
    WaitWatch& operator=(const WaitWatch&) = delete;

    bool Cancelled() const { return m_cancelled; }
    void Cancel() { m_cancelled = true; }
    // Whether the work may go on; shows the window once it has run `showAfterMs`.
    bool Step(qint64 showAfterMs);

private:
    void RunEventsWhenDue();

    ShowCancellable m_show;
    std::function<void()> m_hide;
    QElapsedTimer m_running;
    QElapsedTimer m_sinceEvents;
    bool m_shown = false;
    bool m_cancelled = false;
};
