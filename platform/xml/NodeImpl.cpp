#include "platform/xml/NodeImpl.h"

#include "platform/xml/DomError.h"
#include "platform/xml/DomFaultInjection.h"
#include "platform/xml/DomParseError.h"
#include "platform/xml/Mirror.h"

#include <QHash>

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace qrx::xml::detail {

namespace {

// A document may load on a worker thread while others are used on the UI thread: what every
// document shares (numbers, pools, side tables) is atomic or locked.
std::atomic<quint64> g_nextId = 0;
std::atomic<quint64> g_nextStamp = 0;
std::atomic<qint64> g_liveNodes = 0;
std::atomic<qint64> g_liveDocuments = 0;

[[noreturn]] void fail(const char* text)
{
    throw DomError(hr::E_FAIL, QString::fromLatin1(text));
}

bool isParentType(DomNodeType t)
{
    return t == DomNodeType::Element || t == DomNodeType::Document || t == DomNodeType::DocumentFragment;
}

bool isContentType(DomNodeType t)
{
    switch (t) {
    case DomNodeType::Element:
    case DomNodeType::Text:
    case DomNodeType::CDataSection:
    case DomNodeType::EntityReference:
    case DomNodeType::ProcessingInstruction:
    case DomNodeType::Comment:
        return true;
    default:
        return false;
    }
}

bool isDeclaration(const NodeImpl* n)
{
    return n && n->type == DomNodeType::ProcessingInstruction && n->name->qname == QLatin1String("xml");
}

// Elements and the small nodes come from pools of fixed-size blocks: a load makes millions
// of them, and the general heap spends more on their headers, and on sorting the blocks a freed
// tree gives back, than on the nodes themselves. Sanitizer builds use the general heap, so that
// every use of a freed node is still caught.
template <size_t Size>
class NodePool
{
    struct Free
    {
        Free* next;
    };

public:
    static void* allocate()
    {
#if defined(__SANITIZE_ADDRESS__)
        return ::operator new(Size);
#else
        const std::lock_guard lock(s_lock);
        ++s_lockTaken;
        if (s_free) {
            Free* f = s_free;
            s_free = f->next;
            ++s_live;
            return f;
        }
        if (s_left < Size)
            s_next = newChunk(&s_left);
        void* p = s_next;
        s_next += Size;
        s_left -= Size;
        ++s_live;
        return p;
#endif
    }

    static void release(void* p)
    {
#if defined(__SANITIZE_ADDRESS__)
        ::operator delete(p);
#else
        const std::lock_guard lock(s_lock);
        ++s_lockTaken;
        auto* f = static_cast<Free*>(p);
        f->next = s_free;
        s_free = f;
        if (--s_live < s_trimBelow && trim(false))
            malloc_trim(0);
#endif
    }

    // Blocks freed together, given back under one lock: freeing a tree node by node
    // would take the lock once per node.
    class Chain
    {
    public:
        void push(void* p)
        {
            auto* f = static_cast<Free*>(p);
            f->next = m_head;
            m_head = f;
            if (!m_tail)
                m_tail = f;
            ++m_count;
        }
        bool empty() const { return !m_head; }

    private:
        friend class NodePool;
        Free* m_head = nullptr;
        Free* m_tail = nullptr;
        size_t m_count = 0;
    };

    // True when blocks went back to the system: the heap is then worth trimming. A caller
    // that gives back every empty block itself afterwards asks for no trim here.
    static bool release(Chain& chain, bool mayTrim)
    {
        if (chain.empty())
            return false;
#if defined(__SANITIZE_ADDRESS__)
        (void)mayTrim; // every block goes straight back to the system: nothing to trim
        for (Free* f = chain.m_head; f;) {
            Free* next = f == chain.m_tail ? nullptr : f->next;
            ::operator delete(f);
            f = next;
        }
        chain = Chain();
        return false;
#else
        const std::lock_guard lock(s_lock);
        ++s_lockTaken;
        chain.m_tail->next = s_free;
        s_free = chain.m_head;
        s_live -= chain.m_count;
        chain = Chain();
        return mayTrim && s_live < s_trimBelow && trim(false);
#endif
    }

    static quint64 lockTaken()
    {
        const std::lock_guard lock(s_lock);
        return s_lockTaken;
    }

    // Gives back every huge block in which no node lives, the one being carved
    // included: once a large document has gone, nothing of its pool is kept. The
    // caller trims the heap once for all pools.
    static void releaseEmptyBlocks()
    {
#if !defined(__SANITIZE_ADDRESS__)
        const std::lock_guard lock(s_lock);
        trim(true);
#endif
    }

    static size_t hugeBytes()
    {
        const std::lock_guard lock(s_lock);
        return huge().size() * kHuge;
    }

private:
    static constexpr size_t kSmall = 256 * 1024;
    static constexpr size_t kHuge = 2 * 1024 * 1024;
    static constexpr size_t kBlocksPerHuge = kHuge / Size;
    // Below this many huge blocks a pool keeps what it has: small documents come and go.
    static constexpr size_t kKeptHuge = 8;

    // Small trees take small blocks. Once a pool has grown large, each block is one huge page
    // that the kernel is asked to back as such: building a large tree is mostly first touches
    // of fresh memory, one fault per 4 KB page otherwise. Huge blocks are mapped on their own,
    // so that trim can give them back.
    static char* newChunk(size_t* size)
    {
        constexpr int kSmallChunks = 16;
        if (s_chunks < kSmallChunks) {
            ++s_chunks;
            void* p = std::malloc(kSmall);
            if (!p)
                throw std::bad_alloc();
            *size = kSmall;
            return static_cast<char*>(p);
        }
        // Aligned on a huge page, which the kernel needs to back it with one: twice the size
        // is mapped and the slack on either side unmapped.
        void* mapped = mmap(nullptr, 2 * kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        char* raw = static_cast<char*>(mapped);
        char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(raw) + kHuge - 1) & ~(kHuge - 1));
        if (aligned > raw)
            munmap(raw, size_t(aligned - raw));
        if (raw + 2 * kHuge > aligned + kHuge)
            munmap(aligned + kHuge, size_t(raw + 2 * kHuge - (aligned + kHuge)));
        madvise(aligned, kHuge, MADV_HUGEPAGE); // a hint: without it the pages are ordinary ones
        huge().insert(aligned);
        s_current = aligned;
        if (huge().size() > kKeptHuge)
            s_trimBelow = std::max(s_trimBelow, huge().size() * kBlocksPerHuge / 4);
        *size = kHuge;
        return aligned;
    }

    // Most of the pool is free (a large document is going): every huge block none of whose
    // nodes lives goes back to the system; true when any did, and the heap is then worth
    // trimming of what the nodes' texts held. The next trim waits until the live count has halved again, so that a pool
    // whose survivors are spread over many blocks is not searched at every release. The block being carved goes too
    // when asked for and empty: its uncarved rest counts as free.
    static bool trim(bool includingCurrent)
    {
        // A freed tree lists its nodes in runs from one block: each run is looked up once.
        std::unordered_map<char*, size_t> freeIn;
        char* runBase = nullptr;
        size_t* runCount = nullptr;
        for (Free* f = s_free; f; f = f->next) {
            char* base = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(f) & ~(kHuge - 1));
            if (base != runBase) {
                runBase = base;
                runCount = (includingCurrent || base != s_current) && huge().count(base) ? &freeIn[base] : nullptr;
            }
            if (runCount)
                ++*runCount;
        }
        if (includingCurrent && s_current)
            freeIn[s_current] += s_left / Size;
        std::unordered_set<char*> empty;
        for (const auto& [base, count] : freeIn)
            if (count == kBlocksPerHuge)
                empty.insert(base);
        if (!empty.empty()) {
            Free** link = &s_free;
            runBase = nullptr;
            bool runEmpty = false;
            while (*link) {
                char* base = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(*link) & ~(kHuge - 1));
                if (base != runBase) {
                    runBase = base;
                    runEmpty = empty.count(base);
                }
                if (runEmpty)
                    *link = (*link)->next;
                else
                    link = &(*link)->next;
            }
            for (char* base : empty) {
                munmap(base, kHuge);
                huge().erase(base);
            }
            if (empty.count(s_current)) {
                s_current = s_next = nullptr;
                s_left = 0;
            }
        }
        s_trimBelow = huge().size() > kKeptHuge ? s_live / 2 : 0;
        return !empty.empty();
    }

    static inline std::mutex s_lock;
    static inline Free* s_free = nullptr;
    static inline char* s_next = nullptr;
    static inline size_t s_left = 0;
    static inline int s_chunks = 0;
    static inline size_t s_live = 0;
    static inline size_t s_trimBelow = 0;
    static inline char* s_current = nullptr; // the huge block being carved, never given back
    static inline quint64 s_lockTaken = 0;
    // Leaked: nodes may be freed after static destruction has begun.
    static std::unordered_set<char*>& huge()
    {
        static auto* blocks = new std::unordered_set<char*>;
        return *blocks;
    }
};

