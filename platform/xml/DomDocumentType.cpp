/*
 * Answers from the fields of the doctype node; entities and notations come as maps built on this
 * handle and told apart by kind.
 */
#include "platform/xml/DomDocumentType.h"

#include "platform/xml/DomNamedNodeMap.h"
#include "platform/xml/NodeImpl.h"

namespace qrx::xml {

QString DomDocumentType::name() const
{
    return checked()->name->qname;
}
QString DomDocumentType::publicId() const
{
    // The cast is unchecked, so the handle must wrap a DocumentType node.
    return static_cast<detail::DoctypeImpl*>(checked())->publicId;
}
QString DomDocumentType::systemId() const
{
    return static_cast<detail::DoctypeImpl*>(checked())->systemId;
}
DomNamedNodeMap DomDocumentType::entities() const
{
    checked();
    return DomNamedNodeMap(*this, DomNamedNodeMap::Kind::Entities);
}
DomNamedNodeMap DomDocumentType::notations() const
{
    checked();
    return DomNamedNodeMap(*this, DomNamedNodeMap::Kind::Notations);
}

} // namespace qrx::xml
