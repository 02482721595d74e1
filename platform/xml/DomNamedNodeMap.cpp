/*
 * Each call looks up the owner's own node array afresh, so a map keeps no copy and sees later
 * changes to the tree. Lookups scan that array in order. Changes are accepted only for attributes
 * with an owner set, and are passed on to the element's attribute methods.
 */
#include "platform/xml/DomNamedNodeMap.h"

#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomElement.h"
#include "platform/xml/NodeImpl.h"

namespace qrx::xml {

using namespace detail;

namespace {

// Null means that the owner has no such list, which the callers treat as an empty one. The type
// test must come before the cast, since the cast itself checks nothing.
const NodeArray* listOf(NodeImpl* owner, DomNamedNodeMap::Kind kind)
{
    if (!owner)
        return nullptr;
    switch (kind) {
    case DomNamedNodeMap::Kind::Attributes:
        return owner->type == DomNodeType::Element ? &asElement(owner)->attrs : nullptr;
    case DomNamedNodeMap::Kind::Entities:
        return owner->type == DomNodeType::DocumentType ? &static_cast<DoctypeImpl*>(owner)->entities : nullptr;
    case DomNamedNodeMap::Kind::Notations:
        return owner->type == DomNodeType::DocumentType ? &static_cast<DoctypeImpl*>(owner)->notations : nullptr;
    }
    return nullptr;
}

[[noreturn]] void readOnlyMap()
{
    throw DomError(hr::E_FAIL, QStringLiteral("This list is read-only and cannot be modified."));
}

} // namespace

int DomNamedNodeMap::length() const
{
    const auto* list = listOf(m_owner.impl(), m_kind);
    return list ? int(list->size()) : 0;
}

DomNode DomNamedNodeMap::item(int index) const
{
    const auto* list = listOf(m_owner.impl(), m_kind);
    // With 3 entries, 0 to 2 give a node, while -1 and 3 give a null handle.
    if (!list || index < 0 || index >= int(list->size()))
        return {};
    return DomNode((*list)[size_t(index)]);
}

DomNode DomNamedNodeMap::getNamedItem(const QString& name) const
{
    const auto* list = listOf(m_owner.impl(), m_kind);
    if (!list)
        return {};
    for (NodeImpl* n : *list) {
        // The whole qualified name is compared, case included: "a:id" is not found under "id".
        if (n->name->qname == name)
            return DomNode(n);
    }
    return {};
}

DomNode DomNamedNodeMap::setNamedItem(const DomNode& node)
{
    if (m_kind != Kind::Attributes || !m_owner)
        readOnlyMap();
    if (!node)
        throw DomError(hr::E_INVALIDARG, QStringLiteral("No node was given."));
    if (node.nodeType() != DomNodeType::Attribute)
        throw DomError(hr::E_FAIL, QStringLiteral("Only an attribute can be set as an attribute."));
    return m_owner.toElement().setAttributeNode(node.toAttribute());
}

DomNode DomNamedNodeMap::removeNamedItem(const QString& name)
{
    if (m_kind != Kind::Attributes || !m_owner)
        readOnlyMap();
    DomAttribute a = m_owner.toElement().getAttributeNode(name);
    // An absent name is no error; nothing is removed.
    if (!a)
        return {};
    return m_owner.toElement().removeAttributeNode(a);
}

} // namespace qrx::xml