using SmallPool = NodePool<sizeof(NodeImpl)>;
using ElementPool = NodePool<sizeof(ElementImpl)>;

} // namespace

size_t pooledHugeBytes()
{
    return SmallPool::hugeBytes() + ElementPool::hugeBytes();
}

namespace {

// Guards the side tables below.
std::mutex& sideTableLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

// Identity numbers handed out so far, by node (leaked: nodes may be freed after static
// destruction has begun).
std::unordered_map<const NodeImpl*, quint64>& identities()
{
    static auto* table = new std::unordered_map<const NodeImpl*, quint64>;
    return *table;
}

// Attribute values as their files wrote them, by node (leaked, as above). A node-based map:
// a value handed out stays where it is while other threads insert.
std::unordered_map<const NodeImpl*, QString>& sourceTexts()
{
    static auto* table = new std::unordered_map<const NodeImpl*, QString>;
    return *table;
}

// Nodes freed together: each pool's blocks go back under one lock when the batch ends. A
// batch whose caller gives every empty block back afterwards (a large document's) leaves the
// trimming to it, which does it once for all pools.
class FreeBatch
{
public:
    explicit FreeBatch(bool callerTrims)
        : m_callerTrims(callerTrims)
    { }
    FreeBatch(const FreeBatch&) = delete;
    FreeBatch& operator=(const FreeBatch&) = delete;
    ~FreeBatch()
    {
        const bool small = SmallPool::release(m_small, !m_callerTrims);
        const bool elements = ElementPool::release(m_elements, !m_callerTrims);
        if (small || elements)
            malloc_trim(0);
        g_liveNodes -= m_count;
    }

