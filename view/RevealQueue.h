#pragma once

#include "platform/xml/DomNode.h"

#include <vector>

// The nodes a reveal shows, in document order: the children of a node down
// to a number of levels (below 0: all of them), depth first with a work list,
// so a tree of any depth costs no stack. The walk may pause between nodes and
// go on in a later turn of the event loop. It goes on from the node it gave
// last, as the tree stands then: a sibling inserted or removed meanwhile is
// walked or skipped; a node that has left its parent (removed or moved) ends
// the walk of its siblings there, never following the change elsewhere.
class RevealQueue
{
public:
    using DomNode = qrx::xml::DomNode;

    // Adds the children of node, walked before what was queued already.
    void Start(const DomNode& node, int levels);
    // The next node to show; false when none is left.
    bool Next(DomNode& node);
    // Drops the work of parents that are done; true when nothing is left.
    bool AtEnd();
    // False once the node the walk started from has left the document.
    bool InDocument() const;
    void Clear() { m_frames.clear(); }

private:
    struct Frame
    {
        DomNode parent;
        DomNode last; // the child given last; null before the first
        int levels;
    };
    static DomNode Following(const Frame& frame);

    std::vector<Frame> m_frames;
};
