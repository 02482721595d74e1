#pragma once

#include "view/IdentityMap.h"

#include "platform/html/HtmlNode.h"
#include "platform/html/HtmlRef.h"
#include "platform/xml/DomNode.h"

// The map from the node DIVs of a view back to the XML nodes they show.
// Keyed by the page model's node identity, never reused in a run; each entry
// holds its DIV and its XML node alive.
class XmlNodeFromHtmlNode
{
public:
    using DomNode = qrx::xml::DomNode;
    using HtmlNode = qrx::html::HtmlNode;

    // Replaces an entry under the same key, which then moves to the end of
    // the insertion order. A null key adds nothing.
    void Add(const DomNode& item, HtmlNode* key);
    // False for a null key or an absent one; item is then left as it was.
    bool TryGetItem(const HtmlNode* key, DomNode& item) const;
    // A null node when absent.
    DomNode Item(const HtmlNode* key) const;
    void Remove(const HtmlNode* key);
    int Count() const { return m_map.Count(); }
    // The items in insertion order.
    QList<DomNode> NewEnum() const;

private:
    IdentityMap<qrx::html::HtmlRef<HtmlNode>, DomNode> m_map;
};
