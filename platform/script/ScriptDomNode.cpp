/*
 * Passes script calls on to the wrapped DOM node and turns the results into script values. Node
 * arguments come in through NodeArgument, and node results go out through Wrap, where the factory
 * finds or makes their wrapper. Try surrounds the DOM calls, so a DomError thrown by the node or
 * by an argument check becomes a script exception. XPath selections also pass through a watch
 * shared by the wrappers.
 */
#include "platform/script/ScriptDomNode.h"

#include "platform/script/ScriptDomFactory.h"
#include "platform/script/ScriptHostCall.h"
#include "platform/script/ScriptNodeTypeStrings.h"
#include "platform/xml/DomDocument.h"
#include "platform/xml/DomNodeList.h"

using namespace qrx::xml;

ScriptDomNode::ScriptDomNode(DomNode node, ScriptDomFactory* factory)
    : m_node(std::move(node))
    , m_factory(factory)
{ }

ScriptDomNode::~ScriptDomNode()
{
    // When the factory deletes a wrapper itself it clears m_factory first, so this report is for a
    // wrapper that goes in some other way.
    if (m_factory)
        m_factory->Forget(m_node.impl(), this);
}

void ScriptDomNode::Fail(const DomError& error)
{
    // Without a factory there is no engine to raise the exception in, and the caller just returns
    // its empty result.
    if (m_factory)
        m_factory->Throw(error);
}

QJSValue ScriptDomNode::Wrap(const DomNode& node)
{
    return m_factory ? m_factory->Wrap(node) : QJSValue(QJSValue::NullValue);
}

// Throws when the value is no node, so it has to be called inside Try. With allowNull, undefined
// passes as null does, but other values that are not nodes, such as a string, are still refused.
DomNode ScriptDomNode::NodeArgument(const QJSValue& value, bool allowNull)
{
    if (allowNull && (value.isNull() || value.isUndefined()))
        return DomNode();
    DomNode node = ScriptDomFactory::Unwrap(value);
    if (node.isNull())
        throw DomError(hr::E_INVALIDARG, QStringLiteral("The argument is not a node."));
    return node;
}

QString ScriptDomNode::nodeName()
{
    return Try([&] { return m_node.nodeName(); });
}

QJSValue ScriptDomNode::nodeValue()
{
    // Null tells a node that has no value apart from one whose value is an empty string.
    return Try([&] { return m_node.hasNodeValue() ? QJSValue(m_node.nodeValue()) : QJSValue(QJSValue::NullValue); });
}

void ScriptDomNode::setNodeValue(const QJSValue& value)
{
    // Without this test toString would store the words "null" or "undefined" as the value.
    Try([&] { m_node.setNodeValue(value.isNull() || value.isUndefined() ? QString() : value.toString()); });
}

int ScriptDomNode::nodeType()
{
    return Try([&] { return int(m_node.nodeType()); });
}

QString ScriptDomNode::nodeTypeString()
{
    return Try([&] {
        const int t = int(m_node.nodeType());
        // The node type is itself the table index; numbers outside 1 to 12 give an empty string.
        return t > 0 && t <= 12 ? QString::fromLatin1(kScriptNodeTypeStrings[t]) : QString();
    });
}

QJSValue ScriptDomNode::parentNode()
{
    return Try([&] { return Wrap(m_node.parentNode()); });
}

QJSValue ScriptDomNode::childNodes()
{
    // Needs no Try: this sets up a live list bound to the node and reads no children yet.
    return m_factory ? m_factory->WrapChildren(m_node) : QJSValue(QJSValue::NullValue);
}

QJSValue ScriptDomNode::firstChild()
{
    return Try([&] { return Wrap(m_node.firstChild()); });
}

QJSValue ScriptDomNode::lastChild()
{
    return Try([&] { return Wrap(m_node.lastChild()); });
}

QJSValue ScriptDomNode::previousSibling()
{
    return Try([&] { return Wrap(m_node.previousSibling()); });
}

QJSValue ScriptDomNode::nextSibling()
{
    return Try([&] { return Wrap(m_node.nextSibling()); });
}

QJSValue ScriptDomNode::attributes()
{
    return Try([&] {
        // Only elements have an attribute map; every other node answers null.
        if (m_node.nodeType() != DomNodeType::Element || !m_factory)
            return QJSValue(QJSValue::NullValue);
        // Each read hands out a map object of its own, so two loops over the same attributes have
        // separate nextNode positions.
        return m_factory->WrapMap(m_node.attributes());
    });
}

