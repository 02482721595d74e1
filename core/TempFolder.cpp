#include "core/TempFolder.h"

#include "platform/fs/FolderClaim.h"
#include "platform/fs/Fso.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

const QString kPrefix = QStringLiteral("quorix-");

std::unique_ptr<QTemporaryDir>& Holder()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

// Held alone for the folder's whole life: the hold is how other editors
// tell it from the folder of an editor that was killed.
std::unique_ptr<FolderClaim>& Claim()
{
    static std::unique_ptr<FolderClaim> claim;
    return claim;
}

bool g_cleanupHooked = false;

} // namespace

QString TempFolder::Path()
{
    auto& dir = Holder();
    if (!dir) {
        RemoveLeftovers();
        // A folder another editor's clean-up took hold of first (it takes it
        // for a leftover, as it is not held yet) is left to it.
        constexpr int kAttempts = 8;
        for (int attempt = 0; attempt < kAttempts && !dir; ++attempt) {
            dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + kPrefix
                                                  + QStringLiteral("XXXXXX"));
            if (!dir->isValid()) {
                dir.reset();
                return QString();
            }
            Claim() = std::make_unique<FolderClaim>(dir->path(), FolderClaim::Kind::Sole);
            if (Claim()->Busy() || (Claim()->Held() && !Claim()->StillThere())) {
                dir->setAutoRemove(false);
                dir.reset();
                Claim().reset();
            }
        }
        if (!dir)
            return QString();
        // Every temporary name the file-system layer makes goes here too.
        Fso::SetTempFolder(dir->path());
        if (!g_cleanupHooked && QCoreApplication::instance()) {
            g_cleanupHooked = true;
            qAddPostRoutine([] { TempFolder::Remove(); });
        }
    }
    return dir->path();
}

void TempFolder::Remove()
{
    if (Holder())
        Fso::SetTempFolder(QString());
    Holder().reset();
    Claim().reset();
}

void TempFolder::RemoveLeftovers()
{
    const QRegularExpression ours(QStringLiteral("^") + kPrefix + QStringLiteral("[A-Za-z0-9]{6}$"));
    const QDir temp(QDir::tempPath());
    for (const QString& name : temp.entryList({kPrefix + QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!ours.match(name).hasMatch())
            continue;
        const QString path = temp.filePath(name);
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        // Held by its editor while that runs; a file system without holds
        // keeps every folder.
        const FolderClaim alone(path, FolderClaim::Kind::Sole);
        if (alone.Held() && alone.StillThere())
            QDir(path).removeRecursively();
    }
}
