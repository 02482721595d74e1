// The editor's start-up against the settings folder as users leave it: the
// interface language switched on, and files it cannot use.
#include "app/EditorStartupHost.h"
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "core/ResourceStrings.h"
#include "mainwindow/frmMain.h"
#include "platform/htmlview/EngineSetup.h"
#include "scripting/ShortcutKeyDispatch.h"
#include "scripting/ShortcutScripts.h"
#include "RecordingStartupHost.h"
#include "TestMain.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const qrx::test::BeforeApplication engine(&qrx::html::EngineSetup::beforeApplication);

using TestHost = RecordingStartupHost;

QString SettingsPath(const QString& name)
{
    return qrx::test::ConfigHome() + QStringLiteral("/Talvesk/Quorix/") + name;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QByteArray AppXmlWithLanguage(const QString& lang)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><appSetting><object name=\"Options\">"
                          "<param name=\"UiLoad\" value=\"1\"/><param name=\"UiLang\" value=\"%1\"/>"
                          "</object></appSetting>")
        .arg(lang)
        .toUtf8();
}

// The shipped key package is in the registry with its jobs.
void ExpectShippedPackagesLoaded()
{
    auto* keys = dynamic_cast<ShortcutKeyDispatch*>(GlobalModule::gManager->ShortcutKeys());
    ASSERT_TRUE(keys && keys->Scripts());
    const QList<ShortcutScripts::Package> packages = keys->Scripts()->Packages();
    const ShortcutScripts::Package* standard = ShortcutScripts::FindPackage(packages, QStringLiteral("pStandardKeys"));
    ASSERT_NE(standard, nullptr);
    EXPECT_NE(ShortcutScripts::FindJob(*standard, QStringLiteral("delete")), nullptr);
    EXPECT_NE(ShortcutScripts::FindJob(*standard, QStringLiteral("new")), nullptr);
}

// ---- the interface language switched on

struct LanguageRow
{
    const char* lang;
    // The text of "Error" the shipped ui.xml gives that language; null: none,
    // the built-in text stays.
    const char* error;
};

class StartupLanguage : public ::testing::TestWithParam<LanguageRow>
{
};

// Every empty element of the shipped packages (a job without a child) is
// asked for its localised attributes while the option is on: the editor
// starts, with every package, in the chosen language, and the option is
// still on for the next start.
TEST_P(StartupLanguage, TheEditorStartsInTheChosenLanguage)
{
    const LanguageRow& row = GetParam();
    ASSERT_FALSE(QFileInfo::exists(SettingsPath(QStringLiteral("script.xml")))) << "not a fresh settings folder";
    WriteFile(SettingsPath(QStringLiteral("app.xml")), AppXmlWithLanguage(QString::fromLatin1(row.lang)));

    TestHost host;
    ASSERT_TRUE(GlobalModule::Main(host)) << host.messages.join(u'\n').toStdString();
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join(u'\n').toStdString();
    ASSERT_NE(host.MainWindow(), nullptr);
    EXPECT_TRUE(host.MainWindow()->isVisible());
    Manager& m = *GlobalModule::gManager;
    EXPECT_TRUE(m.UiLoad());
    EXPECT_EQ(m.UiLang(), QString::fromLatin1(row.lang));
    EXPECT_EQ(m.GetUiText(UiTextId::Error),
              row.error ? QString::fromUtf8(row.error) : ResourceStrings::LoadResText(UiTextId::Error));
    ExpectShippedPackagesLoaded();

    host.ReleaseMainWindow();
    GlobalModule::Shutdown();
    const QString saved = QString::fromUtf16(
        reinterpret_cast<const char16_t*>(ReadFile(SettingsPath(QStringLiteral("app.xml"))).mid(2).constData()));
    EXPECT_TRUE(saved.contains(QStringLiteral("<param name=\"UiLoad\" value=\"1\"/>"))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("<param name=\"UiLang\" value=\"%1\"/>").arg(row.lang)))
        << saved.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryShippedLanguage, StartupLanguage,
                         ::testing::Values(LanguageRow{"en", nullptr}, LanguageRow{"de", "Fehler"},
                                           LanguageRow{"ja", "エラー"}, LanguageRow{"es", nullptr},
                                           LanguageRow{"ko", nullptr}, LanguageRow{"zh", nullptr}),
                         [](const ::testing::TestParamInfo<LanguageRow>& p) { return std::string(p.param.lang); });

// ---- files the editor cannot use

struct UnusableRow
{
    const char* name;          // the case
    const char* file;          // under the settings folder, or "user/" for a package of the user's
    const char* content;       // what the file holds
    const char* reason;        // a part of what the message says of it
    bool leftAsItIs;           // a settings file that is not written back at the end
    bool listUnusable = false; // the script list itself cannot be used
};

// A script list that names the shipped key package and the user's package
// p.xml in the folder given.
const char* const kListWithUserPackage = "<scriptSetting xmlns=\"uri://quorixxmleditor/script/1.0\">"
                                         "<script type=\"package\" folder=\"\" fileName=\"StandardKeys.xml\"/>"
                                         "<script type=\"package\" folder=\"%1\" fileName=\"p.xml\"/>"
                                         "</scriptSetting>";

