#include "app/EditorStartupHost.h"

#include "app/CompositionRoot.h"
#include "core/CommonGeneral.h"
#include "core/CommonSort.h"
#include "core/Manager.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmSplash.h"
#include "platform/shell/Registry.h"
#include "platform/shell/SystemInfo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMessageBox>

EditorStartupHost::EditorStartupHost() = default;
EditorStartupHost::~EditorStartupHost() = default;

void EditorStartupHost::GetWindowsVersion(bool& isNt, int& code, QString& name)
{
    qint32 versionCode = 0;
    CommonGeneral::GetWindowsVersion(isNt, versionCode, name);
    code = versionCode;
}

QString EditorStartupHost::BrowserVersion()
{
    // The registry stand-in answers with the embedded web engine's version.
    const std::optional<QVariant> value = Registry::RegRead(Registry::BrowserVersionKey);
    return value ? value->toString() : QString();
}

void EditorStartupHost::SeedRandom()
{
    // The process-wide generator the sorter's pivots and the script packages'
    // identifiers draw from (std::rand is used nowhere).
    CommonSort::Randomize(quint32(QDateTime::currentMSecsSinceEpoch()));
}

bool EditorStartupHost::AcquireSingleInstance()
{
    return m_instance.TryAcquire();
}

void EditorStartupHost::ShowSplash()
{
    m_splash = std::make_unique<frmSplash>();
    m_splash->ShowNow();
}

void EditorStartupHost::CloseSplash()
{
    if (m_splash)
        m_splash->close();
    m_splash.reset();
}

StartupHost::Creation EditorStartupHost::CreateSharedObjects()
{
    if (!CompositionRoot::CreateSharedObjects())
        return Creation::Missing;
    // The main window object exists from here on, not yet loaded.
    m_main = std::make_unique<frmMain>();
    CompositionRoot::InstallWindowSeams(*m_main);
    return Creation::Ok;
}

void EditorStartupHost::ControllerCreated(Manager& manager)
{
    CompositionRoot::InstallControllerSeams(manager);
}

QString EditorStartupHost::ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

qint64 EditorStartupHost::FreeBytes(const QString& path)
{
    return SystemInfo::BytesAvailable(path);
}

void EditorStartupHost::MessageBox(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box.exec();
}

QStringList EditorStartupHost::CommandLineArguments()
{
    return QCoreApplication::arguments().mid(1);
}

MainWindowServices* EditorStartupHost::LoadAndShowMainWindow()
{
    if (!m_main)
        return nullptr;
    m_main->LoadHandler();
    m_main->show();
    m_shown = true;
    m_main->CompleteStartup();
    return m_main.get();
}

void EditorStartupHost::ReleaseMainWindow()
{
    // A run that ended without the window closing still writes its settings;
    // a start-up that failed before the window showed writes none.
    if (m_main && m_shown)
        m_main->UnloadHandler();
    CompositionRoot::UninstallWindowSeams();
    m_main.reset();
    m_shown = false;
    CompositionRoot::ReleaseSharedObjects();
}
