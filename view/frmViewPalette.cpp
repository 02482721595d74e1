// Inserting a palette item at the selection: nodes and runs of children as a
// document fragment in one undo step, attribute items one attribute (and one
// undo step) at a time on the selected element.
#include "view/frmView.h"

#include "core/UiTextNames.h"
#include "view/ViewWindowServices.h"

#include "document/CmdReplaceAttribute.h"
#include "document/CmdSetAttribute.h"
#include "document/Document.h"
#include "document/DocumentGlobals.h"
#include "document/XmlTools.h"

using qrx::xml::DomAttribute;
using qrx::xml::DomElement;
using qrx::xml::DomNodeType;

// Puts a palette item into the document relative to the selected node, cancelling an open edit
// first. An item in "node" format is rebuilt from its description, other items are cloned child by
// child, and both end up in one fragment that is checked against its place before the document
// changes. Attribute items leave this path for a loop that runs one command per attribute and
// carries the current element from one to the next. Both paths set the selection again once their
// commands have run, because the view's updates clear it.
bool frmView::InsertPaletteItem(InsertPosition position, const QString& itemName)
{
    CancelOpenEdit();
    if (!m_document)
        return false;
    ViewWindowServices* window = ViewWindowServices::gFrmMain;
    DomElement item = window ? window->FindPaletteItem(itemName) : DomElement();
    const DomNode selected = m_selectedNode;
    if (item.isNull() || selected.isNull())
        return false;

    XmlTools& tools = DocumentGlobals::Tools();
    qrx::xml::DomDocument dom = m_document->DomDocument();
    DomNode fragment;
    if (item.getAttribute(QStringLiteral("format")) == QLatin1String("node")) {
        // The codes are compared with DomNodeType values, and a code outside 1 to 11, or one of 6,
        // 9 and 10, ends the insertion before anything is built.
        const qint32 type = tools.GetAttrLong(item, QStringLiteral("type"), 0, true);
        if (type < 1 || type > 11 || type == 6 || type == 9 || type == 10)
            return false;
        // An attribute is no child node and has no place among siblings, so position plays no part
        // from here on.
        if (type == int(DomNodeType::Attribute))
            return InsertPaletteAttributes(item);
        fragment = tools.RebuildPaletteFragment(item);
    } else {
        fragment = dom.createDocumentFragment();
        // Appending a node moves it, so clones go into the fragment and the palette item keeps its
        // children for the next insertion.
        for (DomNode c = item.firstChild(); !c.isNull(); c = c.nextSibling())
            fragment.appendChild(c.cloneNode(true));
    }

    DomNode parent, reference;
    InsertionPlace(position, parent, reference);
    if (!XmlTools::CanInsertNode(parent, fragment))
        return false;
    // A declaration the place already makes with the same URI would only
    // repeat it.
    tools.RemoveRedundantXmlns(fragment, parent);
    if (!InsertWithUndo(parent, reference, fragment))
        return false;
    ClearSelection();
    // The node selected before is selected again, not the inserted one.
    SelectShownNode(selected);
    return true;
}

// Returns false if any attribute was refused, but goes on with the rest: of three attributes with
// a malformed second name, the first and third are still set. Children that do not rebuild to an
// attribute are passed over and leave the result true.
bool frmView::InsertPaletteAttributes(const DomElement& item)
{
    if (!m_document)
        return false;
    const DomNode selected = m_selectedNode;
    DomElement element;
    if (!selected.isNull() && selected.nodeType() == DomNodeType::Element)
        element = selected.toElement();
    else if (!selected.isNull() && selected.nodeType() == DomNodeType::Attribute && m_selectedDiv)
        element = OwnerElementOfAttributeHtml(m_selectedDiv.get()).toElement();
    if (element.isNull())
        return false;

    XmlTools& tools = DocumentGlobals::Tools();
    bool all = true;
    for (DomNode c = item.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (c.nodeType() != DomNodeType::Element)
            continue;
        const DomNode rebuilt = tools.RebuildPaletteNode(c.toElement());
        if (rebuilt.isNull() || rebuilt.nodeType() != DomNodeType::Attribute)
            continue;
        const DomAttribute attribute = rebuilt.toAttribute();
        const QString name = attribute.nodeName();
        if (!XmlTools::IsQName(name)) {
            SetStatus(false, UiTextId::NameContainsSomeForbiddenCharacters);
            all = false;
            continue;
        }
        // Looked up on the current element, so an attribute set earlier in this loop counts as
        // existing and is replaced.
        const DomAttribute existing = element.getAttributeNode(name);
        if (!tools.CheckAttributeName(element, name, existing)) {
            SetStatus(false, UiTextId::DuplicateAttributeNameOrUndefinedNamespace);
            all = false;
            continue;
        }
        bool ok = false;
        DomElement after;
        if (existing.isNull()) {
            auto command = std::make_shared<CmdSetAttribute>();
            command->ElementNode = element;
            command->NewAttribute = attribute;
            ok = m_document->ExecuteCommand(command);
            // Read back after the command has run, since the next attribute must go to the element
            // that now stands in the tree.
            after = command->ElementNode;
        } else {
            auto command = std::make_shared<CmdReplaceAttribute>();
            command->OldAttribute = existing;
            command->NewAttribute = attribute;
            command->ElementNode = element;
            ok = m_document->ExecuteCommand(command);
            after = command->ElementNode;
        }
        if (!ok) {
            all = false;
            continue;
        }
        // Setting a namespace declaration rebuilds the element.
        if (!after.isNull())
            element = after;
    }
    ClearSelection();
    SelectShownNode(element);
    return all;
}
