/*
 * Keeps the node tree the program works on and mirrors its changes to a page through a patch sink.
 * The note methods react to tree changes: they keep the id index, the active element and the
 * connected state in step and queue encoded operations, which flush() sends as one numbered JSON
 * batch. In the other direction, dispatchPageEvent() takes over the state the page reports, runs
 * the handlers from the target upwards and flushes what they changed. Handles name the nodes on
 * both sides. Questions to the page flush first, so that it answers for the current tree.
 */
#include "platform/html/HtmlDocument.h"

#include "platform/html/HtmlEvent.h"
#include "platform/html/HtmlPatch.h"
#include "platform/html/HtmlPatchSink.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

#include <atomic>

#include <malloc.h>

namespace qrx::html {

namespace {

// A page of this many nodes leaves hundreds of megabytes free in the heap
// when it goes (a view that revealed tens of thousands of rows), which the
// heap keeps for later unless asked to give it back.
constexpr quint32 kLargePage = 100000;

// Once, when the turn of the event loop that freed a large page is over:
// the rest of its view and its document usually go in the same turn.
void TrimHeapSoon()
{
    static std::atomic<bool> pending{false};
    // Without an application object there is no event loop to wait for, so the heap is trimmed at
    // once.
    if (!QCoreApplication::instance()) {
        malloc_trim(0);
        return;
    }
    // exchange() gives back the old value, so of several threads arriving together only one queues
    // the timer.
    if (pending.exchange(true))
        return;
    // The application's thread runs it, whichever thread freed the page.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        // Cleared before the trim, so that a large page freed meanwhile can queue another.
        pending = false;
        malloc_trim(0);
    });
}

} // namespace

// Raises m_suppress for the length of a scope. It is a count and not a flag, so the end of an
// inner scope does not end the outer one.
struct HtmlDocument::Suppress
{
    HtmlDocument* d;
    explicit Suppress(HtmlDocument* document)
        : d(document)
    {
        ++d->m_suppress;
    }
    ~Suppress() { --d->m_suppress; }
};

quint64 HtmlDocument::nextIdentity()
{
    // Shared by all documents of the process and atomic, so two documents made on different
    // threads still get different numbers.
    static std::atomic<quint64> next{1};
    return next++;
}

HtmlDocument::HtmlDocument()
{
    // m_body is a plain pointer, so the document takes its reference by hand and gives it back in
    // the destructor. The body has no parent to be connected through, hence the flag is set
    // directly.
    m_body = new HtmlElement(this, QStringLiteral("BODY"));
    m_body->addRef();
    m_body->m_connected = true;
    m_active = m_body;
}

HtmlDocument::~HtmlDocument()
{
    // The sink goes first, so that nothing done during the teardown queues an operation or asks
    // for a flush.
    m_sink = nullptr;
    for (const HtmlRef<HtmlNode>& n : std::as_const(m_liftedNodes))
        n->m_lifted = false;
    m_liftedNodes.clear();
    // Released before the handle table is walked, so the walk meets only the nodes that something
    // else still holds.
    m_body->releaseRef();
    // Nodes still referenced elsewhere outlive the document: cut them loose.
    for (const auto& chunk : m_handleChunks)
        if (chunk)
            for (HtmlNode* n : chunk->nodes)
                if (n) {
                    n->m_doc = nullptr;
                    n->m_connected = false;
                }
    // Handles are not reused, so m_nextHandle tells how many nodes the document has had over its
    // life, not how many are left.
    if (m_nextHandle > kLargePage)
        TrimHeapSoon();
}

HtmlRef<HtmlElement> HtmlDocument::createElement(const QString& tag)
{
    // The program passes upper-case names: share them instead of copying.
    bool plain = !tag.isEmpty();
    for (QChar c : tag)
        plain =
            plain
            && ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')));
    if (plain)
        return HtmlRef<HtmlElement>(new HtmlElement(this, tag));
    // Other spellings are brought to the plain form: " <div> " becomes "DIV", and so does "<div"
    // without its closing bracket. "<>" leaves nothing and gives null.
    QString t = tag.trimmed().toUpper();
    if (t.startsWith(QLatin1Char('<')))
        t = t.mid(1, t.size() - (t.endsWith(QLatin1Char('>')) ? 2 : 1)).trimmed();
    if (t.isEmpty())
        return nullptr;
    return HtmlRef<HtmlElement>(new HtmlElement(this, t));
}

