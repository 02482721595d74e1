/*
 * Keeps two maps in step, XML node to HTML element and back, so that either side can be looked up
 * from the other. Links are dropped by walking either the XML tree or the HTML subtree of a block.
 * Both walks are loops, not recursion, so deep trees cost no stack, and they change only the maps,
 * not the trees.
 */
#include "view/NodeLinksOfXmlHtml.h"

#include "platform/html/HtmlElement.h"
#include "platform/xml/DomNamedNodeMap.h"

using qrx::xml::DomNodeType;

namespace {

// Node kinds whose children can be rendered (and so linked).
bool Descends(const qrx::xml::DomNode& n)
{
    switch (n.nodeType()) {
    case DomNodeType::Element:
    case DomNodeType::Entity:
    case DomNodeType::Document:
    case DomNodeType::DocumentFragment:
        return true;
    default:
        return false;
    }
}

} // namespace

void NodeLinksOfXmlHtml::Link(HtmlElement* html, const DomNode& xml)
{
    // The item comes first and its key second: this map is searched by XML node, the next by
    // element.
    m_xmlToHtml.Add(html, xml);
    m_htmlToXml.Add(xml, html);
}

void NodeLinksOfXmlHtml::UnlinkNode(const DomNode& node)
{
    HtmlElement* html = nullptr;
    if (!m_xmlToHtml.TryGetItem(node, html))
        return;
    if (node.nodeType() == DomNodeType::Element) {
        // Attributes are not child nodes, so the walk in UnlinkTree never meets them; their links
        // have to go with their element's.
        const qrx::xml::DomNamedNodeMap attributes = node.attributes();
        const int n = attributes.length();
        for (int i = 0; i < n; ++i) {
            const DomNode a = attributes.item(i);
            if (HtmlElement* ah = m_xmlToHtml.Item(a)) {
                m_htmlToXml.Remove(ah);
                m_xmlToHtml.Remove(a);
            }
        }
    }
    m_htmlToXml.Remove(html);
    m_xmlToHtml.Remove(node);
}

void NodeLinksOfXmlHtml::UnlinkTree(const DomNode& node, bool includeSelf)
{
    if (node.isNull())
        return;
    // Post-order over the descendants: each node after all of its children.
    if (Descends(node)) {
        DomNode cur = node.firstChild();
        while (!cur.isNull()) {
            if (Descends(cur) && cur.hasChildNodes()) {
                cur = cur.firstChild();
                continue;
            }
            // Climbs while there is no next sibling, unlinking each parent on the way: for a node
            // A with children B and C the order is B, C, A.
            for (;;) {
                UnlinkNode(cur);
                const DomNode next = cur.nextSibling();
                if (!next.isNull()) {
                    cur = next;
                    break;
                }
                cur = cur.parentNode();
                // Back at the start node the walk ends without unlinking it; includeSelf decides
                // that below.
                if (cur.isNull() || cur == node) {
                    cur = DomNode();
                    break;
                }
            }
        }
    }
    if (includeSelf)
        UnlinkNode(node);
}

void NodeLinksOfXmlHtml::UnlinkShown(HtmlElement* root)
{
    if (!root)
        return;
    // Pre-order over the elements of the subtree.
    HtmlNode* cur = root;
    while (cur) {
        if (cur->nodeType() == HtmlNode::ElementNode) {
            auto* e = static_cast<HtmlElement*>(cur);
            DomNode xml;
            if (m_htmlToXml.TryGetItem(e, xml)) {
                m_htmlToXml.Remove(e);
                // A node linked again since keeps its newer link.
                if (m_xmlToHtml.Item(xml) == e)
                    m_xmlToHtml.Remove(xml);
            }
            if (HtmlNode* first = cur->firstChild()) {
                cur = first;
                continue;
            }
        }
        // Stopping at the root keeps the walk from running on into the root's own siblings.
        while (cur && cur != root && !cur->nextSibling())
            cur = cur->parentNode();
        cur = cur && cur != root ? cur->nextSibling() : nullptr;
    }
}
