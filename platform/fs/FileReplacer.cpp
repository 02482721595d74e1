#include "platform/fs/FileReplacer.h"

#include "platform/fs/FileDescriptor.h"
#include "platform/fs/FileTraits.h"
#include "platform/fs/FsFaults.h"
#include "platform/fs/InPlaceSave.h"
#include "platform/fs/JournalMark.h"
#include "platform/fs/Leftovers.h"
#include "platform/fs/OwnNames.h"
#include "platform/fs/RegularFile.h"
#include "platform/fs/SaveRoom.h"
#include "platform/fs/TargetLock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

FileReplacer::Result fail(FsoError* error, int number, const QString& what)
{
    if (error)
        *error = FsoError{number, what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(number))};
    return FileReplacer::Result::Failed;
}

// A refusal that says itself what is in the way.
FileReplacer::Result refuse(FsoError* error, int number, const QString& what)
{
    if (error)
        *error = FsoError{number, what};
    return FileReplacer::Result::Failed;
}

FileReplacer::Result failRoom(FsoError* error, const SaveRoom& room, const QString& folder)
{
    const QString what = QStringLiteral("Cannot create a file in ") + QDir::toNativeSeparators(folder);
    if (!room.Replaced())
        return fail(error, room.Error(), what);
    if (error)
        *error = FsoError{room.Error(), what
                                            + QStringLiteral(": another program put something else in place of "
                                                             "the folder the save had just made there; nothing "
                                                             "was written")};
    return FileReplacer::Result::Failed;
}

bool inGroup(gid_t gid)
{
    if (::getegid() == gid)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// Read-only by the mode bits, as the user's class of the file sees them. The
// superuser may write anything: for it a file is read-only when nobody may
// write it, which is what making a file read-only leaves.
bool modeDeniesWriting(const struct stat& st)
{
    const uid_t user = ::geteuid();
    if (user == 0)
        return (st.st_mode & 0222) == 0;
    if (st.st_uid == user)
        return (st.st_mode & S_IWUSR) == 0;
    if (inGroup(st.st_gid))
        return (st.st_mode & S_IWGRP) == 0;
    return (st.st_mode & S_IWOTH) == 0;
}

FileDescriptor openFolder(const QString& folder)
{
    return FileDescriptor(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
}

// The old text of the file held, kept under the backup's name beside it: copied
// in the save's own folder, given the file's owner, group, mode and attributes
// (else its owner's alone), synced, then renamed into place, which replaces
// whatever stands at that name without following it. Best effort: a backup
// that cannot be made does not stop the save.
void keepBackup(const SaveRoom& room, int folderFd, int fileFd, const QString& name)
{
    static const QString kInRoom = QStringLiteral(".~quorix~backup");
    int number = 0;
    FileDescriptor copy = room.CreateFile(kInRoom, &number);
    struct stat st;
    if (!copy.valid() || ::fstat(fileFd, &st) != 0)
        return;
    const std::optional<FileTraits> traits = FileTraits::Of(fileFd);
    if (InPlaceSave::CopyBytes(fileFd, copy.get(), st.st_size) != 0
        || FsFaults::At(FsFaults::Step::CopyFile, room.TextPath()) != 0)
        return;
    if (!(traits && traits->GiveTo(copy.get())) && !FileTraits::NarrowToOwner(copy.get(), st.st_mode & 0700))
        return;
    if (::fsync(copy.get()) != 0 || FsFaults::At(FsFaults::Step::PlaceBackup, room.TextPath()) != 0)
        return;
    ::renameat(room.Fd(), QFile::encodeName(kInRoom).constData(), folderFd, QFile::encodeName(name).constData());
}

// Where the whole copies of a save into a file go, and how their names begin:
// beside the file, else (a folder the user may not add to) in the temporary
// folder, their names then telling the file's folder apart.
struct CopyPlace
{
    QString folder;
    QString prefix;
};

CopyPlace besidePlace(const QString& target)
{
    const QFileInfo info(target);
    return {info.absolutePath(), info.fileName()};
}

// A folder of the user's own that outlives a restart, for those copies: the
// temporary folder may be held in memory only, and the copies may be the only
// whole text after a power cut. The temporary folder when there is none.
QString journalFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder = base + QStringLiteral("/quorix/interrupted-saves");
    if (base.isEmpty() || !QDir().mkpath(folder))
        return QDir::tempPath();
    const FileDescriptor fd(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || st.st_uid != ::geteuid() || ::fchmod(fd.get(), 0700) != 0)
        return QDir::tempPath();
    return folder;
}

CopyPlace placeIn(const QString& folder, const QString& target)
{
    const QFileInfo info(target);
    const QByteArray targetFolder = QFile::encodeName(info.absolutePath());
    const QString tag =
        QString::fromLatin1(QCryptographicHash::hash(targetFolder, QCryptographicHash::Sha1).toHex().left(8));
    return {folder, info.fileName() + QLatin1Char('.') + tag};
}

CopyPlace elsewherePlace(const QString& target)
{
    return placeIn(journalFolder(), target);
}

// Every place copies of a save of the file may be: beside it, elsewhere, and
// the temporary folder, where earlier versions put them.
std::vector<CopyPlace> copyPlaces(const QString& target)
{
    std::vector<CopyPlace> places{besidePlace(target), elsewherePlace(target)};
    if (places.back().folder != QDir::tempPath())
        places.push_back(placeIn(QDir::tempPath(), target));
    return places;
}

// A save makes nothing but its working folder under such a name: a file of
// that name is nobody's leftover of ours.
void removeStale(int folderFd, const QString& fileName)
{
    Leftovers::Remove(
        folderFd, [&fileName](const QString& name) { return OwnNames::IsWorking(name, fileName); }, true,
        Leftovers::kQuietSeconds);
}

// A journal copy, opened when it is a regular file of the user's own with no
// other name (never a link, nor a file someone else put in its place).
FileDescriptor openCopy(const QString& path)
{
    FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()
        || st.st_nlink != 1)
        return FileDescriptor();
    return fd;
}

