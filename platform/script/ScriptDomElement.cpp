/*
 * Lets scripts read and change an element's attributes, by name or as attribute nodes, and search
 * by tag name. Calls run on the wrapped element inside Try, and resulting nodes are wrapped again
 * for the script.
 */
#include "platform/script/ScriptDomElement.h"

#include "platform/script/ScriptDomFactory.h"
#include "platform/script/ScriptHostCall.h"
#include "platform/xml/DomAttribute.h"
#include "platform/xml/DomElement.h"

using namespace qrx::xml;

namespace {

// Turns a script argument into an attribute, refusing one whose node is of another kind. Call it
// inside Try, as the two callers do, since it throws.
DomAttribute AttributeArgument(const QJSValue& value)
{
    const DomAttribute a = ScriptDomFactory::Unwrap(value).toAttribute();
    if (a.isNull())
        throw DomError(hr::E_INVALIDARG, QStringLiteral("The argument is not an attribute."));
    return a;
}

} // namespace

QString ScriptDomElement::tagName()
{
    return Try([&] { return m_node.toElement().tagName(); });
}

QJSValue ScriptDomElement::getAttribute(const QString& name)
{
    return Try([&] {
        // Tells a missing attribute from an empty one: the script gets null for the first and ""
        // for the second.
        bool found = false;
        const QString value = m_node.toElement().getAttribute(name, &found);
        return found ? QJSValue(value) : QJSValue(QJSValue::NullValue);
    });
}

void ScriptDomElement::setAttribute(const QString& name, const QJSValue& value)
{
    Try([&] { m_node.toElement().setAttribute(name, value.toString()); });
}

void ScriptDomElement::removeAttribute(const QString& name)
{
    Try([&] { m_node.toElement().removeAttribute(name); });
}

QJSValue ScriptDomElement::getAttributeNode(const QString& name)
{
    return Try([&] { return Wrap(m_node.toElement().getAttributeNode(name)); });
}

QJSValue ScriptDomElement::setAttributeNode(const QJSValue& attribute)
{
    return Try([&] { return Wrap(m_node.toElement().setAttributeNode(AttributeArgument(attribute))); });
}

QJSValue ScriptDomElement::removeAttributeNode(const QJSValue& attribute)
{
    return Try([&] { return Wrap(m_node.toElement().removeAttributeNode(AttributeArgument(attribute))); });
}

QJSValue ScriptDomElement::getElementsByTagName(const QString& name)
{
    ScriptHostCall call;
    return Try([&] {
        // The list has to be wrapped by the factory, so without one the script gets null.
        return m_factory ? m_factory->WrapList(m_node.toElement().getElementsByTagName(name))
                         : QJSValue(QJSValue::NullValue);
    });
}
