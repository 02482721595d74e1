#pragma once

#include "platform/script/ScriptDomNode.h"

// An entity or a notation of the document type, as scripts see it; entities
// also have a notation name.
class ScriptDomEntity : public ScriptDomNode
{
    Q_OBJECT
    Q_PROPERTY(QJSValue publicId READ publicId)
    Q_PROPERTY(QJSValue systemId READ systemId)
    Q_PROPERTY(QString notationName READ notationName)

public:
    QJSValue publicId();
    QJSValue systemId();
    QString notationName();

private:
    friend class ScriptDomFactory;
    using ScriptDomNode::ScriptDomNode;
};
