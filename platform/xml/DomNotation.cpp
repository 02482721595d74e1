/*
 * Reads a notation's identifiers after checked() has refused a null handle; the casts rely on
 * notation nodes being EntityImpl objects.
 */
#include "platform/xml/DomNotation.h"

#include "platform/xml/NodeImpl.h"

namespace qrx::xml {

QString DomNotation::publicId() const
{
    return static_cast<detail::EntityImpl*>(checked())->publicId;
}
QString DomNotation::systemId() const
{
    return static_cast<detail::EntityImpl*>(checked())->systemId;
}

} // namespace qrx::xml
