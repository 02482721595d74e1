#include "platform/xml/Loader.h"

#include "platform/xml/DomDocument.h"
#include "platform/xml/NodeImpl.h"
#include "platform/xml/XmlGlobal.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <libxml/SAX2.h>
#include <libxml/encoding.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/valid.h>

#include <unordered_set>

namespace qrx::xml {

using namespace detail;

namespace {

QString fromXml(const xmlChar* s) { return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString(); }

// Without entity substitution libxml2 keeps every "&" of an xmlns value as the
// text "&#38;" (only "&" is kept that way), so a namespace URI must be decoded once.
QString nsHref(const xmlChar* s)
{
    QString uri = fromXml(s);
    if (uri.contains(QLatin1Char('&')))
        uri.replace(QStringLiteral("&#38;"), QStringLiteral("&"));
    return uri;
}

// --- the SAX hook that tells DTD defaults from written attributes ----------------------

std::unordered_set<const void*>* g_defaulted = nullptr;
startElementNsSAX2Func g_saxStart = nullptr;

void startElementNsHook(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                        int nbNamespaces, const xmlChar** namespaces, int nbAttributes,
                        int nbDefaulted, const xmlChar** attributes)
{
    g_saxStart(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes, nbDefaulted,
               attributes);
    if (nbDefaulted <= 0 || !g_defaulted)
        return;
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    xmlNodePtr node = ctxt->node;
    if (!node || node->type != XML_ELEMENT_NODE)
        return;
    std::vector<xmlAttrPtr> props;
    for (xmlAttrPtr a = node->properties; a; a = a->next)
        props.push_back(a);
    const int n = std::min<int>(nbDefaulted, int(props.size()));
    for (int i = int(props.size()) - n; i < int(props.size()); ++i)
        g_defaulted->insert(props[size_t(i)]);
}

// --- conversion ------------------------------------------------------------------------

struct Converter
{
    Converter(DocImpl* d, bool drop) : doc(d), dropWhitespace(drop) { }
    DocImpl* doc;
    bool dropWhitespace;
    const std::unordered_set<const void*>* defaulted = nullptr;
    QHash<std::pair<const void*, const void*>, const QualifiedName*> names;
    int depth = 0;

    const QualifiedName* nameOf(const xmlChar* local, xmlNsPtr ns)
    {
        const auto key = std::make_pair(static_cast<const void*>(local), static_cast<const void*>(ns));
        auto it = names.constFind(key);
        if (it != names.constEnd())
            return it.value();
        QString qname = fromXml(local);
        QString uri;
        if (ns) {
            if (ns->prefix)
                qname = fromXml(ns->prefix) + QLatin1Char(':') + qname;
            uri = nsHref(ns->href);
        }
        const QualifiedName* q = QualifiedName::intern(qname, uri);
        names.insert(key, q);
        return q;
    }

    bool hasAttrDecls = false;
    xmlDtdPtr subsets[2] = {nullptr, nullptr};

    void useSubsets(xmlDocPtr src)
    {
        subsets[0] = src->intSubset;
        subsets[1] = src->extSubset;
        hasAttrDecls = (subsets[0] && subsets[0]->attributes) || (subsets[1] && subsets[1]->attributes);
    }

    // An attribute value with its entity references expanded; white space that comes
    // from an entity's replacement text becomes a space, as attribute-value
    // normalisation says (libxml2 leaves the references in place).
    static void attrText(xmlDocPtr doc, xmlNodePtr list, QString& out, bool inEntity, int depth)
    {
        for (xmlNodePtr n = list; n; n = n->next) {
            if (n->type == XML_TEXT_NODE) {
                QString t = fromXml(n->content);
                if (inEntity) {
                    for (QChar& c : t) {
                        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                            c = QLatin1Char(' ');
                    }
                }
                out += t;
            } else if (n->type == XML_ENTITY_REF_NODE && depth < 40) {
                xmlEntityPtr ent = xmlGetDocEntity(doc, n->name);
                if (!ent)
                    continue;
                if (ent->etype == XML_INTERNAL_PREDEFINED_ENTITY)
                    out += fromXml(ent->content);
                else if (ent->children)
                    attrText(doc, ent->children, out, true, depth + 1);
            }
        }
    }