QList<QPair<QString, QString>> HtmlDocument::classOnly(const QString& cls)
{
    auto it = m_classOnly.constFind(cls);
    // QList is implicitly shared, so every element that gets a copy of this entry uses the same
    // storage until one of them changes its list.
    if (it != m_classOnly.cend())
        return *it;
    QList<QPair<QString, QString>> list;
    list.reserve(1);
    list.append({QStringLiteral("class"), cls});
    // A page that sets many different classes shares only its first ones.
    constexpr qsizetype kMostShared = 64;
    if (m_classOnly.size() < kMostShared)
        m_classOnly.insert(cls, list);
    return list;
}

HtmlRef<HtmlText> HtmlDocument::createTextNode(const QString& data)
{
    return HtmlRef<HtmlText>(new HtmlText(this, data));
}

quint32 HtmlDocument::registerNode(HtmlNode* node)
{
    // The high bits of a handle choose the chunk and the low HandleChunkBits bits the slot in it.
    // If there were 10 such bits, handle 1030 would be slot 6 of chunk 1.
    const quint32 h = m_nextHandle++;
    const size_t c = h >> HandleChunkBits;
    if (c >= m_handleChunks.size())
        m_handleChunks.resize(c + 1);
    auto& chunk = m_handleChunks[c];
    if (!chunk)
        chunk = std::make_unique<HandleChunk>();
    chunk->nodes[h & ((1u << HandleChunkBits) - 1)] = node;
    ++chunk->live;
    return h;
}

HtmlNode* HtmlDocument::nodeByHandle(quint32 handle) const
{
    const size_t c = handle >> HandleChunkBits;
    // A handle the page still uses may belong to a node that is gone: its slot is null, or its
    // whole chunk has been freed. Callers must expect null.
    if (c >= m_handleChunks.size() || !m_handleChunks[c])
        return nullptr;
    return m_handleChunks[c]->nodes[handle & ((1u << HandleChunkBits) - 1)];
}

void HtmlDocument::unregisterNode(HtmlNode* node)
{
    const quint32 h = node->m_handle;
    const size_t c = h >> HandleChunkBits;
    if (c < m_handleChunks.size() && m_handleChunks[c]) {
        HtmlNode*& slot = m_handleChunks[c]->nodes[h & ((1u << HandleChunkBits) - 1)];
        if (slot == node) {
            slot = nullptr;
            // The chunk still being filled stays, the others go once empty.
            if (--m_handleChunks[c]->live == 0 && c != (m_nextHandle >> HandleChunkBits))
                m_handleChunks[c].reset();
        }
    }
    // m_active holds no reference, so it must not go on pointing at a node that is going away.
    if (m_active == node)
        m_active = m_body;
}

HtmlElement* HtmlDocument::getElementById(const QString& id) const
{
    const auto it = m_ids.constFind(id);
    if (it == m_ids.constEnd() || it->isEmpty())
        return nullptr;
    // The usual case needs no walk. With duplicates the list is in the order of indexing, which
    // need not be document order.
    if (it->size() == 1)
        return it->first();
    // Several: the first in document order.
    for (HtmlElement* e : m_body->getElementsByTagName(QStringLiteral("*")))
        if (it->contains(e))
            return e;
    // No holder was met below the body, so the one indexed first is the answer.
    return it->first();
}

HtmlElementList HtmlDocument::getElementsByName(const QString& name) const
{
    HtmlElementList out;
    for (HtmlElement* e : m_body->getElementsByTagName(QStringLiteral("*")))
        if (e->hasAttribute(QStringLiteral("name")) && e->name() == name)
            out.append(e);
    return out;
}

HtmlElement* HtmlDocument::activeElement() const
{
    // Code may make an element active that is not on the page; the body stands in for it until it
    // is connected.
    return m_active && m_active->isConnected() ? m_active : m_body;
}

void HtmlDocument::setActiveElementFromCode(HtmlElement* element)
{
    m_active = element ? element : m_body;
}

