/*
 * Answers the shortcut keys by asking the running controller's script registry afresh on each call
 * and copying its packages and jobs into plain structs. Every public method fetches the registry
 * through Registry() first; without one, queries answer empty or false and commands do nothing. A
 * list from Packages() therefore shows one moment and must be fetched again after an add, a
 * removal or a reload.
 */
#include "scripting/ShortcutScriptsAdapter.h"

#include "scripting/ManagerScripts.h"

// Null while no ManagerScripts is installed. Callers use the pointer within one call and do not
// store it.
ScriptPackages* ShortcutScriptsAdapter::Registry()
{
    ManagerScripts* scripts = ManagerScripts::Installed();
    return scripts ? &scripts->ScriptPackages() : nullptr;
}

QList<ShortcutScripts::Package> ShortcutScriptsAdapter::Packages() const
{
    QList<Package> packages;
    const ScriptPackages* registry = Registry();
    if (!registry)
        return packages;
    const auto& entries = registry->Packages();
    for (int i = 0; i < entries.Count(); ++i) {
        const ScriptPackage& entry = *entries.ItemAt(i);
        // The entry type goes over as its bare number, which the Customize dialog compares with 1
        // to tell a script package from a plain file.
        Package package;
        package.publicId = entry.PublicId();
        package.name = entry.Name();
        package.moduleName = entry.ModuleName();
        package.filePath = entry.FilePath();
        package.entryType = static_cast<int>(entry.EntryType());
        for (int j = 0; j < entry.Jobs().Count(); ++j) {
            const ScriptJob& job = *entry.Jobs().ItemAt(j);
            package.jobs.append({job.Id, job.Name});
        }
        packages.append(package);
    }
    return packages;
}

void ShortcutScriptsAdapter::RunShortcut(const QString& packageId, const QString& jobId)
{
    // The registry reports a failure itself; the key's caller has no use
    // for the result.
    if (ScriptPackages* registry = Registry())
        registry->RunShortcut(packageId, jobId);
}

bool ShortcutScriptsAdapter::IsFileLoaded(const QString& path) const
{
    const ScriptPackages* registry = Registry();
    return registry && registry->IsFileLoaded(path);
}

bool ShortcutScriptsAdapter::IsModuleLoaded(const QString& moduleName) const
{
    const ScriptPackages* registry = Registry();
    return registry && registry->IsModuleLoaded(moduleName);
}

bool ShortcutScriptsAdapter::AddScriptFile(const QString& path, const QString& moduleName)
{
    ScriptPackages* registry = Registry();
    return registry && registry->AddScriptFile(path, moduleName);
}

bool ShortcutScriptsAdapter::Remove(const QString& publicId)
{
    ScriptPackages* registry = Registry();
    return registry && registry->Remove(publicId);
}

void ShortcutScriptsAdapter::ReloadScripts()
{
    if (ScriptPackages* registry = Registry())
        registry->ReloadAll();
}
