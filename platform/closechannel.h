#pragma once

#include <QObject>
#include <QString>

class InstanceGuard;
class QLocalServer;

// Stands in for "find the window with this title and send it a close request":
// a per-user local socket whose name is derived from the application title.
class CloseChannelServer : public QObject {
    Q_OBJECT
public:
    explicit CloseChannelServer(const QString& title, QObject* parent = nullptr);
    // Call only while holding the instance guard: a leftover socket of a crashed copy is removed.
    bool listen();

Q_SIGNALS:
    void closeRequested();

private:
    QString path_;
    QLocalServer* server_;
};

namespace closechannel {

QString socketPath(const QString& title);

// Sends a close request to the program listening under title. True when one answered.
bool sendCloseRequest(const QString& title, int timeoutMs = 2000);

enum class Outcome { NotRunning, Closed, StillRunning };

// Asks a running program to close, then waits (bounded, handling events) until the guard
// is free and takes it. On NotRunning and Closed the caller holds guard afterwards.
Outcome closeAndTakeGuard(const QString& title, InstanceGuard& guard, int timeoutMs);

}  // namespace closechannel
