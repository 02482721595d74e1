/*
 * Turns a libxml2 tree into the document's own nodes. top() walks the top-level nodes and sends
 * the document type to fillDoctype() and the others to children(), which walks elements with an
 * explicit stack and calls attributes() for their values. An entity reference goes through
 * expand(), which clones a template that templateFor() converts once, by way of children() again.
 * Name and template caches are keyed by libxml2 addresses, so the source tree must outlive their
 * use. useSubsets() has to run before the conversion if declared attribute types are to normalise
 * values.
 */
#include "platform/xml/TreeConverter.h"

#include "platform/xml/ExpansionBudget.h"

#include <QSet>

#include <libxml/hash.h>
#include <libxml/valid.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qrx::xml::detail {

QString fromXml(const xmlChar* s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString();
}

QString fromXml(const xmlChar* s, qsizetype length)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(s), length);
}

QString namespaceHref(const xmlChar* s)
{
    // The replacement is not scanned again: "a&#38;b" gives "a&b", and "&#38;#38;" gives "&#38;".
    QString uri = fromXml(s);
    if (uri.contains(QLatin1Char('&')))
        uri.replace(QStringLiteral("&#38;"), QStringLiteral("&"));
    return uri;
}

TreeConverter::TreeConverter(DocImpl* doc, bool dropWhitespace)
    : m_doc(doc)
    , m_dropWhitespace(dropWhitespace)
{ }

TreeConverter::~TreeConverter()
{
    // Template holders are never linked into the document, so they are freed here; the document
    // holds only clones of their content. A null holder belongs to a conversion that did not
    // finish.
    for (auto& entry : m_templates) {
        if (entry.second.holder)
            destroyTree(entry.second.holder);
    }
}

const QualifiedName* TreeConverter::nameOf(const xmlChar* local, xmlNsPtr ns)
{
    // The key is a pair of addresses, not of texts, which makes a repeated name a single lookup.
    // An entry is right only while the name string and the namespace stay alive and unchanged at
    // those addresses.
    const auto key = std::make_pair(static_cast<const void*>(local), static_cast<const void*>(ns));
    auto it = m_names.constFind(key);
    if (it != m_names.constEnd())
        return it.value();
    QString qname = fromXml(local);
    QString uri;
    if (ns) {
        if (ns->prefix)
            qname = fromXml(ns->prefix) + QLatin1Char(':') + qname;
        uri = namespaceName(ns->href);
    }
    const QualifiedName* q = QualifiedName::intern(qname, uri);
    m_names.insert(key, q);
    return q;
}

void TreeConverter::useSubsets(xmlDocPtr src)
{
    m_src = src;
    m_subsets[0] = src ? src->intSubset : nullptr;
    m_subsets[1] = src ? src->extSubset : nullptr;
    // Lets attributes() skip the declaration lookup for every attribute when neither subset
    // declares one. top() sets only m_src, so without this call no value is normalised.
    m_hasAttrDecls = (m_subsets[0] && m_subsets[0]->attributes) || (m_subsets[1] && m_subsets[1]->attributes);
}

QString TreeConverter::attributeValue(xmlDocPtr src, xmlNodePtr list, bool* viaEntity)
{
    if (viaEntity)
        *viaEntity = false;
    QString value;
    attrText(src, list, value, false, 0, viaEntity);
    return value;
}

QString TreeConverter::namespaceName(const xmlChar* href)
{
    // Without "&" there is nothing to expand, and without a source document no entity can be
    // looked up; both take the plain decoding.
    if (!href || !xmlStrchr(href, '&') || !m_src)
        return namespaceHref(href);
    // Parsing the text into nodes decodes character references and leaves entity references as
    // nodes for attrText(). The list belongs to no tree, so it is freed by hand.
    xmlNodePtr list = xmlStringGetNodeList(m_src, href);
    QString value;
    attrText(m_src, list, value, false, 0, nullptr);
    xmlFreeNodeList(list);
    return value;
}

