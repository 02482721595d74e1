#pragma once

#include "platform/xml/Xslt.h"

#include "document/DocumentHold.h"
#include "document/WaitWatch.h"

#include <functional>

// Lets the user stop a transform that runs long. While the watch lives, every
// transform asks it between its steps; once one has run a moment, the watch
// shows the please-wait window with a Cancel and from then on lets window
// events run every few milliseconds (the window keeps other input away), so
// the Cancel is answered and ends the transform's worker process at once.
// Before the window shows no events run: nothing may reach the documents
// meanwhile.
// Since events may run, every document is held (DocumentHold) while the watch
// lives: a transform reads its source and style sheet wherever they are.
class TransformWatch
{
public:
    // Shows the please-wait window with a Cancel that calls the function.
    using ShowCancellable = WaitWatch::ShowCancellable;

    // `hide` runs at the end when `show` ran.
    TransformWatch(ShowCancellable show, std::function<void()> hide);
    ~TransformWatch();
    TransformWatch(const TransformWatch&) = delete;
    TransformWatch& operator=(const TransformWatch&) = delete;

    bool Cancelled() const { return m_wait.Cancelled(); }
    void Cancel() { m_wait.Cancel(); }
    // How long a transform runs before the window shows, for every watch
    // (tests: 0, so that a short transform shows it too).
    static void SetShowAfter(qint64 ms) { s_showAfterMs = ms; }

private:
    DocumentHold m_hold{DocumentHold::EveryDocument{}};
    WaitWatch m_wait;
    qrx::xml::xslt::StepHook m_previous;
    static inline qint64 s_showAfterMs = 400;
};
