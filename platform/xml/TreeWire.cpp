/*
 * Flattens a libxml2 tree into tagged records and builds a tree back from them. encode() walks the
 * nodes in document order, closing an element's children with an end tag; decode() checks the
 * magic, makes an empty document and has Decoder read the records in that same order, tracking the
 * namespace declarations in scope. The marked node travels as a number, so both sides must count
 * the same nodes in the same sequence: the document is 0, then an element, its attributes, its
 * children. Any change to the fields or their order on one side needs its twin on the other.
 */
#include "platform/xml/TreeWire.h"

#include "platform/xml/LibxmlLink.h"
#include "platform/xml/WireFormat.h"
#include "platform/xml/WireReader.h"
#include "platform/xml/WireWriter.h"

#include <libxml/tree.h>
#include <libxml/dict.h>
#include <libxml/parserInternals.h>
#include <libxml/valid.h>

#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace qrx::xml::detail {

namespace {

using namespace wire;

// The declaration a node uses: none, or its prefix and namespace name.
void nsRef(WireWriter& w, xmlNsPtr ns)
{
    w.byte(ns ? 1 : 0);
    if (ns) {
        w.maybe(ns->prefix);
        w.text(ns->href);
    }
}

// An attribute's value as the text of its children.
void attributeValue(WireWriter& w, xmlAttrPtr a)
{
    // Adjacent text and CDATA children are joined, so "a" followed by "b" travels as "ab" and
    // comes back as a single text child.
    std::vector<char> value;
    for (xmlNodePtr c = a->children; c; c = c->next) {
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content) {
            const char* s = reinterpret_cast<const char*>(c->content);
            value.insert(value.end(), s, s + std::strlen(s));
        }
    }
    // WireWriter::text() measures with strlen, so the terminator is needed; it also makes an
    // attribute without children a valid empty string.
    value.push_back(0);
    w.text(reinterpret_cast<const xmlChar*>(value.data()));
}

struct Decoder
{
    WireReader& in;
    xmlDocPtr doc;
    quint64 mark;
    quint64 index = 0;
    xmlNodePtr marked = nullptr;
    // The declarations in scope, innermost last.
    std::vector<xmlNsPtr> scope;

    void count(xmlNodePtr n)
    {
        // Compares before incrementing, so the first node counted has number 0. A mark of kNoMark
        // matches no node, and `marked` stays null.
        if (index++ == mark)
            marked = n;
    }

    // A string of the bytes, NUL-terminated and interned in the document's dictionary (names,
    // prefixes and namespace names repeat; the dictionary keeps one copy of each).
    const xmlChar* interned()
    {
        quint32 n = 0;
        const char* p = in.view(&n);
        if (!in.ok())
            return nullptr;
        // view() gives bytes without a terminator, hence the explicit length; the dictionary's
        // copy has one.
        const xmlChar* s = xmlDictLookup(doc->dict, reinterpret_cast<const xmlChar*>(p ? p : ""), int(n));
        if (!s)
            throw std::bad_alloc();
        return s;
    }

    // A prefix: null for none, which differs from an empty one.
    bool prefix(const xmlChar** out)
    {
        *out = nullptr;
        // A read past the end also gives 0, so ok() tells a null prefix from bytes that ran out.
        if (!in.byte())
            return in.ok();
        *out = interned();
        return *out != nullptr;
    }

    // The declaration a reference names: the innermost in scope with its prefix and name, else
    // one made on `element`.
    bool nsRef(xmlNodePtr element, xmlNsPtr* out)
    {
        *out = nullptr;
        if (!in.byte())
            return in.ok();
        const xmlChar* pre = nullptr;
        if (!prefix(&pre))
            return false;
        const xmlChar* href = interned();
        if (!href)
            return false;
        // The xml prefix is bound without any declaration. The library supplies its own for the
        // document, so the scope is not searched and the name just read is not compared.
        if (pre && xmlStrEqual(pre, reinterpret_cast<const xmlChar*>("xml"))) {
            *out = xmlSearchNs(doc, element, reinterpret_cast<const xmlChar*>("xml"));
            return *out != nullptr;
        }
        // Walking backwards finds the nearest declaration first. A null prefix matches only a null
        // one, and a declaration with the right prefix but another name is passed over.
        for (auto it = scope.rbegin(); it != scope.rend(); ++it) {
            xmlNsPtr ns = *it;
            const bool samePrefix = pre ? ns->prefix && xmlStrEqual(ns->prefix, pre) : !ns->prefix;
            if (samePrefix && xmlStrEqual(ns->href, href)) {
                *out = ns;
                return true;
            }
        }
        *out = xmlNewNs(element, href, pre);
        if (!*out)
            return false;
        // Later attributes and descendants can now share this declaration; run() drops it from the
        // scope when the element ends.
        scope.push_back(*out);
        return true;
    }

