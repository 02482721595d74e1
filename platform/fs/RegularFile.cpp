#include "platform/fs/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QString();
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', bytes % (1024 * 1024) == 0 ? 0 : 1);
}

// What a refusal says the file is not: read, or written.
enum class Use { Read, Write };

QString verb(Use use)
{
    return use == Use::Read ? QStringLiteral("read") : QStringLiteral("written");
}

RegularFile::Opened refused(const QString& path, int error, Use use = Use::Read)
{
    RegularFile::Opened opened;
    opened.error = error;
    opened.refusal =
        error == ENOENT || error == ENOTDIR ? RegularFile::Refusal::Missing : RegularFile::Refusal::Unreadable;
    opened.reason = opened.refusal == RegularFile::Refusal::Missing
                        ? QStringLiteral("\"%1\" does not exist.").arg(path)
                        : QStringLiteral("\"%1\" cannot be %2: %3.").arg(path, verb(use), systemReason(error));
    return opened;
}

RegularFile::Opened notRegular(const QString& path, mode_t mode, Use use)
{
    RegularFile::Opened opened;
    opened.error = EINVAL;
    opened.refusal = RegularFile::Refusal::NotRegular;
    const QString kind = kindOf(mode);
    opened.reason = kind.isEmpty()
                        ? QStringLiteral("\"%1\" is not a regular file: it is not %2.").arg(path, verb(use))
                        : QStringLiteral("\"%1\" is %2, not a regular file: it is not %3.").arg(path, kind, verb(use));
    return opened;
}

RegularFile::Opened tooLarge(const QString& path, qint64 maxBytes)
{
    RegularFile::Opened opened;
    opened.error = EFBIG;
    opened.refusal = RegularFile::Refusal::TooLarge;
    opened.reason = RegularFile::tooLargeReason(path, maxBytes);
    return opened;
}

// A read refused for the reason an open was.
RegularFile::Read refusedRead(const RegularFile::Opened& why)
{
    RegularFile::Read read;
    read.refusal = why.refusal;
    read.reason = why.reason;
    read.error = why.error;
    return read;
}

// Checks what the descriptor holds and, when it is a regular file within the bound,
// hands it over in blocking mode; otherwise closes it.
RegularFile::Opened settle(const QString& path, int fd, qint64 maxBytes, Use use,
                           RegularFile::Accept accept = RegularFile::Accept::Regular)
{
    struct stat st = {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return refused(path, error, use);
    }
    const bool device = S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode);
    if (!S_ISREG(st.st_mode) && !(device && accept == RegularFile::Accept::RegularOrDevice)) {
        ::close(fd);
        return notRegular(path, st.st_mode, use);
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        return tooLarge(path, maxBytes);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    RegularFile::Opened opened;
    opened.fd = fd;
    opened.size = st.st_size;
    return opened;
}

} // namespace

QString RegularFile::tooLargeReason(const QString& path, qint64 maxBytes)
{
    return QStringLiteral("\"%1\" is larger than %2 MB, more than is read for a document.")
        .arg(path, megabytes(maxBytes));
}

RegularFile::Opened RegularFile::open(const QString& path, qint64 maxBytes, Links links)
{
    const QByteArray local = QFile::encodeName(path);
    if (local.isEmpty())
        return refused(path, ENOENT);
    // O_NONBLOCK: opening a named pipe for reading would otherwise wait for a writer.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == Links::Refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(local.constData(), flags);
    if (fd < 0)
        return refused(path, errno);
    return settle(path, fd, maxBytes, Use::Read);
}

RegularFile::Opened RegularFile::openForWriting(const QString& path, Write write, bool create, bool readable,
                                                Accept accept)
{
    const QByteArray local = QFile::encodeName(path);
    if (local.isEmpty())
        return refused(path, ENOENT, Use::Write);
    // No O_TRUNC: what is there is emptied only once it is known to be a regular file.
    // O_NONBLOCK: opening a named pipe for writing would otherwise wait for a reader.
    const int flags = (readable ? O_RDWR : O_WRONLY) | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0)
                      | (write == Write::Append ? O_APPEND : 0);
    const int fd = ::open(local.constData(), flags, 0666);
    if (fd < 0) {
        const int error = errno;
        // A pipe with nobody reading it answers ENXIO: say what is there instead.
        struct stat st = {};
        if (error == ENXIO && ::stat(local.constData(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
            return notRegular(path, st.st_mode, Use::Write);
        return refused(path, error, Use::Write);
    }
    Opened opened = settle(path, fd, std::numeric_limits<qint64>::max(), Use::Write, accept);
    // A device has no length to cut.
    if (opened.fd >= 0 && write == Write::Truncate && opened.size > 0) {
        if (::ftruncate(opened.fd, 0) != 0) {
            const int error = errno;
            ::close(opened.fd);
            return refused(path, error, Use::Write);
        }
        opened.size = 0;
    }
    return opened;
}

RegularFile::Read RegularFile::read(const QString& path, qint64 maxBytes, Links links)
{
    const Opened opened = open(path, maxBytes, links);
    if (opened.fd < 0)
        return refusedRead(opened);
    QByteArray bytes;
    bytes.reserve(qsizetype(opened.size));
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(opened.fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(opened.fd);
            return refusedRead(refused(path, error));
        }
        if (n == 0)
            break;
        // A regular file can still grow (or be a kernel file of no stated size) while it is read.
        if (bytes.size() + n > maxBytes) {
            ::close(opened.fd);
            return refusedRead(tooLarge(path, maxBytes));
        }
        bytes.append(chunk, qsizetype(n));
    }
    ::close(opened.fd);
    Read result;
    result.bytes = std::move(bytes);
    return result;
}

bool RegularFile::adopt(QFile& file, int fd, QIODevice::OpenMode mode)
{
    if (file.open(fd, mode, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
}