// A file to read, of any size, opened only when it is a regular file; errno
// says why not.
FileDescriptor openRegular(const QString& path)
{
    const RegularFile::Opened opened = RegularFile::open(path, std::numeric_limits<qint64>::max());
    errno = opened.error;
    return FileDescriptor(opened.fd);
}

bool sameBytes(int a, const QString& b)
{
    const FileDescriptor other = openRegular(b);
    QFile first;
    QFile second;
    if (!other.valid() || !first.open(a, QIODevice::ReadOnly) || !second.open(other.get(), QIODevice::ReadOnly)
        || first.size() != second.size())
        return false;
    while (!first.atEnd()) {
        const QByteArray block = first.read(1 << 16);
        if (block.isEmpty() || block != second.read(block.size()))
            return false;
    }
    return true;
}

// The length of the bytes two open files start with alike.
off_t commonStart(int a, int b, off_t limit)
{
    std::vector<char> first(1 << 16);
    std::vector<char> second(1 << 16);
    off_t at = 0;
    while (at < limit) {
        const size_t want = size_t(std::min<off_t>(limit - at, off_t(first.size())));
        const ssize_t got = ::pread(a, first.data(), want, at);
        const ssize_t other = got > 0 ? ::pread(b, second.data(), size_t(got), at) : 0;
        if (got <= 0 || other != got)
            return at;
        const auto differ = std::mismatch(first.begin(), first.begin() + got, second.begin());
        at += off_t(differ.first - first.begin());
        if (differ.first != first.begin() + got)
            return at;
    }
    return at;
}

// Whether two open files hold the same bytes from an offset to their ends.
bool sameFrom(int a, int b, off_t from, off_t size)
{
    std::vector<char> first(1 << 16);
    std::vector<char> second(1 << 16);
    for (off_t at = from; at < size;) {
        const size_t want = size_t(std::min<off_t>(size - at, off_t(first.size())));
        const ssize_t got = ::pread(a, first.data(), want, at);
        if (got <= 0 || ::pread(b, second.data(), size_t(got), at) != got
            || !std::equal(first.begin(), first.begin() + got, second.begin()))
            return false;
        at += got;
    }
    return true;
}

// Whether the file holds what a save into it leaves at any moment: the new
// text written from the start over the old one, not yet cut to its length.
bool midwayBetween(int file, int newer, int older)
{
    struct stat f;
    struct stat n;
    struct stat o;
    if (::fstat(file, &f) != 0 || ::fstat(newer, &n) != 0 || ::fstat(older, &o) != 0)
        return false;
    const off_t written = commonStart(file, newer, std::min(f.st_size, n.st_size));
    if (written >= o.st_size)
        return f.st_size == written;
    return f.st_size == o.st_size && sameFrom(file, older, written, o.st_size);
}

