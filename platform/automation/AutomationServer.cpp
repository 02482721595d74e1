#include "platform/automation/AutomationServer.h"

#include "platform/automation/AutomationNames.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QObject>

namespace qrx::automation {

AutomationServer::~AutomationServer()
{
    Unregister();
}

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
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        m_error = bus.lastError().message();
        if (m_error.isEmpty())
            m_error = QStringLiteral("no session bus");
        return false;
    }
    if (!bus.registerObject(QString(ObjectPath), QString(InterfaceName), object,
                            QDBusConnection::ExportScriptableSlots)) {
        m_error = QStringLiteral("the object path is taken");
        return false;
    }
    const auto reply = bus.interface()->registerService(QString(BusName), QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        m_error =
            reply.isValid() ? QStringLiteral("another process owns ") + QString(BusName) : reply.error().message();
        bus.unregisterObject(QString(ObjectPath));
        return false;
    }
    m_registered = true;
    return true;
}

void AutomationServer::Unregister()
{
    if (!m_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(QString(BusName));
    bus.unregisterObject(QString(ObjectPath));
    m_registered = false;
}

} // namespace qrx::automation
