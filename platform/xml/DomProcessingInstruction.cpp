/*
 * Maps the target to the node's name and the data to its value, so setData() gets the checks of
 * setNodeValue().
 */
#include "platform/xml/DomProcessingInstruction.h"

#include "platform/xml/NodeImpl.h"

namespace qrx::xml {

QString DomProcessingInstruction::target() const
{
    return checked()->name->qname;
}
QString DomProcessingInstruction::data() const
{
    return checked()->value;
}
void DomProcessingInstruction::setData(const QString& data)
{
    setNodeValue(data);
}

} // namespace qrx::xml
