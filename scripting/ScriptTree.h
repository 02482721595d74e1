#pragma once

#include <QString>

class QTreeWidget;
class ScriptPackages;

// The tree of script packages and their jobs that the Script tab and the
// Customize dialog show: one top-level node per package that has jobs, in
// registry order, with its jobs as children sorted by name. A package node
// carries its public id, a job node its job id (Qt::UserRole).
class ScriptTree
{
public:
    static void Fill(QTreeWidget* tree, const ScriptPackages& packages, bool makeVisible);
    // False when nothing or a package node is selected.
    static bool GetSelectedJob(const QTreeWidget* tree, QString& packageId, QString& jobId);
    // The node key of a job: public id, ".", job id.
    static QString JobKey(const QString& packageId, const QString& jobId);
};