    // Values of attributes declared with a type other than CDATA are trimmed and their
    // inner runs of spaces collapsed, validating or not.
    void normalizeDeclared(xmlNodePtr element, xmlAttrPtr attr, QString& value)
    {
        QByteArray elem(reinterpret_cast<const char*>(element->name));
        if (element->ns && element->ns->prefix)
            elem = QByteArray(reinterpret_cast<const char*>(element->ns->prefix)) + ':' + elem;
        const xmlChar* prefix = attr->ns ? attr->ns->prefix : nullptr;
        xmlAttributePtr decl = nullptr;
        for (xmlDtdPtr dtd : subsets) {
            if (dtd && dtd->attributes && !decl)
                decl = xmlGetDtdQAttrDesc(dtd, reinterpret_cast<const xmlChar*>(elem.constData()), attr->name, prefix);
        }
        if (!decl || decl->atype == XML_ATTRIBUTE_CDATA)
            return;
        value = value.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(' '));
    }

    NodeImpl* element(xmlNodePtr x, bool preserve)
    {
        auto* e = asElement(newNode(doc, DomNodeType::Element, nameOf(x->name, x->ns), QString()));
        // Namespace declarations first: libxml2 keeps no record of their place.
        for (xmlNsPtr ns = x->nsDef; ns; ns = ns->next) {
            const QString qname = ns->prefix ? QStringLiteral("xmlns:") + fromXml(ns->prefix)
                                             : QStringLiteral("xmlns");
            NodeImpl* a = newNode(doc, DomNodeType::Attribute,
                                  QualifiedName::intern(qname, xmlnsNamespaceUri()), nsHref(ns->href));
            a->parent = e;
            e->attrs.push_back(a);
        }
        for (xmlAttrPtr p = x->properties; p; p = p->next) {
            QString value;
            if (p->children && !p->children->next && p->children->type == XML_TEXT_NODE) {
                value = fromXml(p->children->content);
            } else {
                attrText(x->doc, p->children, value, false, 0);
            }
            if (hasAttrDecls)
                normalizeDeclared(x, p, value);
            NodeImpl* a = newNode(doc, DomNodeType::Attribute, nameOf(p->name, p->ns), value);
            a->flags = (defaulted && defaulted->count(p)) ? 0 : FlagSpecified;
            if (p->atype == XML_ATTRIBUTE_ID)
                a->flags |= FlagIsId;
            a->parent = e;
            e->attrs.push_back(a);
            if (p->ns && p->ns->href
                && xmlStrEqual(p->ns->href, reinterpret_cast<const xmlChar*>("http://www.w3.org/XML/1998/namespace"))
                && xmlStrEqual(p->name, reinterpret_cast<const xmlChar*>("space")))
                preserve = value == QLatin1String("preserve");
        }
        children(e, x->children, preserve, false);
        return e;
    }

    void children(NodeImpl* parent, xmlNodePtr first, bool preserve, bool readOnly)
    {
        if (++depth > 2000) {
            --depth;
            return;
        }
        for (xmlNodePtr x = first; x; x = x->next) {
            NodeImpl* n = convert(x, preserve);
            if (!n)
                continue;
            if (readOnly)
                setReadOnlyDeep(n);
            linkBefore(parent, n, nullptr);
        }
        --depth;
    }

    NodeImpl* convert(xmlNodePtr x, bool preserve)
    {
        switch (x->type) {
        case XML_ELEMENT_NODE:
            return element(x, preserve);
        case XML_TEXT_NODE: {
            QString text = fromXml(x->content);
            if (dropWhitespace && !preserve && names::isWhitespaceOnly(text))
                return nullptr;
            return newNode(doc, DomNodeType::Text, nullptr, text);
        }
        case XML_CDATA_SECTION_NODE:
            return newNode(doc, DomNodeType::CDataSection, nullptr, fromXml(x->content));
        case XML_COMMENT_NODE:
            return newNode(doc, DomNodeType::Comment, nullptr, fromXml(x->content));
        case XML_PI_NODE:
            return newNode(doc, DomNodeType::ProcessingInstruction,
                           QualifiedName::intern(fromXml(x->name), QString()), fromXml(x->content));
        case XML_ENTITY_REF_NODE: {
            NodeImpl* ref = newNode(doc, DomNodeType::EntityReference,
                                    QualifiedName::intern(fromXml(x->name), QString()), QString());
            xmlEntityPtr ent = xmlGetDocEntity(x->doc, x->name);
            if (ent && ent->children)
                children(ref, ent->children, preserve, true);
            return ref;
        }
        default:
            return nullptr;
        }
    }

