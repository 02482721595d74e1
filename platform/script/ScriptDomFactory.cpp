#include "platform/script/ScriptDomFactory.h"

#include "platform/script/ScriptDomAttribute.h"
#include "platform/script/ScriptDomCharacterData.h"
#include "platform/script/ScriptDomDocument.h"
#include "platform/script/ScriptDomDocumentType.h"
#include "platform/script/ScriptDomElement.h"
#include "platform/script/ScriptDomEntity.h"
#include "platform/script/ScriptDomNamedNodeMap.h"
#include "platform/script/ScriptDomNodeList.h"
#include "platform/script/ScriptDomProcessingInstruction.h"
#include "platform/xml/DomError.h"

#include <QJSEngine>

using namespace qrx::xml;

ScriptDomFactory::ScriptDomFactory(QJSEngine* engine) : QObject(engine), m_engine(engine) { }

ScriptDomFactory::~ScriptDomFactory()
{
    // Wrappers the engine did not delete (none should be left) stop reporting here.
    for (ScriptDomNode* w : std::as_const(m_wrappers))
        w->m_factory = nullptr;
}

QJSValue ScriptDomFactory::Wrap(const DomNode& node)
{
    if (node.isNull())
        return QJSValue(QJSValue::NullValue);
    const quint64 id = node.identity();
    if (ScriptDomNode* existing = m_wrappers.value(id)) {
        // A wrapper that a collection has already condemned (its deletion is
        // queued) cannot be handed out again: the engine gives null for it.
        const QJSValue v = m_engine->newQObject(existing);
        if (v.isQObject())
            return v;
        m_wrappers.remove(id);
    }
    ScriptDomNode* w = nullptr;
    switch (node.nodeType()) {
    case DomNodeType::Element: w = new ScriptDomElement(node, this); break;
    case DomNodeType::Attribute: w = new ScriptDomAttribute(node, this); break;
    case DomNodeType::Text:
    case DomNodeType::CDataSection:
    case DomNodeType::Comment: w = new ScriptDomCharacterData(node, this); break;
    case DomNodeType::ProcessingInstruction: w = new ScriptDomProcessingInstruction(node, this); break;
    case DomNodeType::Document: w = new ScriptDomDocument(node, this); break;
    case DomNodeType::DocumentType: w = new ScriptDomDocumentType(node, this); break;
    case DomNodeType::Entity:
    case DomNodeType::Notation: w = new ScriptDomEntity(node, this); break;
    default: w = new ScriptDomNode(node, this); break;
    }
    m_wrappers.insert(id, w);
    // Parentless and not claimed by C++: the engine owns it.
    return m_engine->newQObject(w);
}

QJSValue ScriptDomFactory::WrapList(const DomNodeList& nodes)
{
    return m_engine->newQObject(new ScriptDomNodeList(nodes, this));
}

QJSValue ScriptDomFactory::WrapChildren(const DomNode& parent)
{
    return m_engine->newQObject(new ScriptDomNodeList(parent, this));
}

QJSValue ScriptDomFactory::WrapMap(const DomNamedNodeMap& map)
{
    return m_engine->newQObject(new ScriptDomNamedNodeMap(map, this));
}

DomNode ScriptDomFactory::Unwrap(const QJSValue& value)
{
    if (!value.isQObject())
        return DomNode();
    const auto* w = qobject_cast<const ScriptDomNode*>(value.toQObject());
    return w ? w->Node() : DomNode();
}

void ScriptDomFactory::Throw(const DomError& error)
{
    Throw(error.description(), error.hresult());
}

void ScriptDomFactory::Throw(const QString& description, qint32 number)
{
    QJSValue e = m_engine->newErrorObject(QJSValue::GenericError, description);
    e.setProperty(QStringLiteral("number"), number);
    m_engine->throwError(e);
}

void ScriptDomFactory::Forget(quint64 identity, const ScriptDomNode* wrapper)
{
    const auto it = m_wrappers.constFind(identity);
    if (it != m_wrappers.cend() && it.value() == wrapper)
        m_wrappers.erase(it);
}
