#include "document/CmdFilter.h"

#include "document/Document.h"
#include "document/XhtmlFilter.h"
#include "document/XmlTools.h"

#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomElement.h"
#include "platform/xml/DomNamedNodeMap.h"

using qrx::xml::DomAttribute;
using qrx::xml::DomElement;
using qrx::xml::DomError;
using qrx::xml::DomNode;
using qrx::xml::DomNodeType;

namespace {

QList<DomNode> SpecifiedAttributes(const DomNode& element)
{
    QList<DomNode> out;
    const qrx::xml::DomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.length(); ++i) {
        if (attributes.item(i).specified())
            out.append(attributes.item(i));
    }
    return out;
}

} // namespace

DomNode CmdFilter::Container() const
{
    if (m_subtreeMode || m_target.nodeType() == DomNodeType::Document)
        return m_target;
    return m_target.ownerDocument();
}

void CmdFilter::Save(const DomNode& container)
{
    m_targetPath.clear();
    for (DomNode n = m_target; n && n != container; n = n.parentNode()) {
        int index = 0;
        for (DomNode p = n.previousSibling(); p; p = p.previousSibling())
            ++index;
        m_targetPath.prepend(index);
    }
    m_copies.clear();
    m_attributeCopies.clear();
    if (WholeCopy()) {
        m_savedWhole = m_target.cloneNode(true);
        return;
    }
    m_beforeDoctype = -1;
    for (DomNode child = container.firstChild(); child; child = child.nextSibling()) {
        // The document type is read-only: the filter leaves it alone, and the
        // rest goes back around it.
        if (child.nodeType() == DomNodeType::DocumentType)
            m_beforeDoctype = qsizetype(m_copies.size());
        else
            m_copies.append(child.cloneNode(true));
    }
    if (container.nodeType() == DomNodeType::Element) {
        for (const DomNode& attribute : SpecifiedAttributes(container))
            m_attributeCopies.append(attribute.cloneNode(true));
    }
}

// Puts the saved content into the container. Fresh copies of what was saved go
// in, so the saved state stays for another run. All or nothing.
bool CmdFilter::Restore(const DomNode& container)
{
    const DomNodeType type = container.nodeType();
    if (type != DomNodeType::Element && type != DomNodeType::Document && type != DomNodeType::DocumentFragment)
        return false;
    QList<DomNode> children = m_copies;
    QList<DomNode> attributes = m_attributeCopies;
    if (WholeCopy()) {
        children.clear();
        for (DomNode child = m_savedWhole.firstChild(); child; child = child.nextSibling())
            children.append(child);
        attributes = SpecifiedAttributes(m_savedWhole);
    }

    TreeEdit edit = BeginEdit();
    try {
        if (type == DomNodeType::Element) {
            DomElement element = container.toElement();
            for (const DomNode& attribute : SpecifiedAttributes(container)) {
                DomAttribute taken = element.removeAttributeNode(attribute.toAttribute());
                edit.Record([element, taken](Document*) mutable { element.setAttributeNode(taken); });
            }
            for (const DomNode& attribute : attributes) {
                DomAttribute copy = attribute.cloneNode(true).toAttribute();
                element.setAttributeNode(copy);
                edit.Record([element, copy](Document*) mutable { element.removeAttributeNode(copy); });
            }
        }
        DomNode doctype;
        for (DomNode child = container.firstChild(); child;) {
            const DomNode next = child.nextSibling();
            if (child.nodeType() == DomNodeType::DocumentType)
                doctype = child;
            else
                edit.RemoveChild(container, child);
            child = next;
        }
        for (qsizetype i = 0; i < children.size(); ++i) {
            const bool beforeDoctype = !doctype.isNull() && i < m_beforeDoctype;
            edit.InsertBefore(container, children[i].cloneNode(true), beforeDoctype ? doctype : DomNode());
        }
    } catch (const DomError& e) {
        Tools().RecordDomError(e);
        return edit.Fail();
    }
    return edit.Commit();
}

bool CmdFilter::Execute()
{
    if (m_hasRun || m_target.isNull())
        return false;
    const DomNode container = Container();
    if (container.isNull())
        return false;
    Save(container);
    m_nextSibling = m_target.nextSibling();
    try {
        XhtmlFilter::Create()->FilterXhtml(m_target, m_level);
    } catch (const DomError& e) {
        Restore(container);
        Tools().RecordDomError(e);
        if (EventListener())
            EventListener()->RefreshAllViews();
        return false;
    }
    if (EventListener())
        EventListener()->RefreshAllViews();
    m_hasRun = true;
    return true;
}

bool CmdFilter::Undo()
{
    if (!m_hasRun || m_target.isNull())
        return false;
    const DomNode container = Container();
    if (container.isNull() || !Restore(container))
        return false;
    // The restored content is made of copies: the target is the copy that
    // stands where it stood.
    DomNode target = container;
    for (int index : m_targetPath) {
        target = target.firstChild();
        for (int i = 0; i < index && target; ++i)
            target = target.nextSibling();
    }
    if (target)
        m_target = target;
    if (EventListener())
        EventListener()->RefreshAllViews();
    m_hasRun = false;
    return true;
}
