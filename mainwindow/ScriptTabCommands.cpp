#include "mainwindow/ScriptTabCommands.h"

#include "browser/BrowserWindowServices.h"
#include "core/ScriptBrowserWindow.h"
#include "mainwindow/frmMain.h"
#include "scripting/ManagerScripts.h"
#include "scripting/ScriptTree.h"

#include <QPointer>
#include <QTreeWidget>

void ScriptTabCommands::FillScriptTree(QTreeWidget* tree, bool makeVisible)
{
    if (!tree)
        return;
    ManagerScripts* scripts = ManagerScripts::Installed();
    if (!scripts) {
        tree->clear();
        return;
    }
    ScriptTree::Fill(tree, scripts->ScriptPackages(), makeVisible);
}

bool ScriptTabCommands::GetSelectedScriptJob(const QTreeWidget* tree, QString& packageId, QString& jobId)
{
    return ScriptTree::GetSelectedJob(tree, packageId, jobId);
}

void ScriptTabCommands::ScriptExecuteClick(frmMain& window, const QTreeWidget* tree)
{
    QString packageId, jobId;
    if (!GetSelectedScriptJob(tree, packageId, jobId))
        return;
    ManagerScripts* scripts = ManagerScripts::Installed();
    if (!scripts)
        return;
    // The job may close windows or reload the scripts: the registry copies
    // what it needs, and only a guarded pointer to the frame is used after.
    const QPointer<frmMain> frame(&window);
    BrowserWindowServices* browser = nullptr;
    ScriptBrowserWindow* page = nullptr;
    if (window.GetActiveBrowser(browser, ActiveBrowserMode::ActiveChild))
        page = dynamic_cast<ScriptBrowserWindow*>(browser);
    if (page) {
        const bool ok = scripts->ScriptPackages().Run(true, packageId, jobId, ScriptRunMode::Document, page,
                                                      qrx::xml::DomDocument());
        if (frame)
            frame->ReportCommandResult(ok);
        return;
    }
    const bool ok =
        scripts->ScriptPackages().Run(true, packageId, jobId, ScriptRunMode::Exec, nullptr, qrx::xml::DomDocument());
    // On success the status bar keeps what the script left there.
    if (frame && !ok)
        frame->ReportCommandResult(false);
}
