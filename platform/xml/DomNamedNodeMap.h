#pragma once

#include "platform/xml/DomNode.h"

namespace qrx::xml {

// A live view of an element's attributes, or of a document type's entities or notations
// (those are read-only). An empty map for other nodes.
class DomNamedNodeMap
{
public:
    enum class Kind { Attributes, Entities, Notations };
    DomNamedNodeMap() = default;
    DomNamedNodeMap(DomNode owner, Kind kind)
        : m_owner(std::move(owner))
        , m_kind(kind)
    { }

    int length() const;
    DomNode item(int index) const;
    DomNode getNamedItem(const QString& name) const;
    DomNode setNamedItem(const DomNode& node);    // the replaced node, or null
    DomNode removeNamedItem(const QString& name); // the removed node, or null

private:
    DomNode m_owner;
    Kind m_kind = Kind::Attributes;
};

} // namespace qrx::xml
