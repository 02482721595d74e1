/*
 * Declares the script object for a DOM node map, read by index, by name or in sequence, with the
 * place of the sequence kept in m_next.
 */
#pragma once

#include "platform/xml/DomNamedNodeMap.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>

class ScriptDomFactory;

// An element's attributes (or a document type's entities or notations) as
// scripts see them: a live view.
class ScriptDomNamedNodeMap : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int length READ length)

public:
    int length();
    Q_INVOKABLE QJSValue item(int index);
    Q_INVOKABLE QJSValue getNamedItem(const QString& name);
    Q_INVOKABLE QJSValue setNamedItem(const QJSValue& node);
    Q_INVOKABLE QJSValue removeNamedItem(const QString& name);
    Q_INVOKABLE QJSValue nextNode();
    Q_INVOKABLE void reset() { m_next = 0; }

private:
    // Besides creating maps, the factory clears m_map and m_next when it takes one back for reuse.
    friend class ScriptDomFactory;
    ScriptDomNamedNodeMap(qrx::xml::DomNamedNodeMap map, ScriptDomFactory* factory);

    template <typename F>
    auto Try(F&& call) -> decltype(call());

    qrx::xml::DomNamedNodeMap m_map;
    int m_next = 0;
    // Becomes null when the factory is destroyed, so methods test it before use.
    QPointer<ScriptDomFactory> m_factory;
};
