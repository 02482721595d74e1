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
    // Waits that ended without their answer (time limit, renderer gone, or
    // refused inside the engine's own report).
    static unsigned long long waitsUnanswered() { return s_unanswered; }
    // An answer arrived: waiting calls check their condition again.
    static void wake();
    // Runs fn once no wait is active (at once when none is).
    static void whenIdle(std::function<void()> fn);

    // Marks code the engine runs inside its own delivery (a load's end, a
    // message of the page's channel). The engine runs none of its work in a
    // nested loop there, so no answer could come: a wait started meanwhile
    // fails at once instead of holding the window until its limit.
    class EngineReport
    {
    public:
        EngineReport() { ++s_engineReports; }
        ~EngineReport() { --s_engineReports; }
        EngineReport(const EngineReport&) = delete;
        EngineReport& operator=(const EngineReport&) = delete;
    };

private:
    static int s_depth;
    static int s_engineReports;
    static unsigned long long s_waits;
    static unsigned long long s_unanswered;
};

} // namespace qrx::html