void HtmlDocument::indexSubtree(HtmlNode* root, bool add)
{
    auto visit = [&](HtmlNode* n) {
        if (n->nodeType() != HtmlNode::ElementNode)
            return;
        auto* e = static_cast<HtmlElement*>(n);
        if (!e->hasAttribute(QStringLiteral("id")))
            return;
        const QString id = e->id();
        if (add) {
            m_ids[id].append(e);
        } else {
            auto it = m_ids.find(id);
            if (it != m_ids.end()) {
                it->removeAll(e);
                // Empty lists are erased, so ids that have left the page do not pile up in the
                // index.
                if (it->isEmpty())
                    m_ids.erase(it);
            }
        }
    };
    // The walk below starts at the first child, so the root is visited on its own. It uses no
    // recursion, and climbing stops at the root so that the root's siblings stay out.
    visit(root);
    HtmlNode* n = root->firstChild();
    while (n) {
        visit(n);
        if (n->firstChild()) {
            n = n->firstChild();
            continue;
        }
        while (n && n != root && !n->nextSibling())
            n = n->parentNode();
        n = (n && n != root) ? n->nextSibling() : nullptr;
    }
}

void HtmlDocument::idChanged(HtmlElement* e, const QString& oldId, const QString& newId)
{
    auto it = m_ids.find(oldId);
    if (it != m_ids.end()) {
        it->removeAll(e);
        if (it->isEmpty())
            m_ids.erase(it);
    }
    // The attribute is asked and not newId, which tells an id that was removed from one set to an
    // empty string.
    if (e->hasAttribute(QStringLiteral("id")))
        m_ids[newId].append(e);
}

void HtmlDocument::noteInserted(HtmlNode* parent, HtmlNode* child)
{
    if (parent->nodeType() == HtmlNode::ElementNode && child->nodeType() == HtmlNode::ElementNode) {
        // An option that arrives in a select can change what is selected there. The select is not
        // told while its m_addingOptions is set.
        auto* c = static_cast<HtmlElement*>(child);
        if (c->is("OPTION")) {
            if (HtmlElement* sel = c->owningSelect(); sel && !sel->m_addingOptions)
                sel->optionInserted(c);
        }
    }
    if (child->m_lifted) {
        if (!parent->isConnected()) {
            dropLifted(child);
            return;
        }
        // Still connected and indexed: the page moves what it has.
        child->m_lifted = false;
        settleRadioGroups(child);
        // The child is already in its new place, so its next sibling is what the page must put it
        // in front of; 0 stands for no next sibling.
        const HtmlNode* next = child->nextSibling();
        if (isJournaling())
            addOp(HtmlPatch::move(parent->pageHandle(), next ? next->pageHandle() : 0u, child->pageHandle()));
        for (qsizetype i = 0; i < m_liftedNodes.size(); ++i) {
            if (m_liftedNodes[i].get() == child) {
                m_liftedNodes.removeAt(i);
                break;
            }
        }
        return;
    }
    if (!parent->isConnected())
        return;
    // Done before the insert is encoded, so the new nodes are connected and findable by id and
    // their radio groups are settled by then.
    HtmlNode::setConnected(child, true);
    indexSubtree(child, true);
    settleRadioGroups(child);
    if (isJournaling()) {
        const HtmlNode* next = child->nextSibling();
        const InsertPlace place{m_ops.size() - 1, parent->pageHandle(), next ? next->pageHandle() : 0u};
        // An insert joins the previous one only if that is still the last queued operation and has
        // the same parent and following sibling. Rows A and B appended in turn both have 0 as
        // before and share one operation; a row then put in front of A has A's handle there and
        // starts a new one. Anything queued in between prevents the join, which keeps the order of
        // changes.
        if (m_lastInsert.index >= 0 && m_lastInsert.index == place.index && m_lastInsert.parent == place.parent
            && m_lastInsert.before == place.before) {
            HtmlPatch::joinInsert(m_ops.last(), place.parent, place.before, child, &m_shapes);
        } else {
            addEncodedOp(HtmlPatch::encodeInsert(place.parent, place.before, child, &m_shapes));
            m_lastInsert = InsertPlace{m_ops.size() - 1, place.parent, place.before};
        }
    }
}