// White space that comes from an entity's replacement text becomes a space, as attribute-value
// normalisation says (libxml2 leaves the references in place).
void TreeConverter::attrText(xmlDocPtr src, xmlNodePtr list, QString& out, bool inEntity, int depth, bool* viaEntity)
{
    // Text written directly in the value is copied as it is. Only text reached through an entity
    // is charged and has its tabs and line breaks replaced, since one short reference can stand
    // for much more text than the input holds.
    for (xmlNodePtr n = list; n; n = n->next) {
        if (n->type == XML_TEXT_NODE) {
            QString t = fromXml(n->content);
            if (inEntity) {
                if (m_budget)
                    m_budget->charge(t.size());
                for (QChar& c : t) {
                    if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                        c = QLatin1Char(' ');
                }
            }
            out += t;
        } else if (n->type == XML_ENTITY_REF_NODE && depth < 40) {
            // References are followed from depths 0 to 39 and add nothing deeper down, which also
            // ends a chain that leads back to itself. An undeclared entity adds nothing either,
            // and does not set viaEntity.
            xmlEntityPtr ent = xmlGetDocEntity(src, n->name);
            if (!ent)
                continue;
            // Predefined entities such as "&lt;" add their character directly and do not count as
            // an entity taking part.
            if (ent->etype == XML_INTERNAL_PREDEFINED_ENTITY) {
                out += fromXml(ent->content);
                continue;
            }
            if (viaEntity)
                *viaEntity = true;
            if (ent->children)
                attrText(src, ent->children, out, true, depth + 1, viaEntity);
        }
    }
}

