#pragma once

#include "platform/xml/DomNamedNodeMap.h"
#include "platform/xml/DomNode.h"
#include "platform/xml/DomNodeList.h"

#include <QHash>

#include <array>
#include <vector>
#include <QJSValue>
#include <QObject>

class QJSEngine;
class ScriptDomNamedNodeMap;
class ScriptDomNode;
class ScriptDomNodeList;

namespace qrx::xml {
class DomError;
}

// Makes the objects through which scripts of one engine see DOM nodes.
//
// A node has at most one wrapper per engine, so reaching the same node twice
// gives the same object. Wrappers hold their node (a node removed from its
// document stays usable) and belong to the factory, not to the engine: the
// engine's collector deletes a parentless object it owns only at the next
// turn of the event loop, so a long run over a large document piled up one
// object per node reached (and each collection went through all of them).
// Instead, wrappers hang under holder objects the engine never deletes, and
// now and then the factory takes back those whose script object a collection
// has since found unreachable (the engine then no longer names a wrapper for
// them). Taken-back wrappers serve the next nodes reached: making and deleting
// a QObject costs more than the rest of reaching a node. The node lives on for
// as long as the document or any other holder keeps it.
class ScriptDomFactory : public QObject
{
    Q_OBJECT
public:
    // A child of the engine, so that it outlives every wrapper the engine deletes.
    explicit ScriptDomFactory(QJSEngine* engine);
    ~ScriptDomFactory() override;

    QJSEngine* Engine() const { return m_engine; }

    // The node's wrapper; null for a null node.
    QJSValue Wrap(const qrx::xml::DomNode& node);
    // A list of nodes as scripts see it: fixed, or the live children of a node.
    // Lists and maps are kept and taken back as wrappers are: a script that
    // reads "childNodes" on every node made one object per node, which the
    // engine would only delete at the next turn of the event loop.
    QJSValue WrapList(const qrx::xml::DomNodeList& nodes);
    QJSValue WrapChildren(const qrx::xml::DomNode& parent);
    QJSValue WrapMap(const qrx::xml::DomNamedNodeMap& map);

    // A node's children as the live lists see them: the child at the index
    // (null outside), and how many there are. Children are not copied: a
    // cursor per recently read parent remembers the last child reached and
    // the count, until the document changes, so that reading a list in order
    // costs one step per child, also when the script asks the node for its
    // "childNodes" again on every turn of its loop.
    qrx::xml::DomNode ChildAt(const qrx::xml::DomNode& parent, int index);
    int ChildCount(const qrx::xml::DomNode& parent);
    // Drops the cursors, and with them the nodes they hold (a closed
    // document must not stay alive for a cursor): called when a run ends.
    void ForgetCursors() { m_cursors = {}; }

    // The node a script value stands for; null when it is not a node wrapper.
    static qrx::xml::DomNode Unwrap(const QJSValue& value);

    // Raises a script exception with the DOM's description and code.
    void Throw(const qrx::xml::DomError& error);
    void Throw(const QString& description, qint32 number);

    // Wrappers kept now: those whose script object a collection has not yet
    // found unreachable (the others are taken back first).
    int WrapperCount();
    // The same for node lists and maps.
    int ListCount();

    // Drops the script values the factory holds; called before the engine goes.
    void ReleaseValues();

private:
    friend class ScriptDomNode;
    void Forget(const qrx::xml::detail::NodeImpl* node, const ScriptDomNode* wrapper);

    struct ChildCursor
    {
        quint64 parent = 0; // identity, never reused
        quint64 stamp = 0;
        int index = -1;
        qrx::xml::DomNode node;
        int count = -1; // -1 until known
    };
    // The parent's cursor, reset when its document changed since.
    ChildCursor& CursorOf(const qrx::xml::DomNode& parent);

    // The wrapper classes, one per kind of node that has members of its own.
    enum class WrapperKind {
        Node,
        Element,
        Attribute,
        CharacterData,
        ProcessingInstruction,
        Document,
        DocumentType,
        Entity,
        Count
    };
    static WrapperKind KindOf(qrx::xml::DomNodeType type);
    ScriptDomNode* Make(const qrx::xml::DomNode& node, WrapperKind kind);
    // A wrapper for the node: a taken-back one of its kind, else a new one.
    ScriptDomNode* Take(const qrx::xml::DomNode& node);
    // Takes back the wrappers, lists and maps no script can reach any more.
    void Prune();
    void Recycle(ScriptDomNode* wrapper);
    // Counts a new wrapper, list or map, pruning now and then.
    void Made();
    ScriptDomNodeList* TakeList();
    ScriptDomNamedNodeMap* TakeMap();
    QJSValue Hand(QObject* object);

    QJSEngine* m_engine;
    // By the node's address: unique among the wrappers, as each holds its node.
    QHash<const qrx::xml::detail::NodeImpl*, ScriptDomNode*> m_wrappers;
    // Parents of the wrappers, a few hundred each (a child leaves its
    // parent's list in time in proportion to its length). A holder is marked
    // as owned by scripts but never given to one: so the collector neither
    // keeps the wrappers' script objects alive for it nor deletes a wrapper.
    QObject* Holder();
    std::vector<QObject*> m_holders;
    QObject* m_holder = nullptr;
    // Taken-back wrappers by kind, with no node and no script object.
    std::array<std::vector<ScriptDomNode*>, size_t(WrapperKind::Count)> m_free;
    // Lists and maps handed out, and those taken back.
    std::vector<QObject*> m_lists;
    std::vector<ScriptDomNodeList*> m_freeLists;
    std::vector<ScriptDomNamedNodeMap*> m_freeMaps;
    qsizetype m_madeSincePrune = 0;
    qsizetype m_pruneAt = 0;
    std::array<ChildCursor, 8> m_cursors;
    size_t m_nextCursor = 0;
};
