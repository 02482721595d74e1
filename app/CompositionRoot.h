#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Manager;
class frmMain;

// Where the layers meet. A lower layer that must call a window or a later
// layer declares an interface or a hook (a seam); this is the one place that
// installs them all, at the start-up step where each implementation comes to
// exist, and takes them out again at the end of the run. It also makes the
// shared objects of the layers above the controller.
//
// A layer that adds a seam installs it in one of the Install functions below
// and adds a row to RequiredSeams(); the start-up test then fails whenever
// the editor starts with that seam unset.
class CompositionRoot
{
public:
    struct Seam
    {
        QString name;
        std::function<bool()> installed;
    };
    // Every seam the running editor needs.
    static QList<Seam> RequiredSeams();
    // The names of those that are not installed now.
    static QStringList MissingSeams();

    // Step 12: the XML toolkit, the shared XHTML tools and the document list,
    // in this order. False when one of them is missing.
    static bool CreateSharedObjects();
    // Step 12: the main window object exists (not yet loaded).
    static void InstallWindowSeams(frmMain& window);
    // Step 12: the controller exists.
    static void InstallControllerSeams(Manager& manager);

    // At the end of the run: the seams into the main window go before the
    // window does, so that nothing calls a window being destroyed; the shared
    // objects go after it.
    static void UninstallWindowSeams();
    static void ReleaseSharedObjects();
};
