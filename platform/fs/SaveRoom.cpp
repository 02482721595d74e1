#include "platform/fs/SaveRoom.h"

#include "platform/fs/FsFaults.h"
#include "platform/fs/Leftovers.h"
#include "platform/fs/OwnNames.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace {

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Only a folder of the user's own can be the one just made: nobody else can
// make one that is theirs. Anything else was put in its place, and is left
// exactly as it is.
bool ownFolder(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// The folder open as fd is the one mkdirat has just made, not one another
// account renamed to its name meanwhile (it may rename the user's own folders
// in a folder it can write): a new folder is empty and, where the file system
// keeps birth times, born after the save began (less the coarsest clock a
// file system keeps, two seconds).
bool justMade(int fd, const timespec& before)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_nlink != 2 || !Leftovers::NamesIn(fd).isEmpty())
        return false;
    struct statx born;
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &born) != 0 || !(born.stx_mask & STATX_BTIME))
        return true;
    return born.stx_btime.tv_sec + 2 >= before.tv_sec;
}

// A folder's default ACL is inherited by a folder made in it, and could let
// others in: the room keeps its owner alone.
bool ownerOnly(int fd)
{
    for (const char* acl : {"system.posix_acl_access", "system.posix_acl_default"})
        if (::fremovexattr(fd, acl) != 0 && errno != ENODATA && errno != ENOTSUP)
            return false;
    struct stat st;
    return ::fchmod(fd, 0700) == 0 && ::fstat(fd, &st) == 0 && (st.st_mode & 07777) == 0700;
}

} // namespace

SaveRoom::SaveRoom(int folderFd, const QString& folderPath, const QString& fileName)
    : m_folderFd(folderFd)
    , m_fileName(fileName)
{
    for (int attempt = 0; attempt < 16 && !m_room.valid(); ++attempt) {
        const QString name = OwnNames::Working(fileName, OwnNames::Suffix());
        const QByteArray entry = QFile::encodeName(name);
        timespec before{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &before);
        if (::mkdirat(folderFd, entry.constData(), 0700) != 0) {
            m_error = errno;
            if (m_error == EEXIST)
                continue;
            return;
        }
        m_roomName = name;
        FsFaults::At(FsFaults::Step::MadeRoom, QDir(folderPath).filePath(name));
        m_room = FileDescriptor(
            ::openat(folderFd, entry.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        // What stands there now must be the folder just made: a link or
        // anything else put in its place (another account may write the
        // folder, and rename the user's own folders) is never followed nor
        // changed, and never taken for the room.
        if (!m_room.valid() || !ownFolder(m_room.get()) || !justMade(m_room.get(), before)) {
            m_error = m_room.valid() ? EACCES : errno;
            m_replaced = m_room.valid() || m_error == ENOTDIR || m_error == ELOOP || m_error == ENOENT;
            m_room = FileDescriptor();
            return;
        }
        // Held at once, so no clean-up takes it for a leftover; marked before
        // its mode is touched, so a clean-up can tell it for the editor's.
        if (!m_room.holdOwn() || !Leftovers::Mark(m_room.get()) || !ownerOnly(m_room.get())) {
            m_error = EACCES;
            m_room = FileDescriptor();
            return;
        }
    }
    if (!m_room.valid()) {
        m_error = EEXIST;
        return;
    }
    m_error = 0;
    // The path through the open descriptor; where /proc is missing, the
    // room's own name (owner-only, but found again by its name).
    const QString magic = QStringLiteral("/proc/self/fd/") + QString::number(m_room.get());
    struct stat viaMagic;
    struct stat held;
    const bool magicWorks = ::stat(QFile::encodeName(magic).constData(), &viaMagic) == 0
                            && ::fstat(m_room.get(), &held) == 0 && sameFile(viaMagic, held);
    const QString room = magicWorks ? magic : QDir(folderPath).filePath(m_roomName);
    m_textPath = room + QLatin1Char('/') + fileName;
}

SaveRoom::~SaveRoom()
{
    if (m_room.valid())
        Leftovers::RemoveHeld(m_folderFd, m_roomName, m_room);
}

FileDescriptor SaveRoom::OpenText(int* error) const
{
    FileDescriptor text(
        ::openat(m_room.get(), QFile::encodeName(m_fileName).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!text.valid() || ::fstat(text.get(), &st) != 0) {
        *error = errno;
        return FileDescriptor();
    }
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) {
        *error = EACCES;
        return FileDescriptor();
    }
    return text;
}

FileDescriptor SaveRoom::CreateFile(const QString& name, int* error) const
{
    FileDescriptor file(::openat(m_room.get(), QFile::encodeName(name).constData(),
                                 O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.valid())
        *error = errno;
    return file;
}
