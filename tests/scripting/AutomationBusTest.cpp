// The automation object as other programs see it: a second process calls its
// members over a session bus private to the test.
#include "core/GlobalModule.h"
#include "core/Manager.h"
#include "platform/automation/AutomationNames.h"
#include "platform/automation/AutomationServer.h"
#include "platform/script/ScriptHost.h"
#include "scripting/Application.h"
#include "document/Document.h"
#include "document/DocumentHold.h"
#include "tools/ManagerTools.h"
#include "tools/TransformWatch.h"

#include "CancellingWaitWindow.h"
#include "FakeAutomationWindow.h"
#include "PrivateSessionBus.h"
#include "ServedCall.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <stdexcept>
#include <utility>

namespace {

// Serves the automation object from this process and calls it from a second one, so that a call
// goes through the bus and its limits as it would for another program. What a member does is read
// from the recording window, what it answers from the line the client prints. Manager, engine and
// object are built anew for each test; a client lives for one Call, so what it did to its own gate
// does not last beyond that.
class AutomationBusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a bus there is nothing to register on, so the test stops here.
        ASSERT_TRUE(bus.Ok());
        GlobalModule::gManager = std::make_unique<Manager>(QStringLiteral(QRX_PROGRAM_DIR));
        GlobalModule::gFrmMain = &window;
        GlobalModule::gScriptControl = std::make_unique<ScriptHost>();
        // The manager needs the object before the engine is reset, which adds it for scripts, and
        // before the server asks for it below.
        GlobalModule::gManager->SetAutomationObject(std::make_unique<Application>());
        GlobalModule::gManager->ResetScriptEngine();
        // The window stays owned by the fixture; TearDown takes the pointer back.
        Application::SetWindowServices(&window);
        ASSERT_TRUE(server.Register(GlobalModule::gManager->AutomationObject())) << server.LastError().toStdString();
        // Arguments are written for the client as type and value: i: for a number, s: for text, b:
        // for true or false, and r: for a repeated character, as in r:4097:n.
        handshake = QStringLiteral("i:%1").arg(Application::HandshakeNumber());
    }
    // Unregisters first, so that no call can arrive while the parts behind the object go away. The
    // script functions are cleared because some tests set functions that refer to their local
    // variables, which are gone by now.
    void TearDown() override
    {
        server.Unregister();
        Application::SetWindowServices(nullptr);
        Application::SetScriptAccess({});
        GlobalModule::Shutdown();
    }

    // One line per call (calls separated by ";;"), from a second process: one
    // client of the bus, which first sends the calls that OpenGate set.
    QStringList Call(const QStringList& arguments)
    {
        // This process is the one that answers the calls, so it has to go on handling them until
        // the client ends.
        const QStringList lines = qrx::test::RunServing(QStringLiteral(QRX_BUS_CALL), opening + arguments)
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Drops the answers of the opening calls, one per separator: none before OpenGate, one
        // after it, and two when a test has added another call to opening.
        return lines.mid(opening.count(QStringLiteral(";;")));
    }
    QString CallOne(const QStringList& arguments)
    {
        const QStringList lines = Call(arguments);
        // Another number of lines turns into a text such as <2 lines>, which then fails the
        // caller's comparison with a readable message.
        return lines.size() == 1 ? lines.first() : QStringLiteral("<%1 lines>").arg(lines.size());
    }
    // Each client has its own gate: from here on every client sends the
    // handshake before its calls.
    void OpenGate()
    {
        // Empties opening first, so that the handshake is sent once and its own answer is not cut
        // off as an opening line.
        opening.clear();
        // The right number is answered with false as well; that the gate is open shows in the
        // calls that follow.
        ASSERT_EQ(CallOne({"FileCommand", "i:0", handshake}), QStringLiteral("= false"));
        opening = QStringList({"FileCommand", "i:0", handshake, ";;"});
    }

    // One member call: the line it answers ("failed..." compared by its start)
    // and the routines the window recorded.
    struct CallRow
    {
        QStringList call;
        // The line as the client prints it: an equals sign and the value, the word none for a
        // member without a result, or the word failed with the error's name.
        const char* result;
        // Empty when the call must not reach a recorded routine; this is checked as strictly as a
        // filled list.
        QStringList recorded;
    };
    // Takes the table by reference, so that its length comes from the array and no count has to be
    // kept beside it.
    template <size_t N>
    void ExpectRows(const CallRow (&rows)[N])
    {
        for (const CallRow& r : rows) {
            SCOPED_TRACE(r.call.join(QLatin1Char(' ')).toStdString());
            // Cleared for each row, as one window serves the whole table.
            window.calls.clear();
            const QString line = CallOne(r.call);
            // The choice goes by the answer received. A failure where a value was expected lands
            // here too and does not match, as it does not start with the equals sign.
            if (line.startsWith(QStringLiteral("failed")))
                EXPECT_TRUE(line.startsWith(QString::fromUtf8(r.result))) << line.toStdString();
            else
                EXPECT_EQ(line, QString::fromUtf8(r.result));
            EXPECT_EQ(window.calls, r.recorded);
        }
    }

    // A file that exists, for the members that open one.
    QString Fixture()
    {
        // The blank in the name has to survive the client's command line and the bus along with
        // the rest of the path.
        const QString path = dir.filePath(QStringLiteral("a b.xml"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("<r><a/></r>");
        // The path comes back even if the file could not be opened. Its content matters to the
        // tests: /r/a is there to be found, /r/zz is not.
        return path;
    }

    // Declared first and so destroyed last, after the server that is registered on it.
    qrx::test::PrivateSessionBus bus;
    FakeAutomationWindow window;
    qrx::automation::AutomationServer server;
    QString handshake;
    // Calls that go before those of each client, each closed by a separator; empty until OpenGate
    // fills it.
    QStringList opening;
    QTemporaryDir dir;
};

TEST_F(AutomationBusTest, TheBusListsTheMembersInTheirOrder)
{
    // The two members that take or give a DOM node serve scripts only.
    const QStringList members = {"alert",
                                 "prompt",
                                 "confirm",
                                 "FileCommand",
                                 "FileOpen",
                                 "FileOpen2",
                                 "EditCommand",
                                 "EditInsertNodeUI",
                                 "EditInsertNode",
                                 "EditSetXmlDecl",
                                 "EditSelectNode",
                                 "EditInsertPalette",
                                 "WindowCommand",
                                 "ClipboardCopy",
                                 "ClipboardSetText",
                                 "GetXmlNodeType",
                                 "GetXmlNodeNameValue",
                                 "NodeExistsInDocument",
                                 "TextFilterRegExp",
                                 "TextFilterNarrowWide",
                                 "TextFilter",
                                 "SetXmlNodeValue",
                                 "UriResolve",
                                 "ReadVarString",
                                 "WriteVarString",
                                 "WebOpen",
                                 "WebGetProperty",
                                 "HtmlGet",
                                 "HtmlSet",
                                 "HtmlMethod",
                                 "QScriptPackage",
                                 "ShowHTMLDialog",
                                 "Xslt",
                                 "PathIs"};
    QStringList expected;
    for (const QString& m : members)
        expected << QStringLiteral("method ") + m;
    // The comparison covers the order as well, so a member that is moved fails here just as a
    // missing one does.
    EXPECT_EQ(Call({"@introspect"}), expected);
}

// Each gated member before the handshake, after it, and after a wrong number.
TEST_F(AutomationBusTest, GatedMembersAnswerOnlyWhileTheGateIsOpen)
{
    // With the window ready, a refusal below comes from the gate and not from a file being queued.
    GlobalModule::gUiReady = true;
    const QString file = Fixture();
    const struct
    {
        QStringList call;
        // The answer with the gate open. With the gate closed the members say false, or give an
        // empty text in the case of WebOpen.
        const char* open;
        QString recorded;
    } rows[] = {
        {{"FileOpen", "s:/tmp/x.xml"}, "= true", "open /tmp/x.xml"},
        {{"FileOpen2", "s:/tmp/y.xml", "s:M", "s:f"}, "= true", "open /tmp/y.xml and run M.f"},
        {{"NodeExistsInDocument", "s:" + file, "s:/r/a"}, "= true", "dom " + file},
        {{"WebOpen", "s:http://h/", "s:w", "s:M", "s:f", "i:1", "s:n"}, "= w", "browser http://h/ w M f 1 n"},
        {{"HtmlMethod", "s:w", "i:1", "s:id", "i:0", "i:2"}, "= true", "html method w 1 id 0 2"},
    };
    QStringList all;
    // The list ends with a separator after the last call, which adds no call and no line of its
    // own.
    for (const auto& r : rows)
        all << r.call << QStringLiteral(";;");
    // Sends the whole table from one client, so the rows share a gate, and takes either form of
    // refusal. It is used twice, and what opening holds is the difference between the two runs.
    const auto closed = [&](const char* phase) {
        SCOPED_TRACE(phase);
        window.calls.clear();
        const QStringList lines = Call(all);
        // Guards the indexing below. A failure leaves the lambda, not the test.
        ASSERT_EQ(lines.size(), int(std::size(rows)));
        for (size_t i = 0; i < std::size(rows); ++i)
            EXPECT_TRUE(lines[i] == QStringLiteral("= false") || lines[i] == QStringLiteral("= "))
                << lines[i].toStdString();
        EXPECT_TRUE(window.calls.isEmpty()) << window.calls.join(QLatin1Char(',')).toStdString();
    };
    closed("before the handshake");
    OpenGate();
    // Here each row is a client of its own, which sends the handshake again before its call.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.call.first().toStdString());
        window.calls.clear();
        EXPECT_EQ(CallOne(r.call), QString::fromUtf8(r.open));
        EXPECT_EQ(window.calls, QStringList({r.recorded}));
    }
    // A wrong number closes the gate of the client that sent it.
    opening << QStringList(
        {"FileCommand", "i:0", QStringLiteral("i:%1").arg(Application::HandshakeNumber() + 1), ";;"});
    // opening now holds the right number followed by a wrong one, so this client had an open gate
    // before it lost it.
    closed("after a wrong number");
}

