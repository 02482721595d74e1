#include "scripting/ShortcutScriptsAdapter.h"

#include "core/GlobalModule.h"
#include "core/MainWindowServices.h"
#include "core/Manager.h"
#include "platform/script/ScriptHost.h"
#include "platform/script/ScriptModule.h"
#include "platform/xml/DomDocument.h"
#include "platform/xml/DomElement.h"
#include "platform/xml/DomError.h"

#include <QDir>
#include <QFileInfo>

using qrx::xml::DomDocument;
using qrx::xml::DomElement;
using qrx::xml::DomNode;
using qrx::xml::DomNodeType;

namespace {

QString FirstCode(const DomNode& script)
{
    const DomNode first = script.firstChild();
    if (first.isNull())
        return {};
    const DomNodeType type = first.nodeType();
    return type == DomNodeType::Text || type == DomNodeType::CDataSection ? first.nodeValue() : QString();
}

} // namespace

ShortcutScriptsAdapter::ShortcutScriptsAdapter(Manager& manager) : m_manager(manager) { }

void ShortcutScriptsAdapter::Read() const
{
    if (m_read)
        return;
    m_read = true;
    m_loaded.clear();
    try {
        const DomElement root = m_manager.ScriptListStore().documentElement();
        for (DomNode node = root.isNull() ? DomNode() : root.firstChild(); !node.isNull(); node = node.nextSibling()) {
            if (node.nodeType() != DomNodeType::Element || node.nodeName() != QLatin1String("script"))
                continue;
            const DomElement entry = node.toElement();
            QString folder = entry.getAttribute(QStringLiteral("folder"));
            if (folder.isEmpty())
                folder = QDir(m_manager.ProgramFolder()).filePath(QStringLiteral("Script"));
            const QString path = QDir(folder).filePath(entry.getAttribute(QStringLiteral("fileName")));
            Loaded loaded;
            loaded.package.filePath = path;
            if (entry.getAttribute(QStringLiteral("type")) != QLatin1String("package")) {
                loaded.package.entryType = 0;
                loaded.package.moduleName = entry.getAttribute(QStringLiteral("module"));
                loaded.package.publicId = path;
                m_loaded.append(loaded);
                continue;
            }
            DomDocument doc = DomDocument::create();
            if (!doc.load(path) || doc.documentElement().isNull()
                || doc.documentElement().nodeName() != QLatin1String("package"))
                continue;
            const DomElement package = doc.documentElement();
            loaded.package.publicId = package.getAttribute(QStringLiteral("publicId"));
            loaded.package.name = package.getAttribute(QStringLiteral("name"));
            loaded.package.moduleName = package.getAttribute(QStringLiteral("moduleName"));
            for (DomNode child = package.firstChild(); !child.isNull(); child = child.nextSibling()) {
                if (child.nodeType() != DomNodeType::Element)
                    continue;
                if (child.nodeName() == QLatin1String("script")) {
                    loaded.code << FirstCode(child);
                } else if (child.nodeName() == QLatin1String("job")) {
                    const DomElement job = child.toElement();
                    const QString id = job.getAttribute(QStringLiteral("id"));
                    loaded.package.jobs.append({id, job.getAttribute(QStringLiteral("name"))});
                    loaded.onExec.insert(id.toLower(), job.getAttribute(QStringLiteral("onExec")));
                    for (DomNode s = job.firstChild(); !s.isNull(); s = s.nextSibling()) {
                        if (s.nodeType() == DomNodeType::Element && s.nodeName() == QLatin1String("script")) {
                            loaded.jobCode.insert(id.toLower(), FirstCode(s));
                            break;
                        }
                    }
                }
            }
            m_loaded.append(loaded);
        }
    } catch (const qrx::xml::DomError&) {
        // A list that cannot be walked offers the packages read so far.
    }
}

QList<ShortcutScripts::Package> ShortcutScriptsAdapter::Packages() const
{
    Read();
    QList<Package> packages;
    for (const Loaded& loaded : std::as_const(m_loaded))
        packages << loaded.package;
    return packages;
}

