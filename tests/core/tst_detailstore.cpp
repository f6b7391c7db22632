// Detail lines, summary totals and the overall statistics of the store, without any window.

#include "builders.h"
#include "tempprogramfolder.h"

#include "quillet/core/errors.h"
#include "quillet/core/sqlite.h"
#include "quillet/core/sqlitestore.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTest>

#include <memory>

namespace {

// Fetches the named Qt connection without opening it (the false argument) and hands back its
// sqlite3 handle, so tests can run SQL beside the store on the same database.
sqlite3* db(const QString& connection)
{
    return sqlite::handleOf(QSqlDatabase::database(connection, false));
}

// Steps the statement once and returns column 0 of the first row as text, or an empty string when
// no row comes back; used for single-value checks such as a count or a min/max id.
QString first(const QString& connection, const QString& statement)
{
    sqlite::Statement st(db(connection), statement);
    return st.step() ? st.text(0) : QString();
}

// Forwards to the global addRecord with a fixed date, summary and unit, so each test only states
// the book, the category and the three amounts.
QString addRecord(const QString& book, const QString& category, const QStringList& amounts)
{
    return ::addRecord(book, category, QStringLiteral("2013-07-26"), QStringLiteral("摘要"), QStringLiteral("单位"),
                       amounts);
}

// A record's lines as the store lists them, top to bottom, as "summary amount".
QStringList listed(const SqliteStore& store, const QString& recordId)
{
    // Any line of another record turns the whole result into one message naming that line's id, so
    // a failed QCOMPARE shows which line leaked instead of a silent extra entry.
    QStringList out;
    for (const Detail& d : store.details(recordId)) {
        if (d.recordId != recordId)
            return {QStringLiteral("line %1 of another record").arg(d.id)};
        out << d.line.summary + QLatin1Char(' ') + d.line.amount;
    }
    return out;
}

// Every draft gets the same category and date and an empty fourth field, so only summary and
// amount tell the lines apart in listed().
DetailDraft line(const QString& summary, const QString& amount)
{
    return {QStringLiteral("材料"), QStringLiteral("2013-07-26"), summary, QString(), amount};
}

} // namespace

class TestDetailStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Records "1" and "11" share a prefix, so listing "1" must match the record id exactly, not as
    // a prefix.
    void linesBelongToExactlyTheirRecordNewestFirst()
    {
        TempProgramFolder folder;
        SqliteStore store;
        QSignalSpy changed(&store, &SqliteStore::detailsChanged);
        const WriteResult added =
            store.addDetail(QStringLiteral("1"), line(QStringLiteral("一月"), QStringLiteral("1")));
        QVERIFY(added);
        QVERIFY(store.addDetail(QStringLiteral("11"), line(QStringLiteral("别人的"), QStringLiteral("2"))));
        QVERIFY(store.addDetail(QStringLiteral("1"), line(QStringLiteral("二月"), QStringLiteral("3.5"))));
        QCOMPARE(changed.count(), 3);
        // The second signal came from the line added to record "11", which shows the signal
        // carries the record id and not the detail id.
        QCOMPARE(changed.at(1).at(0).toString(), QStringLiteral("11"));
        QCOMPARE(listed(store, QStringLiteral("1")),
                 (QStringList{QStringLiteral("二月 3.5"), QStringLiteral("一月 1")}));
        QCOMPARE(listed(store, QStringLiteral("11")), QStringList{QStringLiteral("别人的 2")});
        // Lines are listed newest first, so the first line added is last; its id must equal the
        // one the WriteResult returned.
        QCOMPARE(store.details(QStringLiteral("1")).last().id, added.id());
        QCOMPARE(store.details(QStringLiteral("1")).last().line.category, QStringLiteral("材料"));
    }

    void updateChangesOnlyThatLine()
    {
        TempProgramFolder folder;
        SqliteStore store;
        QVERIFY(store.addDetail(QStringLiteral("1"), line(QStringLiteral("一月"), QStringLiteral("1"))));
        QVERIFY(store.addDetail(QStringLiteral("1"), line(QStringLiteral("二月"), QStringLiteral("2"))));
        // The smallest uaid is the first line added, here the one with summary 一月.
        const QString firstId = first(SqliteStore::conn_qx_u, QStringLiteral("select min(uaid) from qx_ua"));
        QSignalSpy changed(&store, &SqliteStore::detailsChanged);
        // The summary "'%_" holds a quote and SQL wildcard characters; the stored row below proves
        // they are saved as plain text.
        QVERIFY(store.updateDetail(firstId, {QStringLiteral("人工"), QStringLiteral("2014-01-02"),
                                             QStringLiteral("'%_"), QStringLiteral("备注"), QStringLiteral("9.99")}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("1"));
        // Only the first row by uaid is read; ua1 to ua5 hold the draft fields in order and ua6 is
        // the owning record "1", which the update keeps.
        QCOMPARE(first(SqliteStore::conn_qx_u,
                       QStringLiteral("select ua1||'|'||ua2||'|'||ua3||'|'||ua4||'|'||ua5||'|'||ua6 from qx_ua "
                                      "order by uaid")),
                 QStringLiteral("人工|2014-01-02|'%_|备注|9.99|1"));
        // The updated line now has the later date 2014-01-02 yet stays below 二月, so the list order
        // does not follow the date field.
        QCOMPARE(listed(store, QStringLiteral("1")),
                 (QStringList{QStringLiteral("二月 2"), QStringLiteral("'%_ 9.99")}));
    }

    void deleteRemovesThatLineOnly()
    {
        TempProgramFolder folder;
        SqliteStore store;
        for (const char* s : {"一", "二", "三"})
            QVERIFY(store.addDetail(QStringLiteral("1"), line(QString::fromUtf8(s), QStringLiteral("1"))));
        QVERIFY(store.addDetail(QStringLiteral("2"), line(QStringLiteral("别的"), QStringLiteral("1"))));
        QSignalSpy changed(&store, &SqliteStore::detailsChanged);
        // Newest first the lines read 三, 二, 一, so index 1 is the middle line 二.
        QVERIFY(store.deleteDetail(store.details(QStringLiteral("1")).at(1).id));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("1"));
        QCOMPARE(listed(store, QStringLiteral("1")), (QStringList{QStringLiteral("三 1"), QStringLiteral("一 1")}));
        QCOMPARE(listed(store, QStringLiteral("2")), QStringList{QStringLiteral("别的 1")});
    }

    void aFailedWriteAnnouncesNothingAndTheNextOneSaves()
    {
        TempProgramFolder folder;
        SqliteStore store;
        // A trigger that aborts every insert into qx_ua makes the next addDetail fail with the
        // trigger's message.
        sqlite::exec(db(SqliteStore::conn_qx_u), QStringLiteral("create trigger no_write before insert on qx_ua begin "
                                                                "select raise(abort, '磁盘已锁定'); end"));
        QSignalSpy changed(&store, &SqliteStore::detailsChanged);
        const WriteResult refused =
            store.addDetail(QStringLiteral("1"), line(QStringLiteral("一月"), QStringLiteral("1")));
        // The database error text reaches the caller unchanged through WriteResult::error().
        QCOMPARE(refused.error(), QStringLiteral("磁盘已锁定"));
        QCOMPARE(changed.count(), 0);
        sqlite::exec(db(SqliteStore::conn_qx_u), QStringLiteral("drop trigger no_write"));
        QVERIFY(store.addDetail(QStringLiteral("1"), line(QStringLiteral("一月"), QStringLiteral("1"))));
        QCOMPARE(changed.count(), 1);
        // One row after two attempts: the refused insert left nothing behind.
        QCOMPARE(first(SqliteStore::conn_qx_u, QStringLiteral("select count(*) from qx_ua")), QStringLiteral("1"));
    }

    // Totals are exact decimal sums shown as a database shows a number; empty when nothing counts.
    void linesAddUpExactly()
    {
        TempProgramFolder folder;
        SqliteStore store;
        // 0.1 + 0.2 + 1e2 gives 100.3; the empty and the blank amount add nothing, and "1e2" is
        // read as 100.
        for (const char* amount : {"0.1", "0.2", "", " ", "1e2"})
            QVERIFY(store.addDetail(QStringLiteral("7"), line(QStringLiteral("收款"), QString::fromLatin1(amount))));
        // A line of record "8" must not leak into the total of record "7".
        QVERIFY(store.addDetail(QStringLiteral("8"), line(QStringLiteral("别的记录"), QStringLiteral("5"))));
        Store::DetailTotal t = store.detailTotal(QStringLiteral("7"));
        QVERIFY(t.sum);
        QCOMPARE(t.sum->toString(), QStringLiteral("100.3"));
        // Record "9" has no lines; its sum is still present and is zero.
        QVERIFY(store.detailTotal(QStringLiteral("9")).sum->isZero()); // no lines: nothing
        // One amount that is not a number makes the whole total unavailable rather than skipping
        // that line.
        QVERIFY(store.addDetail(QStringLiteral("7"), line(QStringLiteral("手写"), QStringLiteral("十元"))));
        const QString bad = first(SqliteStore::conn_qx_u, QStringLiteral("select max(uaid) from qx_ua"));
        t = store.detailTotal(QStringLiteral("7"));
        QVERIFY(!t.sum);
        // The problem names the id of the bad line, here the newest uaid, and quotes its amount.
        QCOMPARE(t.problem, QStringLiteral("明细编号 %1 的金额“十元”不是数字").arg(bad));
    }

    void categoryTotalsAreExact_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("expected"); // total, settled, outstanding of book 1
        // Book 1 income: 100.1 + 100.2 = 200.3 total, 0.1 + 0.2 = 0.3 settled, 100 + 100 = 200
        // outstanding; book 2 adds nothing.
        QTest::newRow("收入") << QStringLiteral("收入")
                              << QStringList{QStringLiteral("200.3"), QStringLiteral("0.3"), QStringLiteral("200")};
        QTest::newRow("支出") << QStringLiteral("支出") << QStringList{"7", "7", "0"};
    }

    void categoryTotalsAreExact()
    {
        QFETCH(QString, category);
        QFETCH(QStringList, expected);
        TempProgramFolder folder;
        SqliteStore store;
        addRecord(QStringLiteral("1"), QStringLiteral("收入"), {"100.1", "0.1", "100"});
        addRecord(QStringLiteral("1"), QStringLiteral("收入"), {"100.2", "0.2", "100"});
        addRecord(QStringLiteral("1"), QStringLiteral("支出"), {"7", "7", "0"});
        addRecord(QStringLiteral("2"), QStringLiteral("收入"), {"1000", "1000", "0"}); // another book
        addRecord(QStringLiteral("2"), QStringLiteral("支出"), {"1000", "1000", "0"});
        const CategoryTotals t = store.categoryTotals(QStringLiteral("1"), category);
        QCOMPARE((QStringList{t.total, t.settled, t.outstanding}), expected);
        // A book without records of the category: nothing counts, which is no zero.
        const CategoryTotals none = store.categoryTotals(QStringLiteral("3"), category);
        // With no records of the category all three figures are empty strings, not "0".
        QCOMPARE((QStringList{none.total, none.settled, none.outstanding}), (QStringList{"", "", ""}));
        QVERIFY(none.total.isEmpty());
        // A category of "%" makes categoryTotals throw QuilletError, while the list further down
        // simply finds no rows for it.
        QVERIFY_THROWS_EXCEPTION(QuilletError, (void)store.categoryTotals(QStringLiteral("1"), QStringLiteral("%")));
        QVERIFY(store.bookHasRecords(QStringLiteral("1")));
        QVERIFY(!store.bookHasRecords(QStringLiteral("3")));
    }

    // The list of a summary: the book's records whose category contains the text (literally),
    // newest first, rows read as looked at, sorting that keeps a selected record.
    void categoryListListsTheBooksRecordsOfTheCategory()
    {
        TempProgramFolder folder;
        SqliteStore store;
        const QString a = addRecord(QStringLiteral("1"), QStringLiteral("收入"), {"100", "60", "40"});
        addRecord(QStringLiteral("1"), QStringLiteral("支出"), {"7", "7", "0"});
        addRecord(QStringLiteral("11"), QStringLiteral("收入"), {"5", "5", "0"}); // "1" is no part of "11"
        const QString b = addRecord(QStringLiteral("1"), QStringLiteral("收入"), {"20.5", "0", "20.5"});
        // The list has no parent, so the unique_ptr is its only owner and deletes it at the end of
        // the test.
        std::unique_ptr<CategoryRecordList> list(store.categoryList(nullptr));
        // Until load() is called the list is empty and reports itself not loaded.
        QVERIFY(!list->isLoaded());
        QCOMPARE(list->rowCount(), 0);
        const QVector<RecordField> fields = {RecordField::Id, RecordField::Summary, RecordField::IncomeTotal};
        list->setColumns(fields, {"编号", "摘要", "收入总额"});
        list->load(QStringLiteral("1"), QStringLiteral("收入"));
        QVERIFY(list->isLoaded());
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(list->columnCount(), 3);
        // Newest first: b was added after a, so b is row 0; the record of book "11" and the 支出
        // record are left out.
        QCOMPARE(list->idAt(0), b);
        QCOMPARE(list->idAt(1), a);
        QCOMPARE(list->rowOf(a), 1);
        QCOMPARE(list->rowOf(QStringLiteral("999")), -1);
        QCOMPARE(list->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("收入总额"));
        // The display role shows the income total with two decimals, while the edit role below
        // gives the amount as stored.
        QCOMPARE(list->index(0, 2).data().toString(), QStringLiteral("20.50"));
        QCOMPARE(list->index(0, 2).data(Qt::EditRole).toString(), QStringLiteral("20.5"));
        const Record r = list->recordAt(1);
        QCOMPARE(r.id, a);
        QCOMPARE(r.bookId, QStringLiteral("1"));
        QCOMPARE((QStringList{r.incomeTotal, r.received, r.receivable}), (QStringList{"100", "60", "40"}));
        // A row past the end yields a Record with an empty id rather than failing.
        QVERIFY(list->recordAt(2).id.isEmpty());

        // A sort moves the rows and the selected record with them.
        QPersistentModelIndex selected(list->index(0, 1));
        // Descending by income total puts a (100) before b (20.5); the persistent index taken on
        // b's row moves with it to row 1.
        list->sortByField(RecordField::IncomeTotal, Qt::DescendingOrder);
        QCOMPARE(list->idAt(0), a);
        QCOMPARE(selected.row(), 1);
        QVector<QStringList> visited;
        // Rows are visited in the current sorted order and the texts come out as stored, e.g.
        // "20.5" and not "20.50".
        list->forEachRow({RecordField::Id, RecordField::Receivable}, [&](int, const QStringList& texts) {
            visited << texts;
            return true;
        });
        QCOMPARE(visited, (QVector<QStringList>{{a, "40"}, {b, "20.5"}}));

        // The rows stay as read until loaded again; a "%" is matched as itself.
        addRecord(QStringLiteral("1"), QStringLiteral("收入"), {"1", "1", "0"});
        // The new record does not show until load() reads the rows again.
        QCOMPARE(list->rowCount(), 2);
        list->load(QStringLiteral("1"), QStringLiteral("收入"));
        QCOMPARE(list->rowCount(), 3);
        // "%" finds nothing because it is matched as the character itself, while "支" below matches
        // 支出 as part of the category.
        list->load(QStringLiteral("1"), QStringLiteral("%"));
        QCOMPARE(list->rowCount(), 0);
        list->load(QStringLiteral("1"), QStringLiteral("支"));
        QCOMPARE(list->rowCount(), 1);
    }

    void statisticsCountBooksAndSumEveryRecord()
    {
        TempProgramFolder folder;
        SqliteStore store;
        // The book count is read straight from qx_aa on the other connection, since the folder may
        // start with books already in it.
        const QString books = first(SqliteStore::conn_qx_m, QStringLiteral("select count(*) from qx_aa"));
        QVERIFY(!store.anyRecords());
        auto figures = [&store] {
            const Statistics s = store.statistics();
            const BookTotals& t = s.totals;
            return QStringList{QString::number(s.books), t.incomeTotal, t.received, t.receivable,
                               t.expenseTotal,           t.paid,        t.payable};
        };
        // With no records each money total is an empty string, not zero.
        QCOMPARE(figures(), (QStringList{books, "", "", "", "", "", ""}));

        // One book is added, so the count below grows by one.
        addBook({.name = QStringLiteral("第二本"), .created = "", .remark = 0});
        addRecord(QStringLiteral("1"), QStringLiteral("收入"), {"0.1", "0.1", "0"});
        addRecord(QStringLiteral("2"), QStringLiteral("收入"), {"0.2", "0", "0.2"});
        addRecord(QStringLiteral("2"), QStringLiteral("支出"), {"1250.25", "1250", "0.25"});
        addRecord(QStringLiteral("1"), QStringLiteral("支出"), {"0.25", "0.25", "0"});
        // Fifteen digits with four decimals: beyond what a double or 64 bits hold exactly.
        addRecord(QStringLiteral("1"), QStringLiteral("收入"), {"99999999999.9999", "99999999999.9999", "0"});
        QVERIFY(store.anyRecords());
        // Income: 0.1 + 0.2 + 99999999999.9999 = 100000000000.2999; received: 0.1 + 0 +
        // 99999999999.9999 = 100000000000.0999; expense: 1250.25 + 0.25 = 1250.5; paid: 1250 +
        // 0.25 = 1250.25; records of both books count.
        QCOMPARE(figures(), (QStringList{QString::number(books.toInt() + 1), "100000000000.2999", "100000000000.0999",
                                         "0.2", "1250.5", "1250.25", "0.25"}));
    }
};

// Runs the tests under a QCoreApplication, so no window system is needed.
QTEST_GUILESS_MAIN(TestDetailStore)

#include "tst_detailstore.moc"
