#include "document/CmdFilter.h"

#include "document/ChildPath.h"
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

DomNode CmdFilter::Container() const
{
    if (m_subtreeMode || m_target.nodeType() == DomNodeType::Document)
        return m_target;
    return m_target.ownerDocument();
}

CmdFilter::Content CmdFilter::Take(const DomNode& container)
{
    Content content;
    for (DomNode child = container.firstChild(); child; child = child.nextSibling()) {
        // The document type is read-only: it stays, and the rest goes around it.
        if (child.nodeType() == DomNodeType::DocumentType)
            content.beforeDoctype = content.children.size();
        else
            content.children.append(child);
    }
    if (container.nodeType() == DomNodeType::Element) {
        const qrx::xml::DomNamedNodeMap attributes = container.attributes();
        for (int i = 0; i < attributes.length(); ++i) {
            if (attributes.item(i).specified())
                content.attributes.append(attributes.item(i));
        }
    }
    return content;
}

CmdFilter::Content CmdFilter::Copy(const Content& content)
{
    Content copy;
    copy.beforeDoctype = content.beforeDoctype;
    for (const DomNode& child : content.children)
        copy.children.append(child.cloneNode(true));
    for (const DomNode& attribute : content.attributes)
        copy.attributes.append(attribute.cloneNode(true));
    return copy;
}

// Replaces the container's content by the given nodes, through the edit so that
// a failure puts everything back. Throws DomError when the DOM refuses.
void CmdFilter::Put(TreeEdit& edit, const DomNode& container, const Content& content)
{
    if (container.nodeType() == DomNodeType::Element) {
        DomElement element = container.toElement();
        for (const DomNode& attribute : Take(container).attributes) {
            DomAttribute taken = element.removeAttributeNode(attribute.toAttribute());
            edit.Record([element, taken](Document*) mutable { element.setAttributeNode(taken); });
        }
        // The attributes that were put back in front of a failure go off again.
        for (const DomNode& attribute : content.attributes) {
            DomAttribute in = attribute.toAttribute();
            element.setAttributeNode(in);
            edit.Record([element, in](Document*) mutable { element.removeAttributeNode(in); });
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
    for (qsizetype i = 0; i < content.children.size(); ++i) {
        const bool beforeDoctype = !doctype.isNull() && i < content.beforeDoctype;
        edit.InsertBefore(container, content.children[i], beforeDoctype ? doctype : DomNode());
    }
}

bool CmdFilter::Swap(const DomNode& container, const Content& in)
{
    TreeEdit edit = BeginEdit();
    try {
        Put(edit, container, in);
    } catch (const DomError& e) {
        Tools().RecordDomError(e);
        return edit.Fail();
    }
    if (EventListener())
        EventListener()->RefreshAllViews();
    return edit.Commit();
}

bool CmdFilter::Execute()
{
    if (m_hasRun || m_target.isNull())
        return false;
    const DomNode container = Container();
    if (container.isNull())
        return false;
    if (m_filteredKept) {
        // A redo: the very nodes the first run left.
        if (!Swap(container, m_filtered))
            return false;
        m_hasRun = true;
        return true;
    }

    // The place of the target below the container, to find its copy.
    const QList<int> path = ChildPath::Of(m_target, container);
    m_nextSibling = m_target.nextSibling();

    TreeEdit edit = BeginEdit();
    const Content original = Take(container);
    try {
        Put(edit, container, Copy(original));
        const DomNode target = ChildPath::Follow(container, path);
        XhtmlFilter::Create()->FilterXhtml(target ? target : container, m_level);
    } catch (const DomError& e) {
        Tools().RecordDomError(e);
        edit.Fail();
        // The filter may have changed the container itself (an attribute
        // set on the target): put exactly the original content back.
        Swap(container, original);
        Tools().RecordDomError(e);
        return false;
    }
    m_original = original;
    m_filtered = Take(container);
    m_filteredKept = true;
    if (EventListener())
        EventListener()->RefreshAllViews();
    m_hasRun = true;
    return edit.Commit();
}

bool CmdFilter::Undo()
{
    if (!m_hasRun || m_target.isNull())
        return false;
    const DomNode container = Container();
    if (container.isNull())
        return false;
    // What the container holds now is what the filter left (commands after
    // this one are undone first).
    m_filtered = Take(container);
    if (!Swap(container, m_original))
        return false;
    m_hasRun = false;
    return true;
}