struct Found
{
    QString path;
    qint64 modified = 0;
};

// A journal copy, held, when the mark of its suffix names it and no running
// save holds it: a file merely renamed to a copy's name is no copy.
FileDescriptor provenCopy(int folderFd, const QString& name, const QString& prefix, const QString& suffix,
                          struct stat* st = nullptr)
{
    const JournalMark mark = JournalMark::Read(folderFd, OwnNames::Journal(prefix, OwnNames::Copy::Mark, suffix));
    struct stat own;
    FileDescriptor held = mark.Valid() ? Leftovers::Abandoned(folderFd, name, false, 0, &own) : FileDescriptor();
    if (!held.valid() || !mark.Names(own))
        return FileDescriptor();
    if (st)
        *st = own;
    return held;
}

// Removes the proven copies of a suffix, then its mark once neither copy is left.
void retireJournal(int folderFd, const QString& prefix, const QString& suffix)
{
    for (const OwnNames::Copy kind : {OwnNames::Copy::NewText, OwnNames::Copy::OldText}) {
        const QString name = OwnNames::Journal(prefix, kind, suffix);
        Leftovers::RemoveHeld(folderFd, name, provenCopy(folderFd, name, prefix, suffix));
    }
    for (const OwnNames::Copy kind : {OwnNames::Copy::NewText, OwnNames::Copy::OldText}) {
        struct stat st;
        if (::fstatat(folderFd, QFile::encodeName(OwnNames::Journal(prefix, kind, suffix)).constData(), &st,
                      AT_SYMLINK_NOFOLLOW)
            == 0)
            return;
    }
    const QString markName = OwnNames::Journal(prefix, OwnNames::Copy::Mark, suffix);
    if (JournalMark::Read(folderFd, markName).Valid())
        Leftovers::RemoveHeld(folderFd, markName, Leftovers::Abandoned(folderFd, markName, false, 0));
}

// The journal copies of a kind in a place whose editor is gone, with their suffixes.
std::vector<std::pair<Found, QString>> abandonedCopies(int folderFd, const CopyPlace& place, OwnNames::Copy kind)
{
    std::vector<std::pair<Found, QString>> found;
    const QDir folder(place.folder);
    for (const QString& name : Leftovers::NamesIn(folderFd)) {
        const QString suffix = OwnNames::JournalSuffix(name, place.prefix, kind);
        if (suffix.isEmpty())
            continue;
        struct stat st;
        // Held by a save running now: its own, no interrupted one.
        if (!provenCopy(folderFd, name, place.prefix, suffix, &st).valid())
            continue;
        found.push_back({{folder.filePath(name), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec}, suffix});
    }
    return found;
}

// A complete save retires the copies earlier interrupted saves of the file left.
void retireCopies(const QString& target)
{
    for (const CopyPlace& place : copyPlaces(target)) {
        const FileDescriptor folder = openFolder(place.folder);
        if (!folder.valid())
            continue;
        QStringList suffixes;
        for (const QString& name : Leftovers::NamesIn(folder.get()))
            for (const OwnNames::Copy kind : {OwnNames::Copy::NewText, OwnNames::Copy::OldText, OwnNames::Copy::Mark})
                if (const QString suffix = OwnNames::JournalSuffix(name, place.prefix, kind);
                    !suffix.isEmpty() && !suffixes.contains(suffix))
                    suffixes << suffix;
        for (const QString& suffix : suffixes)
            retireJournal(folder.get(), place.prefix, suffix);
    }
}

