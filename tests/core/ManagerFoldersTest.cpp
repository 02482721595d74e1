/*
 * Exercises how Manager names and creates its settings folders, copies shipped defaults into them,
 * picks a help file and hands out temporary names. The tests start a manager, run the steps under
 * test, then compare the paths it reports with what is on disk. In a full start PrepareSettings()
 * comes first and LoadAllSettings() second; narrower tests call CreateSettingsFolders() or
 * ProvisionSettingsFile() directly. The manager lives in GlobalModule::gManager, so a second run
 * inside one test begins with GlobalModule::Shutdown().
 */
#include "CoreFixture.h"

#include <QDateTime>

namespace {

using namespace coretest;

// Names as SettingsPath() takes them. The order carries no meaning, since each file is only
// checked for existence.
const char* const kStores[] = {"app.xml",      "palette.xml",    "tools.xml",  "file.xml",
                               "bookmark.xml", "scriptData.xml", "script.xml", "keyboard.xml"};

TEST_F(CoreTest, FirstRunCreatesTheFoldersAndCopiesEveryDefault)
{
    Manager& m = NewManager();
    const QString config = qrx::test::ConfigHome();
    // The paths are known before anything is prepared, and each folder lies below the one before
    // it.
    EXPECT_EQ(m.AppDataFolder(), config);
    EXPECT_EQ(m.MakerFolder(), config + QStringLiteral("/Talvesk"));
    EXPECT_EQ(m.SettingsFolder(), config + QStringLiteral("/Talvesk/Quorix"));
    EXPECT_EQ(m.UserFolder(), m.SettingsFolder());
    // The flag is a result of the start-up steps, so it reads false here even though nothing has
    // been set up yet.
    EXPECT_FALSE(m.FirstRun());

    ASSERT_TRUE(m.PrepareSettings());
    ASSERT_TRUE(m.LoadAllSettings());
    EXPECT_TRUE(m.FirstRun());
    for (const char* store : kStores)
        EXPECT_TRUE(QFileInfo(SettingsPath(store)).isFile()) << store;
    // The shipped default arrives unchanged.
    EXPECT_EQ(ReadFile(SettingsPath("palette.xml")), ReadFile(programFolder + QStringLiteral("/Setting/palette.xml")));
}

TEST_F(CoreTest, SecondRunOverwritesNothingAndIsNoFirstRun)
{
    {
        // The block ends the life of this reference before Shutdown(), so nothing below can reach
        // the first manager by mistake.
        Manager& first = NewManager();
        ASSERT_TRUE(first.PrepareSettings());
        ASSERT_TRUE(first.LoadAllSettings());
    }
    GlobalModule::Shutdown();
    const QByteArray mine = "<palette><fragment name=\"mine\"/></palette>";
    WriteFile(SettingsPath("palette.xml"), mine);
    // However old the user copy is, it stays.
    QFile f(SettingsPath("palette.xml"));
    // ReadWrite keeps the content; WriteOnly alone would truncate the file and lose the text that
    // the last check looks for.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime);
    f.close();

    Manager& second = NewManager();
    ASSERT_TRUE(second.PrepareSettings());
    ASSERT_TRUE(second.LoadAllSettings());
    EXPECT_FALSE(second.FirstRun());
    EXPECT_EQ(ReadFile(SettingsPath("palette.xml")), mine);
}

TEST_F(CoreTest, ExistingMakerFolderIsNoFirstRunEvenWithoutSettings)
{
    // Only the maker folder is made, not the settings folder below it. The first-run decision
    // therefore rests on the maker folder: the missing settings folder is still created, yet the
    // flag stays false.
    QDir().mkpath(qrx::test::ConfigHome() + QStringLiteral("/Talvesk"));
    Manager& m = NewManager();
    ASSERT_TRUE(m.CreateSettingsFolders());
    EXPECT_FALSE(m.FirstRun());
    EXPECT_TRUE(QFileInfo(m.SettingsFolder()).isDir());
}

TEST_F(CoreTest, NoConfigurationFolderEndsPreparationWithoutFolders)
{
    // Built by hand because the folder source has to be replaced before InitFolders() runs, and a
    // manager from NewManager() already reports its folders.
    GlobalModule::gManager = std::make_unique<Manager>(programFolder);
    Manager& m = *GlobalModule::gManager;
    m.SetAppDataFolderSource([] { return QString(); });
    m.InitFolders();
    // Without a configuration folder the user folder falls back to the program folder, while the
    // other two paths stay empty.
    EXPECT_EQ(m.UserFolder(), programFolder);
    EXPECT_TRUE(m.MakerFolder().isEmpty());
    EXPECT_TRUE(m.SettingsFolder().isEmpty());
    EXPECT_FALSE(m.CreateSettingsFolders());
    EXPECT_FALSE(m.PrepareSettings());
    QString user;
    EXPECT_FALSE(m.ProvisionSettingsFile(QStringLiteral("\\app.xml"), user, false));
    EXPECT_TRUE(m.StatusOk()); // the folders step clears the status
}

TEST_F(CoreTest, UnwritableConfigurationFolderFailsCreationButProvisionStillAnswers)
{
    const QString config = qrx::test::ConfigHome();
    // A file where the maker folder should be.
    WriteFile(config + QStringLiteral("/Talvesk"), "not a folder");
    Manager& m = NewManager();
    // A folder cannot be created under a name that a regular file already holds.
    EXPECT_FALSE(m.CreateSettingsFolders());
    QString user;
    // The call fails but still fills in the path the file would have had, so a caller can name it.
    EXPECT_FALSE(m.ProvisionSettingsFile(QStringLiteral("\\app.xml"), user, false));
    EXPECT_EQ(user, m.SettingsFolder() + QStringLiteral("/app.xml"));
}

TEST_F(CoreTest, ProvisionCases)
{
    Manager& m = NewManager();
    ASSERT_TRUE(m.CreateSettingsFolders());
    const QString defaults = programFolder + QStringLiteral("/Setting/");
    // The default always gets the 2020 time. A user file gets 2001, the same 2020 time or one day
    // after it, so ages do not depend on when the test runs.
    const QDateTime old(QDate(2001, 1, 1), QTime(0, 0));
    const QDateTime later(QDate(2020, 1, 1), QTime(0, 0));
    // ASSERT_TRUE leaves only the lambda, not the test, and needs it to return void. The file is
    // closed when f goes out of scope.
    auto touch = [](const QString& path, const QDateTime& t) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(t, QFileDevice::FileModificationTime);
    };
    const struct
    {
        const char* name;
        bool withDefault;
        bool withUser;
        int userAge; // -1 older than the default, 0 same time, 1 newer
        // Replacement needs this flag and a strictly older user file. In e.xml 2001 is before
        // 2020, so the default is copied; b.xml has the same ages without the flag and stays;
        // f.xml has equal times and stays.
        bool replaceWhenOlder;
        // Tells whether a user file is there afterwards, not whether one was copied: b.xml and
        // d.xml give true without a copy, and c.xml gives false because neither file exists.
        bool expectResult;
        bool expectCopied;
    } cases[] = {
        {"a.xml", true, false, 0, false, true, true},    {"b.xml", true, true, -1, false, true, false},
        {"c.xml", false, false, 0, false, false, false}, {"d.xml", false, true, 0, false, true, false},
        {"e.xml", true, true, -1, true, true, true},     {"f.xml", true, true, 0, true, true, false},
        {"g.xml", true, true, 1, true, true, false},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        const QString def = defaults + name;
        const QString user = m.SettingsFolder() + QLatin1Char('/') + name;
        if (c.withDefault) {
            WriteFile(def, "<default/>");
            touch(def, later);
        }
        if (c.withUser) {
            WriteFile(user, "<user/>");
            touch(user, c.userAge < 0 ? old : (c.userAge == 0 ? later : later.addDays(1)));
        }
        QString out;
        EXPECT_EQ(m.ProvisionSettingsFile(QStringLiteral("\\") + name, out, c.replaceWhenOlder), c.expectResult)
            << c.name;
        // Holds for c.xml too, where the reported file does not exist.
        EXPECT_EQ(out, user) << c.name;
        const QByteArray now = ReadFile(user);
        if (c.expectCopied)
            EXPECT_EQ(now, QByteArray("<default/>")) << c.name;
        else if (c.withUser)
            EXPECT_EQ(now, QByteArray("<user/>")) << c.name;
        else
            EXPECT_FALSE(QFileInfo::exists(user)) << c.name;
    }
}

