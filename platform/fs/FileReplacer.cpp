#include "platform/fs/FileReplacer.h"

#include "platform/fs/FolderClaim.h"
#include "platform/fs/FsFaults.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

const QString kSaving = QStringLiteral(".saving.");
const QString kBeforeSave = QStringLiteral(".before-save.");

FileReplacer::Result fail(FsoError* error, int number, const QString& what)
{
    if (error)
        *error = FsoError{number, what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(number))};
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

// Gives the temporary file what the replaced file had. False when the owner
// or group cannot be given (only the superuser gives files away, and a user
// only groups of their own).
bool takeOwnerAndMode(const QByteArray& temporary, const struct stat& old)
{
    struct stat now;
    if (::stat(temporary.constData(), &now) != 0)
        return false;
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid)
        && ::chown(temporary.constData(), old.st_uid, old.st_gid) != 0)
        return false;
    return ::chmod(temporary.constData(), old.st_mode & 07777) == 0;
}

void giveNewFileMode(const QByteArray& temporary)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(temporary.constData(), 0666 & ~mask);
}

class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    { }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // The close that can still report a failed write.
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

// Copies the temporary file's bytes into the target itself. Room is reserved
// first, so a full disk is found while the old text is still whole; touched
// says whether the target was written to at all.
// Writes size bytes of in into out from its start. The CopyInPlace step is
// asked once the first part is in, when into says the target is being written.
int copyBytes(int in, int out, off_t size, const QString* into)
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
        if (into && at == 0)
            if (const int injected = FsFaults::At(FsFaults::Step::CopyInPlace, *into))
                return injected;
        at += got;
    }
    return 0;
}

int syncFile(const QString& path)
{
    Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0 || ::fsync(file.get()) != 0)
        return errno;
    return 0;
}

