/*
 * Serves a small QObject on a session bus started for the test and checks what a separate program
 * gets back when it calls the slots. The bus is created before the server registers, since
 * registration needs a running bus to join, and leaving a scope gives the bus name up again.
 * Replies come back as text lines, one per call, which the tests compare in order. The remaining
 * tests need no server: they check address filtering, a client that finds nobody to call, and how
 * a settings file's number is parsed.
 */
#include "platform/automation/AutomationClient.h"
#include "platform/automation/AutomationNames.h"
#include "platform/automation/AutomationServer.h"
#include "platform/automation/AutomationSettings.h"
#include "PrivateSessionBus.h"
#include "TestMain.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>

namespace {

using qrx::automation::AutomationServer;
using qrx::test::PrivateSessionBus;

// An object served as the editor's would be: scriptable slots are members,
// others are not.
class Served : public QObject
{
    Q_OBJECT
public:
    // Counts the runs of Twice, so a test can tell a call refused before the slot from one that
    // reached it.
    int calls = 0;
public Q_SLOTS:
    Q_SCRIPTABLE int Twice(int n)
    {
        ++calls;
        return 2 * n;
    }
    Q_SCRIPTABLE QString Join(const QString& a, const QString& b) { return a + QLatin1Char('|') + b; }
    // Gives a reply of a chosen size: each 't' is one byte on the wire, so Text(100000) is larger
    // than a message limit of 65536.
    Q_SCRIPTABLE QString Text(int length) { return QString(length, QLatin1Char('t')); }
    // A public slot without Q_SCRIPTABLE, which callers on the bus must be told does not exist.
    int Hidden() { return 1; }
};

// Each call is a method name followed by its arguments, "i:" for an integer and "s:" for a string,
// with ";;" between calls. Empty output lines are dropped, so the list's size counts only lines
// with text.
QStringList CallOverBus(const QStringList& arguments)
{
    return qrx::test::RunServing(QStringLiteral(QRX_BUS_CALL), arguments).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(AutomationServer, OnlyLocalBusAddressesAreServed)
{
    // An address may list several alternatives separated by semicolons, and a client may end up on
    // any of them. One remote entry therefore refuses the whole list, as in
    // "unix:path=/a;tcp:host=h,port=1". An empty address is refused too.
    const struct
    {
        const char* address;
        bool local;
    } cases[] = {
        {"unix:path=/run/user/1000/bus", true},
        {"unix:tmpdir=/tmp,guid=1", true},
        {"unix:abstract=/tmp/dbus-x,guid=2", true},
        {"autolaunch:", true},
        {"unix:path=/a;unix:path=/b", true},
        {"tcp:host=localhost,port=4000", false},
        {"nonce-tcp:host=127.0.0.1,port=1", false},
        {"unix:path=/a;tcp:host=h,port=1", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AutomationServer::IsLocalBusAddress(QString::fromUtf8(c.address)), c.local) << c.address;
}

TEST(AutomationServer, ASessionBusReachedOverTcpIsNotServed)
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "tcp:host=127.0.0.1,port=9");
    Served object;
    AutomationServer server;
    EXPECT_FALSE(server.Register(&object));
    // The text of the error shows that the address itself was refused, rather than a connection to
    // it having failed.
    EXPECT_TRUE(server.LastError().contains(QStringLiteral("not local"))) << server.LastError().toStdString();
    EXPECT_FALSE(server.IsRegistered());
}

TEST(AutomationServer, AnotherProcessCallsTheScriptableSlots)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.Ok());
    Served object;
    AutomationServer server;
    ASSERT_TRUE(server.Register(&object)) << server.LastError().toStdString();
    // A slot that is not scriptable, and wrong argument types, are refused by the bus.
    const QStringList lines =
        CallOverBus({"Twice", "i:21", ";;", "Join", "s:a b", "s:", ";;", "Hidden", ";;", "Twice", "s:x"});
    // Failed calls also give a line, so four calls make four lines; the test stops here otherwise,
    // because the indexes below rely on it.
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("= 42"));
    // "s:" passes an empty string, so "a b" + '|' + "" gives "a b|"; the space does not split the
    // argument.
    EXPECT_EQ(lines[1], QStringLiteral("= a b|"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("failed org.freedesktop.DBus.Error.UnknownMethod")))
        << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("failed org.freedesktop.DBus.Error.UnknownMethod")))
        << lines[3].toStdString();
    // Twice was asked for two times, but the call with a string never reached the slot.
    EXPECT_EQ(object.calls, 1);
}

