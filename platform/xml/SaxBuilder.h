#pragma once

#include "platform/xml/NodeImpl.h"
#include "platform/xml/TreeConverter.h"

#include <QByteArray>
#include <QString>

#include <libxml/parser.h>

#include <exception>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qrx::xml {
class LoadWatch;
}

namespace qrx::xml::detail {

class ExpansionBudget;

// Builds our tree straight from libxml2's SAX2 events, so a load holds no second tree and
// never appends to libxml2's attribute lists (quadratic in 2.9). libxml2 keeps what only it can
// hold: the DTD and, for each entity, its parsed content (built once by its own handlers the
// first time the entity is referenced, then converted once and shared by every reference).
// A validating load also lets libxml2 build its tree, which its validator reads.
class SaxBuilder
{
public:
    SaxBuilder(DocImpl* doc, ExpansionBudget* budget, bool dropWhitespace, bool validating);
    ~SaxBuilder();
    SaxBuilder(const SaxBuilder&) = delete;
    SaxBuilder& operator=(const SaxBuilder&) = delete;

    // Installs the handlers on a parser context (and the entity parses it starts).
    void install(xmlParserCtxtPtr ctxt);
    // Completes the document type from the parsed DTD once the parse is done.
    void finish(xmlDocPtr parsed, const QString& doctypeText);
    // Rethrows what a handler caught (an exhausted heap, a spent budget); handlers stop the
    // parse instead of throwing through libxml2's C frames.
    void rethrowFailure() const;

private:
    struct Frame
    {
        NodeImpl* node;
        bool preserve;
        // White space the rule drops unless the element turns out to hold non-blank text
        // (mixed content) or nothing else: each run with the child it follows.
        bool mixed = false;
        std::vector<std::pair<NodeImpl*, QString>> blanks;
        // Since the last child element ended with only comments, processing instructions and
        // blank runs on one line after it: how many of those runs end `blanks`; -1 otherwise.
        int sameLineRuns = -1;
    };
    struct NameKey
    {
        const void* local;
        const void* prefix;
        const void* uri;
        bool operator==(const NameKey& o) const { return local == o.local && prefix == o.prefix && uri == o.uri; }
    };
    struct NameKeyHash
    {
        size_t operator()(const NameKey& k) const;
    };
    struct DeclKey
    {
        const void* element;
        const void* elementPrefix;
        const void* name;
        const void* prefix;
        bool operator==(const DeclKey& o) const
        {
            return element == o.element && elementPrefix == o.elementPrefix && name == o.name && prefix == o.prefix;
        }
    };
    struct DeclKeyHash
    {
        size_t operator()(const DeclKey& k) const;
    };
    enum DeclFlag : quint8 { DeclId = 1, DeclCollapse = 2 };
    // An attribute as its start tag wrote it, in libxml2's input.
    struct WrittenAttribute
    {
        const xmlChar* name;
        int nameLength;
        const xmlChar* value;
        int valueLength;
        xmlChar quote;
    };

    static void onStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                               int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                               const xmlChar** attributes);
    static void onEndElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri);
    static void onCharacters(void* ctx, const xmlChar* ch, int len);
    static void onCdata(void* ctx, const xmlChar* value, int len);
    static void onComment(void* ctx, const xmlChar* value);
    static void onProcessingInstruction(void* ctx, const xmlChar* target, const xmlChar* data);
    static void onReference(void* ctx, const xmlChar* name);
    static void onInternalSubset(void* ctx, const xmlChar* name, const xmlChar* externalId, const xmlChar* systemId);

    template <class F>
    void guarded(void* ctx, F&& f);
    // Tells the load's watch how far the parse has read; throws its cancel.
    void reportProgress();

    void startElement(xmlParserCtxtPtr ctxt, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                      int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                      const xmlChar** attributes);
    void markDefaulted(xmlParserCtxtPtr ctxt, int nbDefaulted);
    // Puts the element's attributes, declarations among them, in the order the start tag wrote
    // them, and keeps the written form of values a save would not reproduce.
    void arrangeAsWritten(xmlParserCtxtPtr ctxt, NodeImpl* e, int nbNamespaces, const xmlChar** namespaces,
                          int nbSpecified, const xmlChar** attributes);
    bool readStartTag(xmlParserCtxtPtr ctxt);
    void appendText(const xmlChar* ch, int len);
    void flushText();
    // Puts back the blank runs held for the innermost element.
    void keepBlanks();
    // Keeps the pending blank run, and those on the same line before it, when they are content
    // between two sibling elements.
    void keepBlankBetweenElements();
    // A comment or processing instruction comes: the line since the last child element goes on.
    void continueSameLine();
    NodeImpl* add(NodeImpl* n);
    const QualifiedName* elementName(const xmlChar* local, const xmlChar* prefix, const xmlChar* uri);
    const QualifiedName* attributeName(const xmlChar* local, const xmlChar* prefix, const xmlChar* uri);
    const QualifiedName* declarationName(const xmlChar* prefix);
    const QualifiedName* plainName(const xmlChar* name);
    QString attributeValue(xmlParserCtxtPtr ctxt, const xmlChar* begin, const xmlChar* end, bool* viaEntity);
    // Short strings repeat (flags, counts, single words): their copies share one string.
    QString text(const xmlChar* p, qsizetype len);
    quint8 declarationFlags(const xmlChar* element, const xmlChar* elementPrefix, const xmlChar* name,
                            const xmlChar* prefix);

    DocImpl* m_doc;
    ExpansionBudget* m_budget;
    bool m_dropWhitespace;
    bool m_validating;
    LoadWatch* m_watch;
    // Handler calls since the watch last heard: a few thousand take well under a millisecond.
    static constexpr int kEventsPerReport = 4096;
    int m_sinceReport = 0;
    xmlParserCtxtPtr m_main = nullptr;
    std::exception_ptr m_failure;
    TreeConverter m_converter;
    bool m_subsetsKnown = false;
    std::unordered_set<const void*> m_defaulted; // attributes of entity content that are DTD defaults
    std::vector<Frame> m_stack;
    std::vector<WrittenAttribute> m_written;
    std::vector<NodeImpl*> m_ordered;
    DoctypeImpl* m_doctype = nullptr;
    // Text arrives in pieces; blank runs that the white-space rule may drop wait as bytes.
    QString m_text;
    QByteArray m_blank;
    std::unordered_map<NameKey, const QualifiedName*, NameKeyHash> m_elementNames;
    std::unordered_map<NameKey, const QualifiedName*, NameKeyHash> m_attributeNames;
    // Names by the libxml2 dictionary's pointers, one per slot, in front of the maps: a document
    // repeats a few names millions of times, and a slot costs a compare where the map hashes.
    struct NameSlot
    {
        NameKey key{};
        const QualifiedName* name = nullptr;
    };
    static constexpr size_t kNameSlots = 64;
    NameSlot m_elementSlots[kNameSlots];
    NameSlot m_attributeSlots[kNameSlots];
    std::unordered_map<const void*, const QualifiedName*> m_plainNames;
    std::unordered_map<const void*, const QualifiedName*> m_declarationNames;
    std::unordered_map<const void*, QString> m_namespaceValues;
    std::unordered_map<DeclKey, quint8, DeclKeyHash> m_declarations;
    struct ShortText
    {
        quint64 bytes = 0;
        qsizetype length = -1;
        QString text;
    };
    ShortText m_shortTexts[256];
};

} // namespace qrx::xml::detail
