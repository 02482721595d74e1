#pragma once

// The evaluator's view of the DOM layer's own tree (see eval.h for what a node model provides).
// Entity references are transparent, namespace declarations are namespace nodes rather than
// attributes, the XML declaration and the document type are left out, and a tree without a
// document or fragment at its top stands under a synthetic root.

#include "platform/xml/NodeImpl.h"
#include "platform/xml/xpath/eval.h"

#include <vector>

namespace qrx::xml::xpath {

struct XNode
{
    const detail::NodeImpl* p = nullptr;
    quint32 index = 0;  // attributes: position in the owner's list (a hint, checked before use)
    bool synth = false; // the synthetic root above the detached top node p

    explicit operator bool() const { return p != nullptr; }
    bool operator==(const XNode& o) const { return p == o.p && synth == o.synth; }
    bool operator!=(const XNode& o) const { return !(*this == o); }
};

class DomNodeModel
{
public:
    using Node = XNode;

    static XNode fromImpl(const detail::NodeImpl* n);

    NodeKind kind(XNode n) const;
    XNode parent(XNode n) const;
    XNode firstChild(XNode n) const;
    XNode lastChild(XNode n) const;
    XNode nextSibling(XNode n) const;
    XNode previousSibling(XNode n) const;
    XNode firstAttribute(XNode n) const;
    XNode nextAttribute(XNode n) const;
    void namespaces(XNode element, std::vector<XNode>& out) const;
    XNode root(XNode n) const;
    bool matchName(XNode n, const NodeTest& t) const;
    QString localName(XNode n) const;
    QString namespaceUri(XNode n) const;
    QString qualifiedName(XNode n) const;
    QString stringValue(XNode n) const;
    QString domNodeName(XNode n) const;
    int domNodeType(XNode n) const;
    QString domText(XNode n) const;
    QString domValue(XNode n) const;
    XNode elementById(XNode n, const QString& id) const;
    void sortUnique(std::vector<XNode>& v) const;

    // -1, 0, 1 as a comes before, is, or comes after b in document order
    int compare(XNode a, XNode b) const;

private:
    static bool isDeclaration(const detail::NodeImpl* n);
    static bool isNamespaceDecl(const detail::NodeImpl* n);
    static bool skipped(const detail::NodeImpl* n);
    static bool hasChildList(const detail::NodeImpl* n);
    static const detail::NodeImpl* forwardFrom(const detail::NodeImpl* c);
    static const detail::NodeImpl* backwardFrom(const detail::NodeImpl* c);
    static const detail::NodeImpl* nextUp(const detail::NodeImpl* c);
    static const detail::NodeImpl* prevUp(const detail::NodeImpl* c);
    static void appendText(const detail::NodeImpl* n, QString& out);
    XNode attributeAt(const detail::NodeImpl* owner, size_t from) const;
    void walkSorted(std::vector<XNode>& v) const;
};

} // namespace qrx::xml::xpath
