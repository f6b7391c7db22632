// Receivables ledger, settling and period reports, on the store alone (no windows).
#include "quillet/core/errors.h"
#include "quillet/core/sqlite.h"
#include "quillet/core/sqlitestore.h"

#include "builders.h"
#include "smallfilesystem.h"
#include "tempprogramfolder.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTest>

#include <sqlite3.h>

#include <memory>

using namespace receivables;

namespace {

// Every date in the aging tests is counted back from this fixed day. A record dated
// dateDaysAgo(31) therefore falls 31 days before it, whatever day the tests run.
const QDate kToday(2024, 6, 30);

// The false tells QSqlDatabase not to open the connection, so this only reaches a connection the
// store already opened under that name. It hands back that connection's raw SQLite handle.
sqlite3* handle(const QString& connection)
{
    return sqlite::handleOf(QSqlDatabase::database(connection, false));
}

// A fresh data folder with its store; records are written as another program would.
struct Books {
    // Declared before store, so it is built first and, since members are destroyed in reverse
    // order, outlives the store that holds its data files open.
    TempProgramFolder folder;
    std::unique_ptr<SqliteStore> store = std::make_unique<SqliteStore>();

    // Writes one record through addRecord and returns what that returns, which the tests use as
    // the record's bid. The three amounts fill the income columns for 收入 and the expense columns
    // for any other category; the unused side stays null. Book and summary default to 1 and 货款.
    QString add(const QString& category, const QString& date, const QString& who, const QVariant& total,
                const QVariant& settled, const QVariant& outstanding, const QString& book = QStringLiteral("1"),
                const QString& summary = QStringLiteral("货款"))
    {
        const bool income = category == QStringLiteral("收入");
        return addRecord({.book = book,
                          .category = category,
                          .date = date,
                          .summary = summary,
                          .counterparty = who,
                          .incomeTotal = income ? total : QVariant(),
                          .received = income ? settled : QVariant(),
                          .receivable = income ? outstanding : QVariant(),
                          .expenseTotal = income ? QVariant() : total,
                          .paid = income ? QVariant() : settled,
                          .payable = income ? QVariant() : outstanding});
    }
    // Shorthand fixing the category to 收入 and leaving the summary at its default; expense below
    // does the same with 支出.
    QString income(const QString& date, const QString& who, const QVariant& total, const QVariant& settled,
                   const QVariant& outstanding, const QString& book = QStringLiteral("1"))
    {
        return add(QStringLiteral("收入"), date, who, total, settled, outstanding, book);
    }
    QString expense(const QString& date, const QString& who, const QVariant& total, const QVariant& settled,
                    const QVariant& outstanding, const QString& book = QStringLiteral("1"))
    {
        return add(QStringLiteral("支出"), date, who, total, settled, outstanding, book);
    }
    // Every row of a table as text, to see that nothing changed.
    static QString dump(const QString& connection, const QString& table)
    {
        // Rows come in the order of the first column, cells joined by | and rows by newlines. NULL
        // is spelled out so it differs from empty text, so a dump before and after a refused write
        // must match character for character.
        sqlite::Statement st(handle(connection), QStringLiteral("select * from %1 order by 1").arg(table));
        QStringList rows;
        while (st.step()) {
            QStringList cells;
            for (int i = 0; i < st.columnCount(); ++i)
                cells << (st.isNull(i) ? QStringLiteral("NULL") : st.text(i));
            rows << cells.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char('\n'));
    }
    // Reads the named columns of one qx_ab row as stored text, so 0.1 and 0.10 stay distinct; an
    // unknown bid gives an empty list.
    static QStringList record(const QString& bid, const QString& columns)
    {
        sqlite::Statement st(handle(SqliteStore::conn_qx_m),
                             QStringLiteral("select %1 from qx_ab where bid = ?").arg(columns));
        st.bind(1, bid);
        QStringList cells;
        if (st.step())
            for (int i = 0; i < st.columnCount(); ++i)
                cells << st.text(i);
        return cells;
    }
    // The detail lines live in qx_ua, reached over conn_qx_u rather than the connection holding
    // the records. Each line comes out in uaid order as kind|date|summary|remark|amount|record id.
    static QStringList detailLines()
    {
        sqlite::Statement st(handle(SqliteStore::conn_qx_u),
                             QStringLiteral("select ua1, ua2, ua3, ua4, ua5, ua6 from qx_ua order by uaid"));
        QStringList rows;
        while (st.step())
            rows << QStringList{st.text(0), st.text(1), st.text(2), st.text(3), st.text(4), st.text(5)}.join(
                QLatin1Char('|'));
        return rows;
    }
    // Finds a counterparty's row by name with a linear scan, or returns nullptr when the ledger
    // has none. The pointer points into l.rows and is valid only while that ledger lives.
    const CounterpartyRow* row(const Ledger& l, const QString& name)
    {
        for (const CounterpartyRow& r : l.rows)
            if (r.name == name)
                return &r;
        return nullptr;
    }
};

// The view of book 1 alone; Scope{true, {}} is used below for every book at once.
Scope currentBook()
{
    return Scope{false, QStringLiteral("1")};
}

// Formats kToday minus days as yyyy-MM-dd; a negative count gives a later date, so -1 yields
// 2024-07-01.
QString dateDaysAgo(int days)
{
    return kToday.addDays(-days).toString(QStringLiteral("yyyy-MM-dd"));
}

// Runs f and returns the message of a QuilletError it throws, or (no error) when it returns
// normally. Any other exception is not caught here and fails the test.
QString message(const std::function<void()>& f)
{
    try {
        f();
    } catch (const QuilletError& e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

} // namespace

// Each case builds its own Books in a new temporary folder, so no case sees another's records.
class TestCoreReceivables : public QObject {
    Q_OBJECT
private slots:
    void agingBoundaries_data();
    void agingBoundaries();
    void exactSumsAndTotalRow();
    void currentBookOrEveryBook();
    void everyCounterpartySwitch();
    void emptyAndUnreadableAmounts_data();
    void emptyAndUnreadableAmounts();
    void settleOldestFirstWithExactSplits();
    void payingSettlesPayables();
    void overSettlingIsRefused_data();
    void overSettlingIsRefused();
    void aSettleThatFailsHalfWayWritesNothing();
    void aSettleOnAFullDiskWritesNothing();
    void periodReportByMonthAndYear();
    void periodReportRanksTheTenLargest();
    void periodReportNamesUnreadableRecords();
    void settledMoneyCountsOnTheDayItMoved();
    void settleLinesBeyondTheRecordAndUnreadableOnes();
};

// Each bucket includes its upper edge: 30 days is still UpTo30 and 31 is the first day of
// Days31To60, likewise at 60/61 and 90/91. A date after kToday counts as UpTo30.
void TestCoreReceivables::agingBoundaries_data()
{
    QTest::addColumn<int>("daysOld");
    QTest::addColumn<int>("bucket");
    QTest::newRow("today") << 0 << int(UpTo30);
    QTest::newRow("dated tomorrow") << -1 << int(UpTo30);
    QTest::newRow("30 days") << 30 << int(UpTo30);
    QTest::newRow("31 days") << 31 << int(Days31To60);
    QTest::newRow("60 days") << 60 << int(Days31To60);
    QTest::newRow("61 days") << 61 << int(Days61To90);
    QTest::newRow("90 days") << 90 << int(Days61To90);
    QTest::newRow("91 days") << 91 << int(Over90);
    QTest::newRow("two years") << 730 << int(Over90);
}

void TestCoreReceivables::agingBoundaries()
{
    QFETCH(int, daysOld);
    QFETCH(int, bucket);
    // One counterparty has an income of 100 (40 received, 60 open) and an expense of 8 on the same
    // date. The receivable and the payable of its single ledger row must therefore land in the
    // same bucket.
    Books b;
    b.income(dateDaysAgo(daysOld), QStringLiteral("甲"), QStringLiteral("100"), QStringLiteral("40"),
             QStringLiteral("60"));
    b.expense(dateDaysAgo(daysOld), QStringLiteral("甲"), QStringLiteral("8"), QStringLiteral("0"),
              QStringLiteral("8"));
    const Ledger l = b.store->receivablesLedger(currentBook(), false, kToday);
    QCOMPARE(l.rows.size(), 1);
    // Every bucket but the expected one must read 0, so an amount split across buckets or counted
    // twice would show.
    for (int i = 0; i < AgingCount; ++i) {
        QCOMPARE(l.rows[0].receivableAging[i].toString(), i == bucket ? QStringLiteral("60") : QStringLiteral("0"));
        QCOMPARE(l.rows[0].payableAging[i].toString(), i == bucket ? QStringLiteral("8") : QStringLiteral("0"));
    }
    // oldestOpen is the date text of the oldest open record.
    QCOMPARE(l.rows[0].oldestOpen, dateDaysAgo(daysOld));
}

// Amounts add exactly: 0.1 and 0.2 give 0.3, and the total receivable 0.1 + 0.2 + 0.01 gives 0.31,
// with no binary rounding. The expense of 1e3 with 0.7 paid leaves 999.3, dated 2023 and so over
// 90 days old.
void TestCoreReceivables::exactSumsAndTotalRow()
{
    Books b;
    b.income(QStringLiteral("2024-06-01"), QStringLiteral("甲"), QStringLiteral("0.1"), QStringLiteral("0"),
             QStringLiteral("0.1"));
    b.income(QStringLiteral("2024-05-01"), QStringLiteral("甲"), QStringLiteral("0.2"), QStringLiteral("0"),
             QStringLiteral("0.2"));
    b.income(QStringLiteral("2024-06-02"), QStringLiteral("乙"), QStringLiteral("100.00"), QStringLiteral("99.99"),
             QStringLiteral("0.01"));
    b.expense(QStringLiteral("2023-01-01"), QStringLiteral("乙"), QStringLiteral("1e3"), QStringLiteral("0.7"),
              QStringLiteral("999.3"));
    // Settled records count nowhere.
    b.income(QStringLiteral("2020-01-01"), QStringLiteral("甲"), QStringLiteral("5"), QStringLiteral("5"),
             QStringLiteral("0.00"));
    const Ledger l = b.store->receivablesLedger(currentBook(), false, kToday);
    QCOMPARE(l.rows.size(), 2);
    // 甲 has two open incomes, the June one 29 days old and the May one 60, so they fall into two
    // buckets.
    const CounterpartyRow* jia = b.row(l, QStringLiteral("甲"));
    QVERIFY(jia);
    QCOMPARE(jia->receivable.toString(), QStringLiteral("0.3"));
    QCOMPARE(jia->openRecords, 2);
    QCOMPARE(jia->oldestOpen, QStringLiteral("2024-05-01"));
    QCOMPARE(jia->receivableAging[UpTo30].toString(), QStringLiteral("0.1"));
    QCOMPARE(jia->receivableAging[Days31To60].toString(), QStringLiteral("0.2"));
    QCOMPARE(l.total.receivable.toString(), QStringLiteral("0.31"));
    QCOMPARE(l.total.payable.toString(), QStringLiteral("999.3"));
    QCOMPARE(l.total.payableAging[Over90].toString(), QStringLiteral("999.3"));
    // Four open records in all: 甲's two, plus 乙's income with 0.01 open and 乙's expense. The
    // settled 2020 income is not counted, and the oldest open date comes from the expense.
    QCOMPARE(l.total.openRecords, 4);
    QCOMPARE(l.total.oldestOpen, QStringLiteral("2023-01-01"));
}

// Records sit in books 1 and 11. Book 1 alone sees 甲 with 10. Every book sees 甲 with 10 + 5 = 15
// and 丙 with 7, 22 in all. openRecords follows the same scope.
void TestCoreReceivables::currentBookOrEveryBook()
{
    Books b;
    b.income(QStringLiteral("2024-06-01"), QStringLiteral("甲"), QStringLiteral("10"), QStringLiteral("0"),
             QStringLiteral("10"), QStringLiteral("1"));
    b.income(QStringLiteral("2024-06-01"), QStringLiteral("甲"), QStringLiteral("5"), QStringLiteral("0"),
             QStringLiteral("5"), QStringLiteral("11"));
    b.income(QStringLiteral("2024-06-01"), QStringLiteral("丙"), QStringLiteral("7"), QStringLiteral("0"),
             QStringLiteral("7"), QStringLiteral("11"));
    const Ledger one = b.store->receivablesLedger(currentBook(), false, kToday);
    QCOMPARE(one.rows.size(), 1);
    QCOMPARE(one.total.receivable.toString(), QStringLiteral("10"));
    const Ledger all = b.store->receivablesLedger(Scope{true, {}}, false, kToday);
    QCOMPARE(all.rows.size(), 2);
    QCOMPARE(b.row(all, QStringLiteral("甲"))->receivable.toString(), QStringLiteral("15"));
    QCOMPARE(all.total.receivable.toString(), QStringLiteral("22"));
    QCOMPARE(b.store->openRecords(Scope{true, {}}, QStringLiteral("甲")).size(), 2);
    QCOMPARE(b.store->openRecords(currentBook(), QStringLiteral("甲")).size(), 1);
}

// When receivablesLedger's second argument is true it also lists counterparties with nothing open.
// Here that is 已结清, with zero open records, no oldest date and a receivable of 0.
void TestCoreReceivables::everyCounterpartySwitch()
{
    Books b;
    b.income(QStringLiteral("2024-06-01"), QStringLiteral("甲"), QStringLiteral("10"), QStringLiteral("0"),
             QStringLiteral("10"));
    b.income(QStringLiteral("2024-06-01"), QStringLiteral("已结清"), QStringLiteral("10"), QStringLiteral("10"),
             QStringLiteral("0"));
    QCOMPARE(b.store->receivablesLedger(currentBook(), false, kToday).rows.size(), 1);
    const Ledger every = b.store->receivablesLedger(currentBook(), true, kToday);
    QCOMPARE(every.rows.size(), 2);
    const CounterpartyRow* settled = b.row(every, QStringLiteral("已结清"));
    QVERIFY(settled);
    QCOMPARE(settled->openRecords, 0);
    QVERIFY(settled->oldestOpen.isEmpty());
    QCOMPARE(settled->receivable.toString(), QStringLiteral("0"));
}

// expected is either the outstanding amount the ledger must show or the reason text after the
// record in the error. One empty or blank amount is made up from the others: total 100 with 30
// received and a blank receivable gives 70, while an outstanding amount that is given is used as
// it stands. Two empty amounts, or a text that is no number, are refused.
void TestCoreReceivables::emptyAndUnreadableAmounts_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QVariant>("total");
    QTest::addColumn<QVariant>("settled");
    QTest::addColumn<QVariant>("outstanding");
    QTest::addColumn<QString>("expected"); // the outstanding amount, or the error line after the record
    const QVariant null;
    const QString in = QStringLiteral("收入"), out = QStringLiteral("支出");
    QTest::newRow("fully received, receivable empty")
        << in << QVariant(QStringLiteral("100.00")) << QVariant(QStringLiteral("100.00")) << null
        << QStringLiteral("0");
    QTest::newRow("receivable blank") << in << QVariant(QStringLiteral("100")) << QVariant(QStringLiteral("30"))
                                      << QVariant(QStringLiteral("  ")) << QStringLiteral("70");
    QTest::newRow("received empty") << in << QVariant(QStringLiteral("100")) << null << QVariant(QStringLiteral("100"))
                                    << QStringLiteral("100");
    QTest::newRow("total empty") << in << null << QVariant(QStringLiteral("0.1")) << QVariant(QStringLiteral("0.2"))
                                 << QStringLiteral("0.2");
    QTest::newRow("two empty") << in << null << null << QVariant(QStringLiteral("5"))
                               << QStringLiteral("收入总额、已收金额为空");
    QTest::newRow("all empty") << out << null << null << null << QStringLiteral("支出总额、已付金额、应付账款为空");
    QTest::newRow("receivable not a number")
        << in << QVariant(QStringLiteral("100")) << QVariant(QStringLiteral("0")) << QVariant(QStringLiteral("壹佰"))
        << QStringLiteral("应收账款“壹佰”不是数字");
    QTest::newRow("paid not a number") << out << QVariant(QStringLiteral("100")) << QVariant(QStringLiteral("1,0"))
                                       << QVariant(QStringLiteral("90")) << QStringLiteral("已付金额“1,0”不是数字");
}

void TestCoreReceivables::emptyAndUnreadableAmounts()
{
    QFETCH(QString, category);
    QFETCH(QVariant, total);
    QFETCH(QVariant, settled);
    QFETCH(QVariant, outstanding);
    QFETCH(QString, expected);
    Books b;
    // A readable record of another counterparty comes first, so the error names only the bad
    // record.
    b.income(QStringLiteral("2024-06-01"), QStringLiteral("好的"), QStringLiteral("1"), QStringLiteral("0"),
             QStringLiteral("1"));
    const QString bid =
        b.add(category, QStringLiteral("2024-06-02"), QStringLiteral("甲"), total, settled, outstanding);
    // The first character picks the case: a digit means an amount is expected, anything else an
    // error. A fully received record, expected 0, has no open record.
    const bool readable = expected.front().isDigit();
    if (readable) {
        const Ledger l = b.store->receivablesLedger(currentBook(), true, kToday);
        const CounterpartyRow* r = b.row(l, QStringLiteral("甲"));
        QVERIFY(r);
        QCOMPARE((category == QStringLiteral("收入") ? r->receivable : r->payable).toString(), expected);
        QCOMPARE(r->openRecords, expected == QStringLiteral("0") ? 0 : 1);
        return;
    }
    // The full message opens with the common line, then one line naming the record's bid and
    // counterparty with the reason.
    const QString full =
        QStringLiteral("以下记录的金额或日期无法计算，请先在账本中修改：\n编号 %1 的记录（单位“甲”）：%2")
            .arg(bid, expected);
    // The ledger, the period report and the open records list all check every record first and
    // refuse with the same message.
    QCOMPARE(message([&] { b.store->receivablesLedger(currentBook(), false, kToday); }), full);
    QCOMPARE(message([&] { b.store->periodReport(currentBook(), 2024); }), full);
    QCOMPARE(message([&] { b.store->openRecords(currentBook(), QStringLiteral("甲")); }), full);
}

// Receiving 0.35 from 甲 pays off the oldest record (0.1, January) in full, then 0.25 of the March
// record added first, leaving 0.05 on it. The second March record, 乙's record and 甲's settled
// record are untouched. One settle writes two records and two detail lines, yet emits each change
// signal once.
void TestCoreReceivables::settleOldestFirstWithExactSplits()
{
    Books b;
    // Numbers in another order than the dates: the date decides, then the number.
    const QString later = b.income(QStringLiteral("2024-03-01"), QStringLiteral("甲"), QStringLiteral("0.3"),
                                   QStringLiteral("0"), QStringLiteral("0.3"));
    const QString oldest = b.income(QStringLiteral("2024-01-05"), QStringLiteral("甲"), QStringLiteral("0.1"),
                                    QStringLiteral("0"), QStringLiteral("0.1"));
    const QString sameDay = b.income(QStringLiteral("2024-03-01"), QStringLiteral("甲"), QStringLiteral("50"),
                                     QStringLiteral("49.8"), QStringLiteral("0.2"));
    const QString other = b.income(QStringLiteral("2023-01-01"), QStringLiteral("乙"), QStringLiteral("9"),
                                   QStringLiteral("0"), QStringLiteral("9"));
    const QString paid = b.income(QStringLiteral("2023-01-01"), QStringLiteral("甲"), QStringLiteral("9"),
                                  QStringLiteral("9"), QStringLiteral("0"));
    QSignalSpy records(b.store.get(), &SqliteStore::recordsChanged);
    QSignalSpy details(b.store.get(), &SqliteStore::detailsChanged);

    const QVector<Application> applied = b.store->settle(
        {currentBook(), QStringLiteral("甲"), Direction::Receive, QStringLiteral("0.35"), QDate(2024, 6, 9)});
    QCOMPARE(applied.size(), 2);
    QCOMPARE(records.size(), 1);
    QCOMPARE(details.size(), 1);
    // Changed amounts are written back with two decimals, 0.10 and 0.00, while fields the settle
    // did not touch keep their stored text, such as the total 0.1.
    QCOMPARE(b.record(oldest, QStringLiteral("b5, b6, b7")),
             (QStringList{QStringLiteral("0.1"), QStringLiteral("0.10"), QStringLiteral("0.00")}));
    QCOMPARE(b.record(later, QStringLiteral("b5, b6, b7")),
             (QStringList{QStringLiteral("0.3"), QStringLiteral("0.25"), QStringLiteral("0.05")}));
    QCOMPARE(b.record(sameDay, QStringLiteral("b5, b6, b7")),
             (QStringList{QStringLiteral("50"), QStringLiteral("49.8"), QStringLiteral("0.2")}));
    QCOMPARE(b.record(other, QStringLiteral("b6, b7")), (QStringList{QStringLiteral("0"), QStringLiteral("9")}));
    QCOMPARE(b.record(paid, QStringLiteral("b6, b7")), (QStringList{QStringLiteral("9"), QStringLiteral("0")}));
    QCOMPARE(b.detailLines(), (QStringList{QStringLiteral("收款|2024-06-09|收款||0.10|%1").arg(oldest),
                                           QStringLiteral("收款|2024-06-09|收款||0.25|%1").arg(later)}));

    // The rest, to the last cent, closes the counterparty; the ledger follows.
    b.store->settle(
        {currentBook(), QStringLiteral("甲"), Direction::Receive, QStringLiteral("0.25"), QDate(2024, 6, 10)});
    // Another 0.25 is exactly what remains: 0.05 brings the first March record to 0.30 received
    // and 0.2 brings the second to 50.00.
    QCOMPARE(b.record(later, QStringLiteral("b6, b7")), (QStringList{QStringLiteral("0.30"), QStringLiteral("0.00")}));
    QCOMPARE(b.record(sameDay, QStringLiteral("b6, b7")),
             (QStringList{QStringLiteral("50.00"), QStringLiteral("0.00")}));
    const Ledger l = b.store->receivablesLedger(currentBook(), false, kToday);
    QCOMPARE(l.rows.size(), 1);
    QCOMPARE(l.rows[0].name, QStringLiteral("乙"));
}

// The expense of 300 with 100 paid has no payable stored, so 200 is open. Paying 199.99 leaves
// 0.01 on it, and only a payment detail line is added.
void TestCoreReceivables::payingSettlesPayables()
{
    Books b;
    // An income record of the same counterparty is not touched by a payment.
    const QString in = b.income(QStringLiteral("2024-01-01"), QStringLiteral("甲"), QStringLiteral("5"),
                                QStringLiteral("0"), QStringLiteral("5"));
    const QString out = b.expense(QStringLiteral("2024-02-01"), QStringLiteral("甲"), QStringLiteral("300"),
                                  QStringLiteral("100"), QVariant());
    b.store->settle({currentBook(), QStringLiteral("甲"), Direction::Pay, QStringLiteral("199.99"), QDate(2024, 6, 1)});
    QCOMPARE(b.record(out, QStringLiteral("b9, b10")), (QStringList{QStringLiteral("299.99"), QStringLiteral("0.01")}));
    QCOMPARE(b.record(in, QStringLiteral("b6, b7")), (QStringList{QStringLiteral("0"), QStringLiteral("5")}));
    QCOMPARE(b.detailLines(), QStringList{QStringLiteral("付款|2024-06-01|付款||199.99|%1").arg(out)});
}

// 甲's open receivable is 8 + 2 = 10 and the payable is 3.4. One cent over either is refused, with
// both amounts written with two decimals. Zero, a negative amount or no number at all gets the
// same plain refusal.
void TestCoreReceivables::overSettlingIsRefused_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("expected");
    QTest::newRow("receive a cent too much")
        << int(Direction::Receive) << QStringLiteral("10.01")
        << QStringLiteral("收款金额 10.01 超过单位“甲”尚未收回的应收账款 10.00，没有做任何更改");
    QTest::newRow("pay too much") << int(Direction::Pay) << QStringLiteral("3.5")
                                  << QStringLiteral(
                                         "付款金额 3.50 超过单位“甲”尚未付清的应付账款 3.40，没有做任何更改");
    QTest::newRow("zero") << int(Direction::Receive) << QStringLiteral("0")
                          << QStringLiteral("收款金额必须是大于 0 的数字");
    QTest::newRow("negative") << int(Direction::Pay) << QStringLiteral("-1")
                              << QStringLiteral("付款金额必须是大于 0 的数字");
    QTest::newRow("not a number") << int(Direction::Receive) << QStringLiteral("十元")
                                  << QStringLiteral("收款金额必须是大于 0 的数字");
}

