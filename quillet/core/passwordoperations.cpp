// The store's operations on the start-up password row.
#include "quillet/core/sqlitestore.h"

#include "quillet/core/errors.h"
#include "quillet/core/password.h"
#include "quillet/core/schema.h"
#include "quillet/core/sqlite.h"

#include <sqlite3.h>

using namespace schema;

namespace {

// One update of the password row; a missing row is an error.
void updatePasswordRow(sqlite3* db, const QStringList& columns, QVariantList values)
{
    QStringList sets;
    for (const QString& c : columns)
        sets << c + QStringLiteral(" = ?");
    values << QString(qx_ub::rowKey);
    sqlite::exec(
        db,
        QStringLiteral("update %1 set %2 where %3 = ?").arg(qx_ub::table, sets.join(QStringLiteral(", ")), qx_ub::ub3),
        values);
    // Reporting success for a row that is not there would leave the program without the
    // password the user believes is set.
    if (sqlite3_changes(db) == 0)
        throw QuilletError(QStringLiteral("没有找到软件密码的记录，密码未能保存"));
}

// The password row as stored; empty texts when there is none.
struct PasswordRow {
    QString hash, on, inForce;
};

PasswordRow readPasswordRow(sqlite3* db)
{
    sqlite::Statement st(db, QStringLiteral("select %1, %2, %3 from %4 where %5 = ?")
                                 .arg(qx_ub::ub1, qx_ub::ub2, qx_ub::ub4, qx_ub::table, qx_ub::ub3));
    st.bind(1, QString(qx_ub::rowKey));
    if (!st.step())
        return {};
    return {st.text(0), st.text(1), st.text(2)};
}

} // namespace

bool SqliteStore::passwordIsOn() const
{
    return readPasswordRow(handleOf(conn_qx_u)).on == kOn;
}

bool SqliteStore::passwordIsOff() const
{
    return readPasswordRow(handleOf(conn_qx_u)).on == kOff;
}

bool SqliteStore::passwordInForce() const
{
    return readPasswordRow(handleOf(conn_qx_u)).inForce == kOn;
}

bool SqliteStore::passwordCheckable() const
{
    return password::isOwnHash(readPasswordRow(handleOf(conn_qx_u)).hash);
}

bool SqliteStore::verifyPassword(const QString& typed) const
{
    return password::verify(typed, readPasswordRow(handleOf(conn_qx_u)).hash);
}

WriteResult SqliteStore::setPassword(const QString& typed)
{
    return attemptWrite([&] {
        updatePasswordRow(handleOf(conn_qx_u), {qx_ub::ub1, qx_ub::ub2, qx_ub::ub4},
                          {password::hash(typed), QString(kOn), QString(kOn)});
        Q_EMIT passwordChanged();
    });
}

WriteResult SqliteStore::switchPasswordOff()
{
    return attemptWrite([&] {
        // The stored hash stays in the row but is no longer in force.
        updatePasswordRow(handleOf(conn_qx_u), {qx_ub::ub2, qx_ub::ub4}, {QString(kOff), QString(kOff)});
        Q_EMIT passwordChanged();
    });
}
