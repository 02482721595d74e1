#pragma once

#include "document/CommandBase.h"

#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomElement.h"

#include <QStringList>

// Adds a new attribute node to an element. A prefixed namespace declaration
// always rebuilds the element (its descendants follow the new scope); undo and
// redo then swap the two elements. An ordinary attribute is set and removed
// in place, and an attribute of the same name that it displaced comes back on
// undo.
class CmdSetAttribute : public CommandBase
{
public:
    using DomElement = qrx::xml::DomElement;
    using DomAttribute = qrx::xml::DomAttribute;

    // The element; after a rebuild, the rebuilt element that stands in the tree.
    DomElement ElementNode;
    // Made by the caller and not attached to any element.
    DomAttribute NewAttribute;

    bool Execute() override;
    bool Undo() override;
    QString GetDescription() const override { return QStringLiteral("Set Attribute"); }

    bool SetInPlace() const { return m_inPlace; }

private:
    bool m_hasRun = false;
    bool m_inPlace = false;
    DomElement m_otherElement;
    DomAttribute m_displaced; // the attribute of the same name that the set replaced
    QStringList m_order;      // the attribute order before an in-place set
};
