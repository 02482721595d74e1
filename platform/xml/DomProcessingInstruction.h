#pragma once

#include "platform/xml/DomNode.h"

namespace qrx::xml {

// A processing instruction; the XML declaration is one with the target "xml".
class DomProcessingInstruction : public DomNode
{
public:
    DomProcessingInstruction() = default;
    explicit DomProcessingInstruction(detail::NodeImpl* impl)
        : DomNode(impl)
    { }

    QString target() const;
    QString data() const;
    void setData(const QString& data);
};

} // namespace qrx::xml
