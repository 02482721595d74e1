#include "platform/fs/Leftovers.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <ctime>

namespace {

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A folder's files (and folders) go before the folder; its links go as
// names, never followed.
void emptyFolder(int folderFd)
{
    for (const QString& name : Leftovers::NamesIn(folderFd)) {
        const QByteArray entry = QFile::encodeName(name);
        struct stat st;
        if (::fstatat(folderFd, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            const FileDescriptor inner(
                ::openat(folderFd, entry.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (inner.valid())
                emptyFolder(inner.get());
            ::unlinkat(folderFd, entry.constData(), AT_REMOVEDIR);
        } else {
            ::unlinkat(folderFd, entry.constData(), 0);
        }
    }
}

} // namespace

QStringList Leftovers::NamesIn(int folderFd)
{
    QStringList names;
    const int copy = ::dup(folderFd);
    if (copy < 0)
        return names;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return names;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    }
    ::closedir(dir);
    return names;
}

FileDescriptor Leftovers::Abandoned(int folderFd, const QString& name, bool folder, int minAgeSeconds, struct stat* out)
{
    const QByteArray entry = QFile::encodeName(name);
    // Looked at before it is opened: nothing but a file or folder of the
    // user's own is ever opened (a device or a pipe could answer an open).
    struct stat first;
    if (::fstatat(folderFd, entry.constData(), &first, AT_SYMLINK_NOFOLLOW) != 0 || first.st_uid != ::geteuid()
        || (folder ? !S_ISDIR(first.st_mode) : !S_ISREG(first.st_mode)))
        return FileDescriptor();
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (folder ? O_DIRECTORY : 0);
    FileDescriptor fd(::openat(folderFd, entry.constData(), flags));
    struct stat st;
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || st.st_uid != ::geteuid())
        return FileDescriptor();
    if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))
        return FileDescriptor();
    if (std::time(nullptr) - st.st_mtim.tv_sec < minAgeSeconds)
        return FileDescriptor();
    if (!fd.tryHoldAlone())
        return FileDescriptor();
    if (out)
        *out = st;
    return fd;
}

bool Leftovers::StillNamed(int folderFd, const QString& name, int fd)
{
    struct stat named;
    struct stat held;
    return ::fstatat(folderFd, QFile::encodeName(name).constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
           && ::fstat(fd, &held) == 0 && sameFile(named, held);
}

void Leftovers::RemoveHeld(int folderFd, const QString& name, const FileDescriptor& held)
{
    struct stat st;
    if (!held.valid() || ::fstat(held.get(), &st) != 0 || !StillNamed(folderFd, name, held.get()))
        return;
    // Entries another program removed first are as good as removed.
    const QByteArray entry = QFile::encodeName(name);
    if (S_ISDIR(st.st_mode)) {
        emptyFolder(held.get());
        ::unlinkat(folderFd, entry.constData(), AT_REMOVEDIR);
    } else {
        ::unlinkat(folderFd, entry.constData(), 0);
    }
}

void Leftovers::Remove(int folderFd, const std::function<bool(const QString& name)>& ours, bool folders,
                       int minAgeSeconds)
{
    for (const QString& name : NamesIn(folderFd)) {
        if (!ours(name))
            continue;
        const FileDescriptor held = Abandoned(folderFd, name, folders, minAgeSeconds);
        RemoveHeld(folderFd, name, held);
    }
}
