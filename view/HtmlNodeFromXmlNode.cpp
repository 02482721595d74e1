/*
 * Links XML nodes to their DIVs by node identity; null keys are turned away before the identity is
 * used, and Item relies on TryGetItem leaving its null untouched on a miss.
 */
#include "view/HtmlNodeFromXmlNode.h"

void HtmlNodeFromXmlNode::Add(HtmlElement* item, const DomNode& key)
{
    if (!key.isNull())
        m_map.Add(key.identity(), key, item);
}

bool HtmlNodeFromXmlNode::TryGetItem(const DomNode& key, HtmlElement*& item) const
{
    if (key.isNull())
        return false;
    const auto* found = m_map.Find(key.identity());
    if (!found)
        return false;
    // A borrowed pointer: the entry's reference holds the DIV only until the entry is replaced or
    // removed.
    item = found->get();
    return true;
}

HtmlNodeFromXmlNode::HtmlElement* HtmlNodeFromXmlNode::Item(const DomNode& key) const
{
    HtmlElement* item = nullptr;
    TryGetItem(key, item);
    return item;
}

void HtmlNodeFromXmlNode::Remove(const DomNode& key)
{
    if (!key.isNull())
        m_map.Remove(key.identity());
}

QList<HtmlNodeFromXmlNode::HtmlElement*> HtmlNodeFromXmlNode::NewEnum() const
{
    return m_map.ItemsInOrder<HtmlElement*>([](const qrx::html::HtmlRef<HtmlElement>& e) { return e.get(); });
}
