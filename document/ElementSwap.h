#pragma once

#include "platform/xml/DomElement.h"

class TreeEdit;

// The undo and redo step of the commands that rebuild an element: one element
// takes the other's place in its parent, and the views hear of the
// replacement. A refusal is caught into the toolkit's last result.
class ElementSwap
{
public:
    // Puts `in` where `out` stands. False, with nothing changed, when `out`
    // has no parent or the DOM refuses.
    static bool SwapIn(TreeEdit& edit, const qrx::xml::DomElement& in, const qrx::xml::DomElement& out);
    // SwapIn as a whole run: committed when it worked, rolled back otherwise.
    static bool Run(TreeEdit& edit, const qrx::xml::DomElement& in, const qrx::xml::DomElement& out);
    // The first run rebuilt `original` as `rebuilt`, which now stands in its
    // place: tells the views, and keeps the two for undo and redo to swap
    // (`current` becomes the rebuilt element, `previous` the original).
    static void Rebuilt(TreeEdit& edit, const qrx::xml::DomElement& original, const qrx::xml::DomElement& rebuilt,
                        qrx::xml::DomElement& current, qrx::xml::DomElement& previous);
    // Moves every child of `from` to the end of `to`, in order, through the
    // edit so that a later failure of the run puts them back.
    static void MoveChildren(TreeEdit& edit, const qrx::xml::DomElement& from, const qrx::xml::DomElement& to);
};
