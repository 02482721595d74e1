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

// A transform runs on a worker thread while the calling thread waits for it. While a hook is
// set, the waiting thread asks it at the start and every few milliseconds until the transform
// ends, after a stop too; a false answer stops the transform within its current instruction
// (inside one long XPath expression or library call too), which then throws DomError with
// kTransformCancelled. Returns the hook it replaces, for the caller to put back.
using StepHook = std::function<bool()>;
StepHook exchangeStepHook(StepHook hook);

// The memory a transform may take (bytes; 0: a quarter of the machine's): an allocation past it
// is refused, and the transform stops and throws DomError E_OUTOFMEMORY naming the limit.
// Returns the one before.
qint64 setMemoryLimit(qint64 bytes);
// The largest single block (a string, a buffer) a transform may make (bytes; 0: 512 MB, well
// below the lengths libxml2 loses track of): past it, likewise. Returns the one before.
qint64 setBlockLimit(qint64 bytes);

} // namespace xslt
} // namespace qrx::xml