TEST(AutomationServer, TheNameHasOneOwnerAndIsGivenUpAtTheEnd)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.Ok());
    Served object;
    // Another process (a second connection) holds the name: no queueing, no takeover.
    QDBusConnection other = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("other"));
    ASSERT_TRUE(other.isConnected());
    ASSERT_TRUE(other.registerService(QString(qrx::automation::BusName)));
    {
        // The refused server ends with this block, before the name is released, so the next block
        // starts with a new one.
        AutomationServer server;
        EXPECT_FALSE(server.Register(&object));
        EXPECT_FALSE(server.IsRegistered());
    }
    ASSERT_TRUE(other.unregisterService(QString(qrx::automation::BusName)));
    {
        // The block ends the server while the other connection stays open, which lets that
        // connection check that the name was released.
        AutomationServer server;
        ASSERT_TRUE(server.Register(&object)) << server.LastError().toStdString();
        EXPECT_EQ(other.interface()->serviceOwner(QString(qrx::automation::BusName)).value(), server.UniqueName());
        EXPECT_FALSE(other.registerService(QString(qrx::automation::BusName)));
    }
    EXPECT_FALSE(other.interface()->isServiceRegistered(QString(qrx::automation::BusName)).value());
    // Qt keeps a named connection open until it is disconnected by name, even after the local
    // object is gone.
    QDBusConnection::disconnectFromBus(QStringLiteral("other"));
}

// A bus that ends the server's connection (here for an answer over the bus's
// message limit) does not take the server off it for good: it joins again,
// says so, and answers the next call.
TEST(AutomationServer, JoinsTheBusAgainWhenTheBusEndsItsConnection)
{
    // The lower limit makes a single large reply enough for the bus to drop the connection that
    // sent it.
    PrivateSessionBus bus({}, "  <limit name=\"max_message_size\">65536</limit>\n");
    ASSERT_TRUE(bus.Ok());
    Served object;
    AutomationServer server;
    QStringList told;
    server.SetLostHandler([&](bool rejoined, const QString& error) {
        told << (rejoined ? QStringLiteral("rejoined") : QStringLiteral("lost ") + error);
    });
    ASSERT_TRUE(server.Register(&object)) << server.LastError().toStdString();
    // A bus does not give the same unique name out twice, so a different name later proves a new
    // connection, not the old one surviving.
    const QString first = server.UniqueName();

    const QStringList lines = CallOverBus({"Text", "i:100000"});
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("failed"))) << lines[0].toStdString();
    QElapsedTimer waited;
    waited.start();
    // The handler is reached through this thread's event loop, so the test must keep processing
    // events while it waits. It stops at the first report, or after 20 seconds if none comes.
    while (told.isEmpty() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Comparing the whole list also rules out a "lost" report before the rejoining.
    EXPECT_EQ(told, QStringList({"rejoined"}));
    EXPECT_NE(server.UniqueName(), first);
    EXPECT_EQ(CallOverBus({"Twice", "i:4"}), QStringList({"= 8"}));
}

TEST(AutomationClient, WithoutAnEditorTheCallSaysSo)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.Ok());
    qrx::automation::AutomationClient client(5000);
    // The bus itself works but nobody owns the name, so the outcome must be NoEditor and not a
    // general failure.
    EXPECT_EQ(client.Call(QStringLiteral("FileCommand"), {0, 1}), qrx::automation::AutomationClient::Outcome::NoEditor);
    EXPECT_TRUE(client.LastError().contains(QStringLiteral("ServiceUnknown"))) << client.LastError().toStdString();
}

TEST(AutomationSettings, TheHandshakeNumberIsASettingWithASharedDefault)
{
    const QString path = qrx::automation::AutomationSettings::FilePath();
    // The loop below overwrites this file, so it has to lie in the tests' own configuration
    // folder.
    EXPECT_TRUE(path.startsWith(qrx::test::ConfigHome())) << path.toStdString();
    EXPECT_EQ(qrx::automation::AutomationSettings::HandshakeNumber(), qrx::automation::DefaultHandshakeNumber);
    // Numbers from 0 to 65535 are accepted, in decimal or hexadecimal: 0x1F is 16 + 15 = 31.
    // Anything outside gives the default instead of wrapping, as 65536 would to 0 in 16 bits. The
    // last case allows a section header and spaces around the name and the value.
    const struct
    {
        const char* content;
        int number;
    } cases[] = {
        {"HandshakeNumber=1234\n", 1234},
        {"HandshakeNumber=0x1F\n", 31},
        {"HandshakeNumber=0\n", 0},
        {"HandshakeNumber=65535\n", 65535},
        {"HandshakeNumber=65536\n", qrx::automation::DefaultHandshakeNumber},
        {"HandshakeNumber=-1\n", qrx::automation::DefaultHandshakeNumber},
        {"HandshakeNumber=abc\n", qrx::automation::DefaultHandshakeNumber},
        {"Other=5\n", qrx::automation::DefaultHandshakeNumber},
        {"[General]\nOther=5\n HandshakeNumber = 77 \n", 77},
    };
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    for (const auto& c : cases) {
        // Each case replaces the whole file and closes it before the number is read, so nothing is
        // left in the write buffer or over from the case before.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        EXPECT_EQ(qrx::automation::AutomationSettings::HandshakeNumber(), c.number) << c.content;
    }
}

} // namespace

#include "AutomationServerTest.moc"
