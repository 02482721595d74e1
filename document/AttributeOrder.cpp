/*
 * Reorders attributes by removing each named one and setting it again, which moves it to the end.
 * PutBack sets a single attribute and leaves the order to Restore, which does nothing when the
 * order already fits. Both record in the edit how their change is taken back.
 */
#include "document/AttributeOrder.h"

#include "document/TreeEdit.h"
#include "document/XmlTools.h"

#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomNamedNodeMap.h"

using qrx::xml::DomAttribute;
using qrx::xml::DomElement;

void AttributeOrder::Apply(DomElement element, const QStringList& order)
{
    // With attributes x, b, a and the order a, b, moving a gives x, b, a and moving b gives x, a,
    // b. Names the element lacks and attributes that are not specified are skipped.
    for (const QString& name : order) {
        DomAttribute attribute = element.getAttributeNode(name);
        if (attribute.isNull() || !attribute.specified())
            continue;
        element.removeAttributeNode(attribute);
        try {
            element.setAttributeNode(attribute);
        } catch (const qrx::xml::DomError&) {
            // Never leave it off the element: back at the end, then report.
            element.setAttributeNode(attribute);
            throw;
        }
    }
}

QStringList AttributeOrder::Of(const DomElement& element)
{
    QStringList names;
    const qrx::xml::DomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.length(); ++i) {
        if (attributes.item(i).specified())
            names << attributes.item(i).nodeName();
    }
    return names;
}

bool AttributeOrder::PutBack(TreeEdit& edit, DomElement element, const DomAttribute& attribute,
                             const QStringList& order)
{
    if (!edit.Tools().SetAttributeNode(element, attribute))
        return false;
    edit.Record([element, attribute](Document*) mutable { element.removeAttributeNode(attribute); });
    try {
        Restore(edit, element, order);
    } catch (const qrx::xml::DomError& e) {
        edit.Tools().RecordDomError(e);
        return false;
    }
    edit.NotifyAttributeSet(attribute, element);
    return true;
}

void AttributeOrder::Restore(TreeEdit& edit, DomElement element, const QStringList& order)
{
    if (Of(element) == order)
        return;
    const QStringList previous = Of(element);
    // Recorded before the change, because Apply can throw after moving only some of the
    // attributes.
    edit.Record([element, previous](Document*) { Apply(element, previous); });
    Apply(element, order);
}
