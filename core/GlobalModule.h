#pragma once

#include "core/Manager.h"
#include "core/ManagerUtil.h"
#include "core/OptionsDictionary.h"
#include "core/StartupHost.h"
#include "core/UrlOrFile.h"
#include "platform/script/ScriptHost.h"

#include <QFont>
#include <QString>

#include <array>
#include <memory>

class MainWindowServices;

// The objects and flags made once at start-up and alive until the process
// ends, and the start-up itself.
class GlobalModule
{
public:
    // Flags: the user interface is ready, a search runs, hidden features are
    // shown, automation may open files.
    static inline bool gUiReady = false;
    static inline bool gSearchRunning = false;
    static inline bool gHiddenFeatures = false;
    static inline bool gFileOpenAllowed = false;
    // Operating-system family flags from the version check. Linux reports itself as the newest
    // family, so both are true here; the font code still reads gIsNt5OrLater to choose between
    // the older and newer default fonts, and the tests drive the older path.
    static inline bool gIsNt = false;
    static inline bool gIsNt5OrLater = false;
    // Key mode of the node sorter (2 numeric, else text) and its direction
    // factor (1 ascending, -1 descending).
    static inline int gSortMode = 0;
    static inline int gSortDirection = 1;
    // The options, filled from app.xml.
    static inline std::unique_ptr<OptionsDictionary> gOptions;
    // The options, made empty when nothing has filled them yet.
    static OptionsDictionary& Options();
    // The application font, applied to every form.
    static inline QFont gAppFont;
    // The node-type tables the document view and the insertion rules read,
    // filled by InitNodeTypeTables during start-up: per node type 0 to 13 (13 the
    // placeholder of nodes not shown) the CSS class of the node's DIV, of its
    // label SPAN and the label; per parent and child type 0 to 12 whether the
    // child may be inserted.
    static inline std::array<QString, 14> gNodeDivClass;
    static inline std::array<QString, 14> gNodeLabelClass;
    static inline std::array<QString, 14> gNodeTypeLabel;
    static inline std::array<std::array<bool, 13>, 13> gAllowedChild{};
    static void InitNodeTypeTables();

    // The script engine, made at start-up before the splash window.
    static inline std::unique_ptr<ScriptHost> gScriptControl;
    static StartupHost::Creation CreateScriptControl();

    // The shared URL resolver and the shared utility object, made at start-up
    // just before the controller.
    static inline std::unique_ptr<UrlOrFile> gUrlOrFile;
    static inline std::unique_ptr<ManagerUtil> gManagerUtil;
    // The controller and the main window.
    static inline std::unique_ptr<Manager> gManager;
    static inline MainWindowServices* gFrmMain = nullptr;

    // Least free bytes the program's volume and the system volume must have.
    static constexpr qint64 MinimumFreeBytes = 10'000'000;

    // The start-up. True with the main window shown (the caller then runs the
    // event loop); false when the program is to end. Every failure shows at
    // most one message box and closes the splash window once it is shown.
    static bool Main(StartupHost& host);

    // The checks of the start-up, each true when passed.
    static bool CheckWindowsVersion(StartupHost& host, QString& name);
    static bool CheckBrowserVersion(StartupHost& host);
    static bool HasFreeDiskSpace(StartupHost& host);

    static void CaptureCommandLine(const QStringList& args);

    // At process end: the controller goes (deleting its temporary files), then
    // the private temporary folder; the flags are cleared for a next run in
    // the same process (tests).
    static void Shutdown();

private:
    // Steps after the controller exists: the settings, then the main window;
    // shown is set once the window shows.
    static void LoadSettingsAndShowMainWindow(StartupHost& host, bool& shown);
};
