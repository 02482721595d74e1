#pragma once

#include "scripting/ShortcutScripts.h"

class ScriptPackages;

// The shortcut keys' view of the script registry of the running controller:
// its packages and jobs, the running of a job, and the script-file list.
// The registry is looked up at each call, so the keys outlive it safely:
// without one there are no packages and nothing runs.
class ShortcutScriptsAdapter : public ShortcutScripts
{
public:
    QList<Package> Packages() const override;
    void RunShortcut(const QString& packageId, const QString& jobId) override;
    bool IsFileLoaded(const QString& path) const override;
    bool IsModuleLoaded(const QString& moduleName) const override;
    bool AddScriptFile(const QString& path, const QString& moduleName) override;
    bool Remove(const QString& publicId) override;
    void ReloadScripts() override;

private:
    static ScriptPackages* Registry();
};
