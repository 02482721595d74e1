#pragma once

// Internal node storage of the DOM layer. Only platform/xml (and its xpath/ engine)
// includes this; everyone else uses the Dom* handle classes.
//
// Ownership: parents own children, elements own attributes, a document type owns its
// entities and notations. A node also lives while DomNode handles point at it
// (`handles`); a document lives while any handle points at it or at a node it owns
// (`DocImpl::pins`). Nodes never hold handles, so there are no cycles.

#include "platform/xml/DomNodeType.h"
#include "platform/xml/NodeArray.h"
#include "platform/xml/XmlNames.h"

#include <QHash>
#include <QString>

#include <vector>

struct _xmlDoc;

namespace qrx::xml {
struct DomParseError;
}

namespace qrx::xml::detail {

struct DocImpl;

enum NodeFlag : quint8 {
    FlagSpecified = 1,   // attributes: false only for DTD defaults
    FlagReadOnly = 2,    // inside an entity reference or a document type
    FlagIsId = 4,        // attributes declared as ID
    FlagHasIdentity = 8, // identity() was asked for: the number is in a side table
    FlagSourceText = 16, // attributes: the value as the file wrote it is in a side table
};

// Every field counts: a large document holds millions of these (80 bytes; elements 88).
struct NodeImpl
{
    NodeImpl* parent = nullptr; // owner element for attributes; the document type for entities
    NodeImpl* first = nullptr;
    // The previous sibling, except that the first child's is the last child: the list is
    // closed backwards, so no node needs a pointer to its last child. Read it through
    // previousSibling() and lastChild(). Null outside a child list.
    NodeImpl* around = nullptr;
    NodeImpl* next = nullptr;
    DocImpl* doc = nullptr;              // owner document; a document points at itself
    const QualifiedName* name = nullptr; // elements, attributes, PI targets, entity names...
    QString value;                       // character data, attribute value, PI data
    quint32 handles = 0;
    DomNodeType type = DomNodeType::Element;
    quint8 flags = FlagSpecified;

    bool readOnly() const { return flags & FlagReadOnly; }
};

struct ElementImpl : NodeImpl
{
    NodeArray attrs;
};

// Entities and notations.
struct EntityImpl : NodeImpl
{
    QString publicId;
    QString systemId;
    QString notationName;
};

struct DoctypeImpl : NodeImpl
{
    QString publicId;
    QString systemId;
    QString text; // the DOCTYPE as written
    NodeArray entities;
    NodeArray notations;
};

struct AttrDefault
{
    const QualifiedName* name;
    QString value;
};

struct MirrorCache;

struct DocImpl : NodeImpl
{
    qint64 pins = 0;
    qint64 nodes = 0; // the nodes it owns, attached or not, itself not counted
    quint64 stamp = 0;
    bool async = false;
    bool resolveExternals = false;
    bool validateOnParse = false;
    bool preserveWhiteSpace = false;
    bool xslPattern = false;
    // How a save ends top-level lines: as the loaded file did; LF and a last one when new.
    bool crLfLineEnds = false;
    bool finalLineEnd = true;
    QString selectionNamespaces;
    QString url;
    DomParseError* parseError = nullptr;
    // DTD attribute defaults by element qualified name, kept for reappearing defaults.
    QHash<QString, std::vector<AttrDefault>> attrDefaults;
    MirrorCache* mirror = nullptr;

