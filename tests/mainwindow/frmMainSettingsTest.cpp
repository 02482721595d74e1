/*
 * Checks how the main window takes its place, size and visible parts from the FormMain settings in
 * LoadHandler and stores them again in UnloadHandler, and what it reports when files cannot be
 * written or opened. Stored measures are in twips while the window's geometry is in pixels, so the
 * expected values are converted with Twips::PerPixel. Each fixture test gets a new manager with
 * its settings loaded, then a window whose messages are collected in a list. Startup completion
 * and the splash screen are covered at the end.
 */
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/frmSplash.h"
#include "platform/shell/HelpViewer.h"
#include "platform/ui/Twips.h"
#include "TestMain.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStatusBar>
#include <QTextBrowser>

namespace {

using qrx::xml::DomElement;

class frmMainSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GlobalModule::gManager = std::make_unique<Manager>(QStringLiteral(QRX_PROGRAM_DIR));
        m().InitFolders();
        ASSERT_TRUE(m().PrepareSettings());
        ASSERT_TRUE(m().LoadAllSettings());
        window = std::make_unique<frmMain>();
        // Messages are kept as "title|text" and no box opens that would stop the test.
        window->SetMessageBoxHook([this](const QString& text, const QString& title) { messages << title + "|" + text; });
    }
    void TearDown() override
    {
        // The window must go while the manager still exists. Left to the fixture's destructor, it
        // would outlive Shutdown.
        window.reset();
        GlobalModule::Shutdown();
    }
    static Manager& m() { return *GlobalModule::gManager; }
    DomElement Form() { return m().GetSettingsObject(QStringLiteral("FormMain"), true); }
    // Twips per pixel; 15 at 96 DPI, where 1500 twips are 100 pixels.
    double Tpp() const { return Twips::PerPixel; }
    QString SettingsFile(const char* name) const
    {
        return QDir(m().SettingsFolder()).filePath(QString::fromLatin1(name));
    }

    std::unique_ptr<frmMain> window;
    QStringList messages;
};

TEST_F(frmMainSettings, LoadRestoresPlaceSizeAndVisibleParts)
{
    m().SetParamLong(Form(), QStringLiteral("Left"), 1500);
    m().SetParamLong(Form(), QStringLiteral("Top"), 3000);
    m().SetParamLong(Form(), QStringLiteral("Width"), 12000);
    m().SetParamLong(Form(), QStringLiteral("Height"), 9000);
    // WindowVisible is a set of bits. 4 alone shows the toolbar and hides the status bar and task
    // pane; 14, which is 8 + 4 + 2, shows all three.
    m().SetParamLong(Form(), QStringLiteral("WindowVisible"), 4);
    // The pane's width has its own child section and is restored even though the pane stays hidden
    // here.
    m().SetParamLong(m().GetChildSettingsObject(Form(), QStringLiteral("TaskPane"), true), QStringLiteral("Width"), 3210);
    window->LoadHandler();
    const QRect g = window->geometry();
    EXPECT_EQ(g.x(), int(1500 / Tpp()));
    EXPECT_EQ(g.y(), int(3000 / Tpp()));
    EXPECT_EQ(g.width(), int(12000 / Tpp()));
    EXPECT_EQ(g.height(), int(9000 / Tpp()));
    EXPECT_FALSE(window->StatusBarShown());
    EXPECT_TRUE(window->ToolbarShown());
    EXPECT_FALSE(window->TaskPaneShown());
    EXPECT_EQ(window->TaskPaneWidthTwips(), 3210);
    EXPECT_FALSE(window->windowState() & Qt::WindowMaximized);
}

TEST_F(frmMainSettings, DefaultsForAFreshSection)
{
    window->LoadHandler();
    const QRect g = window->geometry();
    EXPECT_EQ(g.x(), int(200 / Tpp()));
    EXPECT_EQ(g.width(), int(9000 / Tpp()));
    EXPECT_EQ(g.height(), int(6000 / Tpp()));
    EXPECT_TRUE(window->StatusBarShown());
    EXPECT_TRUE(window->ToolbarShown());
    EXPECT_TRUE(window->TaskPaneShown());
    EXPECT_EQ(window->TaskPaneWidthTwips(), 4000);
    // The defaults are now in the section.
    EXPECT_EQ(m().GetParamValue(Form(), QStringLiteral("WindowVisible"), false, QString()), QStringLiteral("14"));
}

TEST_F(frmMainSettings, MaximisedBitAndUnusableSizes)
{
    // 3 is 2 + 1. The 2 is the maximised bit, the same value unloading stores for a maximised
    // window, and the extra 1 must not hide it.
    m().SetParamLong(Form(), QStringLiteral("WindowState"), 3);
    m().SetParamString(Form(), QStringLiteral("Width"), QStringLiteral("0"));
    m().SetParamString(Form(), QStringLiteral("Height"), QStringLiteral("99999999"));
    window->LoadHandler();
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    // For a maximised window the size to check is the one it returns to. If the platform gives no
    // valid normal geometry, the current one is used.
    const QRect g = window->normalGeometry().isValid() ? window->normalGeometry() : window->geometry();
    EXPECT_GE(g.width(), 200);
    EXPECT_LE(g.height(), 16384);
}

