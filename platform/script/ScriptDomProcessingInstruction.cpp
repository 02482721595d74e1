/*
 * Forwards each access through Try to the wrapped node, converted anew each time; a value assigned
 * to data is stored as its string form, 5 as "5".
 */
#include "platform/script/ScriptDomProcessingInstruction.h"

#include "platform/xml/DomProcessingInstruction.h"

using namespace qrx::xml;

QString ScriptDomProcessingInstruction::target()
{
    return Try([&] { return m_node.toProcessingInstruction().target(); });
}

QJSValue ScriptDomProcessingInstruction::data()
{
    return Try([&] { return QJSValue(m_node.toProcessingInstruction().data()); });
}

void ScriptDomProcessingInstruction::setData(const QJSValue& value)
{
    Try([&] { m_node.toProcessingInstruction().setData(value.toString()); });
}
