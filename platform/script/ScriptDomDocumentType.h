/*
 * Offers scripts three properties without setters; each getter asks the wrapped node again
 * whenever the property is read, and nothing is stored here.
 */
#pragma once

#include "platform/script/ScriptDomNode.h"

// The document type as scripts see it (read-only).
class ScriptDomDocumentType : public ScriptDomNode
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(QJSValue entities READ entities)
    Q_PROPERTY(QJSValue notations READ notations)

public:
    QString name();
    QJSValue entities();
    QJSValue notations();

private:
    friend class ScriptDomFactory;
    using ScriptDomNode::ScriptDomNode;
};
