#pragma once

#include <QString>

// backupset.ini in the data folder, shared with quillet: [set_dir] mldir, [set_tishi] ztc.
namespace backup::settings {

QString storedFolder();   // mldir as written, empty when absent
QString storedReminder(); // ztc as written: "1", "0", or anything a hand may have put there

// Writes both keys; throws ini::WriteError when the file cannot be written.
void save(const QString& folder, bool reminder);

// Where archives go while no folder is set: a folder of the user's documents, made on first use.
QString defaultFolder();
// The folder to use for a stored value.
QString effectiveFolder(const QString& stored);

} // namespace backup::settings
