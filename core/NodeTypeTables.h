#pragma once

#include "platform/xml/DomNodeType.h"

#include <QString>

// Per DOM node type (1 to 12; 13 is the placeholder the document view shows
// for a run of hidden nodes; 0 is empty): the CSS class of the node's DIV, of
// its type-label SPAN and the label text; and which child node types may be
// inserted under which parent type. Compile-time constants; indexes outside
// the tables answer "" and false.
class NodeTypeTables
{
public:
    static constexpr int Placeholder = 13;

    static QString DivClass(int nodeType);
    static QString LabelClass(int nodeType);
    static QString TypeLabel(int nodeType);
    // Whether a node of childType may be inserted under a node of parentType.
    // At most one element under a document is a structure rule of its own,
    // not part of this table.
    static bool Allowed(qrx::xml::DomNodeType parentType, qrx::xml::DomNodeType childType);
};
