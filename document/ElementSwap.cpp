/*
 * Exchanges two elements under one parent through a TreeEdit, changing the tree first and telling
 * the views only once that has worked; undo and redo are the same swap with the arguments
 * reversed.
 */
#include "document/ElementSwap.h"

#include "document/TreeEdit.h"
#include "document/XmlTools.h"

using qrx::xml::DomElement;
using qrx::xml::DomError;
using qrx::xml::DomNode;

bool ElementSwap::SwapIn(TreeEdit& edit, const DomElement& in, const DomElement& out)
{
    // Read before the replacement: afterwards `out` has left the tree and could no longer name the
    // parent for the notification.
    const DomNode parent = out.parentNode();
    if (parent.isNull() || in.isNull()) {
        edit.Tools().RecordDomError(DomError(XmlTools::ErrorFail, QStringLiteral("The element is not in the tree.")));
        return false;
    }
    try {
        edit.ReplaceChild(parent, in, out);
    } catch (const DomError& e) {
        edit.Tools().RecordDomError(e);
        return false;
    }
    edit.NotifyNodeReplaced(out, in, parent, DomNode(), DomNode());
    return true;
}

bool ElementSwap::Run(TreeEdit& edit, const DomElement& in, const DomElement& out)
{
    return SwapIn(edit, in, out) ? edit.Commit() : edit.Fail();
}

void ElementSwap::Rebuilt(TreeEdit& edit, const DomElement& original, const DomElement& rebuilt, DomElement& current,
                          DomElement& previous)
{
    edit.NotifyNodeReplaced(original, rebuilt, rebuilt.parentNode(), DomNode(), DomNode());
    previous = original;
    current = rebuilt;
}

void ElementSwap::MoveChildren(TreeEdit& edit, const DomElement& from, const DomElement& to)
{
    DomNode child = from.firstChild();
    while (!child.isNull()) {
        // Read before the move: afterwards `child` is last in `to`, without a next sibling, and
        // the loop would stop after one node.
        const DomNode next = child.nextSibling();
        edit.InsertBefore(to, child, DomNode());
        child = next;
    }
}
