// The store's operations on income and expense records and on the two pick lists.
#include "quillet/core/datamodule2.h"

#include "quillet/core/errors.h"
#include "quillet/core/schema.h"
#include "quillet/core/sqlite.h"
#include "quillet/core/standingquery.h"
#include "quillet/core/writetransaction.h"

#include <algorithm>

using namespace schema;

namespace {

// The three amount columns of a record's category: total, settled, outstanding.
QStringList amountColumns(const QString& category)
{
    if (category == kIncome)
        return {qx_ab::b5, qx_ab::b6, qx_ab::b7};
    if (category == kExpense)
        return {qx_ab::b8, qx_ab::b9, qx_ab::b10};
    throw QuilletError(QStringLiteral("未知的收支类别\"%1\"").arg(category));
}

QLatin1String pickTable(TDataModule2::PickList list)
{
    return list == TDataModule2::PickList::Summaries ? picklist::summaries : picklist::counterparties;
}

// Both items of a saved record go into the pick-list file attached to the main connection, so
// they share the record's transaction.
void filePickItems(sqlite3* db, const TDataModule2::RecordTexts& r)
{
    for (const auto& [table, text] :
         {std::pair{picklist::summaries, r.summary}, {picklist::counterparties, r.counterparty}})
        sqlite::exec(
            db, QStringLiteral("insert into %1.%2 (%3) values (?)").arg(TDataModule2::pickSchema, table, picklist::z1),
            {text});
}

int rowOfKey(const StandingQuery* q, const QString& key)
{
    for (int r = 0; r < q->rowCount(); ++r) {
        if (q->text(r, picklist::zid) == key)
            return r;
    }
    return -1;
}

} // namespace

void TDataModule2::recordWritten()
{
    Query_qx_a1->reopen();
    Query_qx_a2->reopen();
    Q_EMIT recordsChanged();
    Q_EMIT pickListsChanged();
}

void TDataModule2::addRecord(const QString& bookId, const RecordTexts& record)
{
    const QStringList amounts = amountColumns(record.category);
    sqlite3* db = handleOf(conn_qx_m);
    {
        // The record and its two pick-list items are one transaction across both files: a kill
        // or a failure at any moment leaves all three or none, and a failed save can be repeated.
        WriteTransaction write(db);
        sqlite::exec(db,
                     QStringLiteral("insert into %1 (%2, %3, %4, %5, %6, %7, %8, %9) values (?, ?, ?, ?, ?, ?, ?, ?)")
                         .arg(qx_ab::table, qx_ab::b1, qx_ab::b2, qx_ab::b3, qx_ab::b4, amounts[0], amounts[1],
                              amounts[2], qx_ab::b14),
                     {record.category, record.date, record.summary, record.counterparty, record.total, record.settled,
                      record.outstanding, bookId});
        filePickItems(db, record);
        write.commit();
    }
    recordWritten();
}

void TDataModule2::updateRecord(const QString& recordId, const RecordTexts& record)
{
    // Only the columns of the record's own category; the category itself never changes.
    const QStringList amounts = amountColumns(record.category);
    sqlite3* db = handleOf(conn_qx_m);
    {
        WriteTransaction write(db);
        sqlite::exec(
            db,
            QStringLiteral("update %1 set %2 = ?, %3 = ?, %4 = ?, %5 = ?, %6 = ?, %7 = ? where %8 = ?")
                .arg(qx_ab::table, qx_ab::b3, qx_ab::b4, qx_ab::b2, amounts[0], amounts[1], amounts[2], qx_ab::bid),
            {record.summary, record.counterparty, record.date, record.total, record.settled, record.outstanding,
             recordId});
        filePickItems(db, record);
        write.commit();
    }
    recordWritten();
}

void TDataModule2::deleteRecord(const QString& recordId)
{
    sqlite::exec(handleOf(conn_qx_m), QStringLiteral("delete from %1 where %2 = ?").arg(qx_ab::table, qx_ab::bid),
                 {recordId});
    Q_EMIT recordsChanged();
}

void TDataModule2::searchRecords(const QString& bookId, const RecordSearch& search)
{
    // Every input is a literal substring test; an empty input adds no condition.
    QString sql = QStringLiteral("select * from %1 where %2 = ?").arg(qx_ab::table, qx_ab::b14);
    QVariantList params{bookId};
    auto contains = [&](const QString& column, const QString& value) {
        if (value.isEmpty())
            return;
        // Latin letters match without regard to case, as LIKE does; SQLite's lower() folds
        // exactly those and leaves every other character as it is.
        const bool latin = std::any_of(value.cbegin(), value.cend(), [](QChar c) {
            return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        });
        sql += (latin ? QStringLiteral(" and instr(lower(%1), lower(?)) > 0") : QStringLiteral(" and instr(%1, ?) > 0"))
                   .arg(column);
        params << value;
    };
    contains(qx_ab::b1, search.category);
    contains(qx_ab::b2, search.datePrefix);
    contains(qx_ab::b3, search.summary);
    contains(qx_ab::b4, search.counterparty);
    sql += QStringLiteral(" order by %1 desc").arg(qx_ab::bid);
    Query_qx_ab->close();
    Query_qx_ab->setStatement(sql, params);
    Query_qx_ab->open();
}

StandingQuery* TDataModule2::pickList(PickList list) const
{
    return list == PickList::Summaries ? Query_qx_a1 : Query_qx_a2;
}

void TDataModule2::addPickItem(PickList list, const QString& text)
{
    sqlite::exec(handleOf(conn_qx_f),
                 QStringLiteral("insert into %1 (%2) values (?)").arg(pickTable(list), picklist::z1), {text});
    // The new item stands on top of the reopened list, current.
    pickList(list)->reopen();
    Q_EMIT pickListsChanged();
}

void TDataModule2::editPickItem(PickList list, const QString& key, const QString& text)
{
    StandingQuery* q = pickList(list);
    const int row = rowOfKey(q, key);
    if (row < 0)
        return;
    q->setCurrentRow(row);
    q->updateCurrent({picklist::z1}, {text});
    Q_EMIT pickListsChanged();
}

void TDataModule2::deletePickItem(PickList list, const QString& key)
{
    StandingQuery* q = pickList(list);
    const int row = rowOfKey(q, key);
    if (row < 0)
        return;
    q->setCurrentRow(row);
    q->deleteCurrent();
    Q_EMIT pickListsChanged();
}
