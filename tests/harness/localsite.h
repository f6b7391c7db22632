#pragma once

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

// A web site on a local port, answering GET with the pages it holds and 404 otherwise.
class LocalSite : public QObject {
public:
    LocalSite();
    QMap<QString, QByteArray> pages;
    QStringList requested;
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()); }
    // A base address where nobody answers.
    static QString closedBase();

private:
    void serve(QTcpSocket* socket);
    QTcpServer server_;
};