void ShortcutScriptsAdapter::RunShortcut(const QString& packageId, const QString& jobId)
{
    Read();
    ScriptHost* host = GlobalModule::gScriptControl.get();
    const auto fail = [this] {
        if (MainWindowServices* window = m_manager.MainWindow())
            window->SetStatusTextById(400);
    };
    const Loaded* found = nullptr;
    for (const Loaded& loaded : std::as_const(m_loaded)) {
        if (loaded.package.publicId.compare(packageId, Qt::CaseInsensitive) == 0)
            found = &loaded;
    }
    const QString key = jobId.toLower();
    if (!host || !found || !found->onExec.contains(key)) {
        fail();
        return;
    }
    // Copies: the job may reload the list while it runs.
    const Loaded loaded = *found;
    const QString procedure = loaded.onExec.value(key);
    ScriptModule* module = host->Module(loaded.package.moduleName, true);
    if (!module) {
        fail();
        return;
    }
    // The engine may have been reset since the code went in.
    if (!module->FindProcedure(procedure)) {
        for (const QString& code : loaded.code)
            module->AddCode(code);
        if (loaded.jobCode.contains(key))
            module->AddCode(loaded.jobCode.value(key));
    }
    const auto run = module->FindProcedure(procedure);
    if (!run || !module->Run(*run, {}))
        fail();
}

bool ShortcutScriptsAdapter::IsFileLoaded(const QString& path) const
{
    Read();
    for (const Loaded& loaded : std::as_const(m_loaded)) {
        if (loaded.package.filePath == path)
            return true;
    }
    return false;
}

bool ShortcutScriptsAdapter::IsModuleLoaded(const QString& moduleName) const
{
    Read();
    for (const Loaded& loaded : std::as_const(m_loaded)) {
        if (loaded.package.moduleName == moduleName)
            return true;
    }
    return false;
}

bool ShortcutScriptsAdapter::AddScriptFile(const QString& path, const QString& moduleName)
{
    try {
        DomDocument list = m_manager.ScriptListStore();
        DomElement root = list.documentElement();
        if (root.isNull())
            return false;
        const QFileInfo file(path);
        DomElement entry = list.createElement(QStringLiteral("script"));
        const bool package = file.suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0;
        entry.setAttribute(QStringLiteral("type"), package ? QStringLiteral("package") : QStringLiteral("plain"));
        if (!package)
            entry.setAttribute(QStringLiteral("module"), moduleName.isEmpty() ? QStringLiteral("Global") : moduleName);
        entry.setAttribute(QStringLiteral("folder"), file.absolutePath());
        entry.setAttribute(QStringLiteral("fileName"), file.fileName());
        root.appendChild(entry);
    } catch (const qrx::xml::DomError&) {
        return false;
    }
    ReloadScripts();
    return IsFileLoaded(path);
}

bool ShortcutScriptsAdapter::Remove(const QString& publicId)
{
    Read();
    QString path;
    for (const Loaded& loaded : std::as_const(m_loaded)) {
        if (loaded.package.publicId.compare(publicId, Qt::CaseInsensitive) == 0)
            path = loaded.package.filePath;
    }
    if (path.isEmpty())
        return false;
    bool removed = false;
    try {
        DomElement root = m_manager.ScriptListStore().documentElement();
        for (DomNode node = root.firstChild(); !node.isNull();) {
            const DomNode next = node.nextSibling();
            if (node.nodeType() == DomNodeType::Element && node.nodeName() == QLatin1String("script")) {
                const DomElement entry = node.toElement();
                QString folder = entry.getAttribute(QStringLiteral("folder"));
                if (folder.isEmpty())
                    folder = QDir(m_manager.ProgramFolder()).filePath(QStringLiteral("Script"));
                if (QDir(folder).filePath(entry.getAttribute(QStringLiteral("fileName"))) == path) {
                    root.removeChild(node);
                    removed = true;
                }
            }
            node = next;
        }
    } catch (const qrx::xml::DomError&) {
        return false;
    }
    ReloadScripts();
    return removed;
}

void ShortcutScriptsAdapter::ReloadScripts()
{
    m_read = false;
    m_loaded.clear();
}
