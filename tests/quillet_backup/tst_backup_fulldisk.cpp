/*
 * Drives the backup tool's window against a small mounted filesystem that is nearly full, in three
 * cases: a backup whose target folder sits on it, a restore while that backup folder is full, and
 * a restore into a program folder that sits on it. Each case clicks through the welcome and
 * restore pages and waits for the result page's error panel. It then checks the shown reason, that
 * neither the small disk nor the program folder changed, and that the instance guard is free.
 * Finally it releases the filler space, repeats the same step and expects the success panel and
 * the matching ledger marker.
 */
#include "fixture.h"
#include "smallfilesystem.h"
#include "tempprogramfolder.h"

#include "platform/instanceguard.h"
#include "platform/names.h"
#include "quillet_backup/archive.h"
#include "quillet_backup/backupframe.h"
#include "quillet_backup/mainwindow.h"
#include "quillet_backup/restoreframe.h"
#include "quillet_backup/resultframe.h"
#include "quillet_backup/welcomeframe.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using backup::MainWindow;

namespace {

// The result page alone is not enough, because the success panels live on the same page; only a
// visible error panel counts.
bool onErrorPage(MainWindow& main)
{
    return main.currentPage() == fixture::resultPage(&main) && child(fixture::resultPage(&main), "pl_end")->isVisible();
}

} // namespace

