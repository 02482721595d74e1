/*
 * Both lookups walk the list in order and return a pointer to the first match inside the caller's
 * own object, valid while that object lives unchanged, else null.
 */
#include "scripting/ShortcutScripts.h"

const ShortcutScripts::Package* ShortcutScripts::FindPackage(const QList<Package>& packages, const QString& publicId)
{
    for (const Package& package : packages) {
        if (package.publicId.compare(publicId, Qt::CaseInsensitive) == 0)
            return &package;
    }
    return nullptr;
}

const ShortcutScripts::Job* ShortcutScripts::FindJob(const Package& package, const QString& jobId)
{
    for (const Job& job : package.jobs) {
        if (job.id.compare(jobId, Qt::CaseInsensitive) == 0)
            return &job;
    }
    return nullptr;
}