TEST_F(AutomationBusTest, BeforeTheWindowIsReadyFilesQueueAndDialogsAreNotShown)
{
    // The gate is open, so what holds the calls back is that the window is not ready.
    OpenGate();
    // Nothing here is an error: members without a result print none, the others their empty value
    // or false. The empty path is not queued although the gate is open, so its client does not
    // have to wait.
    EXPECT_EQ(Call({"FileOpen", "s:", ";;",      "alert", "s:hi", ";;",          "prompt",      "s:p",
                    "s:d",      ";;", "confirm", "s:c",   ";;",   "WebOpen",     "s:http://h/", "s:",
                    "s:",       "s:", "i:0",     "s:",    ";;",   "FileCommand", "i:2",         "i:0"}),
              QStringList({"= false", "none", "= ", "= false", "= ", "= false"}));
    EXPECT_TRUE(GlobalModule::gManager->QueuedFiles().isEmpty());
    EXPECT_TRUE(window.calls.isEmpty()) << window.calls.join(QLatin1Char(',')).toStdString();

    // A file is queued, and its client answered once the window, ready, has
    // tried it: whether it opened, as for a file opened at once.
    GlobalModule::gManager->SetMainWindow(&window);
    // Looks the object up at the moment a file has been tried and passes the outcome on; this is
    // how the waiting client gets its answer.
    GlobalModule::gManager->SetQueuedFileOpened([](const QString& path, bool opened) {
        qobject_cast<Application*>(GlobalModule::gManager->AutomationObject())->QueuedFileOpened(path, opened);
    });
    QStringList queuedWhenReady;
    QTimer ready;
    // The client is waiting for its answer, so the window has to become ready from a timer that
    // fires while the call is being served.
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (GlobalModule::gManager->QueuedFiles().isEmpty())
            return;
        // Stopped first, so that the window becomes ready once for each start of the timer.
        ready.stop();
        // Copied before OpenQueuedFiles works on the queue, so that the test can see what was
        // waiting.
        queuedWhenReady = GlobalModule::gManager->QueuedFiles();
        GlobalModule::gUiReady = true;
        GlobalModule::gManager->OpenQueuedFiles();
    });
    ready.start(5);
    EXPECT_EQ(Call({"FileOpen", "s:/tmp/a.xml", ";;", "FileOpen2", "s:/tmp/b.xml", "s:M", "s:f"}),
              QStringList({"= true", "= true"}));
    // Just the first file: the client sends its second call after the answer to the first, and by
    // then the window is ready and opens the file at once.
    EXPECT_EQ(queuedWhenReady, QStringList({"/tmp/a.xml"}));
    EXPECT_EQ(window.calls, QStringList({"open /tmp/a.xml", "open /tmp/b.xml and run M.f"}));

    GlobalModule::gUiReady = false;
    window.calls.clear();
    window.answer = false;
    // The window is not ready again, so the timer has to run once more; without it the call below
    // would sit in the queue with nothing to open it.
    ready.start(5);
    EXPECT_EQ(CallOne({"FileOpen2", "s:/tmp/c.xml", "s:M", "s:f"}), QStringLiteral("= false"));
    // The open fails, and the entry names no function to run, unlike the one for b.xml above.
    EXPECT_EQ(window.calls, QStringList({"open /tmp/c.xml"}));

    window.calls.clear();
    GlobalModule::gUiReady = true;
    window.answer = false;
    // window.answer governs the save, here false, but not confirm, which still gives true. Command
    // 5 is unknown and leaves no entry.
    EXPECT_EQ(Call({"alert", "s:hi", ";;", "prompt",      "s:p", "s:d", ";;", "confirm",     "s:c", ";;", "FileCommand",
                    "i:1",   "i:0",  ";;", "FileCommand", "i:4", "i:0", ";;", "FileCommand", "i:5", "i:0"}),
              QStringList({"none", "= ", "= true", "= true", "= false", "= false"}));
    EXPECT_EQ(window.calls, QStringList({"box 0 hi", "input Quorix|p|d", "box 1 c", "open dialog", "save"}));
}

