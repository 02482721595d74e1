#pragma once

#include <QString>

namespace qrx::xml {

class DomNode;
class DomDocument;

namespace xslt {

// transformNode: the result as text (a declaration, when written, says UTF-16).
QString transformToString(const DomNode& source, const DomNode& styleSheet);
// transformNodeToObject into a document: the result tree replaces the output's children.
void transformToDocument(const DomNode& source, const DomNode& styleSheet, const DomDocument& output);

} // namespace xslt
} // namespace qrx::xml
