#include "opener/GlobalModule.h"
#include "platform/automation/AutomationNames.h"
#include "platform/automation/AutomationServer.h"
#include "platform/automation/AutomationSettings.h"

#include "PrivateSessionBus.h"
#include "TestMain.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

using qrx::opener::GlobalModule;

// The running editor as the opener sees it: the two members it calls.
class RecordingEditor : public QObject
{
    Q_OBJECT
public:
    QStringList calls;
public Q_SLOTS:
    Q_SCRIPTABLE bool FileCommand(int iCommandType, int iMode)
    {
        calls << QStringLiteral("FileCommand %1 %2").arg(iCommandType).arg(iMode);
        return false;
    }
    Q_SCRIPTABLE bool FileOpen(const QString& sFilePath)
    {
        calls << QStringLiteral("FileOpen ") + sFilePath;
        // As the editor answers for a missing file, a parse error or a file
        // still opening.
        return !sFilePath.contains(QLatin1String("refused"));
    }
};

QString Handshake(int number)
{
    return QStringLiteral("FileCommand 0 %1").arg(number);
}

// Every item is a path, made absolute against the opener's own working folder
// (the editor runs elsewhere), except an item starting with "-" that names no
// existing file and comes before "--": the opener has no switches, so such an
// item names nothing it can open.
TEST(Opener, PathArgumentsAreMadeAbsoluteAndDashItemsAreFilesWhenTheyExist)
{
    QTemporaryDir root;
    const QString work = QDir(root.path()).filePath(QStringLiteral("d"));
    ASSERT_TRUE(QDir().mkpath(work));
    for (const char* name : {"-notes.xml", "--x"}) {
        QFile file(QDir(work).filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const auto w = [&](const QString& name) { return QDir::cleanPath(work + QLatin1Char('/') + name); };
    const struct
    {
        QStringList arguments;
        QStringList paths;
        QStringList refused;
    } rows[] = {
        {{}, {}, {}},
        {{"a.xml"}, {w("a.xml")}, {}},
        {{"b c.xml", "/x", "-x", "e.xml"}, {w("b c.xml"), "/x", w("e.xml")}, {"-x"}},
        {{"-notes.xml", "--x"}, {w("-notes.xml"), w("--x")}, {}},
        {{"-", "--", "-embedding", "-", "--"}, {w("-embedding"), w("-"), w("--")}, {"-"}},
        {{"-xqrzauto", "-notes.xml"}, {w("-notes.xml")}, {"-xqrzauto"}},
        {{""}, {""}, {}},
        {{"../up.xml", "sub/./s.xml", "/abs/../t.xml"}, {root.path() + "/up.xml", w("sub/s.xml"), "/t.xml"}, {}},
        {{"\"q.xml\""}, {w("\"q.xml\"")}, {}},
    };
    for (const auto& r : rows) {
        QStringList refused;
        EXPECT_EQ(GlobalModule::PathArguments(r.arguments, work, &refused), r.paths)
            << r.arguments.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(refused, r.refused) << r.arguments.join(QLatin1Char('|')).toStdString();
    }
}

class OpenerProcess : public ::testing::Test
{
protected:
    // Runs the opener in the working folder; its exit code.
    int RunOpener(const QStringList& arguments, const QString& program = QStringLiteral(QRX_OPENER))
    {
        int rc = -1;
        qrx::test::RunServing(program, arguments, work.path(), &rc);
        return rc;
    }
    QString WorkPath(const QString& name) const { return QDir(work.path()).filePath(name); }

    QTemporaryDir work;
};

TEST_F(OpenerProcess, HandsEachPathToTheRunningEditorInOrder)
{
    qrx::test::PrivateSessionBus bus;
    ASSERT_TRUE(bus.Ok());
    RecordingEditor editor;
    qrx::automation::AutomationServer server;
    ASSERT_TRUE(server.Register(&editor)) << server.LastError().toStdString();

    const int handshake = qrx::automation::AutomationSettings::HandshakeNumber();
    // "-x" names no file: the others still go, and the opener says it failed.
    ASSERT_EQ(RunOpener({"a.xml", "b c.xml", "/x", "-x", "", "/abs/d.xml"}), 2);
    EXPECT_EQ(editor.calls,
              QStringList({Handshake(handshake), "FileOpen " + WorkPath("a.xml"), "FileOpen " + WorkPath("b c.xml"),
                           "FileOpen /x", "FileOpen ", "FileOpen /abs/d.xml"}));

    // Without paths only the handshake goes.
    editor.calls.clear();
    ASSERT_EQ(RunOpener({}), 0);
    EXPECT_EQ(editor.calls, QStringList({Handshake(handshake)}));

    // The handshake number is the setting both programs read.
    const QString settings = qrx::automation::AutomationSettings::FilePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).path()));
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("HandshakeNumber=4321\n");
    file.close();
    editor.calls.clear();
    ASSERT_EQ(RunOpener({}), 0);
    EXPECT_EQ(editor.calls, QStringList({Handshake(4321)}));

    // A file whose name starts with "-" opens; an item that names nothing
    // disturbs no editor.
    QFile dashed(WorkPath(QStringLiteral("-notes.xml")));
    ASSERT_TRUE(dashed.open(QIODevice::WriteOnly));
    dashed.close();
    editor.calls.clear();
    ASSERT_EQ(RunOpener({"-notes.xml", "--", "-new.xml"}), 0);
    EXPECT_EQ(editor.calls,
              QStringList({Handshake(4321), "FileOpen " + WorkPath("-notes.xml"), "FileOpen " + WorkPath("-new.xml")}));
    editor.calls.clear();
    ASSERT_EQ(RunOpener({"-q"}), 2);
    EXPECT_TRUE(editor.calls.isEmpty()) << editor.calls.join(QLatin1Char(',')).toStdString();
}

