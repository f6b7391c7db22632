/*
 * Tests for backup::archive: naming archives by moment, writing backup zips of the three data
 * files, listing archives, writing safety archives, and the two-step backup::Restore, whose
 * constructor checks the archive and extracts it to hidden temporary files beside the targets
 * while commit() puts them in place. Test bodies build a fresh Folders set, make data files with
 * fixture::makeDataFiles, and check results with the zip, unzip and zipinfo tools and with SQLite
 * counts. Failure tests take a fixture::contents snapshot before the call and compare it after, so
 * a refused backup or restore must leave every file as it was. Hostile-archive tests write zips
 * with fixture::writeZip and then patch header bytes at offsets given by the zip format.
 */
#include "fixture.h"

#include "platform/dataschema.h"
#include "platform/names.h"
#include "quillet_backup/archive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

using backup::BackupError;

namespace {

// A program folder and a backup folder side by side, with Chinese names and blanks, and an
// "outside" folder that no restore may write into.
struct Folders {
    // Declared first because the paths below are computed from it in declaration order. It removes
    // itself and everything under it when Folders goes out of scope, so each test starts from
    // empty folders.
    QTemporaryDir root;
    QString program = root.filePath(QStringLiteral("程序 目录"));
    QString backups = root.filePath(QStringLiteral("备份 文件夹 2024"));
    QString outside = root.filePath(QStringLiteral("outside"));
    // Where tests build source data files or extract an archive to compare with, apart from the
    // program folder.
    QString staging = root.filePath(QStringLiteral("staging"));
    Folders()
    {
        // mkpath creates each folder, blanks and non-ASCII names included, so the backup code
        // always gets paths that are neither quoted nor ASCII-only.
        for (const QString& dir : {program, backups, outside, staging})
            QDir().mkpath(dir);
    }
};

// One fixed day, so expected archive names differ only in the time part; at(9, 5, 1) appears in
// names as 9_05_01.
QDateTime at(int h, int m, int s)
{
    return QDateTime(QDate(2013, 7, 23), QTime(h, m, s));
}

// Drops empty pieces, so a trailing newline in program output adds no empty line.
QStringList lines(const QByteArray& text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Entry names in stored order, via zipinfo -1. On failure it returns one line holding the error
// and output, so a QCOMPARE against the expected names fails and shows why.
QStringList zipNames(const QString& archive)
{
    QByteArray out;
    if (fixture::run(QStringLiteral("zipinfo"), {QStringLiteral("-1"), archive}, QDir::tempPath(), &out) != 0)
        return {QStringLiteral("zipinfo failed: ") + QString::fromUtf8(out)};
    return lines(out);
}

// Offsets of one entry in an archive written by libzip.
quint32 le32(const QByteArray& b, qsizetype at)
{
    // Zip header fields are little-endian: the bytes 50 4B 03 04 give 0x04034b50. Each byte goes
    // through quint8 first so a negative char does not sign-extend into the high bits.
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
           quint32(quint8(b[at + 3])) << 24;
}
// The two-byte form, used for the name and extra-field lengths of a local header.
quint16 le16(const QByteArray& b, qsizetype at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

} // namespace

class TestBackupArchive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows check that the hour has no leading zero while minutes and seconds always have two
    // digits.
    void archiveNames_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hour without zero") << at(9, 5, 1) << QStringLiteral("zuqquillet 2013-07-23 9_05_01.zip");
        QTest::newRow("two-digit hour") << at(10, 0, 0) << QStringLiteral("zuqquillet 2013-07-23 10_00_00.zip");
        QTest::newRow("midnight") << at(0, 0, 7) << QStringLiteral("zuqquillet 2013-07-23 0_00_07.zip");
        QTest::newRow("last second") << at(23, 59, 59) << QStringLiteral("zuqquillet 2013-07-23 23_59_59.zip");
    }

