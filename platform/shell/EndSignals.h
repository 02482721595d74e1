#pragma once

#include <QObject>

class QSocketNotifier;

namespace qrx::shell {

// Turns the signals that end a process politely (SIGTERM, SIGHUP, SIGINT)
// into a Qt signal on the thread that made this object. The handler only
// writes the signal number to a pipe; everything else runs from the event
// loop. One instance at a time; destroying it restores the default handlers.
class EndSignals : public QObject
{
    Q_OBJECT
public:
    explicit EndSignals(QObject* parent = nullptr);
    ~EndSignals() override;

    // False when the pipe or a handler could not be set up.
    bool Installed() const { return m_installed; }

signals:
    void Received(int signalNumber);

private:
    void ReadPipe();

    QSocketNotifier* m_notifier = nullptr;
    bool m_installed = false;
};

} // namespace qrx::shell
