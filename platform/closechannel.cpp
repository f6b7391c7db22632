/*
 * Implements both ends of the close handshake over a per-user local socket. The asking side either
 * blocks in sendCloseRequest or runs a Closer: start first tries to take the instance guard, and
 * otherwise polls the guard every 50 ms while a socket sends "close", waits for "ready" and
 * answers "confirm". A failed connection is retried after 200 ms, and finish ends the whole thing
 * once. CloseChannelServer answers every "close" with "ready" and emits closeRequested only for a
 * "confirm" that follows a "close" on the same connection.
 */
#include "platform/closechannel.h"

#include "platform/datafolder.h"
#include "platform/instanceguard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace {
const QByteArray kRequest = "close\n";
const QByteArray kReady = "ready\n";
const QByteArray kConfirm = "confirm\n";
// A copy that is still starting listens only once its forms exist: ask again after this.
constexpr int kRetryMs = 200;
constexpr int kPollMs = 50;
} // namespace

namespace closechannel {

QString socketPath(const QString& title)
{
    const QString folder = datafolder::runtimeFolder();
    if (folder.isEmpty())
        return {};
    // The title becomes the first 16 hex characters of its SHA-1, a short name of fixed length;
    // the same title gives both sides the same path.
    const QByteArray hash = QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QDir(folder).filePath(QStringLiteral("quillet-close-") + QString::fromLatin1(hash));
}

bool sendCloseRequest(const QString& title, int timeoutMs)
{
    const QString path = socketPath(title);
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // A line may arrive in pieces, so keep waiting until a whole line is there; each wait gets the
    // full timeout again.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    // Anything but exactly "ready\n" counts as a refusal, and no "confirm" is sent.
    if (socket.readLine() != kReady)
        return false;
    socket.write(kConfirm);
    return socket.waitForBytesWritten(timeoutMs);
}

Outcome closeAndTakeGuard(const QString& title, InstanceGuard& guard, int timeoutMs)
{
    Closer closer(title, guard);
    Outcome outcome = Outcome::StillRunning;
    // The local loop runs until finished arrives; start never emits before returning, so the
    // handler is always in place.
    QEventLoop loop;
    QObject::connect(&closer, &Closer::finished, &loop, [&](Outcome o) {
        outcome = o;
        loop.quit();
    });
    closer.start(timeoutMs);
    loop.exec();
    return outcome;
}

Closer::Closer(const QString& title, InstanceGuard& guard, QObject* parent)
    : QObject(parent), path_(socketPath(title)), guard_(guard), poll_(new QTimer(this))
{
    poll_->setInterval(kPollMs);
    connect(poll_, &QTimer::timeout, this, &Closer::poll);
}

void Closer::start(int timeoutMs)
{
    timeoutMs_ = timeoutMs;
    deadline_ = QDeadlineTimer(timeoutMs);
    // Success means nothing held the guard; unavailable means there is none to try. Either way no
    // request is sent, and the outcome is queued for the event loop rather than emitted from
    // inside start.
    if (guard_.tryAcquire() || guard_.unavailable()) {
        const Outcome outcome = guard_.isHeld() ? Outcome::NotRunning : Outcome::NoGuard;
        QTimer::singleShot(0, this, [this, outcome] { finish(outcome); });
        return;
    }
    poll_->start();
    connectSocket();
}

void Closer::connectSocket()
{
    if (done_ || confirmed_)
        return;
    // The socket of a failed try is released through the event loop; its handlers check that it is
    // still socket_, so it cannot act on the new one.
    if (socket_)
        socket_->deleteLater();
    socket_ = new QLocalSocket(this);
    QLocalSocket* socket = socket_;
    connect(socket, &QLocalSocket::connected, this, [socket] { socket->write(kRequest); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (done_ || confirmed_ || !socket->canReadLine() || socket->readLine() != kReady)
            return;
        // It is listening again: only now is it told to close, and it gets the whole time to end.
        socket->write(kConfirm);
        socket->flush();
        confirmed_ = true;
        deadline_ = QDeadlineTimer(timeoutMs_);
    });
    connect(socket, &QLocalSocket::errorOccurred, this, [this, socket] {
        // Only the current socket retries, and never after a confirm or finish, which also ends
        // the chain of retries.
        if (socket == socket_ && !confirmed_ && !done_)
            QTimer::singleShot(kRetryMs, this, &Closer::connectSocket);
    });
    // With no runtime folder nothing connects, and the closer only polls the guard until the
    // deadline.
    if (path_.isEmpty())
        return;
    socket->connectToServer(path_);
}

void Closer::poll()
{
    // The guard is tried before the deadline is checked, so a program that ends as time runs out
    // still counts as Closed.
    if (guard_.tryAcquire())
        finish(Outcome::Closed);
    else if (deadline_.hasExpired())
        finish(Outcome::StillRunning);
}

void Closer::finish(Outcome outcome)
{
    // done_ makes finish act once, even when a poll and the queued call from start both reach it.
    if (done_)
        return;
    done_ = true;
    poll_->stop();
    // Hanging up withdraws a request that was not confirmed yet.
    if (socket_)
        socket_->abort();
    Q_EMIT finished(outcome);
}

} // namespace closechannel

CloseChannelServer::CloseChannelServer(const QString& title, QObject* parent)
    : QObject(parent), path_(closechannel::socketPath(title)), server_(new QLocalServer(this))
{
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several connections, so all pending ones are taken.
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                while (socket->canReadLine()) {
                    const QByteArray line = socket->readLine();
                    if (line == kRequest) {
                        // The mark belongs to this connection, so a "confirm" without an earlier
                        // "close" on it is ignored.
                        socket->setProperty("asked", true);
                        socket->write(kReady);
                        socket->flush();
                    } else if (line == kConfirm && socket->property("asked").toBool()) {
                        Q_EMIT closeRequested();
                    }
                }
            });
        }
    });
}

bool CloseChannelServer::listen()
{
    if (path_.isEmpty())
        return false;
    // A leftover socket file would block listen; removing it is why listen may run only under the
    // guard, which keeps a running copy's socket from being removed.
    QLocalServer::removeServer(path_);
    return server_->listen(path_);
}

QString CloseChannelServer::errorString() const
{
    if (path_.isEmpty())
        return QStringLiteral("没有只属于当前用户的运行文件夹（$XDG_RUNTIME_DIR 或 ~/.cache/quillmate-run）");
    return QStringLiteral("无法在 %1 建立关闭通道: %2").arg(path_, server_->errorString());
}
