#include "platform/script/ScriptDomNodeList.h"

#include "platform/script/ScriptDomFactory.h"
#include "platform/xml/DomDocument.h"

using namespace qrx::xml;

namespace {

quint64 StampOf(const DomNode& node)
{
    const DomDocument doc = node.nodeType() == DomNodeType::Document ? node.toDocument() : node.ownerDocument();
    return doc.isNull() ? 0 : doc.modificationStamp();
}

} // namespace

ScriptDomNodeList::ScriptDomNodeList(DomNodeList nodes, ScriptDomFactory* factory)
    : m_nodes(std::move(nodes)), m_factory(factory)
{
}

ScriptDomNodeList::ScriptDomNodeList(DomNode parent, ScriptDomFactory* factory)
    : m_parent(std::move(parent)), m_factory(factory)
{
    m_stamp = StampOf(m_parent);
    m_nodes = m_parent.childNodes();
}

void ScriptDomNodeList::Refresh()
{
    if (m_parent.isNull())
        return;
    const quint64 stamp = StampOf(m_parent);
    if (stamp != m_stamp) {
        m_stamp = stamp;
        m_nodes = m_parent.childNodes();
    }
}

int ScriptDomNodeList::length()
{
    Refresh();
    return m_nodes.length();
}

QJSValue ScriptDomNodeList::item(int index)
{
    Refresh();
    const DomNode n = m_nodes.item(index);
    return m_factory ? m_factory->Wrap(n) : QJSValue(QJSValue::NullValue);
}

QJSValue ScriptDomNodeList::nextNode()
{
    Refresh();
    if (m_next >= m_nodes.length())
        return QJSValue(QJSValue::NullValue);
    return item(m_next++);
}
