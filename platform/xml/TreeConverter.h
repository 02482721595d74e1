#pragma once

#include "platform/xml/NodeImpl.h"

#include <QHash>
#include <QString>

#include <libxml/entities.h>
#include <libxml/tree.h>

#include <map>
#include <unordered_set>

namespace qrx::xml::detail {

class ExpansionBudget;

QString fromXml(const xmlChar* s);
QString fromXml(const xmlChar* s, qsizetype length);
// A namespace name as written: without entity substitution libxml2 keeps every "&" of an xmlns
// value as the text "&#38;" (only "&" is kept that way), so it is decoded once.
QString namespaceHref(const xmlChar* s);

// Copies libxml2 nodes into our tree: entity expansions (once per entity, then shared by
// every reference), document types with their entities and notations, attribute values with
// entity references, transform results. Every node is linked to its parent as soon as it
// exists, so a failure part way (out of memory, a spent expansion budget) leaves nothing that
// the document does not own.
class TreeConverter
{
public:
    TreeConverter(DocImpl* doc, bool dropWhitespace);
    ~TreeConverter();
    TreeConverter(const TreeConverter&) = delete;
    TreeConverter& operator=(const TreeConverter&) = delete;

    // Attributes in the set are DTD defaults (not specified).
    void setDefaulted(const std::unordered_set<const void*>* defaulted) { m_defaulted = defaulted; }
    // Entity expansions are charged to the budget (none: unlimited).
    void setBudget(ExpansionBudget* budget) { m_budget = budget; }
    // The DTDs whose attribute declarations normalise values; their entities expand in
    // namespace names.
    void useSubsets(xmlDocPtr src);
    bool hasAttributeDeclarations() const { return m_hasAttrDecls; }

    // Converts `first` and its following siblings (only `first` when `single`) into children
    // of `parent`, with a work list instead of recursion.
    void children(NodeImpl* parent, xmlNodePtr first, bool preserve, bool readOnly, bool single = false);
    // The expansion of an entity under a reference: read-only copies of its converted content.
    void expand(NodeImpl* ref, xmlEntityPtr ent, bool preserve);
    // Fills a document type node from libxml2's DTD (entities, notations, attribute defaults).
    void fillDoctype(DoctypeImpl* dt, xmlDtdPtr dtd, xmlDocPtr src, const QString& text);
    // The top-level nodes of a parsed document, its document type included.
    void top(xmlDocPtr src, const QString& doctypeText);

    // An attribute value from libxml2's node list, entity references expanded; `viaEntity`
    // tells whether a reference took part.
    QString attributeValue(xmlDocPtr src, xmlNodePtr list, bool* viaEntity = nullptr);
    // A namespace name as libxml2 passes it: entity references left in place when it does not
    // substitute entities, which a declaration's value expands like any other attribute value.
    QString namespaceName(const xmlChar* href);
    // Values of attributes declared with a type other than CDATA are trimmed and their inner
    // runs of spaces collapsed.
    static void collapseSpaces(QString& value);
    // The declaration of an attribute in the DTDs in use, or null.
    xmlAttributePtr declarationOf(const QByteArray& elementQName, const xmlChar* name, const xmlChar* prefix) const;

private:
    struct Template
    {
        NodeImpl* holder = nullptr;
        qint64 cost = 0;
    };

    const QualifiedName* nameOf(const xmlChar* local, xmlNsPtr ns);
    void attrText(xmlDocPtr src, xmlNodePtr list, QString& out, bool inEntity, int depth, bool* viaEntity);
    bool blankIsContent(xmlNodePtr text);
    void normalizeDeclared(xmlNodePtr element, xmlAttrPtr attr, QString& value);
    bool attributes(NodeImpl* e, xmlNodePtr x, bool preserve, bool readOnly);
    const Template* templateFor(xmlEntityPtr ent, bool preserve);
    static qint64 costOf(const NodeImpl* top);
    void entitiesOf(DoctypeImpl* dt, xmlDtdPtr dtd, QSet<QString>& seen);

    DocImpl* m_doc;
    bool m_dropWhitespace;
    const std::unordered_set<const void*>* m_defaulted = nullptr;
    ExpansionBudget* m_budget = nullptr;
    QHash<std::pair<const void*, const void*>, const QualifiedName*> m_names;
    // Keyed by entity and xml:space rule; a null holder marks one being converted.
    std::map<std::pair<const void*, bool>, Template> m_templates;
    bool m_hasAttrDecls = false;
    xmlDtdPtr m_subsets[2] = {nullptr, nullptr};
    xmlDocPtr m_src = nullptr;
    xmlNodePtr m_mixedParent = nullptr;
    bool m_mixed = false;
};

} // namespace qrx::xml::detail
