#pragma once

#include "platform/html/HtmlEventHandlers.h"
#include "platform/html/HtmlRef.h"

#include <QString>

#include <memory>

namespace qrx::html {

class HtmlDocument;
class HtmlElement;
class HtmlNode;

// Live list of a node's children.
class HtmlNodeList
{
public:
    explicit HtmlNodeList(const HtmlNode* parent)
        : m_parent(parent)
    { }
    int length() const;
    HtmlNode* item(int index) const;

private:
    const HtmlNode* m_parent;
};

// A node of the page model: intrusive tree links (O(1) sibling steps), its own
// reference count, an identity that is never reused and the handle that names
// it in the page. A parent holds a reference on each child.
class HtmlNode
{
public:
    enum NodeType { ElementNode = 1, TextNode = 3 };

    HtmlNode(const HtmlNode&) = delete;
    HtmlNode& operator=(const HtmlNode&) = delete;

    virtual int nodeType() const = 0;
    virtual QString nodeName() const = 0;
    quint64 identity() const { return m_identity; }
    quint32 pageHandle() const { return m_handle; }
    HtmlDocument* ownerDocument() const { return m_doc; }

    HtmlNode* parentNode() const { return m_parent; }
    HtmlElement* parentElement() const;
    HtmlNode* firstChild() const { return m_first; }
    HtmlNode* lastChild() const { return m_last; }
    HtmlNode* nextSibling() const { return m_next; }
    HtmlNode* previousSibling() const { return m_prev; }
    HtmlNodeList childNodes() const { return HtmlNodeList(this); }
    bool hasChildNodes() const { return m_first != nullptr; }
    bool contains(const HtmlNode* other) const; // other is this node or below it
    // contains(), answered at once where the page's shape settles it.
    bool wouldContain(const HtmlNode* other) const;
    // Part of the page: the node is the body or below it. Kept as a flag by
    // insertions and removals, so asking costs nothing at any depth.
    bool isConnected() const { return m_connected && m_doc; }

    // Tree operations. Invalid requests (a node into its own subtree, a reference
    // that is not a child, children under a text node) change nothing and give null.
    HtmlNode* appendChild(HtmlRef<HtmlNode> child);
    HtmlNode* insertBefore(HtmlRef<HtmlNode> child, HtmlNode* ref); // ref null: append
    HtmlRef<HtmlNode> removeChild(HtmlNode* child);
    HtmlRef<HtmlNode> replaceChild(HtmlRef<HtmlNode> child, HtmlNode* old);
    // Takes a child out of the tree to be inserted again elsewhere, which the
    // page sees as one move of the nodes it has rather than a removal and a
    // build of them all. Until then the node stays connected and the page
    // keeps it aside, so changes to it still reach the page; removeNode() on
    // it, an insertion under a node off the page, or the next flush of the
    // journal removes it from the page. A child of a node off the page is
    // simply removed.
    HtmlRef<HtmlNode> liftChild(HtmlNode* child);
    // Lifted out by liftChild() and not set down yet.
    bool isLifted() const { return m_lifted; }
    // deep false keeps the children, in this node's place in the parent.
    HtmlRef<HtmlNode> removeNode(bool deep);
    virtual HtmlRef<HtmlNode> cloneNode(bool deep) const = 0;

    HtmlEventConnection attachEvent(HtmlEventType type, HtmlEventHandlers::Handler fn);
    bool detachEvent(HtmlEventConnection c);
    const HtmlEventHandlers& handlers() const;

    void addRef() { ++m_refs; }
    void releaseRef()
    {
        if (--m_refs == 0)
            delete this;
    }

protected:
    explicit HtmlNode(HtmlDocument* doc);
    virtual ~HtmlNode();
    // Appends a text-node or element child without validation or journal.
    void appendChildRaw(HtmlNode* child);
    // Drops every child. Children that lose their last reference go with
    // their subtrees, taken apart with a work list rather than one stack
    // frame per level, so a page of any depth can be emptied or destroyed.
    void removeAllChildren();

private:
    friend class HtmlDocument;
    void unlink(HtmlNode* child);

    // Marks a subtree as part of the page or not.
    static void setConnected(HtmlNode* root, bool connected);

    int m_refs = 0;
    bool m_connected = false;
    bool m_lifted = false;
    quint32 m_handle = 0;
    quint64 m_identity = 0;
    HtmlDocument* m_doc = nullptr;
    HtmlNode* m_parent = nullptr;
    HtmlNode* m_first = nullptr;
    HtmlNode* m_last = nullptr;
    HtmlNode* m_next = nullptr;
    HtmlNode* m_prev = nullptr;
    // Few nodes get handlers: allocated on the first attach.
    std::unique_ptr<HtmlEventHandlers> m_handlers;
};

} // namespace qrx::html
