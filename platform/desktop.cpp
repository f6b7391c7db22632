/*
 * Sets a program's desktop entry name and window icon from its name, and prints start failures to
 * standard error.
 */
#include "platform/desktop.h"

#include "platform/names.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>

#include <cstdio>

namespace desktop {

QString entryName(const QString& program)
{
    // Any name other than the backup program's gives the main entry.
    return program == names::kBackupProgram ? QStringLiteral("example.corvane.QuilletBackup")
                                            : QStringLiteral("example.corvane.Quillet");
}

void identify(const QString& program)
{
    QGuiApplication::setDesktopFileName(entryName(program));
    QIcon icon;
    // Only sizes with a png in the resources are added; with none, the window icon is left unset.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString file = QStringLiteral(":/appicons/%1/%2.png").arg(size).arg(program);
        if (QFile::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    if (!icon.isNull())
        QGuiApplication::setWindowIcon(icon);
}

void reportStartFailure(const QString& message)
{
    // Flushed at once, so the message is out before the program stops.
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    std::fflush(stderr);
}

} // namespace desktop
