#include "platform/automation/SingleInstance.h"

#include "platform/automation/AutomationNames.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace qrx::automation {

SingleInstance::SingleInstance(const QString& folder)
{
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    m_path = QDir(dir).filePath(QString(LockFileName));
    m_lock = std::make_unique<QLockFile>(m_path);
    // A running editor never refreshes its lock: only the process-id check may
    // declare it stale, never its age.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (m_held)
        m_lock->unlock();
}

bool SingleInstance::TryAcquire()
{
    if (m_held)
        return true;
    m_held = m_lock->tryLock(0);
    return m_held;
}

bool SingleInstance::IsHeld() const
{
    return m_held;
}

} // namespace qrx::automation
