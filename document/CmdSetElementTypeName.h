#pragma once

#include "document/CommandBase.h"

#include "platform/xml/DomElement.h"

#include <QString>

// Gives an element a new qualified name. The DOM cannot rename a node, so the
// first run builds a new element under the new name in the namespace that the
// name has in scope, moves the children across and swaps it in. Undo and redo
// move the same children back and forth and swap the two elements; a run that
// fails part-way is undone whole, so the children never end up outside the
// document.
class CmdSetElementTypeName : public CommandBase
{
public:
    using DomElement = qrx::xml::DomElement;

    // The element to rename. After the first run it keeps referring to the old
    // element, which is then out of the tree and without children.
    DomElement ElementNode;
    // The new qualified name, checked as a name by the caller.
    QString XMLDOMNodeName;

    bool Execute() override;
    bool Undo() override;
    QString GetDescription() const override { return QStringLiteral("Set Node Name"); }

    // The element built by the first run (null before it).
    DomElement NewElement() const { return m_newElement; }

private:
    bool Swap(const DomElement& from, const DomElement& to);

    bool m_hasRun = false;
    DomElement m_newElement;
    QString m_oldName;
};
