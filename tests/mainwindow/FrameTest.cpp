#include "MainWindowFixture.h"

#include "document/DocumentHold.h"
#include "mainwindow/FrameLayout.h"
#include "mainwindow/frmSplash.h"
#include "platform/ui/HelpViewer.h"
#include "platform/ui/PanelStatusBar.h"
#include "platform/ui/Twips.h"
#include "tools/ManagerTools.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QTabBar>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <functional>

#include <sys/stat.h>

namespace {

using Frame = MainWindowFixture;

mode_t ModeOf(const QString& path)
{
    struct stat st = {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

// What a settings file of the folder holds (they are written in UTF-16); "" when unreadable.
QString SettingsText(const QString& folder, const QString& name)
{
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

TEST_F(Frame, AFreshSectionOpensWithTheDefaultsAndWritesThemBack)
{
    Start();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorix XML Editor"));
    // Most of the primary screen, centred: the title bar above the window is on the screen too.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect placed = window->geometry();
    EXPECT_EQ(placed.center(), screen.center());
    EXPECT_GE(placed.top() - screen.top(), 30);
    EXPECT_GE(placed.width(), qMax(600, screen.width() * 3 / 4 - 1));
    EXPECT_GE(placed.height(), qMax(400, screen.height() * 3 / 4 - 1));
    EXPECT_TRUE(frmMainTestAccess::ToolBar(*window)->isVisible());
    EXPECT_TRUE(frmMainTestAccess::MainStatusBar(*window)->isVisible());
    EXPECT_TRUE(frmMainTestAccess::TaskPane(*window)->isVisible());
    EXPECT_EQ(window->Layout().TaskPaneWidth(), 4000);
    EXPECT_EQ(frmMainTestAccess::TaskPaneTabNumber(*window), 1);
    window->close();
    const QPair<const char*, int> stored[] = {{"Left", Twips::FromPixels(placed.x())},
                                              {"Top", Twips::FromPixels(placed.y())},
                                              {"Width", Twips::FromPixels(placed.width())},
                                              {"Height", Twips::FromPixels(placed.height())},
                                              {"WindowState", 0},
                                              {"WindowVisible", 14}};
    for (const auto& [param, value] : stored)
        EXPECT_EQ(m().GetParamLong(Form(), QLatin1String(param), -1), value) << param;
    EXPECT_EQ(m().GetParamLong(m().GetChildSettingsObject(Form(), QStringLiteral("TaskPane"), false),
                               QStringLiteral("Width"), -1),
              4000);
}

TEST_F(Frame, StoredPlaceAndSizeSurviveARoundTripUnchanged)
{
    // Values that are no multiple of 15 twips still come back as they were.
    const QPair<const char*, int> stored[] = {{"Left", 1501}, {"Top", 2999}, {"Width", 9007}, {"Height", 6502}};
    for (const auto& [param, value] : stored)
        m().SetParamLong(Form(), QLatin1String(param), value);
    Start();
    EXPECT_EQ(window->geometry(), QRect(100, 200, 600, 433));
    window->close();
    for (const auto& [param, value] : stored)
        EXPECT_EQ(m().GetParamLong(Form(), QLatin1String(param), -1), value) << param;
}

TEST_F(Frame, VisiblePartsAndWindowStateFromTheSettings)
{
    struct Case
    {
        int visible, state;
        bool statusBar, toolbar, taskPane, maximized;
    } cases[] = {
        {0, 0, false, false, false, false},
        {6, 0, true, true, false, false},
        {14, 3, true, true, true, true},
        {8 | 16, 1, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visible);
        TearDown();
        SetUp();
        m().SetParamLong(Form(), QStringLiteral("WindowVisible"), c.visible);
        m().SetParamLong(Form(), QStringLiteral("WindowState"), c.state);
        window->LoadHandler();
        EXPECT_EQ(frmMainTestAccess::TaskPaneTabNumber(*window), c.taskPane ? 1 : 0);
        Start();
        EXPECT_EQ(frmMainTestAccess::MainStatusBar(*window)->isVisible(), c.statusBar);
        EXPECT_EQ(Item(QStringLiteral("mnuViewStatusBar"))->isChecked(), c.statusBar);
        EXPECT_EQ(frmMainTestAccess::ToolBar(*window)->isVisible(), c.toolbar);
        EXPECT_EQ(Item(QStringLiteral("mnuViewToolbar"))->isChecked(), c.toolbar);
        EXPECT_EQ(frmMainTestAccess::TaskPane(*window)->isVisible(), c.taskPane);
        EXPECT_EQ(Item(QStringLiteral("mnuViewTaskPane"))->isChecked(), c.taskPane);
        EXPECT_EQ(Item(QStringLiteral("TaskPane"))->isChecked(), c.taskPane);
        EXPECT_EQ(window->isMaximized(), c.maximized);
    }
}

TEST_F(Frame, ClosingMaximisedKeepsTheNormalPlaceAndStoresTheState)
{
    m().SetParamLong(Form(), QStringLiteral("Left"), 1234);
    m().SetParamLong(Form(), QStringLiteral("Width"), 9999);
    Start();
    window->showMaximized();
    window->close();
    EXPECT_EQ(m().GetParamLong(Form(), QStringLiteral("WindowState"), -1), 2);
    EXPECT_EQ(m().GetParamLong(Form(), QStringLiteral("Left"), -1), 1234);
    EXPECT_EQ(m().GetParamLong(Form(), QStringLiteral("Width"), -1), 9999);

    // Minimised from maximised it is minimised, which is stored as the normal state.
    TearDown();
    SetUp();
    Start();
    window->showMaximized();
    window->setWindowState(window->windowState() | Qt::WindowMinimized);
    window->close();
    EXPECT_EQ(m().GetParamLong(Form(), QStringLiteral("WindowState"), -1), 0);
}

TEST_F(Frame, AWindowStoredOffEveryScreenComesBack)
{
    m().SetParamLong(Form(), QStringLiteral("Left"), 300000);
    m().SetParamLong(Form(), QStringLiteral("Top"), -90000);
    Start();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window->geometry().topLeft()))
        << window->geometry().x() << "," << window->geometry().y();
    EXPECT_EQ(window->size(), QSize(600, 400));
}

TEST_F(Frame, PullOntoScreen)
{
    const QList<QRect> screens = {QRect(0, 0, 800, 600), QRect(800, 0, 1024, 768)};
    struct Case
    {
        const char* name;
        QRect window, expected;
    } cases[] = {
        {"inside the first screen", QRect(10, 10, 300, 200), QRect(10, 10, 300, 200)},
        {"on the second screen", QRect(1200, 300, 300, 200), QRect(1200, 300, 300, 200)},
        {"across both", QRect(700, 100, 300, 200), QRect(700, 100, 300, 200)},
        {"mostly off, still grabbable", QRect(-250, 0, 300, 200), QRect(-250, 0, 300, 200)},
        {"right of every screen", QRect(5000, 100, 300, 200), QRect(500, 100, 300, 200)},
        {"above every screen", QRect(100, -900, 300, 200), QRect(100, 0, 300, 200)},
        {"a sliver too thin to grab", QRect(-290, 10, 300, 200), QRect(0, 10, 300, 200)},
        {"larger than the first screen, far away", QRect(9000, 9000, 2000, 1500), QRect(0, 0, 800, 600)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frmMain::PullOntoScreen(c.window, screens), c.expected) << c.name;
    EXPECT_EQ(frmMain::PullOntoScreen(QRect(5000, 5000, 10, 10), {}), QRect(5000, 5000, 10, 10));
}

TEST_F(Frame, TheNormalWindowKeepsItsMinimumSize)
{
    Start();
    window->resize(Twips::ToPixels(5000), Twips::ToPixels(4000));
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(Twips::ToPixels(7300), Twips::ToPixels(5400)));
}

TEST_F(Frame, UnwritableSettingsAreReportedOnceAfterTheRestAreWritten)
{
    Start();
    const auto file = [](const char* name) { return QDir(m().SettingsFolder()).filePath(QLatin1String(name)); };
    for (const char* f : {"app.xml", "keyboard.xml"}) {
        QFile::remove(file(f));
        QDir().mkpath(file(f));
    }
    QFile::remove(file("scriptData.xml"));
    window->close();
    window->UnloadHandler(); // runs once only
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Error|")));
    EXPECT_TRUE(messages[0].contains(file("app.xml")));
    EXPECT_TRUE(messages[0].contains(file("keyboard.xml")));
    EXPECT_FALSE(messages[0].contains(file("palette.xml")));
    EXPECT_TRUE(QFileInfo(file("scriptData.xml")).isFile());
}

TEST_F(Frame, ReadinessOpensQueuedFilesShowsFirstRunHelpAndSetsTheFlagOnce)
{
    ASSERT_TRUE(m().FirstRun());
    m().CaptureCommandLine({QStringLiteral("/no/such/file.xml")});
    window->LoadHandler();
    window->show();
    window->CompleteStartup();
    EXPECT_FALSE(GlobalModule::gUiReady);
    QCoreApplication::processEvents();
    EXPECT_TRUE(GlobalModule::gUiReady);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Quorix XML Editor|File doesn't exist.\rFile : /no/such/file.xml")});
    EXPECT_TRUE(m().QueuedFiles().isEmpty());
    ASSERT_NE(frmMainTestAccess::HelpViewer(*window).Window(), nullptr);
    EXPECT_TRUE(frmMainTestAccess::HelpViewer(*window).Window()->toPlainText().contains(QStringLiteral("first time")));
    EXPECT_TRUE(frmMainTestAccess::HelpViewer(*window).Window()->toPlainText().contains(
        QStringLiteral("task pane on the left")));
    m().QueueFileOpen(QStringLiteral("/no/other.xml"));
    frmMainTestAccess::TaskPaneLoaded(*window);
    EXPECT_EQ(messages.size(), 1);
}

// A close asked for while a search runs (the search sits below it on the
// stack) waits for the search's end and then comes on its own.
TEST_F(Frame, ClosingWhileASearchRunsWaitsForItsEnd)
{
    Start();
    GlobalModule::gSearchRunning = true;
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(messages.isEmpty());
    GlobalModule::gSearchRunning = false;
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->isVisible(); }));
}