    void archiveNames()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, expected);
        // The name depends only on the moment, so the same QDateTime must give the same name again
        // at write time below.
        QCOMPARE(backup::archiveName(when), expected);
        // The name written is the one built from the same moment.
        Folders f;
        fixture::makeDataFiles(f.program, QStringLiteral("甲"));
        // writeBackup returns the bare file name, not a path, so the test joins it with the backup
        // folder.
        QCOMPARE(backup::writeBackup(f.program, f.backups, when), expected);
        QVERIFY(QFile::exists(QDir(f.backups).filePath(expected)));
    }

    void backupIsAStandardZipOfTheThreeFiles()
    {
        Folders f;
        // 500 records give the deflate step real data to compress and a count to check after
        // extraction.
        fixture::makeDataFiles(f.program, QStringLiteral("账本 一"), 500);
        const QString name = backup::writeBackup(f.program, f.backups, at(9, 5, 1));
        const QString archive = QDir(f.backups).filePath(name);

        QByteArray out;
        // unzip -t checks every entry's CRC without writing anything.
        QCOMPARE(fixture::run(QStringLiteral("unzip"), {QStringLiteral("-t"), archive}, f.root.path(), &out), 0);
        QVERIFY2(out.contains("No errors detected"), out.constData());
        // The entries are exactly the three data files, in the order detail, main, pick lists.
        QCOMPARE(zipNames(archive), QStringList({names::kDetailFile, names::kMainFile, names::kPickFile}));
        // Short listing: regular owner-only files, deflated at the normal level (6).
        QCOMPARE(fixture::run(QStringLiteral("zipinfo"), {archive}, f.root.path(), &out), 0);
        // Every data file name contains "zuq_qx_", so this keeps the three entry lines and drops
        // zipinfo's header and totals.
        const QStringList entryLines = lines(out).filter(QStringLiteral("zuq_qx_"));
        QCOMPARE(entryLines.size(), 3);
        for (const QString& line : entryLines) {
            // In zipinfo's short listing the first column is the Unix mode and "defN" means
            // deflated at the normal level.
            QVERIFY2(line.startsWith(QLatin1String("-rw-------")), qPrintable(line));
            QVERIFY2(line.contains(QLatin1String(" defN ")), qPrintable(line));
        }
        // Nothing else in the folder: no partial file left behind, owner-only archive.
        QCOMPARE(QDir(f.backups).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{name});
        // 0x0077 covers QFileDevice's group and other bits (ReadGroup 0x0040 down to ExeOther
        // 0x0001), so no one but the owner may have any access.
        QCOMPARE(QFile::permissions(archive) & 0x0077, QFileDevice::Permissions());

        // The content extracts to the very databases.
        QCOMPARE(fixture::run(QStringLiteral("unzip"), {QStringLiteral("-q"), archive, QStringLiteral("-d"), f.staging},
                              f.root.path()),
                 0);
        // The book name read back from the extracted main file shows the extract opens as a
        // working database.
        QCOMPARE(fixture::marker(f.staging), QStringLiteral("账本 一"));
        QCOMPARE(
            fixture::count(QDir(f.staging).filePath(names::kMainFile), QStringLiteral("select count(*) from qx_ab")),
            500);
    }

    void twoBackupsInOneSecondKeepBoth()
    {
        Folders f;
        fixture::makeDataFiles(f.program, QStringLiteral("first"));
        // The data changes between the first and second backup, so a restore below can tell the
        // archives apart.
        const QString first = backup::writeBackup(f.program, f.backups, at(9, 5, 1));
        fixture::makeDataFiles(f.program, QStringLiteral("second"));
        const QString second = backup::writeBackup(f.program, f.backups, at(9, 5, 1));
        // All three use the same second: later ones get " (2)" and " (3)" before ".zip" instead of
        // replacing the first.
        const QString third = backup::writeBackup(f.program, f.backups, at(9, 5, 1));
        QCOMPARE(first, QStringLiteral("zuqquillet 2013-07-23 9_05_01.zip"));
        QCOMPARE(second, QStringLiteral("zuqquillet 2013-07-23 9_05_01 (2).zip"));
        QCOMPARE(third, QStringLiteral("zuqquillet 2013-07-23 9_05_01 (3).zip"));
        // Expected order: the numbered copies come first, highest number first, then the plain
        // name.
        QCOMPARE(backup::listArchives(f.backups), QStringList({third, second, first}));

        // Restore is built and committed in one expression; staging still holds no data files
        // here.
        backup::Restore(QDir(f.backups).filePath(first), f.staging).commit();
        QCOMPARE(fixture::marker(f.staging), QStringLiteral("first"));
        backup::Restore(QDir(f.backups).filePath(second), f.staging).commit();
        QCOMPARE(fixture::marker(f.staging), QStringLiteral("second"));
    }

    void backupFailsAndLeavesNothing_data()
    {
        // Each row names one fault that the branches below set up.
        QTest::addColumn<QString>("fault");
        QTest::newRow("a data file is missing") << QStringLiteral("missing file");
        QTest::newRow("a data file is no database") << QStringLiteral("not a database");
        QTest::newRow("backup folder was deleted") << QStringLiteral("missing folder");
        QTest::newRow("backup folder is a file") << QStringLiteral("folder is a file");
        QTest::newRow("backup folder cannot be written") << QStringLiteral("unwritable folder");
        QTest::newRow("no backup folder set") << QStringLiteral("empty folder");
    }

    void backupFailsAndLeavesNothing()
    {
        QFETCH(QString, fault);
        Folders f;
        fixture::makeDataFiles(f.program, QStringLiteral("甲"));
        // Starts as the real backup folder; some faults point it elsewhere or clear it.
        QString folder = f.backups;
        if (fault == QLatin1String("missing file"))
            QVERIFY(QFile::remove(QDir(f.program).filePath(names::kPickFile)));
        else if (fault == QLatin1String("not a database"))
            fixture::writeFile(QDir(f.program).filePath(names::kMainFile), "这不是数据库\n");
        else if (fault == QLatin1String("missing folder"))
            QVERIFY(QDir(folder).removeRecursively());
        else if (fault == QLatin1String("folder is a file"))
            folder = QDir(f.backups).filePath(QStringLiteral("a file"));
        else if (fault == QLatin1String("unwritable folder"))
            folder = QStringLiteral("/proc"); // not writable, not even for root
        else if (fault == QLatin1String("empty folder"))
            folder.clear();
        // The file is written after the branch so it is already in the snapshot taken below.
        if (fault == QLatin1String("folder is a file"))
            fixture::writeFile(folder, "x");

        // The snapshot covers the whole root, so a partial archive or temporary file left in any
        // folder shows up as a difference.
        const auto before = fixture::contents(f.root.path());
        QVERIFY_THROWS_EXCEPTION(BackupError, backup::writeBackup(f.program, folder, at(9, 5, 1)));
        QCOMPARE(fixture::contents(f.root.path()), before);
        // Nothing was created in /proc either by the unwritable-folder case.
        QCOMPARE(backup::listArchives(QStringLiteral("/proc")), QStringList());
    }

    void backupWhileAnotherConnectionWrites()
    {
        Folders f;
        // 20000 records make the main file big enough that copying it overlaps with the writer's
        // commits.
        fixture::makeDataFiles(f.program, QStringLiteral("live"), 20000);
        const QString main = QDir(f.program).filePath(names::kMainFile);

        // Every transaction adds one book and one record (a summary as long as a window allows):
        // a consistent copy has as many of each beyond the start, a torn one not.
        std::atomic<bool> stop{false};
        std::atomic<int> commits{0};
        // The writer uses its own SQLite connection in another thread, as a running quillet would
        // while a backup is made.
        std::thread writer([&] {
            sqlite3* db = nullptr;
            sqlite3_open_v2(main.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            // With a busy timeout the writer waits up to 10 s for a lock held by the backup
            // instead of failing at once.
            sqlite3_busy_timeout(db, 10000);
            int i = 0;
            while (!stop) {
                // Each transaction adds book w<i> to qx_aa and one qx_ab record that names it in
                // b14; BEGIN IMMEDIATE takes the write lock at the start of the transaction.
                const QByteArray sql = QStringLiteral("BEGIN IMMEDIATE;"
                                                      "INSERT INTO qx_aa (a1, a6) VALUES ('w%1', '0');"
                                                      "INSERT INTO qx_ab (b1, b3, b5, b14) VALUES ('收入', "
                                                      "hex(randomblob(80)), '1.00', 'w%1');"
                                                      "COMMIT;")
                                           .arg(++i)
                                           .toUtf8();
                // Only successful commits are counted; a failed batch is rolled back so the next
                // loop can begin a new transaction.
                if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
                    ++commits;
                else
                    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            sqlite3_close(db);
        });
        // Waits until more than 50 commits have gone through, so the backups run while writes are
        // still going on.
        QTRY_VERIFY_WITH_TIMEOUT(commits > 50, 20000);
        QStringList written;
        for (int n = 0; n < 3; ++n)
            written << backup::writeBackup(f.program, f.backups, at(9, 5, 1));
        // The writer checks the flag at the top of each loop, so join returns after the current
        // transaction.
        stop = true;
        writer.join();

        for (const QString& name : written) {
            // Each archive is restored into an emptied staging folder, so each copy is checked on
            // its own.
            QDir(f.staging).removeRecursively();
            QDir().mkpath(f.staging);
            backup::Restore(QDir(f.backups).filePath(name), f.staging).commit();
            const QString copy = QDir(f.staging).filePath(names::kMainFile);
            QCOMPARE(fixture::integrity(copy), QStringLiteral("ok"));
            // makeDataFiles left one book and 20000 records, so the differences count the writer's
            // rows. A copy that caught 57 commits has 58 books and 20057 records, 57 each; a torn
            // copy would differ.
            const qint64 books = fixture::count(copy, QStringLiteral("select count(*) from qx_aa")) - 1;
            const qint64 records = fixture::count(copy, QStringLiteral("select count(*) from qx_ab")) - 20000;
            QCOMPARE(records, books);
            // At least one of the writer's transactions must be in each copy, since more than 50
            // had been committed before the first backup.
            QVERIFY(books > 0);
        }
    }

    void restoreReplacesFilesAndDropsStaleJournals()
    {
        Folders f;
        // The archive is made from staging, so the program folder can hold a different book.
        fixture::makeDataFiles(f.staging, QStringLiteral("备份时的账本"), 30);
        const QString name = backup::writeBackup(f.staging, f.backups, at(9, 5, 1));
        fixture::makeDataFiles(f.program, QStringLiteral("现在的账本"));
        // A journal beside the old file would be played into the new one on the next open.
        fixture::writeFile(QDir(f.program).filePath(names::kMainFile + QStringLiteral("-journal")),
                           QByteArray(4096, 'j'));
        // A file that is not a data file must survive the restore untouched.
        fixture::writeFile(QDir(f.program).filePath(QStringLiteral("notes.txt")), "keep me");

        const auto before = fixture::contents(f.program);
        {
            backup::Restore restore(QDir(f.backups).filePath(name), f.program);
            // Checked and extracted to hidden temporary files, but nothing replaced before commit.
            auto during = fixture::contents(f.program);
            // Exactly three new files, one hidden copy per data file, and every file already there
            // still holds its old bytes.
            QCOMPARE(during.size(), before.size() + 3);
            for (auto it = before.begin(); it != before.end(); ++it)
                QCOMPARE(during.value(it.key()), it.value());
            // Committed inside the block so restore is destroyed before the checks below, which
            // find no temporary copies left.
            restore.commit();
        }
        QCOMPARE(fixture::marker(f.program), QStringLiteral("备份时的账本"));
        // Byte for byte what the archive holds.
        const QString extracted = f.root.filePath(QStringLiteral("extracted"));
        QCOMPARE(fixture::run(QStringLiteral("unzip"),
                              {QStringLiteral("-q"), QDir(f.backups).filePath(name), QStringLiteral("-d"), extracted},
                              f.root.path()),
                 0);
        // Each restored data file must equal the archive entry byte for byte.
        for (const QString& file : backup::dataFiles())
            QCOMPARE(fixture::readFile(QDir(f.program).filePath(file)),
                     fixture::readFile(QDir(extracted).filePath(file)));
        // Sorted so the comparison does not depend on directory order; the journal and the
        // temporary copies must be gone and notes.txt kept.
        QStringList left = QDir(f.program).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.sort();
        QCOMPARE(left,
                 QStringList({QStringLiteral("notes.txt"), names::kPickFile, names::kMainFile, names::kDetailFile}));
        QCOMPARE(fixture::integrity(QDir(f.program).filePath(names::kMainFile)), QStringLiteral("ok"));
        // The restored files grant no group or other access, checked as for the archive above.
        for (const QString& file : backup::dataFiles())
            QCOMPARE(QFile::permissions(QDir(f.program).filePath(file)) & 0x0077, QFileDevice::Permissions());
    }

    // The tables quillet makes at the first import of a statement come back with the book.
    void statementTablesComeBack()
    {
        Folders f;
        fixture::makeDataFiles(f.staging, QStringLiteral("账单"), 3);
        const QString main = QDir(f.staging).filePath(names::kMainFile);
        // makeDataFiles does not make qx_ac and qx_ad, so they are created here from their schema
        // descriptions.
        for (const QLatin1String table : {dataschema::qx_ac::table, dataschema::qx_ad::table})
            fixture::exec(main, dataschema::createTable(*dataschema::table(table)));
        // One row in each table, so the counts after the restore show the tables came back with
        // their data.
        fixture::exec(main, QStringLiteral("INSERT INTO qx_ac (acid, ac1, ac2) VALUES (2, '1', 'alipay|2023');"
                                           "INSERT INTO qx_ad (ad1, ad2) VALUES ('美团', '餐费');"));
        const QString name = backup::writeBackup(f.staging, f.backups, at(9, 6, 1));
        fixture::makeDataFiles(f.program, QStringLiteral("现在的账本"));
        backup::Restore(QDir(f.backups).filePath(name), f.program).commit();
        const QString restored = QDir(f.program).filePath(names::kMainFile);
        QCOMPARE(fixture::count(restored, QStringLiteral("select count(*) from qx_ac where ac2 = 'alipay|2023'")), 1);
        QCOMPARE(fixture::count(restored, QStringLiteral("select count(*) from qx_ad where ad2 = '餐费'")), 1);
    }

    void aFailedReplacePutsTheOldFilesBack()
    {
        Folders f;
        fixture::makeDataFiles(f.staging, QStringLiteral("备份"));
        const QString name = backup::writeBackup(f.staging, f.backups, at(9, 5, 1));
        fixture::makeDataFiles(f.program, QStringLiteral("现在"));
        // The stale journal is part of the snapshot, so it too must be back after the failed
        // commit.
        fixture::writeFile(QDir(f.program).filePath(names::kMainFile + QStringLiteral("-journal")), "stale");
        const auto before = fixture::contents(f.program);
        {
            backup::Restore restore(QDir(f.backups).filePath(name), f.program);
            // The checked copy of the second file vanishes: the first is in place by then.
            const QStringList copies = QDir(f.program).entryList(
                {QLatin1Char('.') + names::kMainFile + QStringLiteral(".restore-*")}, QDir::Files | QDir::Hidden);
            // Exactly one copy of the main file exists before commit.
            QCOMPARE(copies.size(), 1);
            // Removing it makes commit fail at the main file, after the file ahead of it has been
            // replaced; commit must then put that file back.
            QVERIFY(QFile::remove(QDir(f.program).filePath(copies.first())));
            QVERIFY_THROWS_EXCEPTION(BackupError, restore.commit());
        }
        // The old files and the stale journal are back and no temporary copy is left.
        QCOMPARE(fixture::contents(f.program), before);
    }

    void restoreIntoAFolderWithoutDataFiles()
    {
        Folders f;
        fixture::makeDataFiles(f.staging, QStringLiteral("新装"));
        const QString name = backup::writeBackup(f.staging, f.backups, at(9, 5, 1));
        // The program folder is empty, so there is nothing to replace or move aside.
        backup::Restore(QDir(f.backups).filePath(name), f.program).commit();
        QCOMPARE(fixture::marker(f.program), QStringLiteral("新装"));
    }

    void restoresAnArchiveOfTheZipTool()
    {
        Folders f;
        fixture::makeDataFiles(f.staging, QStringLiteral("手工打包"));
        fixture::makeDataFiles(f.program, QStringLiteral("旧"));
        const QString archive = QDir(f.backups).filePath(QStringLiteral("zuqquillet by hand.zip"));
        // The zip tool writes at level 9 and in the order main, pick, detail, so the restore must
        // not depend on libzip's level or entry order.
        QCOMPARE(fixture::run(QStringLiteral("zip"),
                              {QStringLiteral("-q"), QStringLiteral("-9"), archive, names::kMainFile, names::kPickFile,
                               names::kDetailFile},
                              f.staging),
                 0);
        backup::Restore(archive, f.program).commit();
        QCOMPARE(fixture::marker(f.program), QStringLiteral("手工打包"));
    }

    void hostileArchivesAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        // Each row names one way the archive is made hostile or broken below.
        for (const char* kind : {"parent path", "absolute path", "folder in name", "backslash path", "symlink entry",
                                 "entry marked as folder", "duplicate name", "extra file", "missing file",
                                 "bad compressed data", "wrong crc", "wrong size", "truncated", "not a database",
                                 "empty file", "damaged database", "files swapped", "not a zip"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void hostileArchivesAreRefused()
    {
        QFETCH(QString, kind);
        Folders f;
        fixture::makeDataFiles(f.staging, QStringLiteral("hostile"), 200);
        fixture::makeDataFiles(f.program, QStringLiteral("current"));
        const QString archive = QDir(f.backups).filePath(QStringLiteral("zuqquillet hostile.zip"));
        // dataEntries lists detail, main, pick lists, so index 1 is the main file.
        QList<fixture::ZipEntry> entries = fixture::dataEntries(f.staging);
        // A reference, so the edits below change the entry in the list that gets written.
        auto& main = entries[1];
        QByteArray patchFrom;
        QByteArray patchTo;

        if (kind == QLatin1String("parent path")) {
            // A name that climbs out of the target folder.
            main.name = QStringLiteral("../") + main.name;
        } else if (kind == QLatin1String("absolute path")) {
            // An absolute path pointing into the outside folder.
            main.name = QDir(f.outside).filePath(main.name);
        } else if (kind == QLatin1String("folder in name")) {
            main.name = QStringLiteral("sub/") + main.name;
        } else if (kind == QLatin1String("backslash path")) {
            main.name = QStringLiteral("..\\") + main.name;
        } else if (kind == QLatin1String("entry marked as folder")) {
            // The external attributes mark the entry as a directory while it still holds file
            // data.
            main.unixMode = S_IFDIR | 0755;
        } else if (kind == QLatin1String("duplicate name")) {
            // The third entry gets a placeholder as long as the data file names; after writing,
            // both copies of it (local and central header) are replaced byte for byte with main's
            // name, so the archive holds that name twice without any offset moving.
            entries[2].name = QStringLiteral("zuq_qx_#.dll");
            patchFrom = "zuq_qx_#.dll";
            patchTo = main.name.toUtf8();
        } else if (kind == QLatin1String("extra file")) {
            // A fourth entry besides the three data files.
            entries.append({QStringLiteral("readme.txt"), "hello"});
        } else if (kind == QLatin1String("missing file")) {
            // Drops the last entry, the pick lists.
            entries.removeLast();
        } else if (kind == QLatin1String("not a database")) {
            main.data = "这不是数据库\n";
        } else if (kind == QLatin1String("empty file")) {
            main.data.clear();
        } else if (kind == QLatin1String("damaged database")) {
            // Overwrite a b-tree page in the middle of the file.
            const int page = 4096;
            // The file must hold more than four pages, so the page overwritten below lies inside
            // it.
            QVERIFY(main.data.size() > 4 * page);
            // Bytes 8192 to 12287, the third 4096-byte page, become 0xA5.
            main.data.replace(2 * page, page, QByteArray(page, '\xA5'));
        } else if (kind == QLatin1String("files swapped")) {
            // Names stay right but the detail file's content sits under main's name and the
            // reverse.
            std::swap(entries[0].data, entries[1].data);
        }

        if (kind == QLatin1String("symlink entry")) {
            // The main file becomes a symlink into outside, and zip -y stores the link itself
            // rather than what it points to.
            QVERIFY(QFile::remove(QDir(f.staging).filePath(names::kMainFile)));
            QVERIFY(QFile::link(QDir(f.outside).filePath(QStringLiteral("target")),
                                QDir(f.staging).filePath(names::kMainFile)));
            QCOMPARE(fixture::run(QStringLiteral("zip"),
                                  {QStringLiteral("-q"), QStringLiteral("-y"), archive, names::kDetailFile,
                                   names::kMainFile, names::kPickFile},
                                  f.staging),
                     0);
        } else if (kind == QLatin1String("not a zip")) {
            // A SQLite file under a .zip name.
            fixture::writeFile(archive, fixture::readFile(QDir(f.staging).filePath(names::kMainFile)));
        } else {
            fixture::writeZip(archive, entries);
        }

        QByteArray bytes = fixture::readFile(archive);
        if (!patchFrom.isEmpty()) {
            // The placeholder appears exactly twice, in the local header and in the central
            // directory.
            QVERIFY(bytes.count(patchFrom) == 2);
            bytes.replace(patchFrom, patchTo);
        } else if (kind == QLatin1String("bad compressed data")) {
            // The archive must start with the first entry's local header.
            QCOMPARE(le32(bytes, 0), 0x04034b50u);
            // The data starts after the 30-byte fixed header, the name and the extra field, whose
            // lengths sit at offsets 26 and 28.
            const qsizetype data = 30 + le16(bytes, 26) + le16(bytes, 28);
            // Offset 18 of the local header holds the compressed size.
            const qsizetype size = le32(bytes, 18);
            QVERIFY(size > 16);
            // Flips bits in a byte in the middle of the first entry's compressed data.
            bytes[data + size / 2] = char(bytes[data + size / 2] ^ 0x5A);
        } else if (kind == QLatin1String("wrong crc")) {
            // Data intact, checksum in both headers off by one bit.
            const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
            QVERIFY(central > 0);
            // Offset 14 of the local header and offset 16 of the first central record both hold
            // the first entry's CRC-32.
            bytes[14] = char(bytes[14] ^ 1);
            bytes[central + 16] = char(bytes[central + 16] ^ 1);
        } else if (kind == QLatin1String("wrong size")) {
            // Data intact, stated length far too small: the extraction must not run on.
            const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
            QVERIFY(central > 0);
            // Offset 22 of the local header and offset 24 of the central record hold the
            // uncompressed size; both are set to 10, little-endian.
            for (const qsizetype at : {qsizetype(22), central + 24}) {
                bytes[at] = 10;
                bytes[at + 1] = bytes[at + 2] = bytes[at + 3] = 0;
            }
        } else if (kind == QLatin1String("truncated")) {
            // Keeps two thirds of the bytes, which cuts off the central directory at the end.
            bytes.truncate(bytes.size() * 2 / 3);
        }
        fixture::writeFile(archive, bytes);

        const auto programBefore = fixture::contents(f.program);
        // The root snapshot includes outside, so a file written through a path or link outside the
        // program folder is caught.
        const auto rootBefore = fixture::contents(f.root.path());
        bool refused = false;
        try {
            backup::Restore restore(archive, f.program);
            restore.commit();
        } catch (const BackupError& e) {
            refused = true;
            // Each refusal carries a message for the user.
            QVERIFY(!e.message().isEmpty());
        }
        QVERIFY2(refused, "a hostile archive was restored");
        QCOMPARE(fixture::contents(f.program), programBefore);
        QCOMPARE(fixture::contents(f.root.path()), rootBefore);
        QCOMPARE(fixture::marker(f.program), QStringLiteral("current"));
    }

    // Databases quillet cannot use or that would act on their own: refused with the reason.
    void foreignSchemasAreRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QString>("message");
        const QString m = names::kMainFile;
        // The index of the ledger's book filter is made blind to every change of b14, then
        // b14 changes: the file passes a quick check, yet the ledger would show no record.
        QTest::newRow("index disagrees with its table")
            << m
            << QStringList{QStringLiteral("PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = "
                                          "'CREATE INDEX qx_ab_b14 on qx_ab (b14) WHERE 0' WHERE name = 'qx_ab_b14'"),
                           QStringLiteral("UPDATE qx_ab SET b14 = '2'"),
                           QStringLiteral("PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql = "
                                          "'CREATE INDEX qx_ab_b14 on qx_ab (b14)' WHERE name = 'qx_ab_b14'")}
            << QStringLiteral("备份中的 zuq_qx_m.dll 已损坏: ");
        QTest::newRow("trigger") << m
                                 << QStringList{QStringLiteral(
                                        "CREATE TRIGGER wipe AFTER INSERT ON qx_ab BEGIN DELETE FROM qx_ab; END")}
                                 << QStringLiteral("备份中的 zuq_qx_m.dll 含有触发器 wipe，不是本程序的数据文件");
        QTest::newRow("missing column") << m << QStringList{QStringLiteral("ALTER TABLE qx_ab DROP COLUMN b9")}
                                        << QStringLiteral(
                                               "备份中的 zuq_qx_m.dll 的数据表 qx_ab 字段不符，不是本程序的数据文件");
        QTest::newRow("extra column") << names::kDetailFile
                                      << QStringList{QStringLiteral("ALTER TABLE qx_ub ADD COLUMN ub6 nvarchar(1)")}
                                      << QStringLiteral(
                                             "备份中的 zuq_qx_u.dll 的数据表 qx_ub 字段不符，不是本程序的数据文件");
        // aid becomes a plain text column instead of the key quillet expects.
        QTest::newRow("key that is not auto-numbered")
            << m
            << QStringList{QStringLiteral("DROP TABLE qx_aa"),
                           QStringLiteral("CREATE TABLE qx_aa (aid nvarchar(10), a1 nvarchar(20), a2 nvarchar(50), "
                                          "a3 nvarchar(40), a6 nvarchar(1))")}
            << QStringLiteral("备份中的 zuq_qx_m.dll 的数据表 qx_aa 字段 aid 定义不符，不是本程序的数据文件");
        // Same columns, but a CHECK constraint is added to the definition.
        QTest::newRow("check constraint")
            << names::kPickFile
            << QStringList{QStringLiteral("DROP TABLE a1"),
                           QStringLiteral("CREATE TABLE a1 (zid integer primary key autoincrement, "
                                          "z1 nvarchar(160) CHECK (length(z1) < 2))")}
            << QStringLiteral("备份中的 zuq_qx_f.dll 的数据表 a1 字段定义不符，不是本程序的数据文件");
        QTest::newRow("virtual table") << m << QStringList{QStringLiteral("CREATE VIRTUAL TABLE search USING fts4(b3)")}
                                       << QStringLiteral(
                                              "备份中的 zuq_qx_m.dll 含有虚拟表 search，不是本程序的数据文件");
        QTest::newRow("view") << m << QStringList{QStringLiteral("CREATE VIEW incomes AS SELECT * FROM qx_ab")}
                              << QStringLiteral("备份中的 zuq_qx_m.dll 含有视图 incomes，不是本程序的数据文件");
        QTest::newRow("extra table") << names::kDetailFile << QStringList{QStringLiteral("CREATE TABLE notes (x)")}
                                     << QStringLiteral(
                                            "备份中的 zuq_qx_u.dll 含有多余的数据表 notes，不是本程序的数据文件");
        QTest::newRow("foreign index") << m << QStringList{QStringLiteral("CREATE INDEX by_name ON qx_aa (a1)")}
                                       << QStringLiteral(
                                              "备份中的 zuq_qx_m.dll 含有多余的索引 by_name，不是本程序的数据文件");
        // A qx_ac with an extra ac3 column.
        QTest::newRow("statement table of another shape")
            << m
            << QStringList{QStringLiteral(
                   "CREATE TABLE qx_ac (acid integer primary key, ac1 nvarchar(20), ac2 nvarchar(200), "
                   "ac3 nvarchar(20))")}
            << QStringLiteral("备份中的 zuq_qx_m.dll 的数据表 qx_ac 字段不符，不是本程序的数据文件");
        // A table name that belongs to another data file counts as an extra table here.
        QTest::newRow("table of another file")
            << names::kPickFile << QStringList{QStringLiteral("ALTER TABLE a2 RENAME TO qx_ub")}
            << QStringLiteral("备份中的 zuq_qx_f.dll 含有多余的数据表 qx_ub，不是本程序的数据文件");
    }

    void foreignSchemasAreRefused()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, sql);
        QFETCH(QString, message);
        Folders f;
        fixture::makeDataFiles(f.staging, QStringLiteral("hostile"), 300);
        // The statements change the named file in staging before it is zipped.
        for (const QString& statement : sql)
            fixture::exec(QDir(f.staging).filePath(file), statement);
        const QString archive = QDir(f.backups).filePath(QStringLiteral("zuqquillet hostile.zip"));
        fixture::writeZip(archive, fixture::dataEntries(f.staging));
        fixture::makeDataFiles(f.program, QStringLiteral("current"));
        const auto before = fixture::contents(f.root.path());

        QString refused;
        try {
            backup::Restore(archive, f.program).commit();
        } catch (const BackupError& e) {
            refused = e.message();
        }
        // A message ending in ": " is a prefix followed by detail from the check; any other must
        // match the refusal exactly.
        QVERIFY2(refused.startsWith(message) && (message.endsWith(QLatin1String(": ")) || refused == message),
                 qPrintable(refused));
        // The refusal must leave every folder under root as it was.
        QCOMPARE(fixture::contents(f.root.path()), before);
    }

#ifdef QUILLET_TEST_HOOKS
    // Pauses the backup half-way through a pause point of the test hooks.
    // Another user must never read an archive, not even the half-written one.
    void archiveIsOwnerOnlyWhileItIsWritten()
    {
        Folders f;
        fixture::makeDataFiles(f.program, QStringLiteral("私人"), 2000);
        const QString marker = f.root.filePath(QStringLiteral("paused"));
        // Names a marker file: the backup creates it when it pauses and goes on once the test
        // removes it.
        qputenv("QUILLET_TEST_BACKUP_PAUSE", QFile::encodeName(marker));
        // With umask 0 new files would get the mode asked for at creation, so 0600 must come from
        // the backup code itself.
        const mode_t oldMask = ::umask(0); // an open umask must not matter
        QString written;
        // The backup runs in its own thread so the test can inspect the folder while it is paused.
        std::thread backupThread([&] { written = backup::writeBackup(f.program, f.backups, at(9, 5, 1)); });
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 20000);
        // While paused, the backup folder holds exactly one file, the partial archive.
        const QStringList during = QDir(f.backups).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(during.size(), 1);
        const QString partial = QDir(f.backups).filePath(during.first());
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(partial).constData(), &st), 0);
        // Removing the marker lets the paused backup finish.
        QFile::remove(marker);
        backupThread.join();
        ::umask(oldMask);
        qunsetenv("QUILLET_TEST_BACKUP_PAUSE");
        QVERIFY(st.st_size > 0);
        // The partial file was owner-only while it was being written.
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
        // The partial file became the final archive; nothing else is left in the folder.
        QCOMPARE(QDir(f.backups).entryList(QDir::Files | QDir::Hidden), QStringList{written});
        QCOMPARE(::stat(QFile::encodeName(QDir(f.backups).filePath(written)).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
    }
#endif

    // Kept before a restore: whatever is there now, even a lost or broken file.
    void safetyArchiveKeepsWhatThereIs()
    {
        Folders f;
        fixture::makeDataFiles(f.program, QStringLiteral("恢复前"), 40);
        QVERIFY(QFile::remove(QDir(f.program).filePath(names::kPickFile)));
        fixture::writeFile(QDir(f.program).filePath(names::kDetailFile), "坏了的文件");
        // The safety archive takes whatever is present: the main file and the broken detail file,
        // but not the removed pick lists.
        const QString name = backup::writeSafetyArchive(f.program, f.backups, at(9, 5, 1));
        // Safety archives get a suffix after the time part but still count as archives in the
        // listing.
        QCOMPARE(name, QStringLiteral("zuqquillet 2013-07-23 9_05_01 恢复前自动备份.zip"));
        QCOMPARE(backup::listArchives(f.backups), QStringList{name});
        QCOMPARE(zipNames(QDir(f.backups).filePath(name)), QStringList({names::kDetailFile, names::kMainFile}));
        QCOMPARE(fixture::run(QStringLiteral("unzip"),
                              {QStringLiteral("-q"), QDir(f.backups).filePath(name), QStringLiteral("-d"), f.staging},
                              f.root.path()),
                 0);
        QCOMPARE(fixture::marker(f.staging), QStringLiteral("恢复前"));
        // The broken file is stored byte for byte, not refused.
        QCOMPARE(fixture::readFile(QDir(f.staging).filePath(names::kDetailFile)), QByteArray("坏了的文件"));

        QDir(f.program).removeRecursively();
        QDir().mkpath(f.program);
        // With no data files at all, no archive is written and the name is empty.
        QCOMPARE(backup::writeSafetyArchive(f.program, f.backups, at(9, 5, 2)), QString());
    }

    void listingKeepsToArchives()
    {
        Folders f;
        fixture::makeDataFiles(f.program, QStringLiteral("甲"));
        const QString a = backup::writeBackup(f.program, f.backups, at(10, 0, 0));
        const QString b = backup::writeBackup(f.program, f.backups, at(9, 0, 0));
        const QDir dir(f.backups);
        // Look-alikes below: a zip with another prefix, a non-zip name, a hidden part file, a
        // folder and a symlink; none may be listed.
        fixture::writeFile(dir.filePath(QStringLiteral("notes.zip")), "x");
        fixture::writeFile(dir.filePath(QStringLiteral("zuqquillet.txt")), "x");
        fixture::writeFile(dir.filePath(QStringLiteral(".zuqquillet-abc.part")), "x");
        QVERIFY(dir.mkdir(QStringLiteral("zuqquillet folder.zip")));
        QVERIFY(QFile::link(dir.filePath(a), dir.filePath(QStringLiteral("zuqquillet link.zip"))));
        // Newest first: ten o'clock before nine, though "1" sorts before "9" as text.
        QCOMPARE(backup::listArchives(f.backups), QStringList({a, b}));
        // A missing folder or an empty path gives an empty list, not an error.
        QCOMPARE(backup::listArchives(dir.filePath(QStringLiteral("gone"))), QStringList());
        QCOMPARE(backup::listArchives(QString()), QStringList());
    }
};

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestBackupArchive)
#include "tst_backup_archive.moc"