    void entitiesOf(DoctypeImpl* dt, xmlDtdPtr dtd, QSet<QString>& seen)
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
                if (seen.contains(name))
                    continue;
                seen.insert(name);
                auto* e = static_cast<EntityImpl*>(
                    newNode(doc, DomNodeType::Entity, QualifiedName::intern(name, QString()), QString()));
                e->publicId = fromXml(ent->ExternalID);
                e->systemId = fromXml(ent->SystemID);
                if (ent->etype == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY)
                    e->notationName = fromXml(ent->content);
                if (ent->children)
                    children(e, ent->children, true, true);
                e->flags |= FlagReadOnly;
                e->parent = dt;
                dt->entities.push_back(e);
            } else if (x->type == XML_ATTRIBUTE_DECL) {
                auto* ad = reinterpret_cast<xmlAttributePtr>(x);
                if (!ad->defaultValue || ad->def == XML_ATTRIBUTE_REQUIRED
                    || ad->def == XML_ATTRIBUTE_IMPLIED)
                    continue;
                QString qname = fromXml(ad->name);
                if (ad->prefix)
                    qname = fromXml(ad->prefix) + QLatin1Char(':') + qname;
                if (qname == QLatin1String("xmlns") || qname.startsWith(QLatin1String("xmlns:")))
                    continue;
                const QString uri = qname.startsWith(QLatin1String("xml:")) ? xmlNamespaceUri() : QString();
                auto& list = doc->attrDefaults[fromXml(ad->elem)];
                bool dup = false;
                for (const AttrDefault& d : list)
                    dup = dup || d.name->qname == qname;
                if (!dup)
                    list.push_back({QualifiedName::intern(qname, uri), fromXml(ad->defaultValue)});
            }
        }
    }

    NodeImpl* doctype(xmlDtdPtr dtd, xmlDocPtr src)
    {
        auto* dt = static_cast<DoctypeImpl*>(newNode(doc, DomNodeType::DocumentType,
                                                     QualifiedName::intern(fromXml(dtd->name), QString()),
                                                     QString()));
        dt->publicId = fromXml(dtd->ExternalID);
        dt->systemId = fromXml(dtd->SystemID);
        QSet<QString> seen;
        entitiesOf(dt, src->intSubset, seen);
        entitiesOf(dt, src->extSubset, seen);
        QSet<QString> seenNotations;
        auto addNotations = [&](xmlDtdPtr d) {
            if (!d || !d->notations)
                return;
            struct Ctx
            {
                Converter* self;
                DoctypeImpl* dt;
                QSet<QString>* seen;
            } c{this, dt, &seenNotations};
            xmlHashScan(static_cast<xmlNotationTablePtr>(d->notations),
                        [](void* payload, void* data, const xmlChar*) {
                            auto* c = static_cast<Ctx*>(data);
                            auto* nota = static_cast<xmlNotationPtr>(payload);
                            const QString name = fromXml(nota->name);
                            if (c->seen->contains(name))
                                return;
                            c->seen->insert(name);
                            auto* e = static_cast<EntityImpl*>(
                                newNode(c->self->doc, DomNodeType::Notation,
                                        QualifiedName::intern(name, QString()), QString()));
                            e->publicId = fromXml(nota->PublicID);
                            e->systemId = fromXml(nota->SystemID);
                            e->flags |= FlagReadOnly;
                            e->parent = c->dt;
                            c->dt->notations.push_back(e);
                        },
                        &c);
        };
        addNotations(src->intSubset);
        addNotations(src->extSubset);
        std::sort(dt->notations.begin(), dt->notations.end(),
                  [](NodeImpl* a, NodeImpl* b) { return a->name->qname < b->name->qname; });
        dt->flags |= FlagReadOnly;
        return dt;
    }

    void top(xmlDocPtr src, const QString& doctypeText)
    {
        for (xmlNodePtr x = src->children; x; x = x->next) {
            NodeImpl* n = nullptr;
            if (x->type == XML_DTD_NODE) {
                n = doctype(reinterpret_cast<xmlDtdPtr>(x), src);
                auto* dt = static_cast<DoctypeImpl*>(n);
                dt->text = doctypeText;
            } else if (x->type == XML_TEXT_NODE) {
                continue; // never at the top of our tree
            } else {
                n = convert(x, false);
            }
            if (n)
                linkBefore(doc, n, nullptr);
        }
    }
};

