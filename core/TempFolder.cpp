#include "core/TempFolder.h"

#include "platform/fs/FolderClaim.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/fs/Fso.h"
#include "platform/fs/Leftovers.h"
#include "platform/fs/OwnNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace {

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
            dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/') + OwnNames::RunFolderTemplate());
            if (!dir->isValid()) {
                dir.reset();
                return QString();
            }
            Claim() = std::make_unique<FolderClaim>(dir->path(), FolderClaim::Kind::Sole);
            // Marked only once held: an editor starting at the same moment
            // takes no unmarked folder for a leftover, and no held one.
            if (Claim()->Busy() || (Claim()->Held() && !Claim()->StillThere())
                || !Leftovers::Mark(Claim()->Fd())) {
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
    // Only folders of our name, the user's own, that carry the mark an editor
    // writes once it holds its folder and that no running editor holds (a
    // file system without holds keeps every folder); a user's own folders
    // there, whatever their names, stay. No age is needed: a folder another
    // editor is just making is not marked yet.
    const FileDescriptor temp(
        ::open(QFile::encodeName(QDir::tempPath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (temp.valid())
        Leftovers::Remove(temp.get(), &OwnNames::IsRunFolder, true, 0, Leftovers::Depth::OwnTree);
}
