/*
 * Wraps the SQLite C API for the store, turning each engine error it checks into a thrown DbError.
 * Statement prepares, binds, steps and reads one statement, and finalizes it when destroyed. exec
 * runs one statement to completion and undoes a transaction that the failed statement itself
 * opened. handleOf finds the engine handle behind a Qt connection. failure and describeFileFailure
 * word an error code together with the names of the connection's files.
 */
#include "quillet/core/sqlite.h"

#include "quillet/core/errors.h"

#include <QFileInfo>

#include <QSqlDatabase>
#include <QSqlDriver>

#include <sqlite3.h>

namespace sqlite {

// The engine's failure as a person reads it: the data files of the connection, what happened,
// the engine's own words in brackets. Our own functions report in Chinese already (an amount
// that is no number) and are passed on as they are.
DbError failure(sqlite3* db, int code)
{
    const QString detail = QString::fromUtf8(sqlite3_errmsg(db));
    // One character at or above 0x80 is enough: such a message goes out as it is, with no file
    // names.
    for (const QChar c : detail) {
        if (c.unicode() >= 0x80)
            return DbError(detail, code);
    }
    // Every file of the connection: the pick lists or the details may be attached to the main one.
    QStringList files;
    // Schema indexes run from 0 until sqlite3_db_name gives null, covering main, temp and attached
    // files. Schemas with no file name, such as temp, are skipped.
    for (int i = 0; const char* schema = sqlite3_db_name(db, i); ++i) {
        const char* path = sqlite3_db_filename(db, schema);
        if (path && *path)
            files << QFileInfo(QString::fromUtf8(path)).fileName();
    }
    if (files.isEmpty())
        return DbError(detail, code);
    return DbError(describeFileFailure(files.join(QStringLiteral("、")), code, detail), code, detail);
}

QString describeFileFailure(const QString& name, int code, const QString& detail)
{
    QString what;
    // The mask keeps the primary code of an extended one, so SQLITE_IOERR_WRITE (778) becomes 10,
    // SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        what = QStringLiteral("数据文件 %1 无法打开：没有读写权限，或它不是普通文件。");
        break;
    case SQLITE_NOTADB:
        what = QStringLiteral("数据文件 %1 不是数据库文件。");
        break;
    case SQLITE_CORRUPT:
        what = QStringLiteral("数据文件 %1 已损坏。");
        break;
    case SQLITE_READONLY:
        what = QStringLiteral("数据文件 %1 无法写入：文件或它所在的文件夹是只读的。");
        break;
    case SQLITE_FULL:
        what = QStringLiteral("数据文件 %1 无法写入：磁盘已满。");
        break;
    case SQLITE_IOERR:
        what = QStringLiteral("数据文件 %1 读写出错。");
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        what = QStringLiteral("数据文件 %1 正被其他程序占用。");
        break;
    default:
        what = QStringLiteral("数据文件 %1 无法使用。");
        break;
    }
    return what.arg(name) + QStringLiteral("\n（%1）").arg(detail);
}

sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    // Qt's SQLite driver hands out its handle as a QVariant whose type name is "sqlite3*". Any
    // other driver, or none, is refused before the data is cast.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("连接 %1 不是 SQLite 数据库连接").arg(db.connectionName()));
    sqlite3* h = *static_cast<sqlite3* const*>(v.constData());
    if (!h)
        throw DbError(QStringLiteral("连接 %1 未打开").arg(db.connectionName()));
    return h;
}

Statement::Statement(sqlite3* db, const QString& sql) : db_(db), sql_(sql)
{
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt_, nullptr) != SQLITE_OK) {
        // The error is read before finalizing, while the engine still holds the prepare's message.
        DbError error = failure(db, sqlite3_extended_errcode(db));
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw error;
    }
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

void Statement::bind(int index, const QVariant& value)
{
    int rc;
    if (value.isNull()) {
        rc = sqlite3_bind_null(stmt_, index);
    } else {
        const QString s = value.toString();
        // Every non-null value is bound as UTF-16 text, so 5 goes in as "5". The length is in
        // bytes, and SQLITE_TRANSIENT makes the engine copy s, which dies at the end of this
        // block.
        rc = sqlite3_bind_text16(stmt_, index, s.utf16(), int(s.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        throw failure(db_, rc);
}

bool Statement::step()
{
    if (done_)
        return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    // This is set on an error as well as at the end, so a later call returns false instead of
    // stepping again.
    done_ = true;
    if (rc == SQLITE_DONE)
        return false;
    throw failure(db_, rc);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(stmt_);
}

QString Statement::columnName(int i) const
{
    return QString::fromUtf8(sqlite3_column_name(stmt_, i));
}

bool Statement::isNull(int i) const
{
    return sqlite3_column_type(stmt_, i) == SQLITE_NULL;
}

QString Statement::text(int i) const
{
    // NULL and empty text stay apart: NULL gives a null QString and "" an empty non-null one,
    // which ensureColumnType's default check relies on.
    if (sqlite3_column_type(stmt_, i) == SQLITE_NULL)
        return QString();
    const auto* data = static_cast<const char16_t*>(sqlite3_column_text16(stmt_, i));
    const int bytes = sqlite3_column_bytes16(stmt_, i);
    if (!data)
        return QString(QLatin1String(""));
    // bytes / 2 turns the byte count into UTF-16 units.
    return bytes == 0 ? QString(QLatin1String("")) : QString::fromUtf16(data, bytes / 2);
}

qint64 Statement::int64(int i) const
{
    return sqlite3_column_int64(stmt_, i);
}

void exec(sqlite3* db, const QString& sql, const QVariantList& params)
{
    // This is read before the statement runs, so only a transaction opened by this very statement
    // is rolled back below.
    const bool wasAutocommit = sqlite3_get_autocommit(db) != 0;
    try {
        Statement st(db, sql);
        for (int i = 0; i < params.size(); ++i)
            st.bind(i + 1, params[i]);
        // Any rows the statement yields are read and dropped.
        while (st.step()) {
        }
    } catch (const DbError&) {
        // A failed statement never leaves behind a transaction it opened itself: every later
        // write would go into it and be lost when the program ends.
        if (wasAutocommit && !sqlite3_get_autocommit(db))
            sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace sqlite
