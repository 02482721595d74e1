/*
 * Gives scripts of one engine their wrappers for DOM nodes, lists and maps, and reclaims those the
 * engine no longer names. Wrap looks a node up by address; on a miss, Made may prune first, then
 * Take supplies a wrapper, used or new. Lists and maps go through TakeList or TakeMap and then
 * Hand. Objects thus circulate between m_wrappers or m_lists and the free lists, and are deleted
 * when a free list is full or the factory ends. Separately, a few cursors make indexed access to
 * children cheap.
 */
#include "platform/script/ScriptDomFactory.h"

#include "platform/script/ScriptDomAttribute.h"
#include "platform/script/ScriptDomCharacterData.h"
#include "platform/script/ScriptDomDocument.h"
#include "platform/script/ScriptDomDocumentType.h"
#include "platform/script/ScriptDomElement.h"
#include "platform/script/ScriptDomEntity.h"
#include "platform/script/ScriptDomNamedNodeMap.h"
#include "platform/script/ScriptDomNodeList.h"
#include "platform/script/ScriptDomProcessingInstruction.h"
#include "platform/xml/DomDocument.h"
#include "platform/xml/DomError.h"

#include <QJSEngine>

using namespace qrx::xml;

namespace {

// Wrappers made between two prunings, at least; more when many stay reachable.
constexpr qsizetype kPruneEvery = 4096;
constexpr qsizetype kPerHolder = 256;
// Taken-back wrappers kept per kind for reuse; the rest are deleted.
constexpr size_t kFreePerKind = 8192;

} // namespace

ScriptDomFactory::ScriptDomFactory(QJSEngine* engine)
    : QObject(engine)
    , m_engine(engine)
    , m_pruneAt(kPruneEvery)
{ }

ScriptDomFactory::~ScriptDomFactory()
{
    // The engine is gone by now (the factory is its child). The wrappers go
    // with their holders, without reporting back.
    for (ScriptDomNode* w : std::as_const(m_wrappers))
        w->m_factory = nullptr;
    // A QPointer clears itself only in the QObject destructor, which runs after this body, so
    // m_factory is set to null by hand. Otherwise each wrapper's destructor would call Forget
    // while the holders are being deleted below.
    m_wrappers.clear();
    // Taken-back wrappers have left m_wrappers, so they need a pass of their own.
    for (const auto& free : m_free)
        for (ScriptDomNode* w : free)
            w->m_factory = nullptr;
    m_lists.clear();
    m_freeLists.clear();
    m_freeMaps.clear();
    // Deletes the children too: wrappers, lists and maps, in use or taken back. The containers
    // above must be finished with by now, as their pointers end here.
    for (QObject* h : m_holders)
        delete h;
}

void ScriptDomFactory::ReleaseValues() { }

// Finds a parent with room for one more object. The current holder fills up to 256 children; then
// the first one with fewer than 128 takes over, and failing that a new one is made. The lower
// bound keeps the search rare: a holder with 255 children would be full again after one.
QObject* ScriptDomFactory::Holder()
{
    if (m_holder && m_holder->children().size() < kPerHolder)
        return m_holder;
    m_holder = nullptr;
    for (QObject* h : m_holders) {
        if (h->children().size() < kPerHolder / 2) {
            m_holder = h;
            return h;
        }
    }
    m_holder = new QObject;
    QJSEngine::setObjectOwnership(m_holder, QJSEngine::JavaScriptOwnership);
    m_holders.push_back(m_holder);
    return m_holder;
}

