/*
 * Reads and changes the text held as the node's value; length counts UTF-16 units, not characters.
 */
#include "platform/xml/DomCharacterData.h"

#include "platform/xml/NodeImpl.h"

namespace qrx::xml {

QString DomCharacterData::data() const
{
    return checked()->value;
}
void DomCharacterData::setData(const QString& data)
{
    setNodeValue(data);
}
int DomCharacterData::length() const
{
    return int(checked()->value.size());
}

} // namespace qrx::xml
