#include "platform/fs/InPlaceSave.h"

#include "platform/fs/FileDescriptor.h"
#include "platform/fs/FileTraits.h"
#include "platform/fs/FsFaults.h"
#include "platform/fs/JournalMark.h"
#include "platform/fs/Leftovers.h"
#include "platform/fs/OwnNames.h"
#include "platform/fs/SaveRoom.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

int describe(FsoError* error, int number, const QString& what)
{
    if (error)
        *error = FsoError{number, what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(number))};
    return number;
}

// Gives a file of the room a name in the place that no other file has; the
// name is never taken over.
int nameOutOfRoom(const SaveRoom& room, const QString& from, const InPlaceSave::Place& place, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(room.Fd(), source.constData(), place.folderFd, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system that cannot refuse to replace: a link refuses as well.
    if (::linkat(room.Fd(), source.constData(), place.folderFd, target.constData(), 0) != 0)
        return errno;
    ::unlinkat(room.Fd(), source.constData(), 0);
    return 0;
}

// Names a file of the room as a journal copy of the given kind; the name,
// or empty with *number set.
QString nameCopy(const SaveRoom& room, const QString& from, const InPlaceSave::Place& place, OwnNames::Copy kind,
                 const QString& suffix, int* number)
{
    const QString name = OwnNames::Journal(place.prefix, kind, suffix);
    *number = nameOutOfRoom(room, from, place, name);
    return *number == 0 ? name : QString();
}

// The copies must never look older than the file they stand for: the next
// open offers only copies at least as new as the file.
void touch(int fd)
{
    ::futimens(fd, nullptr);
}

} // namespace

int InPlaceSave::CopyBytes(int in, int out, off_t size, const std::function<int()>& afterBlock)
{
    std::vector<char> buffer(1 << 16);
    off_t at = 0;
    while (at < size) {
        const ssize_t got = ::pread(in, buffer.data(), buffer.size(), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? errno : EIO;
        ssize_t done = 0;
        while (done < got) {
            const ssize_t put = ::pwrite(out, buffer.data() + done, size_t(got - done), at + done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return put < 0 ? errno : EIO;
            done += put;
        }
        at += got;
        if (afterBlock)
            if (const int stop = afterBlock())
                return stop;
    }
    return 0;
}

int InPlaceSave::Run(const SaveRoom& room, const FileDescriptor& text, int targetFd, const QString& targetPath,
                     const Place& place, FsoError* error)
{
    const int textFd = text.get();
    const QString cannot = QStringLiteral("Cannot write ") + targetPath;
    // The copies hold what the file holds: its owner's alone, whoever else
    // may read the file. Held before it is named, so no other editor takes
    // it for what a killed save left.
    if (::fsync(textFd) != 0 || !FileTraits::NarrowToOwner(textFd) || !text.holdOwn())
        return describe(error, errno != 0 ? errno : EACCES, cannot);
    int number = 0;
    // The file for the old text and the mark that names both copies are made
    // first: the mark is named before either copy, so no copy is ever found
    // without the proof that it is a save's.
    const QString oldInRoom = QStringLiteral("before-save");
    const QString markInRoom = QStringLiteral(".~quorix~journal");
    FileDescriptor old = room.CreateFile(oldInRoom, &number);
    if (!old.valid() || !old.holdOwn())
        return describe(error, number != 0 ? number : EACCES, cannot);
    FileDescriptor mark = room.CreateFile(markInRoom, &number);
    if (!mark.valid() || !mark.holdOwn())
        return describe(error, number != 0 ? number : EACCES, cannot);
    if ((number = JournalMark::Fill(mark.get(), textFd, old.get())) != 0)
        return describe(error, number, cannot);
    QString suffix;
    QString markName;
    for (int attempt = 0; attempt < 16 && markName.isEmpty(); ++attempt) {
        suffix = OwnNames::Suffix();
        markName = nameCopy(room, markInRoom, place, OwnNames::Copy::Mark, suffix, &number);
        if (markName.isEmpty() && number != EEXIST)
            return describe(error, number, cannot);
    }
    if (markName.isEmpty())
        return describe(error, EEXIST, cannot);
    const auto drop = [&](const QString& name, int fd) {
        if (Leftovers::StillNamed(place.folderFd, name, fd))
            ::unlinkat(place.folderFd, QFile::encodeName(name).constData(), 0);
    };
    const QString newName = nameCopy(room, room.TextName(), place, OwnNames::Copy::NewText, suffix, &number);
    if (newName.isEmpty()) {
        drop(markName, mark.get());
        return describe(error, number, cannot);
    }
    const auto dropNew = [&](int failure) {
        drop(newName, textFd);
        drop(markName, mark.get());
        return describe(error, failure, cannot);
    };
    if (const int injected = FsFaults::At(FsFaults::Step::KeepOld, targetPath))
        return dropNew(injected);

    // The old text: copied whole into its file of the room, synced, then named.
    struct stat target;
    if (::fstat(targetFd, &target) != 0)
        return dropNew(errno);
    number = CopyBytes(targetFd, old.get(), target.st_size);
    if (number == 0 && ::fsync(old.get()) != 0)
        number = errno;
    const QString oldName =
        number == 0 ? nameCopy(room, oldInRoom, place, OwnNames::Copy::OldText, suffix, &number) : QString();
    if (number != 0)
        return dropNew(number);
    ::fsync(place.folderFd);

    const QDir folder(place.folder);
    const QString kept = QStringLiteral(" (its new text is kept in ") + folder.filePath(newName)
                         + QStringLiteral(", the text it had before in ") + folder.filePath(oldName)
                         + QStringLiteral(")");
    // A target never written to still holds its old text whole.
    const auto untouched = [&](int failure) {
        drop(oldName, old.get());
        drop(newName, textFd);
        drop(markName, mark.get());
        return describe(error, failure, cannot);
    };
    struct stat st;
    if (::fstat(textFd, &st) != 0)
        return untouched(errno);
    const off_t size = st.st_size;
    if (const int injected = FsFaults::At(FsFaults::Step::Reserve, targetPath))
        return untouched(injected);
    // Room is reserved first, so a full disk is found while the old text is
    // still whole; a file system without reservations gets the text all the same.
    if (size > 0 && ::fallocate(targetFd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
        return untouched(errno);
    bool first = true;
    number = CopyBytes(textFd, targetFd, size, [&] {
        touch(textFd);
        touch(old.get());
        if (!first)
            return 0;
        first = false;
        return FsFaults::At(FsFaults::Step::CopyInPlace, targetPath);
    });
    if (number == 0 && (::ftruncate(targetFd, size) != 0 || ::fsync(targetFd) != 0))
        number = errno;
    if (number != 0)
        return describe(error, number, cannot + kept);
    FsFaults::At(FsFaults::Step::DropCopies, targetPath);
    drop(oldName, old.get());
    drop(newName, textFd);
    drop(markName, mark.get());
    return 0;
}
