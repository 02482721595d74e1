/*
 * Checks what is written and removed when a session ends. Started() brings a manager through
 * preparation and loading; SaveAllSettings() then writes the stores and returns the paths that
 * failed, and GlobalModule::Shutdown() clears the temporary files. User files that matter to a
 * test are written before Started(), so that loading picks them up.
 */
#include "CoreFixture.h"

namespace {

using namespace coretest;

class ShutdownTest : public CoreTest
{
protected:
    Manager& Started()
    {
        Manager& m = NewManager();
        EXPECT_TRUE(m.PrepareSettings());
        EXPECT_TRUE(m.LoadAllSettings());
        return m;
    }
};

TEST_F(ShutdownTest, WritesEverySettingsFile)
{
    Manager& m = Started();
    const char* const files[] = {"app.xml",    "palette.xml",  "tools.xml", "bookmark.xml",
                                 "script.xml", "keyboard.xml", "file.xml",  "scriptData.xml"};
    // The files exist after start-up, so they are removed first; finding them again proves that
    // the save wrote them.
    for (const char* f : files)
        QFile::remove(SettingsPath(f));
    EXPECT_TRUE(m.SaveAllSettings().isEmpty());
    for (const char* f : files)
        EXPECT_TRUE(QFileInfo(SettingsPath(f)).isFile()) << f;
    // Stores are written back with their content.
    EXPECT_TRUE(FromUtf16File(ReadFile(SettingsPath("tools.xml"))).contains(QStringLiteral("<searches/>")));
    EXPECT_TRUE(ReadFile(SettingsPath("script.xml")).contains("uri://quorixxmleditor/script/1.0"));
}

TEST_F(ShutdownTest, TheToolsLayerLoadsAndSavesItsStoresInTurn)
{
    Manager& m = Started();
    m.SaveAllSettings();
    // The whole log is compared, so a missing, repeated or reordered call fails. Only these three
    // stores appear in it.
    EXPECT_EQ(Loaders().calls, (QStringList{"load palette", "load tools", "load bookmark", "save palette", "save tools",
                                            "save bookmark"}));
}

TEST_F(ShutdownTest, AFileThatCannotBeWrittenDoesNotStopTheOthers)
{
    Manager& m = Started();
    // A folder where a file should be cannot be written over.
    for (const char* f : {"app.xml", "bookmark.xml", "scriptData.xml"}) {
        // The file has to go first, because mkpath() cannot make a folder where a file stands.
        QFile::remove(SettingsPath(f));
        QDir().mkpath(SettingsPath(f));
    }
    // Removed so that its return shows that saving went on after app.xml had failed.
    QFile::remove(SettingsPath("keyboard.xml"));
    const QStringList failed = m.SaveAllSettings();
    // Failures are full paths in the order of saving, and LastSaveFailures() keeps the same list
    // afterwards.
    EXPECT_EQ(failed,
              (QStringList{SettingsPath("app.xml"), SettingsPath("bookmark.xml"), SettingsPath("scriptData.xml")}));
    EXPECT_EQ(m.LastSaveFailures(), failed);
    EXPECT_TRUE(QFileInfo(SettingsPath("keyboard.xml")).isFile());
    EXPECT_TRUE(QFileInfo(SettingsPath("file.xml")).isFile());
}

TEST_F(ShutdownTest, UserDataInStoresSurvivesARun)
{
    const QByteArray palette = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><palette><fragment id=\"f1\" name=\"n\">"
                               "<a b=\"c\">text</a></fragment></palette>";
    WriteFile(SettingsPath("palette.xml"), palette);
    Manager& m = Started();
    ASSERT_TRUE(m.SaveAllSettings().isEmpty());
    const QByteArray after = ReadFile(SettingsPath("palette.xml"));
    // Only the fragment is compared, so the text around it may change, but no white space may be
    // added inside it.
    EXPECT_TRUE(after.contains("<fragment id=\"f1\" name=\"n\"><a b=\"c\">text</a></fragment>")) << after.constData();
}

TEST_F(ShutdownTest, TemporaryFilesAreDeletedAtTheEnd)
{
    Manager& m = Started();
    const QString t = m.GetTempFilePath(QStringLiteral("xml"));
    WriteFile(t, "x");
    // The path is noted while the folder is in use, because the check for its removal comes after
    // Shutdown().
    const QString folder = TempFolder::Path();
    GlobalModule::Shutdown();
    EXPECT_FALSE(QFileInfo::exists(t));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

} // namespace
