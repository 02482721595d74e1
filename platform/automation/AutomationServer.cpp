/*
 * Serves one object under a fixed name on its own session bus connection, and joins again when the
 * bus drops it. Register checks its input, calls Connect and starts a timer, whose ticks run
 * CheckConnection to replace a lost connection. Connect joins the bus, exports the object and
 * claims the name, in that order, and any failure is undone by Disconnect. An empty
 * m_connectionName means there is nothing to take down.
 */
#include "platform/automation/AutomationServer.h"

#include "platform/automation/AutomationNames.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QObject>

namespace qrx::automation {

namespace {

// How often the server looks whether the bus still has it.
constexpr int kWatchIntervalMs = 1000;

} // namespace

// The empty name stands for no connection, so isConnected is false until Connect succeeds.
AutomationServer::AutomationServer()
    : m_bus(QString())
{
    m_watch.setInterval(kWatchIntervalMs);
    QObject::connect(&m_watch, &QTimer::timeout, &m_watch, [this] { CheckConnection(); });
}

AutomationServer::~AutomationServer()
{
    Unregister();
}

// Every entry of the list must use a local transport, since any of them may be the one connected
// to: "unix:path=x" passes, "unix:path=x;tcp:host=y" does not. A list without entries is refused.
bool AutomationServer::IsLocalBusAddress(const QString& address)
{
    const QStringList entries = address.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (entries.isEmpty())
        return false;
    for (const QString& entry : entries) {
        const QString transport = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (transport != QLatin1String("unix") && transport != QLatin1String("launchd")
            && transport != QLatin1String("systemd") && transport != QLatin1String("autolaunch"))
            return false;
    }
    return true;
}

bool AutomationServer::Register(QObject* object)
{
    // A repeated call keeps the object already served; another one needs Unregister first.
    if (m_registered)
        return true;
    m_error.clear();
    if (!object) {
        m_error = QStringLiteral("no object to serve");
        return false;
    }
    // Without an address Qt finds the user's bus in the runtime folder or by
    // autolaunch, both local; an explicit address must be local too.
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty() && !IsLocalBusAddress(address)) {
        m_error = QStringLiteral("the session bus is not local: ") + address;
        return false;
    }
    m_object = object;
    if (!Connect()) {
        m_object = nullptr;
        return false;
    }
    m_registered = true;
    m_watch.start();
    return true;
}

bool AutomationServer::Connect()
{
    static int generation = 0;
    // connectToBus returns the existing connection when a name is in use, so each attempt takes a
    // new number.
    m_connectionName = QStringLiteral("quorix-automation-%1").arg(++generation);
    m_bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName);
    if (!m_bus.isConnected()) {
        m_error = m_bus.lastError().message();
        if (m_error.isEmpty())
            m_error = QStringLiteral("no session bus");
        Disconnect();
        return false;
    }
    // The object is exported before the name is claimed, so a client that sees the name finds the
    // object there. Only slots marked scriptable can be called.
    if (!m_object
        || !m_bus.registerObject(QString(ObjectPath), QString(InterfaceName), m_object,
                                 QDBusConnection::ExportScriptableSlots)) {
        m_error = QStringLiteral("the object path is taken");
        Disconnect();
        return false;
    }
    // Without queueing, a name owned elsewhere fails at once instead of being handed over later.
    const auto reply = m_bus.interface()->registerService(QString(BusName), QDBusConnectionInterface::DontQueueService,
                                                          QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        m_error =
            reply.isValid() ? QStringLiteral("another process owns ") + QString(BusName) : reply.error().message();
        Disconnect();
        return false;
    }
    return true;
}

void AutomationServer::Disconnect()
{
    if (m_connectionName.isEmpty())
        return;
    if (m_bus.isConnected()) {
        m_bus.unregisterService(QString(BusName));
        m_bus.unregisterObject(QString(ObjectPath));
    }
    // The bus connection closes only when its last reference is gone, so the member's copy is
    // dropped first.
    m_bus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_connectionName.clear();
}

void AutomationServer::CheckConnection()
{
    if (!m_registered || m_bus.isConnected())
        return;
    // Said once per loss: a failed attempt is tried again on the next tick
    // without repeating the warning.
    const bool firstAttempt = !m_connectionName.isEmpty();
    Disconnect();
    const bool rejoined = Connect();
    // A loss followed by two failed ticks and a successful one reports twice: the first failure
    // and the return.
    if (!rejoined && !firstAttempt)
        return;
    if (m_lost)
        m_lost(rejoined, rejoined ? QString() : m_error);
    else if (rejoined)
        qWarning("automation: the session bus ended the connection; served again");
    else
        qWarning("automation: the session bus ended the connection and it cannot be joined again: %s",
                 qPrintable(m_error));
}

QString AutomationServer::UniqueName() const
{
    return m_registered && m_bus.isConnected() ? m_bus.baseService() : QString();
}

void AutomationServer::SetLostHandler(std::function<void(bool, const QString&)> handler)
{
    m_lost = std::move(handler);
}

void AutomationServer::Unregister()
{
    // m_registered stays true while a lost connection is being retried, so this also ends the
    // retries.
    if (!m_registered)
        return;
    m_watch.stop();
    Disconnect();
    m_object = nullptr;
    m_registered = false;
}

} // namespace qrx::automation
