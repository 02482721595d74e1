/*
 * Turns requests made of plain values into commands and runs them. Each operation first resolves
 * its names or XPaths through the toolkit from DocumentGlobals, then builds a command and executes
 * it, so a refusal during the resolving leaves the tree as it was. The name analysis leaves its
 * results in fields of that toolkit, which must be read before another name is analysed. Appending
 * an attribute node ends in the same path as setting an attribute by name, while sorting gathers
 * many moves into one compound command.
 */
#include "document/ManagerEdits.h"

#include "document/CmdInsertNode.h"
#include "document/CmdCompound.h"
#include "document/CmdMoveNode.h"
#include "document/CmdReplaceAttribute.h"
#include "document/CmdReplaceNode.h"
#include "document/CmdSetAttribute.h"
#include "document/CmdSetNodeValue.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/Documents.h"
#include "document/SelectionWatch.h"
#include "document/XmlTools.h"

#include "core/CommonSort.h"
#include "core/GlobalModule.h"
#include "core/SortXmlNode.h"

#include "platform/xml/DomNamedNodeMap.h"
#include "platform/xml/DomNodeList.h"

#include <memory>
#include <vector>

using qrx::xml::DomAttribute;
using qrx::xml::DomError;
using qrx::xml::DomNodeType;

namespace {

// Up to this many moves of a sort the views follow each one.
constexpr size_t kMovesShownOneByOne = 256;

// The document may be null for the declaration and attribute operations, which come through here;
// sorting and appending need a document and call it directly.
bool Run(Document* document, const std::shared_ptr<CommandInterface>& command)
{
    if (document)
        return document->ExecuteCommand(command);
    return command->Execute();
}

// The first run of the digits 0 to 9, as a number.
bool FirstNumber(const QString& text, double& number)
{
    // Sign and fraction are not part of the run: "Item -12.5" gives 12. Text without a digit gives
    // false, and SortNodes then leaves that node out.
    qsizetype start = 0;
    while (start < text.size() && !(text[start] >= u'0' && text[start] <= u'9'))
        ++start;
    if (start == text.size())
        return false;
    qsizetype end = start;
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9')
        ++end;
    number = text.mid(start, end - start).toDouble();
    return true;
}

// The key text of a key node: its value, or the text content of a node that
// has no value (an element).
QString KeyText(const qrx::xml::DomNode& node)
{
    return node.hasNodeValue() ? node.nodeValue() : node.text();
}

} // namespace

bool ManagerEdits::SetXmlDeclarationWithUndo(const QString& version, const QString& encoding, const QString& standalone,
                                             DomDocument dom, Document* document, DomNode& newDeclaration)
{
    if (dom.isNull())
        return false;
    XmlTools& tools = DocumentGlobals::Tools();
    // Null in an empty document; the insertion then has no reference node, just as when
    // AppendNodeToDocument adds at the end.
    const DomNode first = dom.firstChild();
    const DomNode current = XmlTools::GetXmlDeclaration(dom);
    DomNode created;
    if (!tools.CreateXmlDeclaration(version, encoding, standalone, created))
        return false;
    // Handed out before the command runs, so the caller holds the created node even if the command
    // then fails.
    newDeclaration = created;
    std::shared_ptr<CommandInterface> command;
    if (current.isNull()) {
        auto insert = std::make_shared<CmdInsertNode>();
        insert->SetParentNode(dom);
        insert->SetNewNode(created);
        insert->SetReferenceNode(first);
        command = insert;
    } else {
        auto replace = std::make_shared<CmdReplaceNode>();
        replace->SetOldNode(current);
        replace->SetNewNode(created);
        command = replace;
    }
    return Run(document, command);
}

