#include "core/TempFolder.h"
#include "TestMain.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/fs/FolderClaim.h"
#include "platform/fs/Leftovers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {

TEST(TempFolder, PrivateFolderUnderTheSystemTempRemovedWithItsContent)
{
    const QString path = TempFolder::Path();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_EQ(QFileInfo(path).absolutePath(), qrx::test::TempRoot()); // TMPDIR is honoured
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(TempFolder::Path(), path);

    QFile f(QDir(path).filePath(QStringLiteral("x.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TempFolder::Remove();
    EXPECT_FALSE(QFileInfo::exists(path));
    const QString again = TempFolder::Path();
    EXPECT_NE(again, path);
    EXPECT_TRUE(QFileInfo(again).isDir());
    TempFolder::Remove();
}

// The folders of editors that were killed go when the next one makes its
// own: only those of our name, the user's own, carrying the mark an editor
// writes once it holds its folder, held by nobody. Those of running editors
// (they hold theirs), one not marked yet (an editor starting at the same
// moment, or a user's folder renamed to our name), a user's own folders and
// files of names like ours ("quorix-backup"), and other users' stay.
TEST(TempFolder, FoldersOfEditorsNoLongerRunningAreRemoved)
{
    const QDir temp(QDir::tempPath());
    const auto mark = [&](const QString& name) {
        const FileDescriptor folder(
            ::open(QFile::encodeName(temp.filePath(name)).constData(), O_RDONLY | O_DIRECTORY));
        EXPECT_TRUE(Leftovers::Mark(folder.get()));
    };
    const auto make = [&](const QString& name) {
        EXPECT_TRUE(temp.mkdir(name));
        mark(name);
        EXPECT_TRUE(temp.mkdir(name + "/inner"));
        QFile f(temp.filePath(name + "/left.xml"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return temp.filePath(name);
    };
    const QString dead = make(QStringLiteral("~quorix~run~Dead01"));
    const QString empty = QStringLiteral("~quorix~run~Empty1");
    EXPECT_TRUE(temp.mkdir(empty));
    mark(empty);
    const QString unmarked = QStringLiteral("~quorix~run~Start1");
    EXPECT_TRUE(temp.mkdir(unmarked));
    EXPECT_TRUE(temp.mkdir(unmarked + "/inner"));
    const QString running = make(QStringLiteral("~quorix~run~Live01"));
    const FolderClaim runningEditor(running, FolderClaim::Kind::Sole);
    ASSERT_TRUE(runningEditor.Held());
    const QStringList users = {make(QStringLiteral("quorix-backup")), make(QStringLiteral("quorix-Dead01")),
                               make(QStringLiteral("~quorix~run~notours"))};
    QFile file(temp.filePath(QStringLiteral("~quorix~run~File01")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(QFile::link(users[0], temp.filePath(QStringLiteral("~quorix~run~Link01"))));
    const bool superuser = ::geteuid() == 0;
    const QString otherUser = make(QStringLiteral("~quorix~run~Other1"));
    if (superuser) {
        ASSERT_EQ(::chown(QFile::encodeName(otherUser).constData(), 4242, 4242), 0);
    }

    const QString own = TempFolder::Path();
    ASSERT_FALSE(own.isEmpty());
    EXPECT_TRUE(QFileInfo(own).fileName().startsWith(QStringLiteral("~quorix~run~"))) << own.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_FALSE(QFileInfo::exists(temp.filePath(empty)));
    EXPECT_TRUE(QFileInfo::exists(temp.filePath(unmarked + "/inner")));
    EXPECT_TRUE(QFileInfo::exists(running + "/left.xml"));
    for (const QString& user : users)
        EXPECT_TRUE(QFileInfo::exists(user + "/left.xml")) << user.toStdString();
    EXPECT_TRUE(QFileInfo(temp.filePath(QStringLiteral("~quorix~run~File01"))).isFile());
    EXPECT_TRUE(QFileInfo(temp.filePath(QStringLiteral("~quorix~run~Link01"))).isSymLink());
    if (superuser) {
        EXPECT_TRUE(QFileInfo::exists(otherUser + "/left.xml"));
    }

    // This editor's own folder is held: another editor's clean-up keeps it.
    TempFolder::RemoveLeftovers();
    EXPECT_TRUE(QFileInfo(own).isDir());
    EXPECT_TRUE(QFileInfo::exists(running + "/left.xml"));
    TempFolder::Remove();
}

} // namespace
