/*
 * Builds a light XML tree of shared nodes and turns it into markup text or into real DOM nodes.
 * Each node keeps its name in two forms, the whole name and the prefix and local part, with flags
 * that say which form is current; setters mark the other form stale and getters rebuild it on
 * demand. Children and attributes sit in lists that are allocated only when first needed.
 * Serialize and CreateDomNode both walk the tree recursively and choose by nodeType, which uses
 * the DOM's standard numbers, such as 1 for an element and 3 for text.
 */
#include "prolog/LasNode.h"

#include "prolog/LasDomFactory.h"

namespace qrx::prolog {

void LasNode::Split()
{
    if (!m_qnameValid)
        return;
    // The cut is at the first colon, so "a:b:c" gives prefix "a" and local part "b:c".
    const qsizetype colon = m_qname.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        // A plain "xmlns" attribute counts as all prefix with an empty local part, so SetAttribute
        // can match it against an element that has no prefix.
        if (nodeType == 2 && m_qname == QLatin1String("xmlns")) {
            m_prefix = QStringLiteral("xmlns");
            m_local.clear();
        } else {
            m_prefix.clear();
            m_local = m_qname;
        }
    } else {
        m_prefix = m_qname.left(colon);
        m_local = m_qname.mid(colon + 1);
    }
    m_prefixValid = true;
    m_localValid = true;
}

void LasNode::Join()
{
    // Both parts must be current; otherwise the name stays invalid and NodeName answers with an
    // empty string.
    if (!m_prefixValid || !m_localValid)
        return;
    m_qname = m_prefix.isEmpty() ? m_local : m_prefix + QLatin1Char(':') + m_local;
    m_qnameValid = true;
}

QString LasNode::NodeName()
{
    if (!m_qnameValid)
        Join();
    return m_qnameValid ? m_qname : QString();
}

void LasNode::LetNodeName(const QString& name)
{
    m_qname = name;
    m_qnameValid = true;
    // The old parts are only marked stale; the next call that needs one of them runs Split on the
    // new name.
    m_prefixValid = false;
    m_localValid = false;
}

QString LasNode::Prefix()
{
    if (!m_prefixValid)
        Split();
    return m_prefixValid ? m_prefix : QString();
}

void LasNode::LetPrefix(const QString& prefix)
{
    // The local part has to be saved out of the whole name before that name goes stale. With "a:b"
    // and a new prefix "c", Split keeps "b" and a later Join gives "c:b"; without it "b" would be
    // lost.
    if ((!m_prefixValid || !m_localValid) && m_qnameValid)
        Split();
    m_prefix = prefix;
    m_prefixValid = true;
    m_qnameValid = false;
}

QString LasNode::LocalName()
{
    if (!m_localValid)
        Split();
    return m_localValid ? m_local : QString();
}

void LasNode::LetLocalName(const QString& localName)
{
    if ((!m_prefixValid || !m_localValid) && m_qnameValid)
        Split();
    m_local = localName;
    m_localValid = true;
    m_qnameValid = false;
}

// The new node is not attached to this one; the caller must append it.
LasNodePtr LasNode::CreateNode(qint32 type) const
{
    auto n = std::make_shared<LasNode>();
    n->nodeType = type;
    return n;
}

LasNodePtr LasNode::CreateElement(const QString& qualifiedName) const
{
    auto n = CreateNode(1);
    n->LetNodeName(qualifiedName);
    return n;
}

LasNodePtr LasNode::CreateFragment() const
{
    return CreateNode(11);
}

LasNodePtr LasNode::CreateTextNode(const QString& text) const
{
    auto n = CreateNode(3);
    n->LetNodeValue(text);
    return n;
}

LasNodePtr LasNode::AppendChild(const LasNodePtr& child)
{
    if (!child)
        return child;
    // A document or fragment is not inserted itself: its children are added in order. It also
    // keeps its own list, so both parents then share the same child nodes.
    if (child->nodeType == 9 || child->nodeType == 11) {
        if (!child->m_children)
            return child;
        if (!m_children)
            m_children = std::make_unique<QList<LasNodePtr>>();
        // A copy first: the fragment may be this very node.
        const QList<LasNodePtr> kids = *child->m_children;
        m_children->append(kids);
        return child;
    }
    if (!m_children)
        m_children = std::make_unique<QList<LasNodePtr>>();
    m_children->append(child);
    return child;
}

LasNodePtr LasNode::AppendElementWithText(const QString& name, const QString& text, qint32 index)
{
    auto element = CreateElement(name);
    // Only the element gets the source index; its text node does not.
    element->InputSourceIndex = index;
    element->AppendChild(CreateTextNode(text));
    AppendChild(element);
    return element;
}

LasNodePtr LasNode::FirstChild() const
{
    if (!m_children || m_children->isEmpty())
        return {};
    return m_children->first();
}