    void free(NodeImpl* n)
    {
        if (n->flags & (FlagHasIdentity | FlagSourceText)) {
            const std::lock_guard lock(sideTableLock());
            if (n->flags & FlagHasIdentity)
                identities().erase(n);
            if (n->flags & FlagSourceText)
                sourceTexts().erase(n);
        }
        if (n != n->doc)
            --n->doc->nodes;
        ++m_count;
        switch (n->type) {
        case DomNodeType::Element:
            static_cast<ElementImpl*>(n)->~ElementImpl();
            m_elements.push(n);
            break;
        case DomNodeType::Entity:
        case DomNodeType::Notation:
            delete static_cast<EntityImpl*>(n);
            break;
        case DomNodeType::DocumentType:
            delete static_cast<DoctypeImpl*>(n);
            break;
        case DomNodeType::Document:
            delete static_cast<DocImpl*>(n);
            break;
        default:
            n->~NodeImpl();
            m_small.push(n);
            break;
        }
    }

private:
    SmallPool::Chain m_small;
    ElementPool::Chain m_elements;
    qint64 m_count = 0;
    bool m_callerTrims;
};

void freeOwned(NodeImpl* top, FreeBatch& batch);

// Frees one node and the lists it owns besides its children (attributes; a document
// type's entities and notations).
void freeWithOwnLists(NodeImpl* n, FreeBatch& batch)
{
    if (n->type == DomNodeType::Element) {
        for (NodeImpl* a : asElement(n)->attrs)
            freeOwned(a, batch);
    } else if (n->type == DomNodeType::DocumentType) {
        auto* dt = static_cast<DoctypeImpl*>(n);
        for (NodeImpl* e : dt->entities)
            freeOwned(e, batch);
        for (NodeImpl* e : dt->notations)
            freeOwned(e, batch);
    }
    batch.free(n);
}

// Frees top and everything it owns, none of which a handle holds: children before their
// parent, each node's links read before it goes. The walk follows the child lists down and
// the parent links back up, so it needs no work list however deep the tree, and it writes
// nothing to a node it is about to free.
void freeOwned(NodeImpl* top, FreeBatch& batch)
{
    NodeImpl* x = top;
    for (;;) {
        while (x->first)
            x = x->first;
        // x's children are gone (or it had none): free it, then go on with its next sibling's
        // subtree, or, after the last sibling, with the parent, whose children are all gone.
        for (;;) {
            const bool last = x == top;
            NodeImpl* next = last ? nullptr : x->next;
            NodeImpl* parent = x->parent;
            freeWithOwnLists(x, batch);
            if (last)
                return;
            if (next) {
                x = next;
                break;
            }
            x = parent;
        }
    }
}

// Calls f on every node owned by n (children, attributes, entities), n included.
// The walk follows the child lists down and the parent links back up: moving a
// large tree into another document allocates no work list.
template <class F>
void forEachOwned(NodeImpl* n, F&& f)
{
    NodeImpl* x = n;
    for (;;) {
        f(x);
        if (x->type == DomNodeType::Element) {
            // Attributes hold at most a short list of text and references.
            for (NodeImpl* a : asElement(x)->attrs)
                forEachOwned(a, f);
        } else if (x->type == DomNodeType::DocumentType) {
            auto* dt = static_cast<DoctypeImpl*>(x);
            for (NodeImpl* e : dt->entities)
                forEachOwned(e, f);
            for (NodeImpl* e : dt->notations)
                forEachOwned(e, f);
        }
        if (x->first) {
            x = x->first;
            continue;
        }
        while (x != n && !x->next)
            x = x->parent;
        if (x == n)
            return;
        x = x->next;
    }
}

} // namespace

DocImpl::DocImpl()
{
    type = DomNodeType::Document;
    doc = this;
    stamp = ++g_nextStamp;
    parseError = new DomParseError;
    ++g_liveDocuments;
}

DocImpl::~DocImpl()
{
    --g_liveDocuments;
    delete parseError;
    freeMirror(this);
}

quint64 nextStamp()
{
    return ++g_nextStamp;
}

NodeImpl* newNode(DocImpl* doc, DomNodeType type, const QualifiedName* name, QString value)
{
    DomFaultInjection::CheckAllocation();
    NodeImpl* n;
    switch (type) {
    case DomNodeType::Element:
        n = new (ElementPool::allocate()) ElementImpl;
        break;
    case DomNodeType::Entity:
    case DomNodeType::Notation:
        n = new EntityImpl;
        break;
    case DomNodeType::DocumentType:
        n = new DoctypeImpl;
        break;
    default:
        n = new (SmallPool::allocate()) NodeImpl;
        break;
    }
    ++g_liveNodes;
    ++doc->nodes;
    n->type = type;
    n->doc = doc;
    n->name = name;
    n->value = std::move(value);
    return n;
}

DocImpl* newDocument()
{
    ++g_liveNodes;
    return new DocImpl;
}

quint64 identityOf(NodeImpl* n)
{
    const std::lock_guard lock(sideTableLock());
    if (n->flags & FlagHasIdentity)
        return identities()[n];
    const quint64 id = ++g_nextId;
    identities()[n] = id;
    n->flags |= FlagHasIdentity;
    return id;
}

void setSourceText(NodeImpl* attr, QString text)
{
    const std::lock_guard lock(sideTableLock());
    sourceTexts()[attr] = std::move(text);
    attr->flags |= FlagSourceText;
}

const QString* sourceTextOf(const NodeImpl* attr)
{
    if (!(attr->flags & FlagSourceText))
        return nullptr;
    const std::lock_guard lock(sideTableLock());
    const auto it = sourceTexts().find(attr);
    return it == sourceTexts().end() ? nullptr : &it->second;
}

void dropSourceText(NodeImpl* attr)
{
    if (attr->flags & FlagSourceText) {
        const std::lock_guard lock(sideTableLock());
        sourceTexts().erase(attr);
        attr->flags &= ~FlagSourceText;
    }
}

qint64 liveNodeCount()
{
    return g_liveNodes;
}

qint64 liveDocumentCount()
{
    return g_liveDocuments;
}

void retain(NodeImpl* n)
{
    ++n->handles;
    ++n->doc->pins;
}