// Works in three stages: settle the final name and namespace, look for an attribute that already
// has them, then pick the command. The name arguments are outputs too and may have changed even
// when the result is false.
bool ManagerEdits::SetAttributeWithUndo(Document* document, DomElement& element, int nameMode, QString& qualifiedName,
                                        QString& prefix, QString& localName, QString& namespaceUri,
                                        const QString& value)
{
    if (element.isNull())
        return false;
    XmlTools& tools = DocumentGlobals::Tools();
    bool mustDeclare = false;
    if (nameMode == 0) {
        mustDeclare = tools.AnalyzeName(qualifiedName);
        prefix = tools.NodeNamePrefix;
        localName = tools.NodeNameBase;
    } else {
        // ClassifyNamePrefix takes no arguments and judges the name held in these fields, so they
        // are filled first.
        tools.NodeNamePrefix = prefix;
        tools.NodeNameBase = localName;
        mustDeclare = tools.ClassifyNamePrefix();
    }
    if (nameMode == 2) {
        if (mustDeclare) {
            QString bound;
            // The URI decides, not the prefix passed in: with "a", "id" and a URI that is bound to
            // "b" in scope, the attribute becomes "b:id".
            if (!XmlTools::LookupPrefix(element, bound, namespaceUri))
                return false;
            prefix = bound;
            qualifiedName = prefix + QLatin1Char(':') + localName;
            tools.NodeNamePrefix = prefix;
            // Classified again because the prefix may have changed; mustDeclare and
            // AttributeIsXmlns have to describe the name that is really used.
            mustDeclare = tools.ClassifyNamePrefix();
        } else {
            namespaceUri.clear();
            // A qualified name given by the caller is kept; it is joined from its parts only when
            // empty.
            if (qualifiedName.isEmpty()) {
                bool both = false;
                qualifiedName = XmlTools::JoinQualifiedName(prefix, localName, both);
            }
        }
    } else if (mustDeclare) {
        QString uri;
        // The opposite lookup to mode 2: here the prefix is fixed and the URI is found from it. An
        // unbound prefix ends the call before anything is edited.
        if (!XmlTools::LookupNamespaceUri(element, prefix, uri))
            return false;
        namespaceUri = uri;
    } else {
        namespaceUri.clear();
    }
    // Copied while the toolkit's field still describes this name; another analysis would overwrite
    // it.
    const bool isXmlns = tools.AttributeIsXmlns;

    DomAttribute found;
    try {
        found = element.getAttributeNode(qualifiedName);
        if (found.isNull() && mustDeclare) {
            // The same attribute under another prefix.
            const qrx::xml::DomNamedNodeMap attributes = element.attributes();
            for (int i = 0; i < attributes.length(); ++i) {
                const DomNode a = attributes.item(i);
                // With p and q bound to one URI, p:id and q:id are the same attribute, and an
                // element may not carry both. Unprefixed attributes are passed over because they
                // belong to no namespace.
                if (a.baseName() == localName && !a.prefix().isEmpty() && a.namespaceURI() == namespaceUri) {
                    found = a.toAttribute();
                    break;
                }
            }
        }
    } catch (const DomError& e) {
        tools.RecordDomError(e);
        return false;
    }

    std::shared_ptr<CommandInterface> command;
    // Filled only for the two commands that may leave another element in the tree. It is called
    // after the run, when the command knows that element; setting a value leaves `element` as it
    // is.
    std::function<DomElement()> elementAfter;
    if (found.isNull() || isXmlns) {
        DomAttribute created = mustDeclare ? tools.CreateAttribute(qualifiedName, namespaceUri, true)
                                           : tools.CreateAttribute(qualifiedName, QString(), false);
        if (created.isNull())
            return false;
        try {
            created.setValue(value);
        } catch (const DomError& e) {
            tools.RecordDomError(e);
            return false;
        }
        if (found.isNull()) {
            auto set = std::make_shared<CmdSetAttribute>();
            set->ElementNode = element;
            set->NewAttribute = created;
            elementAfter = [set] { return set->ElementNode; };
            command = set;
        } else {
            auto replace = std::make_shared<CmdReplaceAttribute>();
            replace->ElementNode = element;
            replace->OldAttribute = found;
            replace->NewAttribute = created;
            elementAfter = [replace] { return replace->ElementNode; };
            command = replace;
        }
    } else {
        auto setValue = std::make_shared<CmdSetNodeValue>();
        setValue->XmlNode = found;
        setValue->XmlNodeValue = value;
        command = setValue;
    }
    if (!Run(document, command))
        return false;
    if (elementAfter)
        element = elementAfter();
    return true;
}

