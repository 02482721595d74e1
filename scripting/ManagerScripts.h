#pragma once

#include "core/ScriptServices.h"
#include "scripting/ScriptPackages.h"
#include "scripting/ScriptVarDataSet.h"

class Manager;
class ScriptHost;

// The controller's script routines that need the scripting layer: the
// script registry (script.xml) and the script variables (scriptData.xml),
// with the same member names as the controller's.
class ManagerScripts : public ScriptServices
{
public:
    ManagerScripts(Manager& manager, ScriptHost& host);

    // The instance installed in the running controller; only valid while one is.
    static ManagerScripts& Shared();
    static ManagerScripts* Installed();

    ::ScriptPackages& ScriptPackages() { return m_packages; }
    ScriptVarDataSet& ScriptVariables() { return m_variables; }

    void LoadScriptVariables() override;
    bool SaveScriptVariables() override;
    void LoadScriptList() override;
    bool SaveScriptList() override;
    void ReloadScripts() override;
    QString GetScriptVariable(const QString& nameSpace, const QString& name) override;
    bool SetScriptVariable(const QString& nameSpace, const QString& name, const QString& value,
                           QString* error) override;
    bool RunShortcut(const QString& packageId, const QString& jobId) override;
    bool RunMatchingJobs(const qrx::xml::DomDocument& document, ScriptBrowserWindow& window) override;
    bool RunBrowserProcedure(BrowserScriptType scriptType, ScriptBrowserWindow& window, const QString& moduleName,
                             const QString& procedureName, const QString& navigateId) override;

private:
    Manager& m_manager;
    ::ScriptPackages m_packages;
    ScriptVarDataSet m_variables;
};
