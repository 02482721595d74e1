#pragma once

#include "document/CommandBase.h"

#include <QString>

// Sets the value of one node: a text, CDATA section, comment, processing
// instruction or attribute. No done flag: every Execute applies the value
// again, reading the current value first so that undo restores it.
class CmdSetNodeValue : public CommandBase
{
public:
    // The inputs, set by the creator before execution.
    DomNode XmlNode;
    QString XmlNodeValue;

    // False, with nothing changed, for a node without a value, a node that is
    // neither an attribute nor in a tree, or a value the DOM refuses (its
    // reason in the toolkit's last result).
    bool Execute() override;
    bool Undo() override;
    QString GetDescription() const override { return QStringLiteral("Set Node Value"); }

private:
    bool Applicable() const;
    bool Apply(const QString& value);

    QString m_oldValue;
};
