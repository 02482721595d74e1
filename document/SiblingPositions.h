#pragma once

#include "platform/xml/DomDocument.h"

#include <QHash>
#include <QString>

// Positions of nodes among the preceding siblings that a location path step
// counts (elements of the same name, text and CDATA together, comments,
// processing instructions other than the declaration), for many lookups in a
// row. Each parent's children are walked once from where its last lookup
// stopped, so lookups in document order cost the siblings plus the lookups,
// where counting backwards from each node costs the square. The memory is
// dropped when the node's document changes.
class SiblingPositions
{
public:
    using DomNode = qrx::xml::DomNode;

    // 1-based. An element in no namespace counts the elements of its name in
    // no namespace; one in a namespace those of its local name there.
    // With `anyElement`, an element counts every element.
    int Position(const DomNode& node, bool anyElement = false);

private:
    struct Cursor
    {
        DomNode last;
        QHash<QString, int> counts;
    };
    static void Count(const DomNode& node, QHash<QString, int>& counts);
    static QString Key(const DomNode& node, bool anyElement);

    QHash<DomNode, Cursor> m_cursors;
    qrx::xml::DomDocument m_document;
    quint64 m_stamp = 0;
};
