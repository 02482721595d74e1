#pragma once

// Named through the Qt folder: users of this header need no D-Bus include path.
#include <QtDBus/QDBusConnection>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QObject;

namespace qrx::automation {

// Serves one object to other programs on the user's own session bus: the
// object's scriptable slots under the interface name, at the object path,
// with the bus name owned by this process alone (never queued, never handed
// over). Register only once the object's members can run, just before the
// main event loop: calls are delivered in any event loop. Nothing is served
// on the system bus, nor on a session bus reached over TCP. The server has a
// connection of its own; when the bus ends it (a message over the bus's
// limit, the bus restarted), the server joins again and serves the object
// anew, and says so when it cannot.
class AutomationServer
{
public:
    AutomationServer();
    ~AutomationServer();
    AutomationServer(const AutomationServer&) = delete;
    AutomationServer& operator=(const AutomationServer&) = delete;

    // False, with the reason in LastError, when there is no session bus, the
    // bus is not local, or another process owns the name.
    bool Register(QObject* object);
    // Gives the name and the object up; nothing when not registered.
    void Unregister();
    bool IsRegistered() const { return m_registered; }
    QString LastError() const { return m_error; }
    // The server's unique name on the bus while registered.
    QString UniqueName() const;
    // Told each time the server lost the bus, with whether it joined again;
    // without one a warning goes to the log.
    void SetLostHandler(std::function<void(bool rejoined, const QString& error)> handler);

    // True when every address of a bus address list is local (a UNIX socket,
    // launchd, systemd, autolaunch); false for any TCP address and for "".
    static bool IsLocalBusAddress(const QString& address);

private:
    bool Connect();
    void Disconnect();
    void CheckConnection();

    QPointer<QObject> m_object;
    QString m_connectionName;
    QDBusConnection m_bus;
    QTimer m_watch;
    std::function<void(bool, const QString&)> m_lost;
    bool m_registered = false;
    QString m_error;
};

} // namespace qrx::automation
