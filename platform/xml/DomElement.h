#pragma once

#include "platform/xml/DomNode.h"

namespace qrx::xml {

class DomElement : public DomNode
{
public:
    DomElement() = default;
    explicit DomElement(detail::NodeImpl* impl)
        : DomNode(impl)
    { }

    QString tagName() const;
    // The value of the attribute with this qualified name ("" when absent).
    QString getAttribute(const QString& name, bool* found = nullptr) const;
    void setAttribute(const QString& name, const QString& value);
    void removeAttribute(const QString& name);
    DomAttribute getAttributeNode(const QString& name) const; // finds DTD defaults too
    DomAttribute setAttributeNode(const DomAttribute& attr);  // the replaced one, or null
    DomAttribute removeAttributeNode(const DomAttribute& attr);
    DomNodeList getElementsByTagName(const QString& name) const; // "*" for all
};

} // namespace qrx::xml
