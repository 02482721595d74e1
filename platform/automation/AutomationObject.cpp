/*
 * Lets the members of a served object find out who calls and choose how to answer: with a gate per
 * client, a limit on length, an error or a delayed reply. Methods that depend on the caller test
 * calledFromDBus, so in-process calls take their own path. Open gates are kept as connection
 * names, which a service watcher removes when the client leaves. A delayed call is stored under
 * its ticket until a result or an error is sent, or the destructor answers it.
 */
#include "platform/automation/AutomationObject.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusServiceWatcher>

#include <algorithm>

namespace qrx::automation {

AutomationObject::AutomationObject(QObject* parent)
    : QObject(parent)
{ }

AutomationObject::~AutomationObject()
{
    // A caller still waiting learns that no answer will come.
    for (const Delayed& d : m_delayed)
        d.connection.send(d.call.createErrorReply(QDBusError::Disconnected, QStringLiteral("the editor has ended")));
}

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
    // Closing takes the same path as a client leaving, so the name is no longer watched either.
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
    // There is no watcher yet when a client closes its gate before any was opened.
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

int AutomationObject::DelayReply()
{
    if (!calledFromDBus())
        return 0;
    setDelayedReply(true);
    // Tickets start at 1, which keeps 0 free to mean an in-process call.
    const int ticket = ++m_lastTicket;
    // The connection and message can be asked for only while the call is running, so copies are
    // kept for the later answer.
    m_delayed.push_back({ticket, connection(), message()});
    return ticket;
}

void AutomationObject::SendDelayedReply(int ticket, const QVariant& result)
{
    const auto it =
        std::find_if(m_delayed.begin(), m_delayed.end(), [ticket](const Delayed& d) { return d.ticket == ticket; });
    // An unknown ticket is ignored, which covers 0 and a call already answered; the first answer
    // or error wins.
    if (it == m_delayed.end())
        return;
    it->connection.send(it->call.createReply(result));
    m_delayed.erase(it);
}

void AutomationObject::SendDelayedError(int ticket, const QString& name, const QString& text)
{
    const auto it =
        std::find_if(m_delayed.begin(), m_delayed.end(), [ticket](const Delayed& d) { return d.ticket == ticket; });
    if (it == m_delayed.end())
        return;
    it->connection.send(it->call.createErrorReply(name, text));
    m_delayed.erase(it);
}

bool AutomationObject::ReplyError(const QString& name, const QString& text)
{
    if (!calledFromDBus())
        return false;
    sendErrorReply(name, text);
    return true;
}

} // namespace qrx::automation