bool LasNode::SetAttribute(const QString& name, const QString& value)
{
    if (!m_attributes)
        m_attributes = std::make_unique<QList<LasNodePtr>>();
    for (const LasNodePtr& a : *m_attributes) {
        // Names are compared without regard to case, so "ID" is refused once "id" exists, and the
        // first value stays.
        if (a->m_qnameValid && a->m_qname.compare(name, Qt::CaseInsensitive) == 0)
            return false;
    }
    auto attr = CreateNode(2);
    attr->LetNodeName(name);
    attr->LetNodeValue(value);
    m_attributes->append(attr);
    // A declaration on the element itself sets its namespace when it names the element's own
    // prefix: on "a:b", the attribute "xmlns:a" has local part "a" and matches. The test runs only
    // here, so the element's name must be set before its attributes.
    if (attr->HasPrefix() && attr->Prefix() == QLatin1String("xmlns") && attr->LocalName() == Prefix())
        m_namespaceUri = value;
    return true;
}

LasNodePtr LasNode::GetAttribute(const QString& name) const
{
    if (!m_attributes)
        return {};
    for (const LasNodePtr& a : *m_attributes) {
        if (a->m_qname.compare(name, Qt::CaseInsensitive) == 0)
            return a;
    }
    return {};
}

// Searches direct children only and returns the first match; unlike attribute lookup, the
// comparison is case-sensitive.
LasNodePtr LasNode::FindChildElement(const QString& name) const
{
    if (!m_children)
        return {};
    for (const LasNodePtr& c : *m_children) {
        if (c->nodeType == 1 && c->NodeName() == name)
            return c;
    }
    return {};
}

QString LasNode::Serialize()
{
    auto children = [this]() {
        QString s;
        if (m_children) {
            for (const LasNodePtr& c : *m_children)
                s += c->Serialize();
        }
        return s;
    };
    switch (nodeType) {
    case 1: {
        const QString name = NodeName();
        QString s = QLatin1Char('<') + name;
        if (m_attributes) {
            for (const LasNodePtr& a : *m_attributes)
                s += QLatin1Char(' ') + a->Serialize();
        }
        if (HasChildNodes())
            s += QLatin1Char('>') + children() + QLatin1String("</") + name + QLatin1Char('>');
        else
            s += QLatin1String("/>");
        return s;
    }
    case 2:
        return NodeName() + QLatin1String("=\"") + m_value + QLatin1Char('"');
    case 5:
        return QLatin1Char('&') + NodeName() + QLatin1Char(';');
    case 6:
        return {};
    // The separating space is written only when there is data: target "t" with data "d" gives "<?t
    // d?>", without data "<?t?>".
    case 7:
        return QLatin1String("<?") + NodeName() + (m_value.isEmpty() ? QString() : QLatin1Char(' ') + m_value)
               + QLatin1String("?>");
    case 8:
        return QLatin1String("<!--") + m_value + QLatin1String("-->");
    case 9:
    case 11:
        return children();
    // Text and other remaining types contribute their stored value as it stands.
    default:
        return m_value;
    }
}

using qrx::xml::DomDocument;
using qrx::xml::DomElement;
using qrx::xml::DomError;
using qrx::xml::DomNode;

// A null node means that the factory refused or that the type has no conversion here, as for a
// lone attribute. Parents skip null children and carry on.
DomNode LasNode::CreateDomNode(LasDomFactory& factory)
{
    switch (nodeType) {
    case 1: {
        // An empty namespace URI is passed on as "no namespace".
        DomElement element = factory.CreateElement(NodeName(), m_namespaceUri, !m_namespaceUri.isEmpty());
        if (element.isNull())
            return DomNode();
        if (m_attributes) {
            for (const LasNodePtr& a : *m_attributes) {
                if (a->nodeType == 2)
                    factory.SetAttribute(element, a->NodeName(), a->NodeValue());
            }
        }
        if (m_children) {
            for (const LasNodePtr& c : *m_children) {
                const DomNode child = c->CreateDomNode(factory);
                if (!child.isNull())
                    element.appendChild(child); // a refusal reaches the caller
            }
        }
        return element;
    }
    case 3: {
        DomNode node;
        return factory.CreateTextNode(m_value, node) ? node : DomNode();
    }
    case 4: {
        DomNode node;
        return factory.CreateCDataSection(m_value, node) ? node : DomNode();
    }
    case 5: {
        DomNode node;
        return factory.CreateEntityReference(NodeName(), node) ? node : DomNode();
    }
    case 7: {
        DomNode node;
        return factory.CreateProcessingInstruction(NodeName(), m_value, node) ? node : DomNode();
    }
    case 8: {
        DomNode node;
        // The factory may mend the text in place, so it works on a copy. The mended text is stored
        // back only on success, which keeps this node in step with the DOM comment.
        QString text = m_value;
        if (!factory.CreateComment(text, node, true))
            return DomNode();
        m_value = text;
        return node;
    }
    case 9:
    case 11: {
        DomNode container =
            nodeType == 9 ? DomNode(factory.CreateDomDocument(false, false, false)) : factory.CreateDocumentFragment();
        if (container.isNull())
            return DomNode();
        if (m_children) {
            for (const LasNodePtr& c : *m_children) {
                // The error is caught per child, so one thrown anywhere below a top-level child
                // drops that whole child, because elements let it pass upwards.
                try {
                    const DomNode child = c->CreateDomNode(factory);
                    if (!child.isNull())
                        container.appendChild(child);
                } catch (const DomError&) {
                    // This child is left out; its siblings still come.
                }
            }
        }
        return container;
    }
    default:
        return DomNode();
    }
}

} // namespace qrx::prolog
