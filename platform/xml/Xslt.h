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

// Asked between the steps of every transform run while it is set (every few dozen
// instructions); a false answer stops the transform, which then throws DomError with
// hr::E_ABORT. Returns the hook it replaces, for the caller to put back.
using StepHook = std::function<bool()>;
StepHook exchangeStepHook(StepHook hook);

} // namespace xslt
} // namespace qrx::xml
