/*
 * Asks the user for a folder and maps numeric special-folder identifiers to paths. Browse calls
 * the injected function if one is set, else Qt's own directory dialog, and brings either answer
 * into the same form. The injected function is one for the whole process, so setting it changes
 * every later Browse until it is replaced.
 */
#include "platform/ui/FolderBrowser.h"

#include "platform/shell/ShellPath.h"
#include "platform/ui/CloseDeferral.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

FolderBrowser::Dialog& injectedDialog()
{
    static FolderBrowser::Dialog dialog;
    return dialog;
}

QString realDialog(QWidget* owner, const QString& title, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(owner, title, startFolder,
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}

QString existingOrHome(const QString& path)
{
    // Qt may name a standard folder that does not exist, or none at all; the home folder stands in
    // for both.
    return !path.isEmpty() && QFileInfo(path).isDir() ? path : QDir::homePath();
}

QString standardFolder(QStandardPaths::StandardLocation location)
{
    return existingOrHome(QStandardPaths::writableLocation(location));
}

} // namespace

void FolderBrowser::SetDialog(Dialog dialog)
{
    injectedDialog() = std::move(dialog);
}

bool FolderBrowser::Browse(QWidget* owner, const QString& title, const QString& startFolder, QString& chosen)
{
    // The caller goes on with the answer: no window closes under it meanwhile.
    const CloseDeferral::Hold hold;
    const Dialog& injected = injectedDialog();
    const QString result = injected ? injected(owner, title, startFolder) : realDialog(owner, title, startFolder);
    if (result.isEmpty())
        return false;
    // Reached only with an answer, so a cancel leaves chosen alone; "/data/a/../b/" becomes
    // "/data/b".
    chosen = QDir::cleanPath(QFileInfo(result).absoluteFilePath());
    return true;
}

QString FolderBrowser::SpecialFolderPath(int csidl)
{
    switch (csidl) {
    case 0:  // the desktop
    case 16: // the desktop's folder
        return standardFolder(QStandardPaths::DesktopLocation);
    case 5:
        return standardFolder(QStandardPaths::DocumentsLocation);
    case 13:
        return standardFolder(QStandardPaths::MusicLocation);
    case 14:
        return standardFolder(QStandardPaths::MoviesLocation);
    case 17: // the computer: every drive, here the file-system root
        return QDir::rootPath();
    case 39:
        return standardFolder(QStandardPaths::PicturesLocation);
    case 40:
        return QDir::homePath();
    default:
        // Empty, not the home folder, so that callers can tell an identifier not handled here from
        // a missing folder.
        return QString();
    }
}

QString FolderBrowser::DisplayName(const QString& path)
{
    const QString name = ShellPath::FileName(path);
    return name.isEmpty() ? QDir::rootPath() : name;
}
