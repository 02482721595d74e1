#pragma once

#include <libxml/tree.h>

namespace qrx::xml::detail {

// Links by hand: xmlAddChild merges adjacent text nodes and frees the one passed in, where a
// copy must keep every node as it came.
inline void linkLastChild(xmlNodePtr parent, xmlNodePtr child)
{
    child->parent = parent;
    child->doc = parent->doc;
    child->next = nullptr;
    if (!parent->children) {
        parent->children = parent->last = child;
        child->prev = nullptr;
    } else {
        child->prev = parent->last;
        parent->last->next = child;
        parent->last = child;
    }
}

} // namespace qrx::xml::detail