// Every member without a gate, on good and bad arguments: its result and the
// routine it reached (none for a refused argument).
TEST_F(AutomationBusTest, MembersCheckTheirArgumentsAndReachTheirRoutine)
{
    GlobalModule::gUiReady = true;
    // A row reads as call, answer, routine. For the regular expressions the first flag asks for
    // all matches and the second ignores case: aXbx with x gives a-b- with both, a-bx without the
    // first and aXb- without the second. The circumflex matches after a line end as well, and an
    // expression that does not parse gives an empty text. In UriResolve, ../d against a base path
    // of /b/c leaves the folder /b/ and gives /d.
    const CallRow rows[] = {
        {{"EditCommand", "i:1", "i:2"}, "= true", {"modify 2"}},
        {{"EditCommand", "i:2", "i:0"}, "= true", {"undo"}},
        {{"EditCommand", "i:3", "i:0"}, "= true", {"redo"}},
        {{"EditCommand", "i:4", "i:3"}, "= true", {"delete 3"}},
        {{"EditCommand", "i:5", "i:12"}, "= true", {"move 12"}},
        {{"EditCommand", "i:6", "i:2"}, "= true", {"hidden 2"}},
        {{"EditCommand", "i:7", "i:128"}, "= true", {"to palette 128"}},
        {{"EditCommand", "i:8", "i:4"}, "= true", {"copy 4"}},
        {{"EditCommand", "i:0", "i:1"}, "= false", {}},
        {{"EditCommand", "i:9", "i:1"}, "= false", {}},
        {{"EditCommand", "i:-2147483648", "i:1"}, "= false", {}},
        {{"EditInsertNodeUI", "i:1", "i:7"}, "none", {"element ui 0"}},
        {{"EditInsertNodeUI", "i:2", "i:1"}, "none", {"attribute ui"}},
        {{"EditInsertNodeUI", "i:3", "i:2"}, "none", {"text ui 2"}},
        {{"EditInsertNodeUI", "i:4", "i:3"}, "none", {"cdata ui 3"}},
        {{"EditInsertNodeUI", "i:5", "i:1"}, "none", {"entity ui 1"}},
        {{"EditInsertNodeUI", "i:7", "i:-1"}, "none", {"pi ui 0"}},
        {{"EditInsertNodeUI", "i:8", "i:1"}, "none", {"comment ui 1"}},
        {{"EditInsertNodeUI", "i:6", "i:1"}, "none", {}},
        {{"EditInsertNodeUI", "i:99", "i:1"}, "none", {}},
        {{"EditInsertNode", "i:1", "i:3", "s:e", "s:"}, "= true", {"element e 3"}},
        {{"EditInsertNode", "i:2", "i:1", "s:a", "s:v"}, "= true", {"attribute a=v"}},
        {{"EditInsertNode", "i:3", "i:9", "s:", "s:t"}, "= true", {"chardata 3 t 0"}},
        {{"EditInsertNode", "i:4", "i:1", "s:", "s:d"}, "= true", {"chardata 4 d 1"}},
        {{"EditInsertNode", "i:8", "i:2", "s:", "s:c"}, "= true", {"chardata 8 c 2"}},
        {{"EditInsertNode", "i:7", "i:1", "s:pi", "s:x"}, "= false", {}},
        {{"EditSetXmlDecl", "s:1.0", "s:UTF-8", "s:yes"}, "= true", {"decl 1.0 UTF-8 yes"}},
        {{"EditSelectNode", "i:3", "s:/r", "i:5", "i:50"}, "= true", {"select 3 /r"}},
        {{"EditSelectNode", "i:0", "s:", "i:0", "i:0"}, "= true", {"select 0 "}},
        {{"EditSelectNode", "i:10", "s:b", "i:0", "i:0"}, "= true", {"select 10 b"}},
        {{"EditSelectNode", "i:11", "s:/r", "i:0", "i:0"}, "= false", {}},
        {{"EditSelectNode", "i:-1", "s:/r", "i:0", "i:0"}, "= false", {}},
        {{"EditInsertPalette", "i:2", "s:P"}, "= true", {"palette item 2 P"}},
        {{"EditInsertPalette", "i:0", "s:P"}, "= false", {}},
        {{"EditInsertPalette", "i:4", "s:P"}, "= false", {}},
        {{"WindowCommand", "i:1"}, "= true", {"close"}},
        {{"WindowCommand", "i:2"}, "= true", {"tile h"}},
        {{"WindowCommand", "i:3"}, "= true", {"tile v"}},
        {{"WindowCommand", "i:4"}, "= true", {"cascade"}},
        {{"WindowCommand", "i:5"}, "= true", {"arrange"}},
        {{"WindowCommand", "i:6"}, "= true", {"refresh"}},
        {{"WindowCommand", "i:9"}, "= true", {}},
        {{"ClipboardCopy", "i:5"}, "none", {"clipboard 5"}},
        {{"GetXmlNodeType", "s:/r/a", "i:1", "i:0"}, "= 1", {"node /r/a 1 0"}},
        {{"GetXmlNodeType", "s:/r/a/@x", "i:0", "i:3"}, "= 2", {"node /r/a/@x 0 3"}},
        {{"GetXmlNodeType", "s://comment()", "i:1", "i:0"}, "= 8", {"node //comment() 1 0"}},
        {{"GetXmlNodeType", "s:/r/b", "i:1", "i:0"}, "= 0", {"node /r/b 1 0"}},
        {{"GetXmlNodeType", "s:/r/[", "i:1", "i:0"}, "= 0", {"node /r/[ 1 0"}},
        {{"GetXmlNodeNameValue", "s:/r/a", "i:1", "i:0", "i:1"}, "= a", {"node /r/a 1 0"}},
        {{"GetXmlNodeNameValue", "s:/r/a/@x", "i:1", "i:0", "i:7"}, "= 1", {"node /r/a/@x 1 0"}},
        {{"GetXmlNodeNameValue", "s:/r/a", "i:1", "i:0", "i:2"}, "= ", {"node /r/a 1 0"}},
        {{"GetXmlNodeNameValue", "s:)", "i:1", "i:0", "i:1"}, "= ", {"node ) 1 0"}},
        {{"SetXmlNodeValue", "s:/r/a", "i:1", "i:0", "s:new"}, "= true", {"set /r/a new"}},
        {{"WebGetProperty", "i:2"}, "= p2", {"property 2"}},
        {{"WebGetProperty", "i:0"}, "= ", {}},
        {{"WebGetProperty", "i:4"}, "= ", {}},
        {{"HtmlGet", "s:", "i:1", "s:id", "i:0", "i:1", "s:href"}, "= html", {"html get  1 id 0 1 href"}},
        {{"HtmlSet", "s:w", "i:2", "s:p", "i:1", "s:t"}, "= true", {"html set w 2 p 1 t"}},
        {{"UriResolve", "s:http://a/b/c", "s:../d"}, "= http://a/d", {}},
        {{"UriResolve", "s:/x/y.xml", "s:z.xml"}, "= /x/z.xml", {}},
        {{"UriResolve", "s:http://a/", "s:mailto:q@r"}, "= mailto:q@r", {}},
        {{"TextFilterRegExp", "s:aXbx", "s:x", "s:-", "b:1", "b:1"}, "= a-b-", {}},
        {{"TextFilterRegExp", "s:aXbx", "s:x", "s:-", "b:0", "b:1"}, "= a-bx", {}},
        {{"TextFilterRegExp", "s:aXbx", "s:x", "s:-", "b:1", "b:0"}, "= aXb-", {}},
        {{"TextFilterRegExp", "s:a\nb", "s:^b", "s:c", "b:1", "b:0"}, "= a\\nc", {}},
        {{"TextFilterRegExp", "s:abc", "s:(", "s:-", "b:1", "b:0"}, "= ", {}},
        // The text around each match, copied for each: the answer stops where a reply ends.
        {{"TextFilterRegExp", "r:45000:a", "s:a", "s:$`", "b:1", "b:0"},
         "failed org.freedesktop.DBus.Error.LimitsExceeded",
         {}},
        {{"TextFilterRegExp", "r:45000:a", "s:a", "s:$'", "b:1", "b:0"},
         "failed org.freedesktop.DBus.Error.LimitsExceeded",
         {}},
        {{"TextFilterRegExp", "r:5000:a", "s:a", "s:$`", "b:1", "b:0"}, "= <12497500 characters>", {}},
        {{"TextFilterNarrowWide", QStringLiteral("s:\uFF21\uFF42"), "b:1", "b:0"}, "= Ab", {}},
        {{"TextFilterNarrowWide", QStringLiteral("s:\uFF21\uFF42"), "b:0", "b:0"}, "= \uFF21\uFF42", {}},
        {{"QScriptPackage", "s:p", "i:1"}, "= ", {}},
        {{"Xslt", "s:/no/such.xml", "s:/", "i:1", "s:/no/such.xsl", "s:", "i:0", "s:"}, "= ", {}},
        {{"EditCommand", "s:1", "i:1"}, "failed org.freedesktop.DBus.Error.UnknownMethod", {}},
        {{"PathIs", "s:/"}, "failed org.freedesktop.DBus.Error.UnknownMethod", {}},
    };
    // No handshake is sent before these rows, so none of them depends on the gate. The row with
    // 5000 characters copies 0 + 1 + ... + 4999 = 12497500 of them and still fits into a reply,
    // while 45000 would give 1012477500.
    ExpectRows(rows);
}