// --- encoding sniffing -------------------------------------------------------------------

enum class Sniffed { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Other };

Sniffed sniff(const QByteArray& b, int* bomLength)
{
    *bomLength = 0;
    const auto u = [&](int i) { return i < b.size() ? uchar(b.at(i)) : 0x100; };
    if (u(0) == 0xEF && u(1) == 0xBB && u(2) == 0xBF) {
        *bomLength = 3;
        return Sniffed::Utf8;
    }
    if (u(0) == 0xFF && u(1) == 0xFE && u(2) == 0 && u(3) == 0) {
        *bomLength = 4;
        return Sniffed::Utf32LE;
    }
    if (u(0) == 0 && u(1) == 0 && u(2) == 0xFE && u(3) == 0xFF) {
        *bomLength = 4;
        return Sniffed::Utf32BE;
    }
    if (u(0) == 0xFF && u(1) == 0xFE) {
        *bomLength = 2;
        return Sniffed::Utf16LE;
    }
    if (u(0) == 0xFE && u(1) == 0xFF) {
        *bomLength = 2;
        return Sniffed::Utf16BE;
    }
    if (u(0) == 0x3C && u(1) == 0 && u(2) == 0 && u(3) == 0)
        return Sniffed::Utf32LE;
    if (u(0) == 0 && u(1) == 0 && u(2) == 0 && u(3) == 0x3C)
        return Sniffed::Utf32BE;
    if (u(0) == 0x3C && u(1) == 0 && u(2) == 0x3F && u(3) == 0)
        return Sniffed::Utf16LE;
    if (u(0) == 0 && u(1) == 0x3C && u(2) == 0 && u(3) == 0x3F)
        return Sniffed::Utf16BE;
    return Sniffed::Other;
}

// The declared encoding of an ASCII-compatible document, or empty.
QByteArray declaredEncoding(const QByteArray& b, int offset)
{
    if (!b.mid(offset, 5).startsWith("<?xml"))
        return {};
    const qsizetype end = b.indexOf("?>", offset);
    if (end < 0)
        return {};
    const QByteArray decl = b.mid(offset, end - offset);
    const qsizetype at = decl.indexOf("encoding");
    if (at < 0)
        return {};
    qsizetype i = at + 8;
    while (i < decl.size() && (decl[i] == ' ' || decl[i] == '=' || decl[i] == '\t' || decl[i] == '\r'
                               || decl[i] == '\n'))
        ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\''))
        return {};
    const char quote = decl[i];
    const qsizetype close = decl.indexOf(quote, i + 1);
    if (close < 0)
        return {};
    return decl.mid(i + 1, close - i - 1);
}

QString decodeWithLibxml(const QByteArray& bytes, const QByteArray& encoding)
{
    xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(encoding.constData());
    if (!handler)
        return {};
    xmlBufferPtr in = xmlBufferCreateStatic(const_cast<char*>(bytes.constData()), size_t(bytes.size()));
    xmlBufferPtr out = xmlBufferCreate();
    QString result;
    if (in && out && xmlCharEncInFunc(handler, out, in) >= 0)
        result = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(out)), xmlBufferLength(out));
    if (out)
        xmlBufferFree(out);
    if (in)
        xmlBufferFree(in);
    xmlCharEncCloseFunc(handler);
    return result;
}