namespace {

// A document of at least this many nodes is large: its tree is freed on a thread of its
// own, and once it has gone the pools and the heap give their memory back to the system.
constexpr qint64 kLargeTree = 200000;

// What the heap keeps free at the top of each arena for the next large tree, as set at start-up
// with the rest of the library's settings (XmlGlobal).
constexpr int kKeptTrimThreshold = 128 * 1024 * 1024;
constexpr int kKeptTopPad = 16 * 1024 * 1024;

// Blocks left by threads that built trees, one in each arena they filled (see below).
std::mutex& arenaKeyLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}
std::vector<void*>& arenaKeys()
{
    static auto* keys = new std::vector<void*>;
    return *keys;
}
// Large enough that its free makes its arena consolidate and trim, small enough to come from it.
constexpr size_t kArenaKeyBytes = 128 * 1024;

// While a large tree is freed the heap gives back the free memory of every arena. malloc_trim
// gives back the main arena's top but only the holes of the others, and a worker's arena (a
// threaded load fills its own) gives back its top only when a large block of it is freed under
// a threshold its heaps can reach: they are never larger than 64 MB, the kept threshold is
// twice that. The tree's values are small, so the blocks its loading threads left are freed
// last. Scopes of two threads overlap: the last one out restores the threshold.
class GiveBackWhileFreeing
{
public:
    GiveBackWhileFreeing()
    {
        const std::lock_guard lock(s_lock);
        if (s_depth++ == 0) {
            mallopt(M_TRIM_THRESHOLD, 0);
            mallopt(M_TOP_PAD, 0);
        }
    }
    ~GiveBackWhileFreeing()
    {
        const std::lock_guard lock(s_lock);
        if (--s_depth == 0) {
            mallopt(M_TRIM_THRESHOLD, kKeptTrimThreshold);
            mallopt(M_TOP_PAD, kKeptTopPad);
        }
    }
    GiveBackWhileFreeing(const GiveBackWhileFreeing&) = delete;
    GiveBackWhileFreeing& operator=(const GiveBackWhileFreeing&) = delete;

private:
    static inline std::mutex s_lock;
    static inline int s_depth = 0;
};

void freeWholeTree(DocImpl* doc)
{
    const qint64 nodes = doc->nodes;
    if (nodes < kLargeTree) {
        FreeBatch batch(false);
        freeOwned(doc, batch);
        return;
    }
    // Once a large document is gone its memory goes back to the system, in every arena.
    const GiveBackWhileFreeing giveBack;
    {
        FreeBatch batch(true);
        freeOwned(doc, batch);
    }
    SmallPool::releaseEmptyBlocks();
    ElementPool::releaseEmptyBlocks();
    std::vector<void*> keys;
    {
        const std::lock_guard lock(arenaKeyLock());
        keys.swap(arenaKeys());
    }
    for (void* key : keys)
        std::free(key);
    malloc_trim(0);
}

// Frees large trees one after another on a thread of its own, so that whoever let go of
// one (a window closing its document) goes on at once. Leaked, as the pools are: it may
// still be freeing while the process ends, which then needs none of it.
class TreeReaper
{
public:
    static TreeReaper& instance()
    {
        static auto* reaper = new TreeReaper;
        return *reaper;
    }

    // False when no thread could be had: the caller frees the tree itself.
    bool take(DocImpl* doc)
    {
        const std::lock_guard lock(m_lock);
        if (!m_started) {
            try {
                std::thread([this] { run(); }).detach();
            } catch (const std::system_error&) {
                return false;
            }
            m_started = true;
        }
        m_queue.push_back(doc);
        ++m_pending;
        m_wake.notify_one();
        return true;
    }

    void await()
    {
        std::unique_lock lock(m_lock);
        m_idle.wait(lock, [this] { return m_pending == 0; });
    }

    quint64 freed()
    {
        const std::lock_guard lock(m_lock);
        return m_freed;
    }

private:
    void run()
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_queue.empty(); });
            DocImpl* doc = m_queue.front();
            m_queue.pop_front();
            lock.unlock();
            freeWholeTree(doc);
            lock.lock();
            ++m_freed;
            if (--m_pending == 0)
                m_idle.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<DocImpl*> m_queue;
    size_t m_pending = 0;
    quint64 m_freed = 0;
    bool m_started = false;
};

} // namespace

void leaveArenaKey()
{
    void* key = std::malloc(kArenaKeyBytes);
    if (!key)
        return; // the arena then keeps its free memory, as it did before
    const std::lock_guard lock(arenaKeyLock());
    // Threads reuse the arenas of those that ended: a few keys cover them all.
    constexpr size_t kKeptKeys = 16;
    if (arenaKeys().size() >= kKeptKeys) {
        std::free(arenaKeys().front());
        arenaKeys().erase(arenaKeys().begin());
    }
    arenaKeys().push_back(key);
}

void awaitFreedTrees()
{
    TreeReaper::instance().await();
}

quint64 treesFreedApart()
{
    return TreeReaper::instance().freed();
}

quint64 poolLockCount()
{
    return SmallPool::lockTaken() + ElementPool::lockTaken();
}

void release(NodeImpl* n)
{
    DocImpl* doc = n->doc;
    if (--n->handles == 0 && !n->parent && n != doc)
        destroyTree(n);
    if (--doc->pins == 0) {
        // Nothing outside holds the document or any of its nodes: the whole tree goes, with
        // no handle to look for in it.
        if (doc->nodes < kLargeTree || !TreeReaper::instance().take(doc))
            freeWholeTree(doc);
    }
}

void touch(NodeImpl* n)
{
    n->doc->stamp = ++g_nextStamp;
}

