#pragma once

#include <QString>

// A per-user lock standing in for a named mutex. It is an flock on a file in the user's
// runtime folder: the kernel drops it when the holder ends, however it ends, so a crash
// never blocks the next start.
class InstanceGuard {
public:
    explicit InstanceGuard(QString name);
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // Takes the lock if nobody holds it; true when this object holds it afterwards.
    bool tryAcquire();
    // Keeps trying until the lock is free or timeoutMs has passed, handling events meanwhile.
    bool acquire(int timeoutMs);
    void release();
    bool isHeld() const { return fd_ >= 0; }

    QString lockFilePath() const;

private:
    QString name_;
    int fd_ = -1;
};
