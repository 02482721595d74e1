/*
 * Runs short scripts against the qrx object and checks both what they get back and what reaches
 * the main window. The fixture builds the manager, the script engine and the automation object,
 * and puts a recording window in place of the real one; Run wraps the statements in a function,
 * runs it and turns its value or its error into text. Two global flags steer the outcome:
 * gUiReady, without which dialogs and file menu commands do nothing and opened paths are queued,
 * and gFileOpenAllowed, the gate that a handshake number opens for scripts.
 */
#include "core/GlobalModule.h"
#include "core/MainWindowServices.h"
#include "core/UiTextNames.h"
#include "scripting/Application.h"
#include "scripting/ScriptVarDataSet.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QEventLoop>

#include <stdexcept>
#include <QThread>
#include <QTimer>

namespace {

// The main window as the automation object sees it: records what it was
// asked and answers as told. Its dialogs run a nested event loop, as real
// modal dialogs do.
class FakeWindow : public MainWindowServices
{
public:
    // One entry per recorded call, in the order the calls finish. Tests compare the whole list, so
    // the wording of the entries is part of the expectations.
    QStringList calls;
    // What a message box answers: in the rows below 1 stands for OK, 2 for Cancel and 0 for a box
    // that was not shown.
    int answer = 1;
    bool cancel = false;
    // Handed back even when cancel is set, so that a test can tell whether the caller looks at the
    // cancelled flag.
    QString entered;
    bool openResult = true;
    // How long a dialog stays up, in milliseconds; 0 still goes through a run of the event loop.
    int dialogMs = 0;

