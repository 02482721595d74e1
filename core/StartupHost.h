#pragma once

#include <QString>
#include <QStringList>

class MainWindowServices;
class Manager;

// Everything the start-up asks of its surroundings, so that every branch can
// be driven by a test: the platform checks, the creation of the shared
// service objects, message boxes, the splash window and the main window.
// The editor's own implementation lives with its main (app/).
class StartupHost
{
public:
    // Outcome of creating one of the shared objects.
    enum class Creation {
        Ok,
        Error,   // the creation raised an error
        Missing, // no error, but no object either
    };

    virtual ~StartupHost() = default;

    // Step 2: the common service object.
    virtual bool CreateCommonGeneral() { return true; }
    // Step 3: the operating system (NT family flag, version code, name).
    virtual void GetWindowsVersion(bool& isNt, int& code, QString& name) = 0;
    // Step 4, and again at step 7: the shell object.
    virtual Creation CreateShellObject() { return Creation::Ok; }
    // Step 5: the browser version text, as the registry stand-in reports it
    // ("" when it cannot be read).
    virtual QString BrowserVersion() = 0;
    // Step 5: seed the pseudo-random generator from the clock.
    virtual void SeedRandom() { }
    // Step 6: true when this process may run (it holds the single-instance lock).
    virtual bool AcquireSingleInstance() = 0;
    // Steps 7-11: the file system, the general regular expression, the
    // trimming expressions, the sorter, a DOM probe, the script engine.
    virtual Creation CreateFileSystem() { return Creation::Ok; }
    virtual Creation CreateRegExp() { return Creation::Ok; }
    virtual void CreateTrimExpressions() { }
    virtual Creation CreateCommonSort() { return Creation::Ok; }
    // Step 10: a document of the DOM layer is made, given a tree and read back;
    // false when any of that fails.
    virtual bool CreateDomProbe();
    virtual Creation CreateScriptControl() { return Creation::Ok; }

    // Step 12: the splash window, shown and painted at once; closed at the end.
    virtual void ShowSplash() = 0;
    virtual void CloseSplash() = 0;
    // Step 12: the shared objects made before the controller (XML toolkit,
    // XHTML tools, URL resolver, document list, main window object, the
    // utility object). Missing means one of the required ones is absent.
    virtual Creation CreateSharedObjects() { return Creation::Ok; }

    // Step 12: the controller exists; the host wires in what lives above the
    // controller's layer (the entity catalog's loader).
    virtual void ControllerCreated(Manager&) { }

    // The program folder (the folder of the executable).
    virtual QString ProgramFolder() = 0;
    // Step 14: free bytes on the volume that holds a path; negative when unknown.
    virtual qint64 FreeBytes(const QString& path) = 0;
    // The folder that stands for the Windows folder's volume ("/").
    virtual QString SystemRootFolder() { return QStringLiteral("/"); }

    // A message box with one OK button and no owner window.
    virtual void MessageBox(const QString& text, const QString& title) = 0;

    // Step 18: the command-line arguments (without the program), already split.
    virtual QStringList CommandLineArguments() = 0;
    // Step 18: load the main window (its load handler runs), show it and call
    // its CompleteStartup. Null when the window could not be made.
    virtual MainWindowServices* LoadAndShowMainWindow() = 0;
};
