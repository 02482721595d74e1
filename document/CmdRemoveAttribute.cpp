/*
 * Takes an attribute off an element and puts it back. The first run finds out which of two ways
 * applies, and m_inPlace keeps that for later undo and redo: the attribute node itself is removed
 * and set, or two whole elements change places.
 */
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
        // Taken before the removal, because Undo hands it to PutBack to give the attribute its old
        // position.
        m_order = AttributeOrder::Of(ElementNode);
        if (!Tools().RemoveAttributeNs(element, OldAttribute, rebuilt, inPlace))
            return edit.Fail();
        m_hasRun = true;
        m_inPlace = inPlace;
        if (inPlace) {
            edit.NotifyNodeRemoved(OldAttribute, ElementNode);
        } else {
            ElementSwap::Rebuilt(edit, element, rebuilt, ElementNode, m_otherElement);
        }
        return edit.Commit();
    }
    // A redo reuses the element built by the first run; Undo passes the two in the opposite order.
    if (!m_inPlace)
        return ElementSwap::Run(edit, ElementNode, m_otherElement);
    if (!Tools().RemoveAttributeNode(ElementNode, OldAttribute))
        return edit.Fail();
    edit.NotifyNodeRemoved(OldAttribute, ElementNode);
    return edit.Commit();
}

bool CmdRemoveAttribute::Undo()
{
    TreeEdit edit = BeginEdit();
    if (!m_inPlace)
        return ElementSwap::Run(edit, m_otherElement, ElementNode);
    return AttributeOrder::PutBack(edit, ElementNode, OldAttribute, m_order) ? edit.Commit() : edit.Fail();
}
