#pragma once

#include "scripting/ShortcutScripts.h"

#include <QStringList>

#include <functional>

// The script registry as the shortcut keys see it: packages as given, and a
// record of every job run and script-file call; onRun may act as a job would.
class RecordingShortcutScripts : public ShortcutScripts
{
public:
    QList<Package> packages;
    QStringList calls;
    std::function<void(const QString& packageId, const QString& jobId)> onRun;
    bool addResult = true;

    QList<Package> Packages() const override { return packages; }
    void RunShortcut(const QString& packageId, const QString& jobId) override
    {
        calls << QStringLiteral("run ") + packageId + QLatin1Char('.') + jobId;
        if (onRun)
            onRun(packageId, jobId);
    }
    bool IsFileLoaded(const QString& path) const override
    {
        for (const Package& p : packages) {
            if (p.filePath == path)
                return true;
        }
        return false;
    }
    bool IsModuleLoaded(const QString& moduleName) const override
    {
        for (const Package& p : packages) {
            if (p.moduleName == moduleName)
                return true;
        }
        return false;
    }
    bool AddScriptFile(const QString& path, const QString& moduleName) override
    {
        calls << QStringLiteral("add ") + path + QStringLiteral(" to ") + moduleName;
        return addResult;
    }
    bool Remove(const QString& publicId) override
    {
        calls << QStringLiteral("remove ") + publicId;
        return true;
    }
    void ReloadScripts() override { calls << QStringLiteral("reload"); }
};
