// Test builds only: pause points driven by environment variables. The variable names a marker
// file, optionally after "N:" to pause only at the N-th time that point is reached. There the
// marker is created and the calling thread waits until the marker is gone. Unset: nothing.
#include "platform/testhooks.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QThread>

namespace {

void pauseAt(const char* variable)
{
    const QString value = qEnvironmentVariable(variable);
    if (value.isEmpty())
        return;
    QString marker = value;
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    if (colon > 0) {
        bool number = false;
        const int wanted = value.left(colon).toInt(&number);
        if (number) {
            static QMutex mutex;
            static QHash<QString, int> calls;
            QMutexLocker lock(&mutex);
            if (++calls[QString::fromLatin1(variable)] != wanted)
                return;
            marker = value.mid(colon + 1);
        }
    }
    QFile file(marker);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.close();
    while (QFile::exists(marker))
        QThread::msleep(10);
}

void pause(testhooks::Point point)
{
    switch (point) {
    case testhooks::Point::QuilletListening:
        pauseAt("QUILLET_TEST_BUSY"); // a copy whose event loop is blocked
        break;
    case testhooks::Point::RestoreStep:
        pauseAt("QUILLET_TEST_RESTORE_PAUSE");
        break;
    case testhooks::Point::ArchiveWritten:
        pauseAt("QUILLET_TEST_BACKUP_PAUSE");
        break;
    }
}

[[maybe_unused]] const bool g_installed = (testhooks::install(pause), true);

} // namespace
