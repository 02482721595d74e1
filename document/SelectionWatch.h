#pragma once

#include "platform/xml/DomNode.h"
#include "platform/xml/xpath/engine.h"

#include "document/DocumentHold.h"
#include "document/WaitWatch.h"

#include <functional>

// Lets the user stop an XPath selection that runs long (one costly
// expression over a large document). While the watch lives, every selection
// on this thread asks it every few thousand steps; once one has run a
// moment, the watch shows the please-wait window with a Cancel and from then
// on lets window events run every few milliseconds (the window keeps other
// input away), so the Cancel is answered and the selection ends as cancelled
// (DomError E_ABORT) with no node. Before the window shows no events run.
// Since events may run, the open document the selection starts in is held
// (DocumentHold) while the watch lives.
class SelectionWatch
{
public:
    // Shows the please-wait window with a Cancel that calls the function.
    using ShowCancellable = WaitWatch::ShowCancellable;

    // `hide` runs at the end when `show` ran. `context`: the node the selection starts from.
    SelectionWatch(ShowCancellable show, std::function<void()> hide, const qrx::xml::DomNode& context = {});
    // With the main window's please-wait window (none without a main window).
    explicit SelectionWatch(const qrx::xml::DomNode& context);
    ~SelectionWatch();
    SelectionWatch(const SelectionWatch&) = delete;
    SelectionWatch& operator=(const SelectionWatch&) = delete;

    bool Cancelled() const { return m_wait.Cancelled(); }
    void Cancel() { m_wait.Cancel(); }
    // How long a selection runs before the window shows, for every watch
    // (tests: 0, so that the first question shows it).
    static void SetShowAfter(qint64 ms) { s_showAfterMs = ms; }

private:
    DocumentHold m_hold;
    WaitWatch m_wait;
    qrx::xml::xpath::ContinueHook m_previous;
    static inline qint64 s_showAfterMs = 400;
};
