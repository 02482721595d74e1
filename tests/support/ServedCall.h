#pragma once

#include "platform/automation/AutomationNames.h"

#include <QEventLoop>
#include <QVariantList>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>

namespace qrx::test {

// A call of the editor's automation object from a bus connection of this process, whose
// answer comes while this process goes on serving it: the reply (or the error).
inline QDBusMessage ServedCall(QDBusConnection& client, const QString& member, const QVariantList& arguments,
                               int timeoutMs)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(QString(qrx::automation::BusName), QString(qrx::automation::ObjectPath),
                                       QString(qrx::automation::InterfaceName), member);
    message.setArguments(arguments);
    QDBusPendingCallWatcher watcher(client.asyncCall(message, timeoutMs));
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    if (!watcher.isFinished())
        loop.exec();
    return watcher.reply();
}

} // namespace qrx::test
