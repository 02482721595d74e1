/*
 * Answers path questions by string work and file questions by asking Qt at the moment of the call.
 * The changing operations first test what can be told beforehand, so that the caller gets a
 * precise errno, then leave the work to Qt, FileReplacer or TextFile. Failures run through
 * setError, which fills the caller's FsoError, if there is one. The one state shared between calls
 * is the temporary folder set by SetTempFolder.
 */
#include "platform/fs/Fso.h"

#include "platform/fs/FileReplacer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

QString& tempFolder()
{
    static QString folder;
    return folder;
}

// Returns false whatever happens, so a failing operation can fill the error and return in one
// statement; a null error is allowed.
bool setError(FsoError* error, int number, const QString& text)
{
    if (error)
        *error = FsoError{number, text};
    return false;
}

bool fromErrno(FsoError* error, int err)
{
    return setError(error, err, QString::fromLocal8Bit(std::strerror(err)));
}

// The path without trailing slashes; "/" stays "/".
QString withoutTrailingSlashes(const QString& path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

} // namespace

QString Fso::GetAbsolutePathName(const QString& path)
{
    // An empty path means the current folder. cleanPath folds "." and ".." as text, without
    // looking at links: in /home/u, "a/../b" gives "/home/u/b".
    return QDir::cleanPath(QFileInfo(path.isEmpty() ? QStringLiteral(".") : path).absoluteFilePath());
}

QString Fso::GetParentFolderName(const QString& path)
{
    const QString p = withoutTrailingSlashes(path);
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    // A bare name and the root have no parent. "/a/b/" gives "/a", while "/a" has its only slash
    // at 0 and gives "/", which the cut below would turn into an empty string.
    if (slash < 0 || p == QLatin1String("/"))
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    // Trimmed again because doubled slashes leave one behind: "a//b" is cut to "a/" and then to
    // "a".
    return withoutTrailingSlashes(p.left(slash));
}

