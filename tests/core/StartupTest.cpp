/*
 * Runs the program's startup, GlobalModule::Main, against a fake host that answers each system
 * question from a plain field. A test changes the fields it cares about, calls Main or a single
 * check, then looks at the recorded messages, splash counts and loaded windows and at the
 * GlobalModule globals. Those globals outlive a run, so the failure table shuts the module down
 * before each row. The fixture fixes the message language to English, because expected messages
 * are compared word for word.
 */
#include "CoreFixture.h"

#include "core/CommonGeneral.h"
#include "core/ResourceStrings.h"
#include "core/StartupHost.h"
#include "platform/xml/DomFaultInjection.h"

#include <optional>

namespace {

using namespace coretest;
using C = StartupHost::Creation;

// Its default answers let startup succeed, so a test needs to set just the one that should fail.
// The first group of fields holds the answers, the second records what startup did. A fake serves
// one run of Main, because its counters are not reset.
class FakeHost : public StartupHost
{
public:
    QString program;
    bool commonGeneral = true;
    bool isNt = true;
    int osCode = 6;
    C shell4 = C::Ok, shell7 = C::Ok, fileSystem = C::Ok, regExp = C::Ok, sort = C::Ok, script = C::Ok, shared = C::Ok;
    std::optional<bool> dom; // unset: the real probe of the DOM layer
    QString browser = QStringLiteral("6.4.2");
    bool single = true;
    qint64 programFree = 1'000'000'000, rootFree = 1'000'000'000;
    QStringList args;
    bool windowCanLoad = true;

    QStringList messages;
    QStringList freeAsked;
    int splashShown = 0, splashClosed = 0, windowsLoaded = 0, shellCalls = 0;
    bool splashOpen = false;
    RecordingMainWindow window;

