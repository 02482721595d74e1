#include "platform/htmlview/HtmlBridge.h"

#include "platform/htmlview/BlockingCall.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace qrx::html {

void HtmlBridge::reset()
{
    m_ready = false;
    m_queued.clear();
}

void HtmlBridge::sendBatch(quint64 seq, const QByteArray& opsJson)
{
    emit apply(double(seq), QString::fromUtf8(opsJson));
}

QJsonValue HtmlBridge::pullBlocking(const QString& kind, const QJsonValue& args, QWebEnginePage* page,
                                    int timeoutMs)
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
    if (protocolVersion != kProtocolVersion) {
        qWarning() << "html: page bridge speaks protocol" << protocolVersion << "not" << kProtocolVersion;
        return;
    }
    m_ready = true;
    emit pageReady();
}

void HtmlBridge::post(const QString& json)
{
    if (BlockingCall::active()) {
        if (m_queued.isEmpty()) {
            QPointer<HtmlBridge> self(this);
            BlockingCall::whenIdle([self] {
                if (self)
                    self->drain();
            });
        }
        m_queued.append(json);
        return;
    }
    if (!m_queued.isEmpty()) {
        m_queued.append(json);
        drain();
        return;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (doc.isArray())
        emit pageEvent(doc.array());
}

void HtmlBridge::drain()
{
    while (!m_queued.isEmpty() && !BlockingCall::active()) {
        const QJsonDocument doc = QJsonDocument::fromJson(m_queued.takeFirst().toUtf8());
        if (doc.isArray())
            emit pageEvent(doc.array());
    }
    if (!m_queued.isEmpty()) {
        QPointer<HtmlBridge> self(this);
        BlockingCall::whenIdle([self] {
            if (self)
                self->drain();
        });
    }
}

void HtmlBridge::reply(double seq, const QString& json)
{
    if (seq != m_pullSeq)
        return;   // a late answer to a pull that timed out
    m_answer = QJsonDocument::fromJson(QStringLiteral("[%1]").arg(json).toUtf8()).array().at(0);
    m_answeredSeq = seq;
    BlockingCall::wake();
}

} // namespace qrx::html
