/*
 * Tests how SqliteStore creates, switches, renames, annotates and removes books, reading qx_aa and
 * qx_ab straight through the fixture's raw connection to see what reached disk. Each case starts
 * from a fresh store whose only book is the default one, id 1. Signal spies count booksChanged and
 * currentBookChanged to pin down which writes announce what. Failure cases install SQLite triggers
 * that abort mid-transaction, showing that a refused write leaves flags and records as they were;
 * the last case checks that BookListModel re-reads only when the store signals.
 */
#include "storefixture.h"

#include "quillet/core/booklistmodel.h"
#include "quillet/core/errors.h"

#include <QSignalSpy>

using Conn = SqliteStore;

class TestBookStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Book 5 is added first, so the new book gets id 6, one past the largest existing id. The
    // flags query then shows only 6 set, so book 1 lost its flag in the same call.
    void newBookBecomesTheOnlyCurrentBook()
    {
        StoreFixture s;
        StoreFixture::addBooks({QStringLiteral("5")});
        QSignalSpy books(s.store.get(), &SqliteStore::booksChanged);
        QSignalSpy current(s.store.get(), &SqliteStore::currentBookChanged);
        QVERIFY(s.store->createBook(QStringLiteral("家庭账本"), QStringLiteral("2013-07-26 09:30:00"),
                                    QStringLiteral("备注")));
        QCOMPARE(StoreFixture::currentFlags(), QStringLiteral("6"));
        QCOMPARE(StoreFixture::rows(Conn::conn_qx_m,
                                    QStringLiteral("select a1 || '/' || a2 || '/' || a3 from qx_aa where aid = 6")),
                 QStringLiteral("家庭账本/2013-07-26 09:30:00/备注"));
        // The store's own views follow at once, then it says so.
        const Book made = s.store->currentBook();
        QCOMPARE(made.id, QStringLiteral("6"));
        QCOMPARE(made.name, QStringLiteral("家庭账本"));
        QCOMPARE(made.created, QStringLiteral("2013-07-26 09:30:00"));
        QCOMPARE(made.remark, QStringLiteral("备注"));
        // Newest first, and only the new one current.
        QStringList listed;
        for (const Book& b : s.store->books())
            listed << b.id + (b.current ? QStringLiteral("*") : QString());
        // The list is newest first by id, 6, 5, then the default 1, with a star only on the
        // current book.
        QCOMPARE(listed, (QStringList{"6*", "5", "1"}));
        // The single createBook call emits exactly one booksChanged and one currentBookChanged.
        QCOMPARE(books.count(), 1);
        QCOMPARE(current.count(), 1);
    }

    // The trigger aborts the insert after the store has already cleared book 1's flag in the same
    // transaction. The rollback must bring that flag back, and no currentBookChanged may be
    // emitted.
    void failedNewBookKeepsThePreviousBookCurrent()
    {
        StoreFixture s;
        // The insert fails after the flags were cleared in the same transaction.
        StoreFixture::exec(Conn::conn_qx_m, QStringLiteral("create trigger no_insert before insert on qx_aa "
                                                           "begin select raise(abort, 'refused'); end"));
        QSignalSpy current(s.store.get(), &SqliteStore::currentBookChanged);
        QVERIFY(!s.store->createBook(QStringLiteral("x"), QString(), QString()));
        QCOMPARE(StoreFixture::currentFlags(), QStringLiteral("1"));
        QCOMPARE(current.count(), 0);
        // The connection is back in autocommit: the next write is on disk at once.
        StoreFixture::exec(Conn::conn_qx_m, QStringLiteral("drop trigger no_insert"));
        // With the trigger gone, the next book gets id 2, so the failed insert left neither a row
        // nor an open transaction behind.
        QVERIFY(s.store->createBook(QStringLiteral("y"), QString(), QString()));
        QCOMPARE(StoreFixture::currentFlags(), QStringLiteral("2"));
    }

    // from names the only flagged book before the switch. The empty value matches no aid, so that
    // row starts with no current book at all. Switching a book to itself must still signal once.
    void switchMakesExactlyOneBookCurrent_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("default to other") << "1"
                                          << "11";
        QTest::newRow("other to default") << "11"
                                          << "1";
        QTest::newRow("to itself") << "2"
                                   << "2";
        QTest::newRow("none current before") << ""
                                             << "2";
    }
    void switchMakesExactlyOneBookCurrent()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        StoreFixture s;
        StoreFixture::addBooks({QStringLiteral("2"), QStringLiteral("11")});
        // The case expression sets a6 to '1' on the from row and '0' on every other row, so each
        // data row starts from exactly its own flags.
        StoreFixture::exec(Conn::conn_qx_m,
                           QStringLiteral("update qx_aa set a6 = case when aid = ? then '1' else '0' end"), {from});
        QSignalSpy current(s.store.get(), &SqliteStore::currentBookChanged);
        QVERIFY(s.store->switchBook(to));
        QCOMPARE(StoreFixture::currentFlags(), to);
        QCOMPARE(s.store->currentBook().id, to);
        QCOMPARE(current.count(), 1);
    }

    // Book 2 is deleted directly on the connection, so the store learns of it only when the switch
    // looks it up. The switch is refused with a message and book 1 stays flagged. One booksChanged
    // still goes out, so lists re-read and drop the vanished book.
    void switchToARemovedBookIsRefusedAndKeepsTheFlags()
    {
        StoreFixture s;
        StoreFixture::addBooks({QStringLiteral("2")});
        QSignalSpy current(s.store.get(), &SqliteStore::currentBookChanged);
        QSignalSpy books(s.store.get(), &SqliteStore::booksChanged);
        StoreFixture::exec(Conn::conn_qx_m, QStringLiteral("delete from qx_aa where aid = 2"));
        const WriteResult result = s.store->switchBook(QStringLiteral("2"));
        QVERIFY2(!result, "the switch went through");
        QCOMPARE(result.error(), QStringLiteral("所选账本已不存在,请重新选择。"));
        QCOMPARE(StoreFixture::currentFlags(), QStringLiteral("1"));
        QCOMPARE(books.count(), 1); // lists of the books read them again
        QCOMPARE(s.store->books().size(), 1);
        QCOMPARE(current.count(), 0);
    }

    // Each of the two writes emits booksChanged, two in all, yet neither counts as a change of
    // current book, although book 1 is current. The empty remark at the end must read back as
    // empty text; rows() would print NULL for a null.
    void renameAndRemarkAreNoChangeOfTheCurrentBook()
    {
        StoreFixture s;
        QSignalSpy books(s.store.get(), &SqliteStore::booksChanged);
        QSignalSpy current(s.store.get(), &SqliteStore::currentBookChanged);
        QVERIFY(s.store->renameBook(QStringLiteral("1"), QStringLiteral("新名字")));
        QVERIFY(s.store->annotateBook(QStringLiteral("1"), QStringLiteral("新备注")));
        QCOMPARE(StoreFixture::rows(Conn::conn_qx_m, QStringLiteral("select a1 || '/' || a3 from qx_aa")),
                 QStringLiteral("新名字/新备注"));
        // The current book is read again, so its new name shows at once.
        QCOMPARE(s.store->currentBook().name, QStringLiteral("新名字"));
        QCOMPARE(books.count(), 2);
        QCOMPARE(current.count(), 0);
        QVERIFY(s.store->annotateBook(QStringLiteral("1"), QString()));
        QCOMPARE(StoreFixture::rows(Conn::conn_qx_m, QStringLiteral("select a3 from qx_aa")), QString());
    }

    // Records are filed under books 1, 2, 11, 21 and 2 again, five in all. Removing the current
    // book 11 falls back to book 1 with one signal. The prefix row checks that removing 2 leaves
    // 21 and its record in place.
    void removeTakesExactlyTheBooksRecords_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("remove");
        QTest::addColumn<QString>("currentAfter");
        QTest::addColumn<int>("currentSignals");
        QTest::newRow("another book") << "1"
                                      << "11"
                                      << "1" << 0;
        QTest::newRow("the current book") << "11"
                                          << "11"
                                          << "1" << 1;
        QTest::newRow("prefix of another") << "1"
                                           << "2"
                                           << "1" << 0;
    }
    void removeTakesExactlyTheBooksRecords()
    {
        QFETCH(QString, current);
        QFETCH(QString, remove);
        QFETCH(QString, currentAfter);
        QFETCH(int, currentSignals);
        StoreFixture s;
        StoreFixture::addBooks({QStringLiteral("2"), QStringLiteral("11"), QStringLiteral("21")});
        for (const char* book : {"1", "2", "11", "21", "2"})
            addRecord({.book = QString::fromLatin1(book), .category = "收入", .incomeTotal = "1"});
        QVERIFY(s.store->switchBook(current));
        QSignalSpy signalled(s.store.get(), &SqliteStore::currentBookChanged);
        QVERIFY(s.store->removeBook(remove));
        QCOMPARE(
            StoreFixture::rows(Conn::conn_qx_m, QStringLiteral("select count(*) from qx_ab where b14 = ?"), {remove}),
            QStringLiteral("0"));
        QCOMPARE(StoreFixture::rows(Conn::conn_qx_m, QStringLiteral("select count(*) from qx_ab")),
                 QStringLiteral("%1").arg(remove == QLatin1String("2") ? 3 : 4));
        QCOMPARE(
            StoreFixture::rows(Conn::conn_qx_m, QStringLiteral("select count(*) from qx_aa where aid = ?"), {remove}),
            QStringLiteral("0"));
        // Nothing can be filed under a book that no longer exists: the default book is current.
        QCOMPARE(StoreFixture::currentFlags(), currentAfter);
        QCOMPARE(s.store->currentBook().id, currentAfter);
        QCOMPARE(signalled.count(), currentSignals);
        // Four books before, one removed, three after in every row.
        QCOMPARE(s.store->books().size(), 3);
    }

    // Removing the default book 1 is refused, leaving its record and its flag as they were.
    void theDefaultBookIsNeverRemoved()
    {
        StoreFixture s;
        addRecord({.book = "1", .category = "收入", .incomeTotal = "1"});
        QVERIFY(!s.store->removeBook(QStringLiteral("1")));
        QCOMPARE(StoreFixture::rows(Conn::conn_qx_m, QStringLiteral("select count(*) from qx_ab")),
                 QStringLiteral("1"));
        QCOMPARE(StoreFixture::currentFlags(), QStringLiteral("1"));
    }

    // Book 2 is current and owns one record. The trigger aborts only the final delete of its qx_aa
    // row; the rollback must then restore both the record and the flag, with no booksChanged since
    // nothing changed.
    void failedRemoveKeepsBookRecordsAndFlags()
    {
        StoreFixture s;
        StoreFixture::addBooks({QStringLiteral("2")});
        QVERIFY(s.store->switchBook(QStringLiteral("2")));
        addRecord({.book = "2", .category = "收入", .incomeTotal = "1"});
        // The records and the flag go first; the book's own row then cannot be deleted.
        StoreFixture::exec(Conn::conn_qx_m, QStringLiteral("create trigger keep before delete on qx_aa "
                                                           "begin select raise(abort, 'refused'); end"));
        QSignalSpy books(s.store.get(), &SqliteStore::booksChanged);
        QVERIFY(!s.store->removeBook(QStringLiteral("2")));
        QCOMPARE(StoreFixture::rows(Conn::conn_qx_m, QStringLiteral("select count(*) from qx_ab where b14 = '2'")),
                 QStringLiteral("1"));
        QCOMPARE(StoreFixture::currentFlags(), QStringLiteral("2"));
        QCOMPARE(s.store->books().size(), 2);
        QCOMPARE(books.count(), 0); // nothing changed
    }

    // The book grid's rows: the store's books in its order, read again when the store says the
    // books changed, and not before.
    void bookListFollowsTheStore()
    {
        StoreFixture s;
        StoreFixture::addBooks({QStringLiteral("2"), QStringLiteral("11")});
        // Book 2's remark is set to NULL so its remark cell can be checked as an empty QVariant.
        StoreFixture::exec(Conn::conn_qx_m, QStringLiteral("update qx_aa set a3 = null where aid = 2"));
        // The four strings become the model's column headers; header 2 is read back from them
        // below.
        BookListModel model(s.store.get(), {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("备注"),
                                            QStringLiteral("日期")});
        const auto cell = [&model](int row, int column) { return model.index(row, column).data(); };
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("备注"));
        // Rows follow the store's order, 11, 2, then the default book, whose name cell reads 默认账本.
        QCOMPARE(cell(0, 0).toString(), QStringLiteral("11"));
        QCOMPARE(cell(0, 1).toString(), QStringLiteral("b11"));
        QCOMPARE(cell(2, 1).toString(), QStringLiteral("默认账本"));
        QVERIFY(!cell(1, 2).isValid()); // no remark at all shows nothing
        QCOMPARE(model.rowOf(QStringLiteral("2")), 1);
        QCOMPARE(model.rowOf(QStringLiteral("3")), -1);
        QCOMPARE(model.bookAt(1).name, QStringLiteral("b2"));
        // bookAt returns a Book with an empty id for any row outside 0..2, on either side.
        QVERIFY(model.bookAt(3).id.isEmpty());
        QVERIFY(model.bookAt(-1).id.isEmpty());

        // Book 12 is written without the store's knowledge, so the model keeps three rows until a
        // store write signals booksChanged. The rename then resets the model once, and it reads
        // four rows, 12 among them.
        StoreFixture::addBooks({QStringLiteral("12")}); // behind the store's back
        QCOMPARE(model.rowCount(), 3);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QVERIFY(s.store->renameBook(QStringLiteral("2"), QStringLiteral("家用")));
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.bookAt(model.rowOf(QStringLiteral("2"))).name, QStringLiteral("家用"));
        // The removal resets the model again, and 11's row is gone: 4 - 1 = 3.
        QVERIFY(s.store->removeBook(QStringLiteral("11")));
        QCOMPARE(model.rowOf(QStringLiteral("11")), -1);
        QCOMPARE(model.rowCount(), 3);
    }
};

// Creates a QCoreApplication but no GUI one, since the store and the model here need no widgets.
QTEST_GUILESS_MAIN(TestBookStore)
#include "tst_bookstore.moc"
