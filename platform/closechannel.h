#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>

class InstanceGuard;
class QLocalServer;
class QLocalSocket;
class QTimer;

// Stands in for "find the window with this title and send it a close request": a per-user
// local socket in the private runtime folder whose name is derived from the application title.
//
// A request is a handshake: the asker sends "close", the program answers "ready" when its event
// loop gets to it, and only the asker's "confirm" closes it. An asker that has given up has hung
// up by then, so a program that was merely busy never closes on a request nobody waits for.
class CloseChannelServer : public QObject {
    Q_OBJECT
public:
    explicit CloseChannelServer(const QString& title, QObject* parent = nullptr);
    // Call only while holding the instance guard: a leftover socket of a crashed copy is removed.
    bool listen();
    // Why listen() failed, in Chinese.
    QString errorString() const;

Q_SIGNALS:
    void closeRequested();

private:
    QString path_;
    QLocalServer* server_;
};

namespace closechannel {

// Empty when there is no private runtime folder.
QString socketPath(const QString& title);

enum class Outcome {
    NotRunning,   // nobody held the guard; it is ours now
    Closed,       // the program ended after our request; the guard is ours now
    StillRunning, // it did not end in time
    NoGuard       // there is no usable guard, so whether it runs cannot be known
};

// Asks a running program to close and waits, without blocking the event loop, until it has
// ended and its guard is ours, or until the time is up.
class Closer : public QObject {
    Q_OBJECT
public:
    Closer(const QString& title, InstanceGuard& guard, QObject* parent = nullptr);
    // finished() follows once, always from the event loop. A program that answers gets the
    // whole time again to end, counted from its answer.
    void start(int timeoutMs);

Q_SIGNALS:
    void finished(closechannel::Outcome outcome);

private:
    void connectSocket();
    void poll();
    void finish(Outcome outcome);

    QString path_;
    InstanceGuard& guard_;
    QTimer* poll_;
    QLocalSocket* socket_ = nullptr;
    QDeadlineTimer deadline_;
    int timeoutMs_ = 0;
    bool confirmed_ = false;
    bool done_ = false;
};

// Blocking forms for tools and tests. sendCloseRequest: true once a listening program has
// answered and been told to close.
bool sendCloseRequest(const QString& title, int timeoutMs = 2000);
Outcome closeAndTakeGuard(const QString& title, InstanceGuard& guard, int timeoutMs);

} // namespace closechannel
