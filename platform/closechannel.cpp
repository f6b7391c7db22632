#include "platform/closechannel.h"

#include "platform/instanceguard.h"
#include "platform/programfolder.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
const QByteArray kRequest = "close\n";
const QByteArray kAnswer = "closing\n";
} // namespace

namespace closechannel {

QString socketPath(const QString& title)
{
    const QByteArray hash = QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QDir(programfolder::runtimeFolder()).filePath(QStringLiteral("quillet-close-") + QString::fromLatin1(hash));
}

bool sendCloseRequest(const QString& title, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath(title));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (socket.bytesAvailable() < kAnswer.size()) {
        if (!socket.waitForReadyRead(timeoutMs))
            break;
    }
    return socket.readAll().startsWith(kAnswer);
}

Outcome closeAndTakeGuard(const QString& title, InstanceGuard& guard, int timeoutMs)
{
    if (guard.tryAcquire())
        return Outcome::NotRunning;
    // A copy that is still starting listens only once its forms exist (until then a leftover
    // socket refuses): keep asking until one answers or the copy has ended.
    QDeadlineTimer deadline(timeoutMs);
    while (!sendCloseRequest(title, qMin(timeoutMs, 2000))) {
        if (guard.acquire(100))
            return Outcome::Closed;
        if (deadline.hasExpired())
            return Outcome::StillRunning;
    }
    return guard.acquire(int(qMax<qint64>(0, deadline.remainingTime()))) ? Outcome::Closed : Outcome::StillRunning;
}

} // namespace closechannel

CloseChannelServer::CloseChannelServer(const QString& title, QObject* parent)
    : QObject(parent), path_(closechannel::socketPath(title)), server_(new QLocalServer(this))
{
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == kRequest) {
                    socket->write(kAnswer);
                    socket->flush();
                    Q_EMIT closeRequested();
                }
            });
        }
    });
}

bool CloseChannelServer::listen()
{
    QLocalServer::removeServer(path_);
    return server_->listen(path_);
}
