#pragma once

#include <QString>

class QTreeWidget;
class frmMain;

// The Script tab of the task pane: the tree of script packages with their
// jobs and its Execute button (a double-click on a job does the same).
class ScriptTabCommands
{
public:
    // The packages of the script registry with their jobs; nothing without one.
    static void FillScriptTree(QTreeWidget* tree, bool makeVisible);
    // False when nothing or a package node is selected.
    static bool GetSelectedScriptJob(const QTreeWidget* tree, QString& packageId, QString& jobId);
    // Runs the selected job: with the page of the active web-browser window
    // (its document procedure), else its exec procedure without arguments.
    // A failure is reported on the status bar.
    static void ScriptExecuteClick(frmMain& window, const QTreeWidget* tree);
};