// The data of the XML declaration at the start of decoded text, or null when none.
QString declarationData(const QString& text)
{
    int start = 0;
    if (text.startsWith(QChar(0xFEFF)))
        start = 1;
    if (text.mid(start, 5) != QLatin1String("<?xml") || text.size() <= start + 5
        || !names::isWhitespace(text.at(start + 5)))
        return QString();
    const qsizetype end = text.indexOf(QLatin1String("?>"), start + 5);
    if (end < 0)
        return QString();
    QString data = text.mid(start + 5, end - start - 5).trimmed();
    if (data.isNull())
        data = QLatin1String("");
    return data;
}

QString decodePrefix(const QByteArray& bytes, int maxBytes)
{
    return decodeXmlBytes(bytes.left(maxBytes));
}

// --- error mapping -----------------------------------------------------------------------

struct Failure
{
    HResult code = 0;
    const global::ErrorRecord* record = nullptr;
};

bool isUndefinedEntity(int code) { return code == XML_ERR_UNDECLARED_ENTITY || code == XML_WAR_UNDECLARED_ENTITY; }

Failure classify(const global::ErrorCollector& errors, bool externals, bool validate, bool libxmlFailed)
{
    // Failures libxml2 itself lets pass: undefined entities and unloadable external
    // resources (only a warning when the external subset was not read).
    for (const global::ErrorRecord& r : errors.records) {
        if (isUndefinedEntity(r.code))
            return {hr::UndefinedEntity, &r};
        if ((r.code == XML_IO_LOAD_ERROR || r.code == XML_IO_NETWORK_ATTEMPT) && (externals || validate))
            return {hr::ObjectNotFound, &r};
    }
    if (!libxmlFailed)
        return {};
    // The first real error explains the failure; non-fatal messages before it do not count
    // unless nothing else was reported.
    for (const global::ErrorRecord& r : errors.records) {
        if (r.level < XML_ERR_ERROR || r.code == XML_DTD_NO_DTD || r.code == XML_WAR_NS_URI)
            continue;
        if ((r.domain == XML_FROM_VALID || r.domain == XML_FROM_DTD) && !validate)
            continue;
        if (r.level == XML_ERR_FATAL || r.domain == XML_FROM_NAMESPACE || r.domain == XML_FROM_VALID
            || r.domain == XML_FROM_DTD)
            return {hr::ParseErrorBase + r.code, &r};
    }
    for (const global::ErrorRecord& r : errors.records) {
        if (r.level >= XML_ERR_ERROR && r.code != XML_DTD_NO_DTD)
            return {hr::ParseErrorBase + r.code, &r};
    }
    return {hr::ParseErrorBase, nullptr};
}

QString lineOf(const QString& text, int line, int* offset)
{
    int start = 0;
    for (int l = 1; l < line; ++l) {
        const qsizetype nl = text.indexOf(QLatin1Char('\n'), start);
        if (nl < 0)
            return QString();
        start = int(nl) + 1;
    }
    qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    if (end < 0)
        end = text.size();
    *offset = start;
    QString s = text.mid(start, end - start);
    if (s.endsWith(QLatin1Char('\r')))
        s.chop(1);
    return s;
}

void clearChildren(DocImpl* doc)
{
    while (doc->first)
        detachAndMaybeFree(doc->first);
    doc->attrDefaults.clear();
    touch(doc);
}

