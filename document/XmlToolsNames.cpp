/*
 * Resolves prefixes and namespaces against the declarations in scope at a node, and creates
 * elements and attributes that fit them. The lookups climb from a node through its parent
 * elements, and the checks, the removal of redundant declarations and the creation calls rest on
 * them. AnalyzeName leaves its findings in members that CheckAttributeName then reads, so a later
 * analysis overwrites an earlier one. New nodes come from the scratch document, and a null node or
 * a false result tells the caller that nothing usable was made or found.
 */
#include "document/XmlTools.h"

#include "core/Controller.h"
#include "core/GlobalModule.h"
#include "core/ResourceStrings.h"

#include "core/UiTextNames.h"
#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomElement.h"
#include "platform/xml/DomNamedNodeMap.h"

using namespace qrx::xml;

namespace {

const QString kXmlns = QStringLiteral("xmlns");

// The climbing loops end on this test: it fails for the document above the root as well as for a
// null parent.
bool IsElement(const DomNode& node)
{
    return !node.isNull() && node.nodeType() == DomNodeType::Element;
}

} // namespace

void XmlTools::SetNamespacePrompt(NamespacePrompt prompt)
{
    m_namespacePrompt = std::move(prompt);
}

// --- splitting and declaration names ------------------------------------------

QString XmlTools::SplitQualifiedName(const QString& name, QString& localName)
{
    // The split is at the first colon: "p:a" gives "p" and "a", "a:b:c" gives "a" and "b:c".
    // Without a colon the whole name is local and the prefix is empty.
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        localName = name;
        return QString();
    }
    localName = name.mid(colon + 1);
    return name.left(colon);
}

void XmlTools::GetXmlnsAttributeName(const QString& prefix, QString& declarationName, bool& isDefault)
{
    // Prefix "p" gives "xmlns:p"; an empty prefix gives plain "xmlns" and sets isDefault.
    isDefault = prefix.isEmpty();
    declarationName = isDefault ? kXmlns : kXmlns + QLatin1Char(':') + prefix;
}

// --- lookups in scope ---------------------------------------------------------------

bool XmlTools::LookupNamespaceUri(const DomNode& node, const QString& prefix, QString& uri)
{
    QString name;
    bool isDefault = false;
    GetXmlnsAttributeName(prefix, name, isDefault);
    return GetInheritedAttribute(node, name, uri);
}

bool XmlTools::GetInheritedAttribute(const DomNode& node, const QString& name, QString& value)
{
    // The nearest element that carries the attribute wins, so an inner declaration hides an outer
    // one. The walk starts at the node itself and finds nothing when that is not an element. value
    // is written only on success.
    try {
        for (DomNode current = node; IsElement(current); current = current.parentNode()) {
            const DomAttribute attribute = current.toElement().getAttributeNode(name);
            // An attribute that is present only as a DTD default is passed over, and the climb
            // goes on.
            if (!attribute.isNull() && attribute.specified()) {
                value = attribute.value();
                return true;
            }
        }
    } catch (const DomError&) {
        // A refused read means the attribute is not found; the false result says so.
    }
    return false;
}

bool XmlTools::LookupPrefix(const DomNode& node, QString& prefix, const QString& namespaceUri)
{
    try {
        for (DomNode current = node; IsElement(current); current = current.parentNode()) {
            const DomNamedNodeMap attributes = current.attributes();
            const int count = attributes.length();
            for (int i = 0; i < count; ++i) {
                const DomNode attribute = attributes.item(i);
                if (attribute.prefix() != kXmlns || attribute.nodeValue() != namespaceUri)
                    continue;
                // A nearer declaration of the same prefix would give the name
                // another namespace at the node.
                const QString candidate = attribute.baseName();
                QString bound;
                // The candidate is resolved again from the starting node. With p bound to "u1" on
                // the outer element and to "u2" on the inner one, a search for "u1" from the inner
                // element meets p on the outer one, but p resolves to "u2" here, so the search
                // goes on.
                if (LookupNamespaceUri(node, candidate, bound) && bound == namespaceUri) {
                    prefix = candidate;
                    return true;
                }
            }
        }
    } catch (const DomError&) {
        // A refused read means no prefix is bound here; the false result says so.
    }
    return false;
}

// --- name analysis ------------------------------------------------------------------

bool XmlTools::AnalyzeName(const QString& qualifiedName)
{
    NodeNamePrefix = SplitQualifiedName(qualifiedName, NodeNameBase);
    // A bare "xmlns" is stored as prefix "xmlns" with an empty base, so that ClassifyNamePrefix
    // marks it as a namespace declaration just like "xmlns:p".
    if (NodeNamePrefix.isEmpty() && NodeNameBase == kXmlns) {
        NodeNamePrefix = kXmlns;
        NodeNameBase.clear();
    }
    return ClassifyNamePrefix();
}

