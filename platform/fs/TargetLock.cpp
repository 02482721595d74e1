#include "platform/fs/TargetLock.h"

#include "platform/fs/Leftovers.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>

namespace {

// How long a save gives another writer of the same file: a save is short,
// and one that is not is reported rather than waited for.
constexpr int kTries = 20;
constexpr long kPauseNs = 50L * 1000 * 1000;

void pauseBriefly()
{
    timespec wait{0, kPauseNs};
    while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

} // namespace

TargetLock::TargetLock(int folderFd, const QString& name)
{
    const QByteArray entry = QFile::encodeName(name);
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (attempt > 0)
            pauseBriefly();
        // O_NONBLOCK: a pipe put in the file's place does not hold the open.
        m_writable = true;
        m_file = FileDescriptor(::openat(folderFd, entry.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!m_file.valid() && (errno == EACCES || errno == EROFS || errno == ETXTBSY)) {
            m_writable = false;
            m_file =
                FileDescriptor(::openat(folderFd, entry.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        }
        if (!m_file.valid()) {
            m_error = errno;
            m_state = m_error == ENOENT ? State::Missing : State::Failed;
            return;
        }
        struct stat st;
        if (::fstat(m_file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
            m_error = EINVAL;
            m_state = State::Failed;
            m_file = FileDescriptor();
            return;
        }
        // A file system without holds cannot tell two writers apart: the
        // comparison with what was read still does.
        if (!m_file.holdOwn()) {
            m_error = EWOULDBLOCK;
            m_state = State::Busy;
            continue;
        }
        // Replaced while it was being held: the new file is the one to hold.
        if (!Leftovers::StillNamed(folderFd, name, m_file.get())) {
            m_state = State::Busy;
            m_error = EWOULDBLOCK;
            continue;
        }
        ::fcntl(m_file.get(), F_SETFL, ::fcntl(m_file.get(), F_GETFL) & ~O_NONBLOCK);
        m_state = State::Held;
        m_error = 0;
        return;
    }
    m_file = FileDescriptor();
}
