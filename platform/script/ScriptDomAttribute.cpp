/*
 * Each accessor treats the wrapped node as an attribute inside Try; an assigned script value is
 * stored as text, so 5 becomes "5".
 */
#include "platform/script/ScriptDomAttribute.h"

#include "platform/xml/DomAttribute.h"

using namespace qrx::xml;

QString ScriptDomAttribute::name()
{
    return Try([&] { return m_node.toAttribute().name(); });
}

QJSValue ScriptDomAttribute::value()
{
    return Try([&] { return QJSValue(m_node.toAttribute().value()); });
}

void ScriptDomAttribute::setValue(const QJSValue& value)
{
    Try([&] { m_node.toAttribute().setValue(value.toString()); });
}
