#pragma once

#include "document/CommandBase.h"

#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomElement.h"

#include <QStringList>

// Removes an attribute from an element. Removing a prefixed namespace
// declaration cannot be done in place: the first run rebuilds the element
// without it and swaps the rebuilt element in; undo and redo then swap the two
// elements back and forth. Otherwise the attribute is removed and set again.
class CmdRemoveAttribute : public CommandBase
{
public:
    using DomElement = qrx::xml::DomElement;
    using DomAttribute = qrx::xml::DomAttribute;

    // The element; after a rebuild, the rebuilt element that stands in the tree.
    DomElement ElementNode;
    DomAttribute OldAttribute;

    bool Execute() override;
    bool Undo() override;
    QString GetDescription() const override { return QStringLiteral("Remove Attribute"); }

    // Whether the first run removed the attribute from the element itself.
    bool RemovedInPlace() const { return m_inPlace; }

private:
    bool m_hasRun = false;
    bool m_inPlace = false;
    DomElement m_otherElement; // after a rebuild: the element it replaced
    QStringList m_order;       // the attribute order before the removal
};
