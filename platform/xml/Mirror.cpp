/*
 * Rebuilds one of our DOM trees as a libxml2 document and ties the two together: nodes of the copy
 * point back through _private, and a map or a single remembered node leads from ours to the copy.
 * A build makes an empty xmlDoc, then a Builder walks our nodes in document order, opening each
 * element with its namespaces before its content. Namespaces in force sit on a stack that shrinks
 * as elements end. A whole document keeps its last mirror and reuses it while the document's stamp
 * is unchanged; a detached tree gets a new one at each request.
 */
#include "platform/xml/Mirror.h"

#include "platform/xml/LibxmlLink.h"
#include "platform/xml/NodeImpl.h"
#include "platform/xml/XmlGlobal.h"

#include <QStringEncoder>

#include <libxml/tree.h>
#include <libxml/dict.h>
#include <libxml/valid.h>

#include <algorithm>
#include <cstring>
#include <new>

#include <vector>

namespace qrx::xml::detail {

namespace {

// Only borrows the array's bytes, so a temporary must last until the libxml2 call has copied them,
// as it does within one call expression.
const xmlChar* X(const QByteArray& b)
{
    return reinterpret_cast<const xmlChar*>(b.constData());
}

struct Builder
{
    xmlDocPtr doc = nullptr;
    QHash<const NodeImpl*, xmlNodePtr>* map = nullptr; // null: only `only` is recorded
    const NodeImpl* only = nullptr;
    xmlNodePtr found = nullptr;
    struct Scope
    {
        QString prefix;
        QString uri;
        xmlNsPtr ns;
    };
    // Innermost declaration last. An entry with a null ns stands for xmlns="", which hides an
    // outer default namespace.
    std::vector<Scope> scope;
    size_t depth = 0; // of the deepest element
    // Names go into the document's dictionary once each, not copied per node.
    QHash<const QString*, const xmlChar*> names;
    QStringEncoder encoder{QStringEncoder::Utf8};
    std::vector<char> scratch;

    // UTF-8 of s, NUL-terminated, valid until the next call.
    const xmlChar* utf8(const QString& s)
    {
        // requiredSpace is an upper bound for the encoded length; the extra byte holds the NUL.
        scratch.resize(size_t(encoder.requiredSpace(s.size())) + 1);
        char* end = encoder.appendToBuffer(scratch.data(), s);
        *end = 0;
        return reinterpret_cast<const xmlChar*>(scratch.data());
    }

    const xmlChar* name(const QString& s)
    {
        // Keyed by the string's address, which saves hashing the text, so the names passed in must
        // stay in place while the Builder lives. Equal names at two addresses still get one
        // dictionary entry.
        auto it = names.constFind(&s);
        if (it != names.constEnd())
            return it.value();
        const xmlChar* d = xmlDictLookup(doc->dict, utf8(s), -1);
        if (!d)
            throw std::bad_alloc();
        names.insert(&s, d);
        return d;
    }

    xmlNsPtr lookup(const QString& prefix, const QString& uri)
    {
        for (auto it = scope.rbegin(); it != scope.rend(); ++it) {
            // The nearest declaration of the prefix decides. With p bound to "u1" outside and "u2"
            // inside, asking for p and "u1" gives null, since the outer one is hidden here.
            if (it->prefix == prefix)
                return it->uri == uri ? it->ns : nullptr;
        }
        return nullptr;
    }

    xmlNsPtr nsFor(xmlNodePtr element, const QString& prefix, const QString& uri)
    {
        if (uri.isEmpty())
            return nullptr;
        // The xml prefix is bound without a declaration; libxml2 supplies its namespace itself.
        if (prefix == QLatin1String("xml"))
            return xmlSearchNs(doc, element, reinterpret_cast<const xmlChar*>("xml"));
        if (xmlNsPtr ns = lookup(prefix, uri))
            return ns;
        // Not declared in scope: declare it on this element (pooled per element).
        for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next) {
            const bool samePrefix =
                prefix.isEmpty()
                    ? !ns->prefix
                    : (ns->prefix && QString::fromUtf8(reinterpret_cast<const char*>(ns->prefix)) == prefix);
            if (samePrefix && QString::fromUtf8(reinterpret_cast<const char*>(ns->href)) == uri)
                return ns;
        }
        const QByteArray p = prefix.toUtf8();
        xmlNsPtr ns = xmlNewNs(element, X(uri.toUtf8()), prefix.isEmpty() ? nullptr : X(p));
        return ns;
    }