// Closing the document, the main window or all documents during a search
// cancels the search, keeps the hits found so far, and then closes as usual
// with the save question; never a silent refusal.
TEST_F(Frame, ClosingDuringASearchCancelsItThenClosesWithTheSaveQuestion)
{
    struct Case
    {
        const char* name;
        std::function<void(frmMain&)> close;
        bool mainWindowGoes;
    };
    const Case cases[] = {
        {"document", [](frmMain& w) { w.CloseActiveWindow(); }, false},
        {"Close All", [](frmMain& w) { w.CloseAllWindows(true); }, false},
        // Last: the window it closes does not come back.
        {"main window", [](frmMain& w) { w.close(); }, true},
    };
    Start();
    ManagerTools& tools = ManagerTools::Shared();
    const QString id = tools.AddSearch(QStringLiteral("all a"), QString());
    tools.SetSearchChildAttribute(id, QStringLiteral("location"), QStringLiteral("type"), QStringLiteral("all"));
    tools.SetSearchChildAttribute(id, QStringLiteral("searchNode"), QStringLiteral("method"), QStringLiteral("simple"));
    tools.SetSearchChildAttribute(id, QStringLiteral("searchNode"), QStringLiteral("elementPattern"),
                                  QStringLiteral("a"));
    QString doc = QStringLiteral("<r>");
    for (int i = 0; i < 2000; ++i)
        doc += QStringLiteral("<a/>");
    doc += QStringLiteral("</r>");
    answer = 7; // No: close without saving
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        OpenView(doc)->Document()->MarkModified();
        // The close arrives while the search lets events through, once it has
        // found something to keep (on a loaded machine the first pause may come
        // before the first hit).
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, window.get(), [&] {
            if (tools.SearchResultsRoot().childNodes().length() == 0)
                return;
            closer.stop();
            c.close(*window);
        });
        closer.start(0);
        tools.RunSearch(id, qrx::xml::DomNode());
        EXPECT_TRUE(m().StatusMessage().startsWith(QStringLiteral("The search was cancelled after ")))
            << m().StatusMessage().toStdString();
        const int kept = tools.SearchResultsRoot().childNodes().length();
        EXPECT_GT(kept, 0);
        EXPECT_LT(kept, 2000);
        EXPECT_TRUE(messages.isEmpty()) << "no question while the search is on the stack";
        EXPECT_EQ(DocumentGlobals::DocumentList().Count(), 1);
        EXPECT_TRUE(QTest::qWaitFor([] { return DocumentGlobals::DocumentList().Count() == 0; }));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QStringLiteral("Save changes?")));
        EXPECT_EQ(window->isVisible(), !c.mainWindowGoes);
    }
}

