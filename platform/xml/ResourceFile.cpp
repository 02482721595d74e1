/*
 * Opens a file by name and reads it whole up to a limit, refusing with a kind and a message what
 * is missing, unreadable, not a regular file or too large. open() checks the descriptor it has
 * opened and hands it to the caller, who must close it; on a refusal there is none to close.
 * read() builds on open(), checks the limit again as bytes arrive, and closes the descriptor
 * before it returns.
 */
#include "platform/xml/ResourceFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qrx::xml {

namespace {

// Empty for a mode not listed, for which open() has a more general sentence.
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
    // Whole megabytes show no decimals, others one: 10485760 gives "10" and 1572864 gives "1.5".
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', bytes % (1024 * 1024) == 0 ? 0 : 1);
}

} // namespace

QString ResourceFile::tooLargeReason(const QString& path, qint64 maxBytes)
{
    // Both values go in with one arg call, so a "%2" within the path is not taken for a place to
    // fill.
    return QStringLiteral("\"%1\" is larger than %2 MB, more than is read for a document.")
        .arg(path, megabytes(maxBytes));
}

ResourceFile::Opened ResourceFile::open(const QString& path, qint64 maxBytes)
{
    Opened opened;
    const QByteArray local = QFile::encodeName(path);
    // O_NONBLOCK: opening a named pipe for reading would otherwise wait for a writer.
    const int fd = local.isEmpty() ? -1 : ::open(local.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // An empty name makes no system call and so sets no errno; it counts as missing.
        const int error = local.isEmpty() ? ENOENT : errno;
        opened.refusal = error == ENOENT || error == ENOTDIR ? Refusal::Missing : Refusal::Unreadable;
        opened.reason = opened.refusal == Refusal::Missing
                            ? QStringLiteral("\"%1\" does not exist.").arg(path)
                            : QStringLiteral("\"%1\" cannot be read: %2.").arg(path, systemReason(error));
        return opened;
    }
    struct stat st = {};
    // Asked of the descriptor, not the path, so the answer is about the file that will be read
    // even if the name now leads elsewhere.
    if (::fstat(fd, &st) != 0) {
        // Kept first, because close may change errno.
        const int error = errno;
        ::close(fd);
        opened.refusal = Refusal::Unreadable;
        opened.reason = QStringLiteral("\"%1\" cannot be read: %2.").arg(path, systemReason(error));
        return opened;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        opened.refusal = Refusal::NotRegular;
        const QString kind = kindOf(st.st_mode);
        opened.reason = kind.isEmpty()
                            ? QStringLiteral("\"%1\" is not a regular file: it is not read.").arg(path)
                            : QStringLiteral("\"%1\" is %2, not a regular file: it is not read.").arg(path, kind);
        return opened;
    }
    // A file of exactly maxBytes passes.
    if (st.st_size > maxBytes) {
        ::close(fd);
        opened.refusal = Refusal::TooLarge;
        opened.reason = tooLargeReason(path, maxBytes);
        return opened;
    }
    // The flag was for the opening only; the caller's reads get the usual blocking mode.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    opened.fd = fd;
    opened.size = st.st_size;
    return opened;
}

ResourceFile::Read ResourceFile::read(const QString& path, qint64 maxBytes)
{
    Read result;
    const Opened opened = open(path, maxBytes);
    if (opened.fd < 0) {
        result.refusal = opened.refusal;
        result.reason = opened.reason;
        return result;
    }
    QByteArray bytes;
    // The stated size just saves regrowing; the loop goes by the end of the file.
    bytes.reserve(qsizetype(opened.size));
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(opened.fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(opened.fd);
            result.refusal = Refusal::Unreadable;
            result.reason = QStringLiteral("\"%1\" cannot be read: %2.").arg(path, systemReason(error));
            return result;
        }
        if (n == 0)
            break;
        // A regular file can still grow (or be a kernel file of no stated size) while it is read.
        if (bytes.size() + n > maxBytes) {
            ::close(opened.fd);
            // Refused before the chunk is added: with a limit of 100000, 65536 bytes and then
            // 40000 would make 105536. What was read so far is dropped.
            result.refusal = Refusal::TooLarge;
            result.reason = tooLargeReason(path, maxBytes);
            return result;
        }
        bytes.append(chunk, qsizetype(n));
    }
    ::close(opened.fd);
    result.bytes = std::move(bytes);
    return result;
}

} // namespace qrx::xml
