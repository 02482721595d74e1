/*
 * Renames elements and removes, sets or replaces their attributes, working on the element itself
 * where it can and otherwise putting a newly built element in its place. The rebuilds share one
 * order: choose the namespace, copy the attributes, re-create the content, swap. During the
 * copying the old element still stands in the tree, so scope lookups climb from the old nodes and
 * read the replacement's attributes where they pass the old element. After a rebuild the caller
 * has to go on with newElement, as its old handle then refers to a detached node.
 */
#include "document/XmlTools.h"

#include "core/LogCategories.h"
#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomElement.h"
#include "platform/xml/DomNamedNodeMap.h"

#include <QSet>

#include <vector>

using namespace qrx::xml;

// An element's namespace is fixed when it is created, so a change of the
// declarations in scope is made by building a new element, re-creating its
// descendants under the new scope and swapping it in as the very last step.
// Everything before the swap works on detached nodes, which is what keeps a
// failed rebuild from touching the document.

namespace {

const QString kXmlns = QStringLiteral("xmlns");

// A null node is no element, so a climb through parentNode() can end on this test both at the
// document node and above a detached subtree.
bool IsElement(const DomNode& node)
{
    return !node.isNull() && node.nodeType() == DomNodeType::Element;
}

// For xmlns:p the prefix is xmlns and baseName() is p, the prefix being declared. That is why
// callers compare baseName() with an element's prefix.
bool IsPrefixedDeclaration(const DomNode& attribute)
{
    return attribute.prefix() == kXmlns;
}

// The attribute declares the prefix of the element's own name.
bool DeclaresOwnPrefix(const DomNode& attribute, const DomElement& element)
{
    // For an element p:item this matches xmlns:p but not xmlns:q. An element without a prefix is
    // matched by the attribute named xmlns below.
    if (IsPrefixedDeclaration(attribute))
        return attribute.baseName() == element.prefix();
    return attribute.nodeName() == kXmlns && element.prefix().isEmpty();
}

// Attributes that are there only as a DTD default have specified() false and are left out, so a
// copy does not turn them into written ones.
QList<DomNode> SpecifiedAttributes(const DomElement& element)
{
    QList<DomNode> out;
    const DomNamedNodeMap attributes = element.attributes();
    const int count = attributes.length();
    for (int i = 0; i < count; ++i) {
        const DomNode attribute = attributes.item(i);
        if (attribute.specified())
            out.append(attribute);
    }
    return out;
}

void MoveChildren(const DomNode& from, DomNode to)
{
    DomNode child = from.firstChild();
    while (!child.isNull()) {
        // The next sibling is read first, because appendChild takes the child out of its old
        // parent and its sibling link would then no longer lead through the old list.
        const DomNode next = child.nextSibling();
        to.appendChild(child);
        child = next;
    }
}

} // namespace

DomNode XmlTools::CloneIf(const DomNode& node, bool clone, bool deep)
{
    // With clone false the caller gets the same node back, not a copy, and deep plays no part.
    return clone ? node.cloneNode(deep) : node;
}

// --- scoped lookup and content copy --------------------------------------------------

