/*
 * Points the program at a fresh temporary folder for the lifetime of one object. The constructor
 * saves QUILLET_HOME, XDG_RUNTIME_DIR and the working folder in its initializer list, then
 * redirects all three and programfiles to the temporary folder; the destructor restores them. File
 * helpers resolve names inside the folder, and installProgram copies built executables into it.
 */
#include "tempprogramfolder.h"

#include "platform/programfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

TempProgramFolder::TempProgramFolder()
    : oldHome_(qgetenv("QUILLET_HOME")), oldRuntime_(qgetenv("XDG_RUNTIME_DIR")), oldCwd_(QDir::currentPath())
{
    const QString runtime = dir_.path() + QStringLiteral("/.run");
    QDir().mkpath(runtime);
    // Owner-only access, as a per-user runtime folder must have.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("QUILLET_HOME", QFile::encodeName(dir_.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    QDir::setCurrent(dir_.path());
    programfiles::setFolder(dir_.path());
}

TempProgramFolder::~TempProgramFolder()
{
    QDir::setCurrent(oldCwd_);
    programfiles::setFolder({});
    // A null value means the variable was unset before, so it is unset again rather than left set
    // to an empty value.
    if (oldHome_.isNull())
        qunsetenv("QUILLET_HOME");
    else
        qputenv("QUILLET_HOME", oldHome_);
    if (oldRuntime_.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", oldRuntime_);
}

QString TempProgramFolder::file(const QString& name) const
{
    return QDir(dir_.path()).filePath(name);
}

void TempProgramFolder::writeFile(const QString& name, const QByteArray& content) const
{
    QFile f(file(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(f.fileName()));
    f.write(content);
}

QByteArray TempProgramFolder::readFile(const QString& name) const
{
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString TempProgramFolder::buildDir()
{
    const QString dir = qEnvironmentVariable("QUILLET_BUILD_DIR");
    // QUILLET_BUILD_DIR overrides the folder of the running test executable.
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}

QString TempProgramFolder::installProgram(const QString& name) const
{
    const QString target = file(name);
    // QFile::copy does not overwrite an existing file, so an earlier copy is removed first.
    QFile::remove(target);
    if (!QFile::copy(QDir(buildDir()).filePath(name), target))
        qFatal("cannot install %s from %s", qPrintable(name), qPrintable(buildDir()));
    return target;
}
