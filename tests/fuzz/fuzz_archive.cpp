// Archives offered for a restore: the check refuses anything but our three sound databases
// with an error, never a crash, and leaves no file of its own behind.
#include "quillet_backup/archive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("zuqquillet 2026-12-12 9_00_00.zip"));
    const QString program = dir.filePath(QStringLiteral("program"));
    QDir().mkpath(program);
    QFile file(archive);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    try {
        backup::Restore restore(archive, program);
    } catch (const backup::BackupError&) {
    }
    if (!QDir(program).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty())
        std::abort();
    return 0;
}
