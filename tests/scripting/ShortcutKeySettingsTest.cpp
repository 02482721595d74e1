#include "scripting/ShortcutKeyDispatch.h"

#include "tests/core/CoreFixture.h"

#include "QtPrinters.h"
#include "RecordingShortcutScripts.h"

#include <QFile>
#include <QStringDecoder>

namespace {

using namespace coretest;

// keyboard.xml through the controller: read at start-up after the script
// list, written back from the table when all settings are saved.
class ShortcutKeySettings : public CoreTest
{
protected:
    RecordingShortcutScripts scripts;
    std::unique_ptr<ShortcutKeyDispatch> dispatch;
    ShortcutKeyDispatch* keys = nullptr;

    void TearDown() override
    {
        if (GlobalModule::gManager)
            GlobalModule::gManager->SetShortcutKeyDispatcher(nullptr);
        CoreTest::TearDown();
    }

    Manager& Start()
    {
        Manager& m = NewManager();
        dispatch = std::make_unique<ShortcutKeyDispatch>(&scripts);
        keys = dispatch.get();
        m.SetShortcutKeyDispatcher(keys);
        EXPECT_TRUE(m.PrepareSettings());
        EXPECT_TRUE(m.LoadAllSettings());
        return m;
    }
    QString Saved() const
    {
        QFile file(SettingsPath("keyboard.xml"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QStringDecoder decode(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
        return decode(bytes);
    }
};

// Every binding of the file survives a start and a save, those of packages
// that are not loaded and those of unknown window kinds among them; an
// unparsable key drops its binding alone.
TEST_F(ShortcutKeySettings, BindingsSurviveAStartAndASave)
{
    WriteFile(programFolder + QStringLiteral("/Setting/keyboard.xml"),
              "<keyboard><shortcutkey window='d' key='2,75,2,67' package='pA' job='j1'/>"
              "<shortcutkey window='g' key='0,113' package='pGone' job='j9'/>"
              "<shortcutkey window='g' key='2;75' package='pA' job='bad'/>"
              "<shortcutkey window='w' key='4,65' package='pA' job='j2'/></keyboard>");
    Manager& m = Start();
    EXPECT_EQ(keys->ShortcutKeyTable().Count(), 4) << "three bindings and one prefix";
    EXPECT_EQ(m.DispatchShortcutKey(113, false, false, false), 2);
    EXPECT_EQ(scripts.calls, QStringList{"run pGone.j9"});

    EXPECT_TRUE(m.SaveAllSettings().isEmpty());
    const QString saved = Saved();
    EXPECT_TRUE(saved.contains(QStringLiteral("key=\"2,75,2,67\" NonTerminal=\"0\" package=\"pA\" job=\"j1\"")))
        << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("package=\"pGone\" job=\"j9\""))) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("window=\"w\""))) << saved.toStdString();
    EXPECT_FALSE(saved.contains(QStringLiteral("bad"))) << saved.toStdString();
    EXPECT_FALSE(saved.contains(QStringLiteral("window=\"d\" key=\"2,75\""))) << "no prefix entry";
}

// A keyboard.xml that cannot be written is in the list of failures the main
// window reports; the bindings stay in memory.
TEST_F(ShortcutKeySettings, AFailedSaveIsReported)
{
    Manager& m = Start();
    ASSERT_TRUE(QFile::remove(SettingsPath("keyboard.xml")));
    ASSERT_TRUE(QDir().mkpath(SettingsPath("keyboard.xml")));
    const QStringList failed = m.SaveAllSettings();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].endsWith(QStringLiteral("keyboard.xml")));
    EXPECT_GT(keys->ShortcutKeyTable().Count(), 0) << "the shipped defaults";
}

// The shipped defaults bind the file and window commands in every window,
// the empty frame too, and the editing keys in document views, to jobs of the
// shipped package.
TEST_F(ShortcutKeySettings, ShippedDefaults)
{
    Start();
    const struct
    {
        const char* id;
        const char* job;
    } bindings[] = {{"g^N", "new"},      {"g^O", "open"},    {"g^S", "save"},       {"g^W", "close"},
                    {"d^Z", "undo"},     {"d^Y", "redo"},    {"dDelete", "delete"}, {"dF2", "edit"},
                    {"dReturn", "edit"}, {"dDown", "next"},  {"dUp", "previous"},   {"dLeft", "parent"},
                    {"dRight", "child"}, {"dHome", "first"}, {"dEnd", "last"}};
    for (const auto& b : bindings) {
        const auto entry = keys->ShortcutKeyTable().Find(QLatin1String(b.id));
        ASSERT_TRUE(entry) << b.id;
        EXPECT_EQ(entry->PackageId(), QStringLiteral("pStandardKeys")) << b.id;
        EXPECT_EQ(entry->JobId(), QLatin1String(b.job)) << b.id;
    }
}

} // namespace