// The save itself. given: the traits the new file gets (a copy's source's),
// instead of the replaced file's; such a file is never written in place.
FileReplacer::Result replaceFile(const QString& path, const FileReplacer::Writer& write, FsoError* error,
                                 const FileStamp* loaded, FileStamp* written, const FileTraits* given,
                                 const FileReplacer::Checks* checks = nullptr)
{
    const bool opened = checks && checks->origin.Known();
    FileReplacer::Target target = FileReplacer::Inspect(path);
    // A name that was no link at open is written as a name: a link put there
    // since is never followed.
    if (opened && !checks->origin.ViaLink()) {
        target.path = QFileInfo(path).absoluteFilePath();
        target.folder = QFileInfo(target.path).absolutePath();
        target.folderMissing = !QFileInfo(target.folder).isDir();
    }
    const QString cannot = QStringLiteral("Cannot write ") + target.path;
    if (target.folderMissing)
        return fail(error, ENOENT, QStringLiteral("The folder does not exist: ") + target.folder);
    const QString fileName = QFileInfo(target.path).fileName();
    if (const int injected = FsFaults::At(FsFaults::Step::OpenFolder, target.path))
        return fail(error, injected, cannot);
    const FileDescriptor folder = openFolder(target.folder);
    if (!folder.valid())
        return fail(error, errno, cannot);
    if (opened) {
        const QString changed = checks->origin.FolderChange(folder.get(), target.folder);
        if (!changed.isEmpty())
            return refuse(error, ESTALE, cannot + QStringLiteral(": ") + changed);
    }
    removeStale(folder.get(), fileName);

    // A folder the user may not add to can still hold a file the user may
    // write: its text is made in the temporary folder and copied in.
    auto room = std::make_unique<SaveRoom>(folder.get(), target.folder, fileName);
    const bool besideTarget = room->Valid();
    const CopyPlace place = besideTarget ? besidePlace(target.path) : elsewherePlace(target.path);
    FileDescriptor placeFolder;
    if (!besideTarget) {
        if (room->Replaced() || room->Error() != EACCES || !target.stamp.exists || given)
            return failRoom(error, *room, target.folder);
        placeFolder = openFolder(place.folder);
        if (!placeFolder.valid())
            return fail(error, errno, cannot);
        removeStale(placeFolder.get(), place.prefix);
        room = std::make_unique<SaveRoom>(placeFolder.get(), place.folder, place.prefix);
        if (!room->Valid())
            return failRoom(error, *room, place.folder);
    }
    if (!write(room->TextPath()))
        return FileReplacer::Result::WriterFailed;
    if (const int injected = FsFaults::At(FsFaults::Step::WriteTemporary, room->TextPath()))
        return fail(error, injected, cannot);
    int number = 0;
    FileDescriptor text = room->OpenText(&number);
    if (!text.valid())
        return fail(error, number, cannot);
    if (const int synced = FsFaults::Sync(text.get(), room->TextPath()))
        return fail(error, synced, cannot);

    const TargetLock lock(folder.get(), fileName);
    if (const int injected = FsFaults::At(FsFaults::Step::Held, target.path))
        return fail(error, injected, cannot);
    switch (lock.Get()) {
    case TargetLock::State::Busy:
        return fail(error, EWOULDBLOCK,
                    cannot + QStringLiteral(": another program is writing it now and holds it locked; try again"));
    case TargetLock::State::Failed: {
        const bool agreedLink = opened && checks->replaceLink && lock.Error() == ELOOP;
        if (agreedLink)
            break;
        const QString changed = FileOrigin::NameChange(folder.get(), fileName);
        if (!changed.isEmpty())
            return refuse(error, lock.Error(), cannot + QStringLiteral(": ") + changed);
        return fail(error, lock.Error(), cannot);
    }
    case TargetLock::State::Missing:
        // Gone since it was read: nobody's text is lost by making it anew.
        break;
    case TargetLock::State::Held:
        break;
    }
    const bool exists = lock.Get() == TargetLock::State::Held;
    if (exists) {
        const FileStamp now = FileStamp::OfOpenFile(lock.Fd());
        // A file that is not the one read, or not the one this save looked at
        // (a file put in its place meanwhile), is left alone.
        if (loaded && loaded->exists && now != *loaded)
            return FileReplacer::Result::Changed;
        if (target.stamp.exists && !now.SameFile(target.stamp))
            return FileReplacer::Result::Changed;
    }

    std::optional<FileTraits> traits = given    ? std::optional<FileTraits>(*given)
                                       : exists ? FileTraits::Of(lock.Fd())
                                                : std::optional<FileTraits>(FileTraits::NewFile());
    struct stat old = {};
    if (exists && ::fstat(lock.Fd(), &old) != 0)
        return fail(error, errno, cannot);
    // Every check has passed: the old text may now be kept.
    if (exists && besideTarget && checks && checks->backupName) {
        const QString backup = checks->backupName(fileName);
        if (!backup.isEmpty() && backup != fileName)
            keepBackup(*room, folder.get(), lock.Fd(), backup);
    }
    bool inPlace = exists && !given && (!besideTarget || old.st_nlink > 1);
    if (!inPlace && !(traits && traits->GiveTo(text.get()))) {
        if (given) {
            // A copy is never wider than its source.
            if (!FileTraits::NarrowToOwner(text.get(), given->mode()))
                return fail(error, errno, cannot);
        } else {
            inPlace = exists;
        }
    }
    if (inPlace) {
        if (!lock.Writable())
            return fail(error, EACCES, cannot);
        const FileDescriptor placeFd = besideTarget ? FileDescriptor(::dup(folder.get())) : std::move(placeFolder);
        const InPlaceSave::Place journal{placeFd.get(), place.folder, place.prefix};
        if (InPlaceSave::Run(*room, text, lock.Fd(), target.path, journal, error) != 0)
            return FileReplacer::Result::Failed;
        if (written)
            *written = FileStamp::OfOpenFile(lock.Fd());
        retireCopies(target.path);
        return FileReplacer::Result::Replaced;
    }
    // Owner, group, mode and attributes are on disk with the text before the
    // text takes the file's place.
    if (const int synced = FsFaults::Sync(text.get(), room->TextPath()))
        return fail(error, synced, cannot);
    const int injected = FsFaults::At(FsFaults::Step::Place, target.path);
    if (injected != 0
        || ::renameat(room->Fd(), QFile::encodeName(room->TextName()).constData(), folder.get(),
                      QFile::encodeName(fileName).constData())
               != 0)
        return fail(error, injected != 0 ? injected : errno, QStringLiteral("Cannot replace ") + target.path);
    // The rename itself on disk: a save answered true does not come back
    // old after a power cut.
    if (const int synced = FsFaults::Sync(folder.get(), QFileInfo(target.path).absolutePath()))
        return fail(error, synced, QStringLiteral("Cannot replace ") + target.path);
    if (written)
        *written = FileStamp::OfOpenFile(text.get());
    retireCopies(target.path);
    return FileReplacer::Result::Replaced;
}

} // namespace

