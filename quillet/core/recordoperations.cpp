// The store's operations on income and expense records and on the two pick lists.
#include "quillet/core/sqlitestore.h"

#include "quillet/core/errors.h"
#include "quillet/core/money.h"
#include "quillet/core/picklistindex.h"
#include "quillet/core/recordrules.h"
#include "quillet/core/schema.h"
#include "quillet/core/sqlite.h"
#include "quillet/core/standingquery.h"
#include "quillet/core/writetransaction.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>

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

QLatin1String pickTable(PickList list)
{
    return list == PickList::Summaries ? picklist::summaries : picklist::counterparties;
}

// Files a text in a pick list (table, qualified when attached): a text the list holds already is
// not added again. Its newest row moves to the top under a new key instead, so the list keeps
// the order of use; rows the list held twice before stay as they are.
void fileItem(sqlite3* db, const QString& table, const QString& text)
{
    std::optional<qint64> newest, top;
    {
        sqlite::Statement st(db,
                             QStringLiteral("select (select max(%1) from %2 where %3 = ?), (select max(%1) from %2)")
                                 .arg(picklist::zid, table, picklist::z1));
        st.bind(1, text);
        if (st.step()) {
            if (!st.isNull(0))
                newest = st.int64(0);
            if (!st.isNull(1))
                top = st.int64(1);
        }
    }
    if (newest && newest == top)
        return; // on top already
    if (newest)
        sqlite::exec(db, QStringLiteral("delete from %1 where %2 = ?").arg(table, picklist::zid), {*newest});
    sqlite::exec(db, QStringLiteral("insert into %1 (%2) values (?)").arg(table, picklist::z1), {text});
}

// Both items of a saved record go into the pick-list file attached to the main connection, so
// they share the record's transaction.
void filePickItems(sqlite3* db, const RecordDraft& r)
{
    for (const auto& [table, text] :
         {std::pair{picklist::summaries, r.summary}, {picklist::counterparties, r.counterparty}})
        fileItem(db, QStringLiteral("%1.%2").arg(SqliteStore::pickSchema, table), text);
}

int rowOfKey(const StandingQuery* q, const QString& key)
{
    for (int r = 0; r < q->rowCount(); ++r) {
        if (q->text(r, picklist::zid) == key)
            return r;
    }
    return -1;
}

// The loaded rows of a pick list that hold the text of this row, descending.
QVector<int> rowsOfText(StandingQuery* q, int row)
{
    QVector<int> rows = PickListIndex::of(q)->rowsWithTextOf(row);
    if (!rows.contains(row))
        rows = {row};
    return rows;
}

} // namespace

void SqliteStore::recordWritten(const QString& bookId, const QStringList& ids)
{
    Query_qx_a1->reopen();
    Query_qx_a2->reopen();
    Q_EMIT recordsChanged(bookId, ids);
    Q_EMIT pickListsChanged();
}

std::optional<Record> SqliteStore::record(const QString& id) const
{
    sqlite::Statement st(
        handleOf(conn_qx_m),
        QStringLiteral("select %1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12 from %13 where %1 = ?")
            .arg(qx_ab::bid, qx_ab::b14, qx_ab::b1, qx_ab::b2, qx_ab::b3, qx_ab::b4, qx_ab::b5, qx_ab::b6, qx_ab::b7)
            .arg(qx_ab::b8, qx_ab::b9, qx_ab::b10, qx_ab::table));
    st.bind(1, id);
    if (!st.step())
        return std::nullopt;
    Record r;
    QString* fields[] = {&r.id,          &r.bookId,   &r.category,   &r.date,         &r.summary, &r.counterparty,
                         &r.incomeTotal, &r.received, &r.receivable, &r.expenseTotal, &r.paid,    &r.payable};
    for (int i = 0; i < 12; ++i)
        *fields[i] = st.text(i);
    return r;
}

WriteResult SqliteStore::addRecord(const QString& bookId, const RecordDraft& draft)
{
    if (const std::optional<QString> problem = recordrules::validate(draft))
        return WriteResult::refused(*problem);
    QString id;
    WriteResult result = attemptWrite([&] { id = writeRecord(bookId, draft); });
    if (!result)
        return result;
    recordWritten(bookId, {id});
    return WriteResult::done(id);
}

QString SqliteStore::writeRecord(const QString& bookId, const RecordDraft& record)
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
        const QString id = QString::number(sqlite3_last_insert_rowid(db));
        filePickItems(db, record);
        write.commit();
        return id;
    }
}