    bool OpenFile(const QString& path) override
    {
        calls << QStringLiteral("open ") + path;
        return openResult;
    }
    bool OpenFileAndRunScript(const QString& path, const QString& module, const QString& function) override
    {
        calls << QStringLiteral("open %1 and run %2.%3").arg(path, module, function);
        return openResult;
    }
    void ShowHelp(const QString&, qrx::shell::HelpCommand, int) override { }
    void ShowMessage(const QString& text, const QString& title) override { calls << title + QLatin1Char('|') + text; }
    int ShowMessageBox(const QString& text, int buttons, const QString& title) override
    {
        // The dialog runs before it is recorded, so its entry appears when it closes.
        Modal();
        calls << QStringLiteral("box %1 ").arg(buttons) + title + QLatin1Char('|') + text;
        return answer;
    }
    QString InputBox(const QString& title, const QString& prompt, const QString& text, bool& cancelled) override
    {
        Modal();
        calls << QStringLiteral("input ") + title + QLatin1Char('|') + prompt + QLatin1Char('|') + text;
        cancelled = cancel;
        return entered;
    }
    void ShowHiddenChildWindows() override { calls << QStringLiteral("show hidden"); }
    void OpenFileWithDialog() override { calls << QStringLiteral("open dialog"); }
    void NewDocument() override { calls << QStringLiteral("new"); }
    void NewDocumentFromTemplate() override { calls << QStringLiteral("new from template"); }
    bool SaveActiveWindow() override
    {
        calls << QStringLiteral("save");
        return openResult;
    }

private:
    // The timer is started before the loop, as exec() does not return until something inside the
    // loop has called quit.
    void Modal()
    {
        QEventLoop loop;
        QTimer::singleShot(dialogMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

class ApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the engine and the automation object both have to exist before
        // ResetScriptEngine, which adds the object to the engine.
        GlobalModule::gManager = std::make_unique<Manager>(QStringLiteral(QRX_PROGRAM_DIR));
        GlobalModule::gFrmMain = &window;
        GlobalModule::gScriptControl = std::make_unique<ScriptHost>();
        GlobalModule::gManager->SetAutomationObject(std::make_unique<Application>());
        GlobalModule::gManager->ResetScriptEngine();
        host = GlobalModule::gScriptControl.get();
    }
    void TearDown() override { GlobalModule::Shutdown(); }

    // Runs script statements; the value they return as text, or "!" and the error.
    QString Run(const QString& body)
    {
        // The statements become the body of a function, so that return works in them. The prefix
        // of an error tells its kind: two exclamation marks if the code was not accepted, one if
        // it failed while running.
        ScriptModule* m = host->Module(QStringLiteral("T"), true);
        if (!m->AddCode(QStringLiteral("function t() {\n%1\n}").arg(body)))
            return QStringLiteral("!!") + host->LastError.description;
        if (!m->Run(*m->FindProcedure(QStringLiteral("t")), {}))
            return QStringLiteral("!") + host->LastError.description;
        return m->Result().toString();
    }

    FakeWindow window;
    // Not owned; gScriptControl holds the object.
    ScriptHost* host = nullptr;
};

TEST_F(ApplicationTest, DialogsWaitForTheUserInterface)
{
    // gUiReady is not set in this test: prompt gives an empty text and confirm gives false, and
    // the script goes on instead of failing.
    EXPECT_EQ(Run(QStringLiteral("qrx.alert('a'); return qrx.prompt('p', 'd') + '|' + qrx.confirm('c');")),
              QStringLiteral("|false"));
    EXPECT_TRUE(window.calls.isEmpty()) << window.calls.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ApplicationTest, DialogsReturnTheUsersAnswerToTheScript)
{
    GlobalModule::gUiReady = true;
    const QString title = GlobalModule::gManager->GetUiText(UiTextId::QuorixXMLEditor);
    const struct
    {
        const char* what;
        // Sets the window up as the user would answer; it runs after the fields have been put back
        // to their defaults.
        std::function<void(FakeWindow&)> user;
        const char* script;
        const char* result;
        // An empty list means that the calls are not compared, not that there must be none.
        QStringList calls;
    } cases[] = {
        {"alert",
         [](FakeWindow&) {},
         "return qrx.alert('hello');",
         "undefined",
         {QStringLiteral("box 0 ") + title + QStringLiteral("|hello"), QStringLiteral("show hidden")}},
        {"confirm OK",
         [](FakeWindow& w) { w.answer = 1; },
         "return qrx.confirm('sure?');",
         "true",
         {QStringLiteral("box 1 ") + title + QStringLiteral("|sure?"), QStringLiteral("show hidden")}},
        {"confirm Cancel", [](FakeWindow& w) { w.answer = 2; }, "return qrx.confirm('sure?');", "false", {}},
        {"confirm not shown", [](FakeWindow& w) { w.answer = 0; }, "return qrx.confirm('sure?');", "false", {}},
        {"prompt",
         [](FakeWindow& w) { w.entered = QStringLiteral("typed"); },
         "return qrx.prompt('name?', 'def');",
         "typed",
         {QStringLiteral("input Quorix|name?|def"), QStringLiteral("show hidden")}},
        {"prompt cancelled",
         [](FakeWindow& w) {
             w.entered = QStringLiteral("typed");
             w.cancel = true;
         },
         "return qrx.prompt('name?', 'def');",
         "",
         {}},
        {"numbers become text",
         [](FakeWindow&) {},
         "qrx.alert(42); return 1;",
         "1",
         {QStringLiteral("box 0 ") + title + QStringLiteral("|42"), QStringLiteral("show hidden")}},
        {"too few arguments", [](FakeWindow&) {}, "return qrx.prompt('only one');", "!Insufficient arguments", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one window, so what the row before left is cleared first.
        window.calls.clear();
        window.answer = 1;
        window.cancel = false;
        window.entered.clear();
        c.user(window);
        EXPECT_EQ(Run(QString::fromUtf8(c.script)), QString::fromUtf8(c.result));
        if (!c.calls.isEmpty()) {
            EXPECT_EQ(window.calls, c.calls);
        }
    }
}

TEST_F(ApplicationTest, TimeInADialogDoesNotCountAgainstTheScript)
{
    GlobalModule::gUiReady = true;
    host->SetTimeout(300);
    window.dialogMs = 250;
    // Three dialogs of 250 ms make 750 ms, well past the limit of 300, while one alone stays below
    // it: the script reaches its end only if the time in the dialogs is not added up.
    EXPECT_EQ(Run(QStringLiteral("for (var i = 0; i < 3; ++i) qrx.alert(i); return 'done';")), QStringLiteral("done"));
}

TEST_F(ApplicationTest, FileOpenFollowsTheAutomationGate)
{
    const QString handshake = QString::number(Application::HandshakeNumber());
    // Closed: nothing happens.
    EXPECT_EQ(Run(QStringLiteral("return qrx.FileOpen('/tmp/a.xml');")), QStringLiteral("false"));
    // A path refused at the gate is dropped, not kept for later.
    EXPECT_TRUE(GlobalModule::gManager->QueuedFiles().isEmpty());
    // The handshake opens it (numbers in text convert); before the window is ready paths queue.
    EXPECT_EQ(Run(QStringLiteral("return qrx.FileCommand(0, '%1');").arg(handshake)), QStringLiteral("false"));
    // The handshake answers false even when the number is right, so the flag is what shows that it
    // worked.
    EXPECT_TRUE(GlobalModule::gFileOpenAllowed);
    EXPECT_EQ(Run(QStringLiteral("return qrx.FileOpen('/tmp/a.xml') + '|' + qrx.FileOpen2('/tmp/b.xml', 'M', 'f');")),
              QStringLiteral("false|false"));
    // Both members put their path in the queue, and both answer false to the script, as nothing
    // has been opened yet.
    EXPECT_EQ(GlobalModule::gManager->QueuedFiles(), QStringList({"/tmp/a.xml", "/tmp/b.xml"}));
    EXPECT_TRUE(window.calls.isEmpty());
    // Ready: the window opens it and its answer is the result.
    GlobalModule::gUiReady = true;
    // With the gate open and the window ready, the false below comes from the window itself.
    window.openResult = false;
    EXPECT_EQ(Run(QStringLiteral("return qrx.FileOpen('/tmp/c.xml');")), QStringLiteral("false"));
    window.openResult = true;
    EXPECT_EQ(Run(QStringLiteral("return qrx.FileOpen('/tmp/d.xml') + '|' + qrx.FileOpen2('/tmp/e.xml', 'M', 'f');")),
              QStringLiteral("true|true"));
    EXPECT_EQ(window.calls, QStringList({"open /tmp/c.xml", "open /tmp/d.xml", "open /tmp/e.xml and run M.f"}));
    // A wrong number closes the gate again.
    EXPECT_EQ(Run(QStringLiteral("return qrx.FileCommand(0, %1 + 1);").arg(handshake)), QStringLiteral("false"));
    EXPECT_FALSE(GlobalModule::gFileOpenAllowed);
    EXPECT_EQ(Run(QStringLiteral("return qrx.FileOpen('/tmp/f.xml') + '|' + qrx.FileOpen2('/tmp/g.xml', 'M', 'f');")),
              QStringLiteral("false|false"));
    // Still the three opens from before: the refused paths did not reach the window.
    EXPECT_EQ(window.calls.size(), 3);
}

// Scripts meet the same bounds as bus clients: a message is cut to what a box
// shows, and a path longer than the system allows opens nothing.
TEST_F(ApplicationTest, ScriptsMeetTheBoundsOfEveryText)
{
    GlobalModule::gUiReady = true;
    // Set directly, without a handshake, so that the length of the path is what refuses it below.
    GlobalModule::gFileOpenAllowed = true;
    const QString title = GlobalModule::gManager->GetUiText(UiTextId::QuorixXMLEditor);
    EXPECT_EQ(
        Run(QStringLiteral(
            "var s = 'x'.repeat(100000); qrx.alert(s);"
            "return qrx.FileOpen('/' + s) + '|' + qrx.TextFilter(s + s + s + s + s + s + s + s + s + s + s, 0);")),
        QStringLiteral("false|"));
    // 8191 characters and the ellipsis make 8192. The path of 100001 characters left no entry, and
    // the filter answered its text of 1100000 characters with an empty one.
    EXPECT_EQ(window.calls, QStringList({QStringLiteral("box 0 ") + title + QLatin1Char('|')
                                             + QString(8191, QLatin1Char('x')) + QChar(0x2026),
                                         QStringLiteral("show hidden")}));
}

// A replacement that copies the text around each match can ask for far more than the
// text and replacement suggest: the answer stops growing at the bound, and the script
// gets an error it can catch instead of the editor spending the memory.
TEST_F(ApplicationTest, ARegExpAnswerPastItsBoundIsAnErrorTheScriptCanCatch)
{
    // These tokens stand for the text before and the text after a match. With 45000 matches the
    // copies add up to 0 + 1 + ... + 44999 = 1012477500 characters, from a text of 45000.
    for (const char* token : {"$`", "$'"}) {
        SCOPED_TRACE(token);
        EXPECT_EQ(Run(QStringLiteral("try { return qrx.TextFilterRegExp('a'.repeat(45000), 'a', \"%1\", true, false)"
                                     ".length; } catch (e) { return e.number + ' ' + e.message; }")
                          .arg(QLatin1String(token))),
                  QStringLiteral("-2146828274 Out of string space"));
    }
    // Within the bound the tokens work as usual: for the match b the text before is a and the text
    // after is c, hence [a|c].
    EXPECT_EQ(Run(QStringLiteral("return qrx.TextFilterRegExp('abc', '.', \"[$`|$']\", true, false);")),
              QStringLiteral("[|bc][a|c][ab|]"));
    // Another program calling the member directly gets the empty result.
    auto* app = qobject_cast<Application*>(GlobalModule::gManager->AutomationObject());
    // No script is running here that could catch an error.
    EXPECT_EQ(
        app->TextFilterRegExp(QString(45000, QLatin1Char('a')), QStringLiteral("a"), QStringLiteral("$`"), true, false),
        QString());
}

TEST_F(ApplicationTest, FileCommandsReachTheFileMenuOnceTheWindowIsReady)
{
    const QString script = QStringLiteral("var r = []; for (var t = 1; t <= 5; ++t) r.push(qrx.FileCommand(t, 0));"
                                          " return r.join(',');");
    EXPECT_EQ(Run(script), QStringLiteral("false,false,false,false,false"));
    EXPECT_TRUE(window.calls.isEmpty());
    GlobalModule::gUiReady = true;
    window.openResult = false;
    // Commands 1 to 3 answer true whatever openResult says, 4 passes on the answer of the save,
    // here false, and 5 is no command, so five numbers leave four calls.
    EXPECT_EQ(Run(script), QStringLiteral("true,true,true,false,false"));
    EXPECT_EQ(window.calls, QStringList({"open dialog", "new", "new from template", "save"}));
}

TEST_F(ApplicationTest, AResetAddsTheSameObjectAgain)
{
    auto* app = GlobalModule::gManager->AutomationObject();
    ASSERT_EQ(Run(QStringLiteral("return typeof qrx.alert;")), QStringLiteral("function"));
    GlobalModule::gManager->ResetScriptEngine();
    // Two resets in a row have to leave the same state as one.
    GlobalModule::gManager->ResetScriptEngine();
    EXPECT_EQ(GlobalModule::gManager->AutomationObject(), app);
    // The members are reached through qrx: alert by itself is undefined, so the object's members
    // have not become global names.
    EXPECT_EQ(Run(QStringLiteral("return typeof qrx.confirm + typeof alert;")), QStringLiteral("functionundefined"));
}

TEST_F(ApplicationTest, AVariableXmlCannotHoldIsAnErrorTheScriptCanCatch)
{
    // The store as the editor wires it: a refusal arrives as an exception.
    ScriptVarDataSet store;
    // The functions hold a reference to store and are kept outside this test, so they have to be
    // replaced before it ends.
    Application::SetScriptAccess({
        [&store](const QString& ns, const QString& name) { return store.GetValue(ns, name); },
        [&store](const QString& ns, const QString& name, const QString& value) {
            QString error;
            if (!store.SetValue(ns, name, value, &error))
                throw std::invalid_argument(error.toStdString());
        },
        [](const QString&, QString&) { return false; },
    });
    // The backslashes are doubled, so the escape reaches the script engine as text and the engine
    // makes the character.
    const char* const forbidden[] = {"\\u0000", "\\u0001", "\\u001F", "\\uD800", "\\uDC00", "\\uFFFE", "\\uFFFF"};
    // One place each for the namespace, the name and the value, so that each forbidden character
    // is tried in all three.
    const char* const places[] = {"qrx.WriteVarString('n%1', 'v', 'x')", "qrx.WriteVarString('n', 'v%1', 'x')",
                                  "qrx.WriteVarString('n', 'v', 'x%1')"};
    for (const char* character : forbidden) {
        for (const char* place : places) {
            const QString call = QString::fromLatin1(place).arg(QString::fromLatin1(character));
            SCOPED_TRACE(call.toStdString());
            EXPECT_EQ(Run(QStringLiteral("try { %1; return 'stored'; } catch (e) { return e.number + ' ' + "
                                         "(e.description.indexOf('XML') >= 0); }")
                              .arg(call)),
                      QStringLiteral("-2146828283 true"));
            // Uncaught, it stops the script with the reason.
            const QString uncaught = Run(call + u';');
            EXPECT_TRUE(uncaught.startsWith(QStringLiteral("!"))) << uncaught.toStdString();
        }
    }
    // Texts longer than a variable keeps: the same error, nothing stored.
    const char* const tooLong[] = {"qrx.WriteVarString('n'.repeat(4097), 'v', 'x')",
                                   "qrx.WriteVarString('n', 'v'.repeat(4097), 'x')",
                                   "qrx.WriteVarString('n', 'v', 'x'.repeat(4 * 1024 * 1024 + 1))"};
    for (const char* call : tooLong) {
        SCOPED_TRACE(call);
        EXPECT_EQ(Run(QStringLiteral("try { %1; return 'stored'; } catch (e) { return e.number + ' ' + "
                                     "(e.description.indexOf('longer than') >= 0); }")
                          .arg(QLatin1String(call))),
                  QStringLiteral("-2146828283 true"));
    }
    // No namespace either: a refused write does not leave an empty one behind.
    EXPECT_EQ(store.Namespaces().Count(), 0);
    // The longest ones are kept.
    EXPECT_EQ(Run(QStringLiteral("qrx.WriteVarString('n'.repeat(4096), 'v'.repeat(4096), 'x'.repeat(4 * 1024 * 1024)); "
                                 "return qrx.ReadVarString('n'.repeat(4096), 'v'.repeat(4096)).length;")),
              QStringLiteral("4194304"));
    // Tab, line ends and the rest of Unicode are stored.
    EXPECT_EQ(Run(QStringLiteral("qrx.WriteVarString('n', 'v', 'a\\t\\r\\n\\uD83D\\uDE00'); "
                                 "return qrx.ReadVarString('n', 'v') === 'a\\t\\r\\n\\uD83D\\uDE00';")),
              QStringLiteral("true"));
    // Another program calling the member directly gets no exception.
    auto* app = qobject_cast<Application*>(GlobalModule::gManager->AutomationObject());
    // Refused like the writes above, but silently: the read that follows finds an empty text.
    app->WriteVarString(QStringLiteral("m"), QStringLiteral("v"), QString(QChar(1)));
    EXPECT_EQ(app->ReadVarString(QStringLiteral("m"), QStringLiteral("v")), QString());
    Application::SetScriptAccess({});
}

} // namespace