// A bare "Error" from a command without a reason does not outlive the next command that works.
TEST_F(Frame, ABareErrorOnTheStatusBarGoesWithTheNextCommand)
{
    Start();
    window->ReportCommandResult(false);
    ASSERT_EQ(StatusText(), QStringLiteral("Error"));
    Item(QStringLiteral("mnuViewToolbar"))->trigger();
    EXPECT_EQ(StatusText(), QString());
}

TEST_F(Frame, TheEndOfTheSessionNeverDropsUnsavedDocumentsSilently)
{
    Start();
    frmView* view = OpenView();
    EXPECT_TRUE(frmMainTestAccess::CommitSessionData(*window, false)) << "nothing unsaved yet";
    view->Document()->MarkModified();
    EXPECT_FALSE(frmMainTestAccess::CommitSessionData(*window, false));
    EXPECT_EQ(DocumentGlobals::DocumentList().Count(), 1);
}

// The end of the session asked while work holds a document is refused, and
// nothing is left to close the windows with their questions once the work
// has ended.
TEST_F(Frame, TheEndOfTheSessionAskedDuringWorkLeavesNothingBehind)
{
    Start();
    const std::shared_ptr<Document> document = OpenView()->Document();
    document->MarkModified();
    {
        const DocumentHold work(document);
        EXPECT_FALSE(frmMainTestAccess::CommitSessionData(*window, true));
        EXPECT_FALSE(frmMainTestAccess::AfterWorkPending(*window));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(DocumentGlobals::DocumentList().Count(), 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    // Once the work has ended, the session's end asks as ever.
    answer = 7;
    EXPECT_TRUE(frmMainTestAccess::CommitSessionData(*window, true));
    EXPECT_EQ(messages.size(), 1);
}

// Ended by a signal with nobody to answer: no question, every changed
// document kept as a copy of its own (the document's file untouched), the
// window closed and the settings written as File > Exit writes them.
TEST_F(Frame, EndingWithoutAUserKeepsChangedDocumentsAndAsksNothing)
{
    Start();
    const QString path = QDir(qrx::test::TempRoot()).filePath(QStringLiteral("own.xml"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<own/>");
    }
    ASSERT_TRUE(window->OpenFile(path));
    const auto own = DocumentGlobals::DocumentList().Item(1);
    own->DomDocument().documentElement().setAttribute(QStringLiteral("changed"), QStringLiteral("1"));
    own->MarkModified();
    OpenView(QStringLiteral("<untitled/>"))->Document()->MarkModified();
    OpenView(QStringLiteral("<unchanged/>"));
    m().SetParamLong(Form(), QStringLiteral("WrittenAtTheEnd"), 7);

    window->EndWithoutUser();
    QCoreApplication::processEvents();

    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(DocumentGlobals::DocumentList().Count(), 0);
    EXPECT_FALSE(window->isVisible());
    QStringList kept;
    const QDir recovered(QDir(m().SettingsFolder()).filePath(QStringLiteral("Recovered")));
    // The copies hold what the documents hold: they and their folder are the user's alone.
    EXPECT_EQ(ModeOf(recovered.path()), mode_t(0700));
    for (const QString& name : recovered.entryList(QDir::Files, QDir::Name)) {
        QFile f(recovered.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        kept << QString::fromUtf8(f.readAll()).simplified();
        EXPECT_EQ(ModeOf(f.fileName()), mode_t(0600)) << name.toStdString();
    }
    ASSERT_EQ(kept.size(), 2) << kept.join(u'|').toStdString();
    EXPECT_TRUE(kept.filter(QStringLiteral("<own changed=\"1\"/>")).size() == 1) << kept.join(u'|').toStdString();
    EXPECT_TRUE(kept.filter(QStringLiteral("<untitled/>")).size() == 1) << kept.join(u'|').toStdString();
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), QByteArray("<own/>"));
    EXPECT_TRUE(
        SettingsText(m().SettingsFolder(), QStringLiteral("app.xml")).contains(QStringLiteral("WrittenAtTheEnd")));
}

// Ended by a signal while work holds a document and does not end after its cancel (one long
// library call): the copies of the changed documents and the settings are written, and the
// program leaves without waiting for the work. Work that ends on its cancel is waited for.
TEST_F(Frame, EndingWithoutAUserLeavesWorkThatDoesNotEnd)
{
    Start();
    bool left = false;
    window->SetLeaveWithoutWork([&] { left = true; });
    const std::shared_ptr<Document> document = OpenView(QStringLiteral("<held/>"))->Document();
    document->MarkModified();
    m().SetParamLong(Form(), QStringLiteral("WrittenBeforeLeaving"), 3);
    {
        const DocumentHold work(document);
        window->EndWithoutUser();
        ASSERT_TRUE(QTest::qWaitFor([&] { return left; }, 10000));
        EXPECT_TRUE(window->isVisible()) << "the close still waits for the work";
        const QDir recovered(QDir(m().SettingsFolder()).filePath(QStringLiteral("Recovered")));
        EXPECT_EQ(recovered.entryList(QDir::Files).size(), 1);
        EXPECT_TRUE(SettingsText(m().SettingsFolder(), QStringLiteral("app.xml"))
                        .contains(QStringLiteral("WrittenBeforeLeaving")));
    }
}

TEST_F(Frame, EndingWithoutAUserWaitsForWorkThatEndsOnItsCancel)
{
    Start();
    bool left = false;
    window->SetLeaveWithoutWork([&] { left = true; });
    const std::shared_ptr<Document> document = OpenView(QStringLiteral("<held/>"))->Document();
    {
        auto work = std::make_unique<DocumentHold>(document);
        // The work ends once it has been told to stop, as a search or a transform does.
        QTimer ends;
        QObject::connect(&ends, &QTimer::timeout, [&] {
            if (!window->isVisible() || !frmMainTestAccess::AfterWorkPending(*window))
                return;
            work.reset();
            ends.stop();
        });
        ends.start(1);
        window->EndWithoutUser();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }));
    }
    EXPECT_FALSE(left);
}