void TestCoreReceivables::overSettlingIsRefused()
{
    QFETCH(int, direction);
    QFETCH(QString, amount);
    QFETCH(QString, expected);
    Books b;
    b.income(QStringLiteral("2024-01-01"), QStringLiteral("甲"), QStringLiteral("10"), QStringLiteral("2"),
             QStringLiteral("8"));
    b.income(QStringLiteral("2024-01-02"), QStringLiteral("甲"), QStringLiteral("2"), QStringLiteral("0"),
             QStringLiteral("2"));
    b.expense(QStringLiteral("2024-01-01"), QStringLiteral("甲"), QStringLiteral("3.4"), QStringLiteral("0"),
              QStringLiteral("3.4"));
    // The dump is taken after the records are in and before the try, so any write the refusal left
    // behind would make the two differ.
    const QString before = Books::dump(SqliteStore::conn_qx_m, QStringLiteral("qx_ab"));
    QSignalSpy records(b.store.get(), &SqliteStore::recordsChanged);
    QCOMPARE(message([&] {
                 b.store->settle({currentBook(), QStringLiteral("甲"), Direction(direction), amount, kToday});
             }),
             expected);
    QCOMPARE(Books::dump(SqliteStore::conn_qx_m, QStringLiteral("qx_ab")), before);
    QVERIFY(Books::detailLines().isEmpty());
    QCOMPARE(records.size(), 0);
}

