/*
 * Makes sure the data folder holds the program's data files before anything opens them. prepare()
 * first completes a first start that was cut off, then sorts each file name as absent, dangling or
 * present. When every file is absent it builds the full set under temporary names, writes a
 * marker, and renames them into place. Otherwise it refuses any partial or dangling set, and
 * checks each existing file's tables and columns against columns learned by running the create
 * statements in memory. Directory fsyncs order the renames against the marker's removal, so a kill
 * at any point leaves a state the next start can tell apart.
 */
#include "quillet/core/datafiles.h"

#include "platform/dataschema.h"
#include "platform/names.h"
#include "quillet/core/errors.h"
#include "quillet/core/sqlite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace datafiles {
namespace {

// One data file as the schema describes it: its name, the tables it must have, and the create
// statements for all its tables, optional ones included.
struct FileSchema {
    QString name;
    QStringList tables; // those every file has
    QStringList statements;
};

// Built afresh on each call, in the order dataschema::dataFiles() gives; tables marked optional
// are left out of the required list.
QList<FileSchema> schemas()
{
    QList<FileSchema> out;
    for (const dataschema::DataFile& file : dataschema::dataFiles()) {
        QStringList tables;
        for (const dataschema::Table& table : file.tables) {
            if (!table.optional)
                tables << QString(table.name);
        }
        out.append({file.name, tables, dataschema::createStatements(file)});
    }
    return out;
}

// Its presence means every temporary file was completely built and only the renames may be
// outstanding.
const QString kFirstStartMarker = QStringLiteral(".zuq_qx_first_start");

// For example, "a" becomes "a.new"; the name stays in the same folder, so the later rename never
// crosses file systems.
QString tempName(const QString& name)
{
    return name + QStringLiteral(".new");
}

// Closes the handle on scope exit, also when openDb throws after sqlite3_open_v2 allocated one;
// closing a null handle does nothing.
struct Db {
    sqlite3* handle = nullptr;
    ~Db() { sqlite3_close_v2(handle); }
};

void openDb(Db& db, const QString& path, int flags)
{
    // The error text is read while the handle is still open; the Db destructor closes it
    // afterwards.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db.handle, flags, nullptr);
    if (rc != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db.handle)), rc);
    // Another connection holding a lock is waited on for up to 5 seconds before a call fails as
    // busy.
    sqlite3_busy_timeout(db.handle, 5000);
}

