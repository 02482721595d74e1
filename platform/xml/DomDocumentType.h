#pragma once

#include "platform/xml/DomNode.h"

namespace qrx::xml {

// Read-only; no child nodes. xml() is the DOCTYPE as it was written.
class DomDocumentType : public DomNode
{
public:
    DomDocumentType() = default;
    explicit DomDocumentType(detail::NodeImpl* impl)
        : DomNode(impl)
    { }

    QString name() const;
    QString publicId() const;
    QString systemId() const;
    DomNamedNodeMap entities() const;
    DomNamedNodeMap notations() const;
};

} // namespace qrx::xml
