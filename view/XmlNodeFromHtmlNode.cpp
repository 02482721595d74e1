/*
 * Leads from page nodes to XML nodes through a map keyed by identity, with null keys turned away
 * before identity() is called on them.
 */
#include "view/XmlNodeFromHtmlNode.h"

void XmlNodeFromHtmlNode::Add(const DomNode& item, HtmlNode* key)
{
    if (key)
        m_map.Add(key->identity(), key, item);
}

bool XmlNodeFromHtmlNode::TryGetItem(const HtmlNode* key, DomNode& item) const
{
    if (!key)
        return false;
    const DomNode* found = m_map.Find(key->identity());
    if (!found)
        return false;
    item = *found;
    return true;
}

XmlNodeFromHtmlNode::DomNode XmlNodeFromHtmlNode::Item(const HtmlNode* key) const
{
    // Starts as a null node and stays one when TryGetItem fails, so its result needs no check.
    DomNode item;
    TryGetItem(key, item);
    return item;
}

void XmlNodeFromHtmlNode::Remove(const HtmlNode* key)
{
    if (key)
        m_map.Remove(key->identity());
}

QList<XmlNodeFromHtmlNode::DomNode> XmlNodeFromHtmlNode::NewEnum() const
{
    return m_map.ItemsInOrder<DomNode>([](const DomNode& n) { return n; });
}
