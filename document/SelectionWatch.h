#pragma once

#include "platform/xml/xpath/engine.h"

#include <QElapsedTimer>

#include <functional>

// Lets the user stop an XPath selection that runs long (one costly
// expression over a large document). While the watch lives, every selection
// on this thread asks it every few thousand steps; once one has run a
// moment, the watch shows the please-wait window with a Cancel and from then
// on lets window events run every few milliseconds (the window keeps other
// input away), so the Cancel is answered and the selection ends as cancelled
// (DomError E_ABORT) with no node. Before the window shows no events run.
class SelectionWatch
{
public:
    // Shows the please-wait window with a Cancel that calls the function.
    using ShowCancellable = std::function<void(std::function<void()> onCancel)>;

    // `hide` runs at the end when `show` ran.
    SelectionWatch(ShowCancellable show, std::function<void()> hide);
    ~SelectionWatch();
    SelectionWatch(const SelectionWatch&) = delete;
    SelectionWatch& operator=(const SelectionWatch&) = delete;

    bool Cancelled() const { return m_cancelled; }
    void Cancel() { m_cancelled = true; }
    // How long a selection runs before the window shows, for every watch
    // (tests: 0, so that the first question shows it).
    static void SetShowAfter(qint64 ms) { s_showAfterMs = ms; }

private:
    bool Step();

    ShowCancellable m_show;
    std::function<void()> m_hide;
    qrx::xml::xpath::ContinueHook m_previous;
    QElapsedTimer m_running;
    QElapsedTimer m_sinceEvents;
    static inline qint64 s_showAfterMs = 400;
    bool m_shown = false;
    bool m_cancelled = false;
};
