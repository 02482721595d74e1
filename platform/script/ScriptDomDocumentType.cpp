/*
 * Reads the name, entities and notations of the wrapped document type. The factory wraps the two
 * maps, and a script gets null in their place when the wrapper has no factory.
 */
#include "platform/script/ScriptDomDocumentType.h"

#include "platform/script/ScriptDomFactory.h"
#include "platform/xml/DomDocumentType.h"

using namespace qrx::xml;

QString ScriptDomDocumentType::name()
{
    return Try([&] { return m_node.toDocumentType().name(); });
}

QJSValue ScriptDomDocumentType::entities()
{
    return Try([&] {
        return m_factory ? m_factory->WrapMap(m_node.toDocumentType().entities()) : QJSValue(QJSValue::NullValue);
    });
}

QJSValue ScriptDomDocumentType::notations()
{
    return Try([&] {
        return m_factory ? m_factory->WrapMap(m_node.toDocumentType().notations()) : QJSValue(QJSValue::NullValue);
    });
}