// Each numeric mode, code or position becomes its enum where it enters: a
// number without a meaning is refused before any routine runs, except where
// every other number has always meant one of the codes (Modify, the palette
// copy) or "no place" (the insert positions, which the window then refuses),
// and WindowCommand, which answers true for a mode it does not know. The
// browser script type has two meanings: 0, and every other number.
TEST_F(AutomationBusTest, NumbersBecomeCodesWhereTheyEnter)
{
    GlobalModule::gUiReady = true;
    // The rows try the edges of each range: moves run from 1 to 12, copies from 1 to 10, deletes
    // from 0 to 3, and ClipboardCopy takes 0 to 2047. One step outside is refused for these, while
    // HtmlMethod turns a last number other than 1 or 2 into 0 and still runs.
    const CallRow rows[] = {
        {{"EditCommand", "i:1", "i:1"}, "= true", {"modify 1"}},
        {{"EditCommand", "i:1", "i:0"}, "= true", {"modify 1"}},
        {{"EditCommand", "i:1", "i:-1"}, "= true", {"modify 1"}},
        {{"EditCommand", "i:1", "i:3"}, "= true", {"modify 1"}},
        {{"EditCommand", "i:4", "i:0"}, "= true", {"delete 0"}},
        {{"EditCommand", "i:4", "i:-1"}, "= false", {}},
        {{"EditCommand", "i:4", "i:4"}, "= false", {}},
        {{"EditCommand", "i:5", "i:1"}, "= true", {"move 1"}},
        {{"EditCommand", "i:5", "i:0"}, "= false", {}},
        {{"EditCommand", "i:5", "i:-1"}, "= false", {}},
        {{"EditCommand", "i:5", "i:13"}, "= false", {}},
        {{"EditCommand", "i:8", "i:10"}, "= true", {"copy 10"}},
        {{"EditCommand", "i:8", "i:0"}, "= false", {}},
        {{"EditCommand", "i:8", "i:-1"}, "= false", {}},
        {{"EditCommand", "i:8", "i:11"}, "= false", {}},
        {{"EditCommand", "i:7", "i:4"}, "= true", {"to palette 4"}},
        {{"EditCommand", "i:7", "i:0"}, "= true", {"to palette 1"}},
        {{"EditCommand", "i:7", "i:-1"}, "= true", {"to palette 1"}},
        {{"EditCommand", "i:7", "i:127"}, "= true", {"to palette 1"}},
        {{"EditCommand", "i:7", "i:2147483647"}, "= true", {"to palette 128"}},
        {{"EditInsertNodeUI", "i:1", "i:3"}, "none", {"element ui 3"}},
        {{"EditInsertNodeUI", "i:1", "i:0"}, "none", {"element ui 0"}},
        {{"EditInsertNodeUI", "i:1", "i:4"}, "none", {"element ui 0"}},
        {{"EditInsertNode", "i:1", "i:1", "s:e", "s:"}, "= true", {"element e 1"}},
        {{"EditInsertNode", "i:1", "i:0", "s:e", "s:"}, "= true", {"element e 0"}},
        {{"EditInsertNode", "i:1", "i:-1", "s:e", "s:"}, "= true", {"element e 0"}},
        {{"EditInsertNode", "i:8", "i:4", "s:", "s:c"}, "= true", {"chardata 8 c 0"}},
        {{"EditInsertPalette", "i:3", "s:P"}, "= true", {"palette item 3 P"}},
        {{"EditInsertPalette", "i:-1", "s:P"}, "= false", {}},
        {{"HtmlGet", "s:w", "i:2", "s:p", "i:0", "i:5", "s:a"}, "= html", {"html get w 2 p 0 5 a"}},
        {{"HtmlGet", "s:w", "i:0", "s:p", "i:0", "i:1", "s:"}, "= ", {}},
        {{"HtmlGet", "s:w", "i:-1", "s:p", "i:0", "i:1", "s:"}, "= ", {}},
        {{"HtmlGet", "s:w", "i:3", "s:p", "i:0", "i:1", "s:"}, "= ", {}},
        {{"HtmlGet", "s:w", "i:1", "s:p", "i:0", "i:0", "s:"}, "= ", {}},
        {{"HtmlGet", "s:w", "i:1", "s:p", "i:0", "i:-1", "s:"}, "= ", {}},
        {{"HtmlGet", "s:w", "i:1", "s:p", "i:0", "i:6", "s:"}, "= ", {}},
        {{"HtmlSet", "s:w", "i:1", "s:p", "i:0", "s:t"}, "= true", {"html set w 1 p 0 t"}},
        {{"HtmlSet", "s:w", "i:0", "s:p", "i:0", "s:t"}, "= false", {}},
        {{"HtmlSet", "s:w", "i:-1", "s:p", "i:0", "s:t"}, "= false", {}},
        {{"HtmlSet", "s:w", "i:3", "s:p", "i:0", "s:t"}, "= false", {}},
        {{"HtmlMethod", "s:w", "i:2", "s:f", "i:0", "i:1"}, "= true", {"html method w 2 f 0 1"}},
        {{"HtmlMethod", "s:w", "i:1", "s:f", "i:0", "i:2"}, "= true", {"html method w 1 f 0 2"}},
        {{"HtmlMethod", "s:w", "i:1", "s:f", "i:0", "i:3"}, "= true", {"html method w 1 f 0 0"}},
        {{"HtmlMethod", "s:w", "i:1", "s:f", "i:0", "i:-1"}, "= true", {"html method w 1 f 0 0"}},
        {{"HtmlMethod", "s:w", "i:0", "s:f", "i:0", "i:1"}, "= false", {}},
        {{"HtmlMethod", "s:w", "i:-1", "s:f", "i:0", "i:1"}, "= false", {}},
        {{"HtmlMethod", "s:w", "i:3", "s:f", "i:0", "i:1"}, "= false", {}},
        // A relative position outside 1 to 5 means the node found itself.
        {{"GetXmlNodeType", "s:/r/a", "i:1", "i:5"}, "= 1", {"node /r/a 1 5"}},
        {{"GetXmlNodeType", "s:/r/a", "i:1", "i:6"}, "= 1", {"node /r/a 1 0"}},
        {{"GetXmlNodeType", "s:/r/a", "i:1", "i:-1"}, "= 1", {"node /r/a 1 0"}},
        {{"ClipboardCopy", "i:0"}, "none", {"clipboard 0"}},
        {{"ClipboardCopy", "i:2047"}, "none", {"clipboard 2047"}},
        {{"ClipboardCopy", "i:-1"}, "none", {}},
        {{"ClipboardCopy", "i:2048"}, "none", {}},
        {{"WebGetProperty", "i:3"}, "= p3", {"property 3"}},
        {{"WebGetProperty", "i:-1"}, "= ", {}},
        {{"FileCommand", "i:-1", "i:0"}, "= false", {}},
        {{"FileCommand", "i:5", "i:0"}, "= false", {}},
        {{"WindowCommand", "i:0"}, "= true", {}},
        {{"WindowCommand", "i:-1"}, "= true", {}},
        {{"WindowCommand", "i:7"}, "= true", {}},
        {{"EditInsertNodeUI", "i:0", "i:1"}, "none", {}},
        {{"EditInsertNodeUI", "i:-1", "i:1"}, "none", {}},
        {{"EditInsertNodeUI", "i:13", "i:1"}, "none", {}},
        {{"EditInsertNode", "i:6", "i:1", "s:e", "s:v"}, "= false", {}},
        {{"EditInsertNode", "i:0", "i:1", "s:e", "s:v"}, "= false", {}},
        {{"EditInsertNode", "i:13", "i:1", "s:e", "s:v"}, "= false", {}},
        // The per-page script type: 0 without the page's document, any other
        // number with it.
        {{"WebOpen", "s:http://h/", "s:w", "s:M", "s:f", "i:0", "s:n"}, "= w", {"browser http://h/ w M f 0 n"}},
        {{"WebOpen", "s:http://h/", "s:w", "s:M", "s:f", "i:7", "s:n"}, "= w", {"browser http://h/ w M f 1 n"}},
        {{"WebOpen", "s:http://h/", "s:w", "s:M", "s:f", "i:-1", "s:n"}, "= w", {"browser http://h/ w M f 1 n"}},
    };
    OpenGate(); // HtmlMethod and WebOpen answer only through the gate
    ExpectRows(rows);
}

