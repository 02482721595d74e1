/*
 * Sets an attribute node on an element and reverses it. The first Execute learns whether that
 * worked in place or needed a rebuilt element, and m_inPlace steers later undo and redo. In place,
 * the command also keeps the attribute of the same name that was pushed out, with the attribute
 * order, so that Undo can put it back where it stood.
 */
#include "document/CmdSetAttribute.h"

#include "document/AttributeOrder.h"
#include "document/Document.h"
#include "document/ElementSwap.h"
#include "document/XmlTools.h"

using qrx::xml::DomError;

namespace {

// The specified attribute that setting `attribute` on the element would push
// out, if any.
qrx::xml::DomAttribute Displaced(const qrx::xml::DomElement& element, const qrx::xml::DomAttribute& attribute)
{
    const qrx::xml::DomAttribute same = element.getAttributeNode(attribute.nodeName());
    // Nothing counts as pushed out when the name is free, when this very node is already set, or
    // when the attribute found is an unspecified default.
    if (same.isNull() || same == attribute || !same.specified())
        return {};
    return same;
}

} // namespace

bool CmdSetAttribute::Execute()
{
    if (ElementNode.isNull() || NewAttribute.isNull())
        return false;
    TreeEdit edit = BeginEdit();
    if (!m_hasRun) {
        DomElement element = ElementNode;
        DomElement rebuilt;
        bool inPlace = false;
        // Looked up before the set, after which the name would lead to the new attribute.
        const DomAttribute displaced = Displaced(ElementNode, NewAttribute);
        m_order = AttributeOrder::Of(ElementNode);
        if (!Tools().SetAttributeNs(element, NewAttribute, rebuilt, inPlace))
            return edit.Fail();
        m_hasRun = true;
        m_inPlace = inPlace;
        if (inPlace) {
            m_displaced = displaced;
            edit.NotifyAttributeSet(NewAttribute, ElementNode);
        } else {
            ElementSwap::Rebuilt(edit, element, rebuilt, ElementNode, m_otherElement);
        }
        return edit.Commit();
    }
    if (!m_inPlace)
        return ElementSwap::Run(edit, ElementNode, m_otherElement);
    const DomAttribute displaced = Displaced(ElementNode, NewAttribute);
    m_order = AttributeOrder::Of(ElementNode);
    if (!Tools().SetAttributeNode(ElementNode, NewAttribute))
        return edit.Fail();
    m_displaced = displaced;
    edit.NotifyAttributeSet(NewAttribute, ElementNode);
    return edit.Commit();
}

bool CmdSetAttribute::Undo()
{
    TreeEdit edit = BeginEdit();
    if (!m_inPlace)
        return ElementSwap::Run(edit, m_otherElement, ElementNode);
    try {
        NewAttribute = ElementNode.removeAttributeNode(NewAttribute);
    } catch (const DomError& e) {
        Tools().RecordDomError(e);
        return edit.Fail();
    }
    DomElement element = ElementNode;
    DomAttribute removed = NewAttribute;
    // Setting the attribute again is the inverse step, needed if putting back the displaced one
    // fails below. The lambda is mutable because it calls setAttributeNode on its own copy of the
    // element.
    edit.Record([element, removed](Document* document) mutable {
        element.setAttributeNode(removed);
        if (document)
            document->NotifyAttributeSet(removed, element);
    });
    edit.NotifyNodeRemoved(NewAttribute, ElementNode);
    // An attribute of the same name that the set pushed out comes back.
    if (!m_displaced.isNull() && !AttributeOrder::PutBack(edit, ElementNode, m_displaced, m_order))
        return edit.Fail();
    return edit.Commit();
}