QString Fso::GetFileName(const QString& path)
{
    const QString p = withoutTrailingSlashes(path);
    if (p == QLatin1String("/"))
        return QString();
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and keeps the whole name.
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

QString Fso::GetBaseName(const QString& path)
{
    const QString name = GetFileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last dot counts: "x.tar.gz" gives "x.tar", and ".profile" gives an empty base name
    // with the extension "profile".
    return dot < 0 ? name : name.left(dot);
}

QString Fso::GetExtensionName(const QString& path)
{
    const QString name = GetFileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString Fso::BuildPath(const QString& path, const QString& name)
{
    if (path.isEmpty())
        return name;
    // Exactly one slash joins the two parts: "a/" and "/b" give "a/b". The root is trimmed to
    // nothing and gets its slash back, so "/" and "b" give "/b".
    QString left = path;
    while (left.endsWith(QLatin1Char('/')))
        left.chop(1);
    QString right = name;
    while (right.startsWith(QLatin1Char('/')))
        right.remove(0, 1);
    return left + QLatin1Char('/') + right;
}

bool Fso::FileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool Fso::FolderExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

qint64 Fso::GetFileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : -1;
}

bool Fso::CopyFile(const QString& source, const QString& destination, bool overwrite, FsoError* error)
{
    if (!FileExists(source))
        return fromErrno(error, ENOENT);
    QString target = destination;
    if (destination.endsWith(QLatin1Char('/')) || FolderExists(destination))
        target = BuildPath(destination, GetFileName(source));
    // Tested after the name is added: copying "a" into folder "d" ends here when "d/a" is itself a
    // folder.
    if (QFileInfo(target).isDir())
        return fromErrno(error, EISDIR);
    if (QFileInfo::exists(target)) {
        if (!overwrite)
            return fromErrno(error, EEXIST);
        // Canonical paths resolve links and "..", so a file is not copied onto itself under
        // another spelling of its path.
        if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
            return fromErrno(error, EINVAL);
    }
    // The copy is made apart and takes the destination's place only once it
    // is whole: a copy that fails (a full disk) leaves the old file as it was.
    // It has the source's owner, mode and attributes, or less.
    return FileReplacer::Copy(source, target, error);
}

bool Fso::MoveFile(const QString& source, const QString& destination, FsoError* error)
{
    if (!FileExists(source))
        return fromErrno(error, ENOENT);
    QString target = destination;
    if (destination.endsWith(QLatin1Char('/')) || FolderExists(destination))
        target = BuildPath(destination, GetFileName(source));
    // QFile::rename refuses an existing target too, but testing here gives the caller EEXIST
    // instead of a Qt error number.
    if (QFileInfo::exists(target))
        return fromErrno(error, EEXIST);
    QFile f(source);
    // From here on the number is a QFileDevice::FileError, not an errno; callers must not compare
    // the two.
    if (!f.rename(target))
        return setError(error, f.error(), f.errorString());
    return true;
}

bool Fso::DeleteFile(const QString& path, bool /*force*/, FsoError* error)
{
    if (!FileExists(path))
        return fromErrno(error, ENOENT);
    QFile f(path);
    // For a link to a file the existence test follows the link, but remove takes away the link and
    // leaves its target.
    if (!f.remove())
        return setError(error, f.error(), f.errorString());
    return true;
}

bool Fso::CreateFolder(const QString& path, FsoError* error)
{
    if (QFileInfo::exists(path))
        return fromErrno(error, EEXIST);
    // The path is made absolute first, since a bare name such as "x" has an empty parent, which
    // FolderExists denies.
    if (!FolderExists(GetParentFolderName(GetAbsolutePathName(path))))
        return fromErrno(error, ENOENT);
    // mkdir answers only yes or no, so whatever fails here is reported as EACCES.
    if (!QDir().mkdir(path))
        return fromErrno(error, EACCES);
    return true;
}

bool Fso::DeleteFolder(const QString& path, FsoError* error)
{
    if (!FolderExists(path))
        return fromErrno(error, ENOENT);
    // A failure can come after some entries are already gone; nothing is put back.
    if (!QDir(path).removeRecursively())
        return fromErrno(error, EACCES);
    return true;
}

QString Fso::GetTempName()
{
    // The bound is exclusive, so the number fits five hexadecimal digits: 42 becomes "2a", is
    // padded to "0002a" and gives "rad0002A.tmp".
    const quint32 n = QRandomGenerator::global()->bounded(0x100000u);
    return QStringLiteral("rad") + QString::number(n, 16).rightJustified(5, QLatin1Char('0')).toUpper()
           + QStringLiteral(".tmp");
}

QString Fso::GetSpecialFolder(int which)
{
    switch (which) {
    case 0:
        return QStringLiteral("/");
    case 1:
        return QStringLiteral("/usr/bin");
    default:
        // Any number other than 0 and 1 ends here. Setting an empty folder brings back Qt's own
        // choice.
        return tempFolder().isEmpty() ? QDir::tempPath() : tempFolder();
    }
}

void Fso::SetTempFolder(const QString& folder)
{
    tempFolder() = folder;
}

QFileInfoList Fso::Files(const QString& folder)
{
    // QDir::System also lets in pipes, sockets and broken links, so an entry listed here need not
    // pass FileExists.
    return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
}

QFileInfoList Fso::SubFolders(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name | QDir::IgnoreCase);
}

std::unique_ptr<TextFile> Fso::OpenTextFile(const QString& path, TextFile::IOMode mode, bool create,
                                            TextFile::Tristate format, FsoError* error)
{
    return TextFile::Open(path, mode, create, format, error);
}

std::unique_ptr<TextFile> Fso::CreateTextFile(const QString& path, bool overwrite, bool unicode, FsoError* error)
{
    // Refused here because TextFile::Open is not told about overwrite.
    if (!overwrite && QFileInfo::exists(path)) {
        fromErrno(error, EEXIST);
        return nullptr;
    }
    return TextFile::Open(path, TextFile::ForWriting, true, unicode ? TextFile::TristateTrue : TextFile::TristateFalse,
                          error);
}
