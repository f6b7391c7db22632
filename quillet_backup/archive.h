#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <vector>

// Writing, listing and restoring the backup archives. No widgets here: the pages run these
// functions on a worker thread and show the outcome.
namespace backup {

class BackupError : public std::runtime_error {
public:
    explicit BackupError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

// The data files in the order an archive lists them: details, main, pick lists.
QStringList dataFiles();

// "zuqquillet 2013-07-23 9_05_01.zip": local time, whole seconds, hour without a leading zero.
QString archiveName(const QDateTime& when);

// The archives of a backup folder: regular files matching "zuqquillet*.zip", newest first by the
// moment in their names (safety archives among them), then those whose names hold none. A folder
// that does not exist has none.
QStringList listArchives(const QString& folder);

// How an archive is shown to a person: its moment ("2013-07-23 9:05:01"), a second archive of
// the same second with its number, a safety archive marked 恢复前自动备份; a name that holds no
// moment as it is.
QString archiveCaption(const QString& fileName);

// Archives the data files of dataFolder into a new zip in backupFolder and returns the file
// name written. Each database is copied consistently while another program may be writing it.
// The archive appears under its final name only when it is complete and on disk; a name taken
// already gets " (2)", " (3)"... before ".zip". Any failure throws and leaves nothing behind.
QString writeBackup(const QString& dataFolder, const QString& backupFolder, const QDateTime& when);

// Archives the data files of dataFolder as they are now, before a restore replaces them, as
// "zuqquillet <time stamp> 恢复前自动备份.zip" (listed like any archive). A missing data file is
// left out and one that is no sound database is kept as it is. Returns the file name written,
// empty when there was no data file at all. Throws when it cannot be written.
QString writeSafetyArchive(const QString& dataFolder, const QString& backupFolder, const QDateTime& when);

// Replaces the data files of dataFolder by the content of an archive, in two steps.
class Restore {
public:
    // Checks the whole archive and extracts each data file to a temporary file in dataFolder.
    // Throws when the archive is anything but our three sound databases; nothing is changed then.
    Restore(const QString& archivePath, const QString& dataFolder);
    // Removes the temporary files that were not committed.
    ~Restore();
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

    // Puts the checked files in place of the data files, dropping their stale journals. The
    // caller holds quillet's instance guard. A failure puts the old files back and throws; a
    // kill half-way is finished at the next start of either program (restorejournal).
    void commit();

private:
    struct Entry;
    QString folder_;
    std::vector<std::unique_ptr<Entry>> entries_;
};

} // namespace backup
