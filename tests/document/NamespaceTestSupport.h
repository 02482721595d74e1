#pragma once

#include "platform/xml/DomDocument.h"
#include "platform/xml/DomNamedNodeMap.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace nstest {

using namespace qrx::xml;

inline void Collect(const DomNode& node, QStringList& out)
{
    if (node.nodeType() == DomNodeType::Element) {
        out << node.baseName() + "{" + node.namespaceURI() + "}";
        QStringList attributeNames;
        const DomNamedNodeMap attributes = node.attributes();
        for (int i = 0; i < attributes.length(); ++i) {
            const DomNode a = attributes.item(i);
            if (a.namespaceURI() != "http://www.w3.org/2000/xmlns/")
                attributeNames << "@" + a.baseName() + "{" + a.namespaceURI() + "}";
        }
        attributeNames.sort(); // attribute order carries no meaning
        out << attributeNames;
    }
    for (DomNode c = node.firstChild(); !c.isNull(); c = c.nextSibling())
        Collect(c, out);
}

// Every element in document order as local{uri}, each followed by its
// ordinary attributes as @local{uri} in name order. Prefixes are left out: the serializer may choose a
// fresh one for an attribute whose prefix is taken.
inline QString Namespaces(const DomNode& node)
{
    QStringList out;
    Collect(node, out);
    return out.join(' ');
}

// The document's text parses again and gives every node the namespace it has
// in memory.
inline void ExpectSerialisedFaithfully(const DomDocument& dom)
{
    DomDocument reread = DomDocument::create();
    ASSERT_TRUE(reread.loadXML(dom.xml()))
        << dom.xml().toStdString() << " " << reread.parseError().reason.toStdString();
    EXPECT_EQ(Namespaces(reread).toStdString(), Namespaces(dom).toStdString()) << dom.xml().toStdString();
}

// The node as text with every element's attributes in name order, for
// comparisons in which attribute order carries no meaning.
inline QString Canonical(const DomNode& node)
{
    if (node.nodeType() != DomNodeType::Element && node.nodeType() != DomNodeType::Document)
        return node.xml();
    QString out;
    if (node.nodeType() == DomNodeType::Element) {
        QStringList attributes;
        const DomNamedNodeMap map = node.attributes();
        for (int i = 0; i < map.length(); ++i)
            attributes << map.item(i).nodeName() + "=\"" + map.item(i).nodeValue() + "\"";
        attributes.sort();
        out = "<" + node.nodeName() + (attributes.isEmpty() ? "" : " " + attributes.join(' ')) + ">";
    }
    for (DomNode c = node.firstChild(); !c.isNull(); c = c.nextSibling())
        out += Canonical(c);
    if (node.nodeType() == DomNodeType::Element)
        out += "</" + node.nodeName() + ">";
    return out;
}

} // namespace nstest
