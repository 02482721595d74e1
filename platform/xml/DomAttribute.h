#pragma once

#include "platform/xml/DomNode.h"

namespace qrx::xml {

class DomAttribute : public DomNode
{
public:
    DomAttribute() = default;
    explicit DomAttribute(detail::NodeImpl* impl)
        : DomNode(impl)
    { }

    QString name() const;
    QString value() const;
    void setValue(const QString& value);
    DomElement ownerElement() const; // not part of the MSXML surface; for XPath's ".."
};

} // namespace qrx::xml
