/*
 * Reads an entity's identifiers and notation name; the casts are unchecked, so the handle must
 * wrap an entity node.
 */
#include "platform/xml/DomEntity.h"

#include "platform/xml/NodeImpl.h"

namespace qrx::xml {

QString DomEntity::publicId() const
{
    return static_cast<detail::EntityImpl*>(checked())->publicId;
}
QString DomEntity::systemId() const
{
    return static_cast<detail::EntityImpl*>(checked())->systemId;
}
QString DomEntity::notationName() const
{
    return static_cast<detail::EntityImpl*>(checked())->notationName;
}

} // namespace qrx::xml
