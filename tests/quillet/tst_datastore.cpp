/*
 * Qt Test suite that checks how the program's three SQLite data files are created, checked,
 * opened, upgraded and recovered, and how records, books and totals are read back from them. Most
 * tests build a QuilletSession, which gives a temporary program folder and open connections; some
 * pass it a callback that shapes the folder's files first. Other tests make a TempProgramFolder,
 * damage or prepare files with datafiles::prepare or raw SQLite calls, and then start the program
 * by constructing a WindowOwner, which throws DataFileError when a file cannot be used. Results
 * are read back through QuilletSession::sql on the named connections and through the StandingQuery
 * the store exposes as Query_qx_ab.
 */
#include "quilletsession.h"

#include "platform/inifile.h"
#include "quillet/core/datafiles.h"
#include "quillet/core/errors.h"
#include "quillet/core/money.h"
#include "quillet/core/sqlite.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/core/standingquery.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QTest>

#include <sqlite3.h>

#include <signal.h>
#include <unistd.h>

using Conn = SqliteStore;

namespace {

// The six totals of a book in the order the ledger shows them.
QStringList totals(const Store* d, const QString& bookId)
{
    const BookTotals t = d->bookTotals(bookId);
    // Each total is a text. An empty text means no amount was summed into it, which is why the
    // tests below expect "" rather than "0" for a side with nothing to add.
    return {t.incomeTotal, t.received, t.receivable, t.expenseTotal, t.paid, t.payable};
}

// Runs statements on a data file directly, outside the program.
void onFile(const QString& path, const QStringList& statements)
{
    // Opening the file with the SQLite C API instead of a program connection lets a test rewrite
    // or replace a data file before the program has checked it. sqlite3_open creates the file when
    // it is absent, which the foreign-file case below relies on after removing the original.
    sqlite3* db = nullptr;
    QVERIFY(sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK);
    for (const QString& s : statements)
        sqlite::exec(db, s);
    sqlite3_close(db);
}

// Reads every file in the folder, hidden ones included, into a map from file name to contents. Two
// snapshots compare equal only if no file was added, removed or changed, and that includes any
// journal or temporary file.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> out;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile f(fi.filePath());
        f.open(QIODevice::ReadOnly);
        out[fi.fileName()] = f.readAll();
    }
    return out;
}

} // namespace