void destroyTree(NodeImpl* root)
{
    FreeBatch batch(false);
    std::vector<NodeImpl*> stack{root};
    while (!stack.empty()) {
        NodeImpl* n = stack.back();
        stack.pop_back();
        // Only a node that lives on (a handle holds it) is unlinked: the others are freed, and
        // writing to each of millions of them first would cost as much as the freeing.
        auto visit = [&](NodeImpl* c) {
            if (c->handles == 0)
                stack.push_back(c);
            else
                c->parent = c->around = c->next = nullptr;
        };
        for (NodeImpl* c = n->first; c;) {
            NodeImpl* next = c->next;
            visit(c);
            c = next;
        }
        n->first = nullptr;
        if (n->type == DomNodeType::Element) {
            for (NodeImpl* a : asElement(n)->attrs)
                visit(a);
            asElement(n)->attrs.clear();
        } else if (n->type == DomNodeType::DocumentType) {
            auto* dt = static_cast<DoctypeImpl*>(n);
            for (NodeImpl* e : dt->entities)
                visit(e);
            for (NodeImpl* e : dt->notations)
                visit(e);
            dt->entities.clear();
            dt->notations.clear();
        }
        batch.free(n);
    }
}

void unlinkChild(NodeImpl* c)
{
    NodeImpl* p = c->parent;
    NodeImpl* first = p->first;
    if (c == first) {
        p->first = c->next;
        if (c->next)
            c->next->around = c->around; // the new first child points at the last
    } else {
        c->around->next = c->next;
        if (c->next)
            c->next->around = c->around;
        else
            first->around = c->around; // c was the last child
    }
    c->parent = c->around = c->next = nullptr;
}

void detachAndMaybeFree(NodeImpl* c)
{
    unlinkChild(c);
    if (c->handles == 0)
        destroyTree(c);
}

void linkBefore(NodeImpl* parent, NodeImpl* child, NodeImpl* ref)
{
    child->parent = parent;
    if (!ref) {
        NodeImpl* first = parent->first;
        child->next = nullptr;
        if (first) {
            NodeImpl* last = first->around;
            last->next = child;
            child->around = last;
            first->around = child;
        } else {
            parent->first = child;
            child->around = child;
        }
    } else {
        child->next = ref;
        child->around = ref->around;
        if (ref == parent->first)
            parent->first = child;
        else
            ref->around->next = child;
        ref->around = child;
    }
}

void adopt(NodeImpl* n, DocImpl* to)
{
    DocImpl* from = n->doc;
    if (from == to)
        return;
    qint64 moved = 0;
    qint64 nodes = 0;
    forEachOwned(n, [&](NodeImpl* x) {
        x->doc = to;
        moved += x->handles;
        ++nodes;
        // Its entity references may name nothing in the other document.
        dropSourceText(x);
    });
    touch(from);
    to->pins += moved;
    from->pins -= moved;
    to->nodes += nodes;
    from->nodes -= nodes;
    if (from->pins == 0) {
        // The source lost its last holder with this move: free it now. Temporarily hold it
        // so release() runs its normal teardown.
        ++from->pins;
        ++from->handles;
        release(from);
    }
}

void setReadOnlyDeep(NodeImpl* n)
{
    forEachOwned(n, [](NodeImpl* x) { x->flags |= FlagReadOnly; });
}

void clearReadOnlyOutsideReferences(NodeImpl* top)
{
    if (!top->first && top->type != DomNodeType::DocumentType) {
        // A single node (a shallow copy): no work list to allocate.
        top->flags &= ~FlagReadOnly;
        if (top->type == DomNodeType::Element) {
            for (NodeImpl* a : asElement(top)->attrs)
                a->flags &= ~FlagReadOnly;
        }
        return;
    }
    // A work list instead of recursion: trees may nest deeper than the stack
    // allows.
    std::vector<NodeImpl*> work{top};
    while (!work.empty()) {
        NodeImpl* n = work.back();
        work.pop_back();
        if (n->type == DomNodeType::DocumentType)
            continue;
        n->flags &= ~FlagReadOnly;
        if (n->type == DomNodeType::Element) {
            for (NodeImpl* a : asElement(n)->attrs)
                a->flags &= ~FlagReadOnly;
        }
        if (n->type == DomNodeType::EntityReference) {
            for (NodeImpl* c = n->first; c; c = c->next)
                setReadOnlyDeep(c);
            continue;
        }
        for (NodeImpl* c = n->first; c; c = c->next)
            work.push_back(c);
    }
}

bool isAncestorOrSelf(const NodeImpl* ancestor, const NodeImpl* n)
{
    if (n == ancestor)
        return true;
    // A node without children is nobody's ancestor.
    if (!ancestor->first)
        return false;
    // Walk up from both in step. The walk from n meets the ancestor before any
    // node above it; once either walk reaches a node the other has passed, the
    // paths have joined without meeting it. So a move between nearby places
    // in a deep tree costs the distance between them, not the depth.
    std::unordered_set<const NodeImpl*> aboveAncestor;
    std::unordered_set<const NodeImpl*> fromN;
    const NodeImpl* up = ancestor->parent;
    while (n) {
        if (n == ancestor)
            return true;
        if (n->type == DomNodeType::Attribute || aboveAncestor.count(n))
            return false;
        fromN.insert(n);
        n = n->parent;
        if (up) {
            if (fromN.count(up))
                return false;
            aboveAncestor.insert(up);
            up = up->parent;
        }
    }
    return false;
}

