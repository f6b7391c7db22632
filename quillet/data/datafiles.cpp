/*
 * Creates or checks the set of three SQLite data files in one folder. prepare sees which files are
 * missing: when all are, it builds each from its FileSchema with createFile under a ".new" name
 * and then renames them into place; when only some are, it throws without touching anything; when
 * none are, verifyFile opens each read-only and checks its tables. schemas() supplies both the
 * statements createFile runs and the table names verifyFile demands, so a table added to one list
 * and not the other is created but never checked, or checked but never created.
 */
#include "quillet/data/datafiles.h"

#include "platform/names.h"
#include "quillet/data/errors.h"
#include "quillet/data/sqlite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace datafiles {
namespace {

// One data file: its name in the folder, the tables verifyFile requires in it, and the statements
// createFile runs, in this order, to build it.
struct FileSchema {
    QString name;
    QStringList tables;
    QStringList statements;
};

QList<FileSchema> schemas()
{
    return {
        {names::kMainFile,
         {QStringLiteral("qx_aa"), QStringLiteral("qx_ab")},
         {QStringLiteral("create table qx_aa (aid integer primary key autoincrement, a1 nvarchar(20), "
                         "a2 nvarchar(50), a3 nvarchar(40), a6 nvarchar(1))"),
          QStringLiteral("create table qx_ab (bid integer primary key autoincrement, b1 nvarchar(10), "
                         "b2 nvarchar(10), b3 nvarchar(160), b4 nvarchar(160), b5 nvarchar(25), b6 nvarchar(25), "
                         "b7 nvarchar(25), b8 nvarchar(25), b9 nvarchar(25), b10 nvarchar(25), b14 nvarchar(20))"),
          QStringLiteral("create index if not exists qx_ab_b14 on qx_ab (b14)")}},
        {names::kPickFile,
         {QStringLiteral("a1"), QStringLiteral("a2")},
         {QStringLiteral("create table a1 (zid integer primary key autoincrement, z1 nvarchar(160))"),
          QStringLiteral("create table a2 (zid integer primary key autoincrement, z1 nvarchar(160))")}},
        {names::kDetailFile,
         {QStringLiteral("qx_ua"), QStringLiteral("qx_ub")},
         {QStringLiteral("create table qx_ua (uaid integer primary key autoincrement, ua1 nvarchar(20), "
                         "ua2 nvarchar(10), ua3 nvarchar(160), ua4 nvarchar(160), ua5 nvarchar(25), ua6 nvarchar(20))"),
          QStringLiteral("create table qx_ub (ub1 nvarchar(255), ub2 nvarchar(1), ub3 nvarchar(10), "
                         "ub4 nvarchar(1), ub5 nvarchar(1))"),
          QStringLiteral("create index if not exists qx_ua_ua6 on qx_ua (ua6)")}},
    };
}

// Owns one connection for a scope; sqlite3_close_v2 accepts a null handle, so destruction is
// harmless when nothing was opened.
struct Db {
    sqlite3* handle = nullptr;
    ~Db() { sqlite3_close_v2(handle); }
};

// The error text is read from the handle the failed open leaves in db, and Db's destructor still
// closes that handle.
void openDb(Db& db, const QString& path, int flags)
{
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db.handle, flags, nullptr) != SQLITE_OK)
        throw DataFileError(QString::fromUtf8(sqlite3_errmsg(db.handle)));
}