// The exit status tells a calling script whether every named file opened:
// a file the editor did not open makes it 1, after the rest were handed over.
TEST_F(OpenerProcess, TheExitStatusSaysWhetherTheEditorOpenedEveryFile)
{
    qrx::test::PrivateSessionBus bus;
    ASSERT_TRUE(bus.Ok());
    RecordingEditor editor;
    qrx::automation::AutomationServer server;
    ASSERT_TRUE(server.Register(&editor)) << server.LastError().toStdString();
    const struct
    {
        QStringList arguments;
        int exitCode;
    } rows[] = {
        {{"a.xml"}, 0},       {{"refused.xml"}, 1}, {{"a.xml", "refused.xml", "b.xml"}, 1}, {{"refused.xml", "-x"}, 1},
        {{"a.xml", "-x"}, 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.arguments.join(QLatin1Char('|')).toStdString());
        editor.calls.clear();
        EXPECT_EQ(RunOpener(r.arguments), r.exitCode);
        QStringList handed;
        for (const QString& a : r.arguments)
            if (!a.startsWith(QLatin1Char('-')))
                handed << QStringLiteral("FileOpen ") + (a.isEmpty() ? a : WorkPath(a));
        EXPECT_EQ(editor.calls.mid(1), handed);
    }
}

// With no editor on the bus the opener starts the program beside it with the
// automation switch and the paths, which the editor opens once it is ready. What
// no editor can open (a missing file, a folder, an unreadable file) it says
// itself and leaves out, and it exits with 1; with nothing left the editor is not
// started.
class OpenerStartingTheEditor : public OpenerProcess
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.Ok());
        opener = QDir(programs.path()).filePath(QStringLiteral("QuorixOpener"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QRX_OPENER), opener));
        // A stand-in for the editor that adds the command line of each start to the log, one line
        // of bracketed arguments.
        QFile stub(QDir(programs.path()).filePath(QStringLiteral("Quorix")));
        ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
        stub.write("#!/bin/sh\nline=\nfor a in \"$@\"; do line=\"$line[$a]\"; done\nprintf '%s\\n' \"$line\" >> \""
                   + Log().toUtf8() + "\"\n");
        stub.close();
        stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString Log() const { return QDir(programs.path()).filePath(QStringLiteral("started.txt")); }
    QString Write(const QString& name)
    {
        QFile file(WorkPath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<r/>");
        return file.fileName();
    }
    // The first start's command line, once the stand-in has written it.
    QString Started()
    {
        QElapsedTimer waited;
        waited.start();
        QFile log(Log());
        while (waited.elapsed() < 10000) {
            if (log.open(QIODevice::ReadOnly)) {
                const QByteArray text = log.readAll();
                log.close();
                if (text.contains('\n'))
                    return QString::fromUtf8(text.left(text.indexOf('\n')));
            }
            QThread::msleep(20);
        }
        return QString();
    }
    static QString Switch() { return QStringLiteral("[%1]").arg(QString(qrx::automation::AutomationSwitch)); }

    qrx::test::PrivateSessionBus bus;
    QTemporaryDir programs;
    QString opener;
};

TEST_F(OpenerStartingTheEditor, ItStartsOneWithThePaths)
{
    Write("a.xml");
    Write("b c.xml");
    ASSERT_EQ(RunOpener({"a.xml", "b c.xml", "-x"}, opener), 2);
    EXPECT_EQ(Started(), Switch() + "[" + WorkPath("a.xml") + "][" + WorkPath("b c.xml") + "]");
}

