#pragma once

#include <QString>

class QObject;

namespace qrx::automation {

// Serves one object to other programs on the user's own session bus: the
// object's scriptable slots under the interface name, at the object path,
// with the bus name owned by this process alone (never queued, never handed
// over). Register only once the object's members can run, just before the
// main event loop: calls are delivered in any event loop. Nothing is served
// on the system bus, nor on a session bus reached over TCP.
class AutomationServer
{
public:
    AutomationServer() = default;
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

    // True when every address of a bus address list is local (a UNIX socket,
    // launchd, systemd, autolaunch); false for any TCP address and for "".
    static bool IsLocalBusAddress(const QString& address);

private:
    bool m_registered = false;
    QString m_error;
};

} // namespace qrx::automation