    DocImpl();
    ~DocImpl();
};

// Creation. New nodes have no handles and no parent; the caller wraps them at once.
// The value is taken over: callers that have no further use for theirs move it in.
NodeImpl* newNode(DocImpl* doc, DomNodeType type, const QualifiedName* name, QString value);
DocImpl* newDocument();
quint64 nextStamp();
// Bytes the node pools hold in huge blocks, live nodes or free; they go back to the system
// once a large tree is freed.
size_t pooledHugeBytes();
// Nodes allocated and not yet freed, documents included, of every document of the process.
qint64 liveNodeCount();
// Documents not yet freed, of the whole process.
qint64 liveDocumentCount();
// A large document's tree is freed on a thread of its own once nothing holds it. This waits
// until every tree handed to that thread has gone; the other, how many have so far.
void awaitFreedTrees();
// Called at the end of a thread that built trees: leaves a block in the heap arena the thread
// filled, so that freeing a large tree later can make that arena give back its free memory.
void leaveArenaKey();
quint64 treesFreedApart();
// How often the node pools' locks were taken: once per node made, and once per tree freed.
quint64 poolLockCount();
// A number for the node that no other node of the run ever gets; given on first request.
quint64 identityOf(NodeImpl* n);

// An attribute value as its file wrote it (entity references, line breaks), which a save
// writes instead of the escaped value until the value changes. Escaped for double quotes.
void setSourceText(NodeImpl* attr, QString text);
const QString* sourceTextOf(const NodeImpl* attr);
void dropSourceText(NodeImpl* attr);

// Handles.
void retain(NodeImpl* n);
void release(NodeImpl* n);

// Bumps the modification stamp of the node's document.
void touch(NodeImpl* n);

// Frees a node that has neither handles nor a parent, detaching held descendants.
void destroyTree(NodeImpl* n);
// Unlinks a child from its parent (no checks) and frees it when nothing holds it.
void unlinkChild(NodeImpl* child);
void detachAndMaybeFree(NodeImpl* child);
// Links `child` (detached, same document) before `ref` (null: at the end).
void linkBefore(NodeImpl* parent, NodeImpl* child, NodeImpl* ref);
// Moves a detached subtree into another document, moving its handle counts.
void adopt(NodeImpl* n, DocImpl* to);
void setReadOnlyDeep(NodeImpl* n);
void clearReadOnlyOutsideReferences(NodeImpl* n);

// Checked tree operations (throw DomError).
NodeImpl* insertBefore(NodeImpl* parent, NodeImpl* newChild, NodeImpl* ref);
NodeImpl* replaceChild(NodeImpl* parent, NodeImpl* newChild, NodeImpl* oldChild);
NodeImpl* removeChild(NodeImpl* parent, NodeImpl* oldChild);
NodeImpl* cloneNode(const NodeImpl* n, bool deep, DocImpl* into);

// Attributes.
NodeImpl* findAttr(const NodeImpl* element, const QString& qname);
NodeImpl* setAttributeNode(NodeImpl* element, NodeImpl* attr);
NodeImpl* removeAttributeNode(NodeImpl* element, NodeImpl* attr);
void restoreDefault(NodeImpl* element, const QString& qname);
NodeImpl* makeAttribute(DocImpl* doc, const QString& qname, const QString& uri, const QString& value);

// Names and values.
QString nodeName(const NodeImpl* n);
QString textOf(const NodeImpl* n);
// The text and CDATA below top in document order, with the expansions of entity references or
// without them.
void appendText(const NodeImpl* top, QString& out, bool enterReferences);
bool isAncestorOrSelf(const NodeImpl* ancestor, const NodeImpl* n);

// Throws the refusal for invalid character data of the given type.
void checkData(DomNodeType type, const QString& data, const QString& target = {});
const QualifiedName* checkedName(const QString& qname, const QString& uri);

inline NodeImpl* lastChild(const NodeImpl* n)
{
    return n->first ? n->first->around : nullptr;
}
inline NodeImpl* previousSibling(const NodeImpl* n)
{
    return n->parent && n->parent->first != n ? n->around : nullptr;
}

inline ElementImpl* asElement(NodeImpl* n)
{
    return static_cast<ElementImpl*>(n);
}
inline const ElementImpl* asElement(const NodeImpl* n)
{
    return static_cast<const ElementImpl*>(n);
}

// Children as XPath sees them: entity references are replaced by their children.
template <class F>
void forEachTransparentChild(const NodeImpl* n, F&& f)
{
    for (const NodeImpl* c = n->first; c; c = c->next) {
        if (c->type == DomNodeType::EntityReference)
            forEachTransparentChild(c, f);
        else
            f(const_cast<NodeImpl*>(c));
    }
}

} // namespace qrx::xml::detail
