#include "core/GlobalModule.h"

#include "core/CommonGeneral.h"
#include "core/MainWindowServices.h"
#include "core/Manager.h"
#include "core/NodeTypeTables.h"
#include "core/ResourceStrings.h"
#include "core/StartupHost.h"
#include "core/TempFolder.h"
#include "core/UiTextNames.h"

#include <QStringList>

#include <exception>

namespace {

// Start-up texts without a number: always English.
const QString kResourceError = QStringLiteral("Initialization error.  Possible cause is insufficient resource.");
const QString kResourceMissing = QStringLiteral("Initialization error. Possible cause is insufficient resource.");

QString ErrorTitle()
{
    return ResourceStrings::LoadResText(UiTextId::Error);
}

} // namespace

bool GlobalModule::CheckWindowsVersion(StartupHost& host, QString& name)
{
    bool isNt = false;
    int code = 0;
    host.GetWindowsVersion(isNt, code, name);
    gIsNt = isNt;
    if (code <= 3) {
        host.MessageBox(ResourceStrings::LoadResText(UiTextId::ThisSoftwareDoesNotRunOn), ErrorTitle());
        return false;
    }
    gIsNt5OrLater = isNt && code != 4;
    return true;
}

bool GlobalModule::CheckBrowserVersion(StartupHost& host)
{
    qint32 major = 0, minor = 0;
    CommonGeneral::ParseIeVersion(host.BrowserVersion(), major, minor);
    if (major > 5 || (major == 5 && minor > 49))
        return true;
    host.MessageBox(ResourceStrings::LoadResText(UiTextId::MicrosoftInternetExplorerOrHigherVersion_430), ErrorTitle());
    return false;
}

bool GlobalModule::HasFreeDiskSpace(StartupHost& host)
{
    if (host.FreeBytes(host.ProgramFolder()) < MinimumFreeBytes)
        return false;
    return host.FreeBytes(host.SystemRootFolder()) >= MinimumFreeBytes;
}

OptionsDictionary& GlobalModule::Options()
{
    if (!gOptions)
        gOptions = std::make_unique<OptionsDictionary>();
    return *gOptions;
}

void GlobalModule::InitNodeTypeTables()
{
    for (int t = 0; t <= NodeTypeTables::Placeholder; ++t) {
        gNodeDivClass[t] = NodeTypeTables::DivClass(t);
        gNodeLabelClass[t] = NodeTypeTables::LabelClass(t);
        gNodeTypeLabel[t] = NodeTypeTables::TypeLabel(t);
    }
    // Row and column 0 stand for no node and stay false.
    for (int parent = 0; parent < 13; ++parent) {
        for (int child = 0; child < 13; ++child) {
            const auto parentType = qrx::xml::DomNodeTypeOf(parent), childType = qrx::xml::DomNodeTypeOf(child);
            gAllowedChild[parent][child] = parentType && childType && NodeTypeTables::Allowed(*parentType, *childType);
        }
    }
}

void GlobalModule::CaptureCommandLine(const QStringList& args)
{
    if (gManager)
        gManager->CaptureCommandLine(args);
}

