#include "core/TempFolder.h"

#include "platform/fs/Fso.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

std::unique_ptr<QTemporaryDir>& Holder()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

bool g_cleanupHooked = false;

} // namespace

QString TempFolder::Path()
{
    auto& dir = Holder();
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quorix-XXXXXX"));
        if (!dir->isValid()) {
            dir.reset();
            return QString();
        }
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
}
