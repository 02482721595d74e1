/*
 * A handle for an entity, adding its identifiers and notation name to the common node interface.
 */
#pragma once

#include "platform/xml/DomNode.h"

namespace qrx::xml {

class DomEntity : public DomNode
{
public:
    DomEntity() = default;
    explicit DomEntity(detail::NodeImpl* impl)
        : DomNode(impl)
    { }

    QString publicId() const;
    QString systemId() const;
    QString notationName() const;
};

} // namespace qrx::xml
