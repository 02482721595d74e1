/*
 * Checks choosing a folder and the two lookups beside it, for special folders and display names.
 * The fixture swaps the real dialog for a fake that returns a fixed path and notes what it was
 * given. A test sets the answer, calls Browse, and then compares the result and the notes.
 */
#include "platform/ui/FolderBrowser.h"

#include "platform/ui/CloseDeferral.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

namespace {

struct Call
{
    QWidget* owner = nullptr;
    QString title;
    QString start;
    int count = 0;
    bool closesHeld = false;
};

class FolderBrowserTest : public ::testing::Test
{
protected:
    // Every test answers through this fake; none opens the real dialog.
    void answer(const QString& chosen)
    {
        FolderBrowser::SetDialog([this, chosen](QWidget* owner, const QString& title, const QString& start) {
            m_call.owner = owner;
            m_call.title = title;
            m_call.start = start;
            ++m_call.count;
            // This has to be read while the fake runs, since it tells whether closes are held back
            // during the dialog and not after it.
            m_call.closesHeld = CloseDeferral::Busy();
            return chosen;
        });
    }
    // The fake holds a pointer to this fixture, so it is taken out before the fixture is
    // destroyed.
    void TearDown() override { FolderBrowser::SetDialog({}); }

    Call m_call;
};

TEST_F(FolderBrowserTest, BrowsePassesOwnerTitleAndStartAndAnswersTheChoice)
{
    QWidget owner;
    // The answer is cleaned on its way back: the dot segment removes "a" and the trailing slash
    // goes, which leaves "/tmp/b".
    answer(QStringLiteral("/tmp/a/../b/"));
    QString chosen = QStringLiteral("before");
    ASSERT_TRUE(FolderBrowser::Browse(&owner, QStringLiteral("Pick"), QStringLiteral("/start"), chosen));
    EXPECT_EQ(chosen, QStringLiteral("/tmp/b"));
    EXPECT_EQ(m_call.owner, &owner);
    EXPECT_EQ(m_call.title, QStringLiteral("Pick"));
    EXPECT_EQ(m_call.start, QStringLiteral("/start"));
    EXPECT_EQ(m_call.count, 1);
    EXPECT_TRUE(m_call.closesHeld) << "a window could close under the caller while the dialog waits";
}

TEST_F(FolderBrowserTest, CancellingLeavesTheChoiceAlone)
{
    // An empty answer from the dialog stands for a cancel.
    answer(QString());
    QString chosen = QStringLiteral("before");
    EXPECT_FALSE(FolderBrowser::Browse(nullptr, QString(), QDir::homePath(), chosen));
    EXPECT_EQ(chosen, QStringLiteral("before"));
    EXPECT_EQ(m_call.count, 1);
}

TEST_F(FolderBrowserTest, SpecialFoldersMapToExistingFolders)
{
    // The harness gives every test a fresh home without a desktop folder.
    EXPECT_EQ(FolderBrowser::SpecialFolderPath(0), QDir::homePath());
    EXPECT_EQ(FolderBrowser::SpecialFolderPath(40), QDir::homePath());
    EXPECT_EQ(FolderBrowser::SpecialFolderPath(17), QStringLiteral("/"));
    for (int unknown : {-1, 1, 2, 36, 1000})
        EXPECT_EQ(FolderBrowser::SpecialFolderPath(unknown), QString()) << unknown;

    // Once the desktop folder exists, it is the desktop.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    ASSERT_TRUE(QDir().mkpath(desktop));
    // The same number gave the home folder above, so the answer must follow what exists at the
    // time of the call and not be kept from an earlier one.
    EXPECT_EQ(FolderBrowser::SpecialFolderPath(0), desktop);
    EXPECT_EQ(FolderBrowser::SpecialFolderPath(16), desktop);
}

TEST_F(FolderBrowserTest, DisplayNameIsTheLastComponent)
{
    // The root has no last component and stands for itself; a trailing slash does not count as an
    // empty one.
    const std::pair<const char*, const char*> cases[] = {
        {"/", "/"},
        {"/home/u/Projects", "Projects"},
        {"/home/u/Projects/", "Projects"},
        {"/tmp", "tmp"},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(FolderBrowser::DisplayName(QString::fromUtf8(path)), QString::fromUtf8(name)) << path;
}

} // namespace
