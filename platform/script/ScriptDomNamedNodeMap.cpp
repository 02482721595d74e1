/*
 * Lets scripts read, change and step through a DOM node map. Nodes coming in are unwrapped and
 * nodes going out are wrapped by the factory, while Try turns a DomError into a script exception.
 */
#include "platform/script/ScriptDomNamedNodeMap.h"

#include "platform/script/ScriptDomFactory.h"
#include "platform/xml/DomError.h"

using namespace qrx::xml;

ScriptDomNamedNodeMap::ScriptDomNamedNodeMap(DomNamedNodeMap map, ScriptDomFactory* factory)
    : m_map(std::move(map))
    , m_factory(factory)
{ }

template <typename F>
auto ScriptDomNamedNodeMap::Try(F&& call) -> decltype(call())
{
    try {
        return call();
    } catch (const DomError& e) {
        if (m_factory)
            m_factory->Throw(e);
        // A value-initialized result stands in after an error: 0 for a length, undefined for a
        // QJSValue.
        return decltype(call())();
    }
}

int ScriptDomNamedNodeMap::length()
{
    return Try([&] { return m_map.length(); });
}

QJSValue ScriptDomNamedNodeMap::item(int index)
{
    return Try([&] { return m_factory ? m_factory->Wrap(m_map.item(index)) : QJSValue(QJSValue::NullValue); });
}

QJSValue ScriptDomNamedNodeMap::getNamedItem(const QString& name)
{
    return Try([&] { return m_factory ? m_factory->Wrap(m_map.getNamedItem(name)) : QJSValue(QJSValue::NullValue); });
}

QJSValue ScriptDomNamedNodeMap::setNamedItem(const QJSValue& node)
{
    return Try([&] {
        const DomNode n = ScriptDomFactory::Unwrap(node);
        // Thrown inside Try, so a wrong argument reaches the script in the same form as an error
        // of the DOM itself.
        if (n.isNull())
            throw DomError(hr::E_INVALIDARG, QStringLiteral("The argument is not a node."));
        return m_factory ? m_factory->Wrap(m_map.setNamedItem(n)) : QJSValue(QJSValue::NullValue);
    });
}

QJSValue ScriptDomNamedNodeMap::removeNamedItem(const QString& name)
{
    return Try(
        [&] { return m_factory ? m_factory->Wrap(m_map.removeNamedItem(name)) : QJSValue(QJSValue::NullValue); });
}

QJSValue ScriptDomNamedNodeMap::nextNode()
{
    return Try([&] {
        // The length is read anew on each call, so a map that shrinks during the walk ends it
        // early.
        if (m_next >= m_map.length())
            return QJSValue(QJSValue::NullValue);
        // The position moves on before the item is fetched, so an item that fails is not tried
        // again.
        return item(m_next++);
    });
}
