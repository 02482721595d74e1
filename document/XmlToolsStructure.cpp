// Structure rules, node parts, copy and move targets, document merge and clear.
#include "document/XmlTools.h"

#include "core/NodeTypeTables.h"

using namespace qrx::xml;

namespace {

// True only for a document that already has its root element. The insert checks use it to refuse a
// second element there, which the type table alone cannot see, as it knows types and not contents.
bool HasRoot(const DomNode& parent)
{
    return parent.nodeType() == DomNodeType::Document && !parent.toDocument().documentElement().isNull();
}

// The null test comes first, so a missing parent counts as "not a document" and callers may pass
// the result of parentNode() directly.
bool IsDocument(const DomNode& node)
{
    return node && node.nodeType() == DomNodeType::Document;
}

// Steps over text, comments and other non-element siblings. The result is a null node when no
// element precedes.
DomNode PreviousElementSibling(const DomNode& node)
{
    DomNode n = node.previousSibling();
    while (n && n.nodeType() != DomNodeType::Element)
        n = n.previousSibling();
    return n;
}

// The forward counterpart of PreviousElementSibling, also null when there is none.
DomNode NextElementSibling(const DomNode& node)
{
    DomNode n = node.nextSibling();
    while (n && n.nodeType() != DomNodeType::Element)
        n = n.nextSibling();
    return n;
}

// Picks what MergeDocument carries over from outside the source root. The "xml" instruction is the
// declaration, which may stand only at the very start of a document, so it is left behind; so are
// text and the document type.
bool IsCopiedAroundRoot(const DomNode& node)
{
    const DomNodeType t = node.nodeType();
    return t == DomNodeType::Comment
           || (t == DomNodeType::ProcessingInstruction && node.nodeName() != QLatin1String("xml"));
}

} // namespace

// Combines the type table with the one-root rule of a document. A document or fragment as the node
// stands for its children, since those are what would be inserted.
bool XmlTools::CanInsertNode(const DomNode& parent, const DomNode& node)
{
    if (parent.isNull() || node.isNull())
        return false;
    const DomNodeType p = parent.nodeType();
    const bool root = HasRoot(parent);
    auto fits = [&](const DomNode& n) {
        return NodeTypeTables::Allowed(p, n.nodeType()) && !(root && n.nodeType() == DomNodeType::Element);
    };
    const DomNodeType t = node.nodeType();
    if (t != DomNodeType::Document && t != DomNodeType::DocumentFragment)
        return fits(node);
    // One child that does not fit refuses the whole insertion. A fragment without children passes,
    // because nothing contradicts it.
    for (DomNode c = node.firstChild(); c; c = c.nextSibling()) {
        if (!fits(c))
            return false;
    }
    return true;
}

// The same test as CanInsertNode for a node that need not exist yet. As only a type is known,
// there are no children to look into.
bool XmlTools::CanInsertNodeType(const DomNode& parent, DomNodeType childType)
{
    if (parent.isNull())
        return false;
    return NodeTypeTables::Allowed(parent.nodeType(), childType)
           && !(HasRoot(parent) && childType == DomNodeType::Element);
}

// Tests the direct children of the node against a parent known only by type. Without an actual
// parent the one-root rule cannot be applied here, so for a Document type use CanInsertNode. A
// childless node gives true.
bool XmlTools::CanInsertChildrenUnder(DomNodeType parentType, const DomNode& node)
{
    if (node.isNull())
        return false;
    for (DomNode c = node.firstChild(); c; c = c.nextSibling()) {
        if (!NodeTypeTables::Allowed(parentType, c.nodeType()))
            return false;
    }
    return true;
}

// Finds the neighbour through the node's own links, so it must be called while the node is still
// in the tree. With a, b, c and b to be removed, PreviousFirst gives a, Parent gives their parent
// and the remaining choice gives c. Attributes have no siblings to fall back on and give a null
// node.
XmlTools::DomNode XmlTools::GetNodeAfterRemoval(const DomNode& node, AfterRemoval choice)
{
    if (node.isNull() || node.nodeType() == DomNodeType::Attribute)
        return {};
    DomNode found;
    if (choice == AfterRemoval::PreviousFirst) {
        found = node.previousSibling();
        if (!found)
            found = node.nextSibling();
        if (!found)
            found = node.parentNode();
    } else if (choice == AfterRemoval::Parent) {
        found = node.parentNode();
    } else {
        found = node.nextSibling();
        if (!found)
            found = node.previousSibling();
        if (!found)
            found = node.parentNode();
    }
    // The document itself is never offered: for a lone top-level node the search ends at the
    // document and the answer is null.
    if (found.isNull() || IsDocument(found))
        return {};
    return found;
}

// The part codes take their meaning from GetNodePart: 1 is the name, 2 the namespace URI, 0 the
// value. An element therefore has no value part, text has nothing but a value, and an instruction
// has a name and a value but no namespace.
bool XmlTools::NodeTypeHasPart(DomNodeType nodeType, int partCode)
{
    switch (nodeType) {
    case DomNodeType::Element:
        return partCode > 0;
    case DomNodeType::Attribute:
        return true;
    case DomNodeType::Text:
    case DomNodeType::CDataSection:
    case DomNodeType::Comment:
        return partCode == 0;
    case DomNodeType::EntityReference:
    case DomNodeType::Entity:
        return partCode == 1;
    case DomNodeType::ProcessingInstruction:
        return partCode < 2;
    default:
        return false;
    }
}

