#pragma once

#include <QList>
#include <QString>

// What the shortcut keys and the Customize dialog need of the script
// registry: the loaded packages with their jobs, running one job, and the
// script-file list. The registry's adapter implements it; tests record.
class ShortcutScripts
{
public:
    struct Job
    {
        QString id;
        QString name;
    };
    struct Package
    {
        QString publicId;
        QString name;       // display name of a package
        QString moduleName; // "" means the global module
        QString filePath;
        int entryType = 1; // 0 plain script file, 1 script package
        QList<Job> jobs;
    };

    virtual ~ShortcutScripts() = default;

    // In registry order.
    virtual QList<Package> Packages() const = 0;
    // Runs the job's on-execute procedure; a package or job that is not
    // loaded is reported by the registry.
    virtual void RunShortcut(const QString& packageId, const QString& jobId) = 0;

    virtual bool IsFileLoaded(const QString& path) const = 0;
    virtual bool IsModuleLoaded(const QString& moduleName) const = 0;
    virtual bool AddScriptFile(const QString& path, const QString& moduleName) = 0;
    virtual bool Remove(const QString& publicId) = 0;
    virtual void ReloadScripts() = 0;

    // Package ids and job ids compare without regard to case.
    static const Package* FindPackage(const QList<Package>& packages, const QString& publicId);
    static const Job* FindJob(const Package& package, const QString& jobId);
};