namespace {

// The document rules: at most one element, at most one document type before it, no
// text; the declaration only first and once. `removed` is a child leaving in the same call.
void checkDocumentChild(const NodeImpl* doc, const NodeImpl* c, const NodeImpl* ref, const NodeImpl* removed,
                        int* elements, int* doctypes, bool first)
{
    switch (c->type) {
    case DomNodeType::Element:
    case DomNodeType::ProcessingInstruction:
    case DomNodeType::Comment:
    case DomNodeType::DocumentType:
        break;
    default:
        fail("This node type cannot be a child of a document.");
    }
    // Position of the insertion: nodes before `ref`.
    auto before = [&](DomNodeType t) {
        for (const NodeImpl* x = doc->first; x && x != ref; x = x->next) {
            if (x != c && x != removed && x->type == t)
                return true;
        }
        return false;
    };
    auto after = [&](DomNodeType t) {
        for (const NodeImpl* x = ref; x; x = x->next) {
            if (x != c && x != removed && x->type == t)
                return true;
        }
        return false;
    };
    if (c->type == DomNodeType::Element) {
        if (++*elements > 1)
            fail("Only one top level element is allowed in an XML document.");
        if (after(DomNodeType::DocumentType))
            fail("The document type must come before the document element.");
    } else if (c->type == DomNodeType::DocumentType) {
        if (++*doctypes > 1)
            fail("A document may have only one document type.");
        if (before(DomNodeType::Element))
            fail("The document type must come before the document element.");
    }
    if (isDeclaration(c)) {
        const NodeImpl* firstOther = doc->first;
        while (firstOther && (firstOther == c || firstOther == removed))
            firstOther = firstOther->next;
        // A replaced node gives its place to the declaration.
        const NodeImpl* at = ref;
        while (at && (at == c || at == removed))
            at = at->next;
        if (!first || (at && at != firstOther) || (!at && firstOther))
            fail("The XML declaration must be the first node of the document.");
        for (const NodeImpl* x = doc->first; x; x = x->next) {
            if (x != c && x != removed && isDeclaration(x))
                fail("A document may have only one XML declaration.");
        }
    } else {
        // Nothing may go before the declaration.
        const NodeImpl* decl = doc->first;
        if (decl && decl == removed)
            decl = decl->next;
        if (isDeclaration(decl) && decl != c && ref == decl)
            fail("The XML declaration must be the first node of the document.");
    }
}

void checkInsert(NodeImpl* parent, NodeImpl* newChild, NodeImpl* ref, NodeImpl* removed)
{
    if (!isParentType(parent->type)) {
        if (parent->readOnly() || parent->type == DomNodeType::EntityReference
            || parent->type == DomNodeType::DocumentType)
            fail("This node is read-only and cannot be modified.");
        fail("This node type cannot have children.");
    }
    if (parent->readOnly())
        fail("This node is read-only and cannot be modified.");
    if (ref && ref->parent != parent)
        fail("The reference node is not a child of this node.");
    if (newChild->type == DomNodeType::Document || newChild->type == DomNodeType::Attribute
        || newChild->type == DomNodeType::Entity || newChild->type == DomNodeType::Notation)
        fail("This node type cannot be inserted here.");
    if (newChild->parent && newChild->parent->readOnly())
        fail("This node is read-only and cannot be moved.");
    if (newChild->parent && newChild->parent->type == DomNodeType::EntityReference)
        fail("This node is read-only and cannot be moved.");
    if (isAncestorOrSelf(newChild, parent))
        fail("A node cannot be inserted under itself or one of its descendants.");

    // The nodes that arrive: a fragment's children, else the node itself. The
    // checks change nothing, so the fragment's list is read as it stands.
    const bool fragment = newChild->type == DomNodeType::DocumentFragment;
    NodeImpl* const firstIncoming = fragment ? newChild->first : newChild;
    auto nextIncoming = [&](NodeImpl* c) { return fragment ? c->next : nullptr; };
    if (parent->type == DomNodeType::Document) {
        int elements = 0, doctypes = 0;
        for (const NodeImpl* x = parent->first; x; x = x->next) {
            if (x == removed || x == newChild)
                continue;
            if (x->type == DomNodeType::Element)
                ++elements;
            else if (x->type == DomNodeType::DocumentType)
                ++doctypes;
        }
        bool first = true;
        for (NodeImpl* c = firstIncoming; c; c = nextIncoming(c)) {
            checkDocumentChild(parent, c, ref, removed, &elements, &doctypes, first);
            first = false;
        }
    } else {
        for (NodeImpl* c = firstIncoming; c; c = nextIncoming(c)) {
            if (!isContentType(c->type))
                fail("This node type cannot be a child of an element or a fragment.");
            if (parent->type == DomNodeType::Element && isDeclaration(c))
                fail("The XML declaration can only be the first node of a document.");
        }
    }
}

void moveIn(NodeImpl* parent, NodeImpl* child, NodeImpl* ref)
{
    if (child->parent) {
        touch(child);
        unlinkChild(child);
    }
    adopt(child, parent->doc);
    linkBefore(parent, child, ref);
}

// Puts a checked new child (or a fragment's children, emptying it) before ref.
void placeBefore(NodeImpl* parent, NodeImpl* newChild, NodeImpl* ref)
{
    if (newChild->type == DomNodeType::DocumentFragment) {
        while (NodeImpl* c = newChild->first)
            moveIn(parent, c, ref);
        touch(newChild);
    } else {
        moveIn(parent, newChild, ref);
    }
    touch(parent);
}

} // namespace

NodeImpl* insertBefore(NodeImpl* parent, NodeImpl* newChild, NodeImpl* ref)
{
    if (newChild == ref)
        return newChild;
    checkInsert(parent, newChild, ref, nullptr);
    placeBefore(parent, newChild, ref);
    return newChild;
}

NodeImpl* replaceChild(NodeImpl* parent, NodeImpl* newChild, NodeImpl* oldChild)
{
    if (!oldChild || oldChild->parent != parent || oldChild->type == DomNodeType::Attribute)
        fail("The node to replace is not a child of this node.");
    if (newChild == oldChild)
        return oldChild;
    NodeImpl* ref = oldChild->next;
    if (ref == newChild)
        ref = newChild->next;
    checkInsert(parent, newChild, oldChild, oldChild);
    // Hold the old child while it is detached so the caller gets it back.
    ++oldChild->handles;
    ++oldChild->doc->pins;
    unlinkChild(oldChild);
    placeBefore(parent, newChild, ref);
    --oldChild->handles;
    --oldChild->doc->pins;
    return oldChild;
}

