#pragma once

#include "view/IdentityMap.h"

#include "platform/html/HtmlElement.h"
#include "platform/html/HtmlRef.h"
#include "platform/xml/DomNode.h"

// The map from the XML nodes of a view to the node DIVs that show them.
// Entries are keyed by the DOM's node identity, which is never reused in a
// run, so a stale entry can never answer for a new node that happens to take
// a freed node's place; each entry holds its XML node and its DIV alive.
class HtmlNodeFromXmlNode
{
public:
    using DomNode = qrx::xml::DomNode;
    using HtmlElement = qrx::html::HtmlElement;

    // Replaces an entry under the same key, which then moves to the end of
    // the insertion order. A null key node adds nothing.
    void Add(HtmlElement* item, const DomNode& key);
    // False for a null key or an absent one; item is then left as it was.
    bool TryGetItem(const DomNode& key, HtmlElement*& item) const;
    // Null when absent.
    HtmlElement* Item(const DomNode& key) const;
    void Remove(const DomNode& key);
    int Count() const { return m_map.Count(); }
    // The items in insertion order.
    QList<HtmlElement*> NewEnum() const;

private:
    IdentityMap<DomNode, qrx::html::HtmlRef<HtmlElement>> m_map;
};
