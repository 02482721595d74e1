/*
 * Reads an attribute's name, value and owner straight from its node, the owner being the node's
 * parent; writes go through setNodeValue.
 */
#include "platform/xml/DomAttribute.h"

#include "platform/xml/DomElement.h"
#include "platform/xml/NodeImpl.h"

namespace qrx::xml {

using namespace detail;

QString DomAttribute::name() const
{
    return checked()->name->qname;
}
QString DomAttribute::value() const
{
    return checked()->value;
}
void DomAttribute::setValue(const QString& value)
{
    setNodeValue(value);
}
DomElement DomAttribute::ownerElement() const
{
    return DomElement(checked()->parent);
}

} // namespace qrx::xml
