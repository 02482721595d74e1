/*
 * Finds and changes attributes by qualified name and collects descendant elements. setAttribute
 * updates an existing attribute in place, or makes one and passes it to setAttributeNode;
 * removeAttribute goes through removeAttributeNode, so attaching and detaching share one
 * fault-injection check.
 */
#include "platform/xml/DomElement.h"

#include "platform/xml/DomDocument.h"
#include "platform/xml/DomFaultInjection.h"
#include "platform/xml/NodeImpl.h"

namespace qrx::xml {

using namespace detail;

QString DomElement::tagName() const
{
    return checked()->name->qname;
}

QString DomElement::getAttribute(const QString& name, bool* found) const
{
    NodeImpl* a = findAttr(checked(), name);
    // Tells an absent attribute from one whose value is empty, as both return "".
    if (found)
        *found = a != nullptr;
    return a ? a->value : QString();
}

void DomElement::setAttribute(const QString& name, const QString& value)
{
    NodeImpl* e = checked();
    if (e->readOnly())
        throw DomError(hr::E_FAIL, QStringLiteral("This node is read-only and cannot be modified."));
    // Tested before the lookup, so refused text neither alters an attribute nor creates one.
    if (!names::isXmlText(value))
        throw DomError(hr::E_FAIL, QStringLiteral("The text contains a character that XML does not allow."));
    if (NodeImpl* a = findAttr(e, name)) {
        DomAttribute(a).setValue(value); // checks declarations against the element's name
        return;
    }
    DomAttribute attr(makeAttribute(e->doc, name, QString(), value));
    setAttributeNode(attr);
}

void DomElement::removeAttribute(const QString& name)
{
    NodeImpl* e = checked();
    if (NodeImpl* a = findAttr(e, name)) {
        DomNode hold(a);
        removeAttributeNode(DomAttribute(a));
    }
}

DomAttribute DomElement::getAttributeNode(const QString& name) const
{
    return DomAttribute(findAttr(checked(), name));
}

DomAttribute DomElement::setAttributeNode(const DomAttribute& attr)
{
    NodeImpl* e = checked();
    if (!attr.impl())
        throw DomError(hr::E_INVALIDARG, QStringLiteral("No attribute was given."));
    // Comes before the change, so an injected failure leaves the element as it was.
    DomFaultInjection::Check();
    DomNode keep = attr;
    return DomAttribute(detail::setAttributeNode(e, attr.impl()));
}

DomAttribute DomElement::removeAttributeNode(const DomAttribute& attr)
{
    NodeImpl* e = checked();
    if (!attr.impl())
        throw DomError(hr::E_INVALIDARG, QStringLiteral("No attribute was given."));
    DomFaultInjection::Check();
    DomNode keep = attr;
    return DomAttribute(detail::removeAttributeNode(e, attr.impl()));
}

DomNodeList DomElement::getElementsByTagName(const QString& name) const
{
    NodeImpl* root = checked();
    QList<DomNode> out;
    const bool all = name == QLatin1String("*");
    // Pre-order walk of the descendants; entity expansions included.
    std::vector<NodeImpl*> stack;
    // Pushed last to first so that the first child is popped first: in <a><b><d/></b><c/></a>, a
    // search from a visits b, d, c. The root itself is not a candidate, and the explicit stack
    // keeps deep trees off the call stack.
    for (NodeImpl* c = detail::lastChild(root); c; c = detail::previousSibling(c))
        stack.push_back(c);
    while (!stack.empty()) {
        NodeImpl* n = stack.back();
        stack.pop_back();
        if (n->type == DomNodeType::Element && (all || n->name->qname == name))
            out.append(DomNode(n));
        for (NodeImpl* c = detail::lastChild(n); c; c = detail::previousSibling(c))
            stack.push_back(c);
    }
    return DomNodeList(std::move(out));
}

} // namespace qrx::xml
