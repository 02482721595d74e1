/*
 * Counts the earlier siblings at each level on the way up, and walks the same positions down
 * again: the path 1, 0 leads to the first child of the second child, an empty path to the starting
 * node itself.
 */
#include "document/ChildPath.h"

using qrx::xml::DomNode;

QList<int> ChildPath::Of(const DomNode& node, const DomNode& ancestor)
{
    QList<int> path;
    for (DomNode n = node; !n.isNull() && n != ancestor && !n.parentNode().isNull(); n = n.parentNode()) {
        int index = 0;
        for (DomNode p = n.previousSibling(); !p.isNull(); p = p.previousSibling())
            ++index;
        path.prepend(index);
    }
    return path;
}

DomNode ChildPath::Follow(const DomNode& from, const QList<int>& path)
{
    DomNode n = from;
    for (const int index : path) {
        if (n.isNull())
            return DomNode();
        n = n.firstChild();
        for (int i = 0; i < index && !n.isNull(); ++i)
            n = n.nextSibling();
    }
    return n;
}