bool loadBytes(DomDocument& document, const QByteArray& bytes, const char* forcedEncoding,
               const QString& url, const QString* decodedText)
{
    global::ensureInitialized();
    auto* doc = static_cast<DocImpl*>(document.impl());
    DomParseError& pe = *doc->parseError;
    pe = DomParseError();
    pe.url = url;

    int options = XML_PARSE_NONET | XML_PARSE_DTDATTR;
    if (doc->resolveExternals || doc->validateOnParse)
        options |= XML_PARSE_DTDLOAD;
    if (doc->validateOnParse)
        options |= XML_PARSE_DTDVALID;
    if (forcedEncoding)
        options |= XML_PARSE_IGNORE_ENC; // loadXML text is already decoded, whatever it declares

    global::ErrorCollector errors;
    std::unordered_set<const void*> defaulted;
    xmlDocPtr parsed = nullptr;
    bool libxmlFailed = false;
    {
        global::CollectorScope scope(&errors);
        global::ExternalsScope externals(doc->resolveExternals || doc->validateOnParse);
        xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
        if (!ctxt) {
            pe.errorCode = hr::E_OUTOFMEMORY;
            pe.reason = QStringLiteral("Out of memory.");
            return false;
        }
        g_saxStart = xmlSAX2StartElementNs;
        ctxt->sax->startElementNs = startElementNsHook;
        g_defaulted = &defaulted;
        const QByteArray urlBytes = QFile::encodeName(url);
        parsed = xmlCtxtReadMemory(ctxt, bytes.constData(), int(bytes.size()),
                                   url.isEmpty() ? nullptr : urlBytes.constData(), forcedEncoding, options);
        g_defaulted = nullptr;
        // libxml2 checks namespace names for URI syntax on their escaped form (every "&"
        // as "&#38;"), so "?a=1&amp;b=2&amp;c=3" fails its check. A namespace name is any
        // string; only that check is discounted, real namespace errors still fail the load.
        bool nsFailed = !ctxt->nsWellFormed;
        if (nsFailed) {
            nsFailed = false;
            for (const global::ErrorRecord& r : errors.records) {
                if (r.domain == XML_FROM_NAMESPACE && r.code != XML_WAR_NS_URI && r.level >= XML_ERR_ERROR)
                    nsFailed = true;
            }
        }
        libxmlFailed = !parsed || !ctxt->wellFormed || nsFailed
            || (doc->validateOnParse && !ctxt->valid && parsed && (parsed->intSubset || parsed->extSubset));
        xmlFreeParserCtxt(ctxt);
    }
    if (bytes.size() > INT_MAX)
        libxmlFailed = true;

    const Failure failure = classify(errors, doc->resolveExternals, doc->validateOnParse, libxmlFailed);
    // Everything the document held goes; nodes held elsewhere live on detached.
    clearChildren(doc);
    if (failure.code != 0) {
        if (parsed)
            xmlFreeDoc(parsed);
        pe.errorCode = failure.code;
        if (failure.record) {
            pe.reason = failure.record->message;
            pe.line = failure.record->line;
            pe.linepos = failure.record->column;
        } else {
            pe.reason = QStringLiteral("The document could not be parsed.");
        }
        const QString text = decodedText ? *decodedText : decodeXmlBytes(bytes);
        if (pe.line > 0) {
            int offset = 0;
            pe.srcText = lineOf(text, pe.line, &offset);
            pe.filepos = offset + std::max(0, pe.linepos - 1);
        }
        return false;
    }

    // The declaration, which libxml2 does not keep.
    const QString head = decodedText ? decodedText->left(4096) : decodePrefix(bytes, 4096);
    const QString decl = declarationData(head);
    if (!decl.isNull()) {
        NodeImpl* pi = newNode(doc, DomNodeType::ProcessingInstruction,
                               QualifiedName::intern(QStringLiteral("xml"), QString()), decl);
        linkBefore(doc, pi, nullptr);
    }
    QString doctypeText;
    if (parsed->intSubset) {
        doctypeText = scanDoctype(decodedText ? *decodedText : decodeXmlBytes(bytes));
    }
    Converter conv(doc, !doc->preserveWhiteSpace);
    conv.defaulted = &defaulted;
    conv.useSubsets(parsed);
    conv.top(parsed, doctypeText);
    xmlFreeDoc(parsed);
    doc->url = url;
    touch(doc);
    return true;
}

} // namespace

QString decodeXmlBytes(const QByteArray& bytes)
{
    int bom = 0;
    switch (sniff(bytes, &bom)) {
    case Sniffed::Utf8:
        return QString::fromUtf8(bytes.constData() + bom, bytes.size() - bom);
    case Sniffed::Utf16LE:
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(bom));
    case Sniffed::Utf16BE:
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(bom));
    case Sniffed::Utf32LE:
        return QStringDecoder(QStringDecoder::Utf32LE).decode(bytes.mid(bom));
    case Sniffed::Utf32BE:
        return QStringDecoder(QStringDecoder::Utf32BE).decode(bytes.mid(bom));
    case Sniffed::Other:
        break;
    }
    const QByteArray enc = declaredEncoding(bytes, 0).toUpper();
    if (enc.isEmpty() || enc == "UTF-8" || enc == "UTF8")
        return QString::fromUtf8(bytes);
    if (enc == "ISO-8859-1" || enc == "LATIN1" || enc == "US-ASCII" || enc == "ASCII")
        return QString::fromLatin1(bytes);
    QString viaLibxml = decodeWithLibxml(bytes, enc);
    if (!viaLibxml.isEmpty())
        return viaLibxml;
    return QString::fromUtf8(bytes);
}

