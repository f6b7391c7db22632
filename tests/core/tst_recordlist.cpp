// The store's list of records as the ledger shows it: sorting, the arrows of its titles, what a
// write or a search does to the rows, and the rows handed to printing and export.
#include "storefixture.h"

#include <QPersistentModelIndex>

#include <algorithm>

#include <string>

namespace {

// Book every test here writes and lists unless a record is meant to stay out of the list.
const QString kBook = QStringLiteral("1");

// Adds an income record dated 2013-07-01 with counterparty 公司, received equal to the total and
// nothing outstanding, and returns its id; a refused draft ends the whole test process through
// qFatal instead of failing one check.
QString addIncome(StoreFixture& s, const QString& summary, const QString& total, const QString& book = kBook)
{
    const WriteResult r =
        s.store->addRecord(book, RecordDraft{kIncomeCategory, QStringLiteral("2013-07-01"), summary,
                                             QStringLiteral("公司"), total, total, QStringLiteral("0")});
    if (!r)
        qFatal("%s", qPrintable(r.error()));
    return r.id();
}

// Collects one field's text for every row, in the order the list shows them.
QStringList column(const RecordListModel* list, RecordField field)
{
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r)
        out << list->text(r, field);
    return out;
}

// Reads each column's display title, arrow included, so the checks see exactly what the header
// shows.
QStringList titles(const RecordListModel* list)
{
    QStringList out;
    for (int c = 0; c < list->columnCount(); ++c)
        out << list->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

// Paired with kTitles by position: the arrow check finds its column through kShown, so both must
// keep the same order.
const QVector<RecordField> kShown = {RecordField::Id, RecordField::Summary, RecordField::IncomeTotal};
const QStringList kTitles = {QStringLiteral("编号"), QStringLiteral("摘要"), QStringLiteral("收入总额")};

} // namespace

