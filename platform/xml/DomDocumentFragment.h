#pragma once

#include "platform/xml/DomNode.h"

namespace qrx::xml {

// Inserting a fragment moves its children and leaves it empty and reusable.
class DomDocumentFragment : public DomNode
{
public:
    DomDocumentFragment() = default;
    explicit DomDocumentFragment(detail::NodeImpl* impl)
        : DomNode(impl)
    { }
};

} // namespace qrx::xml