void HtmlDocument::settleRadioGroups(HtmlNode* root)
{
    // A checked radio button that comes onto the page unchecks the others of
    // its group there, as the page does.
    HtmlNode* n = root;
    while (n) {
        if (n->nodeType() == HtmlNode::ElementNode) {
            auto* e = static_cast<HtmlElement*>(n);
            if (e->m_checked && e->is("INPUT") && e->type() == QLatin1String("radio"))
                e->uncheckRadioGroup();
        }
        if (n->firstChild()) {
            n = n->firstChild();
            continue;
        }
        // Climbs to the nearest ancestor with a next sibling, but not past the root; reaching the
        // root ends the walk.
        while (n != root && !n->nextSibling())
            n = n->parentNode();
        n = n == root ? nullptr : n->nextSibling();
    }
}

void HtmlDocument::noteRemoving(HtmlNode* parent, HtmlNode* child)
{
    // Runs while the child is still in the tree. A parent off the page needs nothing, as its
    // children are neither indexed nor known to be connected.
    if (parent->isConnected())
        takeOffPage(child);
}

void HtmlDocument::takeOffPage(HtmlNode* child)
{
    indexSubtree(child, false);
    // Otherwise m_active would keep pointing into the subtree, which would get the focus back as
    // soon as it was inserted again.
    if (m_active && child->contains(m_active))
        m_active = m_body;
    if (isJournaling())
        addOp(HtmlPatch::remove(child->pageHandle()));
    HtmlNode::setConnected(child, false);
}

void HtmlDocument::noteLifting(HtmlNode* child)
{
    // The page takes it out of its tree, and the focus with it.
    if (m_active && child->contains(m_active))
        m_active = m_body;
    if (isJournaling())
        addOp(HtmlPatch::detach(child->pageHandle()));
    // The reference keeps the node alive between the two halves of a move. It stays connected and
    // indexed until noteInserted() sets it down or flush() drops it.
    m_liftedNodes.append(HtmlRef<HtmlNode>(child));
}

void HtmlDocument::dropLifted(HtmlNode* node)
{
    if (!node->m_lifted)
        return;
    node->m_lifted = false;
    // The list may hold the last reference, and takeOffPage() needs the node after its entry is
    // gone.
    HtmlRef<HtmlNode> keep(node);
    for (qsizetype i = 0; i < m_liftedNodes.size(); ++i) {
        if (m_liftedNodes[i].get() == node) {
            m_liftedNodes.removeAt(i);
            break;
        }
    }
    takeOffPage(node);
}

void HtmlDocument::noteRemoved(HtmlNode* parent, HtmlNode* child)
{
    if (parent->nodeType() != HtmlNode::ElementNode || child->nodeType() != HtmlNode::ElementNode)
        return;
    auto* p = static_cast<HtmlElement*>(parent);
    if (static_cast<HtmlElement*>(child)->is("OPTION")) {
        // An option may sit in a group inside the select, so the select is then one level further
        // up.
        if (p->is("OPTGROUP"))
            p = p->parentElement();
        if (p && p->is("SELECT"))
            p->resetSelectedness();
    }
}

void HtmlDocument::setPatchSink(HtmlPatchSink* sink)
{
    // Queued operations and known shapes were meant for the previous page. The tree as it stands
    // is not queued for the new sink; only later changes are.
    m_sink = sink;
    m_ops.clear();
    m_lateOps.clear();
    m_lastInsert = InsertPlace();
    m_shapes.clear();
}

void HtmlDocument::addOp(const QJsonArray& op, bool late)
{
    if (m_sink)
        addEncodedOp(HtmlPatch::encode(op), late);
}

void HtmlDocument::addEncodedOp(const QByteArray& op, bool late)
{
    if (!m_sink)
        return;
    // The sink is asked once per batch, when the first operation arrives. It has to keep that
    // request, because later operations do not repeat it.
    const bool first = m_ops.isEmpty() && m_lateOps.isEmpty();
    (late ? m_lateOps : m_ops).append(op);
    if (first)
        m_sink->scheduleFlush();
}

