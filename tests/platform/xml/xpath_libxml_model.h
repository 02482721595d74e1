/*
 * Lets the evaluator walk a libxml2 tree through the functions it expects of a node model.
 * Documents, elements and attributes are all handled as xmlNode pointers, which works because
 * their structs begin with the same fields. The functions hide what the XPath data model lacks,
 * such as DTD nodes and the text children of attributes. The model keeps no state and owns no
 * nodes, so the document must outlive the pointers.
 */
#pragma once

// A node model over libxml2's own tree, so the evaluator can be compared with libxml2's XPath on
// the very same nodes (identity, not just equal text).

#include "platform/xml/xpath/eval.h"

#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>

namespace qrx::xml::xpath::test {

struct LibxmlModel
{
    using Node = xmlNode*;

    static QString qs(const xmlChar* s) { return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString(); }

    // Document type nodes and entity references sit in libxml2's sibling lists, but XPath has no
    // such nodes. The two skip functions below step over them and return null at the end of the
    // list.
    static bool visible(const xmlNode* n)
    {
        switch (n->type) {
        case XML_ELEMENT_NODE:
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            return true;
        default:
            return false;
        }
    }
    static Node skipForward(xmlNode* n)
    {
        while (n && !visible(n))
            n = n->next;
        return n;
    }
    static Node skipBack(xmlNode* n)
    {
        while (n && !visible(n))
            n = n->prev;
        return n;
    }
    // An attribute holds its value in child text nodes in libxml2, but in XPath it has no
    // children, so it must be left out here.
    static bool hasChildren(const xmlNode* n) { return n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE; }

    NodeKind kind(Node n) const
    {
        switch (n->type) {
        case XML_DOCUMENT_NODE:
            return NodeKind::Root;
        case XML_ATTRIBUTE_NODE:
            return NodeKind::Attribute;
        case XML_TEXT_NODE:
            return NodeKind::Text;
        case XML_CDATA_SECTION_NODE:
            return NodeKind::CData;
        case XML_COMMENT_NODE:
            return NodeKind::Comment;
        case XML_PI_NODE:
            return NodeKind::PI;
        default:
            return NodeKind::Element;
        }
    }
    Node parent(Node n) const { return n->parent; }
    Node firstChild(Node n) const { return hasChildren(n) ? skipForward(n->children) : nullptr; }
    Node lastChild(Node n) const { return hasChildren(n) ? skipBack(n->last) : nullptr; }
    // For an attribute, next leads to the element's next attribute, which XPath does not count as
    // a sibling. nextAttribute() follows the same pointer on purpose.
    Node nextSibling(Node n) const { return n->type == XML_ATTRIBUTE_NODE ? nullptr : skipForward(n->next); }
    Node previousSibling(Node n) const { return n->type == XML_ATTRIBUTE_NODE ? nullptr : skipBack(n->prev); }
    // Only for elements, since the structs for documents and attributes have no properties field.
    // Namespace declarations are kept in a separate list and so do not appear as attributes.
    Node firstAttribute(Node n) const { return reinterpret_cast<Node>(n->properties); }
    Node nextAttribute(Node n) const { return n->next; }
    void namespaces(Node, std::vector<Node>&) const { }
    // Also works on the document node, whose doc field points to itself.
    Node root(Node n) const { return reinterpret_cast<Node>(n->doc); }
    bool matchName(Node n, const NodeTest& t) const { return qs(n->name) == t.local && namespaceUri(n) == t.uri; }
    QString localName(Node n) const
    {
        // The kind is checked first because libxml2 gives text and comment nodes names of its own,
        // such as "text", where XPath wants an empty name.
        const NodeKind k = kind(n);
        return k == NodeKind::Element || k == NodeKind::Attribute || k == NodeKind::PI ? qs(n->name) : QString();
    }
    QString namespaceUri(Node n) const
    {
        const NodeKind k = kind(n);
        // ns must be read only after the kind check: xmlAttr has it at the same place as xmlNode,
        // but xmlDoc does not.
        return (k == NodeKind::Element || k == NodeKind::Attribute) && n->ns ? qs(n->ns->href) : QString();
    }
    QString qualifiedName(Node n) const
    {
        const NodeKind k = kind(n);
        if ((k == NodeKind::Element || k == NodeKind::Attribute) && n->ns && n->ns->prefix)
            return qs(n->ns->prefix) + u':' + qs(n->name);
        return localName(n);
    }
    QString stringValue(Node n) const
    {
        xmlChar* c = xmlNodeGetContent(n);
        QString s = qs(c);
        // xmlNodeGetContent() returns a copy that the caller must release.
        xmlFree(c);
        return s;
    }
    QString domNodeName(Node n) const
    {
        switch (kind(n)) {
        case NodeKind::Root:
            return QStringLiteral("#document");
        case NodeKind::Text:
            return QStringLiteral("#text");
        case NodeKind::CData:
            return QStringLiteral("#cdata-section");
        case NodeKind::Comment:
            return QStringLiteral("#comment");
        default:
            return qualifiedName(n);
        }
    }
    // libxml2 numbers these node types as the DOM does, for example 1 for elements and 9 for
    // documents, so no table is needed.
    int domNodeType(Node n) const { return int(n->type); }
    QString domText(Node n) const { return stringValue(n); }
    QString domValue(Node n) const { return stringValue(n); }
    Node elementById(Node n, const QString& id) const
    {
        // The temporary UTF-8 buffer lives until the end of this statement, long enough for the
        // lookup. The result is the ID attribute, and its parent is the element wanted.
        xmlAttr* a = xmlGetID(n->doc, reinterpret_cast<const xmlChar*>(id.toUtf8().constData()));
        return a ? a->parent : nullptr;
    }
    void sortUnique(std::vector<Node>& v, StepCounter& steps) const
    {
        for (size_t i = 0; i < v.size(); ++i)
            steps.step();
        // xmlXPathCmpNodes() returns 1 when its first argument comes first in document order.
        // Equal pointers end up side by side, which std::unique needs to drop the duplicates.
        std::sort(v.begin(), v.end(), [](Node a, Node b) { return a != b && xmlXPathCmpNodes(a, b) == 1; });
        v.erase(std::unique(v.begin(), v.end()), v.end());
    }
};

} // namespace qrx::xml::xpath::test