// A part the node type lacks gives a null string, the same answer as for a null node. The checks
// must stay first, since codes other than 1 and 2 fall through to the value.
QString XmlTools::GetNodePart(const DomNode& node, int partCode)
{
    if (node.isNull() || !NodeTypeHasPart(node.nodeType(), partCode))
        return QString();
    if (partCode == 1)
        return node.nodeName();
    if (partCode == 2)
        return node.namespaceURI();
    return node.nodeValue();
}

// Builds a one-line label from the node's type: an attribute id with value 5 reads "id=5", an
// instruction reads as its name, a space and its data, and a document takes the name of its root
// or is empty without one.
QString XmlTools::GetNodeCaption(const DomNode& node)
{
    if (node.isNull())
        return QString();
    switch (node.nodeType()) {
    case DomNodeType::Element:
    case DomNodeType::EntityReference:
    case DomNodeType::Entity:
    case DomNodeType::DocumentType:
        return node.nodeName();
    case DomNodeType::Attribute:
        return node.nodeName() + QLatin1Char('=') + node.nodeValue();
    case DomNodeType::Text:
    case DomNodeType::CDataSection:
    case DomNodeType::Comment:
        return node.nodeValue();
    case DomNodeType::ProcessingInstruction:
        return node.nodeName() + QLatin1Char(' ') + node.nodeValue();
    case DomNodeType::Document: {
        const DomElement root = node.toDocument().documentElement();
        return root ? root.nodeName() : QString();
    }
    // A fragment has no useful name of its own, so its direct children are counted; three of them
    // give "3 node(s)".
    case DomNodeType::DocumentFragment: {
        int count = 0;
        for (DomNode c = node.firstChild(); c; c = c.nextSibling())
            ++count;
        return QString::number(count) + QStringLiteral(" node(s)");
    }
    default:
        return QString();
    }
}

// Turns a direction into an insertion point: the copy goes under parent, before reference, or at
// the end when reference is null. On false there is no such place, and parent and reference keep
// what the caller had in them.
bool XmlTools::GetCopyTarget(const DomNode& node, MoveCode direction, DomNode& parent, DomNode& reference)
{
    // Set before the early returns, so a direction without a target is reported by the return
    // value alone and not as a failed operation.
    m_succeeded = true;
    if (node.isNull())
        return false;
    const DomNode up = node.parentNode();
    switch (direction) {
    case MoveCode::PreviousElementLastChild:
    case MoveCode::PreviousElementFirstChild: {
        const DomNode sibling = PreviousElementSibling(node);
        if (!sibling)
            return false;
        parent = sibling;
        reference = direction == MoveCode::PreviousElementFirstChild ? sibling.firstChild() : DomNode();
        return true;
    }
    case MoveCode::NextElementLastChild:
    case MoveCode::NextElementFirstChild: {
        const DomNode sibling = NextElementSibling(node);
        if (!sibling)
            return false;
        parent = sibling;
        reference = direction == MoveCode::NextElementFirstChild ? sibling.firstChild() : DomNode();
        return true;
    }
    case MoveCode::BeforePrevious:
    case MoveCode::First:
    case MoveCode::Last:
        if (!up)
            return false;
        parent = up;
        // A copy leaves the node where it is, so "before previous" means directly before the node
        // itself: copying b in a, b gives a, copy, b. GetMoveTarget has to use the previous
        // sibling instead.
        reference = direction == MoveCode::BeforePrevious ? node
                    : direction == MoveCode::First        ? up.firstChild()
                                                          : DomNode();
        return true;
    case MoveCode::BeforeParent:
    case MoveCode::AfterParent:
        // A child of the document is refused, because nothing can be placed beside the document.
        if (!up || IsDocument(up))
            return false;
        parent = up.parentNode();
        // When the parent is the last child its next sibling is null, which turns into an append
        // and still lands right after it.
        reference = direction == MoveCode::BeforeParent ? up : up.nextSibling();
        return true;
    default: // AfterNext, and the codes no copy knows: after the node
        if (!up)
            return false;
        parent = up;
        reference = node.nextSibling();
        return true;
    }
}

