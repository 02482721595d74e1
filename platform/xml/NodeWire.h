#pragma once

#include <QByteArray>

#include <cstddef>

namespace qrx::xml::detail {

struct NodeImpl;

// The editor's own trees as tree-wire bytes and back, with no libxml2 tree in between: what a
// transform sends its worker and takes back, written and read as TreeWire writes and reads them
// for the same tree (the bytes the worker gets equal those of Mirror's copy; the nodes made equal
// those appendConverted makes of TreeWire's decode).
class NodeWire
{
public:
    struct Encoded
    {
        QByteArray bytes;
        size_t depth = 0;    // of the deepest element, as Mirror counts it
        bool marked = false; // the mark was met (a node the copy has)
    };

    // `top` and what lies below it, as Mirror(top) copies it; `mark` (may be null) is recorded.
    // Throws std::bad_alloc.
    static Encoded encode(const NodeImpl* top, const NodeImpl* mark);

    // Appends the document's top-level nodes (blank text left out) to `parent`, which belongs to
    // the document the nodes are made for. False, with what was made so far left under
    // `parent`, when the bytes are not such a document; throws std::bad_alloc.
    static bool decode(const QByteArray& bytes, NodeImpl* parent);
};

} // namespace qrx::xml::detail
