#pragma once

// A throwaway libxml2 copy of one of our trees, for libxml2's XPath and for libxslt.
// Every libxml2 node's `_private` points back at the node it copies. Entity references
// are spliced out (their expansions stand in their place), namespace declarations become
// nsDef entries, the XML declaration and the document type are left out.

#include <QHash>

#include <memory>

struct _xmlDoc;
struct _xmlNode;

namespace qrx::xml::detail {

struct NodeImpl;
struct DocImpl;

class Mirror
{
public:
    // The top of the tree holding `node`: its document, or the top of a detached tree
    // (which then stands under the mirror's synthetic document node).
    static NodeImpl* topOf(NodeImpl* node);

    // A fresh mirror of the tree whose top is `top`, with every node findable.
    explicit Mirror(NodeImpl* top);
    // The same where only `only` (or nothing, when null) needs to be found: a transform looks
    // up one node, and a map of them all costs more than the copying.
    Mirror(NodeImpl* top, const NodeImpl* only);
    ~Mirror();
    Mirror(const Mirror&) = delete;
    Mirror& operator=(const Mirror&) = delete;

    _xmlDoc* doc() const { return m_doc; }
    // Hands the libxml2 document over to the caller (the mirror no longer frees it).
    _xmlDoc* release();
    // The copy of `node`, or null (a node outside the tree, or an attribute outside it).
    _xmlNode* find(const NodeImpl* node) const;
    NodeImpl* top() const { return m_top; }
    quint64 stamp() const { return m_stamp; }
    // How deep its elements nest (1: the top's children are leaves).
    size_t depth() const { return m_depth; }

    // A cached mirror for the tree holding `node`, rebuilt when the document changed.
    static std::shared_ptr<Mirror> cachedFor(NodeImpl* node);

private:
    _xmlDoc* m_doc = nullptr;
    NodeImpl* m_top = nullptr;
    quint64 m_stamp = 0;
    QHash<const NodeImpl*, _xmlNode*> m_map;
    const NodeImpl* m_only = nullptr;
    _xmlNode* m_found = nullptr;
    bool m_mapAll = true;
    size_t m_depth = 0;

    void build();
    void fill();
};

struct MirrorCache
{
    std::shared_ptr<Mirror> mirror;
};

void freeMirror(DocImpl* doc);

} // namespace qrx::xml::detail
