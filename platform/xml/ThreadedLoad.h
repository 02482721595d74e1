#pragma once

#include <QString>

#include <functional>

namespace qrx::xml {

class DomDocument;
class LoadWatch;

// Loads a file into a document on a thread of its own, so that the calling thread's event loop
// keeps running: the window answers, shows the progress and takes a cancel.
class ThreadedLoad
{
public:
    // Called on the calling thread about every 50 ms while the load runs, and once with
    // `finished` set when the loading thread has ended (before the result is taken).
    using Tick = std::function<void(bool finished)>;

    // What DomDocument::load does, with the same result and parse error. The document belongs to
    // the loading thread until this returns: the caller must not let anything reach it from the
    // events that run meanwhile. A load cancelled through the watch, at whatever stage, leaves
    // the document empty with the cancel as its parse error, and answers false.
    static bool Run(DomDocument& document, const QString& pathOrFileUrl, LoadWatch& watch, const Tick& onTick);

    // Runs any work on a thread of its own in the same way, with the watch as that thread's
    // (LoadWatch::check reports to it). The work must reach only what nothing else reaches
    // meanwhile. Its result; false when the watch's cancel stopped it.
    static bool RunWork(const std::function<bool()>& work, LoadWatch& watch, const Tick& onTick);
};

} // namespace qrx::xml