// Three records of 10 and a settle of 25 need three detail lines, 10, 10 and 5. The trigger
// refuses the third after two records were already updated on the other connection, so both files
// must end as they were before the settle.
void TestCoreReceivables::aSettleThatFailsHalfWayWritesNothing()
{
    Books b;
    for (int i = 1; i <= 3; ++i)
        b.income(QStringLiteral("2024-01-0%1").arg(i), QStringLiteral("甲"), QStringLiteral("10"), QStringLiteral("0"),
                 QStringLiteral("10"));
    // The third detail line cannot be filed: two records are already changed by then.
    sqlite::exec(handle(SqliteStore::conn_qx_u),
                 QStringLiteral("create trigger refuse before insert on qx_ua when (select count(*) from qx_ua) >= 2 "
                                "begin select raise(abort, '磁盘已满'); end"));
    const QString before = Books::dump(SqliteStore::conn_qx_m, QStringLiteral("qx_ab"));
    QSignalSpy records(b.store.get(), &SqliteStore::recordsChanged);
    QCOMPARE(
        message([&] {
            b.store->settle({currentBook(), QStringLiteral("甲"), Direction::Receive, QStringLiteral("25"), kToday});
        }),
        QStringLiteral("磁盘已满"));
    QCOMPARE(Books::dump(SqliteStore::conn_qx_m, QStringLiteral("qx_ab")), before);
    QVERIFY(Books::detailLines().isEmpty());
    QCOMPARE(records.size(), 0);
    // The connection is not left inside a transaction: the next settle is written.
    QVERIFY(sqlite3_get_autocommit(handle(SqliteStore::conn_qx_m)));
    sqlite::exec(handle(SqliteStore::conn_qx_u), QStringLiteral("drop trigger refuse"));
    b.store->settle({currentBook(), QStringLiteral("甲"), Direction::Receive, QStringLiteral("25"), kToday});
    // With the trigger dropped, the same settle goes through and writes all three lines.
    QCOMPARE(Books::detailLines().size(), 3);
}

