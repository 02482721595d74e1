#pragma once

#include <QString>

namespace qrx::xml {

class DomDocument;
class DomNode;

namespace detail {
struct NodeImpl;
}

// The `xml` text of a node: markup as written, with namespace declarations added where an
// element's or attribute's namespace is not declared in scope.
QString serializeNode(const detail::NodeImpl* node);
// The first `length` characters of that text (all of it when shorter). The
// writing stops once it has them, so a short look at a large node costs
// little.
QString serializeNodePrefix(const detail::NodeImpl* node, qsizetype length);
// The same for a node (an empty text for a null one).
QString serializeNodePrefix(const DomNode& node, qsizetype length);

// Encodes the document as its XML declaration says and writes it atomically.
void saveDocument(const DomDocument& doc, const QString& path);

} // namespace qrx::xml