bool XmlTools::ClassifyNamePrefix()
{
    // Works only from NodeNamePrefix, which must be set first. For "p:a" the result is true, as p
    // needs a declaration; for "xml:lang", "xmlns:p" and an unprefixed name it is false. The test
    // takes in any prefix that begins with "xml".
    AttributeIsXmlns = NodeNamePrefix == kXmlns;
    AttributeIsGlobal = !NodeNamePrefix.isEmpty();
    AttributeIsXml = NodeNamePrefix.startsWith(QLatin1String("xml"));
    NameSpaceMustBeDeclared = AttributeIsGlobal && !AttributeIsXml;
    return NameSpaceMustBeDeclared;
}

bool XmlTools::CheckAttributeName(const DomElement& element, const QString& qualifiedName, const DomAttribute& edited)
{
    // Decides whether the element can carry this name, leaving out the attribute being edited.
    // Prefix first, then the same written name, then the same expanded name: the last step needs
    // the NodeNameSpaceUri found by the first.
    if (AnalyzeName(qualifiedName)) {
        QString uri;
        if (!LookupNamespaceUri(element, NodeNamePrefix, uri)) {
            m_description = UiText(UiTextId::DuplicateAttributeNameOrUndefinedNamespace);
            return false;
        }
        NodeNameSpaceUri = uri;
    } else {
        NodeNameSpaceUri.clear();
    }
    try {
        const DomAttribute same = element.getAttributeNode(qualifiedName);
        if (!same.isNull()) {
            // The member is filled even when the attribute found is the edited one, so it points
            // to a real conflict only when the result is false.
            XmlAttributeInConflict = same;
            if (same == edited)
                return true;
            m_description = UiText(UiTextId::DuplicateAttributeNameOrUndefinedNamespace);
            return false;
        }
        // An unprefixed attribute is in no namespace, so the comparison of written names has
        // already settled it.
        if (!NameSpaceMustBeDeclared)
            return true;
        // The same expanded name under another prefix.
        const DomNamedNodeMap attributes = element.attributes();
        // With p and q both bound to "u", "p:x" and "q:x" are the same attribute to a
        // namespace-aware parser, though their written names differ.
        const int count = attributes.length();
        for (int i = 0; i < count; ++i) {
            const DomNode attribute = attributes.item(i);
            if (attribute == edited)
                continue;
            if (attribute.baseName() == NodeNameBase && !attribute.prefix().isEmpty()
                && attribute.namespaceURI() == NodeNameSpaceUri) {
                XmlAttributeInConflict = attribute.toAttribute();
                m_description = UiText(UiTextId::DuplicateAttributeNameOrUndefinedNamespace);
                return false;
            }
        }
    } catch (const DomError& e) {
        CaptureError(e.hresult(), e.description());
        return false;
    }
    return true;
}

void XmlTools::ForgetNodesOf(const DomDocument& document)
{
    // The conflict member holds a node between calls; it is dropped only when it belongs to the
    // given document, so a conflict in another document stays available.
    if (!XmlAttributeInConflict.isNull() && XmlAttributeInConflict.ownerDocument() == document)
        XmlAttributeInConflict = DomAttribute();
}

// --- redundant declarations ---------------------------------------------------------

bool XmlTools::RemoveRedundantNamespaceDecls(DomNode node, const DomElement& target)
{
    if (node.isNull())
        return false;
    if (node.nodeType() == DomNodeType::Element)
        return RemoveRedundantDeclsOfElement(node.toElement(), target);
    if (node.nodeType() != DomNodeType::DocumentFragment)
        return false;
    // For a fragment only its top-level elements are examined; declarations deeper down stay.
    bool removed = false;
    for (DomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.nodeType() == DomNodeType::Element && RemoveRedundantDeclsOfElement(child.toElement(), target))
            removed = true;
    }
    return removed;
}

bool XmlTools::RemoveRedundantDeclsOfElement(DomElement element, const DomElement& target)
{
    if (element.isNull())
        return false;
    // Only a declaration that the target's scope makes with the same URI is
    // redundant; dropping one that binds the prefix to another URI would move
    // every node that uses it once the markup stands under the target.
    QList<DomAttribute> redundant;
    const DomNamedNodeMap attributes = element.attributes();
    const int count = attributes.length();
    for (int i = 0; i < count; ++i) {
        const DomNode attribute = attributes.item(i);
        if (!attribute.specified() || attribute.prefix() != kXmlns)
            continue;
        QString inScope;
        if (LookupNamespaceUri(target, attribute.baseName(), inScope) && inScope == attribute.nodeValue())
            redundant.append(attribute.toAttribute());
    }
    // Removal waits until the scan is over, because taking attributes out during it would shift
    // the indexes of the map being read.
    for (const DomAttribute& attribute : redundant)
        Capture([&] { element.removeAttributeNode(attribute); });
    return !redundant.isEmpty();
}

