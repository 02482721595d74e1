#include "app/CompositionRoot.h"
#include "app/EditorStartupHost.h"
#include "browser/xhtml/XhtmlGlobals.h"
#include "browser/xhtml/XhtmlTools.h"
#include "core/GlobalModule.h"
#include "document/DocumentGlobals.h"
#include "document/ManagerEdits.h"
#include "mainwindow/frmMain.h"
#include "scripting/Application.h"
#include "scripting/ShortcutKeyDispatch.h"
#include "scripting/ShortcutScripts.h"
#include "platform/htmlview/EngineSetup.h"
#include "RecordingStartupHost.h"
#include "TestMain.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

namespace {

// The web engine wants its set-up before the application object, as the editor's main does it.
const qrx::test::BeforeApplication engine(&qrx::html::EngineSetup::beforeApplication);

using TestHost = RecordingStartupHost;

} // namespace

// Every seam a lower layer calls through is installed by the time the editor's
// window shows. A layer that adds a seam adds its row to
// CompositionRoot::RequiredSeams, and this test then guards it.
TEST(EditorStartup, EverySeamTheEditorNeedsIsInstalled)
{
    // Before the start-up none is, so each row can fail.
    for (const CompositionRoot::Seam& seam : CompositionRoot::RequiredSeams())
        EXPECT_FALSE(seam.installed()) << seam.name.toStdString();

    TestHost host;
    ASSERT_TRUE(GlobalModule::Main(host)) << host.messages.join(u'\n').toStdString();
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join(u'\n').toStdString();
    EXPECT_EQ(CompositionRoot::MissingSeams(), QStringList());
    EXPECT_EQ(DocumentGlobals::gFrmMain, host.MainWindow());

    // The shared toolkit and document list were made by the start-up itself,
    // not on their first use.
    EXPECT_NE(DocumentGlobals::gXmlTools, nullptr);
    EXPECT_NE(XhtmlGlobals::gXhtmlTools, nullptr);
    EXPECT_EQ(DocumentGlobals::gHtmlWriter, XhtmlGlobals::gXhtmlTools.get());
    EXPECT_NE(DocumentGlobals::gDocuments, nullptr);

    // The shipped script list is in the registry before the shortcut keys
    // need it, and the keys and the automation object reach that registry.
    auto* keys = dynamic_cast<ShortcutKeyDispatch*>(GlobalModule::gManager->ShortcutKeys());
    ASSERT_TRUE(keys && keys->Scripts());
    const QList<ShortcutScripts::Package> packages = keys->Scripts()->Packages();
    const ShortcutScripts::Package* standard = ShortcutScripts::FindPackage(packages, QStringLiteral("pStandardKeys"));
    ASSERT_NE(standard, nullptr);
    EXPECT_NE(ShortcutScripts::FindJob(*standard, QStringLiteral("delete")), nullptr);
    auto* automation = qobject_cast<Application*>(GlobalModule::gManager->AutomationObject());
    ASSERT_NE(automation, nullptr);
    EXPECT_EQ(QFileInfo(automation->QScriptPackage(QStringLiteral("pstandardkeys"), 1)).fileName(),
              QStringLiteral("StandardKeys.xml"));
    automation->WriteVarString(QStringLiteral("startup"), QStringLiteral("v"), QStringLiteral("kept"));
    EXPECT_EQ(automation->ReadVarString(QStringLiteral("startup"), QStringLiteral("v")), QStringLiteral("kept"));

    // Nothing below the windows keeps pointing at the window once it is gone.
    host.ReleaseMainWindow();
    EXPECT_EQ(host.MainWindow(), nullptr);
    EXPECT_EQ(DocumentGlobals::gFrmMain, nullptr);
    EXPECT_EQ(GlobalModule::gFrmMain, nullptr);
    EXPECT_FALSE(ManagerEdits::OpenFile);
    EXPECT_EQ(GlobalModule::gManager->MainWindow(), nullptr);
    EXPECT_EQ(DocumentGlobals::gXmlTools, nullptr);
    EXPECT_EQ(XhtmlGlobals::gXhtmlTools, nullptr);
    EXPECT_EQ(DocumentGlobals::gHtmlWriter, nullptr);
    EXPECT_FALSE(XhtmlFilter::HasFactory());
    GlobalModule::Shutdown();
}

// A start-up that fails after the main window object exists leaves no seam
// pointing at it and writes no settings for a window that never showed.
TEST(EditorStartup, AFailedStartUpTakesTheSeamsOutAgain)
{
    class FullDisk : public TestHost
    {
    public:
        qint64 FreeBytes(const QString&) override { return 0; }
    } host;
    const QString appXml = qrx::test::ConfigHome() + QStringLiteral("/Talvesk/Quorix/app.xml");
    QFile::remove(appXml);
    EXPECT_FALSE(GlobalModule::Main(host));
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("Error|Out of space on hard disk drive.")});
    host.ReleaseMainWindow();
    EXPECT_EQ(DocumentGlobals::gFrmMain, nullptr);
    EXPECT_FALSE(ManagerEdits::OpenFile);
    EXPECT_FALSE(QFileInfo::exists(appXml));
    GlobalModule::Shutdown();
}
