#pragma once

#include "platform/xml/DomNode.h"

#include <QList>

namespace qrx::xml {

// A snapshot of nodes: later tree changes do not alter it.
class DomNodeList
{
public:
    DomNodeList() = default;
    explicit DomNodeList(QList<DomNode> nodes)
        : m_nodes(std::move(nodes))
    { }

    int length() const { return int(m_nodes.size()); }
    DomNode item(int index) const; // null outside 0..length-1
    const QList<DomNode>& nodes() const { return m_nodes; }
    QList<DomNode>::const_iterator begin() const { return m_nodes.cbegin(); }
    QList<DomNode>::const_iterator end() const { return m_nodes.cend(); }

private:
    QList<DomNode> m_nodes;
};

} // namespace qrx::xml
