/*
 * Exchanges one attribute node for another and can reverse it. The first Execute lets
 * ReplaceAttributeNs choose the way and stores its two flags; later undo and redo go through
 * SwapInPlace when both are true, and otherwise swap the original and the rebuilt element. Undo
 * also restores the attribute order taken before the first change.
 */
#include "document/CmdReplaceAttribute.h"

#include "core/LogCategories.h"
#include "document/AttributeOrder.h"
#include "document/ElementSwap.h"
#include "document/XmlTools.h"

using qrx::xml::DomError;

// Redo passes the old attribute as out and the new one as in, and Undo passes them the other way
// round.
bool CmdReplaceAttribute::SwapInPlace(const DomAttribute& out, const DomAttribute& in, bool restoreOrder)
{
    TreeEdit edit = BeginEdit();
    bool removed = false;
    const QStringList before = AttributeOrder::Of(ElementNode);
    if (!Tools().ReplaceAttributeInPlace(ElementNode, out, in, removed)) {
        // Never leave the element without either attribute, nor out of order.
        if (removed) {
            try {
                ElementNode.setAttributeNode(out);
                AttributeOrder::Apply(ElementNode, before);
            } catch (const DomError& e) {
                qCWarning(lcDocument) << "could not put back the replaced attribute:" << e.description();
            }
        }
        return edit.Fail();
    }
    DomElement element = ElementNode;
    XmlTools* tools = &Tools();
    // The inverse of the swap, recorded before the order is restored so that a Fail there can
    // reverse it. It captures copies of the handles and a plain pointer, so the tools must outlive
    // the recorded step.
    edit.Record([tools, element, out, in](Document*) {
        bool taken = false;
        if (!tools->ReplaceAttributeInPlace(element, in, out, taken))
            throw DomError(XmlTools::ErrorFail, QStringLiteral("The attribute cannot be put back."));
    });
    if (restoreOrder) {
        try {
            AttributeOrder::Restore(edit, ElementNode, m_order);
        } catch (const DomError& e) {
            Tools().RecordDomError(e);
            return edit.Fail();
        }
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
            return SwapInPlace(OldAttribute, NewAttribute, false);
        TreeEdit edit = BeginEdit();
        return ElementSwap::Run(edit, ElementNode, m_otherElement);
    }
    TreeEdit edit = BeginEdit();
    DomElement element = ElementNode;
    DomElement rebuilt;
    bool oldInPlace = false;
    bool newInPlace = false;
    m_order = AttributeOrder::Of(ElementNode);
    const bool ok = Tools().ReplaceAttributeNs(element, OldAttribute, NewAttribute, rebuilt, oldInPlace, newInPlace);
    // A failed first run leaves both flags false, so the next Execute starts over as a first run.
    m_hasRun = m_hasRunCopy = ok;
    if (!ok)
        return edit.Fail();
    m_oldRemovedInPlace = oldInPlace;
    m_newSetInPlace = newInPlace;
    if (InPlace()) {
        edit.NotifyNodeReplaced(OldAttribute, NewAttribute, ElementNode, DomNode(), DomNode());
    } else {
        ElementSwap::Rebuilt(edit, element, rebuilt, ElementNode, m_otherElement);
    }
    return edit.Commit();
}

bool CmdReplaceAttribute::Undo()
{
    if (InPlace())
        return SwapInPlace(NewAttribute, OldAttribute, true);
    TreeEdit edit = BeginEdit();
    return ElementSwap::Run(edit, m_otherElement, ElementNode);
}
