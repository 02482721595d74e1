#include "platform/xml/SaxBuilder.h"

#include "platform/xml/ExpansionBudget.h"
#include "platform/xml/LibxmlOwned.h"
#include "platform/xml/LoadWatch.h"

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parserInternals.h>
#include <libxml/valid.h>

#include <cstring>
#include <functional>

namespace qrx::xml::detail {

namespace {

// The builder of the thread's load in progress; loads do not nest, but one may run off the UI
// thread while another runs on it.
thread_local SaxBuilder* g_current = nullptr;

bool isBlank(const xmlChar* ch, int len)
{
    for (int i = 0; i < len; ++i) {
        const xmlChar c = ch[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return true;
}

bool equals(const xmlChar* a, const char* b)
{
    return a && std::strcmp(reinterpret_cast<const char*>(a), b) == 0;
}

size_t mix(size_t h, const void* p)
{
    return h * 1000003u ^ std::hash<const void*>()(p);
}

// Most values and texts are short runs of ASCII: those are widened here in one pass, without
// the general decoder's set-up; anything else goes to it.
QString widened(const xmlChar* p, qsizetype len)
{
    if (len == 0 || len > 64)
        return fromXml(p, len);
    QString s(len, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(s.data());
    for (qsizetype i = 0; i < len; ++i) {
        if (p[i] >= 0x80)
            return fromXml(p, len);
        out[i] = p[i];
    }
    return s;
}

// Dictionary strings lie a few bytes apart: the pointer is mixed so that neighbours spread.
size_t slotOf(const void* name)
{
    return size_t((quint64(reinterpret_cast<quintptr>(name)) * 0x9E3779B97F4A7C15ull) >> 40);
}

} // namespace

size_t SaxBuilder::NameKeyHash::operator()(const NameKey& k) const
{
    return mix(mix(mix(0, k.local), k.prefix), k.uri);
}

size_t SaxBuilder::DeclKeyHash::operator()(const DeclKey& k) const
{
    return mix(mix(mix(mix(0, k.element), k.elementPrefix), k.name), k.prefix);
}

SaxBuilder::SaxBuilder(DocImpl* doc, ExpansionBudget* budget, bool dropWhitespace, bool validating)
    : m_doc(doc)
    , m_budget(budget)
    , m_dropWhitespace(dropWhitespace)
    , m_validating(validating)
    , m_watch(LoadWatch::current())
    , m_converter(doc, dropWhitespace)
{
    m_converter.setBudget(budget);
    m_converter.setDefaulted(&m_defaulted);
    m_stack.push_back({doc, false, false, {}, -1});
}

SaxBuilder::~SaxBuilder()
{
    if (g_current == this)
        g_current = nullptr;
}

void SaxBuilder::install(xmlParserCtxtPtr ctxt)
{
    m_main = ctxt;
    g_current = this;
    xmlSAXHandler* sax = ctxt->sax;
    sax->startElementNs = onStartElement;
    sax->endElementNs = onEndElement;
    sax->characters = onCharacters;
    sax->ignorableWhitespace = onCharacters;
    sax->cdataBlock = onCdata;
    sax->comment = onComment;
    sax->processingInstruction = onProcessingInstruction;
    sax->reference = onReference;
    sax->internalSubset = onInternalSubset;
}

void SaxBuilder::rethrowFailure() const
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}

template <class F>
void SaxBuilder::guarded(void* ctx, F&& f)
{
    if (m_failure)
        return;
    try {
        if (m_watch && ++m_sinceReport == kEventsPerReport)
            reportProgress();
        f();
    } catch (...) {
        m_failure = std::current_exception();
        xmlStopParser(m_main);
        if (ctx != m_main)
            xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
    }
}

void SaxBuilder::reportProgress()
{
    m_sinceReport = 0;
    const xmlParserInputPtr input = m_main->input;
    const qint64 read = input ? qint64(input->consumed) + (input->cur - input->base) : 0;
    m_watch->report(LoadWatch::Stage::Parsing, read, m_watch->bytesTotal());
}

// --- handlers ------------------------------------------------------------------------------
// Events of an entity's first parse come on a context of its own: libxml2's handlers build
// the entity's content there. A validating load lets them build the main tree as well.

void SaxBuilder::onStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                                int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                                const xmlChar** attributes)
{
    SaxBuilder* b = g_current;
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    const bool main = ctxt == b->m_main;
    if (!main || b->m_validating) {
        xmlSAX2StartElementNs(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes, nbDefaulted,
                              attributes);
        if (!main) {
            b->guarded(ctx, [&] { b->markDefaulted(ctxt, nbDefaulted); });
            return;
        }
    }
    b->guarded(ctx, [&] {
        b->startElement(ctxt, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes, nbDefaulted, attributes);
    });
}

void SaxBuilder::onEndElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri)
{
    SaxBuilder* b = g_current;
    const bool main = ctx == b->m_main;
    if (!main || b->m_validating) {
        xmlSAX2EndElementNs(ctx, localname, prefix, uri);
        if (!main)
            return;
    }
    b->guarded(ctx, [&] {
        b->flushText();
        if (b->m_stack.size() > 1) {
            // White space that is an element's only content is its content.
            const Frame& f = b->m_stack.back();
            if (!f.mixed && !f.node->first && f.blanks.size() == 1)
                b->keepBlanks();
            b->m_stack.pop_back();
            b->m_stack.back().sameLineRuns = 0;
        }
    });
}

void SaxBuilder::onCharacters(void* ctx, const xmlChar* ch, int len)
{
    SaxBuilder* b = g_current;
    const bool main = ctx == b->m_main;
    if (!main || b->m_validating) {
        xmlSAX2Characters(ctx, ch, len);
        if (!main)
            return;
    }
    b->guarded(ctx, [&] { b->appendText(ch, len); });
}

void SaxBuilder::onCdata(void* ctx, const xmlChar* value, int len)
{
    SaxBuilder* b = g_current;
    const bool main = ctx == b->m_main;
    if (!main || b->m_validating) {
        xmlSAX2CDataBlock(ctx, value, len);
        if (!main)
            return;
    }
    b->guarded(ctx, [&] {
        b->flushText();
        b->m_stack.back().sameLineRuns = -1;
        b->add(newNode(b->m_doc, DomNodeType::CDataSection, nullptr, fromXml(value, len)));
    });
}

void SaxBuilder::onComment(void* ctx, const xmlChar* value)
{
    SaxBuilder* b = g_current;
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    const bool main = ctxt == b->m_main;
    if (!main || b->m_validating || ctxt->inSubset) {
        xmlSAX2Comment(ctx, value);
        if (!main || ctxt->inSubset)
            return;
    }
    b->guarded(ctx, [&] {
        b->continueSameLine();
        b->flushText();
        b->add(newNode(b->m_doc, DomNodeType::Comment, nullptr, fromXml(value)));
    });
}

void SaxBuilder::onProcessingInstruction(void* ctx, const xmlChar* target, const xmlChar* data)
{
    SaxBuilder* b = g_current;
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    const bool main = ctxt == b->m_main;
    if (!main || b->m_validating || ctxt->inSubset) {
        xmlSAX2ProcessingInstruction(ctx, target, data);
        if (!main || ctxt->inSubset)
            return;
    }
    b->guarded(ctx, [&] {
        b->continueSameLine();
        b->flushText();
        b->add(newNode(b->m_doc, DomNodeType::ProcessingInstruction, b->plainName(target), fromXml(data)));
    });
}

void SaxBuilder::onReference(void* ctx, const xmlChar* name)
{
    SaxBuilder* b = g_current;
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    const bool main = ctxt == b->m_main;
    if (!main || b->m_validating) {
        xmlSAX2Reference(ctx, name);
        if (!main)
            return;
    }
    b->guarded(ctx, [&] {
        b->flushText();
        b->m_stack.back().sameLineRuns = -1;
        NodeImpl* ref = b->add(newNode(b->m_doc, DomNodeType::EntityReference, b->plainName(name), QString()));
        b->m_converter.expand(ref, xmlGetDocEntity(ctxt->myDoc, name), b->m_stack.back().preserve);
    });
}

void SaxBuilder::onInternalSubset(void* ctx, const xmlChar* name, const xmlChar* externalId, const xmlChar* systemId)
{
    SaxBuilder* b = g_current;
    xmlSAX2InternalSubset(ctx, name, externalId, systemId);
    if (ctx != b->m_main)
        return;
    // Its place among the top-level nodes is kept; its declarations are read at the end.
    b->guarded(ctx, [&] {
        b->flushText();
        auto* dt =
            static_cast<DoctypeImpl*>(newNode(b->m_doc, DomNodeType::DocumentType, b->plainName(name), QString()));
        b->add(dt);
        b->m_doctype = dt;
    });
}

// --- building ------------------------------------------------------------------------------

NodeImpl* SaxBuilder::add(NodeImpl* n)
{
    linkBefore(m_stack.back().node, n, nullptr);
    return n;
}

void SaxBuilder::markDefaulted(xmlParserCtxtPtr ctxt, int nbDefaulted)
{
    // libxml2 appends the defaults last.
    xmlNodePtr node = ctxt->node;
    if (nbDefaulted <= 0 || !node || node->type != XML_ELEMENT_NODE)
        return;
    std::vector<xmlAttrPtr> props;
    for (xmlAttrPtr a = node->properties; a; a = a->next)
        props.push_back(a);
    const size_t n = std::min(size_t(nbDefaulted), props.size());
    for (size_t i = props.size() - n; i < props.size(); ++i)
        m_defaulted.insert(props[i]);
}

void SaxBuilder::startElement(xmlParserCtxtPtr ctxt, const xmlChar* localname, const xmlChar* prefix,
                              const xmlChar* uri, int nbNamespaces, const xmlChar** namespaces, int nbAttributes,
                              int nbDefaulted, const xmlChar** attributes)
{
    keepBlankBetweenElements();
    flushText();
    if (!m_subsetsKnown) {
        // The DTDs are complete once the document element starts.
        m_converter.useSubsets(ctxt->myDoc);
        m_subsetsKnown = true;
    }
    NodeImpl* e = add(newNode(m_doc, DomNodeType::Element, elementName(localname, prefix, uri), QString()));
    auto& attrs = asElement(e)->attrs;
    attrs.reserve(size_t(nbNamespaces + nbAttributes)); // no allocation between making and owning one
    // Declarations first, as libxml2 gives them; arrangeAsWritten puts them back in place.
    for (int i = 0; i < nbNamespaces; ++i) {
        const xmlChar* nsPrefix = namespaces[2 * i];
        const xmlChar* nsUri = namespaces[2 * i + 1];
        auto it = m_namespaceValues.find(nsUri);
        if (it == m_namespaceValues.end())
            it = m_namespaceValues
                     .emplace(nsUri, m_converter.namespaceName(nsUri ? nsUri : reinterpret_cast<const xmlChar*>("")))
                     .first;
        NodeImpl* a = newNode(m_doc, DomNodeType::Attribute, declarationName(nsPrefix), it->second);
        a->parent = e;
        attrs.push_back(a);
    }
    bool preserve = m_stack.back().preserve;
    const int firstDefault = nbAttributes - nbDefaulted;
    bool copied = false;
    for (int i = 0; i < nbAttributes; ++i) {
        const xmlChar** at = attributes + 5 * i;
        const xmlChar* local = at[0];
        const xmlChar* attrPrefix = at[1];
        copied = copied || (i < firstDefault && *at[4] == 0);
        bool viaEntity = false;
        QString value = attributeValue(ctxt, at[3], at[4], &viaEntity);
        quint8 decl = 0;
        if (m_converter.hasAttributeDeclarations())
            decl = declarationFlags(localname, prefix, local, attrPrefix);
        if (decl & DeclCollapse)
            TreeConverter::collapseSpaces(value);
        const bool xmlPrefix = equals(attrPrefix, "xml");
        NodeImpl* a = newNode(m_doc, DomNodeType::Attribute, attributeName(local, attrPrefix, at[2]), std::move(value));
        a->flags = i < firstDefault ? FlagSpecified : 0;
        // Values made with entity references never become IDs, as in libxml2's tree.
        if (!viaEntity && ((decl & DeclId) || (xmlPrefix && equals(local, "id"))))
            a->flags |= FlagIsId;
        a->parent = e;
        attrs.push_back(a);
        if (xmlPrefix && equals(local, "space"))
            preserve = a->value == QLatin1String("preserve");
    }
    // Only declarations and values libxml2 had to rewrite (references, line breaks, anything
    // past ASCII) send the builder back to the tag: plain elements cost nothing more.
    if (nbNamespaces > 0 || copied)
        arrangeAsWritten(ctxt, e, nbNamespaces, namespaces, firstDefault, attributes);
    m_stack.push_back({e, preserve, false, {}, -1});
}

namespace {

bool isBlankByte(xmlChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether a written name is prefix:local (local alone when prefix is null).
bool writtenAs(const xmlChar* name, int length, const xmlChar* prefix, const xmlChar* local)
{
    int at = 0;
    if (prefix) {
        const int p = int(std::strlen(reinterpret_cast<const char*>(prefix)));
        if (length <= p || std::memcmp(name, prefix, size_t(p)) != 0 || name[p] != ':')
            return false;
        at = p + 1;
    }
    const int l = int(std::strlen(reinterpret_cast<const char*>(local)));
    return length - at == l && std::memcmp(name + at, local, size_t(l)) == 0;
}

// Whether escaping the parsed value gives back what was written, but for character references
// and the predefined entities, which stand for the characters they give: no line break or tab,
// which parse to spaces, and no reference to an entity of the document type.
bool reproducedByEscaping(const xmlChar* v, int length)
{
    for (int i = 0; i < length; ++i) {
        const xmlChar c = v[i];
        if (c == '\t' || c == '\n' || c == '\r')
            return false;
        if (c != '&')
            continue;
        const auto rest = [&](const char* s) {
            const int n = int(std::strlen(s));
            return length - i - 1 >= n && std::memcmp(v + i + 1, s, size_t(n)) == 0;
        };
        if (!rest("#") && !rest("amp;") && !rest("lt;") && !rest("gt;") && !rest("quot;") && !rest("apos;"))
            return false;
    }
    return true;
}

} // namespace

// libxml2 calls the handler with its input just past the last attribute, the whole tag still
// in its buffer; a literal "<" cannot stand inside a tag, so the nearest one before is its start.
bool SaxBuilder::readStartTag(xmlParserCtxtPtr ctxt)
{
    m_written.clear();
    const xmlParserInputPtr in = ctxt->input;
    if (!in || !in->base || !in->cur || !in->end || in->cur > in->end)
        return false;
    const xmlChar* p = in->cur;
    const xmlChar* const end = in->end;
    while (p > in->base && *p != '<')
        --p;
    if (*p != '<')
        return false;
    ++p;
    while (p < end && !isBlankByte(*p) && *p != '/' && *p != '>')
        ++p;
    for (;;) {
        while (p < end && isBlankByte(*p))
            ++p;
        if (p >= end || *p == '/' || *p == '>')
            return true;
        const xmlChar* name = p;
        while (p < end && !isBlankByte(*p) && *p != '=')
            ++p;
        const int nameLength = int(p - name);
        while (p < end && isBlankByte(*p))
            ++p;
        if (p >= end || *p != '=')
            return false;
        ++p;
        while (p < end && isBlankByte(*p))
            ++p;
        if (p >= end || (*p != '"' && *p != '\''))
            return false;
        const xmlChar quote = *p++;
        const xmlChar* value = p;
        while (p < end && *p != quote)
            ++p;
        if (p >= end)
            return false;
        m_written.push_back({name, nameLength, value, int(p - value), quote});
        ++p;
    }
}

void SaxBuilder::arrangeAsWritten(xmlParserCtxtPtr ctxt, NodeImpl* e, int nbNamespaces, const xmlChar** namespaces,
                                  int nbSpecified, const xmlChar** attributes)
{
    if (!readStartTag(ctxt))
        return;
    auto& attrs = asElement(e)->attrs;
    const auto xmlns = reinterpret_cast<const xmlChar*>("xmlns");
    // libxml2 gives declarations and attributes each in written order; what a name does not
    // match (a declaration libxml2 leaves out) is passed over, and what no name matched
    // (defaults) follows in its own order.
    m_ordered.clear();
    int decl = 0;
    int attr = 0;
    for (const WrittenAttribute& w : m_written) {
        NodeImpl* a = nullptr;
        const bool isDeclaration = writtenAs(w.name, w.nameLength, nullptr, xmlns)
                                   || (w.nameLength > 6 && std::memcmp(w.name, "xmlns:", 6) == 0);
        if (isDeclaration) {
            const xmlChar* prefix = decl < nbNamespaces ? namespaces[2 * decl] : nullptr;
            if (decl < nbNamespaces
                && writtenAs(w.name, w.nameLength, prefix ? xmlns : nullptr, prefix ? prefix : xmlns))
                a = attrs[size_t(decl++)];
        } else if (attr < nbSpecified) {
            const xmlChar** at = attributes + 5 * attr;
            if (writtenAs(w.name, w.nameLength, at[1], at[0]))
                a = attrs[size_t(nbNamespaces + attr++)];
        }
        if (!a)
            continue;
        m_ordered.push_back(a);
        if (!reproducedByEscaping(w.value, w.valueLength)) {
            QString source = fromXml(w.value, w.valueLength);
            if (w.quote == '\'')
                source.replace(QLatin1Char('"'), QLatin1String("&quot;"));
            setSourceText(a, std::move(source));
        }
    }
    // Declarations the start tag does not write come from the DTD's defaults (XHTML 1.1 gives
    // every element xmlns:xsi): like any default they are not specified, and a save leaves them out.
    for (int i = decl; i < nbNamespaces; ++i) {
        attrs[size_t(i)]->flags &= ~FlagSpecified;
        m_ordered.push_back(attrs[size_t(i)]);
    }
    for (size_t i = size_t(nbNamespaces + attr); i < attrs.size(); ++i)
        m_ordered.push_back(attrs[i]);
    for (size_t i = 0; i < attrs.size(); ++i)
        attrs[i] = m_ordered[i];
}

QString SaxBuilder::text(const xmlChar* p, qsizetype len)
{
    if (len > 8 || len == 0)
        return widened(p, len);
    quint64 bytes = 0;
    for (qsizetype i = 0; i < len; ++i)
        bytes |= quint64(p[i]) << (8 * i);
    ShortText& slot = m_shortTexts[((bytes + quint64(len)) * 0x9E3779B97F4A7C15ull) >> 56];
    if (slot.length == len && slot.bytes == bytes) {
        // Seen twice running in its slot: from now on shared.
        if (slot.text.isNull())
            slot.text = widened(p, len);
        return slot.text;
    }
    // A value met once (a number, a key) is not kept: most never come back, and keeping each
    // would cost the release of the one before it, long out of the cache.
    slot.bytes = bytes;
    slot.length = len;
    slot.text = QString();
    return widened(p, len);
}

QString SaxBuilder::attributeValue(xmlParserCtxtPtr ctxt, const xmlChar* begin, const xmlChar* end, bool* viaEntity)
{
    // libxml2 ends a value that it copied to keep entity references (and every "&" as
    // "&#38;") with a NUL; a plain value ends at its quote in the input.
    if (*end != 0)
        return text(begin, end - begin);
    const LibxmlOwned<xmlNode, xmlFreeNodeList> list(xmlStringLenGetNodeList(ctxt->myDoc, begin, int(end - begin)));
    return m_converter.attributeValue(ctxt->myDoc, list.get(), viaEntity);
}

quint8 SaxBuilder::declarationFlags(const xmlChar* element, const xmlChar* elementPrefix, const xmlChar* name,
                                    const xmlChar* prefix)
{
    const DeclKey key{element, elementPrefix, name, prefix};
    auto it = m_declarations.find(key);
    if (it != m_declarations.end())
        return it->second;
    QByteArray qname(reinterpret_cast<const char*>(element));
    if (elementPrefix)
        qname = QByteArray(reinterpret_cast<const char*>(elementPrefix)) + ':' + qname;
    quint8 flags = 0;
    if (xmlAttributePtr decl = m_converter.declarationOf(qname, name, prefix)) {
        if (decl->atype != XML_ATTRIBUTE_CDATA)
            flags |= DeclCollapse;
        if (decl->atype == XML_ATTRIBUTE_ID)
            flags |= DeclId;
    }
    m_declarations.emplace(key, flags);
    return flags;
}

void SaxBuilder::appendText(const xmlChar* ch, int len)
{
    if (m_stack.size() == 1)
        return; // never at the top of our tree
    if (m_text.isNull() && m_dropWhitespace && !m_stack.back().preserve && isBlank(ch, len)) {
        m_blank.append(reinterpret_cast<const char*>(ch), len);
        return;
    }
    if (!m_blank.isEmpty()) {
        m_text = QString::fromUtf8(m_blank);
        m_blank.clear();
    }
    if (m_text.isNull())
        m_text = text(ch, len);
    else
        m_text += fromXml(ch, len);
}

// With preserveWhiteSpace off, blank text between children goes, but white space the document
// shows to be content stays: the only content of an element, and any run in an element that also
// holds non-blank text. Which one a run is shows only later, so the runs wait on their element.
void SaxBuilder::flushText()
{
    Frame& f = m_stack.back();
    if (!m_blank.isEmpty()) {
        QString run = text(reinterpret_cast<const xmlChar*>(m_blank.constData()), m_blank.size());
        m_blank.clear();
        if (f.mixed)
            add(newNode(m_doc, DomNodeType::Text, nullptr, std::move(run)));
        else
            f.blanks.emplace_back(lastChild(f.node), std::move(run));
    }
    if (m_text.isNull())
        return;
    QString value = std::move(m_text);
    m_text = QString();
    if (value.capacity() > value.size())
        value.squeeze(); // text that came in pieces keeps no spare room in the tree
    add(newNode(m_doc, DomNodeType::Text, nullptr, std::move(value)));
    // Text kept under the rule holds more than white space.
    if (!f.mixed) {
        f.mixed = true;
        keepBlanks();
    }
}

namespace {

bool hasLineBreak(const QByteArray& run)
{
    return run.contains('\n') || run.contains('\r');
}

} // namespace

// `<em>a</em> <em>b</em>`: a run on one line between two sibling elements separates them as a
// word space does, so it is content; so are the runs of `<em>a</em> <!--c--> <em>b</em>`, where
// only comments and processing instructions stand between. Indentation always brings a line
// break and still goes.
void SaxBuilder::keepBlankBetweenElements()
{
    Frame& f = m_stack.back();
    const int held = f.sameLineRuns;
    f.sameLineRuns = -1;
    if (held < 0 || f.mixed || hasLineBreak(m_blank))
        return;
    // The runs before it on the line wait at the end of the element's held runs.
    for (int i = 0; i < held; ++i) {
        auto& [after, run] = f.blanks.back();
        linkBefore(f.node, newNode(m_doc, DomNodeType::Text, nullptr, std::move(run)),
                   after ? after->next : f.node->first);
        f.blanks.pop_back();
    }
    if (m_blank.isEmpty())
        return;
    add(newNode(m_doc, DomNodeType::Text, nullptr,
                text(reinterpret_cast<const xmlChar*>(m_blank.constData()), m_blank.size())));
    m_blank.clear();
}

void SaxBuilder::continueSameLine()
{
    Frame& f = m_stack.back();
    if (f.sameLineRuns < 0)
        return;
    if (f.mixed || !m_text.isNull() || hasLineBreak(m_blank))
        f.sameLineRuns = -1;
    else if (!m_blank.isEmpty())
        ++f.sameLineRuns; // flushText holds it next
}

void SaxBuilder::keepBlanks()
{
    Frame& f = m_stack.back();
    // Last first, so that runs after the same child keep their order.
    for (auto it = f.blanks.rbegin(); it != f.blanks.rend(); ++it)
        linkBefore(f.node, newNode(m_doc, DomNodeType::Text, nullptr, std::move(it->second)),
                   it->first ? it->first->next : f.node->first);
    f.blanks.clear();
    f.blanks.shrink_to_fit();
}

const QualifiedName* SaxBuilder::elementName(const xmlChar* local, const xmlChar* prefix, const xmlChar* uri)
{
    const NameKey key{local, prefix, uri};
    NameSlot& slot = m_elementSlots[slotOf(local) % kNameSlots];
    if (slot.key == key)
        return slot.name;
    auto it = m_elementNames.find(key);
    if (it != m_elementNames.end()) {
        slot = {key, it->second};
        return it->second;
    }
    QString qname = fromXml(local);
    if (prefix)
        qname = fromXml(prefix) + QLatin1Char(':') + qname;
    const QualifiedName* q = QualifiedName::intern(qname, uri ? m_converter.namespaceName(uri) : QString());
    m_elementNames.emplace(key, q);
    slot = {key, q};
    return q;
}

const QualifiedName* SaxBuilder::attributeName(const xmlChar* local, const xmlChar* prefix, const xmlChar* uri)
{
    const NameKey key{local, prefix, uri};
    NameSlot& slot = m_attributeSlots[slotOf(local) % kNameSlots];
    if (slot.key == key)
        return slot.name;
    auto it = m_attributeNames.find(key);
    if (it != m_attributeNames.end()) {
        slot = {key, it->second};
        return it->second;
    }
    QString qname = fromXml(local);
    if (prefix)
        qname = fromXml(prefix) + QLatin1Char(':') + qname;
    QString ns = uri ? m_converter.namespaceName(uri) : QString();
    if (prefix && equals(prefix, "xml"))
        ns = xmlNamespaceUri();
    const QualifiedName* q = QualifiedName::intern(qname, ns);
    m_attributeNames.emplace(key, q);
    slot = {key, q};
    return q;
}

const QualifiedName* SaxBuilder::declarationName(const xmlChar* prefix)
{
    auto it = m_declarationNames.find(prefix);
    if (it != m_declarationNames.end())
        return it->second;
    const QString qname = prefix ? QStringLiteral("xmlns:") + fromXml(prefix) : QStringLiteral("xmlns");
    const QualifiedName* q = QualifiedName::intern(qname, xmlnsNamespaceUri());
    m_declarationNames.emplace(prefix, q);
    return q;
}

const QualifiedName* SaxBuilder::plainName(const xmlChar* name)
{
    auto it = m_plainNames.find(name);
    if (it != m_plainNames.end())
        return it->second;
    const QualifiedName* q = QualifiedName::intern(fromXml(name), QString());
    m_plainNames.emplace(name, q);
    return q;
}

void SaxBuilder::finish(xmlDocPtr parsed, const QString& doctypeText)
{
    flushText();
    if (m_doctype && parsed && parsed->intSubset)
        m_converter.fillDoctype(m_doctype, parsed->intSubset, parsed, doctypeText);
}

} // namespace qrx::xml::detail
