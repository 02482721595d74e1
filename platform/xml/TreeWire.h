#pragma once

#include <QByteArray>

struct _xmlDoc;
struct _xmlNode;

namespace qrx::xml::detail {

// A libxml2 document as bytes and back, node for node: what goes to the transform worker (the
// source and the style sheet) and what comes back from it (a result tree). Unlike text, the bytes
// keep the tree as it is (adjacent text nodes, a CDATA section, the attributes that are IDs, the
// namespace declarations each element makes) and can mark one node, where a transform starts.
// Entity references and document types are left out, as in the trees it is used for.
class TreeWire
{
public:
    // The document's nodes; `mark` (an element, an attribute, a leaf or the document; may be
    // null) is recorded so that decode() finds its copy. Throws std::bad_alloc.
    static QByteArray encode(_xmlDoc* doc, const _xmlNode* mark = nullptr);

    // A new document from encode()'s bytes (the caller frees it), or null when the bytes are not
    // such a document. `marked`, when given, receives the copy of the marked node (null: none).
    static _xmlDoc* decode(const QByteArray& bytes, _xmlNode** marked = nullptr);
};

} // namespace qrx::xml::detail
