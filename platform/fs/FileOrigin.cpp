/*
 * Records the device and inode of the folder a document's file lies in, and later compares them
 * with the folder the path leads to. Change resolves the path afresh, opens the folder once and
 * hands that descriptor first to FolderChange, then to NameChange, so the name is looked up in the
 * very folder just compared. Both answer with text for the user, empty when there is nothing to
 * report.
 */
#include "platform/fs/FileOrigin.h"

#include "platform/fs/FileDescriptor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

FileDescriptor openFolder(const QString& folder)
{
    return FileDescriptor(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
}

// The file a save of path writes: the one a link names when the name is one
// and links are followed, else the name itself.
QFileInfo fileOf(const QString& path, bool followLink)
{
    const QFileInfo info(path);
    if (followLink && info.isSymLink()) {
        const QString resolved = info.canonicalFilePath();
        // The canonical path is empty when the link's file does not exist; the link's own target
        // still names the folder then.
        return QFileInfo(resolved.isEmpty() ? info.symLinkTarget() : resolved);
    }
    return info;
}

} // namespace

FileOrigin FileOrigin::Of(const QString& path)
{
    FileOrigin origin;
    struct stat st;
    origin.m_viaLink = ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
    // For a link /a/x to /b/y the folder recorded is /b, not /a.
    const FileDescriptor folder = openFolder(fileOf(path, origin.m_viaLink).absolutePath());
    if (!folder.valid() || ::fstat(folder.get(), &st) != 0)
        return origin;
    origin.m_known = true;
    origin.m_folderDevice = quint64(st.st_dev);
    origin.m_folderInode = quint64(st.st_ino);
    return origin;
}

QString FileOrigin::FolderChange(int folderFd, const QString& folder) const
{
    struct stat st;
    // An unknown origin reports no change, while a known one whose folder cannot be examined now
    // counts as changed.
    if (!m_known || (::fstat(folderFd, &st) == 0 && quint64(st.st_dev) == m_folderDevice
                     && quint64(st.st_ino) == m_folderInode))
        return QString();
    const QString name = QDir::toNativeSeparators(folder);
    struct stat named;
    // lstat leaves only the last part of the path unfollowed: a link put in higher up gets the
    // general message below.
    if (::lstat(QFile::encodeName(folder).constData(), &named) == 0 && S_ISLNK(named.st_mode))
        return QStringLiteral("the folder %1 has been replaced by a symbolic link since the document was opened; "
                              "nothing was written")
            .arg(name);
    return QStringLiteral("the folder %1 is not the one the document was opened from (another program moved or "
                          "replaced it, or a folder above it); nothing was written")
        .arg(name);
}

QString FileOrigin::NameChange(int folderFd, const QString& name)
{
    struct stat st;
    // Without AT_SYMLINK_NOFOLLOW a link to a regular file would pass for a regular file.
    if (::fstatat(folderFd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0
        || S_ISREG(st.st_mode))
        return QString();
    const char* what = S_ISLNK(st.st_mode)    ? "a symbolic link (the name now points to another file)"
                       : S_ISFIFO(st.st_mode) ? "a named pipe"
                       : S_ISDIR(st.st_mode)  ? "a folder"
                                              : "a device or socket";
    return QStringLiteral("it has been replaced by %1 since the document was opened; nothing was written")
        .arg(QLatin1String(what));
}

QString FileOrigin::Change(const QString& path) const
{
    if (!m_known)
        return QString();
    // A name that was no link at open is not followed here, so a link standing there now reaches
    // NameChange and is reported.
    const QFileInfo file = fileOf(path, m_viaLink);
    const FileDescriptor folder = openFolder(file.absolutePath());
    if (!folder.valid())
        return QString(); // said by the save as a missing folder
    const QString folderChange = FolderChange(folder.get(), file.absolutePath());
    if (!folderChange.isEmpty())
        return folderChange;
    return NameChange(folder.get(), file.fileName());
}

bool FileOrigin::NowALink(const QString& path) const
{
    struct stat st;
    return m_known && !m_viaLink && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}
