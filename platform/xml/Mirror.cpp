#include "platform/xml/Mirror.h"

#include "platform/xml/NodeImpl.h"
#include "platform/xml/XmlGlobal.h"

#include <libxml/tree.h>
#include <libxml/valid.h>

#include <vector>

namespace qrx::xml::detail {

namespace {

const xmlChar* X(const QByteArray& b) { return reinterpret_cast<const xmlChar*>(b.constData()); }

// Links by hand: xmlAddChild merges adjacent text nodes and frees the one passed in.
void append(xmlNodePtr parent, xmlNodePtr child)
{
    child->parent = parent;
    child->doc = parent->doc;
    child->next = nullptr;
    if (!parent->children) {
        parent->children = parent->last = child;
        child->prev = nullptr;
    } else {
        child->prev = parent->last;
        parent->last->next = child;
        parent->last = child;
    }
}

struct Builder
{
    xmlDocPtr doc;
    QHash<const NodeImpl*, xmlNodePtr>* map;
    struct Scope
    {
        QString prefix;
        QString uri;
        xmlNsPtr ns;
    };
    std::vector<Scope> scope;

    xmlNsPtr lookup(const QString& prefix, const QString& uri)
    {
        for (auto it = scope.rbegin(); it != scope.rend(); ++it) {
            if (it->prefix == prefix)
                return it->uri == uri ? it->ns : nullptr;
        }
        return nullptr;
    }

    xmlNsPtr nsFor(xmlNodePtr element, const QString& prefix, const QString& uri)
    {
        if (uri.isEmpty())
            return nullptr;
        if (prefix == QLatin1String("xml"))
            return xmlSearchNs(doc, element, reinterpret_cast<const xmlChar*>("xml"));
        if (xmlNsPtr ns = lookup(prefix, uri))
            return ns;
        // Not declared in scope: declare it on this element (pooled per element).
        for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next) {
            const bool samePrefix = prefix.isEmpty() ? !ns->prefix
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
    }

    void content(xmlNodePtr parent, const NodeImpl* first)
    {
        for (const NodeImpl* c = first; c; c = c->next) {
            if (xmlNodePtr x = build(c))
                append(parent, x);
            else if (c->type == DomNodeType::EntityReference)
                content(parent, c->first); // transparent: the expansion stands in its place
        }
    }

    xmlNodePtr element(const NodeImpl* e)
    {
        const QualifiedName* qn = e->name;
        xmlNodePtr x = xmlNewDocNode(doc, nullptr, X(qn->local.toUtf8()), nullptr);
        record(e, x);
        const size_t mark = scope.size();
        const auto& attrs = asElement(e)->attrs;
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
            xmlAttrPtr p = xmlNewNsProp(x, ns, X(a->name->local.toUtf8()), X(a->value.toUtf8()));
            if (!p)
                continue;
            p->_private = const_cast<NodeImpl*>(a);
            if (map)
                map->insert(a, reinterpret_cast<xmlNodePtr>(p));
            if (a->flags & FlagIsId)
                xmlAddID(nullptr, doc, X(a->value.toUtf8()), p);
        }
        content(x, e->first);
        scope.resize(mark);
        return x;
    }

    xmlNodePtr build(const NodeImpl* n)
    {
        xmlNodePtr x = nullptr;
        switch (n->type) {
        case DomNodeType::Element:
            return element(n);
        case DomNodeType::Text:
            x = xmlNewDocText(doc, X(n->value.toUtf8()));
            break;
        case DomNodeType::CDataSection: {
            const QByteArray b = n->value.toUtf8();
            x = xmlNewCDataBlock(doc, X(b), int(b.size()));
            break;
        }
        case DomNodeType::Comment:
            x = xmlNewDocComment(doc, X(n->value.toUtf8()));
            break;
        case DomNodeType::ProcessingInstruction:
            if (n->name->qname == QLatin1String("xml") && n->parent && n->parent->type == DomNodeType::Document)
                return nullptr;
            x = xmlNewDocPI(doc, X(n->name->qname.toUtf8()), X(n->value.toUtf8()));
            break;
        default:
            return nullptr;
        }
        if (x)
            record(n, x);
        return x;
    }
};

} // namespace

NodeImpl* Mirror::topOf(NodeImpl* node)
{
    NodeImpl* n = node;
    if (n->type == DomNodeType::Attribute && n->parent)
        n = n->parent;
    while (n->parent && n->type != DomNodeType::Attribute)
        n = n->parent;
    return n;
}

Mirror::Mirror(NodeImpl* top, bool withMap) : m_top(top), m_stamp(top->doc->stamp)
{
    global::ensureInitialized();
    m_doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    Builder b{m_doc, withMap ? &m_map : nullptr, {}};
    xmlNodePtr root = reinterpret_cast<xmlNodePtr>(m_doc);
    m_doc->_private = top;
    if (withMap)
        m_map.insert(top, root);
    if (top->type == DomNodeType::Document || top->type == DomNodeType::DocumentFragment
        || top->type == DomNodeType::EntityReference) {
        b.content(root, top->first);
    } else if (top->type == DomNodeType::Attribute) {
        m_doc->_private = nullptr;
        m_map.remove(top);
    } else {
        m_doc->_private = nullptr;
        m_map.remove(top);
        if (xmlNodePtr x = b.build(top))
            append(root, x);
    }
}

Mirror::~Mirror()
{
    if (m_doc)
        xmlFreeDoc(m_doc);
}

_xmlDoc* Mirror::release()
{
    xmlDocPtr d = m_doc;
    m_doc = nullptr;
    return d;
}

_xmlNode* Mirror::find(const NodeImpl* node) const { return m_map.value(node, nullptr); }

std::shared_ptr<Mirror> Mirror::cachedFor(NodeImpl* node)
{
    NodeImpl* top = topOf(node);
    if (top->type != DomNodeType::Document)
        return std::make_shared<Mirror>(top);
    auto* doc = static_cast<DocImpl*>(top);
    if (!doc->mirror)
        doc->mirror = new MirrorCache;
    auto& cached = doc->mirror->mirror;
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