TEST_F(frmMainSettings, UnloadStoresTheWindowAndWritesEverySettingsFile)
{
    window->LoadHandler();
    window->show();
    window->setGeometry(40, 60, 800, 500);
    window->UnloadHandler();
    EXPECT_TRUE(messages.isEmpty());
    // Compared with the window's actual position and not with 40, since the platform may have
    // placed it elsewhere.
    EXPECT_EQ(m().GetParamLong(Form(), QStringLiteral("Left"), -1), qRound(window->geometry().x() * Tpp()));
    EXPECT_EQ(m().GetParamLong(Form(), QStringLiteral("Width"), -1), qRound(800 * Tpp()));
    EXPECT_EQ(m().GetParamLong(Form(), QStringLiteral("WindowState"), -1), 0);
    EXPECT_EQ(m().GetParamLong(Form(), QStringLiteral("WindowVisible"), -1), 14);
    QFile f(SettingsFile("app.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file is UTF-16 with a byte order mark: the first 2 bytes are skipped and the rest is
    // counted in units of 2 bytes.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(text.contains(QStringLiteral("<param name=\"WindowVisible\" value=\"14\"/>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<param name=\"MruMaxFiles\" value=\"4\"/>"))); // the options too
}

TEST_F(frmMainSettings, MaximisedWindowKeepsItsNormalPlace)
{
    // 1234 is not a whole number of pixels: at 15 twips each it is 82 pixels, which convert back
    // to 1230. The stored value must come back exactly.
    m().SetParamLong(Form(), QStringLiteral("Left"), 1234);
    window->LoadHandler();
    window->showMaximized();
    window->UnloadHandler();
    EXPECT_EQ(m().GetParamLong(Form(), QStringLiteral("WindowState"), -1), 2);
    EXPECT_EQ(m().GetParamLong(Form(), QStringLiteral("Left"), -1), 1234);
}

TEST_F(frmMainSettings, UnwritableSettingsAreReportedOnceAfterTheRestAreWritten)
{
    window->LoadHandler();
    // A folder takes the place of each file, so writing fails whatever rights the user running the
    // test has.
    for (const char* f : {"app.xml", "keyboard.xml"}) {
        QFile::remove(SettingsFile(f));
        QDir().mkpath(SettingsFile(f));
    }
    // Deleted so that its return as a file shows that saving went on after the failures.
    QFile::remove(SettingsFile("scriptData.xml"));
    window->close(); // the unload handler runs from closing
    window->UnloadHandler(); // and only once
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Error|")));
    EXPECT_TRUE(messages[0].contains(SettingsFile("app.xml")));
    EXPECT_TRUE(messages[0].contains(SettingsFile("keyboard.xml")));
    EXPECT_FALSE(messages[0].contains(SettingsFile("palette.xml")));
    EXPECT_TRUE(QFileInfo(SettingsFile("scriptData.xml")).isFile());
}

// An empty path is refused silently; a path to a missing file is refused with a message.
TEST_F(frmMainSettings, OpenFileRefusesEmptyAndReportsMissing)
{
    EXPECT_FALSE(window->OpenFile(QString()));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(window->OpenFile(QDir(qrx::test::ConfigHome()).filePath(QStringLiteral("none.xml"))));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Error|File doesn't exist.")});
}

TEST_F(frmMainSettings, ReadinessOpensQueuedFilesShowsFirstRunHelpAndSetsTheFlag)
{
    ASSERT_TRUE(m().FirstRun());
    m().SetMainWindow(window.get());
    // The file does not exist, so the error message is the sign that the queue was worked through.
    m().CaptureCommandLine({QStringLiteral("/no/such/file.xml")});
    window->LoadHandler();
    window->show();
    window->CompleteStartup();
    // CompleteStartup only schedules the work. The flag is set once the event loop has run.
    EXPECT_FALSE(GlobalModule::gUiReady);
    QCoreApplication::processEvents();
    EXPECT_TRUE(GlobalModule::gUiReady);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Error|File doesn't exist.")});
    EXPECT_TRUE(m().QueuedFiles().isEmpty());
    ASSERT_NE(window->HelpViewer().Window(), nullptr);
    EXPECT_TRUE(window->HelpViewer().Window()->isVisible());
    EXPECT_TRUE(window->HelpViewer().Window()->toPlainText().contains(QStringLiteral("first time")));
}

// Only the first two parts of the version are shown, so 2.7.1 becomes 2.7.
TEST(frmSplash, ShowsTheVersion)
{
    QCoreApplication::setApplicationVersion(QStringLiteral("2.7.1"));
    frmSplash splash;
    splash.ShowNow();
    EXPECT_EQ(splash.VersionText(), QStringLiteral("Version 2.7"));
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
}

} // namespace
