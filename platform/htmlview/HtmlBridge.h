#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QObject>
#include <QString>

class QTimer;
class QWebEnginePage;

namespace qrx::html {

// The program's end of an internal page's channel (object "qrx"): patch batches
// out, page events in, and blocking pulls answered by the page. Page events
// are delivered in order on the next turn of the event loop; those that arrive
// while any blocking call runs are delivered after it.
class HtmlBridge : public QObject
{
    Q_OBJECT
public:
    static constexpr int kProtocolVersion = 1;
    static constexpr int kPullTimeoutMs = 2000;

    explicit HtmlBridge(QObject* parent = nullptr)
        : QObject(parent)
    { }

    void sendBatch(quint64 seq, const QByteArray& opsJson);
    // Undefined when the page gave no answer in time.
    QJsonValue pullBlocking(const QString& kind, const QJsonValue& args, QWebEnginePage* page,
                            int timeoutMs = kPullTimeoutMs);
    bool isReady() const { return m_ready; }
    // The last batch the page confirmed having applied.
    quint64 appliedSeq() const { return m_appliedSeq; }
    void reset();

public slots:
    // Called by the page.
    void ready(int protocolVersion);
    void post(const QString& json);
    void reply(double seq, const QString& json);
    void applied(double seq);

signals:
    void apply(double seq, const QString& ops);
    void pull(double seq, const QString& kind, const QString& args);
    void pageReady();
    void pageEvent(const QJsonArray& message);

private:
    void scheduleDrain();
    void drain();

    bool m_ready = false;
    quint64 m_appliedSeq = 0;
    double m_pullSeq = 0;
    double m_answeredSeq = -1;
    QJsonValue m_answer;
    QList<QString> m_queued;
    QTimer* m_drainTimer = nullptr;
};

} // namespace qrx::html
