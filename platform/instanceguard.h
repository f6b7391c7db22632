#pragma once

#include <QString>

// A per-user lock standing in for a named mutex. It is an flock on a file in the user's
// private runtime folder (datafolder::runtimeFolder): the kernel drops it when the holder ends, however it ends, so
// a crash never blocks the next start.
class InstanceGuard {
public:
    explicit InstanceGuard(QString name);
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // Takes the lock if nobody holds it; true when this object holds it afterwards.
    bool tryAcquire();
    // After a failed tryAcquire: true when there is no usable lock at all (no private runtime
    // folder, or a lock file that is not ours), false when another copy holds it.
    bool unavailable() const { return unavailable_; }
    // Keeps trying until the lock is free or timeoutMs has passed, handling events meanwhile.
    bool acquire(int timeoutMs);
    void release();
    bool isHeld() const { return fd_ >= 0; }

    QString lockFilePath() const;

private:
    QString name_;
    int fd_ = -1;
    bool unavailable_ = false;
};