// A folder's entries are synced too, so that the names of the whole copies
// last as long as their bytes. File systems that cannot sync a folder have
// nothing to do there.
void syncFolder(const QString& folder)
{
    Descriptor dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

// Copies the new text's bytes into the target itself. Room is reserved first,
// so a full disk is found while the old text is still whole; touched says
// whether the target was written to at all.
FileReplacer::Result copyInto(const QString& text, const QString& target, const QString& kept, FsoError* error,
                              bool& touched)
{
    touched = false;
    Descriptor in(::open(QFile::encodeName(text).constData(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (in.get() < 0 || ::fstat(in.get(), &st) != 0)
        return fail(error, errno, QStringLiteral("Cannot read ") + text);
    Descriptor out(::open(QFile::encodeName(target).constData(), O_WRONLY | O_CLOEXEC));
    if (out.get() < 0)
        return fail(error, errno, QStringLiteral("Cannot write ") + target);
    const off_t size = st.st_size;
    if (const int injected = FsFaults::At(FsFaults::Step::Reserve, target))
        return fail(error, injected, QStringLiteral("Cannot write ") + target);
    // A file system without reservations gets the text all the same.
    if (size > 0 && ::fallocate(out.get(), FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
        return fail(error, errno, QStringLiteral("Cannot write ") + target);
    const QString failed = QStringLiteral("Cannot write ") + target + kept;
    touched = true;
    if (const int number = copyBytes(in.get(), out.get(), size, &target))
        return fail(error, number, failed);
    if (::ftruncate(out.get(), size) != 0 || ::fsync(out.get()) != 0 || out.close() != 0)
        return fail(error, errno, failed);
    return FileReplacer::Result::Replaced;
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

CopyPlace elsewherePlace(const QString& target)
{
    const QFileInfo info(target);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QString tag = QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(8));
    return {QDir::tempPath(), info.fileName() + QLatin1Char('.') + tag};
}

QString randomSuffix()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return suffix;
}

// Gives a file a name that no other file has; the name is not taken over.
int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system that cannot refuse to replace: a link refuses as well.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

// The names of a file's extended attributes; nothing on a file system that
// has none, no answer when they cannot be read.
std::optional<std::vector<QByteArray>> attributeNames(const QByteArray& file)
{
    std::vector<char> buffer(1024);
    for (;;) {
        const ssize_t size = ::listxattr(file.constData(), buffer.data(), buffer.size());
        if (size >= 0) {
            std::vector<QByteArray> names;
            for (ssize_t at = 0; at < size;) {
                const QByteArray name(buffer.data() + at);
                at += name.size() + 1;
                if (!name.isEmpty())
                    names.push_back(name);
            }
            return names;
        }
        if (errno == ENOTSUP)
            return std::vector<QByteArray>();
        if (errno != ERANGE)
            return std::nullopt;
        const ssize_t needed = ::listxattr(file.constData(), nullptr, 0);
        if (needed < 0)
            return std::nullopt;
        buffer.resize(size_t(needed) + 1024);
    }
}

std::optional<QByteArray> attributeValue(const QByteArray& file, const QByteArray& name)
{
    for (;;) {
        const ssize_t size = ::getxattr(file.constData(), name.constData(), nullptr, 0);
        if (size < 0)
            return std::nullopt;
        QByteArray value(size, Qt::Uninitialized);
        const ssize_t got = ::getxattr(file.constData(), name.constData(), value.data(), size_t(value.size()));
        if (got >= 0 && got <= value.size())
            return value.left(got);
        if (got < 0 && errno != ERANGE)
            return std::nullopt;
    }
}

// Gives the temporary file the replaced file's extended attributes (user
// attributes, ACLs, security labels) and takes away those it has of its own
// (an ACL the folder's default gave it). False when they cannot be made the
// same, or the mode came out otherwise than the replaced file's: the text is
// then copied into the file itself, which keeps them all.
bool takeAttributes(const QByteArray& temporary, const QByteArray& target, const struct stat& old)
{
    const auto wanted = attributeNames(target);
    const auto present = attributeNames(temporary);
    if (!wanted || !present)
        return false;
    for (const QByteArray& name : *present) {
        if (std::find(wanted->begin(), wanted->end(), name) == wanted->end()
            && ::removexattr(temporary.constData(), name.constData()) != 0)
            return false;
    }
    for (const QByteArray& name : *wanted) {
        const std::optional<QByteArray> value = attributeValue(target, name);
        if (!value)
            return false;
        if (attributeValue(temporary, name) == value)
            continue;
        if (::setxattr(temporary.constData(), name.constData(), value->constData(), size_t(value->size()), 0) != 0)
            return false;
    }
    struct stat now;
    return ::stat(temporary.constData(), &now) == 0 && (now.st_mode & 07777) == (old.st_mode & 07777);
}

// The text of the temporary file goes into the target itself, journalled:
// the whole new text and the whole old text are kept under names of their
// own (synced) before the target is touched, and go only once the target
// holds the new text, synced.
FileReplacer::Result replaceInPlace(const QString& temporary, const QString& target, const CopyPlace& place,
                                    FsoError* error)
{
    const QByteArray from = QFile::encodeName(temporary);
    const QString cannot = QStringLiteral("Cannot write ") + target;
    if (const int number = syncFile(temporary)) {
        ::unlink(from.constData());
        return fail(error, number, cannot);
    }
    const QDir folder(place.folder);
    QString suffix;
    QString newCopy;
    for (int attempt = 0; attempt < 16 && newCopy.isEmpty(); ++attempt) {
        suffix = randomSuffix();
        const QString name = folder.filePath(place.prefix + kSaving + suffix);
        const int number = renameNoReplace(from, QFile::encodeName(name));
        if (number == 0)
            newCopy = name;
        else if (number != EEXIST) {
            ::unlink(from.constData());
            return fail(error, number, cannot);
        }
    }
    if (newCopy.isEmpty()) {
        ::unlink(from.constData());
        return fail(error, EEXIST, cannot);
    }
    const QByteArray newBytes = QFile::encodeName(newCopy);
    const auto dropNew = [&](int number) {
        ::unlink(newBytes.constData());
        return fail(error, number, cannot);
    };
    if (const int injected = FsFaults::At(FsFaults::Step::KeepOld, target))
        return dropNew(injected);

    // The old text: copied whole into a temporary file, synced, then named.
    FsoError ignored;
    const QString oldTemporary = FileReplacer::CreateTemporary(folder.filePath(place.prefix), &ignored);
    if (oldTemporary.isEmpty())
        return dropNew(ignored.Number != 0 ? ignored.Number : EACCES);
    const QByteArray oldTemporaryBytes = QFile::encodeName(oldTemporary);
    int copied = 0;
    {
        Descriptor in(::open(QFile::encodeName(target).constData(), O_RDONLY | O_CLOEXEC));
        Descriptor out(::open(oldTemporaryBytes.constData(), O_WRONLY | O_CLOEXEC));
        struct stat st;
        if (in.get() < 0 || out.get() < 0 || ::fstat(in.get(), &st) != 0)
            copied = errno;
        else if (!(copied = copyBytes(in.get(), out.get(), st.st_size, nullptr))
                 && (::fsync(out.get()) != 0 || out.close() != 0))
            copied = errno;
    }
    const QString oldCopy = folder.filePath(place.prefix + kBeforeSave + suffix);
    const QByteArray oldBytes = QFile::encodeName(oldCopy);
    if (copied == 0)
        copied = renameNoReplace(oldTemporaryBytes, oldBytes);
    if (copied != 0) {
        ::unlink(oldTemporaryBytes.constData());
        return dropNew(copied);
    }
    syncFolder(place.folder);

    bool touched = false;
    const QString kept = QStringLiteral(" (its new text is kept in ") + newCopy
                         + QStringLiteral(", the text it had before in ") + oldCopy + QStringLiteral(")");
    const FileReplacer::Result result = copyInto(newCopy, target, kept, error, touched);
    if (result != FileReplacer::Result::Replaced) {
        // A target never written to still holds its old text whole.
        if (!touched) {
            ::unlink(oldBytes.constData());
            ::unlink(newBytes.constData());
        }
        return result;
    }
    FsFaults::At(FsFaults::Step::DropCopies, target);
    ::unlink(oldBytes.constData());
    ::unlink(newBytes.constData());
    return FileReplacer::Result::Replaced;
}

bool sameBytes(const QString& a, const QString& b)
{
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() != second.size())
        return false;
    while (!first.atEnd()) {
        const QByteArray block = first.read(1 << 16);
        if (block.isEmpty() || block != second.read(block.size()))
            return false;
    }
    return true;
}

struct Copy
{
    QString path;
    qint64 modified = 0;
};

// The user's own regular files in a folder whose names begin with a prefix
// and end in six characters of ours.
std::vector<Copy> copiesIn(const QString& folder, const QString& start)
{
    const QRegularExpression ours(QStringLiteral("^") + QRegularExpression::escape(start)
                                  + QStringLiteral("[A-Za-z0-9]{6}$"));
    std::vector<Copy> found;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList({start + QStringLiteral("*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!ours.match(name).hasMatch())
            continue;
        const QString path = dir.filePath(name);
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        found.push_back({path, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec});
    }
    return found;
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

QString FileReplacer::CreateTemporary(const QString& path, FsoError* error)
{
    const QFileInfo info(path);
    QTemporaryFile file(
        QDir(info.absolutePath()).filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".XXXXXX")));
    file.setAutoRemove(false);
    if (!file.open()) {
        const int number = errno != 0 ? errno : EACCES;
        fail(error, number, QStringLiteral("Cannot create a file in ") + QDir::toNativeSeparators(info.absolutePath()));
        return QString();
    }
    return file.fileName();
}

void FileReplacer::RemoveStaleTemporaries(const QString& path)
{
    const QFileInfo info(path);
    // Only while no save runs in the folder: every running one holds it.
    const FolderClaim alone(info.absolutePath(), FolderClaim::Kind::Sole);
    if (!alone.Held())
        return;
    // Our own pattern only, and what the serializer adds to it in turn when
    // it cannot write an unnamed file first.
    const QRegularExpression ours(QStringLiteral("^\\.") + QRegularExpression::escape(info.fileName())
                                  + QStringLiteral("\\.[A-Za-z0-9]{6}(\\.[A-Za-z0-9]{6})?$"));
    const QDir folder(info.absolutePath());
    const QStringList names = folder.entryList({QStringLiteral(".") + info.fileName() + QStringLiteral(".*")},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!ours.match(name).hasMatch())
            continue;
        const QByteArray file = QFile::encodeName(folder.filePath(name));
        struct stat st;
        if (::lstat(file.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        // A file another program removed first is as good as removed.
        ::unlink(file.constData());
    }
}

bool FileReplacer::IsDiskFull(int errorNumber)
{
    return errorNumber == ENOSPC || errorNumber == EDQUOT;
}

FileReplacer::Result FileReplacer::Replace(const QString& path, const Writer& write, FsoError* error)
{
    const Target target = Inspect(path);
    if (target.folderMissing)
        return fail(error, ENOENT, QStringLiteral("The folder does not exist: ") + target.folder);
    RemoveStaleTemporaries(target.path);
    const FolderClaim writing(target.folder, FolderClaim::Kind::Shared);

    QString temporary = CreateTemporary(target.path, error);
    // A folder the user may not add to can still hold a file the user may
    // write: its text is made in the temporary folder and copied in.
    const bool besideTarget = !temporary.isEmpty();
    std::unique_ptr<FolderClaim> writingElsewhere;
    const CopyPlace place = besideTarget ? besidePlace(target.path) : elsewherePlace(target.path);
    if (!besideTarget && error && error->Number == EACCES && target.stamp.exists) {
        const QString stand = QDir(place.folder).filePath(QFileInfo(target.path).fileName());
        RemoveStaleTemporaries(stand);
        writingElsewhere = std::make_unique<FolderClaim>(place.folder, FolderClaim::Kind::Shared);
        temporary = CreateTemporary(stand, error);
    }
    if (temporary.isEmpty())
        return Result::Failed;
    const QByteArray from = QFile::encodeName(temporary);
    const QByteArray to = QFile::encodeName(target.path);
    if (!write(temporary)) {
        ::unlink(from.constData());
        return Result::WriterFailed;
    }
    if (const int injected = FsFaults::At(FsFaults::Step::WriteTemporary, temporary)) {
        ::unlink(from.constData());
        return fail(error, injected, QStringLiteral("Cannot write ") + target.path);
    }

    struct stat old;
    const bool exists = ::stat(to.constData(), &old) == 0;
    if (exists && (!besideTarget || old.st_nlink > 1 || !takeOwnerAndMode(from, old) || !takeAttributes(from, to, old)))
        return replaceInPlace(temporary, target.path, place, error);
    if (!exists)
        giveNewFileMode(from);
    const int injected = FsFaults::At(FsFaults::Step::Place, target.path);
    if (injected != 0 || std::rename(from.constData(), to.constData()) != 0) {
        const int number = injected != 0 ? injected : errno;
        ::unlink(from.constData());
        return fail(error, number, QStringLiteral("Cannot replace ") + target.path);
    }
    return Result::Replaced;
}

FileReplacer::InterruptedSave FileReplacer::FindInterruptedSave(const QString& path)
{
    const Target target = Inspect(path);
    InterruptedSave found;
    qint64 latest = -1;
    for (const CopyPlace& place : {besidePlace(target.path), elsewherePlace(target.path)}) {
        // A save running there now is no interrupted one.
        const FolderClaim alone(place.folder, FolderClaim::Kind::Sole);
        if (!alone.Held())
            continue;
        const QDir folder(place.folder);
        for (const Copy& copy : copiesIn(place.folder, place.prefix + kSaving)) {
            if (copy.modified <= latest)
                continue;
            latest = copy.modified;
            const QString suffix = copy.path.right(6);
            const QString old = folder.filePath(place.prefix + kBeforeSave + suffix);
            found.newText = copy.path;
            found.oldText = QFileInfo(old).isFile() ? old : QString();
        }
        // The old text alone, when its new one is gone.
        if (found.newText.isEmpty()) {
            for (const Copy& copy : copiesIn(place.folder, place.prefix + kBeforeSave)) {
                if (copy.modified <= latest)
                    continue;
                latest = copy.modified;
                found.oldText = copy.path;
            }
        }
    }
    found.finished = !found.newText.isEmpty() && sameBytes(found.newText, target.path);
    return found;
}

FileReplacer::Result FileReplacer::Restore(const InterruptedSave& save, const QString& path, FsoError* error)
{
    const QString source = save.newText.isEmpty() ? save.oldText : save.newText;
    const Result result = Replace(
        path,
        [&source](const QString& temporary) {
            Descriptor in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
            Descriptor out(::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC));
            struct stat st;
            return in.get() >= 0 && out.get() >= 0 && ::fstat(in.get(), &st) == 0
                   && copyBytes(in.get(), out.get(), st.st_size, nullptr) == 0 && ::fsync(out.get()) == 0
                   && out.close() == 0;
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
    // Copies already gone are as good as removed.
    if (!save.oldText.isEmpty())
        ::unlink(QFile::encodeName(save.oldText).constData());
    if (!save.newText.isEmpty())
        ::unlink(QFile::encodeName(save.newText).constData());
}
