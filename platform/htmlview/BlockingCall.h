#pragma once

#include <functional>

class QWebEnginePage;

namespace qrx::html {

// A guarded nested wait for the few synchronous reads of a page: it processes
// events (never user input) until done() holds, the time limit passes or the
// page's renderer dies. While any such wait runs, page events of every view are
// queued (see HtmlBridge) and delivered after the outermost wait ends.
class BlockingCall
{
public:
    // True when done() became true; false on timeout (logged) or renderer death.
    static bool wait(const std::function<bool()>& done, int timeoutMs, QWebEnginePage* page = nullptr);
    static bool active() { return s_depth > 0; }
    // Nested waits started so far (an answer already there starts none), so
    // that a benchmark can show a path making no page round trip.
    static unsigned long long waitsStarted() { return s_waits; }
    // An answer arrived: waiting calls check their condition again.
    static void wake();
    // Runs fn once no wait is active (at once when none is).
    static void whenIdle(std::function<void()> fn);

private:
    static int s_depth;
    static unsigned long long s_waits;
};

} // namespace qrx::html
