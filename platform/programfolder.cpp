#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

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

QString runtimeFolder()
{
    // QStandardPaths creates a private fallback (0700) when XDG_RUNTIME_DIR is unset.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    return dir;
}

}  // namespace programfolder