    bool CreateCommonGeneral() override { return commonGeneral; }
    void GetWindowsVersion(bool& nt, int& code, QString& name) override
    {
        nt = isNt;
        code = osCode;
        name = QStringLiteral("Test OS");
    }
    // Startup asks for the shell object at two separate points. The call count tells them apart:
    // the first call gets shell4, later ones get shell7, so either point can fail without the
    // other.
    Creation CreateShellObject() override { return ++shellCalls == 1 ? shell4 : shell7; }
    QString BrowserVersion() override { return browser; }
    bool AcquireSingleInstance() override { return single; }
    Creation CreateFileSystem() override { return fileSystem; }
    Creation CreateRegExp() override { return regExp; }
    Creation CreateCommonSort() override { return sort; }
    // With dom unset the base class does its real work, which lets an armed DOM fault make the
    // probe fail.
    bool CreateDomProbe() override { return dom ? *dom : StartupHost::CreateDomProbe(); }
    Creation CreateScriptControl() override { return script; }
    void ShowSplash() override
    {
        ++splashShown;
        splashOpen = true;
    }
    void CloseSplash() override
    {
        ++splashClosed;
        splashOpen = false;
    }
    Creation CreateSharedObjects() override { return shared; }
    // Lets a test reach the Manager in the middle of Main, before the later startup steps run.
    std::function<void(Manager&)> onController;
    void ControllerCreated(Manager& m) override
    {
        if (onController)
            onController(m);
    }
    QString ProgramFolder() override { return program; }
    qint64 FreeBytes(const QString& path) override
    {
        freeAsked << path;
        // Any path other than the program folder gets the root figure, so the program field must
        // be set before this is used.
        return path == program ? programFree : rootFree;
    }
    void MessageBox(const QString& text, const QString& title) override
    {
        // Title and text are joined with a bar, so one comparison checks both, as in "Error|Out of
        // space on hard disk drive."
        messages << title + QStringLiteral("|") + text;
    }
    QStringList CommandLineArguments() override { return args; }
    MainWindowServices* LoadAndShowMainWindow() override
    {
        ++windowsLoaded;
        // Checked inside the call, because afterwards the splash is closed in good and bad runs
        // alike.
        EXPECT_TRUE(splashOpen) << "the main window shows before the splash closes";
        return windowCanLoad ? &window : nullptr;
    }
};

class StartupTest : public CoreTest
{
protected:
    // The base fixture goes first, since the program folder is taken from it. TearDown works the
    // other way round and resets the language before the base cleans up.
    void SetUp() override
    {
        CoreTest::SetUp();
        host.program = programFolder;
        ResourceStrings::SetLanguage(QStringLiteral("en"));
    }
    void TearDown() override
    {
        ResourceStrings::SetLanguage(QString());
        CoreTest::TearDown();
    }
    FakeHost host;
};

const QString kError = QStringLiteral("Error|");
const QString kTitle = QStringLiteral("Quorix XML Editor|");

TEST_F(StartupTest, FailureMatrixShowsAtMostOneMessageAndClosesTheSplash)
{
    // Two blanks follow "error." here. The message for missing shared objects has the same words
    // with one blank, so the two texts cannot be merged.
    const QString twoBlank = kError + QStringLiteral("Initialization error.  Possible cause is insufficient resource.");
    const struct
    {
        const char* what;
        std::function<void(FakeHost&)> inject;
        // Some failures are silent: a missing sorter, for example, makes Main return false without
        // any message.
        QString message; // empty: none
        bool splash;     // the splash was shown (and must be closed)
    } cases[] = {
        {"no common object", [](FakeHost& h) { h.commonGeneral = false; }, QString(), false},
        {"old system", [](FakeHost& h) { h.osCode = 3; },
         kError + QStringLiteral("This software does not run on this version of your computer's OS."), false},
        {"unknown system", [](FakeHost& h) { h.osCode = 0; },
         kError + QStringLiteral("This software does not run on this version of your computer's OS."), false},
        {"no shell", [](FakeHost& h) { h.shell4 = C::Error; },
         kError
             + QStringLiteral(
                 "Microsoft Internet Explorer 5.5 or higher version is required to run this software. "
                 "\"Visual Basic Script Support\", which is a part of Internet Explorer, must be installed also."),
         false},
        {"old browser", [](FakeHost& h) { h.browser = QStringLiteral("5.49"); },
         kError + QStringLiteral("Microsoft Internet Explorer 5.5 or higher version is required."), false},
        {"second instance", [](FakeHost& h) { h.single = false; },
         kError + QStringLiteral("No more than one window of this application can be opened at the same time."), false},
        {"old system and second instance",
         [](FakeHost& h) {
             // Both checks would fail, and the single message is about the system, which shows
             // that the system check comes before the instance check.
             h.single = false;
             h.osCode = 2;
         },
         kError + QStringLiteral("This software does not run on this version of your computer's OS."), false},
        {"file system error", [](FakeHost& h) { h.fileSystem = C::Error; },
         kTitle
             + QStringLiteral("Error occured in calling the system file Scrrun.dll.\r\nPlease check if the file "
                              "exists, and the file's version is equals to or greater than 5.1.0.5010."),
         false},
        {"shell error at step 7", [](FakeHost& h) { h.shell7 = C::Error; },
         kTitle
             + QStringLiteral("Error occured in calling the system file Wshom.ocx.\r\nPlease check if the file "
                              "exists, and the file's version is equals to or greater than 5.1.0.4615."),
         false},
        {"regexp error", [](FakeHost& h) { h.regExp = C::Error; }, twoBlank, false},
        {"file system missing",
         [](FakeHost& h) {
             // The missing RegExp object is not mentioned in the message: the file system object
             // is reported first, and one message is the limit.
             h.fileSystem = C::Missing;
             h.regExp = C::Missing;
         },
         kError + QStringLiteral("Initialization error. File System Object couldn't be created."), false},
        {"shell missing",
         [](FakeHost& h) {
             // Likewise the missing shell object is reported ahead of the missing RegExp object.
             h.shell7 = C::Missing;
             h.regExp = C::Missing;
         },
         kError + QStringLiteral("Initialization error. Windows Scripting Host Shell object couldn't be created."),
         false},
        {"regexp missing", [](FakeHost& h) { h.regExp = C::Missing; },
         kError + QStringLiteral("Initialization error. RegExp object couldn't be created."), false},
        {"sorter error", [](FakeHost& h) { h.sort = C::Error; }, twoBlank, false},
        {"sorter missing", [](FakeHost& h) { h.sort = C::Missing; }, QString(), false},
        {"no xml", [](FakeHost& h) { h.dom = false; }, kError + QStringLiteral("Please install MS XML."), false},
        // The probe really builds a tree: a DOM that refuses one fails the check.
        {"xml refuses a tree", [](FakeHost&) { qrx::xml::DomFaultInjection::Arm(1); },
         kError + QStringLiteral("Please install MS XML."), false},
        {"script error", [](FakeHost& h) { h.script = C::Error; }, twoBlank, false},
        {"script missing", [](FakeHost& h) { h.script = C::Missing; },
         kError + QStringLiteral("Initialization error. ScriptControl object couldn't be created."), false},
        {"shared objects missing", [](FakeHost& h) { h.shared = C::Missing; },
         kError + QStringLiteral("Initialization error. Possible cause is insufficient resource."), true},
        {"shared objects error", [](FakeHost& h) { h.shared = C::Error; }, twoBlank, true},
        {"little space", [](FakeHost& h) { h.programFree = 9'999'999; },
         kError + QStringLiteral("Out of space on hard disk drive."), true},
        {"no settings folder",
         [](FakeHost& h) {
             // A plain file takes the name of the settings folder, so a folder cannot be made
             // there. The loop deletes the file before the next row.
             QFile f(qrx::test::ConfigHome() + QStringLiteral("/Talvesk"));
             f.open(QIODevice::WriteOnly);
             (void)h;
         },
         QString(), true},
        {"main window cannot load", [](FakeHost& h) { h.windowCanLoad = false; }, QString(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the globals left by the previous row. Without this, the gFrmMain check and the
        // startup itself could see state from an earlier run.
        GlobalModule::Shutdown();
        QFile::remove(qrx::test::ConfigHome() + QStringLiteral("/Talvesk"));
        FakeHost h;
        h.program = programFolder;
        c.inject(h);
        EXPECT_FALSE(GlobalModule::Main(h));
        // Disarmed straight after Main, so a fault that was armed but not used up cannot hit the
        // DOM work of a later row.
        qrx::xml::DomFaultInjection::Disarm();
        if (c.message.isEmpty())
            EXPECT_TRUE(h.messages.isEmpty()) << h.messages.join(QLatin1Char('\n')).toStdString();
        else
            EXPECT_EQ(h.messages, QStringList{c.message});
        EXPECT_EQ(h.splashShown, c.splash ? 1 : 0);
        // Compares the two counts, so a splash that was shown must be closed exactly once, and one
        // that was not shown must not be closed.
        EXPECT_EQ(h.splashClosed, h.splashShown);
        // Holds for the last row too, where loading was tried but the host returned no window.
        EXPECT_EQ(GlobalModule::gFrmMain, nullptr);
    }
}

TEST_F(StartupTest, TheScriptEngineRunsWithTheAutomationObjectAdded)
{
    auto* automation = new QObject;
    automation->setObjectName(QStringLiteral("automation"));
    // The unique_ptr takes over the raw pointer here, so the test must not delete the object. The
    // hook is needed because the Manager is created inside Main.
    host.onController = [&](Manager& m) { m.SetAutomationObject(std::unique_ptr<QObject>(automation)); };
    ASSERT_TRUE(GlobalModule::Main(host));
    ASSERT_TRUE(GlobalModule::gScriptControl);
    ScriptModule* global = GlobalModule::gScriptControl->Module(QString(), false);
    // The script sees the object under the name qrx, and its Qt property objectName can be read
    // from there.
    ASSERT_TRUE(global->AddCode(QStringLiteral("function f() { return qrx.objectName; }")));
    ASSERT_TRUE(global->Run(*global->FindProcedure(QStringLiteral("f")), {}));
    EXPECT_EQ(global->Result().toString(), QStringLiteral("automation"));
    // A reset drops the code and adds the object again.
    GlobalModule::gManager->ResetScriptEngine();
    global = GlobalModule::gScriptControl->Module(QString(), false);
    EXPECT_FALSE(global->FindProcedure(QStringLiteral("f")));
    // In script, typeof on an unknown name gives "undefined" instead of an error, so the answer
    // "object" shows that qrx was added again.
    ASSERT_TRUE(global->AddCode(QStringLiteral("function g() { return typeof qrx; }")));
    ASSERT_TRUE(global->Run(*global->FindProcedure(QStringLiteral("g")), {}));
    EXPECT_EQ(global->Result().toString(), QStringLiteral("object"));
}

TEST_F(StartupTest, SuccessShowsTheMainWindowWithSettingsLoaded)
{
    host.args = {QStringLiteral("a.xml"), QStringLiteral("-x")};
    // Checked before Main, so the filled label further down is known to come from this run.
    EXPECT_TRUE(GlobalModule::gNodeTypeLabel[13].isEmpty());
    ASSERT_TRUE(GlobalModule::Main(host));
    // The node-type tables are filled before the main window loads.
    EXPECT_EQ(GlobalModule::gNodeTypeLabel[13], QString(3, QChar(0x30FB)));
    EXPECT_EQ(GlobalModule::gNodeDivClass[1], QStringLiteral("ndE"));
    EXPECT_EQ(GlobalModule::gNodeLabelClass[4], QStringLiteral("ntCD"));
    EXPECT_TRUE(GlobalModule::gAllowedChild[1][1]);
    // The indexes follow the DOM node type numbers, parent first: a document (9) may hold a
    // comment (8) but not text (3), and an element (1) may hold an element but not an attribute
    // (2).
    EXPECT_TRUE(GlobalModule::gAllowedChild[9][8]);
    EXPECT_FALSE(GlobalModule::gAllowedChild[9][3]);
    EXPECT_FALSE(GlobalModule::gAllowedChild[1][2]);
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_EQ(host.windowsLoaded, 1);
    EXPECT_EQ(host.splashShown, 1);
    EXPECT_EQ(host.splashClosed, 1);
    EXPECT_EQ(GlobalModule::gFrmMain, &host.window);
    ASSERT_TRUE(GlobalModule::gManager);
    EXPECT_TRUE(GlobalModule::gUrlOrFile);
    EXPECT_TRUE(GlobalModule::gManagerUtil);
    EXPECT_EQ(GlobalModule::gManager->MainWindow(), &host.window);
    // The arguments are queued as given: "-x" stays in the list beside "a.xml" and is not taken
    // out as a switch.
    EXPECT_EQ(GlobalModule::gManager->QueuedFiles(), host.args);
    EXPECT_TRUE(GlobalModule::gManager->FirstRun());
    EXPECT_TRUE(GlobalModule::gManager->StatusOk());
    EXPECT_TRUE(GlobalModule::gIsNt);
    EXPECT_TRUE(GlobalModule::gIsNt5OrLater);
    EXPECT_FALSE(GlobalModule::gUiReady); // set once the task pane has loaded
    ASSERT_TRUE(GlobalModule::gOptions);
    EXPECT_EQ(GlobalModule::gManager->OperationDisplayNames().size(), 10);
    EXPECT_TRUE(QFileInfo(SettingsPath("app.xml")).isFile());
}

TEST_F(StartupTest, BrowserVersionBoundaries)
{
    const struct
    {
        // The minor part is not read as a decimal fraction: "5.50" passes, while "5.5" and "5.49"
        // do not. Letters after a high enough major number do no harm, as in "6.x", but "x.9" has
        // no major number and fails.
        const char* version;
        bool passes;
    } cases[] = {{"5.50", true},  {"5.50.4807.2300", true},
                 {"6.0", true},   {"6.0.2900.2180", true},
                 {"6.4.2", true}, {"5.49", false},
                 {"5.0", false},  {"5.5", false},
                 {"", false},     {"6", false},
                 {"abc", false},  {"600", true},
                 {"6.x", true},   {"x.9", false}};
    for (const auto& c : cases) {
        FakeHost h;
        h.browser = QString::fromLatin1(c.version);
        EXPECT_EQ(GlobalModule::CheckBrowserVersion(h), c.passes) << c.version;
        EXPECT_EQ(h.messages.size(), c.passes ? 0 : 1) << c.version;
    }
    // The starting values 7 and 8 show which outputs are written. "600" has no dot, so major
    // becomes 600 and minor keeps the caller's 8; callers must therefore set both beforehand.
    qint32 major = 7, minor = 8;
    CommonGeneral::ParseIeVersion(QStringLiteral("600"), major, minor);
    EXPECT_EQ(major, 600);
    EXPECT_EQ(minor, 8);
}

TEST_F(StartupTest, FreeSpaceBoundaries)
{
    const struct
    {
        qint64 program, root;
        bool passes;
        // How many volumes were asked about. It is 1 when the program folder already falls short,
        // as with 9,999,999 bytes or -1. Exactly 10,000,000 bytes is enough.
        int asked;
    } cases[] = {{10'000'000, 10'000'000, true, 2},
                 {9'999'999, 10'000'000, false, 1}, // the second volume is not asked
                 {10'000'000, 9'999'999, false, 2},
                 {-1, 10'000'000, false, 1}};
    for (const auto& c : cases) {
        FakeHost h;
        h.program = programFolder;
        h.programFree = c.program;
        h.rootFree = c.root;
        EXPECT_EQ(GlobalModule::HasFreeDiskSpace(h), c.passes) << c.program << " " << c.root;
        EXPECT_EQ(h.freeAsked.size(), c.asked);
        // The program folder is asked about first, then the root. QStringList::value gives an
        // empty string for a missing entry, so a failed count above does not lead to an access out
        // of range.
        EXPECT_EQ(h.freeAsked.value(0), programFolder);
        if (c.asked > 1) {
            EXPECT_EQ(h.freeAsked.value(1), QStringLiteral("/"));
        }
    }
}

TEST_F(StartupTest, OperatingSystemFlags)
{
    const struct
    {
        bool nt;
        int code;
        // Code 4 is the lowest that passes, with or without NT. The nt5 flag needs both NT and
        // code 5 or more, so {false, 5} passes but leaves it false.
        bool passes, nt5;
    } cases[] = {{true, 6, true, true},   {true, 5, true, true},   {true, 4, true, false},  {false, 5, true, false},
                 {false, 4, true, false}, {true, 3, false, false}, {false, 1, false, false}};
    for (const auto& c : cases) {
        FakeHost h;
        h.isNt = c.nt;
        h.osCode = c.code;
        // Cleared for each row, so a true left by the row before cannot pass for this row's
        // answer.
        GlobalModule::gIsNt5OrLater = false;
        QString name;
        EXPECT_EQ(GlobalModule::CheckWindowsVersion(h, name), c.passes) << c.nt << c.code;
        EXPECT_EQ(GlobalModule::gIsNt5OrLater, c.nt5) << c.nt << c.code;
        // The NT flag is set even when the version itself is refused, as in the row {true, 3}.
        EXPECT_EQ(GlobalModule::gIsNt, c.nt);
    }
}

TEST_F(StartupTest, MessagesComeFromTheResourceLanguage)
{
    // Overrides the English set by the fixture, whose TearDown resets the language again.
    ResourceStrings::SetLanguage(QStringLiteral("ja"));
    host.single = false;
    EXPECT_FALSE(GlobalModule::Main(host));
    // The Japanese table has no title text: "Error" comes from English.
    EXPECT_EQ(host.messages,
              QStringList{QStringLiteral("Error|このソフトウェアを、同時に複数個、起動することはできません。")});
}

TEST_F(StartupTest, ApplicationFontFromTheLoadedOptions)
{
    // Must be written before Main, which loads the options during startup and takes the
    // application font from them.
    WriteFile(SettingsPath("app.xml"),
              Utf16(QStringLiteral("<appSetting><object name=\"Options\">"
                                   "<param name=\"ApplicationFontName\" value=\"DejaVu Serif\"/>"
                                   "<param name=\"ApplicationFontSize\" value=\"13\"/></object></appSetting>")));
    ASSERT_TRUE(GlobalModule::Main(host));
    EXPECT_EQ(GlobalModule::gAppFont.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(GlobalModule::gAppFont.pointSize(), 13);
}

} // namespace
