#pragma once

#include "platform/script/ScriptDomNode.h"

// A processing instruction (the XML declaration among them) as scripts see it.
class ScriptDomProcessingInstruction : public ScriptDomNode
{
    Q_OBJECT
    Q_PROPERTY(QString target READ target)
    Q_PROPERTY(QJSValue data READ data WRITE setData)

public:
    QString target();
    QJSValue data();
    void setData(const QJSValue& value);

private:
    friend class ScriptDomFactory;
    using ScriptDomNode::ScriptDomNode;
};
