#pragma once

#include <QString>

namespace qrx::xml {

class DomDocument;

namespace detail {
struct NodeImpl;
}

// The `xml` text of a node: markup as written, with namespace declarations added where an
// element's or attribute's namespace is not declared in scope.
QString serializeNode(const detail::NodeImpl* node);

// Encodes the document as its XML declaration says and writes it atomically.
void saveDocument(const DomDocument& doc, const QString& path);

} // namespace qrx::xml
