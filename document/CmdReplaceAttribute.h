#pragma once

#include "document/CommandBase.h"

#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomElement.h"

#include <QStringList>

// Puts a new attribute node in the place of an existing one, also under
// another name. In place when the element allows it; a namespace declaration
// (or a change the element refuses) rebuilds the element, and undo and redo
// then swap the two elements.
class CmdReplaceAttribute : public CommandBase
{
public:
    using DomElement = qrx::xml::DomElement;
    using DomAttribute = qrx::xml::DomAttribute;

    // The element; after a rebuild, the rebuilt element that stands in the tree.
    DomElement ElementNode;
    DomAttribute OldAttribute;
    DomAttribute NewAttribute;

    bool Execute() override;
    bool Undo() override;
    QString GetDescription() const override { return QStringLiteral("Replace Attribute"); }

    // The command ran and took the old attribute off the element in place.
    bool ReplacedInPlace() const { return m_hasRunCopy && m_oldRemovedInPlace; }

private:
    bool InPlace() const { return m_oldRemovedInPlace && m_newSetInPlace; }
    bool SwapInPlace(const DomAttribute& out, const DomAttribute& in, bool restoreOrder);

    bool m_hasRun = false;
    bool m_hasRunCopy = false;
    bool m_oldRemovedInPlace = false;
    bool m_newSetInPlace = false;
    DomElement m_otherElement;
    QStringList m_order; // the attribute order before the first run
};