// Groups node types by the wrapper class that serves them. The result also picks the free list in
// Take and Recycle, so a reused wrapper has the class its new node needs.
ScriptDomFactory::WrapperKind ScriptDomFactory::KindOf(DomNodeType type)
{
    switch (type) {
    case DomNodeType::Element:
        return WrapperKind::Element;
    case DomNodeType::Attribute:
        return WrapperKind::Attribute;
    case DomNodeType::Text:
    case DomNodeType::CDataSection:
    case DomNodeType::Comment:
        return WrapperKind::CharacterData;
    case DomNodeType::ProcessingInstruction:
        return WrapperKind::ProcessingInstruction;
    case DomNodeType::Document:
        return WrapperKind::Document;
    case DomNodeType::DocumentType:
        return WrapperKind::DocumentType;
    case DomNodeType::Entity:
    case DomNodeType::Notation:
        return WrapperKind::Entity;
    default:
        return WrapperKind::Node;
    }
}

// Must stay in step with KindOf and the enumeration: a kind without a case here gets the base
// class and lacks its own script members.
ScriptDomNode* ScriptDomFactory::Make(const DomNode& node, WrapperKind kind)
{
    switch (kind) {
    case WrapperKind::Element:
        return new ScriptDomElement(node, this);
    case WrapperKind::Attribute:
        return new ScriptDomAttribute(node, this);
    case WrapperKind::CharacterData:
        return new ScriptDomCharacterData(node, this);
    case WrapperKind::ProcessingInstruction:
        return new ScriptDomProcessingInstruction(node, this);
    case WrapperKind::Document:
        return new ScriptDomDocument(node, this);
    case WrapperKind::DocumentType:
        return new ScriptDomDocumentType(node, this);
    case WrapperKind::Entity:
        return new ScriptDomEntity(node, this);
    default:
        return new ScriptDomNode(node, this);
    }
}

ScriptDomNode* ScriptDomFactory::Take(const DomNode& node)
{
    const WrapperKind kind = KindOf(node.nodeType());
    std::vector<ScriptDomNode*>& free = m_free[size_t(kind)];
    if (!free.empty()) {
        // A reused wrapper still has its holder, ownership and factory from when it was made, so
        // just the node changes.
        ScriptDomNode* w = free.back();
        free.pop_back();
        w->m_node = node;
        return w;
    }
    ScriptDomNode* w = Make(node, kind);
    // The engine does not delete an object that has a parent, even one it owns. So its script
    // object can be collected while the wrapper itself stays for Prune to find.
    w->setParent(Holder());
    QJSEngine::setObjectOwnership(w, QJSEngine::JavaScriptOwnership);
    return w;
}

QJSValue ScriptDomFactory::Wrap(const DomNode& node)
{
    if (node.isNull())
        return QJSValue(QJSValue::NullValue);
    const detail::NodeImpl* id = node.impl();
    // The wrapper found may have lost its script object to a collection since the last pruning;
    // newQObject then makes another for the same wrapper.
    ScriptDomNode* w = m_wrappers.value(id);
    if (!w) {
        // Before the new wrapper exists: it has no script object yet.
        Made();
        w = Take(node);
        m_wrappers.insert(id, w);
    }
    // The engine's object for it: the same one while a script can reach it.
    return m_engine->newQObject(w);
}

void ScriptDomFactory::Made()
{
    // Reused objects count as well as new ones. With the limit at 4096, the 4097th request prunes,
    // before its own object is taken.
    if (++m_madeSincePrune > m_pruneAt)
        Prune();
}

