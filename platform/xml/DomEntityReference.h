#pragma once

#include "platform/xml/DomNode.h"

namespace qrx::xml {

// Its children are a read-only copy of the entity's expansion (none when the entity is
// undeclared or was not loaded).
class DomEntityReference : public DomNode
{
public:
    DomEntityReference() = default;
    explicit DomEntityReference(detail::NodeImpl* impl)
        : DomNode(impl)
    { }
};

} // namespace qrx::xml