WriteResult SqliteStore::updateRecord(const QString& recordId, const RecordDraft& draft)
{
    if (const std::optional<QString> problem = recordrules::validate(draft))
        return WriteResult::refused(*problem);
    return attemptWrite([&] {
        rewriteRecord(recordId, draft);
        recordWritten({}, {recordId});
    });
}

void SqliteStore::rewriteRecord(const QString& recordId, const RecordDraft& record)
{
    // Only the columns of the record's own category; the category itself never changes.
    const QStringList amounts = amountColumns(record.category);
    // Money received or paid cannot be more than the record is worth: an edit that would leave
    // less than nothing open is refused, whichever of the two was changed.
    const std::optional<Money> total = Money::parse(record.total);
    const std::optional<Money> settled = Money::parse(record.settled);
    if (total && settled && *total < *settled) {
        const bool income = record.category == kIncome;
        throw QuilletError(QStringLiteral("编号 %1 的%2记录：%3 %4 小于%5 %6，总额不能少于%7的金额。没有做任何更改")
                               .arg(recordId, record.category,
                                    income ? QStringLiteral("收入总额") : QStringLiteral("支出总额"),
                                    total->shown(Money::Shown::Grouped),
                                    income ? QStringLiteral("已收金额") : QStringLiteral("已付金额"),
                                    settled->shown(Money::Shown::Grouped),
                                    income ? QStringLiteral("已经收到") : QStringLiteral("已经付出")));
    }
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
}

WriteResult SqliteStore::deleteRecord(const QString& recordId)
{
    return attemptWrite([&] {
        sqlite::exec(handleOf(conn_qx_m), QStringLiteral("delete from %1 where %2 = ?").arg(qx_ab::table, qx_ab::bid),
                     {recordId});
        Q_EMIT recordsChanged({}, {recordId});
    });
}

StandingQuery* SqliteStore::pickList(PickList list) const
{
    return list == PickList::Summaries ? Query_qx_a1 : Query_qx_a2;
}

WriteResult SqliteStore::addPickItem(PickList list, const QString& text)
{
    return attemptWrite([&] {
        fileItem(handleOf(conn_qx_f), pickTable(list), text);
        // The new item (or the one there already) stands on top of the reopened list.
        pickList(list)->reopen();
        Q_EMIT pickListsChanged();
    });
}

WriteResult SqliteStore::editPickItem(PickList list, const QString& key, const QString& text)
{
    return attemptWrite([&] { rewritePickItem(list, key, text); });
}

void SqliteStore::rewritePickItem(PickList list, const QString& key, const QString& text)
{
    StandingQuery* q = pickList(list);
    const int row = rowOfKey(q, key);
    if (row < 0)
        return;
    // The list shows each text once: every row of the edited item's text takes the new text, or
    // an older row would bring the old text back.
    const QVector<int> rows = rowsOfText(q, row);
    sqlite3* db = handleOf(conn_qx_f);
    int written = 0;
    try {
        WriteTransaction write(db);
        for (const int r : rows) {
            q->setCurrentRow(r);
            q->updateCurrent({picklist::z1}, {text});
            ++written;
        }
        write.commit();
    } catch (...) {
        // Rows changed before the failure were rolled back: the loaded rows must not show them.
        if (written > 0)
            q->reopen();
        throw;
    }
    q->setCurrentRow(row);
    Q_EMIT pickListsChanged();
}

WriteResult SqliteStore::deletePickItem(PickList list, const QString& key)
{
    return attemptWrite([&] { removePickItem(list, key); });
}

void SqliteStore::removePickItem(PickList list, const QString& key)
{
    StandingQuery* q = pickList(list);
    const int row = rowOfKey(q, key);
    if (row < 0)
        return;
    // Every row of the item's text goes, so the item leaves the list; descending, so the rows
    // still to delete keep their places.
    const QVector<int> rows = rowsOfText(q, row);
    sqlite3* db = handleOf(conn_qx_f);
    int written = 0;
    try {
        WriteTransaction write(db);
        for (const int r : rows) {
            q->setCurrentRow(r);
            q->deleteCurrent();
            ++written;
        }
        write.commit();
    } catch (...) {
        if (written > 0)
            q->reopen();
        throw;
    }
    Q_EMIT pickListsChanged();
}
