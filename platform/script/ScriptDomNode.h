#pragma once

#include "platform/xml/DomError.h"
#include "platform/xml/DomNode.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>

#include <functional>

class ScriptDomFactory;

// A DOM node as scripts see it, with the member names scripts written for the
// DOM it stands in for use. Made only by ScriptDomFactory; the type-specific
// members live in subclasses. A refused call raises a script exception with
// the DOM's description, and its code as "number".
class ScriptDomNode : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString nodeName READ nodeName)
    Q_PROPERTY(QJSValue nodeValue READ nodeValue WRITE setNodeValue)
    Q_PROPERTY(int nodeType READ nodeType)
    Q_PROPERTY(QString nodeTypeString READ nodeTypeString)
    Q_PROPERTY(QJSValue parentNode READ parentNode)
    Q_PROPERTY(QJSValue childNodes READ childNodes)
    Q_PROPERTY(QJSValue firstChild READ firstChild)
    Q_PROPERTY(QJSValue lastChild READ lastChild)
    Q_PROPERTY(QJSValue previousSibling READ previousSibling)
    Q_PROPERTY(QJSValue nextSibling READ nextSibling)
    Q_PROPERTY(QJSValue attributes READ attributes)
    Q_PROPERTY(QJSValue ownerDocument READ ownerDocument)
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QString xml READ xml)
    Q_PROPERTY(QString namespaceURI READ namespaceURI)
    Q_PROPERTY(QString prefix READ prefix)
    Q_PROPERTY(QString baseName READ baseName)
    Q_PROPERTY(bool specified READ specified)
    Q_PROPERTY(QJSValue definition READ definition)

public:
    ~ScriptDomNode() override;

    const qrx::xml::DomNode& Node() const { return m_node; }

    // Runs a script's XPath selection from `context` (`select`, which may throw DomError)
    // where the editor watches its selections; none: it simply runs.
    using SelectionWatch = std::function<void(const qrx::xml::DomNode& context, const std::function<void()>& select)>;
    static void SetSelectionWatch(SelectionWatch watch);
    static bool HasSelectionWatch();

    QString nodeName();
    QJSValue nodeValue();
    void setNodeValue(const QJSValue& value);
    int nodeType();
    QString nodeTypeString();
    QJSValue parentNode();
    QJSValue childNodes();
    QJSValue firstChild();
    QJSValue lastChild();
    QJSValue previousSibling();
    QJSValue nextSibling();
    QJSValue attributes();
    QJSValue ownerDocument();
    QString text();
    void setText(const QString& value);
    QString xml();
    QString namespaceURI();
    QString prefix();
    QString baseName();
    bool specified();
    QJSValue definition();

    Q_INVOKABLE QJSValue insertBefore(const QJSValue& newChild, const QJSValue& refChild);
    Q_INVOKABLE QJSValue replaceChild(const QJSValue& newChild, const QJSValue& oldChild);
    Q_INVOKABLE QJSValue removeChild(const QJSValue& oldChild);
    Q_INVOKABLE QJSValue appendChild(const QJSValue& newChild);
    Q_INVOKABLE bool hasChildNodes();
    Q_INVOKABLE QJSValue cloneNode(bool deep);
    Q_INVOKABLE QJSValue selectNodes(const QString& expression);
    Q_INVOKABLE QJSValue selectSingleNode(const QString& expression);
    Q_INVOKABLE QString transformNode(const QJSValue& styleSheet);
    Q_INVOKABLE void transformNodeToObject(const QJSValue& styleSheet, const QJSValue& output);

protected:
    friend class ScriptDomFactory;
    ScriptDomNode(qrx::xml::DomNode node, ScriptDomFactory* factory);

    // Runs a DOM call; a DomError becomes a script exception and an empty result.
    template <typename F>
    auto Try(F&& call) -> decltype(call())
    {
        try {
            return call();
        } catch (const qrx::xml::DomError& e) {
            Fail(e);
            return decltype(call())();
        }
    }
    void Fail(const qrx::xml::DomError& error);
    QJSValue Wrap(const qrx::xml::DomNode& node);
    // The node an argument stands for; a DomError when it is none (or null,
    // unless null is allowed).
    static qrx::xml::DomNode NodeArgument(const QJSValue& value, bool allowNull);
    // A selection run through the installed watch.
    template <typename F>
    auto Watched(F&& select) -> decltype(select())
    {
        decltype(select()) result{};
        if (const SelectionWatch& watch = Watch())
            watch(m_node, [&] { result = select(); });
        else
            result = select();
        return result;
    }
    static SelectionWatch& Watch();

    qrx::xml::DomNode m_node;
    QPointer<ScriptDomFactory> m_factory;
};