    void record(const NodeImpl* n, xmlNodePtr x)
    {
        x->_private = const_cast<NodeImpl*>(n);
        if (map)
            map->insert(n, x);
        else if (n == only)
            found = x;
    }

    // Copies the children from `first` on under `parent`. A work list instead of recursion:
    // trees may nest deeper than the stack allows.
    void content(xmlNodePtr parent, const NodeImpl* first)
    {
        struct Level
        {
            xmlNodePtr parent;
            const NodeImpl* next;
            size_t scopeMark;
        };
        std::vector<Level> levels{{parent, first, scope.size()}};
        // For a document, base is 0 and the root element brings the list to two levels, giving
        // depth 1. For a lone top element, fill() sets depth to 1 first, so its child counts as 2.
        const size_t base = depth;
        while (!levels.empty()) {
            depth = std::max(depth, base + levels.size() - 1);
            const NodeImpl* c = levels.back().next;
            if (!c) {
                // Drops the declarations of the element whose content has ended, before its next
                // sibling is built.
                scope.resize(levels.back().scopeMark);
                levels.pop_back();
                continue;
            }
            // Advanced before the push below, which may move the levels in memory.
            levels.back().next = c->next;
            xmlNodePtr under = levels.back().parent;
            if (c->type == DomNodeType::Element) {
                // Taken before element() pushes its declarations, so that the cut at the end
                // removes them too.
                const size_t mark = scope.size();
                levels.push_back({element(c, under), c->first, mark});
            } else if (c->type == DomNodeType::EntityReference) {
                // Transparent: the expansion stands in its place.
                levels.push_back({under, c->first, scope.size()});
            } else {
                leaf(c, under);
            }
        }
    }

    // The element itself, appended to `under` at once (so that a failure part way leaks
    // nothing), its namespace declarations pushed onto `scope` for its content.
    xmlNodePtr element(const NodeImpl* e, xmlNodePtr under)
    {
        const QualifiedName* qn = e->name;
        xmlNodePtr x = xmlNewDocNodeEatName(doc, nullptr, const_cast<xmlChar*>(name(qn->local)), nullptr);
        if (!x)
            throw std::bad_alloc();
        linkLastChild(under, x);
        record(e, x);
        const auto& attrs = asElement(e)->attrs;
        // Declarations go first, in a pass of their own: the element's name or an earlier
        // attribute may use a prefix declared later in the list.
        for (const NodeImpl* a : attrs) {
            if (a->name->uri != xmlnsNamespaceUri())
                continue;
            const QString prefix = a->name->qname == QLatin1String("xmlns") ? QString() : a->name->local;
            if (prefix.isEmpty() && a->value.isEmpty()) {
                scope.push_back({prefix, QString(), nullptr});
                continue;
            }
            const QByteArray p = prefix.toUtf8();
            xmlNsPtr ns = xmlNewNs(x, X(a->value.toUtf8()), prefix.isEmpty() ? nullptr : X(p));
            scope.push_back({prefix, a->value, ns});
        }
        x->ns = nsFor(x, qn->prefix, qn->uri);
        for (const NodeImpl* a : attrs) {
            if (a->name->uri == xmlnsNamespaceUri())
                continue;
            xmlNsPtr ns = a->name->prefix.isEmpty() ? nullptr : nsFor(x, a->name->prefix, a->name->uri);
            const xmlChar* local = name(a->name->local);
            xmlAttrPtr p = xmlNewNsProp(x, ns, local, utf8(a->value));
            if (!p)
                continue;
            p->_private = const_cast<NodeImpl*>(a);
            if (map)
                map->insert(a, reinterpret_cast<xmlNodePtr>(p));
            else if (a == only)
                found = reinterpret_cast<xmlNodePtr>(p);
            // Registers the value with libxml2, whose ID lookups, such as id() in XPath, search
            // this table and not the attributes.
            if (a->flags & FlagIsId)
                xmlAddID(nullptr, doc, utf8(a->value), p);
        }
        return x;
    }

