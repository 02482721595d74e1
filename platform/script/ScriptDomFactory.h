#pragma once

#include "platform/xml/DomNamedNodeMap.h"
#include "platform/xml/DomNode.h"
#include "platform/xml/DomNodeList.h"

#include <QHash>
#include <QJSValue>
#include <QObject>

class QJSEngine;
class ScriptDomNode;

namespace qrx::xml {
class DomError;
}

// Makes the objects through which scripts of one engine see DOM nodes.
//
// A node has at most one live wrapper per engine, so reaching the same node
// twice gives the same object. Wrappers hold their node (a node removed from
// its document stays usable) and belong to the engine: once a script no
// longer reaches one, garbage collection deletes it, and the node lives on
// for as long as the document or any other holder keeps it.
class ScriptDomFactory : public QObject
{
    Q_OBJECT
public:
    // A child of the engine, so that it outlives every wrapper the engine deletes.
    explicit ScriptDomFactory(QJSEngine* engine);
    ~ScriptDomFactory() override;

    QJSEngine* Engine() const { return m_engine; }

    // The node's wrapper; null for a null node.
    QJSValue Wrap(const qrx::xml::DomNode& node);
    // A list of nodes as scripts see it: fixed, or the live children of a node.
    QJSValue WrapList(const qrx::xml::DomNodeList& nodes);
    QJSValue WrapChildren(const qrx::xml::DomNode& parent);
    QJSValue WrapMap(const qrx::xml::DomNamedNodeMap& map);

    // The node a script value stands for; null when it is not a node wrapper.
    static qrx::xml::DomNode Unwrap(const QJSValue& value);

    // Raises a script exception with the DOM's description and code.
    void Throw(const qrx::xml::DomError& error);
    void Throw(const QString& description, qint32 number);

    // Wrappers alive now (they go some time after a collection).
    int WrapperCount() const { return int(m_wrappers.size()); }

private:
    friend class ScriptDomNode;
    void Forget(quint64 identity, const ScriptDomNode* wrapper);

    QJSEngine* m_engine;
    QHash<quint64, ScriptDomNode*> m_wrappers;
};
