#pragma once

#include "scripting/ShortcutScripts.h"

#include <QHash>

class Manager;

// The shortcut keys' view of the script list: the packages named in the
// controller's script-list document, read from their files, and their jobs
// run in the controller's script engine. The only file that knows where the
// packages come from; the registry replaces its reading when it takes over.
class ShortcutScriptsAdapter : public ShortcutScripts
{
public:
    explicit ShortcutScriptsAdapter(Manager& manager);

    QList<Package> Packages() const override;
    void RunShortcut(const QString& packageId, const QString& jobId) override;
    bool IsFileLoaded(const QString& path) const override;
    bool IsModuleLoaded(const QString& moduleName) const override;
    bool AddScriptFile(const QString& path, const QString& moduleName) override;
    bool Remove(const QString& publicId) override;
    void ReloadScripts() override;

private:
    struct Loaded
    {
        Package package;
        QStringList code;               // package-level code, in order
        QHash<QString, QString> onExec; // job id (lower case) -> procedure
        QHash<QString, QString> jobCode;
    };
    void Read() const;

    Manager& m_manager;
    mutable QList<Loaded> m_loaded;
    mutable bool m_read = false;
};