QJSValue ScriptDomNode::ownerDocument()
{
    return Try([&] { return Wrap(m_node.ownerDocument()); });
}

QString ScriptDomNode::text()
{
    ScriptHostCall call;
    return Try([&] { return m_node.text(); });
}

void ScriptDomNode::setText(const QString& value)
{
    Try([&] { m_node.setText(value); });
}

QString ScriptDomNode::xml()
{
    ScriptHostCall call;
    return Try([&] { return m_node.xml(); });
}

QString ScriptDomNode::namespaceURI()
{
    return Try([&] { return m_node.namespaceURI(); });
}

QString ScriptDomNode::prefix()
{
    return Try([&] { return m_node.prefix(); });
}

QString ScriptDomNode::baseName()
{
    return Try([&] { return m_node.baseName(); });
}

bool ScriptDomNode::specified()
{
    return Try([&] { return m_node.specified(); });
}

QJSValue ScriptDomNode::definition()
{
    return Try([&] { return Wrap(m_node.definition()); });
}

QJSValue ScriptDomNode::insertBefore(const QJSValue& newChild, const QJSValue& refChild)
{
    // The reference node alone may be null or undefined; the new child has to be a node.
    return Try([&] { return Wrap(m_node.insertBefore(NodeArgument(newChild, false), NodeArgument(refChild, true))); });
}

QJSValue ScriptDomNode::replaceChild(const QJSValue& newChild, const QJSValue& oldChild)
{
    return Try([&] { return Wrap(m_node.replaceChild(NodeArgument(newChild, false), NodeArgument(oldChild, false))); });
}

QJSValue ScriptDomNode::removeChild(const QJSValue& oldChild)
{
    return Try([&] { return Wrap(m_node.removeChild(NodeArgument(oldChild, false))); });
}

QJSValue ScriptDomNode::appendChild(const QJSValue& newChild)
{
    return Try([&] { return Wrap(m_node.appendChild(NodeArgument(newChild, false))); });
}

bool ScriptDomNode::hasChildNodes()
{
    return Try([&] { return m_node.hasChildNodes(); });
}

QJSValue ScriptDomNode::cloneNode(bool deep)
{
    ScriptHostCall call;
    return Try([&] { return Wrap(m_node.cloneNode(deep)); });
}

// A static made on first use, so there is one watch for the wrappers of all engines in the
// process.
ScriptDomNode::SelectionWatch& ScriptDomNode::Watch()
{
    static SelectionWatch watch;
    return watch;
}

void ScriptDomNode::SetSelectionWatch(SelectionWatch watch)
{
    // Replaces the watch set before; an empty function removes it, and selections then run
    // directly.
    Watch() = std::move(watch);
}

bool ScriptDomNode::HasSelectionWatch()
{
    return bool(Watch());
}

QJSValue ScriptDomNode::selectNodes(const QString& expression)
{
    ScriptHostCall call;
    return Try([&] {
        if (!m_factory)
            return QJSValue(QJSValue::NullValue);
        // The selection finishes inside the watch, before the list is wrapped. An error thrown by
        // it has to pass through the watch to reach Try, and a watch that does not call its
        // function leaves the result empty.
        const qrx::xml::DomNodeList hits = Watched([&] { return m_node.selectNodes(expression); });
        return m_factory->WrapList(hits);
    });
}

QJSValue ScriptDomNode::selectSingleNode(const QString& expression)
{
    ScriptHostCall call;
    // Wrap lies outside the watch, which therefore covers the selection alone; a null node reads
    // as null.
    return Try([&] { return Wrap(Watched([&] { return m_node.selectSingleNode(expression); })); });
}

QString ScriptDomNode::transformNode(const QJSValue& styleSheet)
{
    ScriptHostCall call;
    return Try([&] { return m_node.transformNode(NodeArgument(styleSheet, false)); });
}

void ScriptDomNode::transformNodeToObject(const QJSValue& styleSheet, const QJSValue& output)
{
    ScriptHostCall call;
    Try([&] {
        // Both arguments are checked before the transformation starts, so a wrong one fails with
        // the output untouched.
        const DomNode sheet = NodeArgument(styleSheet, false);
        const DomDocument out = NodeArgument(output, false).toDocument();
        // The output may be a proper node and still not a document, which shows as a null result
        // of the conversion.
        if (out.isNull())
            throw DomError(hr::E_INVALIDARG, QStringLiteral("The output is not a document."));
        m_node.transformNodeToObject(sheet, out);
    });
}
