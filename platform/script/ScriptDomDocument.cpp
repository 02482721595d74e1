#include "platform/script/ScriptDomDocument.h"

#include "platform/script/ScriptDomFactory.h"
#include "platform/script/ScriptDomParseError.h"
#include "platform/script/ScriptHostCall.h"
#include "platform/script/ScriptNodeTypeStrings.h"
#include "platform/xml/DomDocument.h"

#include <QJSEngine>

using namespace qrx::xml;

namespace {

int NodeTypeOf(const QJSValue& type)
{
    if (type.isNumber())
        return type.toInt();
    const QString name = type.toString();
    for (int t = 1; t <= 12; ++t) {
        if (name == QLatin1String(kScriptNodeTypeStrings[t]))
            return t;
    }
    return 0;
}

} // namespace

QJSValue ScriptDomDocument::documentElement()
{
    return Try([&] { return Wrap(m_node.toDocument().documentElement()); });
}

QJSValue ScriptDomDocument::doctype()
{
    return Try([&] { return Wrap(m_node.toDocument().doctype()); });
}

QJSValue ScriptDomDocument::parseError()
{
    if (!m_factory)
        return QJSValue(QJSValue::NullValue);
    return Try(
        [&] { return m_factory->Engine()->newQObject(new ScriptDomParseError(m_node.toDocument().parseError())); });
}

QString ScriptDomDocument::url()
{
    return Try([&] { return m_node.toDocument().url(); });
}

bool ScriptDomDocument::async()
{
    return Try([&] { return m_node.toDocument().async(); });
}

void ScriptDomDocument::setAsync(bool value)
{
    Try([&] { m_node.toDocument().setAsync(value); });
}

bool ScriptDomDocument::validateOnParse()
{
    return Try([&] { return m_node.toDocument().validateOnParse(); });
}

void ScriptDomDocument::setValidateOnParse(bool value)
{
    Try([&] { m_node.toDocument().setValidateOnParse(value); });
}

bool ScriptDomDocument::resolveExternals()
{
    return Try([&] { return m_node.toDocument().resolveExternals(); });
}

void ScriptDomDocument::setResolveExternals(bool value)
{
    Try([&] { m_node.toDocument().setResolveExternals(value); });
}

bool ScriptDomDocument::preserveWhiteSpace()
{
    return Try([&] { return m_node.toDocument().preserveWhiteSpace(); });
}

void ScriptDomDocument::setPreserveWhiteSpace(bool value)
{
    Try([&] { m_node.toDocument().setPreserveWhiteSpace(value); });
}

QJSValue ScriptDomDocument::createElement(const QString& tagName)
{
    return Try([&] { return Wrap(m_node.toDocument().createElement(tagName)); });
}

QJSValue ScriptDomDocument::createAttribute(const QString& name)
{
    return Try([&] { return Wrap(m_node.toDocument().createAttribute(name)); });
}

QJSValue ScriptDomDocument::createTextNode(const QString& data)
{
    return Try([&] { return Wrap(m_node.toDocument().createTextNode(data)); });
}

QJSValue ScriptDomDocument::createComment(const QString& data)
{
    return Try([&] { return Wrap(m_node.toDocument().createComment(data)); });
}

QJSValue ScriptDomDocument::createCDATASection(const QString& data)
{
    return Try([&] { return Wrap(m_node.toDocument().createCDATASection(data)); });
}

QJSValue ScriptDomDocument::createProcessingInstruction(const QString& target, const QString& data)
{
    return Try([&] { return Wrap(m_node.toDocument().createProcessingInstruction(target, data)); });
}

QJSValue ScriptDomDocument::createEntityReference(const QString& name)
{
    return Try([&] { return Wrap(m_node.toDocument().createEntityReference(name)); });
}

QJSValue ScriptDomDocument::createDocumentFragment()
{
    return Try([&] { return Wrap(m_node.toDocument().createDocumentFragment()); });
}

QJSValue ScriptDomDocument::createNode(const QJSValue& type, const QString& name, const QString& namespaceURI)
{
    return Try([&] { return Wrap(m_node.toDocument().createNode(NodeTypeOf(type), name, namespaceURI)); });
}

QJSValue ScriptDomDocument::getElementsByTagName(const QString& name)
{
    ScriptHostCall call;
    return Try([&] {
        // The document's elements of that name: those of its root and the root itself.
        const DomElement root = m_node.toDocument().documentElement();
        if (root.isNull() || !m_factory)
            return m_factory ? m_factory->WrapList(DomNodeList()) : QJSValue(QJSValue::NullValue);
        QList<DomNode> nodes;
        if (name == QLatin1String("*") || root.nodeName() == name)
            nodes.append(root);
        nodes.append(root.getElementsByTagName(name).nodes());
        return m_factory->WrapList(DomNodeList(nodes));
    });
}

bool ScriptDomDocument::load(const QString& url)
{
    ScriptHostCall call;
    return Try([&] { return m_node.toDocument().load(url); });
}

bool ScriptDomDocument::loadXML(const QString& text)
{
    ScriptHostCall call;
    return Try([&] { return m_node.toDocument().loadXML(text); });
}

void ScriptDomDocument::save(const QString& path)
{
    ScriptHostCall call;
    Try([&] { m_node.toDocument().save(path); });
}

void ScriptDomDocument::setProperty(const QString& name, const QJSValue& value)
{
    Try([&] { m_node.toDocument().setProperty(name, value.toString()); });
}

QJSValue ScriptDomDocument::getProperty(const QString& name)
{
    return Try([&] { return QJSValue(m_node.toDocument().getProperty(name)); });
}
