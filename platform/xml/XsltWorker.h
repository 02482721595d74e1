#pragma once

#include "platform/xml/XsltRequest.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace qrx::xml::detail {

// The editor's side of the transform worker process (QuorixXslt, beside the program): one process
// per transform, started with an argument list, bounded by the system (its address space) and
// ended with the editor (the parent-death signal). The editor waits for it, asking whether it may
// go on; a stop kills the process at once, and nothing of the editor's is touched by it.
class XsltWorker
{
public:
    enum class End { Done, Failed, Cancelled, OutOfMemory, BlockTooLarge, NotStarted, Unexpected };

    struct Outcome
    {
        End end = End::Unexpected;
        QByteArray output;   // Done: the worker's result
        qint32 code = 0;     // Failed: the result code it reported
        QString message;     // Failed, NotStarted, Unexpected: what went wrong
        qint64 instructions = 0; // Done: how many instructions the transform ran
    };

    // Runs the request. `mayGoOn` is asked at the start and every few milliseconds until the
    // worker has ended; a false answer kills it and the outcome is Cancelled.
    static Outcome run(const XsltRequest& request, const std::function<bool()>& mayGoOn);

    // The worker program (default: QuorixXslt in the program's own folder).
    static void setProgram(const QString& path);
    static QString program();

    // Whether the worker of the transform running on this thread has said it paused (tests).
    static bool paused();
};

} // namespace qrx::xml::detail
