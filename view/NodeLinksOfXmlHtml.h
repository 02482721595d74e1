#pragma once

#include "view/HtmlNodeFromXmlNode.h"
#include "view/XmlNodeFromHtmlNode.h"

// The two-way link of one view between the XML nodes it renders and their
// node DIVs; the only way from a node to its HTML and back. A full render
// starts a new one; rendering links, updates unlink.
class NodeLinksOfXmlHtml
{
public:
    using DomNode = qrx::xml::DomNode;
    using HtmlElement = qrx::html::HtmlElement;
    using HtmlNode = qrx::html::HtmlNode;

    // Adds the pair to both maps, replacing what either key had.
    void Link(HtmlElement* html, const DomNode& xml);
    // Drops the links of the node's rendered descendants and their attributes,
    // and of the node itself when includeSelf is set. The children of entity
    // references and the text of attributes are not descended into. Walks
    // with a work list, so a tree of any depth is fine.
    void UnlinkTree(const DomNode& node, bool includeSelf);
    // Drops the links of every linked element in an HTML subtree (the root
    // included): what goes off the page with it. Costs what the subtree
    // shows, whatever the size of the XML below it.
    void UnlinkShown(HtmlElement* root);

    HtmlElement* HtmlNodeOf(const DomNode& xml) const { return m_xmlToHtml.Item(xml); }
    DomNode XmlNodeOf(const HtmlNode* html) const { return m_htmlToXml.Item(html); }
    bool TryGetHtmlNode(const DomNode& xml, HtmlElement*& html) const { return m_xmlToHtml.TryGetItem(xml, html); }
    bool TryGetXmlNode(const HtmlNode* html, DomNode& xml) const { return m_htmlToXml.TryGetItem(html, xml); }

    const HtmlNodeFromXmlNode& XmlToHtml() const { return m_xmlToHtml; }
    const XmlNodeFromHtmlNode& HtmlToXml() const { return m_htmlToXml; }

private:
    void UnlinkNode(const DomNode& node);

    HtmlNodeFromXmlNode m_xmlToHtml;
    XmlNodeFromHtmlNode m_htmlToXml;
};
