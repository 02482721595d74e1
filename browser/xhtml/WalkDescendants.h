#pragma once

#include "platform/xml/DomNode.h"

#include <vector>

// How a walk goes on after the node it has just visited.
enum class WalkStep {
    Descend, // into the node's children first
    Skip,    // on to the next node, leaving the children out
    Stop,
};

// Visits the descendants of the root in document order without recursion:
// pages nest deeper than the stack allows. The visitor receives each node and
// the node the walk goes on with (its next sibling), which it changes when it
// removes, unwraps or replaces the node.
template <class Visit>
void WalkDescendants(const qrx::xml::DomNode& root, Visit&& visit)
{
    std::vector<qrx::xml::DomNode> pending;
    qrx::xml::DomNode next = root.firstChild();
    while (true) {
        while (next.isNull()) {
            if (pending.empty())
                return;
            next = pending.back();
            pending.pop_back();
        }
        const qrx::xml::DomNode node = next;
        next = node.nextSibling();
        const WalkStep step = visit(node, next);
        if (step == WalkStep::Stop)
            return;
        if (step == WalkStep::Descend && node.hasChildNodes()) {
            pending.push_back(next);
            next = node.firstChild();
        }
    }
}