TEST_F(OpenerStartingTheEditor, FilesNoEditorCouldOpenAreSaidAndLeftOut)
{
    Write("good.xml");
    ASSERT_TRUE(QDir().mkpath(WorkPath("folder.xml")));
    const QString locked = Write("locked.xml");
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    const bool unreadable = !QFileInfo(locked).isReadable(); // not so for root
    QProcess run;
    run.setWorkingDirectory(work.path());
    run.start(opener, {"missing.xml", "folder.xml", "locked.xml", "good.xml", "/abs/d.xml"});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 1);
    const QString said = QString::fromUtf8(run.readAllStandardError());
    for (const QString& reason :
         QStringList{WorkPath("missing.xml") + " (no such file)", WorkPath("folder.xml") + " (a folder, not a file)",
                     "/abs/d.xml (no such file)"})
        EXPECT_TRUE(said.contains(reason)) << said.toStdString();
    QString expected = Switch();
    if (unreadable)
        EXPECT_TRUE(said.contains(locked + " (not readable)")) << said.toStdString();
    else
        expected += "[" + locked + "]";
    EXPECT_EQ(Started(), expected + "[" + WorkPath("good.xml") + "]");
}

TEST_F(OpenerStartingTheEditor, WithNothingLeftToOpenNoEditorIsStarted)
{
    EXPECT_EQ(RunOpener({"missing.xml"}, opener), 1);
    EXPECT_EQ(RunOpener({"missing.xml", "-x"}, opener), 1);
    // The first start is this one's: none came before it.
    Write("good.xml");
    EXPECT_EQ(RunOpener({"good.xml"}, opener), 0);
    EXPECT_EQ(Started(), Switch() + "[" + WorkPath("good.xml") + "]");
}

// The editor as the session bus starts it from a service file: this very test
// program, asked for this one case, serves the two members and writes what it
// was called with to the file the activating test names. Run on its own it
// does nothing.
TEST(OpenerActivation, ServeAsActivatedEditor)
{
    const QString log = qEnvironmentVariable("QRX_ACTIVATED_LOG");
    if (log.isEmpty())
        GTEST_SKIP() << "only started by the session bus";
    // The bus that started this process, which need not be the one its
    // environment names.
    if (qEnvironmentVariableIsSet("DBUS_STARTER_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", qgetenv("DBUS_STARTER_ADDRESS"));
    RecordingEditor editor;
    qrx::automation::AutomationServer server;
    ASSERT_TRUE(server.Register(&editor));
    QElapsedTimer waited;
    waited.start();
    while (editor.calls.size() < 3 && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    QFile file(log + QStringLiteral(".tmp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(editor.calls.join(QLatin1Char('\n')).toUtf8());
    file.close();
    ASSERT_TRUE(file.rename(log));
}

// With a service file the bus starts the editor for the opener's first call,
// and the paths go to it as to a running one.
TEST_F(OpenerProcess, TheBusStartsTheEditorFromItsServiceFile)
{
    QTemporaryDir services;
    const QString log = QDir(services.path()).filePath(QStringLiteral("calls.txt"));
    QFile service(QDir(services.path()).filePath(QStringLiteral("Quorix.Application.service")));
    ASSERT_TRUE(service.open(QIODevice::WriteOnly));
    service.write("[D-BUS Service]\nName=Quorix.Application\nExec=" + QCoreApplication::applicationFilePath().toUtf8()
                  + " --gtest_filter=OpenerActivation.ServeAsActivatedEditor\n");
    service.close();
    // The bus daemon, and so the program it starts, inherits this.
    qputenv("QRX_ACTIVATED_LOG", log.toUtf8());
    qrx::test::PrivateSessionBus bus(services.path());
    ASSERT_TRUE(bus.Ok());

    ASSERT_EQ(RunOpener({"a.xml", "b c.xml"}), 0);
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(log) && waited.elapsed() < 20000)
        QThread::msleep(20);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')),
              QStringList({Handshake(qrx::automation::AutomationSettings::HandshakeNumber()),
                           "FileOpen " + WorkPath("a.xml"), "FileOpen " + WorkPath("b c.xml")}));
}

TEST_F(OpenerProcess, WithoutAnEditorOrAProgramToStartItFails)
{
    qrx::test::PrivateSessionBus bus;
    ASSERT_TRUE(bus.Ok());
    QTemporaryDir programs;
    const QString opener = QDir(programs.path()).filePath(QStringLiteral("QuorixOpener"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QRX_OPENER), opener));
    QFile file(WorkPath(QStringLiteral("a.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(RunOpener({"a.xml"}, opener), 1);
}

} // namespace

#include "OpenerTest.moc"
