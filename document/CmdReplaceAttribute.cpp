#include "document/CmdReplaceAttribute.h"

#include "document/ElementSwap.h"
#include "document/XmlTools.h"

using qrx::xml::DomError;

bool CmdReplaceAttribute::SwapInPlace(const DomAttribute& out, const DomAttribute& in)
{
    TreeEdit edit = BeginEdit();
    bool removed = false;
    if (!Tools().ReplaceAttributeInPlace(ElementNode, out, in, removed)) {
        // Never leave the element without either attribute.
        if (removed) {
            try {
                ElementNode.setAttributeNode(out);
            } catch (const DomError&) {
            }
        }
        return edit.Fail();
    }
    edit.NotifyNodeReplaced(out, in, ElementNode, DomNode(), DomNode());
    return edit.Commit();
}

bool CmdReplaceAttribute::Execute()
{
    if (ElementNode.isNull() || OldAttribute.isNull() || NewAttribute.isNull())
        return false;
    if (m_hasRun) {
        if (InPlace())
            return SwapInPlace(OldAttribute, NewAttribute);
        TreeEdit edit = BeginEdit();
        return ElementSwap::SwapIn(edit, ElementNode, m_otherElement) ? edit.Commit() : edit.Fail();
    }
    TreeEdit edit = BeginEdit();
    DomElement element = ElementNode;
    DomElement rebuilt;
    bool oldInPlace = false;
    bool newInPlace = false;
    const bool ok = Tools().ReplaceAttributeNs(element, OldAttribute, NewAttribute, rebuilt, oldInPlace, newInPlace);
    m_hasRun = m_hasRunCopy = ok;
    if (!ok)
        return edit.Fail();
    m_oldRemovedInPlace = oldInPlace;
    m_newSetInPlace = newInPlace;
    if (InPlace()) {
        edit.NotifyNodeReplaced(OldAttribute, NewAttribute, ElementNode, DomNode(), DomNode());
    } else {
        edit.NotifyNodeReplaced(element, rebuilt, rebuilt.parentNode(), DomNode(), DomNode());
        m_otherElement = element;
        ElementNode = rebuilt;
    }
    return edit.Commit();
}

bool CmdReplaceAttribute::Undo()
{
    if (InPlace())
        return SwapInPlace(NewAttribute, OldAttribute);
    TreeEdit edit = BeginEdit();
    return ElementSwap::SwapIn(edit, m_otherElement, ElementNode) ? edit.Commit() : edit.Fail();
}
