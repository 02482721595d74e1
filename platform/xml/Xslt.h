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

// Asked between the steps of every transform run while it is set (every few dozen
// instructions); a false answer stops the transform, which then throws DomError with
// kTransformCancelled. Returns the hook it replaces, for the caller to put back.
using StepHook = std::function<bool()>;
StepHook exchangeStepHook(StepHook hook);

} // namespace xslt
} // namespace qrx::xml