FileReplacer::Target FileReplacer::Inspect(const QString& path)
{
    Target target;
    target.path = path;
    const QFileInfo info(path);
    if (info.isSymLink()) {
        // A link whose file is gone names the file to create.
        const QString resolved = info.canonicalFilePath();
        target.path = resolved.isEmpty() ? info.symLinkTarget() : resolved;
    }
    target.folder = QFileInfo(target.path).absolutePath();
    target.folderMissing = !QFileInfo(target.folder).isDir();
    struct stat st;
    if (::stat(QFile::encodeName(target.path).constData(), &st) == 0)
        target.readOnly = modeDeniesWriting(st);
    target.stamp = FileStamp::Of(target.path);
    return target;
}

void FileReplacer::RemoveStaleTemporaries(const QString& path)
{
    const QFileInfo info(path);
    const FileDescriptor folder = openFolder(info.absolutePath());
    if (folder.valid())
        removeStale(folder.get(), info.fileName());
}

bool FileReplacer::IsDiskFull(int errorNumber)
{
    return errorNumber == ENOSPC || errorNumber == EDQUOT;
}

FileReplacer::Result FileReplacer::Replace(const QString& path, const Writer& write, FsoError* error,
                                           const FileStamp* loaded, FileStamp* written, const Checks* checks)
{
    return replaceFile(path, write, error, loaded, written, nullptr, checks);
}

