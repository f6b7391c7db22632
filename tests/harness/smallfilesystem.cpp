/*
 * Mounts a size-limited tmpfs for tests that need a full disk, inside a mount namespace the
 * process makes private. enterPrivateMounts must succeed first; it records either success in
 * g_entered or the reason in g_whyNot, which every later SmallFileSystem copies. Each instance
 * mounts over its own temporary folder, fills it with a filler file down to a chosen free space,
 * and releases it again; the destructor detaches the mount before the folder is removed.
 */
#include "smallfilesystem.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace smallfs {
namespace {

// Kept when enterPrivateMounts never ran, so a test skipped for that reason says so.
QString g_whyNot = QStringLiteral("smallfs::enterPrivateMounts() was not called in main()");
bool g_entered = false;

QString failure(const char* what)
{
    // Reads errno here, so it has to be called right after the failing call, before anything else
    // can change it.
    return QStringLiteral("no private mount namespace for a small file system (%1: %2)")
        .arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

bool writeProcFile(const char* path, const QByteArray& content)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A short write counts as failure, since the kernel takes each of these files in a single
    // write.
    const bool ok = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    ::close(fd);
    return ok;
}

} // namespace

void enterPrivateMounts()
{
    if (::geteuid() != 0) {
        // Taken before unshare: once the new user namespace exists and has no mapping yet, these
        // calls would report the overflow ids instead.
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            g_whyNot = failure("unshare(CLONE_NEWUSER | CLONE_NEWNS)");
            return;
        }
        // Our own user becomes root of the new namespace, which may then mount.
        if (!writeProcFile("/proc/self/setgroups", "deny") ||
            !writeProcFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
            !writeProcFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1")) {
            g_whyNot = failure("uid_map");
            return;
        }
    } else if (::unshare(CLONE_NEWNS) != 0) {
        g_whyNot = failure("unshare(CLONE_NEWNS)");
        return;
    }
    // Mounts made here must not leak into the namespace we came from.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        g_whyNot = failure("mount --make-rprivate /");
        return;
    }
    g_entered = true;
}

} // namespace smallfs

SmallFileSystem::SmallFileSystem(qint64 bytes)
{
    if (!smallfs::g_entered) {
        whyNot_ = smallfs::g_whyNot;
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    // Mounted over the temporary folder itself, for example bytes 262144 gives
    // "size=262144,mode=0700"; nosuid and nodev as it only holds test files.
    if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                options.constData()) != 0) {
        whyNot_ = smallfs::failure("mount -t tmpfs");
        return;
    }
    mounted_ = true;
}

SmallFileSystem::~SmallFileSystem()
{
    if (mounted_)
        ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

void SmallFileSystem::fill(qint64 leave)
{
    const QByteArray path = QFile::encodeName(dir_.path() + QStringLiteral("/.filler"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        qFatal("cannot create the filler of the small file system");
    const QByteArray page(4096, 'x');
    // Writes whole pages until the file system refuses; O_APPEND keeps adding to an existing
    // filler.
    while (::write(fd, page.constData(), size_t(page.size())) > 0) {
    }
    if (errno != ENOSPC)
        qFatal("filling the small file system failed: %s", std::strerror(errno));
    const off_t size = ::lseek(fd, 0, SEEK_END);
    // Rounds leave up to whole pages: leave 5000 gives 8192 bytes cut from the filler, leave 0
    // keeps the filler full, and a filler smaller than give is truncated to empty.
    const off_t give = (leave + page.size() - 1) / page.size() * page.size();
    if (::ftruncate(fd, size > give ? size - give : 0) != 0)
        qFatal("cannot shrink the filler of the small file system");
    ::close(fd);
}

void SmallFileSystem::release()
{
    QFile::remove(dir_.path() + QStringLiteral("/.filler"));
}

qint64 SmallFileSystem::freeBytes() const
{
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(dir_.path()).constData(), &st) != 0)
        return -1;
    // Free space available to an unprivileged writer, in bytes; -1 when the folder cannot be
    // queried.
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}
