#pragma once

#include "platform/fs/FileOrigin.h"
#include "platform/fs/FileStamp.h"
#include "platform/script/ScriptDomNode.h"

// A document as scripts see it. Loading is always synchronous.
class ScriptDomDocument : public ScriptDomNode
{
    Q_OBJECT
    Q_PROPERTY(QJSValue documentElement READ documentElement)
    Q_PROPERTY(QJSValue doctype READ doctype)
    Q_PROPERTY(QJSValue parseError READ parseError)
    Q_PROPERTY(QString url READ url)
    Q_PROPERTY(int readyState READ readyState)
    Q_PROPERTY(bool async READ async WRITE setAsync)
    Q_PROPERTY(bool validateOnParse READ validateOnParse WRITE setValidateOnParse)
    Q_PROPERTY(bool resolveExternals READ resolveExternals WRITE setResolveExternals)
    Q_PROPERTY(bool preserveWhiteSpace READ preserveWhiteSpace WRITE setPreserveWhiteSpace)

public:
    QJSValue documentElement();
    QJSValue doctype();
    QJSValue parseError();
    QString url();
    int readyState() { return 4; }
    bool async();
    void setAsync(bool value);
    bool validateOnParse();
    void setValidateOnParse(bool value);
    bool resolveExternals();
    void setResolveExternals(bool value);
    bool preserveWhiteSpace();
    void setPreserveWhiteSpace(bool value);

    Q_INVOKABLE QJSValue createElement(const QString& tagName);
    Q_INVOKABLE QJSValue createAttribute(const QString& name);
    Q_INVOKABLE QJSValue createTextNode(const QString& data);
    Q_INVOKABLE QJSValue createComment(const QString& data);
    Q_INVOKABLE QJSValue createCDATASection(const QString& data);
    Q_INVOKABLE QJSValue createProcessingInstruction(const QString& target, const QString& data);
    Q_INVOKABLE QJSValue createEntityReference(const QString& name);
    Q_INVOKABLE QJSValue createDocumentFragment();
    // The type as a number (1 to 12) or as its name ("element", ...).
    Q_INVOKABLE QJSValue createNode(const QJSValue& type, const QString& name, const QString& namespaceURI);
    Q_INVOKABLE QJSValue getElementsByTagName(const QString& name);
    Q_INVOKABLE bool load(const QString& url);
    Q_INVOKABLE bool loadXML(const QString& text);
    Q_INVOKABLE void save(const QString& path);
    Q_INVOKABLE void setProperty(const QString& name, const QJSValue& value);
    Q_INVOKABLE QJSValue getProperty(const QString& name);

private:
    friend class ScriptDomFactory;
    using ScriptDomNode::ScriptDomNode;

    // The file this wrapper loaded, as it was then: a save to it refuses a
    // file another program changed or swapped since (the script is told).
    QString m_loadedPath;
    FileStamp m_loadedStamp;
    FileOrigin m_loadedOrigin;
};
