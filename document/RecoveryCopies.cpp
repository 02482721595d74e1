#include "document/RecoveryCopies.h"

#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "document/Document.h"
#include "document/Documents.h"
#include "platform/fs/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kCopyMode = 0600;
// The names of the copies written since the last start looked, one a line:
// what the next start names, and nothing else the folder holds.
const QString kWrittenList = QStringLiteral(".written");

// The document's file name (its title when it has none), made safe for a file name.
QString BaseName(const Document& document)
{
    QString base = document.HasFilePath() ? QFileInfo(document.FilePath()).completeBaseName() : document.Title();
    for (QChar& c : base)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return base.isEmpty() ? QStringLiteral("document") : base.left(100);
}

QString Suffix(const Document& document)
{
    const QString suffix = document.HasFilePath() ? QFileInfo(document.FilePath()).suffix() : QString();
    return suffix.isEmpty() ? QStringLiteral("xml") : suffix;
}

// The time in the copies' names, from the C library: after a lost display this runs inside
// exit(), where Qt's own time-zone data may already be gone (a copy was once named "name-.xml").
QString Stamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32] = {};
    if (::localtime_r(&now, &local) && std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local) > 0)
        return QString::fromLatin1(text);
    return QString::number(qint64(now));
}

// The folder, made or narrowed to its owner alone; false when it cannot be had so (then nothing
// is written there).
bool OwnerOnlyFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    QDir().mkpath(QFileInfo(folder).absolutePath());
    if (::mkdir(path.constData(), kFolderMode) != 0 && errno != EEXIST)
        return false;
    struct stat st = {};
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    return (st.st_mode & 07777) == kFolderMode || ::chmod(path.constData(), kFolderMode) == 0;
}

// Owner read and write, less where the document's own file allows its owner less; the owner
// can always read the copy (a copy nobody can read keeps nothing).
mode_t CopyMode(const Document& document)
{
    mode_t mode = kCopyMode;
    struct stat st = {};
    if (document.HasFilePath() && ::stat(QFile::encodeName(document.FilePath()).constData(), &st) == 0)
        mode &= st.st_mode;
    return mode | S_IRUSR;
}

// Takes a free name by making the file, empty and owner-only: no other start, and no other
// user, comes between the choice and the write.
QString ReserveName(const QString& stem, const QString& suffix)
{
    for (int n = 1; n < 10000; ++n) {
        const QString path = n == 1 ? stem + suffix : stem + QLatin1Char('-') + QString::number(n) + suffix;
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kCopyMode);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}

void NoteWritten(const QString& folder, const QString& name)
{
    const QByteArray line = QFile::encodeName(name) + '\n';
    const int fd = ::open(QFile::encodeName(QDir(folder).filePath(kWrittenList)).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kCopyMode);
    if (fd < 0)
        return; // the copy is made and reported; only the next start's notice misses it
    const ssize_t put = ::write(fd, line.constData(), size_t(line.size()));
    (void)put; // as above: a short write costs the notice its line, no copy
    ::close(fd);
}

} // namespace

RecoveryCopies::Outcome RecoveryCopies::Write(const Documents& documents, const QString& folder)
{
    Outcome outcome;
    const QString stamp = Stamp();
    bool haveFolder = false;
    bool folderTried = false;
    for (const auto& document : documents) {
        if (!document || document->Unchanged())
            continue;
        if (!folderTried) {
            haveFolder = OwnerOnlyFolder(folder);
            folderTried = true;
        }
        const QString path = haveFolder
                                 ? ReserveName(QDir(folder).filePath(BaseName(*document) + QLatin1Char('-') + stamp),
                                               QLatin1Char('.') + Suffix(*document))
                                 : QString();
        // The write keeps the reserved file's mode; a narrower one comes once the text is in.
        if (!path.isEmpty() && document->WriteCopy(path)) {
            const mode_t mode = CopyMode(*document);
            if (mode != kCopyMode)
                ::chmod(QFile::encodeName(path).constData(), mode);
            outcome.written << path;
            NoteWritten(folder, QFileInfo(path).fileName());
            continue;
        }
        if (!path.isEmpty())
            QFile::remove(path);
        outcome.failed << document->DisplayName();
    }
    return outcome;
}

QString RecoveryCopies::DefaultFolder()
{
    const Manager* m = GlobalModule::gManager.get();
    const QString base = m && !m->SettingsFolder().isEmpty() ? m->SettingsFolder() : QDir::homePath();
    return QDir(base).filePath(QStringLiteral("Recovered"));
}

void RecoveryCopies::Report(const Outcome& outcome)
{
    for (const QString& path : outcome.written)
        std::fprintf(stderr, "quorix: unsaved changes kept in %s\n", qPrintable(QDir::toNativeSeparators(path)));
    for (const QString& name : outcome.failed)
        std::fprintf(stderr, "quorix: the unsaved changes of %s could not be kept\n", qPrintable(name));
    std::fflush(stderr);
}

QStringList RecoveryCopies::TakeUnannounced(const QString& folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return {};
    // A folder that an earlier version left open to others is closed now.
    OwnerOnlyFolder(folder);
    const QByteArray list = QFile::encodeName(dir.filePath(kWrittenList));
    const int fd =
        RegularFile::open(QFile::decodeName(list), std::numeric_limits<qint64>::max(), RegularFile::Links::Refuse).fd;
    if (fd < 0)
        return {};
    QFile file;
    QByteArray names;
    if (RegularFile::adopt(file, fd, QIODevice::ReadOnly))
        names = file.readAll();
    // Named once: the next start names only what is written after this.
    ::unlink(list.constData());
    QStringList copies;
    for (const QByteArray& line : names.split('\n')) {
        const QString name = QFile::decodeName(line);
        if (name.isEmpty() || name.contains(QLatin1Char('/')))
            continue;
        const QString path = dir.absoluteFilePath(name);
        // One the user has since removed is no news.
        if (QFileInfo(path).isFile() && !copies.contains(path))
            copies << path;
    }
    return copies;
}