TEST_F(AutomationBusTest, TextFilterEscapesOrPercentEncodes)
{
    // Holds the five characters with a meaning in markup, so a row shows which of them its mode
    // replaces and which it leaves.
    const QString mixed = QStringLiteral("a&b<c>\"d'e");
    const struct
    {
        QString text;
        // From 256 up the rest of the number is a set of bits: 4 for the ampersand and the angle
        // brackets, 1 for the double quote, 8 for named references, 2 for hexadecimal ones. 261 is
        // 256 + 4 + 1 and does both of the first two; 273, or 256 + 16 + 1, replaces the
        // apostrophe in place of the double quote; 256 alone changes nothing. Below 256 the number
        // picks the encoding whose bytes are written with percent signs, UTF-8 for 0.
        int mode;
        QString result;
    } rows[] = {
        {mixed, 260, QStringLiteral("a&amp;b&lt;c&gt;\"d'e")},
        {mixed, 257, QStringLiteral("a&b<c>&quot;d'e")},
        {mixed, 273, QStringLiteral("a&b<c>\"d&apos;e")},
        {mixed, 256, mixed},
        {mixed, 261, QStringLiteral("a&amp;b&lt;c&gt;&quot;d'e")},
        {QStringLiteral("\u00A9\u20AC\u00E9"), 264, QStringLiteral("&copy;&euro;\u00E9")},
        {QStringLiteral("\u00A9\u00E9\U0001F600"), 258, QStringLiteral("&#xA9;&#xE9;&#x1F600;")},
        // The named references go first; what is left from U+0080 up is hexadecimal.
        {QStringLiteral("<\u00A9\u00E9>"), 270, QStringLiteral("&lt;&copy;&#xE9;&gt;")},
        {QStringLiteral("a b/\u00E9?"), 0, QStringLiteral("a%20b/%C3%A9?")},
        {QStringLiteral("\u3042"), 1, QStringLiteral("%A4%A2")},
        {QStringLiteral("-_.~!*'()"), 0, QStringLiteral("-_.~!*'()")},
        // Every other number below the escape modes is the system code page.
        {QStringLiteral("a b/c"), 2, QStringLiteral("a%20b/c")},
        {QStringLiteral("a b/c"), -1, QStringLiteral("a%20b/c")},
        {QStringLiteral("a b/c"), 255, QStringLiteral("a%20b/c")},
    };
    // One client sends the whole table, which costs one process instead of one per row; line i
    // then belongs to row i.
    QStringList call;
    for (const auto& r : rows)
        call << QStringLiteral("TextFilter") << QStringLiteral("s:") + r.text << QStringLiteral("i:%1").arg(r.mode)
             << QStringLiteral(";;");
    const QStringList lines = Call(call);
    // Stops before the loop if a line is absent, as the loop indexes the lines by row.
    ASSERT_EQ(lines.size(), int(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(lines[i], QStringLiteral("= ") + rows[i].result) << rows[i].mode << " " << rows[i].text.toStdString();
}

TEST_F(AutomationBusTest, PathIsTellsFilesFoldersAndPathKinds)
{
    const QString file = Fixture();
    const QString folder = dir.path();
    const struct
    {
        QString path;
        // 16 and 17 look at the disk, for a file and for a folder. 0 to 5 judge the form of the
        // path, so a.xml need not exist: an address with a scheme, a path with a drive letter, a
        // relative path, a network share, the root, and a bare file name. Other numbers, such as
        // -1, 6, 15 and 18, are answered with false.
        int type;
        bool result;
    } rows[] = {
        {file, 16, true},
        {folder, 16, false},
        {folder + QStringLiteral("/none.xml"), 16, false},
        {folder, 17, true},
        {file, 17, false},
        {file, 18, false},
        {file, -1, false},
        {QStringLiteral("http://h/p"), 0, true},
        {QStringLiteral("a/b.xml"), 0, false},
        {QStringLiteral("C:\\x\\y.xml"), 1, true},
        {QStringLiteral("/x/y.xml"), 1, false},
        {QStringLiteral("a/b.xml"), 2, true},
        {QStringLiteral("/x/y.xml"), 2, false},
        {QStringLiteral("\\\\server\\share"), 3, true},
        {QStringLiteral("/"), 4, true},
        {QStringLiteral("a.xml"), 5, true},
        {QStringLiteral("/x/a.xml"), 5, false},
        {QStringLiteral("a.xml"), 6, false},
        {QStringLiteral("a.xml"), 15, false},
    };
    QStringList call;
    for (const auto& r : rows)
        call << QStringLiteral("PathIs") << QStringLiteral("s:") + r.path << QStringLiteral("i:%1").arg(r.type)
             << QStringLiteral(";;");
    const QStringList lines = Call(call);
    ASSERT_EQ(lines.size(), int(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(lines[i], rows[i].result ? QStringLiteral("= true") : QStringLiteral("= false"))
            << rows[i].type << " " << rows[i].path.toStdString();
}

TEST_F(AutomationBusTest, NodeExistsInDocumentOnGoodAndBadArguments)
{
    const QString file = Fixture();
    // The member sits behind the gate; without the handshake the first row would be false too.
    OpenGate();
    // An empty path or expression is refused before the document is asked for, so nothing is
    // recorded. A missing file and an expression that does not parse are found out later: the
    // window has been asked, and the answer is false all the same.
    const CallRow rows[] = {
        {{"NodeExistsInDocument", "s:" + file, "s:/r/a"}, "= true", {"dom " + file}},
        {{"NodeExistsInDocument", "s:" + file, "s:/r/zz"}, "= false", {"dom " + file}},
        {{"NodeExistsInDocument", "s:" + file, "s:/r/["}, "= false", {"dom " + file}},
        {{"NodeExistsInDocument", "s:" + file, "s:"}, "= false", {}},
        {{"NodeExistsInDocument", "s:", "s:/r"}, "= false", {}},
        {{"NodeExistsInDocument", "s:/no/such.xml", "s:/r"}, "= false", {"dom /no/such.xml"}},
    };
    ExpectRows(rows);
}

// The expression runs under the please-wait watch: a Cancel pressed as its window shows
// answers false, as for a node not found.
TEST_F(AutomationBusTest, NodeExistsInDocumentAnswersTheCancelOfItsWindow)
{
    const QString file = Fixture();
    // The document gets 5000 elements, and the expression below asks for the last of them, so
    // there is a node to be found.
    QString xml = QStringLiteral("<r>");
    for (int i = 0; i < 5000; ++i)
        xml += QStringLiteral("<a/>");
    window.dom = qrx::xml::DomDocument::create();
    // A text that did not load would make the first answer below false for the wrong reason.
    ASSERT_TRUE(window.dom.loadXML(xml + QStringLiteral("</r>")));
    OpenGate();
    const QStringList call = {"NodeExistsInDocument", "s:" + file, "s://a[last()]"};
    {
        // Presses Cancel for as long as it exists, hence the block, which ends before the second
        // call.
        CancellingWaitWindow cancelling;
        EXPECT_EQ(CallOne(call), QStringLiteral("= false"));
        EXPECT_EQ(cancelling.waits, QStringList({"show", "cancel", "hide"}));
    }
    // The same call without the cancel finds the node, so the false above came from the cancel and
    // not from a missing node.
    EXPECT_EQ(CallOne(call), QStringLiteral("= true"));
}

TEST_F(AutomationBusTest, ScriptVariablesAndPackagesGoThroughTheScriptRegistry)
{
    // Without the registry the members answer nothing, and claim nothing.
    EXPECT_EQ(Call({"ReadVarString", "s:ns", "s:v", ";;", "WriteVarString", "s:ns", "s:v", "s:x", ";;",
                    "QScriptPackage", "s:pkg", "i:1"}),
              QStringList({"= ", "none", "= "}));
    QStringList written;
    // Three functions stand in for the registry: one reads, one writes, one finds a package file
    // by its identifier. The reader returns the two names joined by a dot, so the answer ns.v
    // shows that both arrived, and in the right order.
    Application::SetScriptAccess({
        [](const QString& ns, const QString& name) { return ns + QLatin1Char('.') + name; },
        [&](const QString& ns, const QString& name, const QString& value) { written << ns + name + value; },
        [](const QString& id, QString& path) {
            // Compares without regard to case, so the PKG sent below finds pkg.
            if (id.compare(QStringLiteral("pkg"), Qt::CaseInsensitive) != 0)
                return false;
            path = QStringLiteral("/opt/s/pkg.xml");
            return true;
        },
    });
    // The number after the package picks the part of the path: 1 gives the file, 2 its folder, and
    // 3 nothing. An empty or unknown identifier gives an empty text, not an error.
    EXPECT_EQ(Call({"ReadVarString",
                    "s:ns",
                    "s:v",
                    ";;",
                    "WriteVarString",
                    "s:ns",
                    "s:v",
                    "s:x",
                    ";;",
                    "QScriptPackage",
                    "s:PKG",
                    "i:1",
                    ";;",
                    "QScriptPackage",
                    "s:pkg",
                    "i:2",
                    ";;",
                    "QScriptPackage",
                    "s:pkg",
                    "i:3",
                    ";;",
                    "QScriptPackage",
                    "s:",
                    "i:1",
                    ";;",
                    "QScriptPackage",
                    "s:other",
                    "i:1"}),
              QStringList({"= ns.v", "none", "= /opt/s/pkg.xml", "= /opt/s", "= ", "= ", "= "}));
    // Namespace, name and value run together. There is one entry because the write sent before the
    // functions were set went nowhere.
    EXPECT_EQ(written, QStringList({"nsvx"}));
}

// While work holds a document (it lets events run), a client of the bus cannot
// change that document or close its window: each member that would answers the
// busy error and reaches no routine; members that read, select or show answer
// as ever. Work on another document leaves the active one to its edits.
TEST_F(AutomationBusTest, WhileWorkHoldsADocumentEditsAndClosesAreRefusedAndReadsAnswered)
{
    GlobalModule::gUiReady = true;
    // The gate is open, so that what refuses a call below is the work on the document.
    OpenGate();
    // The lines are compared by their start, so this text may be followed by more.
    const char* busy = "failed Quorix.Error.Busy: Other work is running on this document";
    // The first rows change the document, save it or close its window, and get the error. Those
    // further down tile the windows, select, show hidden nodes, copy to a palette or read, and
    // they are carried out while the work goes on.
    const CallRow rows[] = {
        {{"EditCommand", "i:1", "i:2"}, busy, {}},
        {{"EditCommand", "i:2", "i:0"}, busy, {}},
        {{"EditCommand", "i:3", "i:0"}, busy, {}},
        {{"EditCommand", "i:4", "i:3"}, busy, {}},
        {{"EditCommand", "i:5", "i:12"}, busy, {}},
        {{"EditCommand", "i:8", "i:4"}, busy, {}},
        {{"EditInsertNodeUI", "i:1", "i:1"}, busy, {}},
        {{"EditInsertNode", "i:1", "i:1", "s:e", "s:"}, busy, {}},
        {{"EditSetXmlDecl", "s:1.0", "s:UTF-8", "s:"}, busy, {}},
        {{"EditInsertPalette", "i:1", "s:p"}, busy, {}},
        {{"SetXmlNodeValue", "s:/r/a", "i:1", "i:0", "s:v"}, busy, {}},
        {{"WindowCommand", "i:1"}, busy, {}},
        // Refresh and Save would commit an open form under the work.
        {{"WindowCommand", "i:6"}, busy, {}},
        {{"FileCommand", "i:4", "i:0"}, busy, {}},
        {{"WindowCommand", "i:2"}, "= true", {"tile h"}},
        {{"EditSelectNode", "i:0", "s:/r/a", "i:0", "i:0"}, "= true", {"select 0 /r/a"}},
        {{"EditCommand", "i:6", "i:2"}, "= true", {"hidden 2"}},
        {{"EditCommand", "i:7", "i:128"}, "= true", {"to palette 128"}},
        {{"GetXmlNodeType", "s:/r/a", "i:1", "i:0"}, "= 1", {"node /r/a 1 0"}},
        {{"GetXmlNodeNameValue", "s:/r/a", "i:1", "i:0", "i:1"}, "= a", {"node /r/a 1 0"}},
        {{"ReadVarString", "s:ns", "s:v"}, "= ", {}},
        {{"PathIs", "s:/", "i:17"}, "= true", {}},
    };
    // Compares the start of each line, for values as well as errors, and names the kind of work in
    // the trace, as the same table is run once for each kind.
    const auto expectRows = [&](const char* what) {
        SCOPED_TRACE(what);
        for (const CallRow& r : rows) {
            SCOPED_TRACE(r.call.join(QLatin1Char(' ')).toStdString());
            window.calls.clear();
            const QString line = CallOne(r.call);
            EXPECT_TRUE(line.startsWith(QString::fromUtf8(r.result))) << line.toStdString();
            EXPECT_EQ(window.calls, r.recorded);
        }
    };
    {
        // The hold lasts as long as this variable, hence the name and the block; a temporary would
        // be gone before the first call.
        const DocumentHold search{DocumentHold::EveryDocument{}};
        expectRows("work over every document (a search)");
    }
    {
        auto document = std::make_shared<Document>();
        // This hold names one document, and it stops the edits because that document is the active
        // one.
        window.activeDocument = document;
        const DocumentHold selection(document);
        expectRows("work over the active window's document (a selection)");
    }
    {
        // Work on another document: the active one takes edits as ever.
        window.activeDocument = std::make_shared<Document>();
        // A second document, so the active one stays free: the delete and the close go through
        // while this hold exists.
        const DocumentHold selection(std::make_shared<Document>());
        window.calls.clear();
        EXPECT_EQ(CallOne({"EditCommand", "i:4", "i:3"}), QStringLiteral("= true"));
        EXPECT_EQ(CallOne({"WindowCommand", "i:1"}), QStringLiteral("= true"));
        EXPECT_EQ(window.calls, QStringList({"delete 3", "close"}));
        // Taken away, so that the transform below runs without an active document in the window.
        window.activeDocument.reset();
    }
    {
        // No document is named here, yet the table expects the same refusals as for the search
        // over every document.
        TransformWatch transform({}, {});
        expectRows("a transform");
    }
    // Once the work has ended the edits go through again.
    window.calls.clear();
    // The blocks above have ended their holds; one that outlived its block would still bring the
    // busy error here.
    EXPECT_EQ(CallOne({"EditCommand", "i:4", "i:3"}), QStringLiteral("= true"));
    EXPECT_EQ(window.calls, QStringList({"delete 3"}));
}

// A write the registry refuses stores nothing: a client of the bus gets the
// refusal as an error with the text a script's exception carries, and a
// write that is stored still answers without one.
TEST_F(AutomationBusTest, ARefusedVariableWriteIsAnErrorAsForAScript)
{
    QStringList written;
    Application::SetScriptAccess({
        [](const QString&, const QString&) { return QString(); },
        [&](const QString& ns, const QString& name, const QString& value) {
            // Plays a registry that refuses one name. The text of the exception comes back in the
            // client's error line, so the two have to stay the same.
            if (name == QLatin1String("refused"))
                throw std::invalid_argument("the variable cannot be stored");
            written << ns + name + value;
        },
        [](const QString&, QString&) { return false; },
    });
    EXPECT_EQ(Call({"WriteVarString", "s:ns", "s:refused", "s:x", ";;", "WriteVarString", "s:ns", "s:kept", "s:y"}),
              QStringList({"failed org.freedesktop.DBus.Error.InvalidArgs: the variable cannot be stored", "none"}));
    // Names and values longer than a variable keeps are refused the same way;
    // the longest ones are stored.
    const QString name = QStringLiteral("failed org.freedesktop.DBus.Error.InvalidArgs: The namespace or variable name "
                                        "is longer than 4096 characters; nothing was stored.");
    // The function set above would take texts of these lengths, so the refusal happens before it
    // is reached. The texts are one character past the limits, 4096 for a name and 4194304 for a
    // value, and then exactly on them.
    EXPECT_EQ(Call({"WriteVarString", "r:4097:n", "s:v", "s:x", ";;", "WriteVarString", "s:ns", "r:4097:v", "s:x", ";;",
                    "WriteVarString", "s:ns", "s:v", "r:4194305:x", ";;", "WriteVarString", "r:4096:n", "r:4096:v",
                    "r:4194304:x"}),
              QStringList({name, name,
                           "failed org.freedesktop.DBus.Error.InvalidArgs: The value is longer than 4194304 "
                           "characters; nothing was stored.",
                           "none"}));
    // The write of kept and the one with the longest texts; the four that were refused are not
    // among them. The check also guards the index on the next line.
    ASSERT_EQ(written.size(), 2);
    // Two names of 4096 characters and the value make 4202496, so nothing was cut on the way.
    EXPECT_EQ(written[1].size(), 4096 * 2 + 4194304);
}

// The Xslt member loads its source file as an open does, so entities its DTD declares come
// through; a source it cannot load is an error naming the file, not an empty answer.
TEST_F(AutomationBusTest, TheXsltMemberLoadsItsSourceAsAnOpenDoesOrAnswersAnError)
{
    ManagerTools::Shared(); // the engines the member reaches
    // Returns the full path of what it wrote, so that a call can stand inside the expressions
    // below. It checks with EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return file.fileName();
    };
    // Declares mdash as U+2014, the character that has to turn up in the result of the first
    // transform.
    write("docbookx.dtd", "<!ENTITY mdash \"&#x2014;\">");
    // The catalog leads the public identifier to the DTD written above, by a name relative to the
    // catalog's own folder, so the address in the article does not have to be fetched. The
    // variable stays set for the rest of the process.
    qputenv("XML_CATALOG_FILES",
            QFile::encodeName(write("catalog.xml", "<catalog xmlns='urn:oasis:names:tc:entity:xmlns:xml:catalog'>"
                                                   "<public publicId='-//OASIS//DTD DocBook XML V4.5//EN'"
                                                   " uri='docbookx.dtd'/></catalog>")));
    const QString article =
        write("article.xml", "<!DOCTYPE article PUBLIC '-//OASIS//DTD DocBook XML V4.5//EN' "
                             "'http://www.oasis-open.org/docbook/xml/4.5/docbookx.dtd'><article>a&mdash;b</article>");
    // This file has no DTD, so nbsp is unknown and loading it fails.
    const QString broken = write("broken.xml", "<article>a&nbsp;b</article>");
    // Passed to the member as text, not as a file. The brackets around the value let even an empty
    // article show up in the output.
    const QString sheet = "s:<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                          "<xsl:output method='text'/><xsl:template match='/'>[<xsl:value-of select='article'/>]"
                          "</xsl:template></xsl:stylesheet>";
    // The sheet is the same in the four calls, so the answers differ because of the source; the
    // last call repeats the missing source with another mode and gets the same error.
    EXPECT_EQ(
        Call({"Xslt", "s:" + article,          "s:", "i:0", "s:", sheet, "i:1", "s:", ";;",
              "Xslt", "s:" + broken,           "s:", "i:0", "s:", sheet, "i:1", "s:", ";;",
              "Xslt", "s:" + broken + ".gone", "s:", "i:0", "s:", sheet, "i:1", "s:", ";;",
              // A mode without an output reads its source all the same.
              "Xslt", "s:" + broken + ".gone", "s:", "i:0", "s:", sheet, "i:0", "s:"}),
        QStringList({QString::fromUtf8("= [a\u2014b]"),
                     "failed org.freedesktop.DBus.Error.Failed: The source file does not load: " + broken
                         + ": Entity 'nbsp' not defined",
                     "failed org.freedesktop.DBus.Error.Failed: The source file does not exist: " + broken + ".gone",
                     "failed org.freedesktop.DBus.Error.Failed: The source file does not exist: " + broken + ".gone"}));
}

// A client goes on with the window its open or its new document made: the answer waits until
// that window shows its document, so that the client's next call finds the nodes. A failed
// open is answered at once, and so is a script, which cannot wait for the drawing.
TEST_F(AutomationBusTest, OpensAndNewDocumentsAreAnsweredOnceTheWindowShowsThem)
{
    OpenGate();
    GlobalModule::gUiReady = true;
    // From here on the window keeps the functions that wait for its document to be shown, until
    // the timer below calls them.
    window.holdShown = true;
    int shown = 0;
    QTimer draw;
    QObject::connect(&draw, &QTimer::timeout, [&] {
        // Takes the waiting functions out before calling them, so that one added during a call is
        // kept for the next tick and the loop runs over a list that does not change.
        auto waiting = std::exchange(window.waitingForShown, {});
        for (auto& then : waiting) {
            ++shown;
            then();
        }
    });
    draw.start(5);
    // The client sends a call after the answer to the one before, so an answer that did not come
    // would hold up the rest. The two opens, the two new documents and the open dialog each wait
    // for a drawing.
    EXPECT_EQ(Call({"FileOpen", "s:/tmp/a.xml", ";;", "FileOpen2", "s:/tmp/b.xml", "s:M", "s:f", ";;",
                    "FileCommand", "i:2", "i:0", ";;", "FileCommand", "i:3", "i:0", ";;", "FileCommand", "i:1", "i:0"}),
              QStringList({"= true", "= true", "= true", "= true", "= true"}));
    // One released function for each of the five calls; a smaller number would mean that an answer
    // went out without waiting.
    EXPECT_EQ(shown, 5);

    shown = 0;
    window.answer = false;
    EXPECT_EQ(CallOne({"FileOpen", "s:/tmp/gone.xml"}), QStringLiteral("= false"));
    // The timer is still running, so 0 shows that the failed open left nothing waiting.
    EXPECT_EQ(shown, 0);
    draw.stop();

    // In-process nothing waits: the answer is the open's own.
    window.answer = true;
    // A call inside the process goes by the gate that scripts share, not by that of a client, so
    // it has to be opened here.
    GlobalModule::gFileOpenAllowed = true;
    Application script;
    EXPECT_TRUE(script.FileOpen(QStringLiteral("/tmp/a.xml")));
    EXPECT_TRUE(window.waitingForShown.empty());
    // Closed again by hand, as the flag is global.
    GlobalModule::gFileOpenAllowed = false;
}

// A FileOpen sent while the editor starts is queued; once the window has
// opened the file, its client is answered as any other FileOpen: when the
// window shows the document, not before it draws.
TEST_F(AutomationBusTest, AFileOpenQueuedAtStartIsAnsweredOnceTheWindowShowsIt)
{
    OpenGate();
    // The manager needs the window to open the queued files in, and the function below to report
    // how each of them went.
    GlobalModule::gManager->SetMainWindow(&window);
    GlobalModule::gManager->SetQueuedFileOpened([](const QString& path, bool opened) {
        qobject_cast<Application*>(GlobalModule::gManager->AutomationObject())->QueuedFileOpened(path, opened);
    });
    window.holdShown = true;
    bool openedQueued = false;
    int shown = 0;
    QTimer start;
    QObject::connect(&start, &QTimer::timeout, [&] {
        // The first tick that finds a queued file plays the end of the start: the window becomes
        // ready and opens the file. Later ticks play the drawing, so opening and showing happen on
        // separate turns.
        if (!openedQueued && !GlobalModule::gManager->QueuedFiles().isEmpty()) {
            openedQueued = true;
            GlobalModule::gUiReady = true;
            GlobalModule::gManager->OpenQueuedFiles();
            return; // drawn on a later turn
        }
        auto waiting = std::exchange(window.waitingForShown, {});
        for (auto& then : waiting) {
            ++shown;
            then();
        }
    });
    start.start(5);
    EXPECT_EQ(CallOne({"FileOpen", "s:/tmp/a.xml"}), QStringLiteral("= true"));
    EXPECT_TRUE(openedQueued);
    // One function was waiting and has been called, so the client's answer came with the drawing
    // and not with the open.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(window.calls, QStringList({"open /tmp/a.xml"}));

    // A queued file that does not open is answered at once.
    GlobalModule::gUiReady = false;
    // Back to the state before the start, so that the running timer plays it a second time.
    openedQueued = false;
    shown = 0;
    window.answer = false;
    EXPECT_EQ(CallOne({"FileOpen", "s:/tmp/gone.xml"}), QStringLiteral("= false"));
    EXPECT_TRUE(openedQueued);
    // Nothing waited for a drawing, although holdShown is still set.
    EXPECT_EQ(shown, 0);
    start.stop();
}

// Each client of the bus has its own gate: another client's handshake or wrong
// number does not touch it, and the gate scripts share is apart from both.
TEST_F(AutomationBusTest, EachClientHasItsOwnGate)
{
    GlobalModule::gUiReady = true;
    // Each name gives a connection of its own, with its own unique name on the bus, so this one
    // process counts as two clients.
    QDBusConnection a = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("client-a"));
    QDBusConnection b = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("client-b"));
    ASSERT_TRUE(a.isConnected() && b.isConnected());
    // A call from a connection of this process, answered while it serves.
    const auto call = [](QDBusConnection& client, const QString& member, const QVariantList& arguments) {
        const QDBusMessage reply = qrx::test::ServedCall(client, member, arguments, 30000);
        // An error becomes a text with its name, so a call that fails shows up as a mismatch with
        // the table.
        if (reply.type() != QDBusMessage::ReplyMessage)
            return QStringLiteral("failed ") + reply.errorName();
        // The bool in the reply becomes the text true or false, which is what the table holds.
        return reply.arguments().value(0).toString();
    };
    const int right = Application::HandshakeNumber();
    const QString x = QStringLiteral("/tmp/x.xml");
    // The rows are one sequence and cannot be reordered, as each finds the gates as those before
    // left them. First a opens its gate while b stays shut out, and a wrong number from b leaves
    // that of a open; then b opens its own, and a wrong number from a closes the gate of a but not
    // that of b.
    const struct
    {
        QDBusConnection* client;
        const char* member;
        QVariantList arguments;
        const char* result;
        QStringList recorded;
    } rows[] = {
        {&a, "FileCommand", {0, right}, "false", {}},
        {&a, "FileOpen", {x}, "true", {"open " + x}},
        {&b, "FileOpen", {x}, "false", {}},
        {&b, "NodeExistsInDocument", {Fixture(), QStringLiteral("/r")}, "false", {}},
        {&b, "FileCommand", {0, right + 1}, "false", {}},
        {&a, "FileOpen", {x}, "true", {"open " + x}},
        {&b, "FileCommand", {0, right}, "false", {}},
        {&b, "FileOpen", {x}, "true", {"open " + x}},
        {&a, "FileCommand", {0, right + 1}, "false", {}},
        {&a, "FileOpen", {x}, "false", {}},
        {&b, "FileOpen", {x}, "true", {"open " + x}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(r.client == &a ? "a" : "b", r.member).toStdString());
        window.calls.clear();
        EXPECT_EQ(call(*r.client, QString::fromUtf8(r.member), r.arguments), QString::fromUtf8(r.result));
        EXPECT_EQ(window.calls, r.recorded);
    }
    // No client's handshake opened the scripts' gate, and theirs opens none for a client.
    EXPECT_FALSE(GlobalModule::gFileOpenAllowed);
    // Now the other way round: the gate is open for scripts, and a, which closed its own above, is
    // still refused.
    GlobalModule::gFileOpenAllowed = true;
    window.calls.clear();
    EXPECT_EQ(call(a, QStringLiteral("FileOpen"), {x}), QStringLiteral("false"));
    EXPECT_TRUE(window.calls.isEmpty());
    // Qt keeps a named connection until it is dropped by name; a later connectToBus with the same
    // name would get the old one back.
    QDBusConnection::disconnectFromBus(QStringLiteral("client-a"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client-b"));
}

// Texts far longer than a member takes, with -1 for every number: each call
// answers at once with its empty result (a message box shows its text cut),
// or, where the member stores what it is given, with the error of a refused
// text; it reaches no routine, and the editor answers the call that follows it.
TEST_F(AutomationBusTest, OversizedArgumentsAreRefusedBeforeAnyWork)
{
    GlobalModule::gUiReady = true;
    const QString file = Fixture();
    // The comma records the call and then gives the empty result. The entries go into the window's
    // list, so a text that got as far as the registry would show up in its row.
    Application::SetScriptAccess({
        [&](const QString& ns, const QString&) { return window.calls << "read " + ns, QString(); },
        [&](const QString& ns, const QString&, const QString&) { window.calls << "write " + ns; },
        [&](const QString& id, QString&) { return window.calls << "package " + id, false; },
    });
    OpenGate();
    // One past the longest text any member takes (a value, 4 Mi): each copy crosses the bus
    // twice, so a longer one only makes the test slower.
    const QString big = QStringLiteral("r:4194305:x");
    // 8191 characters and the ellipsis, 8192 in all, are what a message box gets.
    const QString cut = QString(8191, QLatin1Char('x')) + QChar(0x2026);
    // 4096 characters with the slash. One more makes the path too long, as the two FileOpen rows
    // with this text show.
    const QString longest = QLatin1Char('/') + QString(4095, QLatin1Char('a'));
    // In prompt the default text has a longer limit than the message: 32766 characters and the
    // ellipsis. The TextFilter row with 2000000 characters is shorter than big, but mode 258 would
    // write eight characters for each of them, 16000000 in all, and it is answered with an empty
    // text.
    const CallRow rows[] = {
        {{"alert", big}, "none", {"box 0 " + cut}},
        {{"confirm", big}, "= true", {"box 1 " + cut}},
        {{"prompt", big, big},
         "= typed",
         {"input Quorix|" + cut + "|" + QString(32766, QLatin1Char('x')) + QChar(0x2026)}},
        {{"FileOpen", big}, "= false", {}},
        {{"FileOpen", "s:" + longest + "a"}, "= false", {}},
        {{"FileOpen", "s:" + longest}, "= true", {"open " + longest}},
        {{"FileOpen2", big, "s:M", "s:f"}, "= false", {}},
        {{"FileOpen2", "s:/tmp/y.xml", big, "s:f"}, "= false", {}},
        {{"EditInsertNode", "i:1", "i:-1", big, "s:"}, "= false", {}},
        {{"EditInsertNode", "i:3", "i:-1", "s:", big}, "= false", {}},
        {{"EditSetXmlDecl", big, "s:UTF-8", "s:yes"}, "= false", {}},
        {{"EditSelectNode", "i:3", big, "i:-1", "i:-1"}, "= false", {}},
        {{"EditInsertPalette", "i:2", big}, "= false", {}},
        {{"ClipboardSetText", big}, "none", {}},
        {{"GetXmlNodeType", big, "i:-1", "i:-1"}, "= 0", {}},
        {{"GetXmlNodeNameValue", big, "i:-1", "i:-1", "i:-1"}, "= ", {}},
        {{"NodeExistsInDocument", big, "s:/r"}, "= false", {}},
        {{"NodeExistsInDocument", "s:" + file, big}, "= false", {}},
        {{"TextFilterRegExp", big, "s:x", "s:y", "b:1", "b:1"}, "= ", {}},
        {{"TextFilterRegExp", "s:x", big, "s:y", "b:1", "b:1"}, "= ", {}},
        {{"TextFilterNarrowWide", big, "b:1", "b:1"}, "= ", {}},
        {{"TextFilter", big, "i:-1"}, "= ", {}},
        {{"TextFilter", QStringLiteral("r:2000000:\u4E00"), "i:258"}, "= ", {}},
        {{"SetXmlNodeValue", "s:/r/a", "i:-1", "i:-1", big}, "= false", {}},
        {{"UriResolve", big, "s:a"}, "= ", {}},
        {{"ReadVarString", big, "s:v"}, "= ", {}},
        {{"WriteVarString", "s:ns", "s:v", big},
         "failed org.freedesktop.DBus.Error.InvalidArgs: The value is longer than 4194304 characters; nothing was "
         "stored.",
         {}},
        {{"WebOpen", big, "s:w", "s:", "s:", "i:-1", "s:"}, "= ", {}},
        {{"WebOpen", "s:http://h/", big, "s:", "s:", "i:-1", "s:"}, "= ", {}},
        {{"HtmlGet", big, "i:1", "s:p", "i:-1", "i:1", "s:"}, "= ", {}},
        {{"HtmlSet", "s:w", "i:1", "s:p", "i:-1", big}, "= false", {}},
        {{"HtmlMethod", "s:w", "i:1", big, "i:-1", "i:-1"}, "= false", {}},
        {{"QScriptPackage", big, "i:1"}, "= ", {}},
        {{"ShowHTMLDialog", big, "s:", "s:"}, "= ", {}},
        {{"Xslt", big, "s:/", "i:-1", "s:/no/such.xsl", "s:", "i:-1", "s:"}, "= ", {}},
        {{"Xslt", "s:/no/such.xml", "s:/", "i:-1", "s:/no/such.xsl", "s:", "i:-1", big}, "= ", {}},
        {{"PathIs", big, "i:17"}, "= false", {}},
        {{"PathIs", big, "i:0"}, "= false", {}},
    };
    for (const CallRow& r : rows) {
        SCOPED_TRACE(r.call.first().toStdString());
        window.calls.clear();
        // The small call after the large one has a known answer, so it shows that the editor still
        // serves the same client.
        EXPECT_EQ(Call(r.call + QStringList({";;", "PathIs", "s:/", "i:17"})),
                  QStringList({QString::fromUtf8(r.result), "= true"}));
        // Empty for the refused texts; the three dialogs and the longest path that is allowed
        // leave one entry each.
        EXPECT_EQ(window.calls, r.recorded);
    }
}

// A text answer longer than the bus carries becomes an error for that call
// alone: the editor stays on the bus. Scripts, in-process, get the whole text.
TEST_F(AutomationBusTest, AnswersTooLongForTheBusBecomeAnError)
{
    // Read from the class, so the test stays at the edge if the limit changes.
    const qsizetype most = qrx::automation::AutomationObject::MaxReplyChars;
    // The node belongs to the window's own document, so a value set here is what the next call
    // reads.
    qrx::xml::DomNode text = window.dom.selectSingleNode(QStringLiteral("/r/a/text()"));
    ASSERT_FALSE(text.isNull());
    const QStringList call = {
        "GetXmlNodeNameValue", "s:/r/a/text()", "i:1", "i:0", "i:0", ";;", "PathIs", "s:/", "i:17"};

    // Exactly at the limit the answer still goes out; the client prints its length in place of the
    // text.
    text.setNodeValue(QString(most, QLatin1Char('v')));
    EXPECT_EQ(Call(call), QStringList({QStringLiteral("= <%1 characters>").arg(most), "= true"}));

    // One character more, and the same call is answered with an error.
    text.setNodeValue(QString(most + 1, QLatin1Char('v')));
    const QStringList lines = Call(call);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("failed org.freedesktop.DBus.Error.LimitsExceeded")))
        << lines[0].toStdString();
    // The next call of the same client is answered, so the connection has survived the answer that
    // was too long.
    EXPECT_EQ(lines[1], QStringLiteral("= true"));

    auto* qrx = qobject_cast<Application*>(GlobalModule::gManager->AutomationObject());
    ASSERT_NE(qrx, nullptr);
    // The same text read without the bus: one character past the limit, and not cut.
    EXPECT_EQ(qrx->GetXmlNodeNameValue(QStringLiteral("/r/a/text()"), 1, 0, 0).size(), most + 1);
}

} // namespace
