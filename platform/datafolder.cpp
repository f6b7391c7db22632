#include "platform/datafolder.h"

#include "platform/names.h"
#include "platform/systemerror.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <cstring>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace datafolder {
namespace {

QString userName(uid_t uid)
{
    const passwd* pw = ::getpwuid(uid);
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
}

QString reason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限");
    case EROFS:
        return QStringLiteral("所在的磁盘是只读的");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("磁盘已满");
    default:
        return systemerror::text(error);
    }
}

QString cannotCreate(const QString& folder, const QString& why)
{
    return QStringLiteral("无法创建数据文件夹 %1：%2。\n请处理好这个位置后重新启动程序，"
                          "或用环境变量 QUILLET_HOME 指定一个你可以写入的文件夹。")
        .arg(QDir::toNativeSeparators(folder), why);
}

// Creates the missing part of the path, the folder itself owner-only. On failure the folders it
// made are removed again, so nothing is left behind.
QString create(const QString& folder)
{
    QStringList missing;
    for (QString p = folder; !p.isEmpty() && p != QLatin1String("/"); p = QFileInfo(p).path()) {
        struct stat st {};
        if (::stat(QFile::encodeName(p).constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return cannotCreate(folder, p == folder ? QStringLiteral("那里已有一个同名的文件")
                                                        : QStringLiteral("%1 是文件而不是文件夹").arg(p));
            break;
        }
        // ENOTDIR: a file further up, which the next round names.
        if (errno != ENOENT && errno != ENOTDIR)
            return cannotCreate(folder, reason(errno));
        missing.prepend(p);
    }
    QStringList made;
    for (const QString& p : missing) {
        if (::mkdir(QFile::encodeName(p).constData(), 0700) != 0) {
            const int error = errno;
            for (auto it = made.crbegin(); it != made.crend(); ++it)
                ::rmdir(QFile::encodeName(*it).constData());
            return cannotCreate(folder, reason(error));
        }
        made << p;
    }
    return {};
}

// What to do about a file or folder this user cannot use: win back the permission, or the file.
QString howToReclaim(const QString& path, const struct stat& st, const char* mode)
{
    if (st.st_uid == ::geteuid())
        return QStringLiteral("请恢复你对它的读写权限：chmod %1 \"%2\"。").arg(QLatin1String(mode), path);
    return QStringLiteral(
               "它属于用户 %1。请以该用户运行程序，或把它交还给你：sudo chown %2 \"%3\"，再 chmod %4 \"%3\"。")
        .arg(userName(st.st_uid), userName(::geteuid()), path, QLatin1String(mode));
}

} // namespace

QString path()
{
    const QString home = qEnvironmentVariable("QUILLET_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(home).absolutePath());
    // The application's data folder, the same for both programs whatever their own names.
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/quillmate"));
}

QString file(const QString& name)
{
    return QDir(path()).filePath(name);
}

QString enter()
{
    const QString folder = path();
    if (QString error = create(folder); !error.isEmpty())
        return error;
    const QByteArray native = QFile::encodeName(folder);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0 || ::access(native.constData(), R_OK | W_OK | X_OK) != 0)
        return QStringLiteral("数据文件夹 %1 不可写入，程序无法在其中保存数据，没有改动任何文件。\n%2")
            .arg(folder, howToReclaim(folder, st, "700"));
    // The data are the user's alone: a folder others can enter (made by hand, or by an older
    // version) is closed before anything is read from it.
    if ((st.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return QStringLiteral("数据文件夹 %1 的权限是 %2，其他用户也能进入，而程序无法把它改为只有你能访问：%3。\n%4")
            .arg(folder, QString::number(st.st_mode & 0777, 8), systemerror::text(errno),
                 howToReclaim(folder, st, "700"));
    // A data file the user cannot open is named before anything reads or writes one.
    for (const QString& name : {names::kMainFile, names::kPickFile, names::kDetailFile}) {
        const QString path = QDir(folder).filePath(name);
        const QByteArray p = QFile::encodeName(path);
        if (::stat(p.constData(), &st) != 0)
            continue;
        if (::access(p.constData(), R_OK | W_OK) != 0)
            return QStringLiteral("无法打开数据文件 %1：你没有读写它的权限，程序没有改动任何文件。\n%2")
                .arg(path, howToReclaim(path, st, "600"));
    }
    if (!QDir::setCurrent(folder))
        return QStringLiteral("无法进入数据文件夹 %1。").arg(folder);
    return {};
}

namespace {

// A folder only this user can enter: a real folder (no link), owned by us, no access for others.
bool isPrivateFolder(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 0077) == 0;
}

} // namespace

namespace {

QString cacheFolder()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache;
}

QString decideRuntimeFolder(const QString& session, const QString& cache)
{
    // The desktop session's runtime folder, but only when it is truly ours: a lock or socket in
    // a folder others can write to could be answered or blocked by them. A named folder that
    // does not exist yet is made here, as Qt makes it the first time it is asked for it: deciding
    // on the fallback now and finding the session's folder later would split the copies of the
    // program between two locks.
    if (QDir::isAbsolutePath(session)) {
        ::mkdir(QFile::encodeName(session).constData(), 0700);
        if (isPrivateFolder(session))
            return session;
    }
    const QString own = cache + QStringLiteral("/quillmate-run");
    QDir().mkpath(cache);
    const QByteArray path = QFile::encodeName(own);
    ::mkdir(path.constData(), 0700);
    struct stat st;
    // Ours but opened up by someone's chmod: close it again. Anything else is not usable.
    if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0077))
        ::chmod(path.constData(), 0700);
    return isPrivateFolder(own) ? own : QString();
}

} // namespace

QString runtimeFolder()
{
    // Decided once for the environment the process runs in, so the lock, the close channel and
    // the backup tool keep to one folder whatever is made or changed on the disk meanwhile.
    // (Tests that change the environment get a decision for each.)
    static QMutex mutex;
    static QHash<QPair<QString, QString>, QString> decided;
    const QPair<QString, QString> key{qEnvironmentVariable("XDG_RUNTIME_DIR"), cacheFolder()};
    const QMutexLocker lock(&mutex);
    const auto it = decided.constFind(key);
    if (it != decided.constEnd())
        return *it;
    return decided[key] = decideRuntimeFolder(key.first, key.second);
}

} // namespace datafolder
