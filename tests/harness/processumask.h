#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The umask a running process works under, as the kernel shows it ("0077"); empty if unknown.
inline QString processUmask(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Umask:"))
            return QString::fromLatin1(line.mid(6).trimmed());
    }
    return QString();
}