class TestRecordList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Texts sort by pinyin with Latin letters first whatever their case; amounts by value, not as
    // texts ("100" after "20"); one arrow, on the sorted column only, gone when listed again.
    void sortsByFieldWithOneArrow_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("ascending");
        // Ignoring case, "abc" comes before "ABD", and all three Latin texts precede the Chinese
        // ones, which follow pinyin: 阿 (a), 北 (bei), 中 (zhong).
        QTest::newRow("summary in Chinese order")
            << int(RecordField::Summary) << QStringList{"北京", "Zed", "阿里", "ABD", "中国", "abc"}
            << QStringList{"abc", "ABD", "Zed", "阿里", "北京", "中国"};
        // As texts "100" and "1000.00" would sort before "20"; by value the order is -3 < 0.05 <
        // 9.5 < 20 < 100 < 1000.00.
        QTest::newRow("amounts by value")
            << int(RecordField::IncomeTotal) << QStringList{"100", "9.5", "1000.00", "-3", "20", "0.05"}
            << QStringList{"-3", "0.05", "9.5", "20", "100", "1000.00"};
    }
    void sortsByFieldWithOneArrow()
    {
        QFETCH(int, field);
        QFETCH(QStringList, added);
        QFETCH(QStringList, ascending);
        StoreFixture s;
        // Summary rows all get total "1", so only the amount rows differ in total.
        for (const QString& text : added)
            addIncome(s, text, field == int(RecordField::IncomeTotal) ? text : QStringLiteral("1"));
        // The amounts are their summaries too: a sort of the amounts as texts would show.
        RecordListModel* list = s.store->ledger();
        list->setColumns(kShown, kTitles);
        s.store->listRecords(kBook);
        QCOMPARE(list->rowCount(), added.size());
        // Position of the sorted field among the shown columns: 1 for Summary, 2 for IncomeTotal.
        const int col = int(kShown.indexOf(RecordField(field)));

        list->sortByField(RecordField(field), Qt::AscendingOrder);
        QCOMPARE(column(list, RecordField(field)), ascending);
        QStringList want = kTitles;
        want[col] += QStringLiteral(" ∧");
        QCOMPARE(titles(list), want);

        list->sortByField(RecordField(field), Qt::DescendingOrder);
        // The exact reverse is expected because no two added texts are equal, so the descending
        // order has no ties.
        QStringList descending(ascending.crbegin(), ascending.crend());
        QCOMPARE(column(list, RecordField(field)), descending);
        want[col] = kTitles[col] + QStringLiteral(" ∨");
        QCOMPARE(titles(list), want);

        // Listing again drops both the arrow and the sort; rows come back newest first, the
        // reverse of the order added.
        s.store->listRecords(kBook);
        QCOMPARE(titles(list), kTitles);
        QStringList newestFirst = added;
        std::reverse(newestFirst.begin(), newestFirst.end());
        QCOMPARE(column(list, RecordField(field)), newestFirst);
    }

    // A view's current record stays its current record through a sort.
    void aSortKeepsTheViewsRecord()
    {
        StoreFixture s;
        const QString a = addIncome(s, QStringLiteral("乙"), QStringLiteral("3"));
        addIncome(s, QStringLiteral("甲"), QStringLiteral("2"));
        addIncome(s, QStringLiteral("丙"), QStringLiteral("1"));
        RecordListModel* list = s.store->ledger();
        list->setColumns(kShown, kTitles);
        s.store->listRecords(kBook);
        // a was added first, so the newest-first listing puts it last, at row 2; column 1 is the
        // summary.
        const QPersistentModelIndex current = list->index(list->rowOf(a), 1);
        QCOMPARE(current.row(), 2);
        // 乙 already sorts last among 丙 甲 乙, so the row stays 2 and only the next sort moves it.
        list->sortByField(RecordField::Summary, Qt::AscendingOrder); // 丙 甲 乙
        QCOMPARE(current.row(), 2);
        list->sortByField(RecordField::IncomeTotal, Qt::DescendingOrder); // 3 2 1
        // The persistent index follows a to the top only if the sort moves Qt's persistent indexes
        // along with the rows.
        QCOMPARE(current.row(), 0);
        QCOMPARE(list->idAt(current.row()), a);
        QCOMPARE(current.column(), 1);
    }

    // A write of the listed book is listed at once: a deleted record leaves, an edit shows, a new
    // record comes on top; a search stays a search.
    void writesShowInTheList()
    {
        StoreFixture s;
        const QString a = addIncome(s, QStringLiteral("工资"), QStringLiteral("100"));
        const QString b = addIncome(s, QStringLiteral("房租"), QStringLiteral("50"));
        const QString c = addIncome(s, QStringLiteral("工资补发"), QStringLiteral("7"));
        // Matches the later summary search but sits in book 2, so it must never be listed.
        addIncome(s, QStringLiteral("工资"), QStringLiteral("1"), QStringLiteral("2")); // another book
        RecordListModel* list = s.store->ledger();
        list->setColumns(kShown, kTitles);
        s.store->listRecords(kBook);
        QCOMPARE(column(list, RecordField::Id), (QStringList{c, b, a}));

        QVERIFY(s.store->deleteRecord(b));
        QCOMPARE(column(list, RecordField::Id), (QStringList{c, a}));
        // An id no longer listed gives -1, and a moves up from row 2 to row 1.
        QCOMPARE(list->rowOf(b), -1);
        QCOMPARE(list->rowOf(a), 1);

        // The third search field is the summary; 工资 matches both 工资 and 工资补发, so matching is by
        // part of the text.
        s.store->searchRecords(kBook, RecordSearch{{}, {}, QStringLiteral("工资"), {}});
        QCOMPARE(column(list, RecordField::Id), (QStringList{c, a}));
        s.store->searchRecords(kBook, RecordSearch{{}, {}, QStringLiteral("补发"), {}});
        QCOMPARE(column(list, RecordField::Id), (QStringList{c}));
        // c is edited while only the 补发 search is shown, so the row has to change in place.
        QVERIFY(s.store->updateRecord(c, RecordDraft{kIncomeCategory, QStringLiteral("2013-08-01"),
                                                     QStringLiteral("工资补发"), QStringLiteral("公司"),
                                                     QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("0")}));
        const Record edited = list->recordAt(0);
        QCOMPARE((QStringList{edited.id, edited.bookId, edited.date, edited.incomeTotal}),
                 (QStringList{c, kBook, QStringLiteral("2013-08-01"), QStringLiteral("8")}));
        // A row past the end yields a record with an empty id: the edit kept the one-row search
        // result rather than listing the book again.
        QVERIFY(list->recordAt(1).id.isEmpty());

        s.store->listRecords(kBook);
        // Added after the book is listed in full, d goes on top of the rows already shown.
        const QString d = addIncome(s, QStringLiteral("奖金"), QStringLiteral("3"));
        QCOMPARE(column(list, RecordField::Id), (QStringList{d, c, a}));
    }

    // Printing and export read the rows in the order shown, with the texts as stored; a visitor
    // that stops ends the walk.
    void forEachRowFollowsTheOrderShown()
    {
        StoreFixture s;
        addIncome(s, QStringLiteral("b"), QStringLiteral("20"));
        addIncome(s, QStringLiteral("a"), QStringLiteral("100.5"));
        addIncome(s, QStringLiteral("c"), QStringLiteral("3"));
        RecordListModel* list = s.store->ledger();
        list->setColumns(kShown, kTitles);
        s.store->listRecords(kBook);
        // Ascending by amount orders the rows 3, 20, 100.5, that is c, b, a.
        list->sortByField(RecordField::IncomeTotal, Qt::AscendingOrder);
        QStringList seen;
        // Cells come in the order of the fields asked; Category is not a shown column yet is still
        // served, and amounts arrive as stored ("100.5", not reformatted). A walk that finishes
        // returns true.
        QVERIFY(
            list->forEachRowUtf8({RecordField::Summary, RecordField::IncomeTotal, RecordField::Category},
                                 [&](int row, const std::string_view* cells) {
                                     seen << QStringLiteral("%1:%2/%3/%4")
                                                 .arg(row)
                                                 .arg(QString::fromUtf8(cells[0].data(), qsizetype(cells[0].size())),
                                                      QString::fromUtf8(cells[1].data(), qsizetype(cells[1].size())),
                                                      QString::fromUtf8(cells[2].data(), qsizetype(cells[2].size())));
                                     return true;
                                 }));
        QCOMPARE(seen, (QStringList{"0:c/3/收入", "1:b/20/收入", "2:a/100.5/收入"}));
        int visited = 0;
        // The visitor returns false on the second row, so the third row is never visited and the
        // walk reports false.
        QVERIFY(!list->forEachRowUtf8({RecordField::Id}, [&](int, const std::string_view*) { return ++visited < 2; }));
        QCOMPARE(visited, 2);
    }
};

QTEST_GUILESS_MAIN(TestRecordList)
#include "tst_recordlist.moc"