bool XmlTools::GetInheritedAttributeInRebuild(const DomNode& node, const QString& name, QString& value,
                                              const DomElement& r, const DomElement& s)
{
    // The climb starts at the node itself, so the nearest holder of the attribute wins. value is
    // written only on a hit, which lets a caller fill it beforehand with what should hold when
    // nothing is found.
    try {
        for (DomNode current = node; IsElement(current); current = current.parentNode()) {
            // s has no parent yet, so the climb stays on the old tree and only borrows the
            // attributes of s when it reaches r. If r has xmlns:p="u1" and s has xmlns:p="u2", a
            // lookup from a child of r gives u2. If s has no such declaration, the climb goes on
            // to the parent of r.
            const DomElement source = (!r.isNull() && current == r && !s.isNull()) ? s : current.toElement();
            const DomAttribute attribute = source.getAttributeNode(name);
            // An empty value is a hit as well: xmlns="" ends the climb and hides a default
            // namespace declared further out.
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

// Source and target are also the pair exchanged in lookups, so the target's declarations decide
// the namespaces of the copied descendants.
bool XmlTools::RebuildContent(const DomElement& source, DomElement target, bool copyAttributes, bool copyChildren)
{
    return RebuildContentScoped(source, target, copyAttributes, copyChildren, source, target);
}

// r is the element being replaced and s its replacement; both stay the same while the work list
// goes down the tree. A refused DOM call leaves as a DomError, not as a false result, so a caller
// has to catch it.
bool XmlTools::RebuildContentScoped(const DomElement& source, DomElement target, bool copyAttributes, bool copyChildren,
                                    const DomElement& r, const DomElement& s)
{
    struct Work
    {
        DomElement from;
        DomElement to;
        bool attributes;
        bool children;
    };
    // A work list instead of recursion: documents may nest deeper than the
    // stack allows.
    std::vector<Work> work{{source, target, copyAttributes, copyChildren}};
    while (!work.empty()) {
        Work item = std::move(work.back());
        work.pop_back();
        if (item.attributes) {
            // While the replacement itself is being filled, its declarations
            // are about to be those of the source, so the source is read.
            const bool fillingReplacement = item.from == r;
            // A null r turns the exchange off in the lookup. For deeper elements r is passed on,
            // so that their prefixes resolve against s.
            const DomElement lookupR = fillingReplacement ? DomElement() : r;
            const QList<DomNode> attributes = SpecifiedAttributes(item.from);
            // Each prefixed attribute takes the namespace its prefix has in the
            // new scope, unless two attributes would then share one expanded
            // name, which could not be written out: then it keeps its own.
            QList<QString> resolved;
            // Holds the present expanded names of the element's attributes as base name, brace,
            // namespace. A brace cannot occur in an XML name, so two different pairs do not run
            // together into one key.
            QSet<QString> own;
            for (const DomNode& attribute : attributes) {
                const QString prefix = attribute.prefix();
                // The present namespace is the fallback, since the lookup leaves uri alone when it
                // finds no declaration. Prefixes beginning with xml, which include xml and xmlns,
                // are not looked up and keep it too.
                QString uri = attribute.namespaceURI();
                if (!prefix.isEmpty() && !prefix.startsWith(QLatin1String("xml")))
                    GetInheritedAttributeInRebuild(item.from, kXmlns + QLatin1Char(':') + prefix, uri, lookupR, s);
                resolved.append(uri);
                own.insert(attribute.baseName() + QLatin1Char('{') + attribute.namespaceURI());
            }
            // Names given out so far. Take p:a in u1 and q:a in u2 while the new scope binds both
            // prefixes to u3: p:a moves and enters a{u3, then q:a finds that name taken and stays
            // in u2.
            QSet<QString> taken;
            for (qsizetype i = 0; i < attributes.size(); ++i) {
                const DomNode& attribute = attributes[i];
                const QString ownName = attribute.baseName() + QLatin1Char('{') + attribute.namespaceURI();
                const QString newName = attribute.baseName() + QLatin1Char('{') + resolved[i];
                // Unprefixed attributes stay as they are, because a default declaration does not
                // apply to attributes. The test against own also stops a move onto a name present
                // at the start: with p:a in u1, q:a in u2 and p newly bound to u2, p:a stays in
                // u1.
                const bool moves = !attribute.prefix().isEmpty() && !attribute.prefix().startsWith(QLatin1String("xml"))
                                   && newName != ownName && !own.contains(newName) && !taken.contains(newName);
                if (moves) {
                    // A clone would carry the old namespace along, so an attribute that moves is
                    // made anew and given its value separately.
                    DomAttribute copy =
                        m_scratch.createNode(DomNodeType::Attribute, attribute.nodeName(), resolved[i]).toAttribute();
                    copy.setValue(attribute.nodeValue());
                    item.to.setAttributeNode(copy);
                    taken.insert(newName);
                } else {
                    // The source keeps its own attribute node, since a DOM attribute can belong to
                    // only one element at a time.
                    item.to.setAttributeNode(attribute.cloneNode(true).toAttribute());
                    taken.insert(ownName);
                }
            }
        }
        if (!item.children)
            continue;
        for (DomNode child = item.from.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (child.nodeType() != DomNodeType::Element) {
                // Only elements are re-created under the new scope; other nodes are cloned whole,
                // with whatever lies below them.
                item.to.appendChild(child.cloneNode(true));
                continue;
            }
            const QString prefix = child.prefix();
            QString declaration, uri;
            bool isDefault = false;
            GetXmlnsAttributeName(prefix, declaration, isDefault);
            DomElement copy;
            // The lookup begins at the child, so a declaration on the child itself wins over those
            // of s and of the ancestors. A child p:x with xmlns:p="u2" gets u2 even where s binds
            // p to u1.
            if (GetInheritedAttributeInRebuild(child, declaration, uri, r, s))
                copy = m_scratch.createNode(DomNodeType::Element, child.nodeName(), uri).toElement();
            else if (child.namespaceURI().isEmpty())
                copy = m_scratch.createElement(child.baseName());
            else
                // No declaration in scope: the element keeps the namespace it
                // has, for an unprefixed one as for a prefixed one.
                copy = m_scratch.createNode(DomNodeType::Element, child.nodeName(), child.namespaceURI()).toElement();
            // The copy goes under its parent at once and only its content waits in the list.
            // Siblings therefore keep their order although the list is worked from its end.
            item.to.appendChild(copy);
            work.push_back({child.toElement(), copy, true, true});
        }
    }
    return true;
}

// --- helpers of the rebuilds ------------------------------------------------------

DomElement XmlTools::NewElementLike(const DomElement& element, const QString& namespaceUri)
{
    // The qualified name is kept with its prefix; only the namespace is chosen by the caller. The
    // result is detached and has no content.
    return m_scratch.createNode(DomNodeType::Element, element.nodeName(), namespaceUri).toElement();
}

DomElement XmlTools::NewElementForRemoval(const DomElement& element, const DomAttribute& declaration)
{
    // Removing xmlns:q from p:item does not touch the element's own name, so its namespace stays.
    if (element.prefix() != declaration.baseName())
        return NewElementLike(element, element.namespaceURI());
    // The element's own prefix loses its declaration: an outer one takes over.
    QString uri;
    // The search starts at the parent, because the element still carries the declaration that is
    // about to go and would answer with it.
    if (GetInheritedAttribute(element.parentNode(), declaration.nodeName(), uri))
        return NewElementLike(element, uri);
    if (!element.prefix().isEmpty())
        return NewElementLike(element, element.namespaceURI());
    return m_scratch.createElement(element.nodeName());
}

// skip leaves out one particular node of the source, for an attribute that is going. skipName
// leaves out whatever has that qualified name, for one whose place a new attribute will take. A
// null skip or an empty skipName switches that filter off.
void XmlTools::CopySpecifiedAttributes(const DomElement& source, DomElement target, const DomAttribute& skip,
                                       const QString& skipName)
{
    for (const DomNode& attribute : SpecifiedAttributes(source)) {
        if ((!skip.isNull() && attribute == skip) || (!skipName.isEmpty() && attribute.nodeName() == skipName))
            continue;
        target.setAttributeNode(attribute.cloneNode(true).toAttribute());
    }
}

// Throws if the element has no parent, so it has to run where a DomError is caught. newElement is
// set only after the tree has accepted the replacement, and element itself is not reassigned.
void XmlTools::SwapIn(DomElement& element, const DomElement& replacement, DomElement& newElement)
{
    DomNode parent = element.parentNode();
    if (parent.isNull())
        throw DomError(ErrorFail, QStringLiteral("The element has no parent."));
    parent.replaceChild(replacement, element);
    newElement = replacement;
}

// --- renaming ------------------------------------------------------------------------

bool XmlTools::RenameElement(DomElement& element, const QString& newName, DomElement& newElement)
{
    // Unlike the other rebuilds, a rename moves the children over instead of re-creating them, so
    // they stay the same nodes with the namespaces they have. This is also why a failure needs the
    // putting back below.
    if (element.isNull() || element.parentNode().isNull()) {
        CaptureError(ErrorFail, QStringLiteral("The element has no parent."));
        return false;
    }
    DomElement renamed;
    bool moved = false;
    try {
        QString localName, uri;
        const QString prefix = SplitQualifiedName(newName, localName);
        // The new prefix is resolved from where the element stands. If that fails, a prefixed name
        // takes the element's present namespace, provided it has one, and an unprefixed name is
        // created without a namespace.
        if (LookupNamespaceUri(element, prefix, uri))
            renamed = m_scratch.createNode(DomNodeType::Element, newName, uri).toElement();
        else if (!prefix.isEmpty() && element.namespaceURI().isEmpty())
            // A prefix bound to nothing could not be written out.
            throw DomError(ErrorFail, QStringLiteral("The prefix '%1' is not declared.").arg(prefix));
        else if (!prefix.isEmpty())
            renamed = m_scratch.createNode(DomNodeType::Element, newName, element.namespaceURI()).toElement();
        else
            renamed = m_scratch.createElement(newName);
        // Copies attributes only. It comes before the children are moved, so a refused attribute
        // leaves the old element complete.
        RebuildContentScoped(element, renamed, true, false, element, renamed);
        // Set before the first child moves, so that a failure halfway through the move also leads
        // to the putting back.
        moved = true;
        MoveChildren(element, renamed);
        element.parentNode().replaceChild(renamed, element);
    } catch (const DomError& e) {
        CaptureError(e.hresult(), e.description());
        // The children moved so far go back, in front of those that stayed.
        if (moved) {
            try {
                // With children a, b, c and a failure after a and b, stayed is c, and inserting a
                // and then b before it restores the order. If all had moved, stayed is null and
                // insertBefore appends.
                const DomNode stayed = element.firstChild();
                for (DomNode child = renamed.firstChild(); !child.isNull();) {
                    const DomNode next = child.nextSibling();
                    element.insertBefore(child, stayed);
                    child = next;
                }
            } catch (const DomError& putBack) {
                qCWarning(lcDocument) << "could not put back the children of a failed rename:" << putBack.description();
            }
        }
        return false;
    }
    // Set only on success. The old element is then out of the tree and has lost its children to
    // the new one.
    newElement = renamed;
    return true;
}

// --- plain captured set and remove ------------------------------------------------

bool XmlTools::RemoveAttributeNode(DomElement element, const DomAttribute& attribute)
{
    return Capture([&] { element.removeAttributeNode(attribute); });
}

bool XmlTools::SetAttributeNode(DomElement element, const DomAttribute& attribute)
{
    return Capture([&] { element.setAttributeNode(attribute); });
}

bool XmlTools::SetAttributeValueNs(DomElement element, const QString& name, const QString& value, bool inNamespace,
                                   const QString& namespaceUri)
{
    DomAttribute attribute = CreateAttribute(name, namespaceUri, inNamespace);
    if (attribute.isNull())
        return false;
    // The value goes in while the attribute is still free, so a refused name or value leaves the
    // element as it was.
    if (!Capture([&] { attribute.setValue(value); }))
        return false;
    return SetAttributeNode(element, attribute);
}

// --- removing --------------------------------------------------------------------------

bool XmlTools::RemoveAttributeNs(DomElement& element, const DomAttribute& attribute, DomElement& newElement,
                                 bool& inPlace)
{
    // inPlace tells which road was taken, not whether it succeeded. On the in-place road
    // newElement is left untouched, so a caller has to look at inPlace before using it.
    if (!IsPrefixedDeclaration(attribute)) {
        inPlace = true;
        return RemoveAttributeNode(element, attribute);
    }
    inPlace = false;
    return RebuildElementWithout(element, attribute, newElement);
}

bool XmlTools::RebuildElementWithout(DomElement& element, const DomAttribute& attribute, DomElement& newElement)
{
    return Capture([&] {
        DomElement rebuilt = IsPrefixedDeclaration(attribute) ? NewElementForRemoval(element, attribute)
                                                              : NewElementLike(element, element.namespaceURI());
        // The attributes have to be in before the content is built, because the lookups for the
        // descendants read the declarations from rebuilt. The content call then passes false for
        // attributes, or it would bring the removed one back.
        CopySpecifiedAttributes(element, rebuilt, attribute, QString());
        RebuildContentScoped(element, rebuilt, false, true, element, rebuilt);
        SwapIn(element, rebuilt, newElement);
    });
}

// --- setting -----------------------------------------------------------------------------

bool XmlTools::SetAttributeNs(DomElement& element, const DomAttribute& attribute, DomElement& newElement, bool& inPlace)
{
    if (!IsPrefixedDeclaration(attribute)) {
        inPlace = true;
        return SetAttributeNode(element, attribute);
    }
    inPlace = false;
    DomElement rebuilt;
    bool attached = false;
    const bool ok = Capture([&] {
        QString uri;
        // Setting xmlns:p on p:item makes the new value the element's namespace. Setting xmlns:q
        // on it leaves p to be resolved as before, with the element's present namespace as the
        // last resort.
        if (element.prefix() == attribute.baseName())
            uri = attribute.value();
        else if (!LookupNamespaceUri(element, element.prefix(), uri))
            uri = element.namespaceURI();
        rebuilt = NewElementLike(element, uri);
        CopySpecifiedAttributes(element, rebuilt, DomAttribute(), attribute.nodeName());
        rebuilt.setAttributeNode(attribute);
        // From here on the caller's own attribute node, not a clone, belongs to rebuilt and has to
        // be released on failure. If the failure came earlier, there is nothing to take off.
        attached = true;
        RebuildContentScoped(element, rebuilt, false, true, element, rebuilt);
        SwapIn(element, rebuilt, newElement);
    });
    // The caller's attribute must stay free for another try.
    if (!ok && attached) {
        try {
            rebuilt.removeAttributeNode(attribute);
        } catch (const DomError& e) {
            qCWarning(lcDocument) << "could not free the attribute after a failed rebuild:" << e.description();
        }
    }
    return ok;
}

// Also takes attributes that are no declarations: ReplaceAttributeNs comes here with an ordinary
// attribute that could not be set in place. As in SetAttributeNs, the attribute node itself goes
// into the new element and is released again on failure.
bool XmlTools::RebuildElementWithDeclaration(DomElement& element, const DomAttribute& declaration,
                                             DomElement& newElement)
{
    DomElement rebuilt;
    bool attached = false;
    const bool ok = Capture([&] {
        // Only a declaration of the element's own prefix decides the element's
        // namespace; any other attribute leaves it where it is.
        const QString uri = DeclaresOwnPrefix(declaration, element) ? declaration.value() : element.namespaceURI();
        rebuilt = NewElementLike(element, uri);
        CopySpecifiedAttributes(element, rebuilt, DomAttribute(), declaration.nodeName());
        rebuilt.setAttributeNode(declaration);
        attached = true;
        RebuildContentScoped(element, rebuilt, false, true, element, rebuilt);
        SwapIn(element, rebuilt, newElement);
    });
    if (!ok && attached) {
        try {
            rebuilt.removeAttributeNode(declaration);
        } catch (const DomError& e) {
            qCWarning(lcDocument) << "could not free the namespace declaration after a failed rebuild:"
                                  << e.description();
        }
    }
    return ok;
}

// --- replacing ---------------------------------------------------------------------------

bool XmlTools::ReplaceAttributeInPlace(DomElement element, const DomAttribute& oldAttribute,
                                       const DomAttribute& newAttribute, bool& oldRemoved)
{
    // After a false result, oldRemoved tells whether the element has already lost its old
    // attribute, which the caller needs for choosing how to go on. Errors are not captured here,
    // since a refusal may still be followed by a rebuild that succeeds.
    oldRemoved = false;
    try {
        if (oldAttribute.nodeName() == newAttribute.nodeName()) {
            if (IsPrefixedDeclaration(newAttribute)) {
                element.removeAttributeNode(oldAttribute);
                oldRemoved = true;
                element.setAttributeNode(newAttribute);
            } else {
                // setAttributeNode puts out an attribute of the same name, so one call does both
                // steps and a refusal leaves the old one in place.
                element.setAttributeNode(newAttribute);
                oldRemoved = true;
            }
            return true;
        }
        // Checked before anything is removed, so a name already in use leaves the element
        // unchanged.
        if (!element.getAttributeNode(newAttribute.nodeName()).isNull())
            return false;
        element.removeAttributeNode(oldAttribute);
        oldRemoved = true;
        element.setAttributeNode(newAttribute);
        return true;
    } catch (const DomError&) {
        return false;
    }
}

// On success the two flags tell which road was taken. Both true: the element itself was changed
// and newElement is not set. Both false: one or two rebuilds did the work. Only oldRemovedInPlace:
// the old attribute was taken off first, then the element was rebuilt with the new one. Only
// newSetInPlace: the element was rebuilt without the old one, and the new one was then set on the
// result.
bool XmlTools::ReplaceAttributeNs(DomElement& element, const DomAttribute& oldAttribute,
                                  const DomAttribute& newAttribute, DomElement& newElement, bool& oldRemovedInPlace,
                                  bool& newSetInPlace)
{
    oldRemovedInPlace = false;
    newSetInPlace = false;
    if (IsPrefixedDeclaration(oldAttribute) || IsPrefixedDeclaration(newAttribute)) {
        DomElement rebuilt;
        bool attached = false;
        const bool ok = Capture([&] {
            QString uri;
            if (IsPrefixedDeclaration(newAttribute) && element.prefix() == newAttribute.baseName())
                uri = newAttribute.value();
            else if (!LookupNamespaceUri(element, element.prefix(), uri))
                uri = element.namespaceURI();
            rebuilt = NewElementLike(element, uri);
            CopySpecifiedAttributes(element, rebuilt, oldAttribute, newAttribute.nodeName());
            rebuilt.setAttributeNode(newAttribute);
            attached = true;
            RebuildContentScoped(element, rebuilt, false, true, element, rebuilt);
            SwapIn(element, rebuilt, newElement);
        });
        if (!ok && attached) {
            try {
                rebuilt.removeAttributeNode(newAttribute);
            } catch (const DomError& e) {
                qCWarning(lcDocument) << "could not free the new attribute after a failed rebuild:" << e.description();
            }
        }
        return ok;
    }

    // A name that another attribute of the element has is refused here too:
    // the rebuild roads below are for what the DOM will not do in place, and
    // would silently overwrite that attribute.
    if (oldAttribute.nodeName() != newAttribute.nodeName()) {
        // Starts as true so that a failed read counts as a taken name and the replacement is
        // refused.
        bool taken = true;
        Capture([&] { taken = !element.getAttributeNode(newAttribute.nodeName()).isNull(); });
        if (taken)
            return false;
    }
    bool oldRemoved = false;
    if (ReplaceAttributeInPlace(element, oldAttribute, newAttribute, oldRemoved)) {
        oldRemovedInPlace = newSetInPlace = true;
        return true;
    }
    // The old attribute is off but the new one was refused. The rebuild copies an element that
    // already lacks the old attribute, so there is nothing to skip.
    if (oldRemoved) {
        oldRemovedInPlace = true;
        DomElement original = element;
        if (RebuildElementWithDeclaration(element, newAttribute, newElement)) {
            // The element that left the tree gets its attribute back, so that
            // swapping it in again restores it exactly.
            Capture([&] { original.setAttributeNode(oldAttribute); });
            return true;
        }
        // The failed rebuild has left this element in the tree, so it gets its old attribute back
        // there.
        Capture([&] { element.setAttributeNode(oldAttribute); });
        return false;
    }

    // Here the in-place try has changed nothing. Removal and setting now become separate steps,
    // and original is kept for the way back.
    DomElement original = element;
    DomElement between;
    // On success this has already swapped between into the tree, so a later failure has to undo
    // the swap.
    if (!RebuildElementWithout(element, oldAttribute, between))
        return false;
    newSetInPlace = SetAttributeNode(between, newAttribute);
    if (newSetInPlace) {
        newElement = between;
        return true;
    }
    DomElement intermediate = between;
    DomElement rebuilt;
    // Second rebuild, now starting from between, which lacks the old attribute. On success element
    // is set to original, the node that left the tree with its attributes unchanged.
    if (RebuildElementWithDeclaration(intermediate, newAttribute, rebuilt)) {
        newElement = rebuilt;
        element = original;
        return true;
    }
    // Both ways of adding the new attribute have failed. original goes back with its old attribute
    // still on it; the parent is asked of between, because original has had none since the first
    // swap.
    Capture([&] { between.parentNode().replaceChild(original, between); });
    element = original;
    return false;
}
