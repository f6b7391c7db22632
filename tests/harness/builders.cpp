/*
 * Writes raw test rows into the store's tables through its named connections. One insert helper
 * turns the set fields of a row into SQL with bound values, and each builder maps its row struct
 * onto its table's columns and returns the new rowid as text. The shorter addRecord chooses the
 * income or expense columns by category before handing over to the full one.
 */
#include "builders.h"

#include "platform/dataschema.h"
#include "quillet/core/sqlite.h"
#include "quillet/core/sqlitestore.h"

#include <QSqlDatabase>
#include <QStringList>

#include <sqlite3.h>

#include <utility>

namespace {

using Field = std::pair<dataschema::Column, QVariant>;

// Skips each invalid QVariant so that its column takes its default or NULL, and keeps columns,
// marks and values in step. With only name set, one column, one "?" and one value are written;
// with nothing set, "default values" is used instead.
QString insert(const QString& connection, QLatin1String table, std::initializer_list<Field> fields)
{
    QStringList columns;
    QStringList marks;
    QVariantList values;
    for (const auto& [column, value] : fields) {
        if (!value.isValid())
            continue;
        columns << column;
        marks << QStringLiteral("?");
        values << value;
    }
    // The false argument fetches the connection without opening it, so the store must already have
    // opened it.
    sqlite3* db = sqlite::handleOf(QSqlDatabase::database(connection, false));
    sqlite::exec(db,
                 columns.isEmpty() ? QStringLiteral("insert into %1 default values").arg(table)
                                   : QStringLiteral("insert into %1 (%2) values (%3)")
                                         .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                 values);
    // The rowid of the insert just made on this handle.
    return QString::number(sqlite3_last_insert_rowid(db));
}

} // namespace

QString addBook(const BookRow& row)
{
    namespace t = dataschema::qx_aa;
    return insert(
        SqliteStore::conn_qx_m, t::table,
        {{t::aid, row.id}, {t::a1, row.name}, {t::a2, row.created}, {t::a3, row.remark}, {t::a6, row.current}});
}

QString addRecord(const RecordRow& row)
{
    namespace t = dataschema::qx_ab;
    return insert(SqliteStore::conn_qx_m, t::table,
                  {{t::bid, row.id},
                   {t::b1, row.category},
                   {t::b2, row.date},
                   {t::b3, row.summary},
                   {t::b4, row.counterparty},
                   {t::b5, row.incomeTotal},
                   {t::b6, row.received},
                   {t::b7, row.receivable},
                   {t::b8, row.expenseTotal},
                   {t::b9, row.paid},
                   {t::b10, row.payable},
                   {t::b14, row.book}});
}

QString addRecord(const QString& book, const QString& category, const QString& date, const QString& summary,
                  const QString& counterparty, const QStringList& amounts)
{
    RecordRow row{.book = book, .category = category, .date = date, .summary = summary, .counterparty = counterparty};
    // Any other category, even a near spelling, fills the expense columns. A missing amount comes
    // back as an empty QString, which is a valid QVariant, so it is written as empty text rather
    // than NULL; only the other category's columns stay NULL.
    if (category == QStringLiteral("收入")) {
        row.incomeTotal = amounts.value(0);
        row.received = amounts.value(1);
        row.receivable = amounts.value(2);
    } else {
        row.expenseTotal = amounts.value(0);
        row.paid = amounts.value(1);
        row.payable = amounts.value(2);
    }
    return addRecord(row);
}

QString addDetail(const DetailRow& row)
{
    namespace t = dataschema::qx_ua;
    return insert(SqliteStore::conn_qx_u, t::table,
                  {{t::uaid, row.id},
                   {t::ua1, row.kind},
                   {t::ua2, row.date},
                   {t::ua3, row.summary},
                   {t::ua4, row.remark},
                   {t::ua5, row.amount},
                   {t::ua6, row.record}});
}

QString addPickItem(PickList list, const QString& text)
{
    namespace t = dataschema::picklist;
    // Both pick lists use the column z1 in their own table on the qx_f connection.
    return insert(SqliteStore::conn_qx_f, list == PickList::Summaries ? t::summaries : t::counterparties,
                  {{t::z1, text}});
}