// A disk that is full: every failure ends on the error page with the reason, leaves no partial
// archive and changes no data file.
class TestBackupFullDisk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row says which folder lives on the full disk, whether a restore or a backup is started,
    // and the exact reason text. The second row's reason is the first row's reason behind a
    // prefix, so the restore reports the failed backup inside it as its cause.
    void fullDisksStopBackupAndRestore_data()
    {
        QTest::addColumn<QString>("full");
        QTest::addColumn<bool>("restore");
        QTest::addColumn<QString>("reason");
        QTest::newRow("backup into a full backup folder")
            << QStringLiteral("backups") << false << QStringLiteral("备份位置磁盘空间不足，备份未完成");
        QTest::newRow("restore while the backup folder is full")
            << QStringLiteral("backups") << true
            << QStringLiteral("恢复前未能备份当前数据，恢复未进行: 备份位置磁盘空间不足，备份未完成");
        QTest::newRow("restore into a full program folder")
            << QStringLiteral("program") << true << QStringLiteral("程序文件夹所在磁盘空间不足");
    }

    void fullDisksStopBackupAndRestore()
    {
        QFETCH(QString, full);
        QFETCH(bool, restore);
        QFETCH(QString, reason);
        TempProgramFolder folder;
        // A 24 MiB filesystem (24 * 1024 * 1024 bytes), small enough to be filled quickly.
        SmallFileSystem disk(24 * 1024 * 1024);
        QUILLET_REQUIRE_MOUNTED(disk);
        // The full disk holds either the backup folder or the program folder.
        const QString program = full == QLatin1String("program") ? disk.path() : folder.path();
        // Exactly one of the two folders lands on the small disk; the other stays in the temporary
        // folder, so only writes to the chosen side can run out of room.
        const QString backups = full == QLatin1String("backups") ? disk.path() : folder.file(QStringLiteral("备份"));
        // The tool is pointed at the program folder both through QUILLET_HOME and through the
        // working directory.
        qputenv("QUILLET_HOME", QFile::encodeName(program));
        QDir::setCurrent(program);
        QDir().mkpath(backups);
        fixture::writeFile(QDir(program).filePath(names::kBackupSettings),
                           "[set_dir]\nmldir=" + backups.toUtf8() + "\n");
        // The program folder and the staging folder get different markers, so fixture::marker
        // later tells which set of data the program folder holds.
        fixture::makeDataFiles(program, QStringLiteral("现在的账本"), 2000);
        const QString staging = folder.file(QStringLiteral("staging"));
        QDir().mkpath(staging);
        fixture::makeDataFiles(staging, QStringLiteral("备份时的账本"), 2000);
        // The archive is written while the disk still has room, so it exists complete for the
        // restore cases.
        const QString archive = backup::writeBackup(staging, backups, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
        // The disk is filled only after the archive is in place; from here on, further writes to
        // it are the ones expected to fail.
        disk.fill(8192);
        // Both snapshots are taken after filling. Equal contents afterwards mean no partial
        // archive was left and no data file was touched.
        const auto before = fixture::contents(disk.path());
        const auto dataBefore = fixture::contents(program);

        MainWindow main;
        main.show();
        // Zero intervals let both pages go on at once instead of waiting on their timers.
        child<QTimer>(fixture::restorePage(&main), "Timer1")->setInterval(0);
        child<QTimer>(fixture::backupPage(&main), "Timer1")->setInterval(0);
        if (restore) {
            QTest::mouseClick(child<QPushButton>(fixture::welcomePage(&main), "bsSkinButton2"), Qt::LeftButton);
            QListWidget* list = child<QListWidget>(fixture::restorePage(&main), "bsSkinListBox1");
            // Exactly one archive must be listed: the one written above.
            QCOMPARE(list->count(), 1);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
            QCOMPARE(fixture::restorePage(&main)->chosen(), archive);
            QTest::mouseClick(child<QToolButton>(fixture::restorePage(&main), "bsSkinSpeedButton2"), Qt::LeftButton);
        } else {
            QTest::mouseClick(child<QPushButton>(fixture::welcomePage(&main), "bsSkinButton1"), Qt::LeftButton);
        }
        // Waits up to 30 s for the failure to show.
        QTRY_VERIFY_WITH_TIMEOUT(onErrorPage(main), 30000);
        QCOMPARE(child<QLabel>(fixture::resultPage(&main), "lb_reason")->text(), reason);
        QCOMPARE(fixture::contents(disk.path()), before);
        QCOMPARE(fixture::contents(program), dataBefore);
        QCOMPARE(fixture::marker(program), QStringLiteral("现在的账本"));
        InstanceGuard quillet(names::kInstanceGuard);
        // Succeeding here shows that the tool does not still hold the guard after the failure.
        QVERIFY(quillet.tryAcquire());

        // With room again the same step works.
        disk.release();
        // Leaves the result page so that the welcome page's buttons can be pressed for the retry.
        QTest::mouseClick(child<QPushButton>(fixture::resultPage(&main), "bt_fanhui"), Qt::LeftButton);
        // The test's own hold on the guard is given up before the retry, so it cannot block the
        // tool.
        quillet.release();
        if (restore) {
            QTest::mouseClick(child<QPushButton>(fixture::welcomePage(&main), "bsSkinButton2"), Qt::LeftButton);
            // Selects the row directly; the mouse selection was already checked in the failing
            // pass.
            child<QListWidget>(fixture::restorePage(&main), "bsSkinListBox1")->setCurrentRow(0);
            QTest::mouseClick(child<QToolButton>(fixture::restorePage(&main), "bsSkinSpeedButton2"), Qt::LeftButton);
        } else {
            QTest::mouseClick(child<QPushButton>(fixture::welcomePage(&main), "bsSkinButton1"), Qt::LeftButton);
        }
        QWidget* done = restore ? child(fixture::resultPage(&main), "pl_ok_huifu")
                                : child(fixture::resultPage(&main), "pl_ok_beifen");
        QTRY_VERIFY_WITH_TIMEOUT(main.currentPage() == fixture::resultPage(&main) && done->isVisible(), 30000);
        // A restore brings in the archive's marker, while a backup leaves the current one in
        // place.
        QCOMPARE(fixture::marker(program), restore ? QStringLiteral("备份时的账本") : QStringLiteral("现在的账本"));
    }
};

// main is written by hand so that the private mounts are entered before QApplication is created.
int main(int argc, char** argv)
{
    smallfs::enterPrivateMounts(); // while the process has one thread
    QApplication app(argc, argv);
    TestBackupFullDisk test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_backup_fulldisk.moc"
