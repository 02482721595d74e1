#pragma once

#include <QString>

#include <functional>

namespace qrx::xml {

class DomNode;
class DomDocument;

namespace xslt {

// transformNode: the result as text (a declaration, when written, says UTF-16).
QString transformToString(const DomNode& source, const DomNode& styleSheet);
// transformNodeToObject into a document: the result tree replaces the output's children.
void transformToDocument(const DomNode& source, const DomNode& styleSheet, const DomDocument& output);

// The result code of a transform that its step hook stopped.
inline constexpr qint32 kTransformCancelled = qint32(0x80004004u);

// A transform runs in a worker process of the editor's own (QuorixXslt) while the calling thread
// waits for it: libxml2 and libxslt cannot be stopped part way without harm, a process can. While
// a hook is set, the waiting thread asks it at the start and every few milliseconds until the
// transform ends; a false answer kills the worker at once, and the transform throws DomError with
// kTransformCancelled. Returns the hook it replaces, for the caller to put back.
using StepHook = std::function<bool()>;
StepHook exchangeStepHook(StepHook hook);

// The memory a transform may take beyond its trees (bytes; 0: a quarter of the machine's): the
// system bounds the worker there, and the transform throws DomError E_OUTOFMEMORY naming the
// limit. Returns the one before.
qint64 setMemoryLimit(qint64 bytes);
// The largest single block (a string, a buffer) a transform may make (bytes; 0: 512 MB, well
// below the lengths libxml2 loses track of): past it, likewise. Returns the one before.
qint64 setBlockLimit(qint64 bytes);

// The worker program (default: QuorixXslt in the program's own folder).
void setWorkerProgram(const QString& path);

// Tests that stop a transform at a chosen point: the worker pauses before its instruction
// `count` (0: never) and says so, and workerPaused() is then true on the waiting thread (its
// hook may stop it there). lastInstructionCount() is how many instructions the last transform
// that ended on this thread ran. Returns the setting before.
qint64 setPauseAt(qint64 count);
bool workerPaused();
qint64 lastInstructionCount();

} // namespace xslt
} // namespace qrx::xml
