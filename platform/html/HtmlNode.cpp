/*
 * Keeps the page model as a tree of reference-counted nodes: links give a node its place, and the
 * parent's reference keeps a child alive. Requests to change the tree are checked before anything
 * is relinked, and the document hears of the change through its note calls. insertBefore and
 * removeChild do the linking work for appendChild, replaceChild and removeNode. removeChild and
 * liftChild hold an HtmlRef on the child throughout, since the parent's reference may be the last
 * one.
 */
#include "platform/html/HtmlNode.h"

#include "platform/html/HtmlDocument.h"
#include "platform/html/HtmlElement.h"

#include <vector>

namespace qrx::html {

int HtmlNodeList::length() const
{
    int n = 0;
    for (HtmlNode* c = m_parent ? m_parent->firstChild() : nullptr; c; c = c->nextSibling())
        ++n;
    return n;
}

HtmlNode* HtmlNodeList::item(int index) const
{
    if (index < 0 || !m_parent)
        return nullptr;
    HtmlNode* c = m_parent->firstChild();
    while (c && index-- > 0)
        c = c->nextSibling();
    return c;
}

HtmlNode::HtmlNode(HtmlDocument* doc)
    : m_doc(doc)
{
    // The derived part of the object does not exist yet, so registerNode must not call the pure
    // virtual nodeType() or nodeName() on it. Without a document the handle stays 0.
    m_identity = HtmlDocument::nextIdentity();
    if (m_doc)
        m_handle = m_doc->registerNode(this);
}

HtmlNode::~HtmlNode()
{
    removeAllChildren();
    if (m_doc)
        m_doc->unregisterNode(this);
}

void HtmlNode::removeAllChildren()
{
    // Nodes wait here unlinked, with a count of zero. A child that is still referenced elsewhere
    // is only unlinked and lives on as the root of its own subtree. This path makes no note calls
    // to the document.
    std::vector<HtmlNode*> dying;
    auto takeChildren = [&dying](HtmlNode* n) {
        while (HtmlNode* c = n->m_first) {
            n->unlink(c);
            if (--c->m_refs == 0)
                dying.push_back(c);
        }
    };
    takeChildren(this);
    while (!dying.empty()) {
        HtmlNode* n = dying.back();
        dying.pop_back();
        takeChildren(n);
        delete n; // childless now: its destructor does not descend
    }
}

void HtmlNode::setConnected(HtmlNode* root, bool connected)
{
    // Preorder walk without recursion: for a root with children A and B, where A holds a1, the
    // order is root, A, a1, B. The climb stops at root, so root's own siblings stay untouched.
    HtmlNode* n = root;
    while (n) {
        n->m_connected = connected;
        if (n->m_first) {
            n = n->m_first;
            continue;
        }
        while (n != root && !n->m_next)
            n = n->m_parent;
        n = n == root ? nullptr : n->m_next;
    }
}

HtmlElement* HtmlNode::parentElement() const
{
    return m_parent && m_parent->nodeType() == ElementNode ? static_cast<HtmlElement*>(m_parent) : nullptr;
}

bool HtmlNode::contains(const HtmlNode* other) const
{
    for (const HtmlNode* n = other; n; n = n->m_parent)
        if (n == this)
            return true;
    return false;
}

void HtmlNode::unlink(HtmlNode* c)
{
    (c->m_prev ? c->m_prev->m_next : m_first) = c->m_next;
    (c->m_next ? c->m_next->m_prev : m_last) = c->m_prev;
    c->m_prev = c->m_next = nullptr;
    c->m_parent = nullptr;
}

void HtmlNode::appendChildRaw(HtmlNode* c)
{
    c->addRef();
    c->m_parent = this;
    c->m_prev = m_last;
    (m_last ? m_last->m_next : m_first) = c;
    m_last = c;
}

HtmlNode* HtmlNode::appendChild(HtmlRef<HtmlNode> child)
{
    return insertBefore(std::move(child), nullptr);
}

bool HtmlNode::wouldContain(const HtmlNode* other) const
{
    // A node outside the page never holds one inside it: inserting a new
    // subtree into the page needs no walk up from a deep parent.
    if (this == other)
        return true;
    if (!m_first || (other->isConnected() && !isConnected()))
        return false;
    return contains(other);
}

HtmlNode* HtmlNode::insertBefore(HtmlRef<HtmlNode> child, HtmlNode* ref)
{
    if (!child || nodeType() != ElementNode || child->wouldContain(this) || child == ref)
        return nullptr;
    if (ref && ref->m_parent != this)
        return nullptr;
    if (child->m_doc != m_doc)
        return nullptr;
    // A node that stays on the page moves there as it is.
    if (child->m_parent && child->isConnected() && isConnected())
        child->m_parent->liftChild(child);
    else if (child->m_parent)
        child->m_parent->removeChild(child);
    HtmlNode* c = child.get();
    // The neighbour links are read only after the child has left its old place: moving A before B
    // in the list A, B finds B without a previous sibling. The added reference is the parent's
    // own.
    c->addRef();
    c->m_parent = this;
    if (ref) {
        c->m_prev = ref->m_prev;
        c->m_next = ref;
        (ref->m_prev ? ref->m_prev->m_next : m_first) = c;
        ref->m_prev = c;
    } else {
        c->m_prev = m_last;
        (m_last ? m_last->m_next : m_first) = c;
        m_last = c;
    }
    if (m_doc)
        m_doc->noteInserted(this, c);
    return c;
}

HtmlRef<HtmlNode> HtmlNode::removeChild(HtmlNode* child)
{
    if (!child || child->m_parent != this)
        return nullptr;
    HtmlRef<HtmlNode> keep(child);
    // noteRemoving runs while the child is still linked, noteRemoved after the unlink, so the
    // document can look at both states.
    if (m_doc)
        m_doc->noteRemoving(this, child);
    unlink(child);
    child->releaseRef();
    if (m_doc)
        m_doc->noteRemoved(this, child);
    return keep;
}

HtmlRef<HtmlNode> HtmlNode::liftChild(HtmlNode* child)
{
    if (!child || child->m_parent != this)
        return nullptr;
    if (!m_doc || !isConnected())
        return removeChild(child);
    HtmlRef<HtmlNode> keep(child);
    m_doc->noteLifting(child);
    unlink(child);
    child->releaseRef();
    child->m_lifted = true;
    m_doc->noteRemoved(this, child);
    return keep;
}

HtmlRef<HtmlNode> HtmlNode::replaceChild(HtmlRef<HtmlNode> child, HtmlNode* old)
{
    if (!child || !old || old->m_parent != this || child->wouldContain(this))
        return nullptr;
    if (child == old)
        return HtmlRef<HtmlNode>(old);
    HtmlRef<HtmlNode> keep(old);
    // The old node marks the place and goes only once the insertion has succeeded; a refusal
    // leaves it in the tree.
    if (!insertBefore(std::move(child), old))
        return nullptr;
    removeChild(old);
    return keep;
}

HtmlRef<HtmlNode> HtmlNode::removeNode(bool deep)
{
    HtmlRef<HtmlNode> keep(this);
    HtmlNode* parent = m_parent;
    if (!parent) {
        if (m_lifted && m_doc)
            m_doc->dropLifted(this);
        return keep;
    }
    if (!deep) {
        // Each pass moves the first child to just before this node, so children A and B keep their
        // order: A, this, then A, B, this.
        while (HtmlNode* c = m_first)
            parent->insertBefore(HtmlRef<HtmlNode>(c), this);
    }
    parent->removeChild(this);
    return keep;
}

HtmlEventConnection HtmlNode::attachEvent(HtmlEventType type, HtmlEventHandlers::Handler fn)
{
    if (!m_handlers)
        m_handlers = std::make_unique<HtmlEventHandlers>();
    return m_handlers->attach(type, std::move(fn));
}

bool HtmlNode::detachEvent(HtmlEventConnection c)
{
    return m_handlers && m_handlers->detach(c);
}

const HtmlEventHandlers& HtmlNode::handlers() const
{
    // One shared empty set spares callers a null test. A reference taken before the first attach
    // keeps naming this empty set.
    static const HtmlEventHandlers none;
    return m_handlers ? *m_handlers : none;
}

} // namespace qrx::html
