#include "platform/xml/ThreadedLoad.h"

#include "platform/xml/DomDocument.h"
#include "platform/xml/LoadWatch.h"
#include "platform/xml/Loader.h"
#include "platform/xml/NodeImpl.h"
#include "platform/xml/XmlGlobal.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <exception>
#include <system_error>
#include <thread>

namespace qrx::xml {

bool ThreadedLoad::Run(DomDocument& document, const QString& pathOrFileUrl, LoadWatch& watch, const Tick& onTick)
{
    bool loaded = RunWork([&] { return loadFile(document, pathOrFileUrl); }, watch, onTick);
    if (watch.cancelled() && loaded)
        loaded = cancelLoad(document, pathOrFileUrl);
    return loaded;
}

bool ThreadedLoad::RunWork(const std::function<bool()>& work, LoadWatch& watch, const Tick& onTick)
{
    // The process-wide set-up belongs to this thread, before any other parses.
    global::ensureInitialized();
    const auto watched = [&] {
        const LoadWatch::Scope scope(&watch);
        try {
            return work();
        } catch (const LoadWatch::Cancelled&) {
            return false; // the watch says why
        }
    };
    bool result = false;
    std::exception_ptr failure;
    std::atomic<bool> done = false;
    std::thread worker;
    try {
        worker = std::thread([&] {
            try {
                result = watched();
            } catch (...) {
                failure = std::current_exception(); // rethrown on the calling thread
            }
            detail::leaveArenaKey();
            done = true;
        });
    } catch (const std::system_error&) {
        // No thread to be had: the work runs here, as unthreaded work does.
        return watched();
    }

    constexpr auto kTick = std::chrono::milliseconds(50);
    if (QCoreApplication::instance()) {
        QEventLoop loop;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            if (done)
                loop.quit();
            else if (onTick)
                onTick(false);
        });
        timer.start(kTick);
        loop.exec();
        // The loop ends early only when the application does: the work goes with it.
        if (!done)
            watch.cancel();
    }
    while (!done) {
        std::this_thread::sleep_for(kTick);
        if (onTick)
            onTick(false);
    }
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
    if (onTick)
        onTick(true);
    return result;
}

} // namespace qrx::xml
