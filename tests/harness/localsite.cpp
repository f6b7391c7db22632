/*
 * Serves fixed test pages over plain HTTP on a local port and records each requested path. The
 * server listens on any free port as soon as the site is built, and every accepted socket gets its
 * own read handler. That handler collects bytes until the request head is complete, answers once
 * from pages (200) or with a 404 page, and closes the connection.
 */
#include "localsite.h"

#include <QTcpSocket>

#include <memory>

LocalSite::LocalSite()
{
    server_.listen(QHostAddress::LocalHost);
    // A burst of connections can arrive under one signal, so the loop drains every pending socket.
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection())
            serve(socket);
    });
}

QString LocalSite::closedBase()
{
    // The server only borrows a free port: it is destroyed on return, so nothing listens there
    // afterwards.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1/").arg(s.serverPort());
}

void LocalSite::serve(QTcpSocket* socket)
{
    // Shared so the buffer lives as long as the handler that captures it, across several readyRead
    // calls.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        // Waits for the blank line that ends the request head; a request split over several
        // packets is answered only once it is whole.
        if (!buffer->contains("\r\n\r\n"))
            return;
        // The second word of the request line, without its leading slash: "GET /a.html HTTP/1.1"
        // gives "a.html", and "GET / HTTP/1.1" gives "".
        const QString path = QString::fromLatin1(buffer->split(' ').value(1)).mid(1);
        requested << path;
        const bool found = pages.contains(path);
        const QByteArray body = found ? pages.value(path) : QByteArray("not here");
        socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                      QByteArray("Content-Type: text/html; charset=utf-8\r\nConnection: close\r\n") +
                      "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    });
}
