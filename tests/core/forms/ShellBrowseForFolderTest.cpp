/*
 * Runs ShellBrowseForFolder against a scripted dialog, so no window opens. answers() queues the
 * folders to return and installs a callback through FolderBrowser::SetDialog; the callback records
 * the owner, title and start folder of each call for the checks that follow.
 */
#include "core/forms/ShellBrowseForFolder.h"

#include "platform/ui/FolderBrowser.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

class ShellBrowseForFolderTest : public ::testing::Test
{
protected:
    // Answers the next dialogs with these folders in turn ("" cancels).
    void answers(QStringList folders)
    {
        m_answers = std::move(folders);
        FolderBrowser::SetDialog([this](QWidget* owner, const QString& title, const QString& start) {
            m_owner = owner;
            m_title = title;
            m_start = start;
            ++m_shown;
            // Once the queue is empty, every further dialog counts as cancelled.
            return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
        });
    }
    // The installed callback captures this fixture, so it must be removed before the fixture is
    // destroyed.
    void TearDown() override { FolderBrowser::SetDialog({}); }

    QStringList m_answers;
    QWidget* m_owner = nullptr;
    QString m_title;
    QString m_start;
    int m_shown = 0;
};

TEST_F(ShellBrowseForFolderTest, ChoosingAFolderGivesItsPathAndDisplayName)
{
    answers({QStringLiteral("/"), QDir::homePath()});
    ShellBrowseForFolder b;
    // An arbitrary address that is only passed along and compared, never dereferenced.
    b.hwnd(reinterpret_cast<QWidget*>(0x1));
    b.SetTitle(QStringLiteral("Select a folder to be added to the folder list."));
    ASSERT_TRUE(b.Show());
    EXPECT_EQ(b.FolderPath(), QStringLiteral("/"));
    // The root has no last component to show, so its path serves as the display name.
    EXPECT_EQ(b.DisplayName(), QStringLiteral("/"));
    EXPECT_EQ(m_owner, reinterpret_cast<QWidget*>(0x1));
    EXPECT_EQ(m_title, QStringLiteral("Select a folder to be added to the folder list."));

    ASSERT_TRUE(b.Show());
    EXPECT_EQ(b.FolderPath(), QDir::homePath());
    EXPECT_EQ(b.DisplayName(), QDir(QDir::homePath()).dirName());
}

TEST_F(ShellBrowseForFolderTest, CancellingKeepsThePreviousResults)
{
    answers({QStringLiteral("/tmp"), QString()});
    ShellBrowseForFolder b;
    ASSERT_TRUE(b.Show());
    EXPECT_FALSE(b.Show());
    EXPECT_EQ(b.FolderPath(), QStringLiteral("/tmp"));
    EXPECT_EQ(b.DisplayName(), QStringLiteral("tmp"));
    EXPECT_EQ(m_shown, 2);

    ShellBrowseForFolder fresh;
    // The queue is used up, so this is a cancel with no earlier result to keep, and the path stays
    // empty.
    EXPECT_FALSE(fresh.Show());
    EXPECT_EQ(fresh.FolderPath(), QString());
}

TEST_F(ShellBrowseForFolderTest, TheRootFolderChoosesWhereTheDialogStarts)
{
    answers({QString(), QString(), QString()});
    ShellBrowseForFolder b;
    b.Show();
    EXPECT_EQ(m_start, FolderBrowser::SpecialFolderPath(0));
    b.SetRootFolder(17);
    b.Show();
    EXPECT_EQ(m_start, QStringLiteral("/"));
    // An identifier the shell does not know still shows the dialog, at the desktop.
    b.SetRootFolder(4711);
    b.Show();
    EXPECT_EQ(m_start, FolderBrowser::SpecialFolderPath(0));
    EXPECT_EQ(m_shown, 3);
}

} // namespace