void HtmlDocument::flush()
{
    // What was lifted and not set down by now leaves the page.
    while (!m_liftedNodes.isEmpty())
        dropLifted(m_liftedNodes.last().get());
    // Tested after the lifted nodes are dropped, since dropping them can queue removals that
    // belong in this batch.
    if (!m_sink || (m_ops.isEmpty() && m_lateOps.isEmpty()))
        return;
    // Shapes before the rows that use them; focus, select and scroll requests
    // after the structure they refer to.
    const QList<QByteArray> shapes = m_shapes.takeDefinitions();
    const std::initializer_list<const QList<QByteArray>*> lists{&shapes, &m_ops, &m_lateOps};
    QByteArray json;
    // Two brackets, and a comma for each operation: operations of 10 and 20 bytes reserve 34, one
    // more than the 33 used, so the text is built without growing.
    qsizetype size = 2;
    for (const QList<QByteArray>* list : lists)
        for (const QByteArray& op : *list)
            size += op.size() + 1;
    json.reserve(size);
    json += '[';
    for (const QList<QByteArray>* list : lists) {
        for (const QByteArray& op : *list) {
            if (json.size() > 1)
                json += ',';
            json += op;
        }
    }
    json += ']';
    // The queues are emptied before the sink is called, so an operation added during applyPatch()
    // starts a new batch. m_lastInsert is reset with them, as its index would point into that new
    // batch.
    m_ops.clear();
    m_lateOps.clear();
    m_lastInsert = InsertPlace();
    const quint64 seq = ++m_flushSeq;
    m_sink->applyPatch(seq, json);
}

quint64 HtmlDocument::unappliedBatches() const
{
    const quint64 applied = m_sink ? m_sink->appliedSeq() : m_flushSeq;
    // The comparison guards the unsigned subtraction: a sink may report a number beyond the last
    // batch. With 7 batches sent and 5 applied the result is 2.
    return applied >= m_flushSeq ? 0 : m_flushSeq - applied;
}

void HtmlDocument::setPagePolicy(const HtmlPagePolicy& policy)
{
    m_policy = policy;
    // The policy is stored in any case but sent only if a sink is set, so the sink has to come
    // first.
    addOp(HtmlPatch::policy(policy.toJson()));
}

int HtmlDocument::layoutQuery(const HtmlElement* element, LayoutProperty property)
{
    if (!m_sink || !element->isConnected())
        return 0;
    // The page must have the queued changes before it measures, or the number would describe an
    // older tree.
    flush();
    ++m_waiting;
    const int value = m_sink->layoutQuery(element, property);
    --m_waiting;
    return value;
}

bool HtmlDocument::syncFromPage()
{
    if (!m_sink)
        return true;
    flush();
    // The user cannot type while a handler runs.
    if (m_dispatching > 0)
        return true;
    ++m_waiting;
    const bool answered = m_sink->pullState();
    --m_waiting;
    return answered;
}

void HtmlDocument::applyPageState(quint64 pageSeq, const QList<HtmlControlState>& state)
{
    Suppress quiet(this);
    for (const HtmlControlState& s : state) {
        HtmlNode* n = nodeByHandle(s.handle);
        if (!n || n->nodeType() != HtmlNode::ElementNode)
            continue;
        // If code set the control in batch 8 and the page reports from batch 7, the page's value
        // is older and must not overwrite the one set by code.
        auto* e = static_cast<HtmlElement*>(n);
        // Code changed the control in a batch the page had not applied yet.
        if (e->codeSeq() > pageSeq)
            continue;
        e->applyPageState(s.value, s.checked, s.selectedIndex);
    }
    // A late report with a smaller number must not move this back.
    m_appliedPageSeq = qMax(m_appliedPageSeq, pageSeq);
}

void HtmlDocument::applyPageView(quint32 activeElement, int scrollTop)
{
    // A handle of 0 leaves the active element as it is, and a negative scrollTop leaves the scroll
    // position.
    if (activeElement) {
        HtmlNode* a = nodeByHandle(activeElement);
        if (a && a->nodeType() == HtmlNode::ElementNode && a->isConnected())
            m_active = static_cast<HtmlElement*>(a);
    }
    if (scrollTop >= 0)
        m_body->extras().scrollTop = scrollTop;
}