void syncFolder(const QDir& dir)
{
    // Makes created, renamed and removed directory entries durable; if the folder cannot be
    // opened, the sync is silently skipped.
    const int fd = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool renameFile(const QString& from, const QString& to)
{
    // POSIX rename replaces an existing target in one step.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

enum class Entry { Absent, Dangling, Present };

// A name with no directory entry is absent; a link whose target is gone (data on a drive that
// is not mounted) is not, and must never be replaced by a new empty file.
Entry entryOf(const QString& path)
{
    // lstat looks at the link itself, so a link always counts as an entry, even when its target is
    // gone.
    struct stat st {};
    const QByteArray p = QFile::encodeName(path);
    if (::lstat(p.constData(), &st) != 0)
        return Entry::Absent;
    if (S_ISLNK(st.st_mode) && ::stat(p.constData(), &st) != 0)
        return Entry::Dangling;
    return Entry::Present;
}

void createFile(const QString& path, const FileSchema& schema)
{
    // Clears a leftover temporary file so the exclusive create below can succeed; O_EXCL also
    // refuses to follow a link put there.
    QFile::remove(path);
    // Owner-only from the first byte; the database carries no password of its own.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw DataFileError(QStringLiteral("无法创建数据文件 %1").arg(path));
    ::close(fd);
    Db db;
    openDb(db, path, SQLITE_OPEN_READWRITE);
    sqlite::exec(db.handle, QStringLiteral("pragma synchronous = full"));
    // Schema and seed rows go in one transaction, so a file either has all of them or none.
    sqlite::exec(db.handle, QStringLiteral("begin"));
    for (const QString& statement : schema.statements)
        sqlite::exec(db.handle, statement);
    // The main file gets the default book with aid 1; the detail file gets the password row.
    if (schema.name == names::kMainFile) {
        sqlite::exec(
            db.handle, QStringLiteral("insert into qx_aa (aid, a1, a2, a3, a6) values (1, ?, ?, '', '1')"),
            {QStringLiteral("默认账本"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
    } else if (schema.name == names::kDetailFile) {
        sqlite::exec(db.handle,
                     QStringLiteral("insert into qx_ub (ub1, ub2, ub3, ub4, ub5) values ('', '0', '8', '0', '0')"));
    }
    sqlite::exec(db.handle, QStringLiteral("commit"));
}

// The first start builds all three under temporary names, then notes in a marker that they are
// complete before renaming them. A start that finds the marker finishes the renames a kill
// interrupted; without the marker a partial set is someone else's loss and stays refused.
void finishInterruptedFirstStart(const QDir& dir)
{
    const QString marker = dir.filePath(kFirstStartMarker);
    // Without the marker there is nothing to finish.
    if (entryOf(marker) == Entry::Absent)
        return;
    // Each file needs either a complete temporary copy or its final name; if one has neither, the
    // set is not the first start's and is left untouched.
    for (const QString& name : fileNames()) {
        const bool temp = entryOf(dir.filePath(tempName(name))) == Entry::Present;
        if (!temp && entryOf(dir.filePath(name)) == Entry::Absent)
            return; // not what the first start left: leave it all to the checks below
    }
    // A final file that already exists was renamed before the kill, so its temporary copy is stale
    // and removed.
    for (const QString& name : fileNames()) {
        const QString temp = dir.filePath(tempName(name));
        if (entryOf(temp) != Entry::Present)
            continue;
        if (entryOf(dir.filePath(name)) == Entry::Absent) {
            if (!renameFile(temp, dir.filePath(name)))
                throw DataFileError(QStringLiteral("无法创建数据文件 %1").arg(name));
        } else {
            QFile::remove(temp);
        }
    }
    // The renames are synced before the marker goes, and the marker's removal is synced too.
    syncFolder(dir);
    QFile::remove(marker);
    syncFolder(dir);
}

void createSet(const QDir& dir, const QList<FileSchema>& all)
{
    // Each path is noted before its build, so the catch also removes a half-built file.
    QStringList built;
    try {
        for (const FileSchema& schema : all) {
            const QString temp = dir.filePath(tempName(schema.name));
            built << temp;
            try {
                createFile(temp, schema);
            } catch (const DbError& e) {
                throw DataFileError(sqlite::describeFileFailure(schema.name, e.code(), e.engineText()));
            }
        }
        // The marker is flushed and fsynced, then the folder synced, before any rename; only a
        // durable marker may license finishing renames later.
        QFile marker(dir.filePath(kFirstStartMarker));
        if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            marker.write(fileNames().join(QLatin1Char('\n')).toUtf8() + '\n') < 0 || !marker.flush() ||
            ::fsync(marker.handle()) != 0)
            throw DataFileError(QStringLiteral("无法创建数据文件: %1").arg(marker.errorString()));
        marker.close();
        syncFolder(dir);
    } catch (...) {
        for (const QString& temp : built)
            QFile::remove(temp);
        QFile::remove(dir.filePath(kFirstStartMarker));
        throw;
    }
    // A rename failing here leaves the marker, so the next start finishes the rest.
    for (const FileSchema& schema : all) {
        if (!renameFile(dir.filePath(tempName(schema.name)), dir.filePath(schema.name)))
            throw DataFileError(QStringLiteral("无法创建数据文件 %1").arg(schema.name));
    }
    syncFolder(dir);
    QFile::remove(dir.filePath(kFirstStartMarker));
    syncFolder(dir);
}

// The columns each table must have, as our own create statements make them.
QStringList columnsOf(sqlite3* db, const QString& table)
{
    // Names are lowered so the comparison ignores case.
    sqlite::Statement st(db, QStringLiteral("select name from pragma_table_info(?)"));
    st.bind(1, table);
    QStringList out;
    while (st.step())
        out << st.text(0).toLower();
    return out;
}

// Running the create statements in a memory database yields the required columns directly from the
// schema.
QMap<QString, QStringList> expectedColumns(const FileSchema& schema)
{
    Db db;
    openDb(db, QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    for (const QString& statement : schema.statements)
        sqlite::exec(db.handle, statement);
    QMap<QString, QStringList> out;
    for (const QString& table : schema.tables)
        out[table] = columnsOf(db.handle, table);
    return out;
}

void verifyFile(const QString& path, const FileSchema& schema)
{
    const QString name = schema.name;
    try {
        Db db;
        // Read-write, so that a journal left by a crash is rolled back here, as the engine
        // intends; read-only it could only fail, at this start and every later one.
        openDb(db, path, SQLITE_OPEN_READWRITE);
        // Table names are lowered to match the schema's names.
        sqlite::Statement st(db.handle, QStringLiteral("select name from sqlite_master where type = 'table'"));
        QStringList tables;
        while (st.step())
            tables << st.text(0).toLower();
        const QMap<QString, QStringList> expected = expectedColumns(schema);
        for (const QString& table : schema.tables) {
            if (!tables.contains(table))
                throw DataFileError(QStringLiteral("数据文件 %1 缺少数据表 %2。").arg(name, table));
            const QStringList have = columnsOf(db.handle, table);
            QStringList missing;
            for (const QString& column : expected.value(table)) {
                if (!have.contains(column))
                    missing << column;
            }
            if (!missing.isEmpty())
                throw DataFileError(QStringLiteral("数据文件 %1 的数据表 %2 缺少列: %3。")
                                        .arg(name, table, missing.join(QStringLiteral(", "))));
            // Reads the table's first page, so a damaged root shows here and not later.
            sqlite::exec(db.handle, QStringLiteral("select * from \"%1\" limit 1").arg(table));
        }
    } catch (const DbError& e) {
        throw DataFileError(sqlite::describeFileFailure(name, e.code(), e.engineText()));
    }
}

} // namespace

QStringList fileNames()
{
    return {names::kMainFile, names::kPickFile, names::kDetailFile};
}

void prepare(const QString& folder)
{
    const QDir dir(folder);
    // Must run first, so that files a finished rename put in place count as present below.
    finishInterruptedFirstStart(dir);
    QStringList absent;
    QStringList dangling;
    for (const QString& name : fileNames()) {
        const Entry e = entryOf(dir.filePath(name));
        if (e == Entry::Absent)
            absent << name;
        else if (e == Entry::Dangling)
            dangling << name;
    }
    const QList<FileSchema> all = schemas();
    // Only a folder with none of the files gets a new set.
    if (absent.size() == all.size()) {
        createSet(dir, all);
        return;
    }
    // Dangling links are reported before plain absences; the message names every missing file and
    // which of them are links.
    if (!dangling.isEmpty())
        throw DataFileError(
            QStringLiteral("找不到数据文件: %1\n%2 是链接，它指向的文件不存在（也许存放数据的磁盘没有连接）。"
                           "程序不会新建空文件来代替，以免数据丢失。")
                .arg((dangling + absent).join(QStringLiteral(", ")), dangling.join(QStringLiteral(", "))));
    if (!absent.isEmpty())
        throw DataFileError(
            QStringLiteral("找不到数据文件: %1\n其余数据文件仍在，程序不会新建空文件来代替，以免数据丢失。"
                           "请从备份恢复缺失的文件。")
                .arg(absent.join(QStringLiteral(", "))));
    // Files are checked in schema order; the first problem throws and the rest go unchecked.
    for (const FileSchema& schema : all)
        verifyFile(dir.filePath(schema.name), schema);
}

} // namespace datafiles
