/*
 * Writes and reads a short text that ties a journal mark to two copies by device and inode. Fill
 * takes the identities from open descriptors, so they hold whatever the files are later called.
 * Read accepts a mark only if it carries its own identity, so a duplicate of a mark is refused;
 * Names then compares a file with the two pairs.
 */
#include "platform/fs/JournalMark.h"

#include "platform/fs/FileDescriptor.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Ample for a full mark: with 20-digit numbers throughout, the text takes 154 bytes.
constexpr qint64 kLargestMark = 256;

QByteArray identity(const struct stat& st)
{
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
}

bool parse(const QByteArray& text, quint64* device, quint64* inode)
{
    const QList<QByteArray> parts = text.split(':');
    bool deviceOk = false;
    bool inodeOk = false;
    if (parts.size() == 2) {
        *device = parts[0].toULongLong(&deviceOk);
        *inode = parts[1].toULongLong(&inodeOk);
    }
    return deviceOk && inodeOk;
}

} // namespace

int JournalMark::Fill(int markFd, int newFd, int oldFd)
{
    struct stat mark;
    struct stat newer;
    struct stat older;
    if (::fstat(markFd, &mark) != 0 || ::fstat(newFd, &newer) != 0 || ::fstat(oldFd, &older) != 0)
        return errno;
    const QByteArray text = "quorix journal\nmark " + identity(mark) + "\nnew " + identity(newer) + "\nold "
                            + identity(older) + '\n';
    if (::pwrite(markFd, text.constData(), size_t(text.size()), 0) != text.size())
        return errno != 0 ? errno : EIO;
    // Synced before returning, so InPlaceSave names the mark only once its content is written out.
    return ::fsync(markFd) == 0 ? 0 : errno;
}

JournalMark JournalMark::Read(int folderFd, const QString& name)
{
    JournalMark mark;
    // A link fails to open, and O_NONBLOCK keeps a pipe of that name from blocking the open.
    const FileDescriptor fd(
        ::openat(folderFd, QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()
        || st.st_nlink != 1 || st.st_size > kLargestMark)
        return mark;
    QByteArray text(st.st_size, Qt::Uninitialized);
    if (::pread(fd.get(), text.data(), size_t(text.size()), 0) != text.size())
        return mark;
    const QList<QByteArray> lines = text.split('\n');
    // Five parts, the last one empty, because the text ends in a newline.
    if (lines.size() != 5 || lines[0] != "quorix journal" || !lines[4].isEmpty() || lines[1] != "mark " + identity(st)
        || !lines[2].startsWith("new ") || !lines[3].startsWith("old "))
        return mark;
    mark.m_valid = parse(lines[2].mid(4), &mark.m_newDevice, &mark.m_newInode)
                   && parse(lines[3].mid(4), &mark.m_oldDevice, &mark.m_oldInode);
    return mark;
}

bool JournalMark::Names(const struct stat& file) const
{
    const quint64 device = quint64(file.st_dev);
    const quint64 inode = quint64(file.st_ino);
    // m_valid is needed: a refused mark may still hold zeros or half-parsed numbers.
    return m_valid
           && ((device == m_newDevice && inode == m_newInode) || (device == m_oldDevice && inode == m_oldInode));
}
