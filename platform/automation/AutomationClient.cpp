/*
 * Sends one blocking message per call and sorts what comes back into the three outcomes. The
 * connection is checked first, then the type of the reply, and last the error name, which tells an
 * absent editor from one that failed.
 */
#include "platform/automation/AutomationClient.h"

#include "platform/automation/AutomationNames.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

namespace qrx::automation {

AutomationClient::AutomationClient(int timeoutMs)
    : m_timeoutMs(timeoutMs)
{ }

AutomationClient::Outcome AutomationClient::Call(const QString& member, const QVariantList& arguments, QVariant* result)
{
    m_error.clear();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        m_error = QStringLiteral("no session bus");
        return Outcome::NoEditor;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString(BusName), QString(ObjectPath), QString(InterfaceName), member);
    call.setArguments(arguments);
    // Blocks the calling thread. A timeout comes back as an error message too, and since its name
    // is not among those below it ends as Failed.
    const QDBusMessage reply = bus.call(call, QDBus::Block, m_timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        // A member without a result gives an invalid QVariant; on failure the caller's value is
        // left untouched.
        if (result)
            *result = reply.arguments().isEmpty() ? QVariant() : reply.arguments().constFirst();
        return Outcome::Answered;
    }
    m_error = reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
    const QString name = reply.errorName();
    // Nobody owns the name and the bus cannot start an owner (no service
    // file, or its program failed to start).
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
        || name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")
        || name.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn.")))
        return Outcome::NoEditor;
    return Outcome::Failed;
}

} // namespace qrx::automation
