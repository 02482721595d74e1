#pragma once

#include "core/BrowserScriptType.h"
#include "platform/xml/DomDocument.h"

#include <QString>

#include <memory>

class ScriptBrowserWindow;

// The script list, the script variables and the running of jobs belong to
// the scripting layer above the controller. The program installs that
// layer's implementation once the controller exists; the controller's
// destruction removes it. Without one the controller keeps script.xml and
// scriptData.xml as plain documents.
class ScriptServices
{
public:
    virtual ~ScriptServices() = default;

    static void Install(std::unique_ptr<ScriptServices> services);
    // Null when none is installed.
    static ScriptServices* Installed();
    static void Uninstall();

    virtual void LoadScriptVariables() = 0;
    // False when scriptData.xml could not be written.
    virtual bool SaveScriptVariables() = 0;
    // Loads script.xml and every file it lists into the (just reset) engine.
    virtual void LoadScriptList() = 0;
    // False when script.xml could not be written.
    virtual bool SaveScriptList() = 0;
    // A fresh engine and every listed file again, from the list in memory.
    virtual void ReloadScripts() = 0;

    virtual QString GetScriptVariable(const QString& nameSpace, const QString& name) = 0;
    // False with the reason in error when a name or the value holds what XML
    // cannot; nothing is stored then.
    virtual bool SetScriptVariable(const QString& nameSpace, const QString& name, const QString& value,
                                   QString* error) = 0;

    // Runs the job's exec procedure without arguments (a shortcut key).
    virtual bool RunShortcut(const QString& packageId, const QString& jobId) = 0;
    // Runs the document procedure of every job whose XPath matches the page;
    // true when at least one ran without error.
    virtual bool RunMatchingJobs(const qrx::xml::DomDocument& document, ScriptBrowserWindow& window) = 0;
    // The per-page procedure of a browser window. False when it was not run
    // or when it failed; a failure is reported to the user.
    virtual bool RunBrowserProcedure(BrowserScriptType scriptType, ScriptBrowserWindow& window,
                                     const QString& moduleName, const QString& procedureName,
                                     const QString& navigateId) = 0;
};
