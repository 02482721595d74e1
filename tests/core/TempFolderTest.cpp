#include "core/TempFolder.h"
#include "TestMain.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

} // namespace
