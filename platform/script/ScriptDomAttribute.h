/*
 * Lets scripts use an attribute through Qt properties: its name can only be read, while its value
 * can also be assigned.
 */
#pragma once

#include "platform/script/ScriptDomNode.h"

// An attribute as scripts see it.
class ScriptDomAttribute : public ScriptDomNode
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(QJSValue value READ value WRITE setValue)

public:
    QString name();
    QJSValue value();
    void setValue(const QJSValue& value);

private:
    friend class ScriptDomFactory;
    using ScriptDomNode::ScriptDomNode;
};
