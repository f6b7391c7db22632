/*
 * Checks the SQLite store's writes, searches and reads of records and pick items by reading its
 * tables back through StoreFixture's helpers. A record is one qx_ab row on conn_qx_m: b1–b4 hold
 * category, date, summary and counterparty, b5–b7 the income amounts, b8–b10 the expense amounts
 * and b14 the book. Summary and counterparty pick items live in tables a1 and a2 on conn_qx_f,
 * ordered by zid. Each test starts from a fresh StoreFixture, and the free addRecord seeds rows
 * directly, including values the store's rules would not write. Store writes return a WriteResult
 * whose error text is empty on success.
 */
#include "storefixture.h"

#include "quillet/core/errors.h"
#include "quillet/core/recordrules.h"

#include <QSignalSpy>

using Conn = SqliteStore;
using Texts = RecordDraft;

namespace {

// Returns one record's stored columns joined by '/', with NULL shown as N, or an empty string when
// no row has that bid.
QString recordRow(const QString& bid)
{
    return StoreFixture::rows(
        Conn::conn_qx_m,
        QStringLiteral("select b1 || '/' || b2 || '/' || b3 || '/' || b4 || '/' || ifnull(b5, 'N') "
                       "|| '/' || ifnull(b6, 'N') || '/' || ifnull(b7, 'N') || '/' || ifnull(b8, 'N') "
                       "|| '/' || ifnull(b9, 'N') || '/' || ifnull(b10, 'N') || '/' || b14 "
                       "from qx_ab where bid = ?"),
        {bid});
}

// Returns a pick table's z1 texts in zid order, joined by '|' as StoreFixture::rows joins rows;
// the table name is pasted into the SQL, so only fixed names are passed.
QString pickItems(const char* table)
{
    return StoreFixture::rows(Conn::conn_qx_f,
                              QStringLiteral("select z1 from %1 order by zid").arg(QLatin1String(table)));
}

// Record ids of the ledger in the order shown.
QStringList shownBids(const RecordListModel* list)
{
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r)
        out << list->idAt(r);
    return out;
}

} // namespace

class TestRecordStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addFilesTheRecordAndBothPickItems_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("stored");
        // An income fills only b5–b7 and an expense only b8–b10, leaving the other three NULL;
        // amounts are kept as typed ("60", not "60.00") and book 7 lands in b14. The first record
        // in an empty store gets bid 1.
        QTest::newRow("income") << "收入"
                                << "收入/2013-07-26/工资/公司/100.00/60/40.00/N/N/N/7";
        QTest::newRow("expense") << "支出"
                                 << "支出/2013-07-26/工资/公司/N/N/N/100.00/60/40.00/7";
    }
    void addFilesTheRecordAndBothPickItems()
    {
        QFETCH(QString, category);
        QFETCH(QString, stored);
        StoreFixture s;
        // Spied before the write, so each count covers this one add only.
        QSignalSpy records(s.store.get(), &SqliteStore::recordsChanged);
        QSignalSpy picks(s.store.get(), &SqliteStore::pickListsChanged);
        QVERIFY(s.store->addRecord(QStringLiteral("7"),
                                   Texts{category, QStringLiteral("2013-07-26"), QStringLiteral("工资"),
                                         QStringLiteral("公司"), QStringLiteral("100.00"), QStringLiteral("60"),
                                         QStringLiteral("40.00")}));
        QCOMPARE(recordRow(QStringLiteral("1")), stored);
        QCOMPARE(pickItems("a1"), QStringLiteral("工资"));
        QCOMPARE(pickItems("a2"), QStringLiteral("公司"));
        // The store's own summary model shows the new item too, not only the table.
        QCOMPARE(s.store->pickItems(PickList::Summaries)->textAt(0), QStringLiteral("工资"));
        QCOMPARE(records.count(), 1);
        QCOMPARE(picks.count(), 1);
    }

    void aFailureHalfWayWritesNothing_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("add") << false;
        QTest::newRow("update") << true;
    }
    // The add row starts from an empty store; the update row first stores a clean record, whose
    // pick items 甲 and 乙 are then already in a1 and a2.
    void aFailureHalfWayWritesNothing()
    {
        QFETCH(bool, edit);
        StoreFixture s;
        const Texts first{QStringLiteral("收入"), QStringLiteral("2013-01-01"), QStringLiteral("甲"),
                          QStringLiteral("乙"),   QStringLiteral("1"),          QStringLiteral("1"),
                          QStringLiteral("0")};
        if (edit)
            QVERIFY(s.store->addRecord(QStringLiteral("1"), first));
        const QString before = recordRow(QStringLiteral("1"));
        // The record and the summary item are written; the counterparty item, last, fails.
        StoreFixture::exec(Conn::conn_qx_f, QStringLiteral("create trigger no_item before insert on a2 "
                                                           "begin select raise(abort, 'refused'); end"));
        // Spied after the setup add, so it counts only the failing write.
        QSignalSpy records(s.store.get(), &SqliteStore::recordsChanged);
        const Texts changed{QStringLiteral("收入"), QStringLiteral("2013-02-02"), QStringLiteral("丙"),
                            QStringLiteral("丁"),   QStringLiteral("5"),          QStringLiteral("5"),
                            QStringLiteral("0")};
        if (edit)
            QVERIFY(!s.store->updateRecord(QStringLiteral("1"), changed));
        else
            QVERIFY(!s.store->addRecord(QStringLiteral("1"), changed));
        // The record row and the summary item written before the failing insert into a2 are both
        // undone: a1 keeps only 甲, or nothing for the add row.
        QCOMPARE(recordRow(QStringLiteral("1")), before);
        QCOMPARE(pickItems("a1"), edit ? QStringLiteral("甲") : QString());
        // A write that is rolled back emits no signal.
        QCOMPARE(records.count(), 0);
        // Repaired, the same save simply works.
        StoreFixture::exec(Conn::conn_qx_f, QStringLiteral("drop trigger no_item"));
        // Both rows now add a new record with the changed texts; for the update row 丁 joins the 乙
        // left by the first record.
        QVERIFY(s.store->addRecord(QStringLiteral("1"), changed));
        QCOMPARE(pickItems("a2"), edit ? QStringLiteral("乙|丁") : QStringLiteral("丁"));
    }

    void updateTouchesOnlyTheCategorysColumns()
    {
        StoreFixture s;
        // The seed is an expense record whose income columns hold x5, x6 and x7, texts the store
        // would not write itself, so any change to them would show.
        addRecord({.book = "3",
                   .category = "支出",
                   .date = "2013-01-01",
                   .summary = "a",
                   .counterparty = "b",
                   .incomeTotal = "x5",
                   .received = "x6",
                   .receivable = "x7",
                   .expenseTotal = "8",
                   .paid = "9",
                   .payable = "10"});
        QVERIFY(s.store->updateRecord(QStringLiteral("1"),
                                      Texts{QStringLiteral("支出"), QStringLiteral("2014-05-06"), QStringLiteral("摘"),
                                            QStringLiteral("单"), QStringLiteral("20"), QStringLiteral("5"),
                                            QStringLiteral("15.00")}));
        // Only the date, summary, counterparty and the three expense columns change; the income
        // columns and book 3 stay, and 15.00 is stored as typed.
        QCOMPARE(recordRow(QStringLiteral("1")), QStringLiteral("支出/2014-05-06/摘/单/x5/x6/x7/20/5/15.00/3"));
    }

    // Each row edits a record stored with total 4800, settled 2350.55 and outstanding 2449.45.
    void anEditCannotLeaveLessThanNothingOpen_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("settled");
        QTest::addColumn<QString>("refusal"); // empty: written
        QTest::newRow("income raised") << "收入"
                                       << "4900"
                                       << "2350.55" << QString();
        // A total equal to the settled amount is allowed; only a total below it is refused.
        QTest::newRow("income down to what was received") << "收入"
                                                          << "2350.55"
                                                          << "2350.55" << QString();
        // The refusal names the record id and shows both amounts with thousands separators and two
        // decimals, 2000 as 2,000.00.
        QTest::newRow("income below what was received")
            << "收入"
            << "2000"
            << "2350.55"
            << "编号 1 的收入记录：收入总额 2,000.00 小于已收金额 2,350.55，总额不能少于已经收到的金额。没有做任何更改";
        // One cent too much settled, 4800.01 against 4800, is enough to refuse.
        QTest::newRow("expense paid above its total")
            << "支出"
            << "4800"
            << "4800.01"
            << "编号 1 的支出记录：支出总额 4,800.00 小于已付金额 4,800.01，总额不能少于已经付出的金额。没有做任何更改";
    }
    void anEditCannotLeaveLessThanNothingOpen()
    {
        QFETCH(QString, category);
        QFETCH(QString, total);
        QFETCH(QString, settled);
        QFETCH(QString, refusal);
        StoreFixture s;
        addRecord("1", category, "2026-09-05", "货款", "甲", {"4800", "2350.55", "2449.45"});
        const QString before = recordRow(QStringLiteral("1"));
        // Outstanding is "0" in every row, yet 4900 with 2350.55 settled is accepted, so the edit
        // is not checked against total minus settled.
        const WriteResult result = s.store->updateRecord(
            QStringLiteral("1"), Texts{category, QStringLiteral("2026-09-05"), QStringLiteral("货款"),
                                       QStringLiteral("甲"), total, settled, QStringLiteral("0")});
        QCOMPARE(result.error(), refusal);
        if (!refusal.isEmpty()) {
            QCOMPARE(recordRow(QStringLiteral("1")), before);
            // a1 stays empty: seeding adds no pick items and the refused edit added none.
            QCOMPARE(pickItems("a1"), QString());
        } else {
            // On success the total and settled amounts sit next to each other, in b5/b6 or b8/b9,
            // as typed.
            QVERIFY(recordRow(QStringLiteral("1")).contains(total + QLatin1Char('/') + settled));
        }
    }

    // One table for the rules every writer of a record follows: the entry dialogs show these
    // messages, and the store refuses with them and writes nothing.
    void aDraftIsRefusedWithItsProblem_data()
    {
        // category, summary, counterparty, total, settled, outstanding
        QTest::addColumn<QStringList>("draft");
        QTest::addColumn<QString>("refusal"); // empty: stored
        // Shared by the three cases with a required field left empty.
        const QString required = QStringLiteral("红色*号项必须填写");
        // 160 characters is the longest text allowed, and 161 the first refused.
        const QString long160(160, QChar(0x5de5));
        const QString long161(161, QChar(0x5de5));
        // The cases fix the order of checks: a missing summary is reported though the total "x" is
        // invalid, an empty income settled amount before the invalid total "-", and the invalid
        // total "-" before the invalid outstanding "."; outstanding alone may be empty.
        const struct {
            const char* name;
            QStringList draft;
            QString refusal;
        } cases[] = {
            {"fit", {"收入", "工资", "公司", "100", "60", "40"}, {}},
            {"outstanding may be empty", {"支出", "房租", "房东", "80", "80", ""}, {}},
            {"texts of 160", {"收入", long160, long160, "1", "1", "0"}, {}},
            {"unknown category", {"转账", "工资", "公司", "1", "1", "0"}, "未知的收支类别\"转账\""},
            {"no summary", {"收入", "", "公司", "x", "", ""}, required},
            {"no counterparty", {"支出", "工资", "", "1", "1", "0"}, required},
            {"no total", {"收入", "工资", "公司", "", "", "0"}, required},
            {"income settled empty", {"收入", "工资", "公司", "-", "", "0"}, "已收金额不能为空"},
            {"expense settled empty", {"支出", "工资", "公司", "1", "", "0"}, "已付金额不能为空"},
            {"half-typed total", {"收入", "工资", "公司", "-", "1", "."}, "\"-\" 不是有效的金额"},
            {"half-typed settled", {"支出", "工资", "公司", "1", ".", "0"}, "\".\" 不是有效的金额"},
            {"half-typed outstanding", {"支出", "工资", "公司", "1", "1", "1.2.3"}, "\"1.2.3\" 不是有效的金额"},
            {"summary too long", {"收入", long161, "公司", "1", "1", "0"}, "摘要超过160个字"},
            {"counterparty too long", {"支出", "工资", long161, "1", "1", "0"}, "单位名称超过160个字"},
        };
        for (const auto& c : cases)
            QTest::newRow(c.name) << c.draft << c.refusal;
    }
    void aDraftIsRefusedWithItsProblem()
    {
        QFETCH(QStringList, draft);
        QFETCH(QString, refusal);
        const Texts texts{draft[0], QStringLiteral("2026-09-05"), draft[1], draft[2], draft[3], draft[4], draft[5]};
        // The rule check alone returns the same message the store refuses with, or no value when
        // the draft fits.
        QCOMPARE(recordrules::validate(texts).value_or(QString()), refusal);

        StoreFixture s;
        QCOMPARE(s.store->addRecord(QStringLiteral("1"), texts).error(), refusal);
        // A refused add leaves neither a record row nor a summary pick item; an accepted one
        // leaves both.
        QCOMPARE(recordRow(QStringLiteral("1")).isEmpty(), !refusal.isEmpty());
        QCOMPARE(pickItems("a1").isEmpty(), !refusal.isEmpty());

        // Record 9 is seeded directly so the same draft also goes through updateRecord; a refused
        // update must leave it as it was.
        addRecord({.id = 9,
                   .book = "1",
                   .category = "收入",
                   .date = "2013-01-01",
                   .summary = "a",
                   .counterparty = "b",
                   .incomeTotal = "5",
                   .received = "5",
                   .receivable = "0"});
        const QString before = recordRow(QStringLiteral("9"));
        QCOMPARE(s.store->updateRecord(QStringLiteral("9"), texts).error(), refusal);
        if (!refusal.isEmpty())
            QCOMPARE(recordRow(QStringLiteral("9")), before);
    }

    void deleteRemovesOneRecord()
    {
        StoreFixture s;
        // Seeds bids 1, 2 and 3 in one book.
        for (int i = 0; i < 3; ++i)
            addRecord({.book = "1", .category = "收入"});
        QSignalSpy records(s.store.get(), &SqliteStore::recordsChanged);
        // Only bid 2 goes, and a single recordsChanged signal is emitted.
        QVERIFY(s.store->deleteRecord(QStringLiteral("2")));
        QCOMPARE(StoreFixture::rows(Conn::conn_qx_m, QStringLiteral("select bid from qx_ab order by bid")),
                 QStringLiteral("1|3"));
        QCOMPARE(records.count(), 1);
    }

    void searchMatchesEveryTextLiterally_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("counterparty");
        QTest::addColumn<QStringList>("bids");
        // Results come newest first, by descending bid; with no text given the whole book is
        // listed.
        QTest::newRow("nothing given: the whole book") << ""
                                                       << ""
                                                       << ""
                                                       << "" << QStringList{"6", "5", "4", "3", "2", "1"};
        QTest::newRow("a quote") << ""
                                 << ""
                                 << "O'Brien"
                                 << "" << QStringList{"1"};
        // As a LIKE pattern % would match every row; only the row containing a literal % comes
        // back.
        QTest::newRow("percent is a character") << ""
                                                << ""
                                                << "%"
                                                << "" << QStringList{"2"};
        // As a pattern, _ would also match aXb (bid 4); only bid 3, with a real underscore,
        // matches.
        QTest::newRow("underscore is a character") << ""
                                                   << ""
                                                   << "a_b"
                                                   << "" << QStringList{"3"};
        // Latin letters match without regard to case.
        QTest::newRow("latin without case") << ""
                                            << ""
                                            << "o'brien"
                                            << "" << QStringList{"1"};
        // 公司 matches inside 某公司 and at the start of 公司甲.
        QTest::newRow("chinese substring") << ""
                                           << ""
                                           << ""
                                           << "公司" << QStringList{"5", "4"};
        QTest::newRow("category") << "支出"
                                  << ""
                                  << ""
                                  << "" << QStringList{"6", "4"};
        // A date text matches part of the date: "2013-07-" picks the two July 2013 records.
        QTest::newRow("year and month") << ""
                                        << "2013-07-"
                                        << ""
                                        << "" << QStringList{"5", "1"};
        QTest::newRow("year only") << ""
                                   << "2012"
                                   << ""
                                   << "" << QStringList{"6"};
        // Given texts are combined and every one must match: of bids 1 and 5 in July 2013, only 5
        // also has 公司.
        QTest::newRow("all together") << "收入"
                                      << "2013-07-"
                                      << ""
                                      << "公司" << QStringList{"5"};
        QTest::newRow("no match") << ""
                                  << ""
                                  << "不存在"
                                  << "" << QStringList{};
    }
    void searchMatchesEveryTextLiterally()
    {
        QFETCH(QString, category);
        QFETCH(QString, date);
        QFETCH(QString, summary);
        QFETCH(QString, counterparty);
        QFETCH(QStringList, bids);
        StoreFixture s;
        // Seeded into an empty store, these rows get bids 1 to 6 in order.
        const char* rows[][4] = {{"收入", "2013-07-01", "O'Brien", "x"}, {"收入", "2013-08-01", "100%", "y"},
                                 {"收入", "2013-08-02", "a_b", "z"},     {"支出", "2013-06-01", "aXb", "某公司"},
                                 {"收入", "2013-07-15", "ab", "公司甲"}, {"支出", "2012-07-01", "a", "q"}};
        for (const auto& r : rows)
            addRecord({.book = "1",
                       .category = QString::fromUtf8(r[0]),
                       .date = QString::fromUtf8(r[1]),
                       .summary = QString::fromUtf8(r[2]),
                       .counterparty = QString::fromUtf8(r[3])});
        // A record of book 11 matches every text, but belongs to another book.
        addRecord({.book = "11",
                   .category = "收入",
                   .date = "2013-07-01",
                   .summary = "O'Brien%a_b公司",
                   .counterparty = "公司"});
        // RecordSearch fields in order: category, date, summary, counterparty. Book 11 is still
        // left out, so the book id is compared whole, not by its start.
        s.store->searchRecords(QStringLiteral("1"), {category, date, summary, counterparty});
        QCOMPARE(shownBids(s.store->ledger()), bids);
    }

    void pickListItemsAreAddedEditedAndDeleted()
    {
        StoreFixture s;
        QSignalSpy picks(s.store.get(), &SqliteStore::pickListsChanged);
        // Summaries get keys 1 and 2 in a1; the counterparty goes to a2 separately.
        QVERIFY(s.store->addPickItem(PickList::Summaries, QStringLiteral("房租")).ok());
        QVERIFY(s.store->addPickItem(PickList::Summaries, QStringLiteral("工资")).ok());
        QVERIFY(s.store->addPickItem(PickList::Counterparties, QStringLiteral("公司")).ok());
        PickItemList* q = s.store->pickItems(PickList::Summaries);
        // Spied after the adds, so they count only the edit and the delete.
        QSignalSpy resets(q, &QAbstractItemModel::modelReset);
        QSignalSpy removed(q, &QAbstractItemModel::rowsRemoved);
        // Newest first.
        QCOMPARE(q->textAt(0), QStringLiteral("工资"));
        QCOMPARE(q->keyAt(0), QStringLiteral("2"));
        // Key 1, the older item, sits in row 1 below the newest.
        QCOMPARE(q->rowOfKey(QStringLiteral("1")), 1);
        QVERIFY(s.store->editPickItem(PickList::Summaries, QStringLiteral("1"), QStringLiteral("房租费")).ok());
        QCOMPARE(pickItems("a1"), QStringLiteral("房租费|工资"));
        QCOMPARE(q->textAt(1), QStringLiteral("房租费")); // in place, without reading the list again
        QVERIFY(s.store->deletePickItem(PickList::Summaries, QStringLiteral("2")).ok());
        QCOMPARE(pickItems("a1"), QStringLiteral("房租费"));
        // Deleting removes the one row through rowsRemoved, with no model reset.
        QCOMPARE(q->rowCount(), 1);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(s.store->pickTexts(PickList::Summaries), QStringList{QStringLiteral("房租费")});
        // fz are the pinyin initials of 房租, and typing them completes to 房租费.
        QCOMPARE(s.store->completePick(PickList::Summaries, QStringLiteral("fz"), 5),
                 QStringList{QStringLiteral("房租费")});
        QCOMPARE(pickItems("a2"), QStringLiteral("公司"));
        // Five writes, three adds, one edit and one delete, each emit pickListsChanged once.
        QCOMPARE(picks.count(), 5);
    }

    // What the windows read: a record written comes back as the same values, under the id the
    // write gave, the signal names its book and id, and the book's totals count it exactly.
    void aWrittenRecordReadsBackAsValues()
    {
        StoreFixture s;
        QSignalSpy records(s.store.get(), &SqliteStore::recordsChanged);
        const Texts income{QStringLiteral("收入"),   QStringLiteral("2026-12-01"), QStringLiteral("货款"),
                           QStringLiteral("甲公司"), QStringLiteral("100.10"),     QStringLiteral("60"),
                           QStringLiteral("40.10")};
        const Texts expense{QStringLiteral("支出"), QStringLiteral("2026-12-02"), QStringLiteral("房租"),
                            QStringLiteral("房东"), QStringLiteral("0.2"),        QStringLiteral("0.1"),
                            QStringLiteral("0.1")};
        const WriteResult first = s.store->addRecord(QStringLiteral("7"), income);
        const WriteResult second = s.store->addRecord(QStringLiteral("7"), expense);
        QVERIFY(s.store->addRecord(QStringLiteral("8"), income));
        QVERIFY(first && second);
        // Two adds give two distinct ids.
        QVERIFY(first.id() != second.id());
        QCOMPARE(records.count(), 3);
        // The second signal carries the book id first and a list holding the written record's id
        // second.
        QCOMPARE(records.at(1).at(0).toString(), QStringLiteral("7"));
        QCOMPARE(records.at(1).at(1).toStringList(), QStringList{second.id()});

        const std::optional<Record> read = s.store->record(second.id());
        QVERIFY(read);
        QCOMPARE(read->bookId, QStringLiteral("7"));
        QVERIFY(!read->isIncome());
        // An expense record's income columns read back as empty.
        QCOMPARE(read->incomeTotal, QString());
        QCOMPARE(read->payable, QStringLiteral("0.1"));
        // draft() turns the record back into the exact texts written.
        const RecordDraft back = read->draft();
        QCOMPARE(QStringList({back.category, back.date, back.summary, back.counterparty, back.total, back.settled,
                              back.outstanding}),
                 QStringList({expense.category, expense.date, expense.summary, expense.counterparty, expense.total,
                              expense.settled, expense.outstanding}));
        // An unknown id gives no record.
        QVERIFY(!s.store->record(QStringLiteral("999")));

        const BookTotals t = s.store->bookTotals(QStringLiteral("7"));
        // Amounts are summed for book 7 only, leaving out the record in book 8, and come back
        // without trailing zeros: 100.10 as 100.1.
        QCOMPARE(QStringList({t.incomeTotal, t.received, t.receivable, t.expenseTotal, t.paid, t.payable}),
                 QStringList({"100.1", "60", "40.1", "0.2", "0.1", "0.1"}));
        // A book with no records gives an empty total rather than "0".
        QCOMPARE(s.store->bookTotals(QStringLiteral("9")).incomeTotal, QString());

        // A refused edit says why and writes nothing.
        Texts tooMuch = income;
        // Settled 200 exceeds the total 100.10, so the edit must be refused.
        tooMuch.settled = QStringLiteral("200");
        const WriteResult refused = s.store->updateRecord(first.id(), tooMuch);
        QVERIFY(!refused);
        QVERIFY(refused.error().contains(QStringLiteral("总额不能少于")));
        // The stored received amount is still 60.
        QCOMPARE(s.store->record(first.id())->received, QStringLiteral("60"));
    }
};

QTEST_GUILESS_MAIN(TestRecordStore)
#include "tst_recordstore.moc"
