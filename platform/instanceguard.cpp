/*
 * Holds a per-user lock as an exclusive flock on "<name>.lock" in the runtime folder. Only fd_
 * marks the lock as held: tryAcquire opens and locks the file, acquire repeats tryAcquire until a
 * deadline, and release or the destructor unlocks and closes it.
 */
#include "platform/instanceguard.h"

#include "platform/datafolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

InstanceGuard::InstanceGuard(QString name) : name_(std::move(name)) {}

InstanceGuard::~InstanceGuard()
{
    release();
}

QString InstanceGuard::lockFilePath() const
{
    const QString folder = datafolder::runtimeFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(name_ + QStringLiteral(".lock"));
}

bool InstanceGuard::tryAcquire()
{
    if (fd_ >= 0)
        return true;
    // Every early return reports the lock as unavailable; this is cleared only once the file is
    // known to be our own regular file, so a failed flock after that means another holder.
    unavailable_ = true;
    const QString file = lockFilePath();
    if (file.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(file);
    // CLOEXEC: programs we start must not inherit the lock. NOFOLLOW: a link is not our lock.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return false;
    }
    unavailable_ = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool InstanceGuard::acquire(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The deadline is checked only after a failed try, so even a zero timeout makes one attempt.
    while (!tryAcquire()) {
        if (deadline.hasExpired())
            return false;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

void InstanceGuard::release()
{
    if (fd_ < 0)
        return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}
