#include "platform/automation/AutomationObject.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>

namespace qrx::automation {

AutomationObject::AutomationObject(QObject* parent)
    : QObject(parent)
{ }

AutomationObject::~AutomationObject() = default;

bool AutomationObject::CalledOverBus() const
{
    return calledFromDBus();
}

bool AutomationObject::GateOpen(bool inProcessGate) const
{
    if (!calledFromDBus())
        return inProcessGate;
    return m_openCallers.contains(message().service());
}

bool AutomationObject::SetCallerGate(bool open)
{
    if (!calledFromDBus())
        return false;
    // The unique name of the client's connection: the bus never gives it to
    // another, so a gate cannot pass to a later client.
    const QString caller = message().service();
    if (!open) {
        CallerLeft(caller);
        return true;
    }
    if (caller.isEmpty() || m_openCallers.contains(caller))
        return true;
    if (!m_watcher) {
        m_watcher = new QDBusServiceWatcher(this);
        m_watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &AutomationObject::CallerLeft);
    }
    // The server may have joined the bus again since the last client.
    if (m_watcher->connection().name() != connection().name())
        m_watcher->setConnection(connection());
    m_watcher->addWatchedService(caller);
    m_openCallers.insert(caller);
    return true;
}

void AutomationObject::CallerLeft(const QString& caller)
{
    m_openCallers.remove(caller);
    if (m_watcher)
        m_watcher->removeWatchedService(caller);
}

bool AutomationObject::ReplyFits(qsizetype length)
{
    if (length <= MaxReplyChars || !calledFromDBus())
        return true;
    sendErrorReply(QString(ReplyTooLongError),
                   QStringLiteral("the answer has %1 characters, more than the %2 a reply may carry")
                       .arg(length)
                       .arg(MaxReplyChars));
    return false;
}

} // namespace qrx::automation
