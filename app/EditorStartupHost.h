#pragma once

#include "core/StartupHost.h"
#include "platform/automation/SingleInstance.h"
#include "prolog/EntityCatalog.h"

#include <memory>

class frmMain;
class frmSplash;

// The start-up's view of the real system: the platform checks, the lock
// file, message boxes without an owner, the splash and the main window.
class EditorStartupHost : public StartupHost
{
public:
    EditorStartupHost();
    ~EditorStartupHost() override;

    void GetWindowsVersion(bool& isNt, int& code, QString& name) override;
    QString BrowserVersion() override;
    void SeedRandom() override;
    bool AcquireSingleInstance() override;
    // Step 11, the script engine, comes with the script host.
    void ShowSplash() override;
    void CloseSplash() override;
    Creation CreateSharedObjects() override;
    void ControllerCreated(Manager& manager) override;
    QString ProgramFolder() override;
    qint64 FreeBytes(const QString& path) override;
    void MessageBox(const QString& text, const QString& title) override;
    QStringList CommandLineArguments() override;
    MainWindowServices* LoadAndShowMainWindow() override;

    frmMain* MainWindow() const { return m_main.get(); }
    const qrx::prolog::EntityCatalog& EntityCatalog() const { return qrx::prolog::EntityCatalog::Shared(); }
    // At the end of the run, also one whose start-up failed: the window that
    // was shown stores its state and every settings file, then the seams and
    // the window go, then the shared objects.
    void ReleaseMainWindow();

private:
    qrx::automation::SingleInstance m_instance;
    std::unique_ptr<frmSplash> m_splash;
    std::unique_ptr<frmMain> m_main;
    bool m_shown = false;
};
