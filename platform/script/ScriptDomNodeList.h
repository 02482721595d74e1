#pragma once

#include "platform/xml/DomNode.h"
#include "platform/xml/DomNodeList.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>

class ScriptDomFactory;

// A list of nodes as scripts see it: the result of a selection (fixed), or
// the children of a node (live: it follows changes to the tree). "nextNode"
// walks it from the start, or from where "reset" put it back.
class ScriptDomNodeList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int length READ length)

public:
    int length();
    // null outside 0 .. length - 1.
    Q_INVOKABLE QJSValue item(int index);
    Q_INVOKABLE QJSValue nextNode();
    Q_INVOKABLE void reset() { m_next = 0; }

private:
    friend class ScriptDomFactory;
    ScriptDomNodeList(qrx::xml::DomNodeList nodes, ScriptDomFactory* factory);
    ScriptDomNodeList(qrx::xml::DomNode parent, ScriptDomFactory* factory);

    qrx::xml::DomNodeList m_nodes;
    qrx::xml::DomNode m_parent; // set for the live list of its children
    int m_next = 0;
    QPointer<ScriptDomFactory> m_factory;
};
