#include "platform/xml/ThreadedLoad.h"

#include "platform/xml/DomDocument.h"
#include "platform/xml/LoadWatch.h"
#include "platform/xml/Loader.h"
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
    // The process-wide set-up belongs to this thread, before any other parses.
    global::ensureInitialized();
    bool loaded = false;
    std::exception_ptr failure;
    std::atomic<bool> done = false;
    std::thread worker;
    try {
        worker = std::thread([&] {
            try {
                const LoadWatch::Scope scope(&watch);
                loaded = loadFile(document, pathOrFileUrl);
            } catch (...) {
                failure = std::current_exception(); // rethrown on the calling thread
            }
            done = true;
        });
    } catch (const std::system_error&) {
        // No thread to be had: the load runs here, as an unthreaded one does.
        const LoadWatch::Scope scope(&watch);
        return loadFile(document, pathOrFileUrl);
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
        // The loop ends early only when the application does: the load goes with it.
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
    if (watch.cancelled() && loaded)
        loaded = cancelLoad(document, pathOrFileUrl);
    return loaded;
}

} // namespace qrx::xml