    // Any node but an element or an entity reference.
    void leaf(const NodeImpl* n, xmlNodePtr under)
    {
        xmlNodePtr x = nullptr;
        switch (n->type) {
        case DomNodeType::Text:
            x = xmlNewDocText(doc, utf8(n->value));
            break;
        case DomNodeType::CDataSection: {
            const xmlChar* b = utf8(n->value);
            // The length is in bytes of UTF-8, not QChars: "é" is one QChar but two bytes.
            x = xmlNewCDataBlock(doc, b, int(std::strlen(reinterpret_cast<const char*>(b))));
            break;
        }
        case DomNodeType::Comment:
            x = xmlNewDocComment(doc, utf8(n->value));
            break;
        case DomNodeType::ProcessingInstruction: {
            // The XML declaration is held as a node at the document's top; libxml2 has no such
            // node, so find() gives null for it.
            if (n->name->qname == QLatin1String("xml") && n->parent && n->parent->type == DomNodeType::Document)
                return;
            const xmlChar* target = name(n->name->qname);
            x = xmlNewDocPI(doc, target, utf8(n->value));
            break;
        }
        default:
            return;
        }
        if (!x)
            throw std::bad_alloc();
        linkLastChild(under, x);
        record(n, x);
    }
};

} // namespace

NodeImpl* Mirror::topOf(NodeImpl* node)
{
    NodeImpl* n = node;
    // Steps to the owner element first, because the climb below stops at an attribute.
    if (n->type == DomNodeType::Attribute && n->parent)
        n = n->parent;
    while (n->parent && n->type != DomNodeType::Attribute)
        n = n->parent;
    return n;
}

Mirror::Mirror(NodeImpl* top)
    : m_top(top)
    , m_stamp(top->doc->stamp)
{
    build();
}

Mirror::Mirror(NodeImpl* top, const NodeImpl* only)
    : m_top(top)
    , m_stamp(top->doc->stamp)
    , m_only(only)
    , m_mapAll(false)
{
    build();
}

void Mirror::build()
{
    global::ensureInitialized();
    m_doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (!m_doc)
        throw std::bad_alloc();
    try {
        fill();
    } catch (...) {
        // The destructor does not run when a constructor throws, so the half-built tree is freed
        // here.
        xmlFreeDoc(m_doc);
        m_doc = nullptr;
        throw;
    }
}

void Mirror::fill()
{
    // Needed before the first name() call. xmlFreeDoc releases it and leaves alone the names it
    // owns.
    if (!(m_doc->dict = xmlDictCreate()))
        throw std::bad_alloc();
    Builder b;
    b.doc = m_doc;
    b.map = m_mapAll ? &m_map : nullptr;
    b.only = m_only;
    xmlNodePtr root = reinterpret_cast<xmlNodePtr>(m_doc);
    m_doc->_private = m_top;
    if (m_top->type == DomNodeType::Document || m_top->type == DomNodeType::DocumentFragment
        || m_top->type == DomNodeType::EntityReference) {
        if (m_mapAll)
            m_map.insert(m_top, root);
        else if (m_only == m_top)
            m_found = root;
        b.content(root, m_top->first);
    } else {
        // Here the xmlDoc is a mere holder with no counterpart among our nodes. An attribute as
        // top leaves it empty.
        m_doc->_private = nullptr;
        if (m_top->type == DomNodeType::Element) {
            b.depth = 1;
            b.content(b.element(m_top, root), m_top->first);
        } else if (m_top->type != DomNodeType::Attribute)
            b.leaf(m_top, root);
    }
    if (!m_mapAll && !m_found)
        m_found = b.found;
    m_depth = b.depth;
}

Mirror::~Mirror()
{
    if (m_doc)
        xmlFreeDoc(m_doc);
}

// The caller now owns the tree and must free it with xmlFreeDoc; pointers from find() last only as
// long as that tree.
_xmlDoc* Mirror::release()
{
    xmlDocPtr d = m_doc;
    m_doc = nullptr;
    return d;
}

_xmlNode* Mirror::find(const NodeImpl* node) const
{
    if (!m_mapAll)
        return node == m_only ? m_found : nullptr;
    return m_map.value(node, nullptr);
}

std::shared_ptr<Mirror> Mirror::cachedFor(NodeImpl* node)
{
    NodeImpl* top = topOf(node);
    if (top->type != DomNodeType::Document)
        return std::make_shared<Mirror>(top);
    auto* doc = static_cast<DocImpl*>(top);
    if (!doc->mirror)
        doc->mirror = new MirrorCache;
    auto& cached = doc->mirror->mirror;
    // Replacing the cached mirror leaves the old one alive for callers that still share it.
    if (!cached || cached->stamp() != doc->stamp)
        cached = std::make_shared<Mirror>(top);
    return cached;
}

void freeMirror(DocImpl* doc)
{
    delete doc->mirror;
    doc->mirror = nullptr;
}

} // namespace qrx::xml::detail
