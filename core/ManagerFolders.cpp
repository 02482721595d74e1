/*
 * Works out where the per-user settings live, creates those folders, seeds settings files from the
 * shipped defaults and hands out temporary file paths. InitFolders has to run before the settings
 * methods, which build on the folders it fills. PrepareSettings then makes the folders and loads
 * app.xml, and ProvisionSettingsFile puts a user's copy in place before a store is read. Temporary
 * paths are recorded by GetTempFilePath and removed together by DeleteTempFiles.
 */
#include "core/Manager.h"

#include "core/GlobalModule.h"
#include "core/ManagerUtil.h"
#include "core/ResourceStrings.h"
#include "core/TempFolder.h"
#include "core/UiTextNames.h"
#include "platform/fs/Fso.h"
#include "platform/fs/RegularFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <limits>

#include <unistd.h>

namespace {

QString DefaultAppDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

} // namespace

void Manager::InitFolders()
{
    const QString appData = m_appDataSource ? m_appDataSource() : DefaultAppDataFolder();
    m_appDataFolder = appData;
    if (!appData.isEmpty()) {
        m_makerFolder = QDir(appData).filePath(QStringLiteral("Talvesk"));
        m_userFolder = QDir(m_makerFolder).filePath(QStringLiteral("Quorix"));
        m_settingsFolder = m_userFolder;
    } else {
        // With these two paths empty, CreateSettingsFolders returns false and no settings file is
        // copied for the user; m_userFolder still names the program folder.
        m_makerFolder.clear();
        m_settingsFolder.clear();
        m_userFolder = m_programFolder;
    }
    GlobalModule::gSortDirection = 1;
    TempFolder::Path(); // the run's private temporary folder exists from here on
    ClearStatus();
}

bool Manager::CreateSettingsFolders()
{
    if (m_makerFolder.isEmpty() || m_userFolder.isEmpty() || m_settingsFolder.isEmpty())
        return false;
    for (const QString& folder : {m_makerFolder, m_userFolder, m_settingsFolder}) {
        if (QFileInfo(folder).isDir())
            continue;
        const bool isMaker = folder == m_makerFolder;
        // The configuration folder itself may be missing in a fresh account.
        if (!QDir().mkpath(folder))
            return false;
        // Only a missing Talvesk folder marks a first run; if just the Quorix folder inside it is
        // gone, it is made again without setting the flag.
        if (isMaker)
            m_firstRun = true;
    }
    return true;
}

bool Manager::PrepareSettings()
{
    if (!CreateSettingsFolders())
        return false;
    try {
        LoadAppSettings();
    } catch (const qrx::xml::DomError& e) {
        ReportUnusableFile(SettingsFilePath("app.xml"), GetUiText(UiTextId::ItCouldNotBeRead).arg(e.description()));
        NormalizeAppSettings();
    }
    return true;
}

// True means that the user had the file already or that the copy succeeded. A name such as
// \app.xml loses its separator, is looked up in the Setting folder of the program and goes to the
// settings folder. userPath comes back empty when there is no settings folder.
bool Manager::ProvisionSettingsFile(const QString& name, QString& userPath, bool replaceWhenOlder)
{
    const QString relative =
        name.startsWith(QLatin1Char('\\')) || name.startsWith(QLatin1Char('/')) ? name.mid(1) : name;
    const QString defaultPath = QDir(m_programFolder).filePath(QStringLiteral("Setting/") + relative);
    userPath = m_settingsFolder.isEmpty() ? QString() : QDir(m_settingsFolder).filePath(relative);
    CreateSettingsFolders();

    const auto readable = [](const QString& path) {
        const RegularFile::Opened opened = RegularFile::open(path, std::numeric_limits<qint64>::max());
        if (opened.fd >= 0)
            ::close(opened.fd);
        return opened.fd >= 0;
    };
    const bool defaultUsable = readable(defaultPath);
    const bool userExists = !userPath.isEmpty() && QFileInfo(userPath).isFile();

    bool copy = defaultUsable && !userExists && !userPath.isEmpty();
    if (replaceWhenOlder && userExists && defaultUsable) {
        // Only a strictly older file is replaced: a default dated 3 May replaces a copy dated 1
        // May, while equal times leave the user's file alone.
        if (readable(userPath))
            copy = QFileInfo(userPath).lastModified() < QFileInfo(defaultPath).lastModified();
    }
    if (!copy)
        return userExists;
    // QFile::copy does not overwrite, so the old file has to go first.
    if (userExists)
        QFile::remove(userPath);
    if (QFile::copy(defaultPath, userPath)) {
        // The shipped default may be read-only; the user's copy is written at exit.
        QFile::setPermissions(userPath, QFile::permissions(userPath) | QFile::ReadOwner | QFile::WriteOwner);
    }
    return userExists || QFileInfo(userPath).isFile();
}

QString Manager::HelpFilePath() const
{
    QString lang;
    const OptionsDictionary* o = GlobalModule::gOptions.get();
    if (o && o->Boolean(QStringLiteral("UiLoad")))
        lang = ManagerUtil::ToTitleCase(o->Text(QStringLiteral("UiLang")));
    const QDir program(m_programFolder);
    const QString first = program.filePath(QStringLiteral("Quorix") + lang + QStringLiteral(".chm"));
    if (QFileInfo(first).isFile())
        return first;
    const QString second = program.filePath(QStringLiteral("Quorix.chm"));
    if (QFileInfo(second).isFile())
        return second;
    // The last candidate is returned without a check, so the caller may get the path of a file
    // that does not exist.
    return program.filePath(QStringLiteral("Quorix") + ResourceStrings::LoadResText(UiTextId::En)
                            + QStringLiteral(".chm"));
}

QString Manager::NewTempPath(const QString& ext)
{
    QString name = m_tempNameSource ? m_tempNameSource() : Fso::GetTempName();
    if (!ext.isEmpty()) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // The dot stays and what follows it is swapped: abc.tmp with ext xml becomes abc.xml. So
        // ext is given without a dot of its own.
        if (dot >= 0)
            name.truncate(dot + 1);
        else
            name += QLatin1Char('.');
        name += ext;
    }
    return QDir(TempFolder::Path()).filePath(name);
}

QString Manager::GetUnusedTempPath(const QString& ext)
{
    QString path;
    do {
        path = NewTempPath(ext);
    } while (QFileInfo::exists(path));
    return path;
}

QString Manager::GetTempFilePath(const QString& ext)
{
    const QString path = GetUnusedTempPath(ext);
    // Recorded before a file exists there; DeleteTempFiles tolerates a path that was not written.
    m_tempFiles.append(path);
    return path;
}

void Manager::DeleteTempFiles()
{
    for (const QString& path : std::as_const(m_tempFiles)) {
        // With force: a read-only file goes too. Errors are ignored.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
        QFile::remove(path);
    }
    m_tempFiles.clear();
}
