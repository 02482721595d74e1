/*
 * Locates a package's file and keeps its jobs under ids unique within the package.
 */
#include "scripting/ScriptPackage.h"

#include <QDir>

ScriptPackage::ScriptPackage(const QString& programFolder)
    : m_programFolder(programFolder)
{ }

QString ScriptPackage::FilePath() const
{
    const QString folder = m_folder.isEmpty() ? QDir(m_programFolder).filePath(QStringLiteral("Script")) : m_folder;
    return QDir(folder).filePath(m_fileName);
}

QString ScriptPackage::TypeName() const
{
    return m_entryType == Type::Plain ? QStringLiteral("plain") : QStringLiteral("package");
}

void ScriptPackage::AddJob(ScriptJob job)
{
    // A job with a taken id gets a new one, so the earlier job keeps its place.
    if (job.Id.isEmpty() || m_jobs.Exists(job.Id))
        job.Id = NewJobId();
    // Copied first, as the move may empty job.Id.
    const QString id = job.Id;
    m_jobs.Add(id, std::make_shared<ScriptJob>(std::move(job)));
}

QString ScriptPackage::NewJobId()
{
    QString id;
    // Skips taken ids: with the counter at 0 and j1 present, it tries j1, then gives j2.
    do
        id = QStringLiteral("j") + QString::number(++m_jobCounter);
    while (m_jobs.Exists(id));
    return id;
}

const ScriptJob* ScriptPackage::Job(const QString& id) const
{
    if (!m_jobs.Exists(id))
        return nullptr;
    return m_jobs.Item(id).get();
}
