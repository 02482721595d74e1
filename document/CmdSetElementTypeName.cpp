/*
 * Renames an element by substitution: the first Execute has the toolkit build the renamed element,
 * and every later run goes through Swap, with the two elements exchanged for Undo.
 */
#include "document/CmdSetElementTypeName.h"

#include "document/ElementSwap.h"
#include "document/XmlTools.h"

using qrx::xml::DomError;

// The children of `from` go to `to`, then `to` takes `from`'s place.
bool CmdSetElementTypeName::Swap(const DomElement& from, const DomElement& to)
{
    if (from.isNull() || to.isNull())
        return false;
    TreeEdit edit = BeginEdit();
    try {
        ElementSwap::MoveChildren(edit, from, to);
    } catch (const DomError& e) {
        Tools().RecordDomError(e);
        return edit.Fail();
    }
    return ElementSwap::SwapIn(edit, to, from) ? edit.Commit() : edit.Fail();
}

bool CmdSetElementTypeName::Execute()
{
    if (ElementNode.isNull())
        return false;
    if (m_hasRun)
        return Swap(ElementNode, m_newElement);
    TreeEdit edit = BeginEdit();
    const QString name = ElementNode.nodeName();
    DomElement element = ElementNode;
    DomElement renamed;
    if (!Tools().RenameElement(element, XMLDOMNodeName, renamed))
        return edit.Fail();
    m_oldName = name;
    edit.NotifyNodeReplaced(element, renamed, renamed.parentNode(), DomNode(), DomNode());
    m_newElement = renamed;
    // Set only once the rename has succeeded, so a run after a failure builds the element afresh.
    m_hasRun = true;
    return edit.Commit();
}

bool CmdSetElementTypeName::Undo()
{
    // Before a successful first run m_newElement is null, and Swap refuses without opening an
    // edit.
    return Swap(m_newElement, ElementNode);
}
