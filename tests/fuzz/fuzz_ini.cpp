// Settings files as found on disk, written by anything: reading never fails, and a value
// written reads back exactly while every other key keeps its value.
#include "platform/inifile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.ini"));
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();

    const QString section = QStringLiteral("pro_set");
    const QString others[][2] = {{QStringLiteral("pro_set"), QStringLiteral("other")},
                                 {QStringLiteral("setup"), QStringLiteral("run")},
                                 {QStringLiteral("vernow"), QStringLiteral("vernum")}};
    QString before[3];
    for (int i = 0; i < 3; ++i)
        before[i] = ini::read(path, others[i][0], others[i][1]);
    (void)ini::read(path, section, QStringLiteral("run"));

    // A value from the input's last line: no line breaks, no blanks at its ends.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString value = text.section(QLatin1Char('\n'), -1).remove(QLatin1Char('\r')).trimmed();
    ini::write(path, section, QStringLiteral("run"), value);
    check(ini::read(path, section, QStringLiteral("run")) == value);
    for (int i = 0; i < 3; ++i)
        check(ini::read(path, others[i][0], others[i][1]) == before[i]);
    return 0;
}
