/*
 * Serves canned pages from memory, driven by Qt signals, so a reply goes out only while the owning
 * thread runs its event loop. A page has to be registered before it is requested; each request is
 * then gathered per socket, logged, looked up by path and answered on a connection that closes
 * afterwards.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A tiny HTTP server on the loopback address: it answers GET requests with
// the pages it was given (404 otherwise) and records every path asked for,
// query included. The tests browse it instead of the internet.
class LoopbackServer : public QObject
{
public:
    LoopbackServer()
    {
        // Port 0 lets the system pick a free port; Url() reads the number back.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    void Page(const QString& path, const QByteArray& html, const QByteArray& type = "text/html; charset=utf-8")
    {
        m_pages.insert(path, {html, type});
    }
    QString Url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    // Every request's path with its query, in arrival order.
    const QStringList& Requests() const { return m_requests; }
    // Compares paths without the query, so "/a?x=1" counts for "/a".
    int Count(const QString& path) const
    {
        int n = 0;
        for (const QString& r : m_requests)
            n += QUrl(r).path() == path;
        return n;
    }

private:
    struct Content
    {
        QByteArray body;
        QByteArray type;
    };

    void Answer(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        // A request can arrive in pieces; until the blank line ends its header, the bytes stay in
        // the buffer for the next readyRead.
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> line = buffer.left(buffer.indexOf("\r\n")).split(' ');
        // Only after the request line is copied out, because buffer refers to this entry.
        m_buffers.remove(socket);
        const QString target = line.size() > 1 ? QString::fromLatin1(line.at(1)) : QString();
        // Browsers ask for this icon unprompted, so it is answered before the log and leaves the
        // recorded requests alone.
        if (target == QLatin1String("/favicon.ico")) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        m_requests << target;
        const auto page = m_pages.constFind(QUrl(target).path());
        QByteArray reply;
        if (page == m_pages.constEnd()) {
            reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else {
            // no-store makes a repeated visit reach the server again and show in the log.
            reply = "HTTP/1.1 200 OK\r\nContent-Type: " + page->type + "\r\nCache-Control: no-store\r\nContent-Length: "
                    + QByteArray::number(page->body.size()) + "\r\nConnection: close\r\n\r\n" + page->body;
        }
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Content> m_pages;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QStringList m_requests;
};
