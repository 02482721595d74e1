/*
 * Registers four script entries, fills a tree widget from them and reads the selected job back out
 * of the tree. The same tree is filled twice, so the second pass also shows that old nodes are
 * replaced and not added to. The selection checks use the nodes left by the last fill and so
 * depend on the loop before them.
 */
#include "ScriptFixture.h"

#include "scripting/ScriptTree.h"

#include <QTreeWidget>

using namespace scripttest;

namespace {

QStringList Texts(const QTreeWidgetItem* node)
{
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

} // namespace

TEST_F(ScriptTest, TheTreeListsPackagesWithJobsInRegistryOrderAndJobsByName)
{
    // The jobs stand in the file as beta, Alpha, gamma, so a fill in file order would fail the
    // check on the child texts.
    Write(QStringLiteral("Script/z.xml"), R"(<package publicId="pz" name="Zeta">
<job id="2" name="beta"/><job id="1" name="Alpha"/><job id="3" name="gamma"/></package>)");
    Write(QStringLiteral("Script/none.xml"),
          R"(<package publicId="pn" name="No jobs"><script>var x;</script></package>)");
    Write(QStringLiteral("Script/a.xml"), R"(<package publicId="pa" name="Alpha"><job name="only"/></package>)");
    Write(QStringLiteral("Script/plain.js"), "var y;");
    LoadList(
        QStringLiteral("<script type=\"package\" fileName=\"z.xml\"/><script type=\"package\" fileName=\"none.xml\"/>"
                       "<script fileName=\"plain.js\"/><script type=\"package\" fileName=\"a.xml\"/>"));
    // All four entries are registered, but two declare no job, which leaves 4 - 2 = 2 top nodes.
    ASSERT_EQ(packages->Packages().Count(), 4);

    QTreeWidget tree;
    // Fill has to remove this node, or the count of two is off.
    new QTreeWidgetItem(&tree, {QStringLiteral("stale")});
    for (const bool visible : {false, true}) {
        SCOPED_TRACE(visible ? "made visible" : "collapsed");
        ScriptTree::Fill(&tree, *packages, visible);
        ASSERT_EQ(tree.topLevelItemCount(), 2);
        EXPECT_EQ(tree.topLevelItem(0)->text(0), QStringLiteral("Zeta"));
        EXPECT_EQ(tree.topLevelItem(1)->text(0), QStringLiteral("Alpha"));
        EXPECT_EQ(Texts(tree.topLevelItem(0)),
                  (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
        EXPECT_EQ(tree.topLevelItem(0)->isExpanded(), visible);
    }

    // The marker values show whether a failed lookup writes to its output arguments.
    QString packageId = QStringLiteral("untouched"), jobId = QStringLiteral("untouched");
    EXPECT_FALSE(ScriptTree::GetSelectedJob(&tree, packageId, jobId)) << "nothing selected";
    tree.setCurrentItem(tree.topLevelItem(0));
    EXPECT_FALSE(ScriptTree::GetSelectedJob(&tree, packageId, jobId)) << "a package node";
    EXPECT_EQ(packageId, QStringLiteral("untouched"));
    // Child 1 is beta once the jobs are sorted, hence id 2 below.
    tree.setCurrentItem(tree.topLevelItem(0)->child(1));
    ASSERT_TRUE(ScriptTree::GetSelectedJob(&tree, packageId, jobId));
    EXPECT_EQ(packageId, QStringLiteral("pz"));
    EXPECT_EQ(jobId, QStringLiteral("2"));
    tree.setCurrentItem(tree.topLevelItem(1)->child(0));
    ASSERT_TRUE(ScriptTree::GetSelectedJob(&tree, packageId, jobId));
    EXPECT_EQ(packageId, QStringLiteral("pa"));
    // This job was written without an id, so j1 is one it was given on loading.
    EXPECT_EQ(jobId, QStringLiteral("j1"));
}