bool FileReplacer::Copy(const QString& source, const QString& destination, FsoError* error)
{
    const RegularFile::Opened opened = RegularFile::open(source, std::numeric_limits<qint64>::max());
    if (opened.fd < 0) {
        refuse(error, opened.error, opened.reason);
        return false;
    }
    const FileDescriptor in(opened.fd);
    struct stat st;
    const std::optional<FileTraits> traits = ::fstat(in.get(), &st) == 0 ? FileTraits::Of(in.get()) : std::nullopt;
    if (!traits) {
        fail(error, errno != 0 ? errno : EIO, QStringLiteral("Cannot read ") + source);
        return false;
    }
    int failure = 0;
    const Result result = replaceFile(
        destination,
        [&](const QString& temporary) {
            FileDescriptor out(::open(QFile::encodeName(temporary).constData(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (!out.valid())
                failure = errno;
            else if (!(failure = InPlaceSave::CopyBytes(in.get(), out.get(), st.st_size)))
                failure = ::fsync(out.get()) != 0 ? errno : out.close();
            if (failure == 0)
                failure = FsFaults::At(FsFaults::Step::CopyFile, temporary);
            return failure == 0;
        },
        error, nullptr, nullptr, &*traits);
    if (result == Result::WriterFailed)
        fail(error, failure, QStringLiteral("Cannot write ") + destination);
    return result == Result::Replaced;
}

FileReplacer::InterruptedSave FileReplacer::FindInterruptedSave(const QString& path)
{
    const Target target = Inspect(path);
    InterruptedSave found;
    qint64 latest = -1;
    for (const CopyPlace& place : copyPlaces(target.path)) {
        const FileDescriptor folder = openFolder(place.folder);
        if (!folder.valid())
            continue;
        const auto olds = abandonedCopies(folder.get(), place, OwnNames::Copy::OldText);
        for (const auto& [copy, suffix] : abandonedCopies(folder.get(), place, OwnNames::Copy::NewText)) {
            if (copy.modified <= latest)
                continue;
            latest = copy.modified;
            found.newText = copy.path;
            found.oldText.clear();
            for (const auto& [old, oldSuffix] : olds)
                if (oldSuffix == suffix)
                    found.oldText = old.path;
        }
        // The old text alone, when its new one is gone.
        if (found.newText.isEmpty()) {
            for (const auto& [copy, suffix] : olds) {
                if (copy.modified <= latest)
                    continue;
                latest = copy.modified;
                found.oldText = copy.path;
            }
        }
    }
    if (!found.Found())
        return found;
    found.copiedNs = latest;
    found.fileNs = target.stamp.exists ? target.stamp.modifiedNs : 0;
    if (!found.newText.isEmpty()) {
        const FileDescriptor copy = openCopy(found.newText);
        found.finished = copy.valid() && sameBytes(copy.get(), target.path);
        const FileDescriptor old = found.oldText.isEmpty() ? FileDescriptor() : openCopy(found.oldText);
        const FileDescriptor file = openRegular(target.path);
        found.midway = copy.valid() && old.valid() && file.valid() && midwayBetween(file.get(), copy.get(), old.get());
    }
    return found;
}

FileReplacer::Result FileReplacer::Restore(const InterruptedSave& save, const QString& path, FsoError* error)
{
    const QString source = save.newText.isEmpty() ? save.oldText : save.newText;
    const FileDescriptor in = openCopy(source);
    if (!in.valid())
        return fail(error, errno != 0 ? errno : EACCES, QStringLiteral("Cannot read ") + source);
    const Result result = Replace(
        path,
        [&in](const QString& temporary) {
            FileDescriptor out(::open(QFile::encodeName(temporary).constData(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            struct stat st;
            return out.valid() && ::fstat(in.get(), &st) == 0
                   && InPlaceSave::CopyBytes(in.get(), out.get(), st.st_size) == 0 && out.close() == 0;
        },
        error);
    if (result == Result::WriterFailed)
        return fail(error, EIO, QStringLiteral("Cannot read ") + source);
    if (result == Result::Replaced)
        Discard(save);
    return result;
}

void FileReplacer::Discard(const InterruptedSave& save)
{
    for (const QString& copy : {save.oldText, save.newText}) {
        if (copy.isEmpty())
            continue;
        const QFileInfo info(copy);
        const QString name = info.fileName();
        const QString prefix = name.left(name.lastIndexOf(QStringLiteral("~quorix~")));
        const FileDescriptor folder = openFolder(info.absolutePath());
        if (!folder.valid() || prefix.isEmpty())
            continue;
        // Only copies no running save holds, and only while their mark names them.
        for (const OwnNames::Copy kind : {OwnNames::Copy::NewText, OwnNames::Copy::OldText})
            if (const QString suffix = OwnNames::JournalSuffix(name, prefix, kind); !suffix.isEmpty())
                retireJournal(folder.get(), prefix, suffix);
    }
}
