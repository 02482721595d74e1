/*
 * Typed handle that gives a notation its two identifiers; DomNode::toNotation() checks the type.
 */
#pragma once

#include "platform/xml/DomNode.h"

namespace qrx::xml {

class DomNotation : public DomNode
{
public:
    DomNotation() = default;
    explicit DomNotation(detail::NodeImpl* impl)
        : DomNode(impl)
    { }

    QString publicId() const;
    QString systemId() const;
};

} // namespace qrx::xml