void TestCoreReceivables::aSettleOnAFullDiskWritesNothing()
{
    // A 512 KiB file system, on which filling a few pages can leave a write without room.
    SmallFileSystem fs(512 * 1024);
    QUILLET_REQUIRE_MOUNTED(fs);
    Books b;
    // The store is closed before its files are copied away and removed. A new store is opened only
    // after the current folder and QUILLET_HOME point at the small file system.
    b.store.reset();
    // The data files move onto the small file system, the store opens them there.
    for (const char* file : {"zuq_qx_m.dll", "zuq_qx_f.dll", "zuq_qx_u.dll"}) {
        const QString name = QString::fromLatin1(file);
        QVERIFY(QFile::copy(b.folder.file(name), fs.path() + QLatin1Char('/') + name));
        QVERIFY(QFile::remove(b.folder.file(name)));
    }
    QVERIFY(QDir::setCurrent(fs.path()));
    qputenv("QUILLET_HOME", QFile::encodeName(fs.path()));
    b.store = std::make_unique<SqliteStore>();
    // Forty records of 10 on dates cycling through days 1 to 28 of January. Settling 400 clears
    // them all and needs forty detail lines.
    for (int i = 1; i <= 40; ++i)
        b.income(QStringLiteral("2024-01-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')), QStringLiteral("甲"),
                 QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("10"));
    const QString before = Books::dump(SqliteStore::conn_qx_m, QStringLiteral("qx_ab"));
    int refused = 0;
    // The settle is tried with 0, 1, 2 and then 3 pages of 4096 bytes filled. Each refusal must
    // leave the records and detail lines as before. The first success ends the loop, and at least
    // one try must have been refused.
    for (const int pages : {0, 1, 2, 3}) {
        fs.fill(qint64(pages) * 4096);
        const QString m = message([&] {
            b.store->settle({currentBook(), QStringLiteral("甲"), Direction::Receive, QStringLiteral("400"), kToday});
        });
        // The filler is released before the checks, so the reads and the next try start with the
        // space back.
        fs.release();
        if (m == QStringLiteral("(no error)"))
            break;
        ++refused;
        QCOMPARE(Books::dump(SqliteStore::conn_qx_m, QStringLiteral("qx_ab")), before);
        QVERIFY(Books::detailLines().isEmpty());
    }
    QVERIFY(refused > 0);
    // With room again the same settle is written whole.
    if (!Books::detailLines().isEmpty()) {
        // If the loop ended on a success, that settle was written whole; otherwise the same settle
        // is made again below with room.
        QCOMPARE(Books::detailLines().size(), 40);
        return;
    }
    b.store->settle({currentBook(), QStringLiteral("甲"), Direction::Receive, QStringLiteral("400"), kToday});
    QCOMPARE(Books::detailLines().size(), 40);
    // 400 is exactly the 40 × 10 open, so nothing stays in the ledger.
    QVERIFY(b.store->receivablesLedger(currentBook(), false, kToday).rows.isEmpty());
    // The store is closed and the current folder moved back to the temporary one before b and fs
    // are destroyed.
    b.store.reset();
    QDir::setCurrent(b.folder.path());
}

void TestCoreReceivables::periodReportByMonthAndYear()
{
    Books b;
    b.income(QStringLiteral("2024-01-15"), QStringLiteral("甲"), QStringLiteral("0.1"), QStringLiteral("0.1"),
             QStringLiteral("0"));
    b.income(QStringLiteral("2024-01-31"), QStringLiteral("乙"), QStringLiteral("0.2"), QStringLiteral("0"),
             QVariant());
    b.expense(QStringLiteral("2024-01-02"), QStringLiteral("丙"), QStringLiteral("1"), QStringLiteral("0.5"),
              QStringLiteral("0.5"));
    b.expense(QStringLiteral("2024-12-31"), QStringLiteral("丙"), QStringLiteral("3"), QStringLiteral("3"),
              QStringLiteral("0"));
    b.income(QStringLiteral("2023-07-01"), QStringLiteral("甲"), QStringLiteral("7"), QStringLiteral("7"),
             QStringLiteral("0"));
    b.income(QStringLiteral("2024-05-05"), QStringLiteral("甲"), QStringLiteral("100"), QStringLiteral("0"),
             QStringLiteral("100"), QStringLiteral("2"));

    const periodreport::Report y = b.store->periodReport(currentBook(), 2024);
    QCOMPARE(y.periods.size(), 12);
    const periodreport::Figures& jan = y.periods[0].figures;
    QCOMPARE(y.periods[0].number, 1);
    QCOMPARE(jan.income.toString(), QStringLiteral("0.3"));
    QCOMPARE(jan.received.toString(), QStringLiteral("0.1"));
    QCOMPARE(jan.expense.toString(), QStringLiteral("1"));
    QCOMPARE(jan.paid.toString(), QStringLiteral("0.5"));
    QCOMPARE(jan.net().toString(), QStringLiteral("-0.7"));
    QCOMPARE(y.periods[4].figures.income.toString(), QStringLiteral("0")); // the other book's May
    QCOMPARE(y.periods[11].figures.net().toString(), QStringLiteral("-3"));
    QCOMPARE(y.total.net().toString(), QStringLiteral("-3.7"));

    // With every book and no year, the periods are the years that have records, 2023 and 2024.
    // 2024's income is 0.3 + 100 = 100.3, and the net over both is 7 + 100.3 - 4 = 103.3.
    const periodreport::Report every = b.store->periodReport(Scope{true, {}}, std::nullopt);
    QCOMPARE(every.periods.size(), 2);
    QCOMPARE(every.periods[0].number, 2023);
    QCOMPARE(every.periods[0].figures.income.toString(), QStringLiteral("7"));
    QCOMPARE(every.periods[1].number, 2024);
    QCOMPARE(every.periods[1].figures.income.toString(), QStringLiteral("100.3"));
    QCOMPARE(every.total.net().toString(), QStringLiteral("103.3"));
    // Book 1 lists both years because it also holds the 2023 income.
    QCOMPARE(b.store->reportYears(currentBook()), (QVector<int>{2023, 2024}));
}

// Twelve counterparties, 单位01 to 单位12, carry i.5 each, odd ones as income and even ones as
// expense, with summaries 摘要12 down to 摘要1. Counterparties rank by income and expense added: 单位01
// reaches 1.5 + 20 = 21.5 and leads. 单位12 down to 单位04 follow by size, and 单位03 and 单位02 fall
// outside the ten.
void TestCoreReceivables::periodReportRanksTheTenLargest()
{
    Books b;
    for (int i = 1; i <= 12; ++i)
        b.add(i % 2 ? QStringLiteral("收入") : QStringLiteral("支出"), QStringLiteral("2024-02-01"),
              QStringLiteral("单位%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("%1.5").arg(i),
              QStringLiteral("0"), QStringLiteral("%1.5").arg(i), QStringLiteral("1"),
              QStringLiteral("摘要%1").arg(13 - i));
    // Income and expense of one counterparty add up: 单位01 becomes the largest.
    b.expense(QStringLiteral("2024-03-01"), QStringLiteral("单位01"), QStringLiteral("20"), QStringLiteral("20"),
              QStringLiteral("0"));
    const periodreport::Report r = b.store->periodReport(currentBook(), 2024);
    QCOMPARE(r.topCounterparties.size(), 10);
    QCOMPARE(r.topCounterparties[0].name, QStringLiteral("单位01"));
    QCOMPARE(r.topCounterparties[0].income.toString(), QStringLiteral("1.5"));
    QCOMPARE(r.topCounterparties[0].expense.toString(), QStringLiteral("20"));
    QCOMPARE(r.topCounterparties[1].name, QStringLiteral("单位12"));
    QCOMPARE(r.topCounterparties[9].name, QStringLiteral("单位04"));
    // Summaries rank the same way. The extra expense of 20 carries the default summary 货款 and
    // leads, followed by 摘要1, 单位12's 12.5.
    QCOMPARE(r.topSummaries.size(), 10);
    QCOMPARE(r.topSummaries[0].name, QStringLiteral("货款"));
    QCOMPARE(r.topSummaries[0].amount().toString(), QStringLiteral("20"));
    QCOMPARE(r.topSummaries[1].name, QStringLiteral("摘要1"));
}

// A record with the date text 2024/02/30 cannot be placed in any period. Both the year report and
// the report over all years refuse and name it rather than leave it out.
void TestCoreReceivables::periodReportNamesUnreadableRecords()
{
    Books b;
    b.income(QStringLiteral("2024-01-01"), QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("1"),
             QStringLiteral("0"));
    const QString bad = b.income(QStringLiteral("2024/02/30"), QStringLiteral("乙"), QStringLiteral("1"),
                                 QStringLiteral("1"), QStringLiteral("0"));
    const QString expected =
        QStringLiteral(
            "以下记录的金额或日期无法计算，请先在账本中修改：\n编号 %1 的记录（单位“乙”）：日期“2024/02/30”无效")
            .arg(bad);
    QCOMPARE(message([&] { b.store->periodReport(currentBook(), 2024); }), expected);
    QCOMPARE(message([&] { b.store->periodReport(currentBook(), std::nullopt); }), expected);
}

// The income of 3200 had 1200 received on entry, which counts in September. The 收款 of 2500 on 13
// December settles oldest first, 2000 on September's record and 500 on October's, so December
// shows 2500 received and October keeps 300 open. The expense had 100 paid in November and the
// last 500 paid in January 2027.
void TestCoreReceivables::settledMoneyCountsOnTheDayItMoved()
{
    Books b;
    // 1200 received when the record was entered, the rest through 收款 months later.
    const QString sept = b.income(QStringLiteral("2026-09-05"), QStringLiteral("甲"), QStringLiteral("3200"),
                                  QStringLiteral("1200"), QStringLiteral("2000"));
    const QString oct = b.income(QStringLiteral("2026-10-20"), QStringLiteral("甲"), QStringLiteral("800"),
                                 QStringLiteral("0"), QStringLiteral("800"));
    const QString nov = b.expense(QStringLiteral("2026-11-02"), QStringLiteral("乙"), QStringLiteral("600"),
                                  QStringLiteral("100"), QStringLiteral("500"));
    b.store->settle(
        {currentBook(), QStringLiteral("甲"), Direction::Receive, QStringLiteral("2500"), QDate(2026, 12, 13)});
    b.store->settle({currentBook(), QStringLiteral("乙"), Direction::Pay, QStringLiteral("500"), QDate(2027, 1, 4)});
    // A detail line of another kind is not money that moved.
    addDetail({.kind = "运费", .date = "2026-12-01", .summary = "运费", .remark = "", .amount = "99", .record = sept});
    QCOMPARE(Books::record(sept, QStringLiteral("b6, b7")),
             (QStringList{QStringLiteral("3200.00"), QStringLiteral("0.00")}));
    QCOMPARE(Books::record(oct, QStringLiteral("b6, b7")),
             (QStringList{QStringLiteral("500.00"), QStringLiteral("300.00")}));
    QCOMPARE(Books::record(nov, QStringLiteral("b9, b10")),
             (QStringList{QStringLiteral("600.00"), QStringLiteral("0.00")}));

    // Lists only the periods with some non-zero figure, as number: income received expense paid,
    // then the total line.
    const auto figures = [](const periodreport::Report& r) {
        QStringList out;
        for (const periodreport::Period& p : r.periods) {
            const periodreport::Figures& f = p.figures;
            if (!f.income.isZero() || !f.expense.isZero() || !f.received.isZero() || !f.paid.isZero())
                out << QStringLiteral("%1: %2 %3 %4 %5")
                           .arg(p.number)
                           .arg(f.income.toString(), f.received.toString(), f.expense.toString(), f.paid.toString());
        }
        out << QStringLiteral("total: %1 %2 %3 %4")
                   .arg(r.total.income.toString(), r.total.received.toString(), r.total.expense.toString(),
                        r.total.paid.toString());
        return out;
    };
    // 2026 totals: income 3200 + 800 = 4000, received 1200 + 2500 = 3700, expense 600 and paid
    // 100.
    QCOMPARE(figures(b.store->periodReport(currentBook(), 2026)),
             (QStringList{QStringLiteral("9: 3200 1200 0 0"), QStringLiteral("10: 800 0 0 0"),
                          QStringLiteral("11: 0 0 600 100"), QStringLiteral("12: 0 2500 0 0"),
                          QStringLiteral("total: 4000 3700 600 100")}));
    // The year of the 付款 has no record of its own, and still shows the money paid in it.
    QCOMPARE(figures(b.store->periodReport(currentBook(), 2027)),
             (QStringList{QStringLiteral("1: 0 0 0 500"), QStringLiteral("total: 0 0 0 500")}));
    // Over every year, the 2027 payment of 500 joins the 100, giving 600 paid in all.
    QCOMPARE(figures(b.store->periodReport(Scope{true, {}}, std::nullopt)),
             (QStringList{QStringLiteral("2026: 4000 3700 600 100"), QStringLiteral("2027: 0 0 0 500"),
                          QStringLiteral("total: 4000 3700 600 600")}));
    QCOMPARE(b.store->reportYears(currentBook()), (QVector<int>{2026, 2027}));
    // Another book's view sees neither the records nor their settle lines.
    QCOMPARE(b.store->reportYears(Scope{false, QStringLiteral("2")}), QVector<int>{});
    // Book 2 has no years, and its 2027 report is only a zero total line.
    QCOMPARE(figures(b.store->periodReport(Scope{false, QStringLiteral("2")}, 2027)),
             (QStringList{QStringLiteral("total: 0 0 0 0")}));
}

// Settles of 30 in April and 50 in June bring the record to 80 received, then its stored received
// amount is cut to 60. The settle lines count in date order up to that 60: April's 30 in full and
// only 30 of June's 50. March, when the record was entered with nothing received, shows 0.
void TestCoreReceivables::settleLinesBeyondTheRecordAndUnreadableOnes()
{
    Books b;
    const QString bid = b.income(QStringLiteral("2026-03-01"), QStringLiteral("甲"), QStringLiteral("100"),
                                 QStringLiteral("0"), QStringLiteral("100"));
    b.store->settle({currentBook(), QStringLiteral("甲"), Direction::Receive, QStringLiteral("30"), QDate(2026, 4, 1)});
    b.store->settle({currentBook(), QStringLiteral("甲"), Direction::Receive, QStringLiteral("50"), QDate(2026, 6, 1)});
    // The record was later set to 60 received by another program: 60 counts, the earliest first.
    sqlite::exec(handle(SqliteStore::conn_qx_m), QStringLiteral("update qx_ab set b6 = '60', b7 = '40' where bid = ?"),
                 {bid});
    const periodreport::Report r = b.store->periodReport(currentBook(), 2026);
    QCOMPARE(r.periods[2].figures.received.toString(), QStringLiteral("0"));
    QCOMPARE(r.periods[3].figures.received.toString(), QStringLiteral("30"));
    QCOMPARE(r.periods[5].figures.received.toString(), QStringLiteral("30"));
    QCOMPARE(r.total.received.toString(), QStringLiteral("60"));

    // A settle line whose date was made unreadable is named, never counted on some other day.
    sqlite::exec(handle(SqliteStore::conn_qx_u),
                 QStringLiteral("update qx_ua set ua2 = '2026/6/1' where ua5 = '50.00'"));
    // The 50.00 line now carries the date 2026/6/1, and the report refuses, naming the record the
    // line belongs to.
    QCOMPARE(message([&] { b.store->periodReport(currentBook(), 2026); }),
             QStringLiteral(
                 "以下记录的金额或日期无法计算，请先在账本中修改：\n编号 %1 的记录（单位“甲”）：收款明细的日期“2026/"
                 "6/1”无效")
                 .arg(bid));
}

// The private mounts are entered before QCoreApplication is made, as its inline comment requires.
// The one test object then runs with the command-line arguments.
int main(int argc, char** argv)
{
    smallfs::enterPrivateMounts(); // while the process still has one thread
    QCoreApplication app(argc, argv);
    TestCoreReceivables tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_core_receivables.moc"
