#pragma once

#include "platform/xml/DomNode.h"

#include <QList>

// Where a node stands below an ancestor, as child positions from the ancestor down, and the way
// back down the same positions: how a node is found again in a copy of the tree it was in.
class ChildPath
{
public:
    // The positions from `ancestor` (not counted) down to `node`; from the top of node's tree
    // when the ancestor is not above it.
    static QList<int> Of(const qrx::xml::DomNode& node, const qrx::xml::DomNode& ancestor);
    // The node the positions lead to below `from`; null when they leave the tree.
    static qrx::xml::DomNode Follow(const qrx::xml::DomNode& from, const QList<int>& path);
};