bool ManagerEdits::SortNodes(Document* document, const QString& xpath, const QString& keyXPath, SortKey keyMode,
                             bool ascending)
{
    if (!document)
        return false;
    XmlTools& tools = DocumentGlobals::Tools();
    // Both expressions may be costly: the please-wait window with a Cancel; a cancel ends the
    // sort with nothing moved and the toolkit's error E_ABORT.
    const SelectionWatch watch(document->DomDocument());
    const std::optional<qrx::xml::DomNodeList> nodes = tools.SelectNodes(document->DomDocument(), xpath);
    if (!nodes || nodes->length() == 0)
        return false;
    // QuickSort receives just the items and their bounds, so the mode and direction are set here,
    // before it runs.
    GlobalModule::gSortMode = int(keyMode);
    GlobalModule::gSortDirection = ascending ? 1 : -1;

    std::vector<std::unique_ptr<SortXmlNode>> items;
    for (int i = 0; i < nodes->length(); ++i) {
        const DomNode node = nodes->item(i);
        const DomNode key = tools.SelectSingleNode(node, keyXPath);
        // Tested before the null check: a cancelled lookup also finds no key, and the node would
        // pass for one without a key while the sort went on.
        if (watch.Cancelled())
            return false;
        if (key.isNull())
            continue;
        auto item = std::make_unique<SortXmlNode>();
        const QString text = KeyText(key);
        if (keyMode == SortKey::Number) {
            double number = 0;
            if (!FirstNumber(text, number))
                continue;
            item->SetKeyNumber(number);
        } else {
            item->SetKeyText(text);
        }
        item->SetNode(node);
        items.push_back(std::move(item));
    }
    // The bounds are inclusive, so three items are sorted from 0 to 2. A single item needs no
    // sorting but is still moved below.
    if (items.size() >= 2)
        CommonSort::QuickSort(items, 0, qsizetype(items.size()) - 1);

    // One sort is one undo step: every move goes into one compound command.
    auto sort = std::make_shared<CmdCompound>(QStringLiteral("Sort Nodes"));
    // Moving each node to the end in sorted order leaves them sorted: c, x, a, b with no key for x
    // becomes c, x, b, a, then c, x, a, b, then x, a, b, c. Nodes without a key are not moved
    // themselves but end up in front.
    for (const auto& item : items) {
        // The lambda keeps its own copy of the node, since `items` ends with this call while the
        // command can live on for undo.
        const DomNode node = item->Node();
        // The node's next sibling when its turn comes, after the moves before it.
        sort->AddLater([node]() -> CmdCompound::CommandPtr {
            auto move = std::make_shared<CmdMoveNode>();
            move->SetFirstNode(node);
            move->SetStopNode(node.nextSibling());
            move->SetNewParent(node.parentNode());
            return move;
        });
    }
    // No node had a usable key; returning here keeps an empty step out of the undo history.
    if (sort->IsEmpty())
        return false;
    // A view follows each move at a cost that grows with the siblings; past a
    // few hundred moves drawing it again once is far cheaper.
    sort->SetRedrawViewsOnce(items.size() > kMovesShownOneByOne);
    return document->ExecuteCommand(sort);
}

bool ManagerEdits::AppendNodeToDocument(const QString& path, const QString& xpath, RelativeStep step,
                                        const DomNode& node, InsertPosition position, bool select)
{
    if (node.isNull())
        return false;
    // Comes before the search, so that a file opened by this call is already in the document list
    // when FindByPath looks.
    if (OpenFile && !OpenFile(path))
        return false;
    std::shared_ptr<Document> document;
    if (!DocumentGlobals::DocumentList().FindByPath(path, document) || !document)
        return false;
    XmlTools& tools = DocumentGlobals::Tools();
    DomNode target;
    {
        // A costly expression shows the please-wait window with a Cancel; a
        // cancel finds no node and nothing is appended.
        const SelectionWatch watch(document->DomDocument());
        // The result is declared outside the block so that the watch ends with the search, before
        // any command runs.
        target = tools.SelectRelativeNode(document->DomDocument(), xpath, step);
    }
    if (target.isNull())
        return false;

    if (node.nodeType() == DomNodeType::Attribute) {
        if (target.nodeType() != DomNodeType::Element)
            return false;
        DomElement element = target.toElement();
        QString name = node.nodeName();
        QString prefix = node.prefix();
        QString localName = node.baseName();
        QString uri = node.namespaceURI();
        // Mode 2 goes by the namespace URI, because the prefix from the node's source may be bound
        // differently here or not at all. Position and `select` play no part for attributes.
        return SetAttributeWithUndo(document.get(), element, 2, name, prefix, localName, uri, node.nodeValue());
    }

    DomNode parent;
    DomNode reference;
    // For target a among siblings a, b and new node n: Before gives n, a, b; Append gives a, b, n;
    // the last branch puts n inside a.
    if (position == InsertPosition::Before) {
        parent = target.parentNode();
        reference = target;
    } else if (position == InsertPosition::Append) {
        parent = target.parentNode();
    } else {
        parent = target;
    }
    // The parent is null when Before or Append is asked for a target without one, such as the
    // document node itself.
    if (parent.isNull() || !XmlTools::CanInsertNode(parent, node))
        return false;
    auto insert = std::make_shared<CmdInsertNode>();
    insert->SetParentNode(parent);
    insert->SetNewNode(node);
    insert->SetReferenceNode(reference);
    if (!document->ExecuteCommand(insert))
        return false;
    // The path is taken after the insertion, when the node has a place in the tree. The result of
    // the selection is not looked at: the append has succeeded either way.
    if (select && SelectNodeInDocument)
        SelectNodeInDocument(document, tools.GetLocationPath(insert->NewNode(), LocationPathMode::Full));
    return true;
}
