/*
 * Connects the controller to two stores, the script packages and the script variables. Loading
 * records a store's path before checking the content; saving reuses that path, or picks one in the
 * settings folder when loading got none. The calls that run scripts or access variables pass
 * straight to the store concerned.
 */
#include "scripting/ManagerScripts.h"

#include "core/Manager.h"

#include <QDir>

ManagerScripts::ManagerScripts(Manager& manager, ScriptHost& host)
    : m_manager(manager)
    , m_packages(manager, host)
{ }

// Null when no services are installed or the installed ones are of another class.
ManagerScripts* ManagerScripts::Installed()
{
    return dynamic_cast<ManagerScripts*>(ScriptServices::Installed());
}

ManagerScripts& ManagerScripts::Shared()
{
    // Dereferences without a check, so call it only while Installed() is not null.
    return *Installed();
}

void ManagerScripts::LoadScriptVariables()
{
    QString path;
    if (m_manager.ProvisionSettingsFile(QStringLiteral("\\scriptData.xml"), path, false)) {
        // Set before the check: when the content is refused nothing is loaded, but saving still
        // knows the file and can ask whether it is held back.
        m_variables.SetFilePath(path);
        if (m_manager.CheckSettingsFile(path, QStringLiteral("scriptData")))
            m_variables.Load();
    }
}

bool ManagerScripts::SaveScriptVariables()
{
    // No path yet: loading has not run or was given no file.
    if (m_variables.FilePath().isEmpty()) {
        // The settings folder exists by now when it can: write the store there.
        m_manager.CreateSettingsFolders();
        if (m_manager.SettingsFolder().isEmpty())
            return false;
        m_variables.SetFilePath(QDir(m_manager.SettingsFolder()).filePath(QStringLiteral("scriptData.xml")));
    }
    // Asked before writing, so that a held-back file is not overwritten; true then means that
    // nothing was saved.
    if (m_manager.IsHeldBack(m_variables.FilePath()))
        return true; // left as it was, as the user was told
    return m_variables.Save();
}

void ManagerScripts::LoadScriptList()
{
    QString path;
    if (m_manager.ProvisionSettingsFile(QStringLiteral("\\script.xml"), path, false)) {
        m_packages.SetFilePath(path);
        if (m_manager.CheckSettingsFile(path, QStringLiteral("scriptSetting")))
            m_packages.Load();
    }
}

bool ManagerScripts::SaveScriptList()
{
    // Follows the same steps as SaveScriptVariables; false also when there is still no settings
    // folder to write to.
    if (m_packages.FilePath().isEmpty()) {
        m_manager.CreateSettingsFolders();
        if (m_manager.SettingsFolder().isEmpty())
            return false;
        m_packages.SetFilePath(QDir(m_manager.SettingsFolder()).filePath(QStringLiteral("script.xml")));
    }
    if (m_manager.IsHeldBack(m_packages.FilePath()))
        return true; // left as it was, as the user was told
    return m_packages.Save();
}

void ManagerScripts::ReloadScripts()
{
    m_packages.ReloadAll();
}

QString ManagerScripts::GetScriptVariable(const QString& nameSpace, const QString& name)
{
    return m_variables.GetValue(nameSpace, name);
}

bool ManagerScripts::SetScriptVariable(const QString& nameSpace, const QString& name, const QString& value,
                                       QString* error)
{
    return m_variables.SetValue(nameSpace, name, value, error);
}

bool ManagerScripts::RunShortcut(const QString& packageId, const QString& jobId)
{
    return m_packages.RunShortcut(packageId, jobId);
}

bool ManagerScripts::RunMatchingJobs(const qrx::xml::DomDocument& document, ScriptBrowserWindow& window)
{
    return m_packages.RunMatchingJobs(document, window);
}

bool ManagerScripts::RunBrowserProcedure(BrowserScriptType scriptType, ScriptBrowserWindow& window,
                                         const QString& moduleName, const QString& procedureName,
                                         const QString& navigateId)
{
    return m_packages.RunBrowserProcedure(scriptType, window, moduleName, procedureName, navigateId);
}