// Besides the insertion point this gives the run of siblings to move, from first up to but not
// including stop; a null stop means to the end. Use the outputs only when the result is true,
// because several branches fill some of them before they find that there is no target.
bool XmlTools::GetMoveTarget(const DomNode& node, MoveCode direction, DomNode& newParent, DomNode& reference,
                             DomNode& first, DomNode& stop)
{
    m_succeeded = true;
    if (node.isNull())
        return false;
    const DomNode up = node.parentNode();
    DomNode parent;
    switch (direction) {
    case MoveCode::BeforePrevious:
    case MoveCode::AfterNext:
    case MoveCode::First:
    case MoveCode::Last:
        parent = up;
        first = node;
        stop = node.nextSibling();
        // The node still occupies its place, so stepping forward means skipping two siblings:
        // moving a in a, b, c after its next takes c as reference and gives b, a, c.
        if (direction == MoveCode::BeforePrevious)
            reference = node.previousSibling();
        else if (direction == MoveCode::AfterNext)
            reference = node.nextSibling() ? node.nextSibling().nextSibling() : DomNode();
        else if (direction == MoveCode::First)
            reference = up ? up.firstChild() : DomNode();
        else
            reference = DomNode();
        break;
    case MoveCode::BeforeParent:
    case MoveCode::AfterParent:
        first = node;
        stop = node.nextSibling();
        if (!up)
            break;
        reference = direction == MoveCode::BeforeParent ? up : up.nextSibling();
        // Under a document parent stays null, which makes the final test answer false.
        if (!IsDocument(up))
            parent = up.parentNode();
        break;
    case MoveCode::NextElementLastChild:
    case MoveCode::NextElementFirstChild: {
        const DomNode sibling = NextElementSibling(node);
        first = node;
        // The run ends at the next element, so text and comments between the node and that element
        // move in along with the node and keep their order.
        stop = sibling;
        if (!sibling)
            break;
        parent = sibling;
        reference = direction == MoveCode::NextElementFirstChild ? sibling.firstChild() : DomNode();
        break;
    }
    case MoveCode::ParentPreviousElementLastChild:
    case MoveCode::ParentNextElementFirstChild: {
        first = node;
        stop = node.nextSibling();
        if (!up || IsDocument(up))
            break;
        // Leaves the parent for an element beside it: to the end of the one before, or to the
        // start of the one after. In document order the node passes only the parent's edge and the
        // nodes lying between the two elements.
        const DomNode target =
            direction == MoveCode::ParentPreviousElementLastChild ? PreviousElementSibling(up) : NextElementSibling(up);
        if (!target)
            break;
        parent = target;
        reference = direction == MoveCode::ParentNextElementFirstChild ? target.firstChild() : DomNode();
        break;
    }
    default: { // into the previous element
        const DomNode sibling = PreviousElementSibling(node);
        stop = node.nextSibling();
        if (!sibling)
            break;
        // The run starts right after the previous element and ends with the node. For a, some
        // text, b, moving b into a takes the text along, mirroring the move into the next element.
        first = sibling.nextSibling();
        parent = sibling;
        reference = direction == MoveCode::PreviousElementFirstChild ? sibling.firstChild() : DomNode();
        break;
    }
    }
    // A branch that found no target left parent null, so this one test covers their failures.
    newParent = parent;
    return !newParent.isNull() && !first.isNull();
}

// Merges in document order: what stands before the source root, the root or its contents, then
// what stands after it. Comments and instructions around the root are cloned whatever clone says;
// that flag governs only the children of the root when the two roots are merged.
void XmlTools::MergeDocument(const DomNode& source, DomDocument target, bool replaceRoot, bool clone)
{
    if (source.isNull() || target.isNull())
        return;
    DomElement targetRoot = target.documentElement();
    if (replaceRoot && targetRoot) {
        target.removeChild(targetRoot);
        // Reset so that the removed root is not used as a reference below. With a null reference
        // insertBefore appends, and the new root is appended after those nodes.
        targetRoot = DomElement();
    }
    const DomElement sourceRoot = GetFirstChildElement(source);
    DomNode child = source.firstChild();
    // Stops at the source root; if the source has no element, it runs through all its children.
    for (; child && child != sourceRoot; child = child.nextSibling()) {
        if (!IsCopiedAroundRoot(child))
            continue;
        target.insertBefore(child.cloneNode(true), targetRoot);
    }
    if (sourceRoot) {
        if (replaceRoot) {
            target.appendChild(sourceRoot.cloneNode(true));
        } else if (targetRoot) {
            CopyAttributes(sourceRoot, targetRoot, false, true, false);
            DomNode c = sourceRoot.firstChild();
            while (c) {
                // Read before the append: without clone, appendChild takes c out of the source,
                // and its next sibling would then be looked up in the target. In that mode the
                // source root ends up without its children.
                const DomNode next = c.nextSibling();
                targetRoot.appendChild(clone ? c.cloneNode(true) : c);
                c = next;
            }
        }
        for (child = sourceRoot.nextSibling(); child; child = child.nextSibling()) {
            if (IsCopiedAroundRoot(child))
                target.appendChild(child.cloneNode(true));
        }
    }
}

// Empties a document by loading a minimal one over it and then taking out its only element, which
// leaves no root.
void XmlTools::ClearDocument(DomDocument document)
{
    if (document.isNull())
        return;
    document.loadXML(QStringLiteral("<a/>"));
    if (DomElement a = document.documentElement())
        document.removeChild(a);
}

// Passes the DOM's result code and description on to CaptureError, so DOM failures are recorded
// there.
void XmlTools::RecordDomError(const DomError& error)
{
    CaptureError(error.hresult(), error.description());
}
