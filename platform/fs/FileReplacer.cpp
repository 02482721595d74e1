#include "platform/fs/FileReplacer.h"

#include "platform/fs/FsFaults.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A running save writes its temporary file all along; one untouched for this
// long belongs to a save that was killed.
constexpr qint64 kStaleSeconds = 10 * 60;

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
FileReplacer::Result copyInto(const QString& temporary, const QString& target, FsoError* error, bool& touched)
{
    touched = false;
    const QByteArray from = QFile::encodeName(temporary);
    const QByteArray to = QFile::encodeName(target);
    Descriptor in(::open(from.constData(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (in.get() < 0 || ::fstat(in.get(), &st) != 0)
        return fail(error, errno, QStringLiteral("Cannot read ") + temporary);
    Descriptor out(::open(to.constData(), O_WRONLY | O_CLOEXEC));
    if (out.get() < 0)
        return fail(error, errno, QStringLiteral("Cannot write ") + target);
    const off_t size = st.st_size;
    if (const int injected = FsFaults::At(FsFaults::Step::Reserve, target))
        return fail(error, injected, QStringLiteral("Cannot write ") + target);
    // A file system without reservations gets the text all the same.
    if (size > 0 && ::fallocate(out.get(), FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
        return fail(error, errno, QStringLiteral("Cannot write ") + target);

    const QString kept = QStringLiteral("Cannot write ") + target + QStringLiteral(" (its new text is kept in ")
                         + temporary + QStringLiteral(")");
    std::vector<char> buffer(1 << 16);
    touched = true;
    off_t at = 0;
    while (at < size) {
        const ssize_t got = ::pread(in.get(), buffer.data(), buffer.size(), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return fail(error, got < 0 ? errno : EIO, kept);
        ssize_t done = 0;
        while (done < got) {
            const ssize_t put = ::pwrite(out.get(), buffer.data() + done, size_t(got - done), at + done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return fail(error, put < 0 ? errno : EIO, kept);
            done += put;
        }
        at += got;
    }
    if (::ftruncate(out.get(), size) != 0 || ::fsync(out.get()) != 0 || out.close() != 0)
        return fail(error, errno, kept);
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
    // Our own pattern only, and what the serializer adds to it in turn when
    // it cannot write an unnamed file first.
    const QRegularExpression ours(QStringLiteral("^\\.") + QRegularExpression::escape(info.fileName())
                                  + QStringLiteral("\\.[A-Za-z0-9]{6}(\\.[A-Za-z0-9]{6})?$"));
    const QDir folder(info.absolutePath());
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QStringList names = folder.entryList({QStringLiteral(".") + info.fileName() + QStringLiteral(".*")},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!ours.match(name).hasMatch())
            continue;
        const QByteArray file = QFile::encodeName(folder.filePath(name));
        struct stat st;
        if (::lstat(file.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()
            || now - qint64(st.st_mtim.tv_sec) < kStaleSeconds)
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

    QString temporary = CreateTemporary(target.path, error);
    // A folder the user may not add to can still hold a file the user may
    // write: its text is made in the temporary folder and copied in.
    const bool besideTarget = !temporary.isEmpty();
    if (!besideTarget && error && error->Number == EACCES && target.stamp.exists)
        temporary = CreateTemporary(QDir(QDir::tempPath()).filePath(QFileInfo(target.path).fileName()), error);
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
    if (exists && (!besideTarget || old.st_nlink > 1 || !takeOwnerAndMode(from, old))) {
        bool touched = false;
        const Result result = copyInto(temporary, target.path, error, touched);
        // Kept after a copy that stopped half-way: it is the only whole new text.
        if (result == Result::Replaced || !touched)
            ::unlink(from.constData());
        return result;
    }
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