// --- creating elements and attributes ---------------------------------------------

DomElement XmlTools::CreateElementNs(const QString& qualifiedName, const QString& namespaceUri, bool writeDeclaration)
{
    // With writeDeclaration the element also carries the declaration that binds its own prefix:
    // "p:a" with "u" gets xmlns:p="u". If that attribute cannot be set, the result is null
    // although the element itself was made.
    DomElement element = CreateElement(qualifiedName, namespaceUri, !namespaceUri.isEmpty());
    if (!writeDeclaration || element.isNull())
        return element;
    QString localName, declaration;
    bool isDefault = false;
    GetXmlnsAttributeName(SplitQualifiedName(qualifiedName, localName), declaration, isDefault);
    const bool ok = Capture([&] {
        DomAttribute attribute = m_scratch.createAttribute(declaration);
        attribute.setValue(namespaceUri);
        element.setAttributeNode(attribute);
    });
    return ok ? element : DomElement();
}

DomElement XmlTools::CreateElementFromParts(const QString& prefix, const QString& localName,
                                            const QString& namespaceUri)
{
    bool both = false;
    return CreateElement(JoinQualifiedName(prefix, localName, both), namespaceUri, !namespaceUri.isEmpty());
}

DomElement XmlTools::CreateElementInScope(const DomNode& context, const QString& qualifiedName, bool mayAsk)
{
    QString localName;
    const QString prefix = SplitQualifiedName(qualifiedName, localName);
    QString uri;
    // Scope comes first. An empty prefix looks up plain "xmlns", so an unprefixed name takes the
    // default namespace in force at the context.
    if (LookupNamespaceUri(context, prefix, uri))
        return CreateElement(qualifiedName, uri, true);
    if (prefix.isEmpty())
        return CreateElement(qualifiedName, QString(), false);
    // The user is asked only for an undeclared prefix, and only when a prompt has been set. The
    // answer is written as a declaration on the new element, because the context has none.
    if (mayAsk && m_namespacePrompt) {
        const QString answer = m_namespacePrompt(QStringLiteral("Element Namespace"),
                                                 QStringLiteral("Namespace for ") + qualifiedName + QLatin1Char('?'));
        if (!answer.isEmpty())
            return CreateElementNs(qualifiedName, answer, true);
    }
    // Without an answer the prefix is dropped, since nothing binds it: "p:a" becomes a plain "a".
    return CreateElement(localName, QString(), false);
}

DomAttribute XmlTools::CreateAttribute(const QString& name, const QString& namespaceUri, bool inNamespace)
{
    DomAttribute attribute;
    Capture([&] {
        if (inNamespace)
            attribute = m_scratch.createNode(DomNodeType::Attribute, name, namespaceUri).toAttribute();
        else
            attribute = m_scratch.createAttribute(name);
    });
    return attribute;
}

DomAttribute XmlTools::CreateAttributeNs(const QString& qualifiedName, const QString& namespaceUri,
                                         const DomElement& context)
{
    QString localName;
    const QString prefix = SplitQualifiedName(qualifiedName, localName);
    // The default namespace does not apply to attributes, so an unprefixed name is created without
    // one and the namespaceUri passed in goes unused.
    if (prefix.isEmpty()) {
        if (localName == kXmlns)
            return CreateAttribute(qualifiedName, QString(), true);
        return CreateAttribute(qualifiedName, QString(), false);
    }
    if (!namespaceUri.isEmpty())
        return CreateAttribute(qualifiedName, namespaceUri, true);
    if (prefix == kXmlns)
        return CreateAttribute(qualifiedName, QString(), true);
    QString uri;
    // The URI is missing, so the prefix must be declared at the context or above it; otherwise the
    // result is null.
    if (!GetInheritedAttribute(context, kXmlns + QLatin1Char(':') + prefix, uri))
        return DomAttribute();
    return CreateAttribute(qualifiedName, uri, true);
}

DomAttribute XmlTools::CreateAttributeFromParts(const QString& prefix, const QString& localName,
                                                const QString& namespaceUri)
{
    bool both = false;
    const QString name = JoinQualifiedName(prefix, localName, both);
    if (prefix.isEmpty())
        return CreateAttribute(name, QString(), false);
    // Unlike CreateAttributeNs there is no context to search here, so a prefix that does not begin
    // with "xml" needs its URI from the caller, and an empty one gives a null attribute.
    if (prefix.startsWith(QLatin1String("xml")))
        return CreateAttribute(name, QString(), true);
    if (namespaceUri.isEmpty())
        return DomAttribute();
    return CreateAttribute(name, namespaceUri, true);
}
