#pragma once

#include <QString>
#include <QVariant>

class DbError;
struct sqlite3;
struct sqlite3_stmt;
class QSqlDatabase;

namespace sqlite {

// The engine handle behind an open Qt connection, for bulk reads and our own functions.
sqlite3* handleOf(const QSqlDatabase& db);

// A prepared statement that finalizes itself; errors throw DbError with the engine's text.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const QVariant& value); // 1-based; null QVariant binds NULL
    bool step();                                 // true while a row is available
    int columnCount() const;
    QString columnName(int i) const;
    bool isNull(int i) const;
    QString text(int i) const; // null QString for NULL
    qint64 int64(int i) const;
    sqlite3_stmt* raw() const { return stmt_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    QString sql_;
    bool done_ = false; // stepping past the end would silently run the statement again
};

// The engine's last failure on db as a person reads it: the data files of the connection and
// what happened, in Chinese, the engine's words in brackets.
DbError failure(sqlite3* db, int code);

// "数据文件 <name> …" in Chinese for an engine failure on that file, the engine's text after it.
QString describeFileFailure(const QString& name, int code, const QString& detail);

// Runs one statement to completion.
void exec(sqlite3* db, const QString& sql, const QVariantList& params = {});

} // namespace sqlite
