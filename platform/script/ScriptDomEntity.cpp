/*
 * Reads the identifiers of an entity or a notation for scripts; one class serves both, so the
 * getters look at the node type before converting the node.
 */
#include "platform/script/ScriptDomEntity.h"

#include "platform/xml/DomEntity.h"
#include "platform/xml/DomNotation.h"

using namespace qrx::xml;

namespace {

// An identifier the declaration does not give reads as null.
QJSValue Id(const QString& id)
{
    return id.isEmpty() ? QJSValue(QJSValue::NullValue) : QJSValue(id);
}

} // namespace

QJSValue ScriptDomEntity::publicId()
{
    // The factory gives this wrapper to these two node types alone, so whatever is not an entity
    // can be converted to a notation.
    return Try([&] {
        return Id(m_node.nodeType() == DomNodeType::Entity ? m_node.toEntity().publicId()
                                                           : m_node.toNotation().publicId());
    });
}

QJSValue ScriptDomEntity::systemId()
{
    return Try([&] {
        return Id(m_node.nodeType() == DomNodeType::Entity ? m_node.toEntity().systemId()
                                                           : m_node.toNotation().systemId());
    });
}

QString ScriptDomEntity::notationName()
{
    return Try([&] { return m_node.nodeType() == DomNodeType::Entity ? m_node.toEntity().notationName() : QString(); });
}