// Sweeps the lists and maps, then the wrappers, and sets the next limit from what survives: 500
// survivors leave it at 4096, while 10000 let 10000 requests pass before the next sweep.
void ScriptDomFactory::Prune()
{
    m_madeSincePrune = 0;
    // Taking a list or map back resets its place ("nextNode") and what a
    // script could have set on the QObject itself.
    std::erase_if(m_lists, [this](QObject* o) {
        // The predicate runs once per entry and does the taking back itself. True drops the entry
        // from m_lists, whether the object went to a free list or was deleted.
        if (qjsEngine(o))
            return false;
        if (!o->objectName().isEmpty())
            o->setObjectName(QString());
        if (auto* l = qobject_cast<ScriptDomNodeList*>(o)) {
            // Cleared before the object is put aside, since an idle list would otherwise keep its
            // nodes, and so perhaps a whole closed document, alive.
            l->m_nodes = DomNodeList();
            l->m_parent = DomNode();
            l->m_next = 0;
            if (m_freeLists.size() < kFreePerKind) {
                m_freeLists.push_back(l);
                return true;
            }
        } else if (auto* map = qobject_cast<ScriptDomNamedNodeMap*>(o)) {
            map->m_map = DomNamedNodeMap();
            map->m_next = 0;
            if (m_freeMaps.size() < kFreePerKind) {
                m_freeMaps.push_back(map);
                return true;
            }
        }
        // Reached when the free list already holds its 8192 objects; deleting also frees a place
        // in the holder.
        delete o;
        return true;
    });
    for (auto it = m_wrappers.begin(); it != m_wrappers.end();) {
        ScriptDomNode* w = it.value();
        // The engine forgets a wrapper's script object once a collection
        // found it unreachable; until then a script may still hold it.
        if (qjsEngine(w)) {
            ++it;
            continue;
        }
        // The entry goes first: Recycle drops the node whose address is the key, and may delete
        // the wrapper.
        it = m_wrappers.erase(it);
        Recycle(w);
    }
    // The work stays in proportion to the wrappers made.
    m_pruneAt = std::max(kPruneEvery, m_wrappers.size() + qsizetype(m_lists.size()));
}

void ScriptDomFactory::Recycle(ScriptDomNode* w)
{
    // The kind comes from the node, so it must be read before the node is dropped below.
    std::vector<ScriptDomNode*>& free = m_free[size_t(KindOf(w->m_node.nodeType()))];
    if (free.size() >= kFreePerKind) {
        // The caller has already removed the entry, so the destructor must not report back through
        // Forget.
        w->m_factory = nullptr;
        delete w;
        return;
    }
    // The node must not outlive its last script object; nor what a script
    // could have set on the QObject itself.
    w->m_node = DomNode();
    if (!w->objectName().isEmpty())
        w->setObjectName(QString());
    free.push_back(w);
}

int ScriptDomFactory::WrapperCount()
{
    // This also restarts the count of objects made, so asking for the number puts off the next
    // automatic pruning.
    Prune();
    return int(m_wrappers.size());
}

int ScriptDomFactory::ListCount()
{
    Prune();
    return int(m_lists.size());
}

// Last step for a list or map: without the entry in m_lists it would never be taken back.
QJSValue ScriptDomFactory::Hand(QObject* object)
{
    // Just a newly made object lacks a parent; one from a free list kept its holder and ownership.
    if (!object->parent()) {
        object->setParent(Holder());
        QJSEngine::setObjectOwnership(object, QJSEngine::JavaScriptOwnership);
    }
    m_lists.push_back(object);
    return m_engine->newQObject(object);
}

ScriptDomNodeList* ScriptDomFactory::TakeList()
{
    // Pruning first may refill the free list looked at next. The caller then fills in the content
    // and must pass the object to Hand.
    Made();
    if (m_freeLists.empty())
        return new ScriptDomNodeList(DomNodeList(), this);
    ScriptDomNodeList* l = m_freeLists.back();
    m_freeLists.pop_back();
    return l;
}

ScriptDomNamedNodeMap* ScriptDomFactory::TakeMap()
{
    Made();
    if (m_freeMaps.empty())
        return new ScriptDomNamedNodeMap(DomNamedNodeMap(), this);
    ScriptDomNamedNodeMap* m = m_freeMaps.back();
    m_freeMaps.pop_back();
    return m;
}

QJSValue ScriptDomFactory::WrapList(const DomNodeList& nodes)
{
    ScriptDomNodeList* l = TakeList();
    l->m_nodes = nodes;
    return Hand(l);
}

QJSValue ScriptDomFactory::WrapChildren(const DomNode& parent)
{
    ScriptDomNodeList* l = TakeList();
    // The children are not read here, so the cost does not depend on how many there are.
    l->m_parent = parent;
    return Hand(l);
}