NodeImpl* removeChild(NodeImpl* parent, NodeImpl* oldChild)
{
    if (!oldChild || oldChild->parent != parent || oldChild->type == DomNodeType::Attribute)
        fail("The node to remove is not a child of this node.");
    if (parent->readOnly() || parent->type == DomNodeType::EntityReference)
        fail("This node is read-only and cannot be modified.");
    unlinkChild(oldChild);
    touch(parent);
    return oldChild;
}

namespace {

// Copies `from` into `to` (a node's own list of attributes, entities or notations), owned as
// they are made.
void cloneList(const NodeArray& from, NodeArray& to, NodeImpl* owner, DocImpl* into)
{
    to.reserve(from.size());
    for (const NodeImpl* x : from) {
        NodeImpl* copy = cloneNode(x, true, into);
        copy->parent = owner;
        to.push_back(copy);
    }
}

// The node alone, with its attributes (or a document type's declarations).
NodeImpl* cloneOneUnguarded(NodeImpl* c, const NodeImpl* n, DocImpl* into)
{
    switch (n->type) {
    case DomNodeType::Element:
        cloneList(asElement(n)->attrs, asElement(c)->attrs, c, into);
        break;
    case DomNodeType::Entity:
    case DomNodeType::Notation: {
        auto* s = static_cast<const EntityImpl*>(n);
        auto* t = static_cast<EntityImpl*>(c);
        t->publicId = s->publicId;
        t->systemId = s->systemId;
        t->notationName = s->notationName;
        break;
    }
    case DomNodeType::DocumentType: {
        auto* s = static_cast<const DoctypeImpl*>(n);
        auto* t = static_cast<DoctypeImpl*>(c);
        t->publicId = s->publicId;
        t->systemId = s->systemId;
        t->text = s->text;
        cloneList(s->entities, t->entities, c, into);
        cloneList(s->notations, t->notations, c, into);
        break;
    }
    default:
        break;
    }
    return c;
}

NodeImpl* cloneOne(const NodeImpl* n, DocImpl* into);

// Copies the content below `n` into its copy `c`.
void cloneChildren(const NodeImpl* n, NodeImpl* c, DocImpl* into)
{
    // A work list instead of recursion: trees may nest deeper than the stack
    // allows.
    std::vector<std::pair<const NodeImpl*, NodeImpl*>> work{{n, c}};
    while (!work.empty()) {
        const auto [from, to] = work.back();
        work.pop_back();
        for (const NodeImpl* k = from->first; k; k = k->next) {
            NodeImpl* kc = cloneOne(k, into);
            linkBefore(to, kc, nullptr);
            work.push_back({k, kc});
        }
    }
}

NodeImpl* cloneOne(const NodeImpl* n, DocImpl* into)
{
    NodeImpl* c = newNode(into, n->type, n->name, n->value);
    c->flags = n->flags & ~(FlagHasIdentity | FlagSourceText);
    try {
        // Within the document its entity references still name what they did.
        if (const QString* source = into == n->doc ? sourceTextOf(n) : nullptr)
            setSourceText(c, *source);
        return cloneOneUnguarded(c, n, into);
    } catch (...) {
        destroyTree(c); // with whatever was copied into it
        throw;
    }
}

} // namespace

NodeImpl* cloneNode(const NodeImpl* n, bool deep, DocImpl* into)
{
    NodeImpl* c = cloneOne(n, into);
    // The expansion of an entity reference always comes along.
    if (!deep && n->type != DomNodeType::EntityReference)
        return c;
    try {
        cloneChildren(n, c, into);
    } catch (...) {
        destroyTree(c);
        throw;
    }
    return c;
}

NodeImpl* findAttr(const NodeImpl* element, const QString& qname)
{
    if (element->type != DomNodeType::Element)
        return nullptr;
    for (NodeImpl* a : asElement(element)->attrs) {
        if (a->name->qname == qname)
            return a;
    }
    return nullptr;
}

namespace {

void checkDeclarationFits(const NodeImpl* element, const NodeImpl* attr)
{
    const QualifiedName* an = attr->name;
    const QualifiedName* en = element->name;
    QString declared;
    if (an->qname == QLatin1String("xmlns"))
        declared = QString();
    else if (an->prefix == QLatin1String("xmlns"))
        declared = an->local;
    else
        return;
    if (declared == en->prefix && attr->value != en->uri)
        fail("The namespace declaration contradicts the namespace of the element's own name.");
}

} // namespace

NodeImpl* setAttributeNode(NodeImpl* element, NodeImpl* attr)
{
    if (element->readOnly())
        fail("This node is read-only and cannot be modified.");
    if (attr->type != DomNodeType::Attribute)
        fail("Only an attribute can be set as an attribute.");
    if (attr->parent == element)
        return nullptr;
    if (attr->parent)
        fail("The attribute belongs to another element; remove it there first.");
    checkDeclarationFits(element, attr);
    auto& attrs = asElement(element)->attrs;
    adopt(attr, element->doc);
    attr->parent = element;
    touch(element);
    for (auto& slot : attrs) {
        if (slot->name->qname == attr->name->qname) {
            NodeImpl* old = slot;
            slot = attr;
            old->parent = nullptr;
            return old;
        }
    }
    attrs.push_back(attr);
    return nullptr;
}

NodeImpl* removeAttributeNode(NodeImpl* element, NodeImpl* attr)
{
    if (element->readOnly())
        fail("This node is read-only and cannot be modified.");
    auto& attrs = asElement(element)->attrs;
    for (auto it = attrs.begin(); it != attrs.end(); ++it) {
        if (*it == attr) {
            attrs.erase(it);
            attr->parent = nullptr;
            touch(element);
            restoreDefault(element, attr->name->qname);
            return attr;
        }
    }
    fail("The attribute does not belong to this element.");
}

