#include "platform/testpause.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QThread>

namespace testpause {

void reach(const char* variable)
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

} // namespace testpause
