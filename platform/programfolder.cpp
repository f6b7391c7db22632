#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace programfolder {

QString path()
{
    const QString home = qEnvironmentVariable("QUILLET_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString file(const QString& name)
{
    return QDir(path()).filePath(name);
}

bool enter()
{
    return QDir::setCurrent(path());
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

QString runtimeFolder()
{
    // The desktop session's runtime folder, but only when it is truly ours: a lock or socket in
    // a folder others can write to could be answered or blocked by them.
    const QString session = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(session) && isPrivateFolder(session))
        return session;
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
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

} // namespace programfolder
