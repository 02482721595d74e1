#include "scripting/ScriptTree.h"

#include "scripting/ScriptPackages.h"

#include <QTreeWidget>

namespace {

// The node's key, as the tree of the form it stands in for keyed its nodes.
constexpr int kKeyRole = Qt::UserRole + 1;

} // namespace

QString ScriptTree::JobKey(const QString& packageId, const QString& jobId)
{
    return packageId + QLatin1Char('.') + jobId;
}

void ScriptTree::Fill(QTreeWidget* tree, const ScriptPackages& packages, bool makeVisible)
{
    if (!tree)
        return;
    tree->clear();
    tree->setSortingEnabled(false);
    for (int i = 0; i < packages.Packages().Count(); ++i) {
        const ScriptPackage& entry = *packages.Packages().ItemAt(i);
        if (entry.Jobs().Count() == 0)
            continue; // plain script files have no jobs
        auto* node = new QTreeWidgetItem(tree, {entry.Name()});
        node->setData(0, Qt::UserRole, entry.PublicId());
        node->setData(0, kKeyRole, entry.PublicId());
        for (int j = 0; j < entry.Jobs().Count(); ++j) {
            const ScriptJob& job = *entry.Jobs().ItemAt(j);
            auto* child = new QTreeWidgetItem(node, {job.Name});
            child->setData(0, Qt::UserRole, job.Id);
            child->setData(0, kKeyRole, JobKey(entry.PublicId(), job.Id));
        }
        // Each package sorts its own jobs by text; packages keep registry order.
        node->sortChildren(0, Qt::AscendingOrder);
        node->setExpanded(makeVisible);
    }
}

bool ScriptTree::GetSelectedJob(const QTreeWidget* tree, QString& packageId, QString& jobId)
{
    if (!tree)
        return false;
    const QTreeWidgetItem* node = tree->currentItem();
    if (!node || !node->isSelected() || !node->parent())
        return false;
    packageId = node->parent()->data(0, Qt::UserRole).toString();
    jobId = node->data(0, Qt::UserRole).toString();
    return true;
}