// The empty file is made first with O_EXCL and mode 0600, so SQLite, opened without
// SQLITE_OPEN_CREATE, finds an existing file and keeps its owner-only permissions; any leftover of
// the same name is removed before that.
void createFile(const QString& path, const FileSchema& schema)
{
    QFile::remove(path);
    // Owner-only from the first byte; the database carries no password of its own.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw DataFileError(QStringLiteral("无法创建数据文件 %1").arg(path));
    ::close(fd);
    Db db;
    openDb(db, path, SQLITE_OPEN_READWRITE);
    // Tables, index and seed rows go in one transaction; a throw before commit leaves them
    // uncommitted, and prepare's catch removes the file.
    sqlite::exec(db.handle, QStringLiteral("begin"));
    for (const QString& statement : schema.statements)
        sqlite::exec(db.handle, statement);
    if (schema.name == names::kMainFile) {
        // The default book is seeded with id 1 and stamped with the current local time.
        sqlite::exec(db.handle, QStringLiteral("insert into qx_aa (aid, a1, a2, a3, a6) values (1, ?, ?, '', '1')"),
                     {QStringLiteral("默认账本"),
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
    } else if (schema.name == names::kDetailFile) {
        // The detail file gets its single qx_ub row with these fixed values.
        sqlite::exec(db.handle,
                     QStringLiteral("insert into qx_ub (ub1, ub2, ub3, ub4, ub5) values ('', '0', '8', '0', '0')"));
    }
    sqlite::exec(db.handle, QStringLiteral("commit"));
}

// Only the presence of tables is checked, not their columns; names are lowercased first so a table
// created in another case still matches.
void verifyFile(const QString& path, const FileSchema& schema)
{
    const QString name = schema.name;
    try {
        Db db;
        openDb(db, path, SQLITE_OPEN_READONLY);
        sqlite::Statement st(db.handle, QStringLiteral("select name from sqlite_master where type = 'table'"));
        QStringList tables;
        while (st.step())
            tables << st.text(0).toLower();
        for (const QString& table : schema.tables) {
            if (!tables.contains(table))
                throw DataFileError(QStringLiteral("数据文件 %1 缺少数据表 %2。").arg(name, table));
        }
    } catch (const DataFileError&) {
        throw;
    } catch (const QuilletError& e) {
        throw DataFileError(QStringLiteral("数据文件 %1 无法打开: %2").arg(name, e.message()));
    }
}

}  // namespace

QStringList fileNames()
{
    return {names::kMainFile, names::kPickFile, names::kDetailFile};
}

void prepare(const QString& folder)
{
    const QDir dir(folder);
    QStringList missing;
    for (const QString& name : fileNames()) {
        if (!QFileInfo(dir.filePath(name)).isFile())
            missing << name;
    }
    const QList<FileSchema> all = schemas();
    // A new set is built only when every file is missing; this relies on fileNames and schemas
    // listing the same files.
    if (missing.size() == all.size()) {
        // Built under temporary names and renamed together, so a failure leaves no partial set.
        QStringList built;
        try {
            for (const FileSchema& schema : all) {
                const QString temp = dir.filePath(schema.name + QStringLiteral(".new"));
                // The path is recorded before createFile runs, so a file half made by a failing
                // call is removed as well.
                built << temp;
                createFile(temp, schema);
            }
            // Renaming starts only after all three are built, so a failure in any createFile
            // leaves no final name taken.
            for (const FileSchema& schema : all) {
                if (::rename(QFile::encodeName(dir.filePath(schema.name + QStringLiteral(".new"))).constData(),
                             QFile::encodeName(dir.filePath(schema.name)).constData()) != 0)
                    throw DataFileError(QStringLiteral("无法创建数据文件 %1").arg(schema.name));
            }
        } catch (...) {
            for (const QString& temp : built)
                QFile::remove(temp);
            throw;
        }
        return;
    }
    // Some but not all are missing: nothing is created, so no empty file can stand in for one
    // holding data.
    if (!missing.isEmpty())
        throw DataFileError(QStringLiteral("找不到数据文件: %1\n其余数据文件仍在，程序不会新建空文件来代替，以免数据丢失。"
                                           "请从备份恢复缺失的文件。")
                                .arg(missing.join(QStringLiteral(", "))));
    // All present: each is verified in turn and the first failure throws.
    for (const FileSchema& schema : all)
        verifyFile(dir.filePath(schema.name), schema);
}

}  // namespace datafiles
