/*
 * Runs the shortcut keys' adapter against a real package registry filled from files on disk. SetUp
 * writes a script list with a plain file and a package, hands the services to ScriptServices and
 * loads the list. The adapter takes no registry when it is built and answers empty once the
 * services are uninstalled, so the services have to be installed before it is asked for entries.
 * The tests compare what the adapter reports with the registry itself and with the alert boxes
 * that the jobs raise.
 */
#include "ScriptFixture.h"

#include "scripting/ManagerScripts.h"
#include "scripting/ShortcutScriptsAdapter.h"

using namespace scripttest;

namespace {

// The registry of a running controller, loaded from a script list with a
// plain file and a package, and the shortcut keys' adapter over it.
class ShortcutScriptsAdapterTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        Write(QStringLiteral("Script/plain.js"), "function plain() { }");
        Write(QStringLiteral("Script/tools.xml"),
              R"(<package publicId="pTools" name="Tools" moduleName="T">
<script><![CDATA[function hello() { qrx.alert("hello"); }]]></script>
<job id="Greet" name="Say hello" onExec="hello"/><job id="other" name="Other" onExec="hello"/>
</package>)");
        auto services = std::make_unique<ManagerScripts>(*GlobalModule::gManager, *host);
        // Fetched before the move below, which leaves services null. The fixture does not own the
        // registry, so the pointer must not be used once the services are uninstalled.
        registry = &services->ScriptPackages();
        ScriptServices::Install(std::move(services));
        registry->SetFilePath(Write(QStringLiteral("script.xml"),
                                    "<scriptSetting xmlns=\"uri://quorixxmleditor/script/1.0\">"
                                    "<script type=\"plain\" module=\"P\" fileName=\"plain.js\"/>"
                                    "<script type=\"package\" fileName=\"tools.xml\"/></scriptSetting>"));
        registry->Load();
    }
    void TearDown() override
    {
        // The services hold on to the controller and the host, so they go before the base class
        // tears those down. A test that has uninstalled them itself comes through here a second
        // time.
        ScriptServices::Uninstall();
        ScriptTest::TearDown();
    }

    ScriptPackages* registry = nullptr;
    ShortcutScriptsAdapter adapter;
};

} // namespace

TEST_F(ShortcutScriptsAdapterTest, ListsTheRegistrysEntriesAndRunsItsJobs)
{
    const QList<ShortcutScripts::Package> listed = adapter.Packages();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].entryType, 0);
    EXPECT_EQ(listed[0].moduleName, QStringLiteral("P"));
    EXPECT_EQ(listed[0].filePath, QDir(scripts).filePath(QStringLiteral("plain.js")));
    EXPECT_EQ(listed[1].publicId, QStringLiteral("pTools"));
    EXPECT_EQ(listed[1].name, QStringLiteral("Tools"));
    EXPECT_EQ(listed[1].entryType, 1);
    ASSERT_EQ(listed[1].jobs.size(), 2);
    EXPECT_EQ(listed[1].jobs[0].id, QStringLiteral("Greet"));
    EXPECT_EQ(listed[1].jobs[0].name, QStringLiteral("Say hello"));

    // Ids in another letter case run the job; an unknown job runs nothing.
    adapter.RunShortcut(QStringLiteral("PTOOLS"), QStringLiteral("greet"));
    adapter.RunShortcut(QStringLiteral("pTools"), QStringLiteral("missing"));
    // One box for two calls: "greet" found the job "Greet" and ran hello, while "missing" raised
    // nothing.
    ASSERT_EQ(window.boxes.size(), 1) << window.boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(window.boxes[0].endsWith(QStringLiteral("|hello")));

    EXPECT_TRUE(adapter.IsFileLoaded(QDir(scripts).filePath(QStringLiteral("tools.xml"))));
    EXPECT_TRUE(adapter.IsModuleLoaded(QStringLiteral("P")));
    EXPECT_FALSE(adapter.IsModuleLoaded(QStringLiteral("Q")));
}

TEST_F(ShortcutScriptsAdapterTest, ChangesToTheFileListGoToTheOneRegistry)
{
    const QString added = Write(QStringLiteral("extra/more.js"), "function more() { }");
    ASSERT_TRUE(adapter.AddScriptFile(added, QStringLiteral("More")));
    EXPECT_TRUE(registry->IsFileLoaded(added));
    EXPECT_TRUE(adapter.Remove(QStringLiteral("pTools")));
    EXPECT_EQ(registry->Package(QStringLiteral("pTools")), nullptr);
    adapter.ReloadScripts();
    // Both counts are read after the reload, so the check does not depend on how many entries it
    // brings back.
    EXPECT_EQ(adapter.Packages().size(), registry->Packages().Count());

    // Without a registry: nothing listed, nothing run, nothing added.
    ScriptServices::Uninstall();
    EXPECT_TRUE(adapter.Packages().isEmpty());
    adapter.RunShortcut(QStringLiteral("pTools"), QStringLiteral("Greet"));
    EXPECT_FALSE(adapter.AddScriptFile(added, QString()));
    EXPECT_FALSE(adapter.IsFileLoaded(added));
}
