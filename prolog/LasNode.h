#pragma once

#include "platform/xml/DomDocument.h"

#include <QList>
#include <QString>

#include <memory>

namespace qrx::prolog {

class LasDomFactory;
class LasNode;
using LasNodePtr = std::shared_ptr<LasNode>;

// A small DOM-like node outside the DOM: the prolog parser's result tree and the
// single elements of the XHTML conversion. One class serves every node type; its
// name is kept as qualified name, prefix and local name, each derived from the
// others when read while stale. Nodes have no parent: lists share their nodes.
class LasNode
{
public:
    // DOM node type: 1 element, 2 attribute, 3 text, ... 9 document, 11 fragment.
    qint32 nodeType = 9;
    // 1-based index in the parser's decoded input where this leaf's token began.
    qint32 InputSourceIndex = 0;

    QString NodeName();
    void LetNodeName(const QString& name);
    QString Prefix();
    void LetPrefix(const QString& prefix);
    QString LocalName();
    void LetLocalName(const QString& localName);
    QString NodeValue() const { return m_value; }
    void LetNodeValue(const QString& value) { m_value = value; }
    QString NamespaceUri() const { return m_namespaceUri; }
    void LetNamespaceUri(const QString& uri) { m_namespaceUri = uri; }
    bool HasPrefix() { return !Prefix().isEmpty(); }

    // Creators: the receiving node is only the factory; nothing is attached.
    LasNodePtr CreateNode(qint32 type) const;
    LasNodePtr CreateElement(const QString& qualifiedName) const;
    LasNodePtr CreateFragment() const;
    LasNodePtr CreateTextNode(const QString& text) const;

    // A document or fragment adds its children (and keeps its own list); any other
    // node is added itself. Answers the node passed in.
    LasNodePtr AppendChild(const LasNodePtr& child);
    LasNodePtr AppendElementWithText(const QString& name, const QString& text, qint32 index);
    // The children list; no object until the first append.
    const QList<LasNodePtr>* ChildNodes() const { return m_children.get(); }
    LasNodePtr FirstChild() const;
    bool HasChildNodes() const { return m_children && !m_children->isEmpty(); }

    // Adds an attribute; false (and no change) when an attribute of that name, in
    // any case, is present already. An xmlns attribute that matches this element's
    // prefix sets its namespace URI.
    [[nodiscard]] bool SetAttribute(const QString& name, const QString& value);
    LasNodePtr GetAttribute(const QString& name) const;
    const QList<LasNodePtr>* Attributes() const { return m_attributes.get(); }
    // The first direct child element with exactly this name.
    LasNodePtr FindChildElement(const QString& name) const;

    // Markup of the node and its subtree; nothing is escaped.
    QString Serialize();

    // The equivalent DOM node, made through the factory; no node when a factory
    // refuses (an element's children that give none are skipped). An element's
    // attributes are set in list order and its children appended in order; a
    // DomError from that append ends the conversion and reaches the caller. A
    // document or fragment skips a child that cannot be made or appended. A
    // comment's text is mended when the DOM refuses it, and the mended text is
    // kept as this node's value. Attributes, entities, document types and
    // notations give no node.
    qrx::xml::DomNode CreateDomNode(LasDomFactory& factory);

private:
    void Split();
    void Join();

    QString m_qname;
    bool m_qnameValid = false;
    QString m_prefix;
    bool m_prefixValid = true;
    QString m_local;
    bool m_localValid = false;
    QString m_namespaceUri;
    QString m_value;
    std::unique_ptr<QList<LasNodePtr>> m_attributes;
    std::unique_ptr<QList<LasNodePtr>> m_children;
};

} // namespace qrx::prolog