QString scanDoctype(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (i < n && text.at(i) == QChar(0xFEFF))
        ++i;
    // Skip the prolog: declaration, white space, comments and PIs.
    while (i < n) {
        if (names::isWhitespace(text.at(i))) {
            ++i;
        } else if (text.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype e = text.indexOf(QLatin1String("-->"), i + 4);
            if (e < 0)
                return {};
            i = e + 3;
        } else if (text.mid(i, 2) == QLatin1String("<?")) {
            const qsizetype e = text.indexOf(QLatin1String("?>"), i + 2);
            if (e < 0)
                return {};
            i = e + 2;
        } else {
            break;
        }
    }
    if (text.mid(i, 9) != QLatin1String("<!DOCTYPE"))
        return {};
    const qsizetype start = i;
    i += 9;
    bool inSubset = false;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype e = text.indexOf(c, i + 1);
            if (e < 0)
                return {};
            i = e + 1;
        } else if (inSubset && text.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype e = text.indexOf(QLatin1String("-->"), i + 4);
            if (e < 0)
                return {};
            i = e + 3;
        } else if (inSubset && text.mid(i, 2) == QLatin1String("<?")) {
            const qsizetype e = text.indexOf(QLatin1String("?>"), i + 2);
            if (e < 0)
                return {};
            i = e + 2;
        } else if (c == QLatin1Char('[')) {
            inSubset = true;
            ++i;
        } else if (c == QLatin1Char(']')) {
            inSubset = false;
            ++i;
        } else if (c == QLatin1Char('>') && !inSubset) {
            return text.mid(start, i + 1 - start);
        } else {
            ++i;
        }
    }
    return {};
}

bool loadFile(DomDocument& document, const QString& pathOrFileUrl)
{
    auto* doc = static_cast<DocImpl*>(document.impl());
    if (!doc)
        return false;
    bool refused = false;
    QString path = global::localPathForUrl(pathOrFileUrl, &refused);
    DomParseError& pe = *doc->parseError;
    if (refused || path.isEmpty() || !QFileInfo(path).isFile()) {
        pe = DomParseError();
        pe.url = pathOrFileUrl;
        pe.errorCode = refused || !QFileInfo(path).exists() || path.isEmpty() ? hr::ObjectNotFound : hr::AccessDenied;
        pe.reason = refused ? QStringLiteral("Only local files can be loaded.")
                            : QStringLiteral("The system cannot locate the object specified.");
        while (doc->first)
            detachAndMaybeFree(doc->first);
        touch(doc);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        pe = DomParseError();
        pe.url = pathOrFileUrl;
        pe.errorCode = hr::AccessDenied;
        pe.reason = QStringLiteral("Access is denied.");
        while (doc->first)
            detachAndMaybeFree(doc->first);
        touch(doc);
        return false;
    }
    const QByteArray bytes = file.readAll();
    return loadBytes(document, bytes, nullptr, path, nullptr);
}

bool loadText(DomDocument& document, const QString& text)
{
    if (!document.impl())
        return false;
    QString body = text;
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    const QByteArray bytes = body.toUtf8();
    return loadBytes(document, bytes, "UTF-8", QString(), &body);
}

void appendConverted(DocImpl* doc, xmlDocPtr src, bool dropWhitespace)
{
    Converter conv(doc, dropWhitespace);
    for (xmlNodePtr x = src->children; x; x = x->next) {
        if (x->type == XML_DTD_NODE)
            continue;
        if (x->type == XML_TEXT_NODE && names::isWhitespaceOnly(fromXml(x->content)))
            continue;
        if (NodeImpl* n = conv.convert(x, false))
            linkBefore(doc, n, nullptr);
    }
}

} // namespace qrx::xml