TEST_F(CoreTest, ReadOnlyDefaultGivesAWritableUserCopy)
{
    const QString def = programFolder + QStringLiteral("/Setting/tools.xml");
    // A plain file copy carries the permissions of its source along, so the user copy needs the
    // owner's write bit added or it could not be saved later.
    QFile::setPermissions(def, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    Manager& m = NewManager();
    QString user;
    ASSERT_TRUE(m.ProvisionSettingsFile(QStringLiteral("\\tools.xml"), user, false));
    EXPECT_TRUE(QFile::permissions(user) & QFile::WriteOwner);
}

TEST_F(CoreTest, HelpFilePathPrefersTheLanguageFileThenTheGeneralOne)
{
    Manager& m = NewManager();
    // This test skips LoadAllSettings(), so it supplies the dictionary that holds UiLoad and
    // UiLang itself.
    GlobalModule::gOptions = std::make_unique<OptionsDictionary>();
    // The load value is a QVariant so that the number 1 and the text "1" can both be tried.
    auto set = [](const QVariant& load, const QString& lang) {
        GlobalModule::gOptions->Set(QStringLiteral("UiLoad"), load);
        GlobalModule::gOptions->Set(QStringLiteral("UiLang"), lang);
    };
    const QString p = programFolder + QLatin1Char('/');
    set(1, QStringLiteral("ja"));
    // Neither file: the resource language's name, although it is missing.
    EXPECT_EQ(m.HelpFilePath(), p + QStringLiteral("Quorixen.chm"));
    // The files appear one at a time, each a better match than the last, so every check shows one
    // step of the preference.
    WriteFile(p + QStringLiteral("Quorix.chm"), "x");
    EXPECT_EQ(m.HelpFilePath(), p + QStringLiteral("Quorix.chm"));
    WriteFile(p + QStringLiteral("QuorixJa.chm"), "x");
    EXPECT_EQ(m.HelpFilePath(), p + QStringLiteral("QuorixJa.chm"));
    set(0, QStringLiteral("ja"));
    // With UiLoad at 0 the language file is passed over although it exists by now.
    EXPECT_EQ(m.HelpFilePath(), p + QStringLiteral("Quorix.chm"));
    set(QStringLiteral("1"), QStringLiteral("JA"));
    EXPECT_EQ(m.HelpFilePath(), p + QStringLiteral("QuorixJa.chm"));
    // A region code is title-cased word by word, as the shipped file is named.
    WriteFile(p + QStringLiteral("QuorixZh-Tw.chm"), "x");
    set(1, QStringLiteral("zh-tw"));
    EXPECT_EQ(m.HelpFilePath(), p + QStringLiteral("QuorixZh-Tw.chm"));
}

TEST_F(CoreTest, TemporaryNames)
{
    Manager& m = NewManager();
    QStringList names = {QStringLiteral("rad0A1B2.tmp"), QStringLiteral("radnodot"), QStringLiteral("rad0A1B2.tmp"),
                         QStringLiteral("radFFFFF.tmp")};
    // The source holds names by reference, so assigning a new list below feeds the same source.
    // takeFirst() needs a non-empty list, so each list must hold enough names for the calls made.
    m.SetTempNameSource([&names] { return names.takeFirst(); });
    const QString dir = TempFolder::Path();
    // The drawn extension is replaced, .tmp by .xml; a drawn name without a dot gets the extension
    // appended; an empty extension leaves the drawn name alone.
    EXPECT_EQ(m.NewTempPath(QStringLiteral("xml")), dir + QStringLiteral("/rad0A1B2.xml"));
    EXPECT_EQ(m.NewTempPath(QStringLiteral("xml")), dir + QStringLiteral("/radnodot.xml"));
    EXPECT_EQ(m.NewTempPath(QString()), dir + QStringLiteral("/rad0A1B2.tmp"));

    // A name that collides with an existing file is drawn again.
    names = {QStringLiteral("radAAAAA.tmp"), QStringLiteral("radBBBBB.tmp")};
    // The collision is on the final name: radAAAAA.tmp is drawn, but it is radAAAAA.htm that
    // exists.
    WriteFile(dir + QStringLiteral("/radAAAAA.htm"), "taken");
    EXPECT_EQ(m.GetUnusedTempPath(QStringLiteral("htm")), dir + QStringLiteral("/radBBBBB.htm"));
    // Neither call registers its name for deletion; GetTempFilePath() does, as the next test
    // shows.
    EXPECT_TRUE(m.TempFiles().isEmpty());
}

TEST_F(CoreTest, RegisteredTemporaryFilesGoWhenTheControllerEnds)
{
    Manager& m = NewManager();
    const QString a = m.GetTempFilePath(QStringLiteral("xml"));
    const QString b = m.GetTempFilePath(QStringLiteral("htm"));
    // Never written, so the clean-up also has to cope with a registered file that does not exist.
    const QString gone = m.GetTempFilePath(QStringLiteral("txt"));
    EXPECT_EQ(m.TempFiles(), (QStringList{a, b, gone}));
    EXPECT_FALSE(QFileInfo::exists(a)); // only the name is made
    WriteFile(a, "a");
    WriteFile(b, "b");
    // Windows refuses to delete a read-only file until that attribute is cleared, so the clean-up
    // must get past it.
    QFile::setPermissions(b, QFile::ReadOwner);
    EXPECT_EQ(QFileInfo(a).absolutePath(), TempFolder::Path());
    // Destroying the manager triggers the deletion. From here on m refers to nothing, and only the
    // copied path strings may be used.
    GlobalModule::gManager.reset();
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(b));
}

} // namespace
