// The automation object over the session bus: the round trip of a cheap
// member, and the opener handing a file to a running editor, 100 times in a
// row, with what they leave behind. Runs on a private session bus.
#include "platform/automation/AutomationNames.h"
#include "platform/automation/AutomationServer.h"
#include "scripting/Application.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// Calls PathIs from another thread on its own connection while the main
// thread serves: a round trip through the bus daemon, as another program's.
class Caller : public QThread
{
public:
    explicit Caller(QString address)
        : m_address(std::move(address))
    { }
    std::vector<double> ms;
    int failures = 0;

protected:
    void run() override
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("bench-caller"));
        for (int i = 0; i < 2100; ++i) {
            QDBusMessage call =
                QDBusMessage::createMethodCall(QString(qrx::automation::BusName), QString(qrx::automation::ObjectPath),
                                               QString(qrx::automation::InterfaceName), QStringLiteral("PathIs"));
            call << QStringLiteral("/") << 4;
            QElapsedTimer t;
            t.start();
            const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
            const double elapsed = t.nsecsElapsed() / 1e6;
            if (reply.type() != QDBusMessage::ReplyMessage)
                ++failures;
            else if (i >= 100) // the first calls warm up
                ms.push_back(elapsed);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("bench-caller"));
    }

private:
    QString m_address;
};

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir busDir;
    QFile config(QDir(busDir.path()).filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    config.write("<busconfig><include>/usr/share/dbus-1/session.conf</include></busconfig>\n");
    config.close();
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                 QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!daemon.waitForReadyRead(5000)) {
        std::fprintf(stderr, "automation_bench: no dbus-daemon\n");
        return 1;
    }
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

    QApplication app(argc, argv);
    Application object;
    qrx::automation::AutomationServer server;
    if (!server.Register(&object)) {
        std::fprintf(stderr, "automation_bench: %s\n", qPrintable(server.LastError()));
        return 1;
    }

    // 1. Round trip of a cheap member.
    Caller caller(address);
    QEventLoop loop;
    QObject::connect(&caller, &QThread::finished, &loop, &QEventLoop::quit);
    caller.start();
    loop.exec();
    std::printf("automation_bench: round trip of PathIs over the session bus, %zu calls: median %.3f ms, "
                "p95 %.3f ms, failures %d (target: median <= 1 ms)\n",
                caller.ms.size(), Median(caller.ms), Percentile(caller.ms, 0.95), caller.failures);

    // 2. The opener against the running (served) object, 100 times in a row.
    const auto names = [] {
        return QDBusConnection::sessionBus().interface()->registeredServiceNames().value().size();
    };
    const int namesBefore = names();
    QTemporaryDir work;
    std::vector<double> opener;
    int failed = 0;
    for (int i = 0; i < 100; ++i) {
        QProcess p;
        p.setWorkingDirectory(work.path());
        QEventLoop wait;
        QObject::connect(&p, &QProcess::finished, &wait, &QEventLoop::quit);
        QObject::connect(&p, &QProcess::errorOccurred, &wait, &QEventLoop::quit);
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral(QRX_PROGRAM_DIR "/QuorixOpener"), {QStringLiteral("file.xml")});
        wait.exec();
        opener.push_back(t.nsecsElapsed() / 1e6);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            ++failed;
    }
    // Give the daemon a moment to drop the connections of ended processes.
    QEventLoop settle;
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();
    std::printf("automation_bench: QuorixOpener file.xml against a running server, 100 runs: median %.1f ms, "
                "p95 %.1f ms, failed %d; bus names before %d, after %d (connections left behind: %d)\n",
                Median(opener), Percentile(opener, 0.95), failed, namesBefore, int(names()),
                int(names()) - namesBefore);

    server.Unregister();
    daemon.kill();
    daemon.waitForFinished(5000);
    return 0;
}