bool GlobalModule::Main(StartupHost& host)
{
    using C = StartupHost::Creation;

    // Flags of a run start cleared.
    gUiReady = false;
    gSearchRunning = false;
    gHiddenFeatures = false;
    // Common services first: every message below needs them.
    if (!host.CreateCommonGeneral())
        return false;
    // The operating system must be new enough (Linux always is; see gIsNt).
    QString osName;
    if (!CheckWindowsVersion(host, osName))
        return false;
    // The shell object answers for the browser's presence.
    if (host.CreateShellObject() == C::Error) {
        host.MessageBox(ResourceStrings::LoadResText(UiTextId::MicrosoftInternetExplorerOrHigherVersion_432),
                        ErrorTitle());
        return false;
    }
    // The embedded browser must be new enough; the random generator is seeded after it.
    if (!CheckBrowserVersion(host))
        return false;
    host.SeedRandom();
    // One editor per user session.
    if (!host.AcquireSingleInstance()) {
        host.MessageBox(ResourceStrings::LoadResText(UiTextId::NoMoreThanOneWindowOf), ErrorTitle());
        return false;
    }
    // File system, shell and regular expressions: errors before absences, as the messages differ.
    const QString title = ResourceStrings::LoadResText(UiTextId::QuorixXMLEditor);
    const C fs = host.CreateFileSystem();
    if (fs == C::Error) {
        host.MessageBox(QStringLiteral("Error occured in calling the system file Scrrun.dll.\r\n"
                                       "Please check if the file exists, and the file's version is equals to "
                                       "or greater than 5.1.0.5010."),
                        title);
        return false;
    }
    const C shell = host.CreateShellObject();
    if (shell == C::Error) {
        host.MessageBox(QStringLiteral("Error occured in calling the system file Wshom.ocx.\r\n"
                                       "Please check if the file exists, and the file's version is equals to "
                                       "or greater than 5.1.0.4615."),
                        title);
        return false;
    }
    const C re = host.CreateRegExp();
    if (re == C::Error) {
        host.MessageBox(kResourceError, ErrorTitle());
        return false;
    }
    if (fs == C::Missing) {
        host.MessageBox(QStringLiteral("Initialization error. File System Object couldn't be created."), ErrorTitle());
        return false;
    }
    if (shell == C::Missing) {
        host.MessageBox(
            QStringLiteral("Initialization error. Windows Scripting Host Shell object couldn't be created."),
            ErrorTitle());
        return false;
    }
    if (re == C::Missing) {
        host.MessageBox(QStringLiteral("Initialization error. RegExp object couldn't be created."), ErrorTitle());
        return false;
    }
    // Expressions the text trimming uses.
    host.CreateTrimExpressions();
    // The node sorter.
    switch (host.CreateCommonSort()) {
    case C::Ok:
        break;
    case C::Error:
        host.MessageBox(kResourceError, ErrorTitle());
        return false;
    case C::Missing:
        return false;
    }
    // The XML DOM.
    if (!host.CreateDomProbe()) {
        host.MessageBox(QStringLiteral("Please install MS XML."), ErrorTitle());
        return false;
    }
    // The script engine: the host may refuse (tests); otherwise the real engine.
    C script = host.CreateScriptControl();
    if (script == C::Ok)
        script = CreateScriptControl();
    switch (script) {
    case C::Ok:
        break;
    case C::Error:
        host.MessageBox(kResourceError, ErrorTitle());
        return false;
    case C::Missing:
        host.MessageBox(QStringLiteral("Initialization error. ScriptControl object couldn't be created."),
                        ErrorTitle());
        return false;
    }

    // The splash window: from here on every way out closes it (at the end).
    host.ShowSplash();
    bool shown = false;
    [&] {
        try {
            const C shared = host.CreateSharedObjects();
            if (shared == C::Error) {
                host.MessageBox(kResourceError, ErrorTitle());
                return;
            }
            gUrlOrFile = std::make_unique<UrlOrFile>();
            gManagerUtil = std::make_unique<ManagerUtil>();
            gManager = std::make_unique<Manager>(host.ProgramFolder());
            host.ControllerCreated(*gManager);
            if (shared == C::Missing) {
                host.MessageBox(kResourceMissing, ErrorTitle());
                return;
            }
        } catch (...) {
            host.MessageBox(kResourceError, ErrorTitle());
            return;
        }
        try {
            LoadSettingsAndShowMainWindow(host, shown);
        } catch (const std::exception& e) {
            // Whatever else throws is named rather than ending the program
            // without a word.
            host.MessageBox(ResourceStrings::LoadResText(UiTextId::ErrorOccuredDuringStartUp) + QStringLiteral("\n")
                                + QString::fromLocal8Bit(e.what()),
                            ErrorTitle());
        }
    }();
    // Whatever happened above, the splash window goes.
    host.CloseSplash();
    return shown;
}

void GlobalModule::LoadSettingsAndShowMainWindow(StartupHost& host, bool& shown)
{
    // Where settings live.
    gManager->InitFolders();
    // Room on the disk for settings and temporary files.
    if (!HasFreeDiskSpace(host)) {
        host.MessageBox(ResourceStrings::LoadResText(UiTextId::OutOfSpaceOnHardDisk), ErrorTitle());
        return;
    }
    // The settings folders made, and the application settings read.
    if (!gManager->PrepareSettings())
        return;
    // Every other setting read.
    if (!gManager->LoadAllSettings())
        return;
    // The application font, from the options just read.
    gAppFont = QFont();
    CommonGeneral::ApplyApplicationFont(gAppFont);
    // Node-type tables and the command line, then the main window.
    InitNodeTypeTables();
    CaptureCommandLine(host.CommandLineArguments());
    // The files that could not be used are named once, together.
    const QString unusable = gManager->TakeUnusableFileReports();
    if (!unusable.isEmpty())
        host.MessageBox(unusable, gManager->GetUiText(UiTextId::QuorixXMLEditor));
    MainWindowServices* window = host.LoadAndShowMainWindow();
    if (!window)
        return;
    gFrmMain = window;
    gManager->SetMainWindow(window);
    shown = true;
}

StartupHost::Creation GlobalModule::CreateScriptControl()
{
    try {
        gScriptControl = std::make_unique<ScriptHost>();
    } catch (...) {
        return StartupHost::Creation::Error;
    }
    if (!gScriptControl->Ready()) {
        gScriptControl.reset();
        return StartupHost::Creation::Missing;
    }
    return StartupHost::Creation::Ok;
}

void GlobalModule::Shutdown()
{
    // The engine goes before the objects added to it.
    gScriptControl.reset();
    gManager.reset();
    gManagerUtil.reset();
    gUrlOrFile.reset();
    TempFolder::Remove();
    gFrmMain = nullptr;
    gOptions.reset();
    gUiReady = gSearchRunning = gHiddenFeatures = gFileOpenAllowed = false;
    gIsNt = gIsNt5OrLater = false;
    gSortDirection = 1;
}
