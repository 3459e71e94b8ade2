/*
 * Listens on a free local port and answers HTTP requests from a table of prepared responses, so
 * that tests need no outside network. Fill the table with set() and ask for the address with
 * url(); the answers go out from the event loop, which must therefore run. Each connection gets
 * one answer and is then closed.
 */
#pragma once

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace newstest {

// A tiny HTTP server on the loopback interface: answers each path with a
// prepared response and logs the paths asked.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    struct Response
    {
        int status = 200;
        QByteArray body;
        QByteArray location; // for redirections
    };

    LoopbackHttpServer()
    {
        // Without a port number the system picks a free one, which url() reads back.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onConnection);
    }

    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    void set(const QString& path, const Response& response) { m_responses.insert(path, response); }
    QStringList asked;
    // Counts accepted sockets, even those that send no complete request and so add nothing to
    // asked.
    int connections = 0;

private slots:
    void onConnection()
    {
        // One signal may stand for several waiting connections, so all of them are fetched.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            ++connections;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

private:
    void answer(QTcpSocket* socket)
    {
        // A request may arrive in pieces; they are collected per socket until the blank line that
        // ends the header.
        m_buffers[socket] += socket->readAll();
        const QByteArray request = m_buffers.value(socket);
        if (!request.contains("\r\n\r\n"))
            return;
        m_buffers.remove(socket);
        const QList<QByteArray> first = request.left(request.indexOf("\r\n")).split(' ');
        // For "GET /feed HTTP/1.1" the second word, "/feed", is the key.
        const QString path = QString::fromLatin1(first.value(1));
        asked << path;
        const Response r = m_responses.value(path, Response{404, "nicht gefunden", QByteArray()});
        QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\n";
        if (!r.location.isEmpty())
            out += "Location: " + r.location + "\r\n";
        out += "Content-Type: application/rss+xml\r\nConnection: close\r\nContent-Length: "
            + QByteArray::number(r.body.size()) + "\r\n\r\n" + r.body;
        socket->write(out);
        // Closes only after the written bytes have been sent.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QMap<QString, Response> m_responses;
    QMap<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace newstest