// At the next start the copies kept since the last start are named, with their folder, once;
// Yes opens them.
TEST_F(Frame, TheNextStartNamesTheKeptCopiesOnceAndOpensThem)
{
    const QDir recovered(QDir(m().SettingsFolder()).filePath(QStringLiteral("Recovered")));
    ASSERT_TRUE(recovered.mkpath(QStringLiteral(".")));
    const QDateTime now = QDateTime::currentDateTime();
    const auto file = [&](const QString& name, const QByteArray& text, const QDateTime& when) {
        QFile f(recovered.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        EXPECT_TRUE(f.flush()); // a later write would make the time its own
        EXPECT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
        return f.fileName();
    };
    // The copies the last end wrote are listed there; a copy an earlier start
    // named, and a file the user put there, are not.
    file(QStringLiteral("seen-20261216-090000.xml"), "<seen/>", now.addSecs(-7200));
    file(QStringLiteral("mine.xml"), "<mine/>", now.addSecs(-60));
    const QString first = file(QStringLiteral("notes-20261217-041500.xml"), "<notes/>", now.addSecs(-600));
    const QString second = file(QStringLiteral("Untitled 1-20261217-041500.xml"), "<u/>", now.addSecs(-300));
    file(QStringLiteral(".written"), "notes-20261217-041500.xml\nUntitled 1-20261217-041500.xml\n", now);
    answer = 6;
    Start();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages,
              QStringList{"Quorix XML Editor|When the editor last ended, unsaved changes were kept as copies "
                          "in this folder:\n"
                          + recovered.path()
                          + "\n\nnotes-20261217-041500.xml\nUntitled 1-20261217-041500.xml\n\nOpen them now?"});
    QStringList opened;
    for (const auto& document : DocumentGlobals::DocumentList())
        opened << document->FilePath();
    EXPECT_EQ(opened, (QStringList{first, second}));
    // Named once.
    messages.clear();
    frmMainTestAccess::AnnounceRecoveryCopies(*window);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(Frame, OpenFileRefusesEmptyAndReportsMissing)
{
    EXPECT_FALSE(window->OpenFile(QString()));
    EXPECT_TRUE(messages.isEmpty());
    const QString missing = QDir(qrx::test::ConfigHome()).filePath(QStringLiteral("none.xml"));
    EXPECT_FALSE(window->OpenFile(missing));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Quorix XML Editor|File doesn't exist.\rFile : ") + missing});
}

TEST_F(Frame, OpenFileShowsADocumentOnceAndReportsParseErrors)
{
    Start();
    const QDir dir(qrx::test::TempRoot());
    const auto write = [&](const char* name, const char* text) {
        QFile f(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    const QString good = write("good.xml", "<r><a/></r>");
    const QString bad = write("bad.xml", "<r>\n<a></r>");
    ASSERT_TRUE(window->OpenFile(good));
    ASSERT_EQ(window->MdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(DocumentGlobals::DocumentList().Count(), 1);
    // Again, through another spelling of the path: the same window.
    ASSERT_TRUE(window->OpenFile(dir.filePath(QStringLiteral("./good.xml"))));
    EXPECT_EQ(window->MdiArea()->subWindowList().size(), 1);
    EXPECT_FALSE(window->OpenFile(bad));
    EXPECT_EQ(window->MdiArea()->subWindowList().size(), 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Parse error|"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("\rFile : ") + bad + QStringLiteral("\rLine : 2\rColumn : ")));
}

TEST_F(Frame, TheWindowGoesWithItsChildrenStillOpen)
{
    Start();
    OpenView();
    OpenView();
    OpenBrowser();
    // As the editor ends: the seams go before the window, which then takes
    // its children with it.
    DocumentGlobals::gFrmMain = nullptr;
    ViewWindowServices::gFrmMain = nullptr;
    m().SetMainWindow(nullptr);
    window.reset();
    EXPECT_EQ(DocumentGlobals::DocumentList().Count(), 0);
}

TEST_F(Frame, CountersOfUntitledNamesAndViewIds)
{
    EXPECT_EQ(window->NextUntitledName(), QStringLiteral("Untitled 1"));
    EXPECT_EQ(window->NextUntitledName(), QStringLiteral("Untitled 2"));
    EXPECT_EQ(window->NextViewId(), QStringLiteral("v1"));
    EXPECT_EQ(window->NextViewId(), QStringLiteral("v2"));
}

TEST(frmSplash, ShowsTheVersionWithoutABorder)
{
    QCoreApplication::setApplicationVersion(QStringLiteral("2.7.1"));
    frmSplash splash;
    splash.ShowNow();
    EXPECT_EQ(splash.VersionText(), QStringLiteral("Version 2.7"));
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(splash.size(), QSize(Twips::ToPixels(5955), Twips::ToPixels(4065)));
}

// Every test process must run against its own empty per-user folders.
TEST(TestHarness, PerUserFoldersAreFreshAndPrivate)
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_EQ(config, qrx::test::ConfigHome());
    EXPECT_TRUE(QDir(config).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), qrx::test::RuntimeDir());
}

} // namespace
