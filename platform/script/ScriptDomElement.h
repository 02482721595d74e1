/*
 * Gives scripts the tag name and attribute access of an element, on top of the members each node
 * wrapper inherits from ScriptDomNode.
 */
#pragma once

#include "platform/script/ScriptDomNode.h"

// An element as scripts see it.
class ScriptDomElement : public ScriptDomNode
{
    Q_OBJECT
    Q_PROPERTY(QString tagName READ tagName)

public:
    QString tagName();

    // null when the element has no such attribute.
    Q_INVOKABLE QJSValue getAttribute(const QString& name);
    Q_INVOKABLE void setAttribute(const QString& name, const QJSValue& value);
    Q_INVOKABLE void removeAttribute(const QString& name);
    Q_INVOKABLE QJSValue getAttributeNode(const QString& name);
    Q_INVOKABLE QJSValue setAttributeNode(const QJSValue& attribute);
    Q_INVOKABLE QJSValue removeAttributeNode(const QJSValue& attribute);
    Q_INVOKABLE QJSValue getElementsByTagName(const QString& name);

private:
    // Inherited constructors keep the protected access they have in the base, so the factory needs
    // this friendship to create one.
    friend class ScriptDomFactory;
    using ScriptDomNode::ScriptDomNode;
};