QJSValue ScriptDomFactory::WrapMap(const DomNamedNodeMap& map)
{
    ScriptDomNamedNodeMap* m = TakeMap();
    m->m_map = map;
    return Hand(m);
}

// Finds or sets up the parent's cursor. The reference points into m_cursors, and a later call for
// another parent may take over the same slot, so it should not be kept.
ScriptDomFactory::ChildCursor& ScriptDomFactory::CursorOf(const DomNode& parent)
{
    const DomDocument doc = parent.nodeType() == DomNodeType::Document ? parent.toDocument() : parent.ownerDocument();
    const quint64 stamp = doc.isNull() ? 0 : doc.modificationStamp();
    const quint64 id = parent.identity();
    ChildCursor* c = nullptr;
    for (ChildCursor& k : m_cursors) {
        if (k.parent == id) {
            c = &k;
            break;
        }
    }
    if (!c) {
        // Slots are replaced in rotation, however recently they were read: with eight of them, the
        // ninth parent takes the place of the first.
        c = &m_cursors[m_nextCursor];
        m_nextCursor = (m_nextCursor + 1) % m_cursors.size();
        *c = ChildCursor();
        c->parent = id;
        c->stamp = stamp;
    }
    // After a change both the position and the count may be wrong, so they are dropped together.
    if (c->stamp != stamp) {
        *c = ChildCursor();
        c->parent = id;
        c->stamp = stamp;
    }
    return *c;
}

DomNode ScriptDomFactory::ChildAt(const DomNode& parent, int index)
{
    ChildCursor& c = CursorOf(parent);
    // Once the count is known, an index past the end is answered without a walk.
    if (index < 0 || (c.count >= 0 && index >= c.count))
        return DomNode();
    // Forward from the cursor, else from the first child: siblings link
    // forward only.
    if (c.index < 0 || index < c.index) {
        c.node = parent.firstChild();
        c.index = 0;
    }
    // With three children and the cursor at 1, index 2 takes one step and index 0 starts again at
    // the first child. Index 3 or more stops on a null node with c.index at 3, which is the count.
    while (c.index < index && !c.node.isNull()) {
        c.node = c.node.nextSibling();
        ++c.index;
    }
    if (c.node.isNull()) {
        // Ran past the last child, which tells the count.
        c.count = c.index;
        c.index = -1;
    }
    return c.node;
}

int ScriptDomFactory::ChildCount(const DomNode& parent)
{
    // Counts with a node of its own and leaves the cursor's position alone, so a loop that reads
    // the length and an item on each turn does not lose its place.
    ChildCursor& c = CursorOf(parent);
    if (c.count < 0) {
        int n = 0;
        for (DomNode k = parent.firstChild(); !k.isNull(); k = k.nextSibling())
            ++n;
        c.count = n;
    }
    return c.count;
}

DomNode ScriptDomFactory::Unwrap(const QJSValue& value)
{
    if (!value.isQObject())
        return DomNode();
    // Lists and maps are QObjects too, but fail this cast and give a null node like other foreign
    // objects.
    const auto* w = qobject_cast<const ScriptDomNode*>(value.toQObject());
    return w ? w->Node() : DomNode();
}

void ScriptDomFactory::Throw(const DomError& error)
{
    Throw(error.description(), error.hresult());
}

void ScriptDomFactory::Throw(const QString& description, qint32 number)
{
    QJSValue e = m_engine->newErrorObject(QJSValue::GenericError, description);
    e.setProperty(QStringLiteral("number"), number);
    // This records the exception in the engine and returns; the C++ code runs on, so callers still
    // have to return some value.
    m_engine->throwError(e);
}

void ScriptDomFactory::Forget(const detail::NodeImpl* node, const ScriptDomNode* wrapper)
{
    const auto it = m_wrappers.constFind(node);
    // The address may by now belong to another wrapper, whose entry must stay.
    if (it != m_wrappers.cend() && it.value() == wrapper)
        m_wrappers.erase(it);
}
