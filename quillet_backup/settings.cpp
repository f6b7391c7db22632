/*
 * Reads and writes the folder and reminder keys of the backup settings file through the ini
 * helpers, and works out the default folder used while none is stored.
 */
#include "quillet_backup/settings.h"

#include "platform/inifile.h"
#include "platform/names.h"

#include <QDir>
#include <QStandardPaths>

namespace backup::settings {
namespace {
const QString kDirSection = QStringLiteral("set_dir");
const QString kDirKey = QStringLiteral("mldir");
const QString kReminderSection = QStringLiteral("set_tishi");
const QString kReminderKey = QStringLiteral("ztc");
} // namespace

QString storedFolder()
{
    return ini::read(names::kBackupSettings, kDirSection, kDirKey);
}

QString storedReminder()
{
    return ini::read(names::kBackupSettings, kReminderSection, kReminderKey);
}

void save(const QString& folder, bool reminder)
{
    ini::write(names::kBackupSettings, kDirSection, kDirKey, folder);
    ini::write(names::kBackupSettings, kReminderSection, kReminderKey,
               reminder ? QStringLiteral("1") : QStringLiteral("0"));
}

QString defaultFolder()
{
    // Falls back to the home folder when no documents location is reported, so the default is
    // never a bare relative name.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return QDir(documents).filePath(QStringLiteral("Quillmate 备份"));
}

QString effectiveFolder(const QString& stored)
{
    return stored.isEmpty() ? defaultFolder() : stored;
}

} // namespace backup::settings