bool HtmlDocument::runHandlers(HtmlEvent& ev, HtmlElement* target, bool windowTarget)
{
    // A handler may dispatch another event from inside this one, so the outer event is put back
    // afterwards.
    HtmlEvent* previous = m_window.m_event;
    m_window.m_event = &ev;
    if (windowTarget) {
        m_window.m_handlers.invoke(ev.eventType(), ev);
    } else {
        // Keep the path alive: a handler may remove nodes from the tree.
        QList<HtmlRef<HtmlNode>> path;
        for (HtmlNode* n = target; n; n = n->parentNode())
            path.append(HtmlRef<HtmlNode>(n));
        // The path was fixed before the first handler ran: an ancestor still gets the event even
        // if a handler has moved the target elsewhere.
        for (const HtmlRef<HtmlNode>& n : path) {
            n->handlers().invoke(ev.eventType(), ev);
            if (ev.cancelBubble())
                break;
        }
    }
    m_window.m_event = previous;
    return ev.returnValue();
}

bool HtmlDocument::dispatchPageEvent(const HtmlPageEvent& pe)
{
    // State and focus are taken over before any handler runs, so that handlers read what the user
    // sees. This happens even if the target turns out to be gone.
    applyPageState(pe.pageSeq, pe.state);
    applyPageView(pe.activeElement, pe.scrollTop);

    const bool windowTarget = pe.target == 0;
    HtmlNode* t = windowTarget ? nullptr : nodeByHandle(pe.target);
    if (t && t->nodeType() == HtmlNode::TextNode)
        t = t->parentNode();
    if (!windowTarget && (!t || !t->isConnected())) {
        // The target left the page before the event arrived.
        flush();
        return true;
    }
    // The reference keeps the target alive if a handler removes it; it is still used after the
    // handlers return.
    HtmlRef<HtmlElement> target(static_cast<HtmlElement*>(t));
    HtmlEvent ev(pe.type, windowTarget ? nullptr : target.get());
    ev.setKeys(pe.keyCode, pe.shift, pe.ctrl, pe.alt);
    ev.setMouse(pe.button, pe.x, pe.y);
    // The pointer enters the target on MouseOver and leaves it on MouseOut, so the related element
    // is the origin in one case and the destination in the other. It may be null.
    if (pe.type == HtmlEventType::MouseOver || pe.type == HtmlEventType::MouseOut) {
        HtmlNode* r = nodeByHandle(pe.related);
        if (r && r->nodeType() == HtmlNode::TextNode)
            r = r->parentNode();
        auto* related = static_cast<HtmlElement*>(r);
        if (pe.type == HtmlEventType::MouseOver)
            ev.setFromTo(related, target.get());
        else
            ev.setFromTo(target.get(), related);
    }
    bool result = true;
    {
        // While this count is above zero, syncFromPage() does not ask the page. The destructor
        // lowers it at the closing brace, before the flush below.
        struct Dispatching
        {
            int& depth;
            explicit Dispatching(int& d)
                : depth(d)
            {
                ++depth;
            }
            ~Dispatching() { --depth; }
        } dispatching(m_dispatching);
        result = runHandlers(ev, target.get(), windowTarget);
    }
#ifndef NDEBUG
    // Debug builds log a handler that cancelled an event which the policy does not prevent.
    if (!windowTarget && m_policy.kind() != HtmlPagePolicy::Kind::None && !result
        && !m_policy.prevents(pe.type, target->tagName(), pe.keyCode, pe.shift, pe.ctrl, pe.alt)) {
        qDebug() << "html: handler cancelled" << htmlEventTypeName(pe.type) << "on" << target->tagName()
                 << "but the page policy lets it happen";
    }
#endif
    flush();
    return result;
}

bool HtmlDocument::dispatchLocal(HtmlEventType type, HtmlElement* target)
{
    if (!target)
        return true;
    // Unlike a page event, this one takes over no page state and does not flush: changes made by
    // the handlers wait for the flush the sink has been asked for.
    HtmlRef<HtmlElement> keep(target);
    HtmlEvent ev(type, target);
    return runHandlers(ev, target, false);
}

} // namespace qrx::html
