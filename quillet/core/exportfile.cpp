/*
 * Words a failed export and guesses its cause: under 64 KiB free in the folder reads as a full
 * disk, a read-only volume gives the system's read-only reason, and anything else gives the
 * system's own text.
 */
#include "quillet/core/exportfile.h"

#include "quillet/core/systemreason.h"

#include <QDir>
#include <QStorageInfo>

#include <cerrno>

QString exportFailedMessage(const QString& file, const QString& why)
{
    QString text = QStringLiteral("无法导出到文件“%1”").arg(QDir::toNativeSeparators(file));
    if (!why.isEmpty())
        text += QStringLiteral("：%1").arg(why);
    return text + QStringLiteral("。没有留下不完整的文件。");
}

QString exportWriteReason(const QString& folder, const QString& systemText)
{
    const QStorageInfo disk(folder);
    if (disk.isValid() && disk.bytesAvailable() < 64 * 1024)
        return QStringLiteral("磁盘空间已满");
    if (disk.isValid() && disk.isReadOnly())
        return systemReason(EROFS);
    return systemReason(systemText);
}