// Each slot is one test case. A slot with a _data twin runs once per row the twin adds with
// QTest::newRow, and it fetches that row's columns by name with QFETCH.
class TestDataStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStartCreatesAllThree()
    {
        QuilletSession s;
        // After a first start, each of the data files must exist as a regular file.
        for (const QString& name : datafiles::fileNames()) {
            const QFileInfo fi(s.folder.file(name));
            QVERIFY2(fi.isFile(), qPrintable(name));
            // Only the owner may read or write a data file, so masking out the group and other
            // read and write bits must leave no permission at all.
            QCOMPARE(fi.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                     QFile::Permissions());
        }
        // A fresh set already holds starting rows. Columns are joined with '|' so that a single
        // text covers several of them: 1|1 in qx_aa, and 8|0|0 in qx_ub.
        QCOMPARE(QuilletSession::sql(Conn::conn_qx_m, QStringLiteral("select aid || '|' || a6 from qx_aa")),
                 QStringLiteral("1|1"));
        QCOMPARE(
            QuilletSession::sql(Conn::conn_qx_u, QStringLiteral("select ub3 || '|' || ub2 || '|' || ub4 from qx_ub")),
            QStringLiteral("8|0|0"));
        // The journal mode must be delete, so that an interrupted transaction leaves a -journal
        // file beside the data file, as the kill test below relies on. A synchronous value of 2 is
        // SQLite's FULL level.
        QCOMPARE(QuilletSession::sql(Conn::conn_qx_m, QStringLiteral("pragma journal_mode")), QStringLiteral("delete"));
        QCOMPARE(QuilletSession::sql(Conn::conn_qx_m, QStringLiteral("pragma synchronous")), QStringLiteral("2"));
        QCOMPARE(QuilletSession::sql(
                     Conn::conn_qx_m,
                     QStringLiteral("select name from sqlite_master where type='index' and tbl_name='qx_ab'")),
                 QStringLiteral("qx_ab_b14"));
        QCOMPARE(QuilletSession::sql(
                     Conn::conn_qx_u,
                     QStringLiteral("select name from sqlite_master where type='index' and tbl_name='qx_ua'")),
                 QStringLiteral("qx_ua_ua6"));
        // A first start builds its files under a .new name and then renames them, so none may be
        // left behind once it has finished.
        QVERIFY(!QFile::exists(s.folder.file(QStringLiteral("zuq_qx_m.dll.new"))));
    }

    void tablesHaveTheirColumns_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        // Each row lists the column names in the order select * returns them, so a missing, extra
        // or reordered column fails the comparison.
        QTest::newRow("qx_aa") << Conn::conn_qx_m << "qx_aa" << QStringList{"aid", "a1", "a2", "a3", "a6"};
        QTest::newRow("qx_ab") << Conn::conn_qx_m << "qx_ab" << QStringList{"bid", "b1", "b2", "b3", "b4",  "b5",
                                                                            "b6",  "b7", "b8", "b9", "b10", "b14"};
        QTest::newRow("a1") << Conn::conn_qx_f << "a1" << QStringList{"zid", "z1"};
        QTest::newRow("a2") << Conn::conn_qx_f << "a2" << QStringList{"zid", "z1"};
        QTest::newRow("qx_ua") << Conn::conn_qx_u << "qx_ua"
                               << QStringList{"uaid", "ua1", "ua2", "ua3", "ua4", "ua5", "ua6"};
        QTest::newRow("qx_ub") << Conn::conn_qx_u << "qx_ub" << QStringList{"ub1", "ub2", "ub3", "ub4", "ub5"};
    }

    void tablesHaveTheirColumns()
    {
        QFETCH(QString, connection);
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QuilletSession s;
        // The query opens select * on the given connection only so that its field names can be
        // read.
        StandingQuery q(QStringLiteral("probe"), connection, QStringLiteral("select * from ") + table);
        q.open();
        QCOMPARE(q.fields(), columns);
    }

    void missingOrForeignFilesStopWithoutTouchingAnything_data()
    {
        // Besides the three kinds named, "empty:" truncates the file to zero bytes. Several files
        // may follow the colon, separated by commas.
        QTest::addColumn<QString>("damage"); // "remove:<file>" or "garbage:<file>" or "foreign:<file>"
        QTest::addColumn<QString>("named");
        QTest::newRow("main missing") << "remove:zuq_qx_m.dll"
                                      << "zuq_qx_m.dll";
        QTest::newRow("pick lists missing") << "remove:zuq_qx_f.dll"
                                            << "zuq_qx_f.dll";
        // With two files removed, the message must still contain zuq_qx_f.dll, the one given in
        // the named column.
        QTest::newRow("two missing") << "remove:zuq_qx_u.dll,zuq_qx_f.dll"
                                     << "zuq_qx_f.dll";
        QTest::newRow("not a database") << "garbage:zuq_qx_u.dll"
                                        << "zuq_qx_u.dll";
        QTest::newRow("empty file") << "empty:zuq_qx_m.dll"
                                    << "zuq_qx_m.dll";
        QTest::newRow("another database") << "foreign:zuq_qx_f.dll"
                                          << "zuq_qx_f.dll";
    }

    void missingOrForeignFilesStopWithoutTouchingAnything()
    {
        QFETCH(QString, damage);
        QFETCH(QString, named);
        TempProgramFolder folder;
        datafiles::prepare(folder.path());
        const QString how = damage.section(QLatin1Char(':'), 0, 0);
        // section(':', 1) takes everything after the first colon, and split(',') then yields each
        // file, so "remove:zuq_qx_u.dll,zuq_qx_f.dll" removes two files.
        for (const QString& file : damage.section(QLatin1Char(':'), 1).split(QLatin1Char(','))) {
            if (how == QLatin1String("remove"))
                QFile::remove(folder.file(file));
            else if (how == QLatin1String("garbage"))
                folder.writeFile(file, QByteArray("this is not a database, just some text\n").repeated(100));
            else if (how == QLatin1String("empty"))
                folder.writeFile(file, QByteArray());
            else {
                // A foreign file is a valid SQLite database holding an unrelated table t, so the
                // start's check must go beyond whether the file opens.
                QFile::remove(folder.file(file));
                onFile(folder.file(file), {QStringLiteral("create table t (x)")});
            }
        }
        // The snapshot is taken after the damage. The final comparison therefore shows that the
        // failed start wrote, created and deleted nothing, not even an empty replacement for a
        // missing file.
        const auto before = snapshot(folder.path());
        try {
            // Constructing the WindowOwner performs the start. It must throw before the
            // constructor returns; otherwise QFAIL ends the test.
            WindowOwner owner;
            QFAIL("the forms were created over damaged data files");
        } catch (const DataFileError& e) {
            QVERIFY2(e.message().contains(named), qPrintable(e.message()));
        }
        QVERIFY(QApplication::topLevelWidgets().isEmpty()); // what was created is gone again
        QCOMPARE(snapshot(folder.path()), before);
    }

    void recordsOfABookAreExactlyItsOwn()
    {
        QuilletSession s;
        auto* d = s.data();
        addBook({.name = "b", .current = "0"});
        QuilletSession::sql(Conn::conn_qx_m,
                            QStringLiteral("update sqlite_sequence set seq = 10 where name = 'qx_aa'"));
        QCOMPARE(addBook({.name = "c", .current = "0"}), QStringLiteral("11"));
        // Book 1 owns r1 and r3, and book 11 owns the two records added in between, so the keys of
        // the two books interleave.
        const QString r1 = addRecord("1", "收入", "2013-07-01", "工资", "甲", {"100", "60", "40"});
        addRecord("11", "收入", "2013-07-02", "奖金", "乙", {"1000", "1000", "0"});
        const QString r3 = addRecord("1", "收入", "2013-07-03", "利息", "丙", {"100.00", "100.00", "0.00"});
        addRecord("11", "支出", "2013-07-04", "房租", "丁", {"5", "5", "0"});

        // listRecords fills Query_qx_ab with book 1 only, newest key first. Its income totals are
        // 100+100.00=200, 60+100.00=160 and 40+0.00=40, shown without trailing zeros, while its
        // three expense totals stay empty.
        d->listRecords(QStringLiteral("1"));
        QCOMPARE(d->Query_qx_ab->rowCount(), 2);
        QCOMPARE(d->Query_qx_ab->text(0, QStringLiteral("bid")), r3); // newest first
        QCOMPARE(d->Query_qx_ab->text(1, QStringLiteral("bid")), r1);
        // Only income in book 1: the expense totals are empty, not zero.
        QCOMPARE(totals(d, QStringLiteral("1")), (QStringList{"200", "160", "40", "", "", ""}));

        // No current book: empty totals.
        QCOMPARE(totals(d, QString()), (QStringList{"", "", "", "", "", ""}));
    }

    void totalsAreExactDecimalSums()
    {
        QuilletSession s;
        auto* d = s.data();
        addRecord("1", "支出", "2013-07-01", "a", "b", {"0.1", "0.1", "0"});
        addRecord("1", "支出", "2013-07-01", "a", "b", {"0.2", "0.2", ""});
        // Takes the raw handle to wrap the 10000 inserts in one transaction. With synchronous FULL
        // and a delete journal, each insert would otherwise commit and sync on its own.
        sqlite3* db = sqlite::handleOf(QSqlDatabase::database(Conn::conn_qx_m));
        sqlite::exec(db, QStringLiteral("begin"));
        for (int i = 0; i < 10000; ++i)
            addRecord({.book = "1", .category = "收入", .incomeTotal = "0.01"});
        sqlite::exec(db, QStringLiteral("commit"));
        // Ten thousand times 0.01 must sum to exactly 100, and 0.1+0.2 to exactly 0.3; binary
        // floating point gives neither. The third expense column sums "0" and an empty text to
        // "0". Income received and receivable stay empty because the 10000 records set only the
        // income total.
        QCOMPARE(totals(d, QStringLiteral("1")), (QStringList{"100", "", "", "0.3", "0.3", "0"}));
    }

    void aTextThatIsNoNumberNamesItsRecord()
    {
        QuilletSession s;
        auto* d = s.data();
        addRecord("1", "收入", "2013-07-01", "a", "b", {"10", "5", "5"});
        QCOMPARE(totals(d, QStringLiteral("1")), (QStringList{"10", "5", "5", "", "", ""}));
        // The received amount "abc" is no number. The record's id is kept so the test can check
        // that the error names it.
        const QString bad = addRecord("1", "收入", "2013-07-01", "a", "b", {"11", "abc", "6"});
        try {
            (void)d->bookTotals(QStringLiteral("1"));
            QFAIL("a text that is no number was summed");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(bad) && e.message().contains(QLatin1String("abc")), qPrintable(e.message()));
        }
    }

    void standingQueryIsAStaticCursor()
    {
        QuilletSession s;
        auto* d = s.data();
        // Five amounts are loaded newest key first, and two of them are equal in value (20 and
        // 20.00), so the 20.00 record sits ahead of the 20 one.
        for (const char* amount : {"100", "20", "3.5", "-1", "20.00"})
            addRecord("1", "收入", "2013-07-01", "s", "c", {QString::fromLatin1(amount), "0", "0"});
        d->listRecords(QStringLiteral("1"));
        StandingQuery* q = d->Query_qx_ab;
        QCOMPARE(q->rowCount(), 5);
        // The count stays 5 because the cursor keeps the rows it read at listRecords. The new
        // record appears only after reopen.
        addRecord("1", "收入", "2013-07-01", "s", "c", {"7", "0", "0"});
        QCOMPARE(q->rowCount(), 5); // does not follow until reopened

        // Here the order is given as SQL text, and below as a column plus a Qt sort order. Both
        // sort by numeric value, so -1 precedes 3.5 and 100 comes last, whereas text order would
        // put 100 before 20.
        q->sortBy(QStringLiteral("b5 ASC"));
        QStringList order;
        for (int i = 0; i < q->rowCount(); ++i)
            order << q->text(i, QStringLiteral("b5"));
        QCOMPARE(order,
                 (QStringList{"-1", "3.5", "20.00", "20", "100"})); // by value; equal values keep their loaded order
        q->sortBy(QStringLiteral("b5"), Qt::DescendingOrder);
        QCOMPARE(q->text(0, QStringLiteral("b5")), QStringLiteral("100"));

        // After the descending sort, row 0 is the 100 record. deleteCurrent removes it both from
        // the cursor and from qx_ab, as the count by bid confirms.
        q->setCurrentRow(0);
        const QString bid = q->text(QStringLiteral("bid"));
        q->deleteCurrent();
        QCOMPARE(q->rowCount(), 4);
        QCOMPARE(
            QuilletSession::sql(Conn::conn_qx_m, QStringLiteral("select count(*) from qx_ab where bid = ?"), {bid}),
            QStringLiteral("0"));
        // reopen reloads from the file in the default newest-first order. The record of 7 added
        // after listing joins, and the deleted record stays gone, giving 5 rows.
        q->reopen();
        QCOMPARE(q->rowCount(), 5);
        QCOMPARE(q->text(0, QStringLiteral("b5")), QStringLiteral("7")); // back to bid desc
    }

    void largeBooksReadRowsWhereverTheyAreLookedAt()
    {
        QuilletSession s;
        auto* d = s.data();
        sqlite3* db = sqlite::handleOf(QSqlDatabase::database(Conn::conn_qx_m));
        sqlite::exec(db, QStringLiteral("begin"));
        // Three thousand records are added in one transaction. Record i has summary 摘要i and income
        // total (i*7919)%3001 followed by ".5"; for example, i=1 gives 1917.5. Amount order is
        // therefore unrelated to key order.
        for (int i = 1; i <= 3000; ++i) {
            // Amounts in an order unrelated to the key; summaries by key.
            addRecord({.book = "1",
                       .category = "收入",
                       .summary = QStringLiteral("摘要%1").arg(i),
                       .incomeTotal = QString::number((i * 7919) % 3001) + QStringLiteral(".5")});
        }
        sqlite::exec(db, QStringLiteral("commit"));
        d->listRecords(QStringLiteral("1"));
        StandingQuery* q = d->Query_qx_ab;
        QCOMPARE(q->rowCount(), 3000);
        // Rows far apart, in any order of looking.
        for (int row : {2999, 0, 1500, 257, 2998})
            QCOMPARE(q->text(row, QStringLiteral("b3")), QStringLiteral("摘要%1").arg(3000 - row));
        q->sortBy(QStringLiteral("b5"), Qt::AscendingOrder);
        // Every amount ends in .5 and is at least 0.5, so -1 lies below all of them and the first
        // comparison cannot fail. Testing !(m < last) allows equal neighbours.
        Money last = *Money::parse(QStringLiteral("-1"));
        for (int row = 0; row < q->rowCount(); ++row) {
            const Money m = *Money::parse(q->text(row, QStringLiteral("b5")));
            QVERIFY2(!(m < last), qPrintable(QStringLiteral("row %1").arg(row)));
            last = m;
        }
        // The selected record stays selected across a sort; deleting it removes exactly it.
        q->setCurrentRow(1234);
        // The current record follows its key, not its row number, across the sort by b3 descending
        // that comes next.
        const QString bid = q->text(QStringLiteral("bid"));
        q->sortBy(QStringLiteral("b3"), Qt::DescendingOrder);
        QCOMPARE(q->text(QStringLiteral("bid")), bid);
        q->deleteCurrent();
        QCOMPARE(q->rowCount(), 2999);
        QCOMPARE(
            QuilletSession::sql(Conn::conn_qx_m, QStringLiteral("select count(*) from qx_ab where bid = ?"), {bid}),
            QStringLiteral("0"));
        // After the delete, the current row must refer to a record other than the removed key.
        QVERIFY(q->text(QStringLiteral("bid")) != bid);
    }

    void upgradeDoesNothingUnlessAsked_data()
    {
        // Holds the bytes to write into check.ini before the start, where a null array means no
        // such file. None of the rows sets one=1, the value the upgrade test below uses to ask for
        // an upgrade.
        QTest::addColumn<QByteArray>("checkIni");
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("zero") << QByteArray("[data_set]\none=0\n");
        QTest::newRow("other text") << QByteArray("[data_set]\none=yes\n");
    }

    void upgradeDoesNothingUnlessAsked()
    {
        QFETCH(QByteArray, checkIni);
        // The callback shapes the temporary folder for the session; here it writes check.ini only
        // when the row supplies one.
        QuilletSession s([&](const TempProgramFolder& f) {
            if (!checkIni.isNull())
                f.writeFile(QStringLiteral("check.ini"), checkIni);
        });
        const QByteArray main = s.folder.readFile(QStringLiteral("zuq_qx_m.dll"));
        // Without the request, runSchemaUpgrade returns false and leaves both check.ini and the
        // main data file exactly as they were.
        QVERIFY(!s.data()->runSchemaUpgrade());
        QCOMPARE(s.folder.readFile(QStringLiteral("check.ini")), checkIni.isNull() ? QByteArray() : checkIni);
        QCOMPARE(s.folder.readFile(QStringLiteral("zuq_qx_m.dll")), main);
    }

    void upgradeConvertsOldColumnsKeepingEveryRow()
    {
        QuilletSession s([](const TempProgramFolder& f) {
            datafiles::prepare(f.path());
            // Rebuilds qx_ab with the old declared types (real and money amounts, text(50) texts)
            // and three rows, then deletes row 3. The table then holds keys 1 and 2 while its
            // autoincrement counter stays at 3.
            onFile(f.file(QStringLiteral("zuq_qx_m.dll")),
                   {QStringLiteral("drop table qx_ab"),
                    QStringLiteral(
                        "create table qx_ab (bid integer primary key autoincrement, b1 text, b2 text, b3 text(50), "
                        "b4 text(50), b5 real, b6 real, b7 real, b8 money, b9 money, b10 money, b14 text)"),
                    QStringLiteral("create index qx_ab_b14 on qx_ab (b14)"),
                    QStringLiteral("insert into qx_ab (b1,b3,b5,b6,b7,b14) values ('收入','工资',100.5,100,0.5,'1')"),
                    QStringLiteral("insert into qx_ab (b1,b3,b8,b9,b10,b14) values ('支出','房租',20,20,0,'1')"),
                    QStringLiteral("insert into qx_ab (b1,b14) values ('收入','1')"),
                    QStringLiteral("delete from qx_ab where bid = 3")});
            onFile(f.file(QStringLiteral("zuq_qx_f.dll")),
                   {QStringLiteral("drop table a1"),
                    QStringLiteral("create table a1 (zid integer primary key autoincrement, z1 text(50))"),
                    QStringLiteral("insert into a1 (z1) values ('甲')")});
            // Setting one=1 is what asks runSchemaUpgrade to convert.
            f.writeFile(QStringLiteral("check.ini"), "[data_set]\none=1\n");
        });
        auto* d = s.data();
        // The upgrade returns true after converting, and it sets the request flag back to 0.
        QVERIFY(d->runSchemaUpgrade());
        QCOMPARE(ini::read(QStringLiteral("check.ini"), QStringLiteral("data_set"), QStringLiteral("one")),
                 QStringLiteral("0"));
        const auto type = [](const QString& conn, const QString& table, const QString& col) {
            return QuilletSession::sql(conn, QStringLiteral("select type from pragma_table_info(?) where name = ?"),
                                       {table, col});
        };
        for (const char* col : {"b5", "b6", "b7", "b8", "b9", "b10"})
            QCOMPARE(type(Conn::conn_qx_m, "qx_ab", QString::fromLatin1(col)), QStringLiteral("NVARCHAR (25)"));
        QCOMPARE(type(Conn::conn_qx_m, "qx_ab", "b3"), QStringLiteral("NVARCHAR (160)"));
        QCOMPARE(type(Conn::conn_qx_f, "a1", "z1"), QStringLiteral("NVARCHAR (160)"));
        // The callback did not rebuild a2, so its type keeps the spelling from its creation.
        // Ignoring spaces and case accepts either form.
        QCOMPARE(type(Conn::conn_qx_f, "a2", "z1").remove(QLatin1Char(' ')).toUpper(), QStringLiteral("NVARCHAR(160)"));

        // Rows, keys, index and the auto-number sequence survive; amounts became texts that sum.
        QCOMPARE(QuilletSession::sql(Conn::conn_qx_m, QStringLiteral("select group_concat(bid) from qx_ab")),
                 QStringLiteral("1,2"));
        // The amounts are now stored as text, not as the REAL values they were inserted as.
        QCOMPARE(QuilletSession::sql(Conn::conn_qx_m, QStringLiteral("select typeof(b5) from qx_ab where bid = 1")),
                 QStringLiteral("text"));
        QCOMPARE(QuilletSession::sql(Conn::conn_qx_m,
                                     QStringLiteral("select count(*) from sqlite_master where name = 'qx_ab_b14'")),
                 QStringLiteral("1"));
        QCOMPARE(QuilletSession::sql(Conn::conn_qx_f, QStringLiteral("select z1 from a1")), QStringLiteral("甲"));
        const QString next = addRecord("1", "收入", "2013-07-01", "s", "c", {"1", "1", "0"});
        // Key 4, not 3, shows that the counter survived and the deleted row's key is not reused.
        QCOMPARE(next, QStringLiteral("4"));
        // Income sums are 100.5+1=101.5, 100+1=101 and 0.5+0=0.5, and the expense sums 20, 20 and
        // 0 come from the one old expense row. Converted amounts thus sum exactly with new ones.
        QCOMPARE(totals(d, QStringLiteral("1")), (QStringList{"101.5", "101", "0.5", "20", "20", "0"}));

        // A second run, asked for again, is harmless.
        ini::write(QStringLiteral("check.ini"), QStringLiteral("data_set"), QStringLiteral("one"), QStringLiteral("1"));
        // Rows 1, 2 and 4 remain, so converting columns that already have the new types loses no
        // row.
        QVERIFY(d->runSchemaUpgrade());
        QCOMPARE(QuilletSession::sql(Conn::conn_qx_m, QStringLiteral("select count(*) from qx_ab")),
                 QStringLiteral("3"));
    }

    void failedUpgradeKeepsTheFlag()
    {
        QuilletSession s([](const TempProgramFolder& f) {
            datafiles::prepare(f.path());
            onFile(f.file(QStringLiteral("zuq_qx_f.dll")),
                   {QStringLiteral("drop table a2"),
                    QStringLiteral("create table a2 (zid integer primary key autoincrement, z1 text(50))"),
                    QStringLiteral("create table a2_upgrade (x)")});
            f.writeFile(QStringLiteral("check.ini"), "[data_set]\none=1\n");
        });
        QVERIFY_THROWS_EXCEPTION(DbError, s.data()->runSchemaUpgrade());
        // The flag stays 1 after the failure, so the request is still there for a later run.
        QCOMPARE(ini::read(QStringLiteral("check.ini"), QStringLiteral("data_set"), QStringLiteral("one")),
                 QStringLiteral("1"));
    }

    // A start that cannot use a file names it in Chinese, whatever the engine says in English.
    void aFileThatCannotBeUsedIsNamedInChinese_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        // Each expected message is the whole text: a Chinese sentence naming the file, then a line
        // break and the engine's own message in full-width brackets. The two schema checks at the
        // end carry no engine message.
        QTest::newRow("a folder in its place")
            << "folder:zuq_qx_u.dll"
            << "数据文件 zuq_qx_u.dll 无法打开：没有读写权限，或它不是普通文件。\n（unable to open database file）";
        QTest::newRow("no permission")
            << "chmod:zuq_qx_m.dll"
            << "数据文件 zuq_qx_m.dll 无法打开：没有读写权限，或它不是普通文件。\n（unable to open database file）";
        QTest::newRow("not a database") << "garbage:zuq_qx_f.dll"
                                        << "数据文件 zuq_qx_f.dll 不是数据库文件。\n（file is not a database）";
        QTest::newRow("corrupt page") << "page2:zuq_qx_m.dll"
                                      << "数据文件 zuq_qx_m.dll 已损坏。\n（database disk image is malformed）";
        // The rebuilt qx_ab lacks b5 and b14 and has an extra column, book. Only the missing
        // columns are listed, in column order.
        QTest::newRow("wrong columns") << "columns:zuq_qx_m.dll"
                                       << "数据文件 zuq_qx_m.dll 的数据表 qx_ab 缺少列: b5, b14。";
        QTest::newRow("a table missing") << "table:zuq_qx_u.dll"
                                         << "数据文件 zuq_qx_u.dll 缺少数据表 qx_ub。";
    }

    void aFileThatCannotBeUsedIsNamedInChinese()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        TempProgramFolder folder;
        datafiles::prepare(folder.path());
        const QString how = damage.section(QLatin1Char(':'), 0, 0);
        const QString path = folder.file(damage.section(QLatin1Char(':'), 1));
        if (how == QLatin1String("folder")) {
            QFile::remove(path);
            QDir().mkdir(path);
        } else if (how == QLatin1String("chmod")) {
            // Permission bits do not bind the root user, so a file with no permissions would still
            // open and the case cannot be tested.
            if (::geteuid() == 0)
                QSKIP("root reads every file");
            // An empty Permissions value clears every bit, the owner's included.
            QFile::setPermissions(path, QFileDevice::Permissions());
        } else if (how == QLatin1String("garbage")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray("not a database at all\n").repeated(400));
        } else if (how == QLatin1String("page2")) {
            // The second page holds the first table of the file; a bad sector makes it noise.
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Overwrites 4096 bytes from offset 4096 with one repeated byte. The header at the
            // start of the file stays intact, so the file is still taken for a database and the
            // damage shows only when the table is read.
            QVERIFY(f.seek(4096));
            f.write(QByteArray(4096, '\x5a'));
        } else if (how == QLatin1String("columns")) {
            onFile(path,
                   {QStringLiteral("drop table qx_ab"),
                    QStringLiteral(
                        "create table qx_ab (bid integer primary key autoincrement, b1 nvarchar(10), "
                        "b2 nvarchar(10), b3 nvarchar(160), b4 nvarchar(160), b6 nvarchar(25), "
                        "b7 nvarchar(25), b8 nvarchar(25), b9 nvarchar(25), b10 nvarchar(25), book nvarchar(20))")});
        } else {
            // The remaining kind, "table", drops qx_ub from the file.
            onFile(path, {QStringLiteral("drop table qx_ub")});
        }
        MessageLog log;
        try {
            WindowOwner owner;
            QFAIL("quillet started on a file it cannot use");
        } catch (const DataFileError& e) {
            QCOMPARE(e.message(), message);
        }
        QVERIFY(QApplication::topLevelWidgets().isEmpty()); // what was created is gone again
    }

    // A transaction cut off by a kill leaves a journal; the next start rolls it back (as the
    // engine intends), instead of failing at that start and every later one.
    void aJournalLeftByAKillIsRolledBackAtTheNextStart()
    {
        TempProgramFolder folder;
        datafiles::prepare(folder.path());
        const QString held = folder.file(QStringLiteral("held"));
        QProcess writer;
        // Runs the sqlite3 command-line shell as a separate process on the main data file, so it
        // can be killed in the middle of a transaction without affecting the test process.
        writer.start(QStringLiteral("sqlite3"), {folder.file(QStringLiteral("zuq_qx_m.dll"))});
        QVERIFY2(writer.waitForStarted(), "the sqlite3 shell is needed");
        // A tiny cache makes the engine write changed pages into the file before the commit.
        writer.write(QStringLiteral("pragma cache_size = 2;\nbegin;\n"
                                    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                                    "insert into qx_ab (b3, b14) select '半途', '1' from n;\n"
                                    "update qx_aa set a1 = '半途';\n.system touch '%1'\n")
                         .arg(held)
                         .toUtf8());
        // The shell runs .system touch only after the insert and the update, so the held file
        // appearing means the transaction is open with its changes under way. The wait allows up
        // to 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(held), 30000);
        ::kill(pid_t(writer.processId()), SIGKILL);
        // SIGKILL gives the shell no chance to roll back or delete its journal, so a non-empty
        // -journal file must remain.
        QVERIFY(writer.waitForFinished());
        QVERIFY(QFileInfo(folder.file(QStringLiteral("zuq_qx_m.dll-journal"))).size() > 0);

        WindowOwner owner; // the next start, in this folder
        // The journal is gone because the start rolled it back. None of the 3000 inserted rows
        // remain, qx_aa keeps its default a1, and the file passes integrity_check.
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("zuq_qx_m.dll-journal"))));
        QCOMPARE(QuilletSession::sql(Conn::conn_qx_m, QStringLiteral("select count(*) from qx_ab")),
                 QStringLiteral("0"));
        QCOMPARE(QuilletSession::sql(Conn::conn_qx_m, QStringLiteral("select a1 from qx_aa")),
                 QStringLiteral("默认账本"));
        QCOMPARE(QuilletSession::sql(Conn::conn_qx_m, QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
    }

    // Three links whose target is gone (the drive with the data is not mounted) are missing
    // files: they are reported, never replaced by a new empty set.
    void danglingLinksAreMissingFiles()
    {
        TempProgramFolder folder;
        for (const QString& name : datafiles::fileNames())
            QVERIFY(QFile::link(QStringLiteral("/media/quillet-absent/") + name, folder.file(name)));
        try {
            datafiles::prepare(folder.path());
            QFAIL("a new set was created over the links");
        } catch (const DataFileError& e) {
            // The expected message names all three files as missing, then names them again as
            // links whose target is absent, and says no empty files are made in their place.
            QCOMPARE(e.message(), QStringLiteral("找不到数据文件: zuq_qx_m.dll, zuq_qx_f.dll, zuq_qx_u.dll\n"
                                                 "zuq_qx_m.dll, zuq_qx_f.dll, zuq_qx_u.dll "
                                                 "是链接，它指向的文件不存在（也许存放数据的磁盘没有连接）。"
                                                 "程序不会新建空文件来代替，以免数据丢失。"));
        }
        for (const QString& name : datafiles::fileNames())
            QVERIFY(QFileInfo(folder.file(name)).isSymLink());
        // QDir::System is needed for QDir to list links whose target is missing. A count of 3
        // shows that prepare added no file beside the links.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3);
    }

    // What a kill at each point of the first start leaves: the next start finishes what it
    // recognises as its own first start; a set that lost a file some other way stays refused.
    void anInterruptedFirstStartIsFinished_data()
    {
        QTest::addColumn<QStringList>("renamed"); // files already under their own name
        QTest::addColumn<bool>("marker");
        QTest::addColumn<QStringList>("lost"); // neither under its name nor its temporary one
        QTest::addColumn<QString>("refusal");  // empty: the start goes on with the whole set
        // Going by these rows, a set without the marker is finished only when every file is still
        // under .new. With the marker, any mix of renamed and .new files is finished, as long as
        // none is lost.
        QTest::newRow("before the marker") << QStringList{} << false << QStringList{} << QString();
        QTest::newRow("marker written") << QStringList{} << true << QStringList{} << QString();
        QTest::newRow("after the first rename") << QStringList{"zuq_qx_m.dll"} << true << QStringList{} << QString();
        QTest::newRow("after the second rename")
            << QStringList{"zuq_qx_m.dll", "zuq_qx_f.dll"} << true << QStringList{} << QString();
        QTest::newRow("all renamed, marker left")
            << QStringList{"zuq_qx_m.dll", "zuq_qx_f.dll", "zuq_qx_u.dll"} << true << QStringList{} << QString();
        // One file under its own name and two under .new, with no marker, is refused, and the
        // refusal names the two .new files as missing.
        QTest::newRow("no marker: not ours")
            << QStringList{"zuq_qx_m.dll"} << false << QStringList{} << "找不到数据文件: zuq_qx_f.dll, zuq_qx_u.dll";
        // With the marker present but zuq_qx_u.dll lost entirely, the refusal also names
        // zuq_qx_f.dll, although its .new file is present.
        QTest::newRow("marker, but a file lost") << QStringList{"zuq_qx_m.dll"} << true << QStringList{"zuq_qx_u.dll"}
                                                 << "找不到数据文件: zuq_qx_f.dll, zuq_qx_u.dll";
    }

    void anInterruptedFirstStartIsFinished()
    {
        QFETCH(QStringList, renamed);
        QFETCH(bool, marker);
        QFETCH(QStringList, lost);
        QFETCH(QString, refusal);
        TempProgramFolder folder;
        {
            // A complete set from a first start elsewhere, put back under the names it had.
            TempProgramFolder source;
            datafiles::prepare(source.path());
            for (const QString& name : datafiles::fileNames()) {
                if (lost.contains(name))
                    continue;
                // Files listed in renamed take their own name. The rest take the .new name that a
                // first start writes before renaming.
                const QString target = renamed.contains(name) ? name : name + QStringLiteral(".new");
                QVERIFY(QFile::rename(source.file(name), folder.file(target)));
            }
        }
        if (marker)
            folder.writeFile(QStringLiteral(".zuq_qx_first_start"), "zuq_qx_m.dll\nzuq_qx_f.dll\nzuq_qx_u.dll\n");
        try {
            datafiles::prepare(folder.path());
            QVERIFY2(refusal.isEmpty(), "a partial set that is not ours was accepted");
        } catch (const DataFileError& e) {
            QVERIFY2(!refusal.isEmpty(), qPrintable(e.message()));
            // A refusal's first line is the expected text, and more explanation may follow after
            // the line break.
            QVERIFY2(e.message().startsWith(refusal + QLatin1Char('\n')), qPrintable(e.message()));
            return;
        }
        // Hidden files are listed too, so this shows that every .new file got its own name and
        // that the marker was removed.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"zuq_qx_f.dll", "zuq_qx_m.dll", "zuq_qx_u.dll"}));
        QVERIFY(QFile::exists(folder.file(QStringLiteral("zuq_qx_m.dll"))));
        // Starting on the finished set opens it normally, and its default book row and qx_ub value
        // match those of a fresh set.
        WindowOwner owner;
        QCOMPARE(QuilletSession::sql(Conn::conn_qx_m, QStringLiteral("select a1 || '|' || a6 from qx_aa")),
                 QStringLiteral("默认账本|1"));
        QCOMPARE(QuilletSession::sql(Conn::conn_qx_u, QStringLiteral("select ub3 from qx_ub")), QStringLiteral("8"));
    }
};

QUILLET_TEST_MAIN(TestDataStore)
#include "tst_datastore.moc"
