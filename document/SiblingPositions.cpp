/*
 * Turns a node into a counting key and finds its position by counting keys along its parent's
 * children. A cursor for each parent keeps the last node found and the counts up to and including
 * it, so the next lookup goes on from there. The cursors are valid for one document at one
 * modification stamp; Position drops them when either differs.
 */
#include "document/SiblingPositions.h"

using namespace qrx::xml;

namespace {

const QString kAnyElement = QStringLiteral("*");
const QString kText = QStringLiteral("t");
const QString kComment = QStringLiteral("c");
const QString kInstruction = QStringLiteral("p");

bool IsDeclaration(const DomNode& node)
{
    return node.nodeName() == QLatin1String("xml") && node.parentNode()
           && node.parentNode().nodeType() == DomNodeType::Document;
}

} // namespace

QString SiblingPositions::Key(const DomNode& node, bool anyElement)
{
    switch (node.nodeType()) {
    case DomNodeType::Element: {
        if (anyElement)
            return kAnyElement;
        const QString uri = node.namespaceURI();
        // The leading letter keeps the two kinds of name apart, and keeps both apart from the
        // one-letter keys: an element named "t" in no namespace gets "qt", not the "t" of text.
        if (uri.isEmpty())
            return QLatin1Char('q') + node.nodeName();
        return QLatin1Char('n') + uri + QLatin1Char(' ') + node.baseName();
    }
    case DomNodeType::Text:
    case DomNodeType::CDataSection:
        return kText;
    case DomNodeType::Comment:
        return kComment;
    case DomNodeType::ProcessingInstruction:
        return IsDeclaration(node) ? QString() : kInstruction;
    default:
        return QString();
    }
}

// An element adds to the count of its name (its qualified name in no
// namespace, else its local name in its namespace) and to that of any element.
void SiblingPositions::Count(const DomNode& node, QHash<QString, int>& counts)
{
    if (node.nodeType() == DomNodeType::Element) {
        ++counts[kAnyElement];
        ++counts[Key(node, false)];
        return;
    }
    const QString key = Key(node, false);
    if (!key.isEmpty())
        ++counts[key];
}

int SiblingPositions::Position(const DomNode& node, bool anyElement)
{
    const DomNode parent = node.parentNode();
    const QString key = Key(node, anyElement);
    // A node without a parent, or of a kind no step counts, is the first of its kind by
    // definition.
    if (!parent || key.isEmpty())
        return 1;
    const DomDocument document = node.ownerDocument();
    const quint64 stamp = document ? document.modificationStamp() : 0;
    if (document != m_document || stamp != m_stamp) {
        m_cursors.clear();
        m_document = document;
        m_stamp = stamp;
    }
    Cursor& cursor = m_cursors[parent];
    // The counts already include this node. They hold for either value of anyElement, because
    // Count adds each element under both keys.
    if (cursor.last == node)
        return cursor.counts.value(key);
    // Forward from the last lookup; a node before it starts the walk again.
    for (int pass = 0; pass < 2; ++pass) {
        // For children a, b, a, reaching the last one leaves "*" at 3, "qa" at 2 and "qb" at 1, so
        // the answer is 2, or 3 with anyElement.
        DomNode c = cursor.last ? cursor.last.nextSibling() : parent.firstChild();
        for (; c; c = c.nextSibling()) {
            Count(c, cursor.counts);
            if (c == node) {
                cursor.last = c;
                return cursor.counts.value(key);
            }
        }
        // The walk ran off the end, so the node stands before the last lookup; the second pass
        // counts afresh from the first child.
        cursor.last = DomNode();
        cursor.counts.clear();
    }
    return 1;
}