    // Reads the fields in the order encode() writes them: name, declarations, the element's own
    // namespace, attributes. The declarations must come before the references, since an element
    // may use a prefix it declares itself.
    bool element(xmlNodePtr under, xmlNodePtr* made)
    {
        const xmlChar* name = interned();
        if (!name)
            return false;
        // The name belongs to the dictionary, which the node then uses as its own.
        xmlNodePtr x = xmlNewDocNodeEatName(doc, nullptr, const_cast<xmlChar*>(name), nullptr);
        if (!x)
            throw std::bad_alloc();
        // Linked before the rest is read, so that a failure further on leaves the half-built
        // element to decode(), which frees the whole document.
        linkLastChild(under, x);
        count(x);
        *made = x;
        const quint32 defs = in.number<quint32>();
        // Testing ok() here ends the loop once the bytes run out, however large the count claims
        // to be.
        for (quint32 i = 0; i < defs && in.ok(); ++i) {
            const xmlChar* pre = nullptr;
            if (!prefix(&pre))
                return false;
            const xmlChar* href = interned();
            if (!href)
                return false;
            xmlNsPtr ns = xmlNewNs(x, href, pre);
            if (!ns)
                return false; // a second declaration of one prefix on one element
            scope.push_back(ns);
        }
        if (!nsRef(x, &x->ns))
            return false;
        const quint32 attrs = in.number<quint32>();
        for (quint32 i = 0; i < attrs && in.ok(); ++i) {
            const xmlChar* attrName = interned();
            xmlNsPtr ns = nullptr;
            if (!attrName || !nsRef(x, &ns))
                return false;
            quint32 length = 0;
            // This points into the input itself, not into a scratch buffer, so it stays valid
            // across the next read.
            const char* value = in.view(&length);
            const bool isId = in.byte() != 0;
            if (!in.ok())
                return false;
            xmlAttrPtr a = xmlNewNsPropEatName(x, ns, const_cast<xmlChar*>(attrName), nullptr);
            if (!a)
                throw std::bad_alloc();
            // The value as one text child, as the library makes it.
            xmlNodePtr t = xmlNewDocTextLen(doc, reinterpret_cast<const xmlChar*>(value ? value : ""), int(length));
            if (!t)
                throw std::bad_alloc();
            t->parent = reinterpret_cast<xmlNodePtr>(a);
            a->children = a->last = t;
            count(reinterpret_cast<xmlNodePtr>(a));
            // Registering the value lets ID lookups find the attribute in the new document. The
            // result is ignored, so a value registered twice does not fail the decode.
            if (isId)
                xmlAddID(nullptr, doc, t->content, a);
        }
        return in.ok();
    }

    bool leaf(char tag, xmlNodePtr under)
    {
        xmlNodePtr x = nullptr;
        switch (tag) {
        case kText: {
            const bool noEscape = in.byte() != 0;
            quint32 n = 0;
            const char* s = in.view(&n);
            if (!in.ok())
                return false;
            x = xmlNewDocTextLen(doc, reinterpret_cast<const xmlChar*>(s ? s : ""), int(n));
            // libxml2 recognises unescaped text by the address of this name, not by its spelling,
            // so the library's own pointer must be assigned; encode() tests for it the same way.
            if (x && noEscape)
                x->name = xmlStringTextNoenc;
            break;
        }
        case kCData: {
            quint32 n = 0;
            const char* s = in.view(&n);
            if (!in.ok())
                return false;
            x = xmlNewCDataBlock(doc, reinterpret_cast<const xmlChar*>(s ? s : ""), int(n));
            break;
        }
        case kComment: {
            const xmlChar* s = in.text();
            if (!s)
                return false;
            x = xmlNewDocComment(doc, s);
            break;
        }
        case kPi: {
            // The target and the content need separate scratch buffers: a second text() call would
            // overwrite the string the first one returned.
            const xmlChar* target = in.text2();
            const xmlChar* s = in.text();
            if (!target || !s)
                return false;
            x = xmlNewDocPI(doc, target, s);
            break;
        }
        default:
            return false;
        }
        if (!x)
            throw std::bad_alloc();
        linkLastChild(under, x);
        count(x);
        return true;
    }

    // The children of the document, element by element down and back up: no recursion, as
    // trees may nest deeper than the stack allows.
    bool run()
    {
        count(reinterpret_cast<xmlNodePtr>(doc));
        // The scope's size as it was before each open element, one entry per level.
        std::vector<size_t> marks;
        xmlNodePtr parent = reinterpret_cast<xmlNodePtr>(doc);
        while (in.ok()) {
            const char tag = in.byte();
            if (!in.ok())
                return false;
            if (tag == kEndChildren) {
                // The document's own end must be the last byte; anything after it rejects the
                // input.
                if (parent == reinterpret_cast<xmlNodePtr>(doc))
                    return in.atEnd();
                scope.resize(marks.back());
                marks.pop_back();
                parent = parent->parent;
            } else if (tag == kElement) {
                // Saved before element() adds its declarations. With 2 in scope and an element
                // declaring 1, the scope grows to 3 and its end tag cuts it back to 2.
                marks.push_back(scope.size());
                xmlNodePtr made = nullptr;
                if (!element(parent, &made))
                    return false;
                parent = made;
            } else if (!leaf(tag, parent)) {
                return false;
            }
        }
        // Reached when a read had failed before the first tag, as when the bytes stop inside the
        // mark's number.
        return false;
    }
};

} // namespace

