#pragma once

#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomElement.h"

#include <QStringList>

class TreeEdit;

// The order of an element's attributes. The DOM appends an attribute that is
// set again, so an undo that puts an attribute back restores the order the
// element had, and the document reads as it did.
class AttributeOrder
{
public:
    // The names of the element's specified attributes, in order.
    static QStringList Of(const qrx::xml::DomElement& element);
    // Puts the named attributes in the given order (those not named keep
    // their places in front). Recorded in the edit, so a failing run puts the
    // order back too. Throws DomError when the DOM refuses.
    static void Restore(TreeEdit& edit, qrx::xml::DomElement element, const QStringList& order);
    // Sets `attribute` on the element again, back in `order`, and tells the
    // views; all recorded in the edit. False, with the refusal in the
    // toolkit's last result, when the DOM refuses.
    static bool PutBack(TreeEdit& edit, qrx::xml::DomElement element, const qrx::xml::DomAttribute& attribute,
                        const QStringList& order);
    // The same as Restore, not recorded anywhere.
    static void Apply(qrx::xml::DomElement element, const QStringList& order);
};