void TreeConverter::collapseSpaces(QString& value)
{
    // Splits at U+0020 only: "  a   b " becomes "a b" and a value of nothing but spaces becomes
    // empty, while a tab from a character reference stays.
    value = value.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

xmlAttributePtr TreeConverter::declarationOf(const QByteArray& elementQName, const xmlChar* name,
                                             const xmlChar* prefix) const
{
    // The internal subset is asked first, so its declaration wins over one in the external subset,
    // as XML's rule that the first declaration binds requires.
    for (xmlDtdPtr dtd : m_subsets) {
        if (dtd && dtd->attributes) {
            if (xmlAttributePtr decl =
                    xmlGetDtdQAttrDesc(dtd, reinterpret_cast<const xmlChar*>(elementQName.constData()), name, prefix))
                return decl;
        }
    }
    return nullptr;
}

void TreeConverter::normalizeDeclared(xmlNodePtr element, xmlAttrPtr attr, QString& value)
{
    // DTDs know names as written, not namespaces, so the lookup uses the prefixed form: prefix "x"
    // and name "item" are looked up as "x:item".
    QByteArray elem(reinterpret_cast<const char*>(element->name));
    if (element->ns && element->ns->prefix)
        elem = QByteArray(reinterpret_cast<const char*>(element->ns->prefix)) + ':' + elem;
    const xmlAttributePtr decl = declarationOf(elem, attr->name, attr->ns ? attr->ns->prefix : nullptr);
    if (decl && decl->atype != XML_ATTRIBUTE_CDATA)
        collapseSpaces(value);
}

// The element's attributes, namespace declarations first (libxml2 keeps no record of their
// place); returns the xml:space rule for its content.
bool TreeConverter::attributes(NodeImpl* e, xmlNodePtr x, bool preserve, bool readOnly)
{
    auto& attrs = asElement(e)->attrs;
    size_t count = 0;
    for (xmlNsPtr ns = x->nsDef; ns; ns = ns->next)
        ++count;
    for (xmlAttrPtr p = x->properties; p; p = p->next)
        ++count;
    attrs.reserve(count); // no allocation between making an attribute and owning it
    const quint8 ro = readOnly ? FlagReadOnly : 0;
    for (xmlNsPtr ns = x->nsDef; ns; ns = ns->next) {
        const QString qname = ns->prefix ? QStringLiteral("xmlns:") + fromXml(ns->prefix) : QStringLiteral("xmlns");
        const QualifiedName* name = QualifiedName::intern(qname, xmlnsNamespaceUri());
        const QString value = namespaceName(ns->href);
        NodeImpl* a = newNode(m_doc, DomNodeType::Attribute, name, value);
        a->flags |= ro;
        a->parent = e;
        attrs.push_back(a);
    }
    for (xmlAttrPtr p = x->properties; p; p = p->next) {
        QString value;
        // A lone text node is the common case and needs no walk; attrText() would give the same
        // value, as it changes nothing outside entities.
        if (p->children && !p->children->next && p->children->type == XML_TEXT_NODE)
            value = fromXml(p->children->content);
        else
            attrText(x->doc, p->children, value, false, 0, nullptr);
        // Runs after expansion, so that spaces brought in by entities are collapsed too.
        if (m_hasAttrDecls)
            normalizeDeclared(x, p, value);
        const QualifiedName* name = nameOf(p->name, p->ns);
        NodeImpl* a = newNode(m_doc, DomNodeType::Attribute, name, value);
        // Without a set of defaulted attributes, every attribute counts as specified.
        a->flags = ((m_defaulted && m_defaulted->count(p)) ? 0 : FlagSpecified) | ro;
        if (p->atype == XML_ATTRIBUTE_ID)
            a->flags |= FlagIsId;
        a->parent = e;
        attrs.push_back(a);
        // "preserve" turns the rule on for this element's content and any other value turns it
        // off; without the attribute the inherited rule stands.
        if (p->ns && p->ns->href
            && xmlStrEqual(p->ns->href, reinterpret_cast<const xmlChar*>("http://www.w3.org/XML/1998/namespace"))
            && xmlStrEqual(p->name, reinterpret_cast<const xmlChar*>("space")))
            preserve = value == QLatin1String("preserve");
    }
    return preserve;
}

namespace {

NodeImpl* link(NodeImpl* parent, NodeImpl* n, bool readOnly)
{
    if (readOnly)
        n->flags |= FlagReadOnly;
    linkBefore(parent, n, nullptr);
    return n;
}

bool onOneLine(xmlNodePtr text)
{
    // A node with null content does not count as being on one line.
    return text->content && !std::strpbrk(reinterpret_cast<const char*>(text->content), "\r\n");
}

// Whether the siblings from `n` on, in one direction, reach an element over nothing but comments,
// processing instructions and blank runs without a line break.
bool reachesElementOnLine(xmlNodePtr n, bool forward)
{
    for (; n; n = forward ? n->next : n->prev) {
        switch (n->type) {
        case XML_ELEMENT_NODE:
            return true;
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            break;
        // A blank is stepped over, but text with other characters or a line break ends the search,
        // as do CDATA sections and entity references through the default case.
        case XML_TEXT_NODE:
            if (!onOneLine(n) || !names::isWhitespaceOnly(fromXml(n->content)))
                return false;
            break;
        default:
            return false;
        }
    }
    return false;
}

} // namespace

// The load's rule: white space stays when it is an element's only content or when the element
// also holds non-blank text.
bool TreeConverter::blankIsContent(xmlNodePtr text)
{
    // On one line between two sibling elements, comments and processing instructions aside, it
    // separates them, as SaxBuilder keeps it; an entity's content counts too, its top level being
    // among the referencing element's children.
    if (onOneLine(text) && reachesElementOnLine(text->prev, false) && reachesElementOnLine(text->next, true))
        return true;
    // Under a parent that is not an element, a blank is kept only by the test above.
    const xmlNodePtr parent = text->parent;
    if (!parent || parent->type != XML_ELEMENT_NODE)
        return false;
    // The only child: the space in "<a> </a>" is content.
    if (!text->prev && !text->next)
        return true;
    // The answer is remembered for the last parent asked about, so a run of blanks under one
    // element does not scan its children each time. Only text nodes make an element mixed; CDATA
    // sections and entity references do not.
    if (parent != m_mixedParent) {
        m_mixedParent = parent;
        m_mixed = false;
        for (xmlNodePtr c = parent->children; c && !m_mixed; c = c->next)
            m_mixed = c->type == XML_TEXT_NODE && !names::isWhitespaceOnly(fromXml(c->content));
    }
    return m_mixed;
}

void TreeConverter::children(NodeImpl* parent, xmlNodePtr first, bool preserve, bool readOnly, bool single)
{
    struct Frame
    {
        xmlNodePtr next;
        NodeImpl* parent;
        bool preserve;
    };
    // Each frame holds the next sibling to convert at one level, so deeply nested elements grow
    // this vector and not the call stack.
    std::vector<Frame> stack{{first, parent, preserve}};
    bool firstStep = true;
    while (!stack.empty()) {
        const xmlNodePtr x = stack.back().next;
        if (!x) {
            stack.pop_back();
            continue;
        }
        // The frame is copied and moved on before the switch, because push_back below may
        // reallocate the stack. `single` cuts off the siblings of the first node only; its
        // descendants are still walked in full.
        const Frame f = stack.back();
        stack.back().next = (single && firstStep) ? nullptr : x->next;
        firstStep = false;
        switch (x->type) {
        case XML_ELEMENT_NODE: {
            NodeImpl* e =
                link(f.parent, newNode(m_doc, DomNodeType::Element, nameOf(x->name, x->ns), QString()), readOnly);
            // Attributes come before the content because the element's own xml:space decides which
            // of its blanks are kept.
            const bool inner = attributes(e, x, f.preserve, readOnly);
            if (x->children)
                stack.push_back({x->children, e, inner});
            break;
        }
        case XML_TEXT_NODE: {
            QString text = fromXml(x->content);
            // The cheap tests come first; blankIsContent(), which may scan siblings, is asked only
            // about a blank that would otherwise be dropped.
            if (m_dropWhitespace && !f.preserve && names::isWhitespaceOnly(text) && !blankIsContent(x))
                break;
            link(f.parent, newNode(m_doc, DomNodeType::Text, nullptr, text), readOnly);
            break;
        }
        case XML_CDATA_SECTION_NODE:
            link(f.parent, newNode(m_doc, DomNodeType::CDataSection, nullptr, fromXml(x->content)), readOnly);
            break;
        case XML_COMMENT_NODE:
            link(f.parent, newNode(m_doc, DomNodeType::Comment, nullptr, fromXml(x->content)), readOnly);
            break;
        case XML_PI_NODE:
            link(f.parent,
                 newNode(m_doc, DomNodeType::ProcessingInstruction, QualifiedName::intern(fromXml(x->name), QString()),
                         fromXml(x->content)),
                 readOnly);
            break;
        case XML_ENTITY_REF_NODE: {
            NodeImpl* ref = link(f.parent,
                                 newNode(m_doc, DomNodeType::EntityReference,
                                         QualifiedName::intern(fromXml(x->name), QString()), QString()),
                                 readOnly);
            // This leads back into children() through templateFor(), so the call stack grows with
            // the nesting of entities, not of elements.
            expand(ref, xmlGetDocEntity(x->doc, x->name), f.preserve);
            break;
        }
        default:
            break;
        }
    }
}

void TreeConverter::expand(NodeImpl* ref, xmlEntityPtr ent, bool preserve)
{
    // An undeclared or empty entity leaves the reference node in place without children.
    if (!ent || !ent->children)
        return;
    const Template* t = templateFor(ent, preserve);
    if (!t)
        return;
    // Charged before cloning, so a spent budget stops the expansion before its nodes are made.
    if (m_budget)
        m_budget->charge(t->cost);
    for (NodeImpl* k = t->holder->first; k; k = k->next)
        linkBefore(ref, cloneNode(k, true, m_doc), nullptr);
}

const TreeConverter::Template* TreeConverter::templateFor(xmlEntityPtr ent, bool preserve)
{
    // The xml:space rule is part of the key because the same entity may keep its blanks under one
    // reference and lose them under another.
    const auto key = std::make_pair(static_cast<const void*>(ent), preserve);
    auto it = m_templates.find(key);
    if (it != m_templates.end())
        return it->second.holder ? &it->second : nullptr; // null while being built: a loop
    // The null entry marks the entity as in progress: if a refers to b and b back to a, the inner
    // reference to a gets no children. Nested conversions may add entries meanwhile, but inserting
    // into a std::map leaves `it` valid.
    it = m_templates.emplace(key, Template()).first;
    NodeImpl* holder = newNode(m_doc, DomNodeType::EntityReference, nullptr, QString());
    try {
        children(holder, ent->children, preserve, true);
    } catch (...) {
        // The map does not own the holder yet, so it is freed here. The entry stays null, and
        // later references to this entity expand to nothing.
        destroyTree(holder);
        throw;
    }
    Template built{holder, costOf(holder)};
    // Stored before the charge, so that the destructor frees the holder if charging throws. The
    // template is paid for in addition to its copies: a cost of 100 with three references charges
    // 400.
    it->second = built;
    if (m_budget)
        m_budget->charge(built.cost);
    return &it->second;
}

qint64 TreeConverter::costOf(const NodeImpl* top)
{
    // Counts descendants and their attributes, not the holder itself. Expansions nested in the
    // template are already cloned under it, so they count in full. For example, "<b id="x">hi</b>"
    // costs three times kNodeCost plus 1 for "x" and 2 for "hi".
    qint64 cost = 0;
    std::vector<const NodeImpl*> work{top};
    while (!work.empty()) {
        const NodeImpl* n = work.back();
        work.pop_back();
        for (const NodeImpl* c = n->first; c; c = c->next) {
            cost += ExpansionBudget::kNodeCost + c->value.size();
            work.push_back(c);
        }
        if (n->type == DomNodeType::Element) {
            for (const NodeImpl* a : asElement(n)->attrs)
                cost += ExpansionBudget::kNodeCost + a->value.size();
        }
    }
    return cost;
}

void TreeConverter::entitiesOf(DoctypeImpl* dt, xmlDtdPtr dtd, QSet<QString>& seen)
{
    if (!dtd)
        return;
    for (xmlNodePtr x = dtd->children; x; x = x->next) {
        if (x->type == XML_ENTITY_DECL) {
            auto* ent = reinterpret_cast<xmlEntityPtr>(x);
            if (ent->etype == XML_INTERNAL_PARAMETER_ENTITY || ent->etype == XML_EXTERNAL_PARAMETER_ENTITY
                || ent->etype == XML_INTERNAL_PREDEFINED_ENTITY)
                continue;
            const QString name = fromXml(ent->name);
            // `seen` is shared by both subsets and the internal one is read first, so a repeated
            // declaration in the external subset is ignored.
            if (seen.contains(name))
                continue;
            seen.insert(name);
            // Room is made before the node exists, so the push_back below cannot throw while
            // nothing owns the node.
            dt->entities.reserve(dt->entities.size() + 1);
            auto* e = static_cast<EntityImpl*>(
                newNode(m_doc, DomNodeType::Entity, QualifiedName::intern(name, QString()), QString()));
            e->flags |= FlagReadOnly;
            e->parent = dt;
            dt->entities.push_back(e);
            e->publicId = fromXml(ent->ExternalID);
            e->systemId = fromXml(ent->SystemID);
            // For an unparsed entity libxml2 keeps the name of its notation in `content`.
            if (ent->etype == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY)
                e->notationName = fromXml(ent->content);
            // Converted with blanks preserved, so the declared content stays complete whatever the
            // load drops elsewhere.
            if (ent->children)
                children(e, ent->children, true, true);
        } else if (x->type == XML_ATTRIBUTE_DECL) {
            auto* ad = reinterpret_cast<xmlAttributePtr>(x);
            // What remains are the declarations that supply a value: plain defaults and fixed
            // ones.
            if (!ad->defaultValue || ad->def == XML_ATTRIBUTE_REQUIRED || ad->def == XML_ATTRIBUTE_IMPLIED)
                continue;
            QString qname = fromXml(ad->name);
            if (ad->prefix)
                qname = fromXml(ad->prefix) + QLatin1Char(':') + qname;
            if (qname == QLatin1String("xmlns") || qname.startsWith(QLatin1String("xmlns:")))
                continue;
            // A DTD does not say what a prefix is bound to; only "xml:" has a fixed namespace, so
            // other names are stored without one.
            const QString uri = qname.startsWith(QLatin1String("xml:")) ? xmlNamespaceUri() : QString();
            auto& list = m_doc->attrDefaults[fromXml(ad->elem)];
            bool dup = false;
            // The first default for a name stays, within a subset and across both.
            for (const AttrDefault& d : list)
                dup = dup || d.name->qname == qname;
            if (!dup)
                list.push_back({QualifiedName::intern(qname, uri), fromXml(ad->defaultValue)});
        }
    }
}

void TreeConverter::fillDoctype(DoctypeImpl* dt, xmlDtdPtr dtd, xmlDocPtr src, const QString& text)
{
    dt->text = text;
    dt->publicId = fromXml(dtd->ExternalID);
    dt->systemId = fromXml(dtd->SystemID);
    QSet<QString> seen;
    entitiesOf(dt, src->intSubset, seen);
    entitiesOf(dt, src->extSubset, seen);
    // Notations come from libxml2's hash tables; gathered first, as no exception may cross
    // the scan's C frames.
    std::vector<xmlNotationPtr> found;
    for (xmlDtdPtr d : {src->intSubset, src->extSubset}) {
        if (!d || !d->notations)
            continue;
        auto* table = static_cast<xmlNotationTablePtr>(d->notations);
        // The callback appends only within this reserved capacity, so push_back never allocates,
        // and therefore never throws, inside the scan.
        found.reserve(found.size() + size_t(std::max(0, xmlHashSize(table))));
        xmlHashScan(
            table,
            [](void* payload, void* data, const xmlChar*) {
                auto* list = static_cast<std::vector<xmlNotationPtr>*>(data);
                if (list->size() < list->capacity())
                    list->push_back(static_cast<xmlNotationPtr>(payload));
            },
            &found);
    }
    QSet<QString> seenNotations;
    for (xmlNotationPtr nota : found) {
        const QString name = fromXml(nota->name);
        // The internal subset's table was scanned first, so its notation is the one kept for a
        // repeated name.
        if (seenNotations.contains(name))
            continue;
        seenNotations.insert(name);
        dt->notations.reserve(dt->notations.size() + 1);
        auto* e = static_cast<EntityImpl*>(
            newNode(m_doc, DomNodeType::Notation, QualifiedName::intern(name, QString()), QString()));
        e->flags |= FlagReadOnly;
        e->parent = dt;
        dt->notations.push_back(e);
        e->publicId = fromXml(nota->PublicID);
        e->systemId = fromXml(nota->SystemID);
    }
    // A hash scan yields no meaningful order; sorting by name makes the list predictable.
    std::sort(dt->notations.begin(), dt->notations.end(),
              [](NodeImpl* a, NodeImpl* b) { return a->name->qname < b->name->qname; });
    dt->flags |= FlagReadOnly;
}

void TreeConverter::top(xmlDocPtr src, const QString& doctypeText)
{
    m_src = src;
    for (xmlNodePtr x = src->children; x; x = x->next) {
        if (x->type == XML_DTD_NODE) {
            auto* dtd = reinterpret_cast<xmlDtdPtr>(x);
            auto* dt = static_cast<DoctypeImpl*>(newNode(
                m_doc, DomNodeType::DocumentType, QualifiedName::intern(fromXml(dtd->name), QString()), QString()));
            linkBefore(m_doc, dt, nullptr);
            fillDoctype(dt, dtd, src, doctypeText);
        } else if (x->type != XML_TEXT_NODE) { // never at the top of our tree
            // This loop already visits the siblings, so each call converts one node. Without
            // `single`, nodes A, B, C would come out as A B C B C C.
            children(m_doc, x, false, false, true);
        }
    }
}

} // namespace qrx::xml::detail