class StartupUnusableFile : public ::testing::TestWithParam<UnusableRow>
{
};

// The file is named in one message before the window shows, with why; the
// editor starts with what it could read (the shipped packages among it), and
// a settings file it could not use is still as the user left it after the
// run has written its settings.
TEST_P(StartupUnusableFile, IsNamedAndTheEditorStarts)
{
    const UnusableRow& row = GetParam();
    const QString file = QString::fromLatin1(row.file);
    const QString path = SettingsPath(file);
    if (file.startsWith(QLatin1String("user/")))
        WriteFile(SettingsPath(QStringLiteral("script.xml")),
                  QString::fromLatin1(kListWithUserPackage).arg(QFileInfo(path).path()).toUtf8());
    WriteFile(path, row.content);

    TestHost host;
    ASSERT_TRUE(GlobalModule::Main(host)) << host.messages.join(u'\n').toStdString();
    ASSERT_NE(host.MainWindow(), nullptr);
    EXPECT_TRUE(host.MainWindow()->isVisible());
    ASSERT_EQ(host.messages.size(), 1) << host.messages.join(u'\n').toStdString();
    const QString message = host.messages.first();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(path) + QStringLiteral(": "))) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(row.reason))) << message.toStdString();
    // Without its list no package is read; with it, the shipped ones are.
    if (!row.listUnusable) {
        ExpectShippedPackagesLoaded();
    }

    host.ReleaseMainWindow();
    GlobalModule::Shutdown();
    if (row.leftAsItIs) {
        EXPECT_EQ(ReadFile(path), QByteArray(row.content));
    }
    // Every other settings file is written as usual.
    EXPECT_TRUE(QFileInfo::exists(SettingsPath(QStringLiteral("keyboard.xml"))));
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartupUnusableFile,
    ::testing::Values(
        // not XML
        UnusableRow{"AppNotXml", "app.xml", "<appSetting><object name=\"Options\">", "it is not XML (line ", true},
        UnusableRow{"PaletteEmpty", "palette.xml", "", "it is not XML", true},
        UnusableRow{"ToolsNotXml", "tools.xml", "<tools><searches>", "it is not XML (line ", true},
        UnusableRow{"BookmarksNotXml", "bookmark.xml", "bookmarks", "it is not XML (line ", true},
        UnusableRow{"FileExtensionsNotXml", "file.xml", "<fileSetting", "it is not XML (line ", true},
        UnusableRow{"VariablesNotXml", "scriptData.xml", "<scriptData><namespace>", "it is not XML (line ", true},
        UnusableRow{"ScriptListNotXml", "script.xml", "<scriptSetting><script", "it is not XML (line ", true, true},
        UnusableRow{"KeysNotXml", "keyboard.xml", "<keyboard><shortcutkey", "it is not XML (line ", true},
        UnusableRow{"PackageNotXml", "user/p.xml", "<package><job></package>", "it is not XML (line ", false},
        // the wrong root element
        UnusableRow{"AppWrongRoot", "app.xml", "<settings><object name=\"Options\"/></settings>",
                    "its root element is settings, not appSetting", true},
        UnusableRow{"PaletteWrongRoot", "palette.xml", "<pallete/>", "its root element is pallete, not palette", true},
        UnusableRow{"ToolsWrongRoot", "tools.xml", "<palette/>", "its root element is palette, not tools", true},
        UnusableRow{"BookmarksWrongRoot", "bookmark.xml", "<bookmark/>", "its root element is bookmark, not bookmarks",
                    true},
        UnusableRow{"FileExtensionsWrongRoot", "file.xml", "<fileSettings/>",
                    "its root element is fileSettings, not fileSetting", true},
        UnusableRow{"VariablesWrongRoot", "scriptData.xml", "<scriptdata/>",
                    "its root element is scriptdata, not scriptData", true},
        UnusableRow{"ScriptListWrongRoot", "script.xml", "<scripts/>", "its root element is scripts, not scriptSetting",
                    true, true},
        UnusableRow{"KeysWrongRoot", "keyboard.xml", "<keys/>", "its root element is keys, not keyboard", true},
        UnusableRow{"PackageWrongRoot", "user/p.xml", "<packages><job id=\"j\"/></packages>",
                    "its root element is packages, not package", false},
        // an empty element where the reader needs content
        UnusableRow{"PackageJobWithEmptyScript", "user/p.xml",
                    "<package publicId=\"pUser\" moduleName=\"m\"><job id=\"j\" onExec=\"f\"><script/></job></package>",
                    "the job j has an empty script (no code at the start of its script element) and is left out", true},
        // a missing attribute
        UnusableRow{"ScriptListEntryWithoutFileName", "script.xml",
                    "<scriptSetting xmlns=\"uri://quorixxmleditor/script/1.0\">"
                    "<script type=\"package\" folder=\"\" fileName=\"StandardKeys.xml\"/><script type=\"package\"/>"
                    "</scriptSetting>",
                    "an entry without a file name is left out", false}),
    [](const ::testing::TestParamInfo<UnusableRow>& p) { return std::string(p.param.name); });

} // namespace
