#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace qrx::automation {

// One editor per user session: a lock file in the user's runtime folder. The
// lock's process-id check lets a crashed editor's stale lock be taken over.
// The lock is held while the object lives.
class SingleInstance
{
public:
    // folder: where the lock file lives; empty means the user's runtime folder.
    explicit SingleInstance(const QString& folder = QString());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the lock (or already held it); false
    // when another live process holds it or the lock file cannot be made.
    bool TryAcquire();
    bool IsHeld() const;
    QString LockFilePath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
};

} // namespace qrx::automation