QByteArray TreeWire::encode(xmlDocPtr doc, const xmlNode* mark)
{
    WireWriter w;
    w.out.append(kMagic, sizeof kMagic);
    // The mark's place, filled in once the walk has met it.
    const qsizetype markAt = w.out.size();
    // Stays as written if the walk never meets the mark, which is also the case for a null mark or
    // a node of a skipped kind.
    w.u64(kNoMark);
    quint64 index = 0;
    // Patches the number in by offset, because the buffer may move as it grows. In <a
    // x="1"><b/></a> the document is 0, a is 1, x is 2 and b is 3.
    const auto count = [&](const xmlNode* n) {
        if (n == mark)
            std::memcpy(w.out.data() + markAt, &index, sizeof index);
        ++index;
    };
    count(reinterpret_cast<const xmlNode*>(doc));
    xmlNodePtr top = reinterpret_cast<xmlNodePtr>(doc);
    xmlNodePtr n = doc->children;
    while (n) {
        bool descend = false;
        switch (n->type) {
        case XML_ELEMENT_NODE: {
            w.byte(kElement);
            w.text(n->name);
            count(n);
            quint32 defs = 0;
            // The list has no stored length, and the decoder needs the count ahead of the entries,
            // so it is walked twice.
            for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next)
                ++defs;
            w.u32(defs);
            for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next) {
                w.maybe(ns->prefix);
                w.text(ns->href);
            }
            nsRef(w, n->ns);
            quint32 attrs = 0;
            for (xmlAttrPtr a = n->properties; a; a = a->next)
                ++attrs;
            w.u32(attrs);
            for (xmlAttrPtr a = n->properties; a; a = a->next) {
                w.text(a->name);
                nsRef(w, a->ns);
                attributeValue(w, a);
                w.byte(a->atype == XML_ATTRIBUTE_ID ? 1 : 0);
                count(reinterpret_cast<const xmlNode*>(a));
            }
            descend = true;
            break;
        }
        case XML_TEXT_NODE:
            w.byte(kText);
            w.byte(n->name == xmlStringTextNoenc ? 1 : 0);
            w.text(n->content);
            count(n);
            break;
        case XML_CDATA_SECTION_NODE:
            w.byte(kCData);
            w.text(n->content);
            count(n);
            break;
        case XML_COMMENT_NODE:
            w.byte(kComment);
            w.text(n->content);
            count(n);
            break;
        case XML_PI_NODE:
            w.byte(kPi);
            w.text(n->name);
            w.text(n->content);
            count(n);
            break;
        default:
            // Entity references, document types and the like: not part of these trees.
            break;
        }
        // Only elements are entered. Skipped kinds write nothing and are not counted, so the
        // numbering stays in step with the decoder.
        if (descend && n->children) {
            n = n->children;
            continue;
        }
        // A childless element still gets its end tag, since the decoder treats every element as
        // open until one arrives.
        if (descend)
            w.byte(kEndChildren);
        // Climbs from a last child, closing each parent left behind, and stops below the document,
        // whose end is written after the loop. <a><b/><c/></a> gives E a, E b, ), E c, ), ), and
        // then the document's ).
        while (!n->next && n->parent && n->parent != top) {
            n = n->parent;
            w.byte(kEndChildren);
        }
        n = n->next;
    }
    w.byte(kEndChildren);
    return std::move(w.out);
}

xmlDocPtr TreeWire::decode(const QByteArray& bytes, xmlNodePtr* marked)
{
    if (marked)
        *marked = nullptr;
    if (bytes.size() < qsizetype(sizeof kMagic) || std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0)
        return nullptr;
    WireReader in(bytes.constData() + sizeof kMagic, bytes.constData() + bytes.size());
    // A number cut short is not tested here: the reader remembers the failure and run() returns
    // false.
    const quint64 mark = in.number<quint64>();
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (!doc)
        throw std::bad_alloc();
    // Set before any node exists, because node names are interned in it and freeing a node
    // consults it to tell which strings it must not free itself.
    doc->dict = xmlDictCreate();
    Decoder d{in, doc, mark, 0, nullptr, {}};
    bool ok = false;
    try {
        ok = doc->dict && d.run();
    } catch (...) {
        // The Decoder does not own the document, so the partly built tree is freed here before the
        // exception goes on.
        xmlFreeDoc(doc);
        throw;
    }
    if (!ok) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    // Null as well when the number lies beyond the last node counted.
    if (marked)
        *marked = d.marked;
    return doc;
}

} // namespace qrx::xml::detail
