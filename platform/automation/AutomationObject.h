#pragma once

// Named through the Qt folder: users of this header need no D-Bus include path.
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusContext>
#include <QtDBus/QDBusMessage>
#include <QObject>
#include <QSet>
#include <QString>

#include <vector>

class QDBusServiceWatcher;

namespace qrx::automation {

// The base of an object served on the bus and called in-process alike. The
// bus tells a member who calls: each client has its own gate, opened and
// closed by that client alone and forgotten when it leaves the bus. It also
// keeps answers within what the bus carries: one message over the bus's
// limit ends the server's connection.
class AutomationObject : public QObject, protected QDBusContext
{
    Q_OBJECT

public:
    // The longest text a member answers over the bus. UTF-8 takes up to three
    // bytes per UTF-16 unit, so this stays well under the 128 MiB that every
    // bus accepts at most.
    static constexpr qsizetype MaxReplyChars = 16 * 1024 * 1024;
    // The error a client gets instead of an answer that is too long.
    static constexpr QLatin1StringView ReplyTooLongError{"org.freedesktop.DBus.Error.LimitsExceeded"};
    // The error of a call whose arguments the member refuses.
    static constexpr QLatin1StringView InvalidArgumentError{"org.freedesktop.DBus.Error.InvalidArgs"};

    explicit AutomationObject(QObject* parent = nullptr);
    ~AutomationObject() override;

protected:
    // True while a member runs for a client of the bus.
    bool CalledOverBus() const;
    // The gate of whoever calls: the calling client's own over the bus, else
    // the given in-process gate.
    bool GateOpen(bool inProcessGate) const;
    // Over the bus, opens or closes the calling client's gate and answers
    // true; in-process it does nothing and answers false.
    bool SetCallerGate(bool open);
    // True when a text of that length may be answered; over the bus a longer
    // one is replaced by an error reply (the member then returns its empty
    // result, which is not sent).
    bool ReplyFits(qsizetype length);
    // Over the bus, answers the call with that error (the member's own
    // result is then not sent) and returns true; in-process, false.
    bool ReplyError(const QString& name, const QString& text);
    // Over the bus, the call is answered later, by SendDelayedReply with the
    // ticket returned; in-process there is nothing to delay and it is 0.
    int DelayReply();
    void SendDelayedReply(int ticket, const QVariant& result);
    // Answers a delayed call with that error instead of a result.
    void SendDelayedError(int ticket, const QString& name, const QString& text);

private:
    void CallerLeft(const QString& caller);

    struct Delayed
    {
        int ticket;
        QDBusConnection connection;
        QDBusMessage call;
    };
    std::vector<Delayed> m_delayed;
    int m_lastTicket = 0;

    QSet<QString> m_openCallers;
    QDBusServiceWatcher* m_watcher = nullptr;
};

} // namespace qrx::automation
