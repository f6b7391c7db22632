// The store's operations on the start-up password row.
#include "quillet/core/datamodule2.h"

#include "quillet/core/errors.h"
#include "quillet/core/password.h"
#include "quillet/core/schema.h"
#include "quillet/core/sqlite.h"
#include "quillet/core/standingquery.h"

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

} // namespace

bool TDataModule2::passwordIsOn() const
{
    return Query_qx_ub->text(qx_ub::ub2) == kOn;
}

bool TDataModule2::passwordInForce() const
{
    return Query_qx_ub->text(qx_ub::ub4) == kOn;
}

bool TDataModule2::verifyPassword(const QString& typed) const
{
    return password::verify(typed, Query_qx_ub->text(qx_ub::ub1));
}

void TDataModule2::reloadPasswordRow()
{
    Query_qx_ub->reopen();
}

void TDataModule2::setPassword(const QString& typed)
{
    updatePasswordRow(handleOf(conn_qx_u), {qx_ub::ub1, qx_ub::ub2, qx_ub::ub4},
                      {password::hash(typed), QString(kOn), QString(kOn)});
    reloadPasswordRow();
    Q_EMIT passwordChanged();
}

void TDataModule2::switchPasswordOff()
{
    // The stored hash stays in the row but is no longer in force.
    updatePasswordRow(handleOf(conn_qx_u), {qx_ub::ub2, qx_ub::ub4}, {QString(kOff), QString(kOff)});
    reloadPasswordRow();
    Q_EMIT passwordChanged();
}
