// Waiting for the event loop in the benchmarks of windows and pages.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace qrx::bench {

// Runs pending events until cond holds; false once the limit has passed.
inline bool WaitUntil(const std::function<bool()>& cond, int limitMs = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace qrx::bench
