/*
 * Runs nested event loops until a caller's condition holds, with counters and a list of running
 * loops shared by all waits. wait() registers its loop there, and wake() makes the registered
 * loops return so that each tests its own condition again. Work given to whenIdle() during a wait
 * is queued and started from the event loop after the outermost wait has ended.
 */
#include "platform/htmlview/BlockingCall.h"

#include "platform/ui/CloseDeferral.h"

#include <QDebug>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>

#include <algorithm>
#include <vector>

namespace qrx::html {

int BlockingCall::s_depth = 0;
int BlockingCall::s_engineReports = 0;
unsigned long long BlockingCall::s_waits = 0;
unsigned long long BlockingCall::s_unanswered = 0;

namespace {
std::vector<std::function<void()>>& idleQueue()
{
    static std::vector<std::function<void()>> q;
    return q;
}
} // namespace

void BlockingCall::whenIdle(std::function<void()> fn)
{
    if (s_depth == 0) {
        fn();
        return;
    }
    idleQueue().push_back(std::move(fn));
}

std::vector<QEventLoop*>& loops()
{
    static std::vector<QEventLoop*> l;
    return l;
}

void BlockingCall::wake()
{
    for (QEventLoop* l : loops())
        l->quit();
}

bool BlockingCall::wait(const std::function<bool()>& done, int timeoutMs, QWebEnginePage* page)
{
    if (done())
        return true;
    if (s_engineReports > 0) {
        ++s_unanswered;
        qWarning() << "html: a blocking page call from inside the engine's own report cannot be answered; not waiting";
        return false;
    }
    ++s_waits;
    QEventLoop loop;
    bool timedOut = false;
    bool died = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    QMetaObject::Connection dead;
    if (page)
        dead = QObject::connect(page, &QWebEnginePage::renderProcessTerminated, &loop, [&] {
            died = true;
            loop.quit();
        });
    // The page's window and its reader stay until the answer is in.
    const CloseDeferral::Hold hold;
    ++s_depth;
    loops().push_back(&loop);
    limit.start(timeoutMs);
    // exec() also returns on a wake() meant for another wait, so the condition is tested again and
    // the loop re-entered; the limit timer keeps running across these passes.
    while (!done() && !timedOut && !died)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    loops().erase(std::find(loops().begin(), loops().end(), &loop));
    --s_depth;
    QObject::disconnect(dead);
    // Asked once more because the answer may have come together with the timeout or the renderer's
    // end; the wait then counts as answered.
    const bool ok = done();
    if (!ok)
        ++s_unanswered;
    if (!ok && timedOut)
        qWarning() << "html: blocking page call got no answer within" << timeoutMs << "ms";
    if (!ok && died)
        qWarning() << "html: the page's renderer ended during a blocking call";
    if (s_depth == 0 && !idleQueue().empty()) {
        // Emptying the shared queue first lets a callback that starts a new wait queue further
        // work without changing the list being walked.
        auto pending = std::exchange(idleQueue(), {});
        QTimer::singleShot(0, [pending = std::move(pending)] {
            for (const auto& fn : pending)
                fn();
        });
    }
    return ok;
}

} // namespace qrx::html
