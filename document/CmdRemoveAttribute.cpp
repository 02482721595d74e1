#include "document/CmdRemoveAttribute.h"

#include "document/AttributeOrder.h"
#include "document/ElementSwap.h"
#include "document/XmlTools.h"

bool CmdRemoveAttribute::Execute()
{
    if (ElementNode.isNull() || OldAttribute.isNull())
        return false;
    TreeEdit edit = BeginEdit();
    if (!m_hasRun) {
        DomElement element = ElementNode;
        DomElement rebuilt;
        bool inPlace = false;
        m_order = AttributeOrder::Of(ElementNode);
        if (!Tools().RemoveAttributeNs(element, OldAttribute, rebuilt, inPlace))
            return edit.Fail();
        m_hasRun = true;
        m_inPlace = inPlace;
        if (inPlace) {
            edit.NotifyNodeRemoved(OldAttribute, ElementNode);
        } else {
            edit.NotifyNodeReplaced(element, rebuilt, rebuilt.parentNode(), DomNode(), DomNode());
            m_otherElement = element;
            ElementNode = rebuilt;
        }
        return edit.Commit();
    }
    if (!m_inPlace)
        return ElementSwap::SwapIn(edit, ElementNode, m_otherElement) ? edit.Commit() : edit.Fail();
    if (!Tools().RemoveAttributeNode(ElementNode, OldAttribute))
        return edit.Fail();
    edit.NotifyNodeRemoved(OldAttribute, ElementNode);
    return edit.Commit();
}

bool CmdRemoveAttribute::Undo()
{
    TreeEdit edit = BeginEdit();
    if (!m_inPlace)
        return ElementSwap::SwapIn(edit, m_otherElement, ElementNode) ? edit.Commit() : edit.Fail();
    if (!Tools().SetAttributeNode(ElementNode, OldAttribute))
        return edit.Fail();
    DomElement element = ElementNode;
    DomAttribute attribute = OldAttribute;
    edit.Record([element, attribute](Document*) mutable { element.removeAttributeNode(attribute); });
    try {
        AttributeOrder::Restore(edit, ElementNode, m_order);
    } catch (const qrx::xml::DomError& e) {
        Tools().RecordDomError(e);
        return edit.Fail();
    }
    edit.NotifyAttributeSet(OldAttribute, ElementNode);
    return edit.Commit();
}