void restoreDefault(NodeImpl* element, const QString& qname)
{
    DocImpl* doc = element->doc;
    auto it = doc->attrDefaults.constFind(element->name->qname);
    if (it == doc->attrDefaults.constEnd())
        return;
    for (const AttrDefault& def : *it) {
        if (def.name->qname == qname) {
            NodeImpl* a = newNode(doc, DomNodeType::Attribute, def.name, def.value);
            a->flags = 0;
            a->parent = element;
            asElement(element)->attrs.push_back(a);
            return;
        }
    }
}

const QualifiedName* checkedName(const QString& qname, const QString& uri)
{
    bool hasPrefix = false;
    if (!names::isName(qname))
        throw DomError(hr::E_INVALIDARG, QStringLiteral("'%1' is not a valid XML name.").arg(qname));
    if (qname.contains(QLatin1Char(':')) && !names::parseQName(qname, &hasPrefix))
        throw DomError(hr::E_INVALIDARG, QStringLiteral("'%1' is not a valid qualified name.").arg(qname));
    return QualifiedName::intern(qname, uri);
}

NodeImpl* makeAttribute(DocImpl* doc, const QString& qname, const QString& uri, const QString& value)
{
    QString u = uri;
    if (qname == QLatin1String("xmlns") || qname.startsWith(QLatin1String("xmlns:")))
        u = xmlnsNamespaceUri();
    else if (qname.startsWith(QLatin1String("xml:")))
        u = xmlNamespaceUri();
    const QualifiedName* name = checkedName(qname, u);
    return newNode(doc, DomNodeType::Attribute, name, value);
}

void checkData(DomNodeType type, const QString& data, const QString& target)
{
    if (!names::isXmlText(data))
        fail("The text contains a character that XML does not allow.");
    switch (type) {
    case DomNodeType::CDataSection:
        if (data.contains(QLatin1String("]]>")))
            fail("A CDATA section cannot contain ']]>'.");
        break;
    case DomNodeType::Comment:
        if (data.contains(QLatin1String("--")) || data.endsWith(QLatin1Char('-')))
            fail("A comment cannot contain '--' or end with '-'.");
        break;
    case DomNodeType::ProcessingInstruction: {
        if (data.contains(QLatin1String("?>")))
            fail("Processing instruction data cannot contain '?>'.");
        if (target == QLatin1String("xml")) {
            // version="…" [encoding="…"] [standalone="…"], in this order.
            static const char* const order[] = {"version", "encoding", "standalone"};
            int next = 0;
            int i = 0;
            const int n = int(data.size());
            bool sawVersion = false;
            while (true) {
                while (i < n && names::isWhitespace(data.at(i)))
                    ++i;
                if (i == n)
                    break;
                int j = i;
                while (j < n && data.at(j) != QLatin1Char('=') && !names::isWhitespace(data.at(j)))
                    ++j;
                const QString key = data.mid(i, j - i);
                while (j < n && names::isWhitespace(data.at(j)))
                    ++j;
                if (j >= n || data.at(j) != QLatin1Char('='))
                    fail("The XML declaration is not valid.");
                ++j;
                while (j < n && names::isWhitespace(data.at(j)))
                    ++j;
                if (j >= n || (data.at(j) != QLatin1Char('"') && data.at(j) != QLatin1Char('\'')))
                    fail("The XML declaration is not valid.");
                const QChar quote = data.at(j);
                const int close = int(data.indexOf(quote, j + 1));
                if (close < 0)
                    fail("The XML declaration is not valid.");
                int k = next;
                while (k < 3 && key != QLatin1String(order[k]))
                    ++k;
                if (k == 3 || (k > 0 && !sawVersion))
                    fail("The XML declaration is not valid.");
                sawVersion = true;
                next = k + 1;
                i = close + 1;
                if (i < n && !names::isWhitespace(data.at(i)))
                    fail("The XML declaration is not valid.");
            }
            if (!sawVersion)
                fail("The XML declaration must start with a version.");
        }
        break;
    }
    default:
        break;
    }
}

QString nodeName(const NodeImpl* n)
{
    switch (n->type) {
    case DomNodeType::Text:
        return QStringLiteral("#text");
    case DomNodeType::CDataSection:
        return QStringLiteral("#cdata-section");
    case DomNodeType::Comment:
        return QStringLiteral("#comment");
    case DomNodeType::Document:
        return QStringLiteral("#document");
    case DomNodeType::DocumentFragment:
        return QStringLiteral("#document-fragment");
    default:
        return n->name ? n->name->qname : QString();
    }
}

// In document order, without recursion: trees may nest deeper than the
// stack allows.
void appendText(const NodeImpl* top, QString& out, bool enterReferences)
{
    for (const NodeImpl* c = top->first; c;) {
        if ((c->type == DomNodeType::Element || (enterReferences && c->type == DomNodeType::EntityReference))
            && c->first) {
            c = c->first;
            continue;
        }
        if (c->type == DomNodeType::Text || c->type == DomNodeType::CDataSection)
            out += c->value;
        while (!c->next) {
            c = c->parent;
            if (!c || c == top)
                return;
        }
        c = c->next;
    }
}

QString textOf(const NodeImpl* n)
{
    switch (n->type) {
    case DomNodeType::Text:
    case DomNodeType::CDataSection:
    case DomNodeType::Comment:
    case DomNodeType::ProcessingInstruction:
    case DomNodeType::Attribute:
        return n->value;
    case DomNodeType::DocumentType:
    case DomNodeType::Notation:
        return QString();
    default: {
        if (n->first && !n->first->next && n->first->type == DomNodeType::Text)
            return n->first->value;
        QString out;
        appendText(n, out, true);
        return out;
    }
    }
}

} // namespace qrx::xml::detail
