#include "platform/programfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace programfiles {
namespace {
QString& overridden()
{
    static QString folder;
    return folder;
}
} // namespace

QString folder()
{
    if (!overridden().isEmpty())
        return overridden();
    const QDir beside(QCoreApplication::applicationDirPath());
    if (QFileInfo(beside.filePath(QStringLiteral("print"))).isDir())
        return beside.path();
    // The path from the installed bin folder to the installed share folder, set by the build.
    return QDir::cleanPath(beside.filePath(QStringLiteral(QUILLET_SHARE_FROM_BIN)));
}

QString file(const QString& name)
{
    return QDir(folder()).filePath(name);
}

QString program(const QString& name)
{
    const QString dir = overridden().isEmpty() ? QCoreApplication::applicationDirPath() : overridden();
    return QDir(dir).filePath(name);
}

void setFolder(const QString& folder)
{
    overridden() = folder;
}

} // namespace programfiles
