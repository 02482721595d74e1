/*
 * Answers script reads from one of two sources: a null m_parent selects the stored nodes,
 * otherwise the factory looks up the parent's children anew at each call.
 */
#include "platform/script/ScriptDomNodeList.h"

#include "platform/script/ScriptDomFactory.h"

using namespace qrx::xml;

ScriptDomNodeList::ScriptDomNodeList(DomNodeList nodes, ScriptDomFactory* factory)
    : m_nodes(std::move(nodes))
    , m_factory(factory)
{ }

ScriptDomNodeList::ScriptDomNodeList(DomNode parent, ScriptDomFactory* factory)
    : m_parent(std::move(parent))
    , m_factory(factory)
{ }

int ScriptDomNodeList::length()
{
    if (m_parent.isNull())
        return m_nodes.length();
    return m_factory ? m_factory->ChildCount(m_parent) : 0;
}

QJSValue ScriptDomNodeList::item(int index)
{
    if (!m_factory)
        return QJSValue(QJSValue::NullValue);
    return m_factory->Wrap(m_parent.isNull() ? m_nodes.item(index) : m_factory->ChildAt(m_parent, index));
}

QJSValue ScriptDomNodeList::nextNode()
{
    // The length is read again at each step, so children appended during a walk are still reached.
    if (m_next >= length())
        return QJSValue(QJSValue::NullValue);
    return item(m_next++);
}
