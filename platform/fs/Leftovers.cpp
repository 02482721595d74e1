#include "platform/fs/Leftovers.h"

#include "platform/fs/OwnNames.h"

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

// What a folder's mark says: the folder's own device and inode.
QByteArray markText(int folderFd)
{
    struct stat st;
    if (::fstat(folderFd, &st) != 0)
        return QByteArray();
    return "quorix folder " + QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino))
           + '\n';
}

// A proven folder's own entries go, the mark last (a removal stopped half-way
// leaves the folder still provable); other users' entries, links' targets and,
// unless depth allows, folders in it stay. A folder in it is entered only when
// it is the user's own and carries its own mark, or depth allows.
void emptyFolder(int folderFd, Leftovers::Depth depth)
{
    const QString mark = OwnNames::FolderMark();
    for (const QString& name : Leftovers::NamesIn(folderFd)) {
        if (name == mark)
            continue;
        const QByteArray entry = QFile::encodeName(name);
        struct stat st;
        if (::fstatat(folderFd, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != ::geteuid())
            continue;
        if (!S_ISDIR(st.st_mode)) {
            ::unlinkat(folderFd, entry.constData(), 0);
            continue;
        }
        const FileDescriptor inner(
            ::openat(folderFd, entry.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat held;
        if (!inner.valid() || ::fstat(inner.get(), &held) != 0 || held.st_uid != ::geteuid()
            || held.st_dev != st.st_dev || held.st_ino != st.st_ino)
            continue;
        if (depth != Leftovers::Depth::OwnTree && !Leftovers::Marked(inner.get()))
            continue;
        emptyFolder(inner.get(), depth);
        ::unlinkat(folderFd, entry.constData(), AT_REMOVEDIR);
    }
    const QByteArray markEntry = QFile::encodeName(mark);
    struct stat st;
    if (::fstatat(folderFd, markEntry.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
        && st.st_uid == ::geteuid())
        ::unlinkat(folderFd, markEntry.constData(), 0);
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
    // No age asked, none checked: a file's time can run up to a tick ahead of the clock
    // std::time reads, so a file made this instant would look younger than nothing.
    if (minAgeSeconds > 0 && std::time(nullptr) - st.st_mtim.tv_sec < minAgeSeconds)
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

void Leftovers::RemoveHeld(int folderFd, const QString& name, const FileDescriptor& held, Depth depth)
{
    struct stat st;
    if (!held.valid() || ::fstat(held.get(), &st) != 0 || !StillNamed(folderFd, name, held.get()))
        return;
    // Entries another program removed first are as good as removed.
    const QByteArray entry = QFile::encodeName(name);
    if (S_ISDIR(st.st_mode)) {
        if (!Marked(held.get()))
            return;
        emptyFolder(held.get(), depth);
        ::unlinkat(folderFd, entry.constData(), AT_REMOVEDIR);
    } else {
        ::unlinkat(folderFd, entry.constData(), 0);
    }
}

void Leftovers::Remove(int folderFd, const std::function<bool(const QString& name)>& ours, bool folders,
                       int minAgeSeconds, Depth depth)
{
    for (const QString& name : NamesIn(folderFd)) {
        if (!ours(name))
            continue;
        const FileDescriptor held = Abandoned(folderFd, name, folders, minAgeSeconds);
        RemoveHeld(folderFd, name, held, depth);
    }
}

bool Leftovers::Mark(int folderFd)
{
    const QByteArray text = markText(folderFd);
    FileDescriptor mark(::openat(folderFd, QFile::encodeName(OwnNames::FolderMark()).constData(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    return !text.isEmpty() && mark.valid() && ::write(mark.get(), text.constData(), size_t(text.size())) == text.size()
           && mark.close() == 0;
}

bool Leftovers::Marked(int folderFd)
{
    const QByteArray expected = markText(folderFd);
    const FileDescriptor mark(::openat(folderFd, QFile::encodeName(OwnNames::FolderMark()).constData(),
                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (expected.isEmpty() || !mark.valid() || ::fstat(mark.get(), &st) != 0 || !S_ISREG(st.st_mode)
        || st.st_uid != ::geteuid() || st.st_nlink != 1 || st.st_size != expected.size())
        return false;
    QByteArray text(expected.size(), Qt::Uninitialized);
    return ::pread(mark.get(), text.data(), size_t(text.size()), 0) == text.size() && text == expected;
}
