/*
 * Carries out a script's calls on a document: its properties, node creation, searching, loading
 * and saving. Most methods go straight to the wrapped document inside Try and wrap any resulting
 * node for the script. Loading and saving share state: load remembers the file's path, stamp and
 * origin, and save hands them to FileReplacer when it writes to that same file. Failures in save
 * are raised as DomError within Try, with messages that name the target file.
 */
#include "platform/script/ScriptDomDocument.h"

#include "platform/script/ScriptDomFactory.h"
#include "platform/script/ScriptDomParseError.h"
#include "platform/script/ScriptHostCall.h"
#include "platform/script/ScriptNodeTypeStrings.h"
#include "platform/fs/FileReplacer.h"
#include "platform/xml/DomDocument.h"
#include "platform/xml/DomError.h"

#include <QFileInfo>
#include <QJSEngine>
#include <QUrl>

#include <optional>

using namespace qrx::xml;

namespace {

// A number is passed on without a range check. Anything else is compared as text,
// case-sensitively, with table entries 1 to 12, whose index is the type; an unknown name gives 0.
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

// The local file a URL or path names; empty for another scheme.
QString LocalPath(const QString& url)
{
    const QUrl parsed(url);
    if (parsed.isLocalFile())
        return QFileInfo(parsed.toLocalFile()).absoluteFilePath();
    // Another scheme (http:) names no file here; one letter is a drive.
    if (parsed.scheme().size() > 1)
        return QString();
    // "C:/a.xml" gets here because its drive letter parses as a one-letter scheme. A plain
    // relative path has no scheme and is resolved against the current directory.
    return QFileInfo(url).absoluteFilePath();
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
    // The factory supplies the engine, so without it there is none to create the object in.
    if (!m_factory)
        return QJSValue(QJSValue::NullValue);
    // Each read creates a new object. It is given no parent here, and newQObject leaves parentless
    // objects to the engine's garbage collector.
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
    // The type is reduced to its number first, so a script may pass either form.
    return Try([&] { return Wrap(m_node.toDocument().createNode(NodeTypeOf(type), name, namespaceURI)); });
}

QJSValue ScriptDomDocument::getElementsByTagName(const QString& name)
{
    ScriptHostCall call;
    return Try([&] {
        // The document's elements of that name: those of its root and the root itself.
        const DomElement root = m_node.toDocument().documentElement();
        // Without a root the script gets an empty list it can still loop over; null is returned
        // only when there is no factory.
        if (root.isNull() || !m_factory)
            return m_factory ? m_factory->WrapList(DomNodeList()) : QJSValue(QJSValue::NullValue);
        QList<DomNode> nodes;
        // The root goes in first to keep document order: for "a" in <a><a/></a> the list holds the
        // root and then the inner element.
        if (name == QLatin1String("*") || root.nodeName() == name)
            nodes.append(root);
        nodes.append(root.getElementsByTagName(name).nodes());
        return m_factory->WrapList(DomNodeList(nodes));
    });
}

bool ScriptDomDocument::load(const QString& url)
{
    ScriptHostCall call;
    // Taken before the file is read, as an open of a document takes it.
    const QString path = LocalPath(url);
    // A change made while the file is being read then differs from this stamp and is noticed on
    // saving; a stamp taken afterwards would hide it. A URL that names no local file gets an empty
    // stamp and origin.
    const FileStamp stamp = path.isEmpty() ? FileStamp() : FileStamp::Of(path);
    const FileOrigin origin = path.isEmpty() ? FileOrigin() : FileOrigin::Of(path);
    const bool loaded = Try([&] { return m_node.toDocument().load(url); });
    // After a failed load the path is empty, so save ignores the stamp and origin stored below.
    m_loadedPath = loaded ? path : QString();
    m_loadedStamp = stamp;
    m_loadedOrigin = origin;
    return loaded;
}

bool ScriptDomDocument::loadXML(const QString& text)
{
    ScriptHostCall call;
    return Try([&] { return m_node.toDocument().loadXML(text); });
}

// Written as the editor writes a document's file (FileReplacer): never a
// document without a root element; hard links, owner, group, mode and ACLs
// kept; the file held while it is compared and replaced; a file another
// program changed or swapped since this wrapper loaded it is left alone.
void ScriptDomDocument::save(const QString& path)
{
    ScriptHostCall call;
    Try([&] {
        const DomDocument document = m_node.toDocument();
        const QString target = LocalPath(path);
        // LocalPath returns an empty string for schemes such as http:.
        if (target.isEmpty())
            throw DomError(hr::E_INVALIDARG, QStringLiteral("Only local files can be written: '%1'.").arg(path));
        // Tested before Replace is called, so the existing file is not touched.
        if (document.documentElement().isNull())
            throw DomError(hr::E_FAIL,
                           QStringLiteral("The document has no root element; '%1' was not written.").arg(target));
        // QFileInfo compares the files named, not the strings. After loading a.xml, a save to
        // b.xml is not held to the stamp and origin of a.xml.
        const bool loadedFile = !m_loadedPath.isEmpty() && QFileInfo(m_loadedPath) == QFileInfo(target);
        FileReplacer::Checks checks;
        if (loadedFile)
            checks.origin = m_loadedOrigin;
        // Carries the writer's exception out of the callback, which reports failure by returning
        // false instead of throwing through FileReplacer.
        std::optional<DomError> writerError;
        QString temporaryPath;
        const auto write = [&](const QString& temporary) {
            // Kept so that the error message below can have this path replaced by the target's.
            temporaryPath = temporary;
            try {
                document.save(temporary);
                return true;
            } catch (const DomError& e) {
                writerError = e; // told to the script below, naming the target
                return false;
            }
        };
        FsoError error;
        FileStamp written;
        // A null stamp means there is no loaded state to compare with, as for a file this wrapper
        // did not load.
        switch (FileReplacer::Replace(target, write, &error, loadedFile ? &m_loadedStamp : nullptr, &written,
                                      &checks)) {
        case FileReplacer::Result::Replaced:
            // The next save compares with what was just written; with the old stamp it would take
            // this save for another program's change.
            if (loadedFile)
                m_loadedStamp = written;
            return;
        // The writer's own error code is kept when there is one; E_FAIL stands in when the
        // callback failed without a DomError.
        case FileReplacer::Result::WriterFailed:
            // The script hears of its file, never of the save's own.
            throw DomError(writerError ? writerError->hresult() : hr::E_FAIL,
                           writerError ? writerError->description().replace(temporaryPath, target)
                                       : QStringLiteral("Cannot write '%1'.").arg(target));
        case FileReplacer::Result::Changed:
            throw DomError(hr::E_FAIL, QStringLiteral("'%1' has been changed by another program since it was loaded; "
                                                      "it was not written.")
                                           .arg(target));
        // Leaves the switch for the throw below, which passes on the description Replace put in
        // error.
        case FileReplacer::Result::Failed:
            break;
        }
        throw DomError(hr::E_FAIL, error.Description);
    });
}

void ScriptDomDocument::setProperty(const QString& name, const QJSValue& value)
{
    // The value is passed on as text, so a script's true arrives as "true".
    Try([&] { m_node.toDocument().setProperty(name, value.toString()); });
}

QJSValue ScriptDomDocument::getProperty(const QString& name)
{
    return Try([&] { return QJSValue(m_node.toDocument().getProperty(name)); });
}
