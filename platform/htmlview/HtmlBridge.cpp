#include "platform/htmlview/HtmlBridge.h"

#include "platform/htmlview/BlockingCall.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

namespace qrx::html {

void HtmlBridge::reset()
{
    m_ready = false;
    m_appliedSeq = 0;
    m_queued.clear();
}

void HtmlBridge::applied(double seq)
{
    const BlockingCall::EngineReport report;
    m_appliedSeq = quint64(seq);
}

void HtmlBridge::sendBatch(quint64 seq, const QByteArray& opsJson)
{
    emit apply(double(seq), QString::fromUtf8(opsJson));
}

QJsonValue HtmlBridge::pullBlocking(const QString& kind, const QJsonValue& args, QWebEnginePage* page, int timeoutMs)
{
    if (!m_ready)
        return QJsonValue(QJsonValue::Undefined);
    const double seq = ++m_pullSeq;
    QString argText;
    if (args.isObject())
        argText = QString::fromUtf8(QJsonDocument(args.toObject()).toJson(QJsonDocument::Compact));
    emit pull(seq, kind, argText);
    if (!BlockingCall::wait([this, seq] { return m_answeredSeq >= seq; }, timeoutMs, page))
        return QJsonValue(QJsonValue::Undefined);
    return m_answer;
}

void HtmlBridge::ready(int protocolVersion)
{
    const BlockingCall::EngineReport report;
    if (protocolVersion != kProtocolVersion) {
        qWarning() << "html: page bridge speaks protocol" << protocolVersion << "not" << kProtocolVersion;
        return;
    }
    m_ready = true;
    emit pageReady();
}

void HtmlBridge::post(const QString& json)
{
    const BlockingCall::EngineReport report;
    // Events are dispatched from the program's own event loop, never inside
    // the engine's delivery of the message: a handler that reads the page
    // (layout, form state) waits for an answer the engine would otherwise
    // hold back until the delivery returned.
    m_queued.append(json);
    scheduleDrain();
}

void HtmlBridge::scheduleDrain()
{
    // A timer rather than a posted event: the engine's own work arrives as
    // posted events, and those posted while a posted event is delivered can
    // wait until it returns, which a handler's blocking read would not see.
    if (!m_drainTimer) {
        m_drainTimer = new QTimer(this);
        m_drainTimer->setSingleShot(true);
        m_drainTimer->setInterval(0);
        connect(m_drainTimer, &QTimer::timeout, this, &HtmlBridge::drain);
    }
    if (!m_drainTimer->isActive())
        m_drainTimer->start();
}

void HtmlBridge::drain()
{
    while (!m_queued.isEmpty() && !BlockingCall::active()) {
        const QJsonDocument doc = QJsonDocument::fromJson(m_queued.takeFirst().toUtf8());
        if (doc.isArray())
            emit pageEvent(doc.array());
    }
    // Events that came during a blocking call follow when it has ended.
    if (!m_queued.isEmpty()) {
        QPointer<HtmlBridge> self(this);
        BlockingCall::whenIdle([self] {
            if (self)
                self->scheduleDrain();
        });
    }
}

void HtmlBridge::reply(double seq, const QString& json)
{
    const BlockingCall::EngineReport report;
    if (seq != m_pullSeq)
        return; // a late answer to a pull that timed out
    m_answer = QJsonDocument::fromJson(QStringLiteral("[%1]").arg(json).toUtf8()).array().at(0);
    m_answeredSeq = seq;
    BlockingCall::wake();
}

} // namespace qrx::html
