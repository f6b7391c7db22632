// The store's operations on account books and the current book.
#include "quillet/core/sqlitestore.h"

#include "quillet/core/errors.h"
#include "quillet/core/schema.h"
#include "quillet/core/sqlite.h"
#include "quillet/core/standingquery.h"
#include "quillet/core/writetransaction.h"

#include <QSqlDatabase>

#include <sqlite3.h>

using namespace schema;

namespace {

// Every book that carries the current flag loses it.
void clearCurrentFlags(sqlite3* db)
{
    sqlite::exec(db, QStringLiteral("update %1 set %2 = ? where %2 = ?").arg(qx_aa::table, qx_aa::a6),
                 {QString(kOff), QString(kOn)});
}

void setCurrentFlag(sqlite3* db, const QString& id)
{
    sqlite::exec(db, QStringLiteral("update %1 set %2 = ? where %3 = ?").arg(qx_aa::table, qx_aa::a6, qx_aa::aid),
                 {QString(kOn), id});
}

} // namespace

sqlite3* SqliteStore::handleOf(const QString& connection)
{
    return sqlite::handleOf(QSqlDatabase::database(connection, false));
}

QString SqliteStore::currentBookStatement()
{
    return QStringLiteral("select * from %1 where %2 = ? order by %3 desc").arg(qx_aa::table, qx_aa::a6, qx_aa::aid);
}

void SqliteStore::openCurrentBook()
{
    Query_zhangben->close();
    Query_zhangben->setStatement(currentBookStatement(), {QString(kOn)});
    Query_zhangben->open();
}

QString SqliteStore::currentBookId() const
{
    return Query_zhangben->text(qx_aa::aid);
}

QString SqliteStore::currentBookName() const
{
    return Query_zhangben->text(qx_aa::a1);
}

QVector<Book> SqliteStore::books() const
{
    QVector<Book> out;
    sqlite::Statement st(handleOf(conn_qx_m),
                         QStringLiteral("select %1, %2, %3, %4, %5 from %6 order by %1 desc")
                             .arg(qx_aa::aid, qx_aa::a1, qx_aa::a2, qx_aa::a3, qx_aa::a6, qx_aa::table));
    while (st.step())
        out.append({st.text(0), st.text(1), st.text(2), st.text(3), st.text(4) == kOn});
    return out;
}

Book SqliteStore::currentBook() const
{
    const StandingQuery* q = Query_zhangben;
    if (q->isEmpty())
        return {};
    return {q->text(qx_aa::aid), q->text(qx_aa::a1), q->text(qx_aa::a2), q->text(qx_aa::a3), true};
}

void SqliteStore::booksWritten(bool currentChanged)
{
    if (currentChanged)
        openCurrentBook();
    Q_EMIT booksChanged();
    if (currentChanged)
        Q_EMIT currentBookChanged(currentBookId());
}

WriteResult SqliteStore::createBook(const QString& name, const QString& created, const QString& remark)
{
    return attemptWrite([&] { writeNewBook(name, created, remark); });
}

void SqliteStore::writeNewBook(const QString& name, const QString& created, const QString& remark)
{
    sqlite3* db = handleOf(conn_qx_m);
    {
        // Both or neither: a failed insert must not leave the program without a current book.
        WriteTransaction write(db);
        clearCurrentFlags(db);
        sqlite::exec(db,
                     QStringLiteral("insert into %1 (%2, %3, %4, %5) values (?, ?, ?, ?)")
                         .arg(qx_aa::table, qx_aa::a1, qx_aa::a2, qx_aa::a3, qx_aa::a6),
                     {name, created, remark, QString(kOn)});
        write.commit();
    }
    booksWritten(true);
}

WriteResult SqliteStore::switchBook(const QString& id)
{
    return attemptWrite([&] { writeSwitch(id); });
}

void SqliteStore::writeSwitch(const QString& id)
{
    sqlite3* db = handleOf(conn_qx_m);
    bool switched = false;
    {
        // Both flags or neither: a failure half-way must not leave the program without a current book.
        WriteTransaction write(db);
        clearCurrentFlags(db);
        setCurrentFlag(db, id);
        switched = sqlite3_changes(db) > 0;
        if (switched)
            write.commit();
    }
    if (!switched) {
        // Someone else removed the book since the list was read: no book may lose the flag for it,
        // and lists of the books read them again.
        Q_EMIT booksChanged();
        throw QuilletError(QStringLiteral("所选账本已不存在,请重新选择。"));
    }
    booksWritten(true);
}

WriteResult SqliteStore::renameBook(const QString& id, const QString& name)
{
    return attemptWrite([&] {
        sqlite::exec(handleOf(conn_qx_m),
                     QStringLiteral("update %1 set %2 = ? where %3 = ?").arg(qx_aa::table, qx_aa::a1, qx_aa::aid),
                     {name, id});
        // The current book's name is shown and printed from its row: read it again at once.
        if (id == currentBookId())
            openCurrentBook();
        booksWritten(false);
    });
}

WriteResult SqliteStore::annotateBook(const QString& id, const QString& remark)
{
    return attemptWrite([&] {
        sqlite::exec(handleOf(conn_qx_m),
                     QStringLiteral("update %1 set %2 = ? where %3 = ?").arg(qx_aa::table, qx_aa::a3, qx_aa::aid),
                     {remark, id});
        booksWritten(false);
    });
}

WriteResult SqliteStore::removeBook(const QString& id)
{
    if (id == kDefaultBookId)
        return WriteResult::refused(QStringLiteral("默认账本不能被删除"));
    return attemptWrite([&] { writeRemoval(id); });
}

void SqliteStore::writeRemoval(const QString& id)
{
    sqlite3* db = handleOf(conn_qx_m);
    bool wasCurrent = false;
    {
        // The records and the book go together, so a failure never leaves a book without its records.
        WriteTransaction write(db);
        sqlite::exec(db, QStringLiteral("delete from %1 where %2 = ?").arg(qx_ab::table, qx_ab::b14), {id});
        {
            sqlite::Statement flag(
                db, QStringLiteral("select %1 from %2 where %3 = ?").arg(qx_aa::a6, qx_aa::table, qx_aa::aid));
            flag.bind(1, id);
            wasCurrent = flag.step() && flag.text(0) == kOn;
        }
        // The current book is gone: the default book takes its place, so no record can be filed
        // under a book that no longer exists.
        if (wasCurrent)
            setCurrentFlag(db, QString(kDefaultBookId));
        sqlite::exec(db, QStringLiteral("delete from %1 where %2 = ?").arg(qx_aa::table, qx_aa::aid), {id});
        write.commit();
    }
    if (wasCurrent || id == currentBookId()) {
        openCurrentBook();
        Q_EMIT booksChanged();
        Q_EMIT currentBookChanged(currentBookId());
    } else {
        Q_EMIT booksChanged();
    }
}
