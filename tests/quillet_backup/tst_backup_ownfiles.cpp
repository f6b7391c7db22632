// The files quillet makes itself, fresh and after its first statement import, are what the
// backup tool restores: a table or column made one way by quillet and checked another way by
// the backup tool would leave a user with backups that cannot be restored.
#include "storefixture.h"

#include "platform/dataschema.h"
#include "platform/names.h"
#include "quillet/core/csvimport.h"
#include "quillet/core/datafiles.h"
#include "quillet_backup/archive.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The create statements as the files store them; old files and older backup tools know them so.
const QMap<QString, QString> kStoredTables{
    {QStringLiteral("qx_aa"),
     QStringLiteral("CREATE TABLE qx_aa (aid integer primary key autoincrement, a1 nvarchar(20), "
                    "a2 nvarchar(50), a3 nvarchar(40), a6 nvarchar(1))")},
    {QStringLiteral("qx_ab"),
     QStringLiteral("CREATE TABLE qx_ab (bid integer primary key autoincrement, b1 nvarchar(10), b2 nvarchar(10), "
                    "b3 nvarchar(160), b4 nvarchar(160), b5 nvarchar(25), b6 nvarchar(25), b7 nvarchar(25), "
                    "b8 nvarchar(25), b9 nvarchar(25), b10 nvarchar(25), b14 nvarchar(20))")},
    {QStringLiteral("qx_ac"),
     QStringLiteral("CREATE TABLE qx_ac (acid integer primary key, ac1 nvarchar(20), ac2 nvarchar(200))")},
    {QStringLiteral("qx_ad"),
     QStringLiteral(
         "CREATE TABLE qx_ad (adid integer primary key autoincrement, ad1 nvarchar(160), ad2 nvarchar(160))")},
    {QStringLiteral("qx_ab_b14"), QStringLiteral("CREATE INDEX qx_ab_b14 on qx_ab (b14)")},
    {QStringLiteral("a1"), QStringLiteral("CREATE TABLE a1 (zid integer primary key autoincrement, z1 nvarchar(160))")},
    {QStringLiteral("a2"), QStringLiteral("CREATE TABLE a2 (zid integer primary key autoincrement, z1 nvarchar(160))")},
    {QStringLiteral("qx_ua"),
     QStringLiteral("CREATE TABLE qx_ua (uaid integer primary key autoincrement, ua1 nvarchar(20), ua2 nvarchar(10), "
                    "ua3 nvarchar(160), ua4 nvarchar(160), ua5 nvarchar(25), ua6 nvarchar(20))")},
    {QStringLiteral("qx_ub"),
     QStringLiteral("CREATE TABLE qx_ub (ub1 nvarchar(255), ub2 nvarchar(1), ub3 nvarchar(10), "
                    "ub4 nvarchar(1), ub5 nvarchar(1))")},
    {QStringLiteral("qx_ua_ua6"), QStringLiteral("CREATE INDEX qx_ua_ua6 on qx_ua (ua6)")},
};

// Name and stored create statement of every table and index of a file.
QMap<QString, QString> storedSchema(const QString& path)
{
    // Opened read-only, so reading the schema cannot change the file under check. Any failure to
    // open ends the whole run through qFatal.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(path));
    QMap<QString, QString> out;
    {
        // Names starting with sqlite_ are SQLite's own objects, such as sqlite_sequence for
        // autoincrement tables, and are not part of the compared schema.
        sqlite::Statement st(db, QStringLiteral("select name, sql from sqlite_master where name not like 'sqlite_%'"));
        while (st.step())
            out.insert(st.text(0), st.text(1));
    }
    // Reached after the statement's block has ended, so the statement object no longer exists when
    // the connection is closed.
    sqlite3_close(db);
    return out;
}

// What the stored schema of these files should be, from the table above.
QMap<QString, QString> expectedSchema(const QString& file, bool withStatementTables)
{
    QMap<QString, QString> out;
    // Tables marked optional are left out unless statement tables are expected. Each kept table
    // brings its indexes along, and every name maps to its stored statement from kStoredTables.
    for (const dataschema::Table& table : dataschema::dataFile(file)->tables) {
        if (table.optional && !withStatementTables)
            continue;
        out.insert(QString(table.name), kStoredTables.value(QString(table.name)));
        for (const dataschema::Index& index : table.indexes)
            out.insert(QString(index.name), kStoredTables.value(QString(index.name)));
    }
    return out;
}

} // namespace

class TestBackupOwnFiles : public QObject {
    Q_OBJECT

private slots:
    // The two rows cover files as quillet first creates them and files after one statement import.
    void quilletsFilesAreRestored_data()
    {
        QTest::addColumn<bool>("statementImported");
        QTest::newRow("fresh") << false;
        QTest::newRow("after a statement import") << true;
    }

    void quilletsFilesAreRestored()
    {
        QFETCH(bool, statementImported);
        StoreFixture f;
        const QString folder = f.folder.path();
        if (statementImported) {
            // A CSV statement with a header line and one expense row.
            const QByteArray statement =
                QStringLiteral(
                    "交易时间,交易分类,交易对方,对方账号,商品说明,收/支,金额,收/"
                    "付款方式,交易状态,交易订单号,商家订单号,备注,\n"
                    "2023-03-01 09:00:00,餐饮美食,面馆,/,午餐,支出,15.00,余额,交易成功,2023030122001400009\t,,,\n")
                    .toUtf8();
            const csvimport::File file = csvimport::parse(statement);
            csvimport::Mapping m;
            m.statement = csvimport::recogniseStatement(file);
            // Recognition must report a statement before check and toImport run on it.
            QVERIFY(m.statement.isStatement());
            const csvimport::Checked c = csvimport::check(file, m, {}, {});
            const auto lines = csvimport::toImport(c, true);
            // The single data row must come through as exactly one line to import.
            QCOMPARE(lines.size(), 1);
            QVERIFY(f.store->importRecords(QStringLiteral("1"), c, lines));
            // Both the import and the saved rule must succeed before the files are archived.
            QVERIFY(f.store->saveSummaryRule({QStringLiteral("面馆"), QStringLiteral("午饭")}).ok());
        }
        // Resetting the store before the backup means no store object is still open on the files
        // while writeBackup reads them.
        f.store.reset();

        QTemporaryDir backups;
        QTemporaryDir restored;
        QVERIFY(backups.isValid() && restored.isValid());
        // writeBackup returns the archive's name, which is joined with the backup folder to open
        // it.
        const QString archive = backup::writeBackup(folder, backups.path(), QDateTime(QDate(2023, 3, 2), QTime(9, 0)));
        try {
            // A BackupError becomes the test's failure message instead of an uncaught exception.
            backup::Restore(QDir(backups.path()).filePath(archive), restored.path()).commit();
        } catch (const backup::BackupError& e) {
            QFAIL(qPrintable(e.message()));
        }
        // Quillet opens what came back.
        datafiles::prepare(restored.path());
        // prepare ran only on the restored folder. The original files therefore show the schema as
        // quillet wrote it, and the restored ones show it after preparation; both must equal the
        // expected table.
        for (const QString& name : datafiles::fileNames()) {
            QCOMPARE(storedSchema(QDir(folder).filePath(name)), expectedSchema(name, statementImported));
            QCOMPARE(storedSchema(QDir(restored.path()).filePath(name)), expectedSchema(name, statementImported));
        }
    }
};

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestBackupOwnFiles)
#include "tst_backup_ownfiles.moc"
