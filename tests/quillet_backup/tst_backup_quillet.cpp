/*
 * Runs the real quillet program as a child process beside the backup tool's window and checks how
 * the two interact. A restore must get a running quillet to close by request and exit normally. A
 * bad archive must be refused while quillet keeps running, and a quillet whose event loop is
 * blocked must be waited for without freezing the window. Other cases check where quillet puts its
 * lock and close socket when the runtime folder is unset, open to everyone or owned by someone
 * else, and what it prints when it has no private folder. The rest check that a backup leaves
 * quillet running and that the backup program stays up without touching data files.
 */
#include "fixture.h"
#include "tempprogramfolder.h"

#include "platform/closechannel.h"
#include "platform/instanceguard.h"
#include "platform/names.h"
#include "quillet_backup/archive.h"
#include "quillet_backup/backupframe.h"
#include "quillet_backup/mainwindow.h"
#include "quillet_backup/restoreframe.h"
#include "quillet_backup/resultframe.h"
#include "quillet_backup/seams.h"
#include "quillet_backup/welcomeframe.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QLocalSocket>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

using backup::MainWindow;

namespace {

// The real quillet on the test's program folder, offscreen. It inherits QUILLET_HOME and the
// private runtime folder set by TempProgramFolder.
class Quillet {
public:
    // The extra variables go in first, so the fixed settings below replace any of them that share
    // a name.
    explicit Quillet(const TempProgramFolder& folder, const QMap<QString, QString>& extra = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = extra.begin(); it != extra.end(); ++it)
            env.insert(it.key(), it.value());
        // Offscreen lets quillet run without a display. QUILLET_SITE is pointed at a local
        // address.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUILLET_HOME"), folder.path());
        env.insert(QStringLiteral("QUILLET_SITE"), QStringLiteral("http://127.0.0.1:9/"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder.path());
        // Quillet's own output goes straight into the test's output, which helps when a case
        // fails.
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QDir(TempProgramFolder::buildDir()).filePath(names::kQuilletProgram), {});
    }
    ~Quillet()
    {
        // Only a process that is still running is killed; one that the test has already closed is
        // left alone.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    // Running, holding its instance guard and listening for a close request.
    bool ready()
    {
        if (process.state() != QProcess::Running)
            return false;
        // A failed tryAcquire means some process holds the guard. Together with the running state
        // and the socket file, this means quillet has got far enough to answer close requests.
        InstanceGuard probe(names::kInstanceGuard);
        return !probe.tryAcquire() && QFileInfo::exists(closechannel::socketPath(names::kApplicationTitle));
    }

    QProcess process;
};

// Asks quillet to close and then hangs up without confirming, as a restore that gave up does.
// True once quillet has answered: its event loop has got to every request sent before.
[[maybe_unused]] bool askWithoutConfirming()
{
    QLocalSocket socket;
    socket.connectToServer(closechannel::socketPath(names::kApplicationTitle));
    if (!socket.waitForConnected(5000))
        return false;
    // One request line is sent, then the function waits up to 10 s per read for a whole reply
    // line. The socket goes out of scope without sending a confirmation.
    socket.write("close\n");
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(10000))
            return false;
    }
    // Only the exact reply line "ready" counts as an answer.
    return socket.readLine() == "ready\n";
}

struct Setup {
    TempProgramFolder folder;
    // Members initialise in declaration order, so folder already exists when this runs. The name
    // holds a space and non-ASCII characters, so paths are exercised with both.
    QString backups = folder.file(QStringLiteral("备份 数据"));
    Setup()
    {
        QDir().mkpath(backups);
        // The settings file points the backup folder at the folder just created.
        folder.writeFile(names::kBackupSettings, "[set_dir]\nmldir=" + backups.toUtf8() + "\n[set_tishi]\nztc=0\n");
    }
};

void click(QAbstractButton* button)
{
    // A failure here returns only from click; the calling test goes on, but it is already marked
    // failed.
    QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Lists the archives, chooses the first and starts its restore, with the timer as tests run it.
void startRestoreOfTheFirstArchive(MainWindow& main)
{
    child<QTimer>(fixture::restorePage(&main), "Timer1")->setInterval(0);
    click(child<QPushButton>(fixture::welcomePage(&main), "bsSkinButton2"));
    QListWidget* list = child<QListWidget>(fixture::restorePage(&main), "bsSkinListBox1");
    // Clicks the centre of the first item's rectangle on the viewport, so the selection comes from
    // the mouse as a user's would.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    click(child<QToolButton>(fixture::restorePage(&main), "bsSkinSpeedButton2"));
}

QMap<QString, QByteArray> dataFileBytes(const TempProgramFolder& folder)
{
    QMap<QString, QByteArray> files;
    // Reads every data file's bytes, for exact before-and-after comparisons.
    for (const QString& file : backup::dataFiles())
        files.insert(file, fixture::readFile(folder.file(file)));
    return files;
}

bool showing(MainWindow& main, QWidget* panel)
{
    return main.currentPage() == fixture::resultPage(&main) && panel->isVisible();
}

} // namespace

class TestBackupQuillet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void restoreClosesARunningQuilletFirst()
    {
        Setup s;
        const QString staging = s.folder.file(QStringLiteral("staging"));
        QDir().mkpath(staging);
        // The 25 here is the qx_ab row count checked once quillet has run on the restored files.
        fixture::makeDataFiles(staging, QStringLiteral("备份时的账本"), 25);
        const QString name = backup::writeBackup(staging, s.backups, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));

        Quillet quillet(s.folder);
        QTRY_VERIFY_WITH_TIMEOUT(quillet.ready(), 30000);
        for (const QString& file : backup::dataFiles())
            QVERIFY(QFile::exists(s.folder.file(file)));
        // Quillet made its own data files on start, and their marker differs from the archive's.
        QVERIFY(fixture::marker(s.folder.path()) != QStringLiteral("备份时的账本"));

        MainWindow main;
        main.show();
        child<QTimer>(fixture::restorePage(&main), "Timer1")->setInterval(0);
        click(child<QPushButton>(fixture::welcomePage(&main), "bsSkinButton2"));
        QCOMPARE(child<QListWidget>(fixture::restorePage(&main), "bsSkinListBox1")->count(), 1);
        QListWidget* list = child<QListWidget>(fixture::restorePage(&main), "bsSkinListBox1");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QCOMPARE(fixture::restorePage(&main)->chosen(), name);
        click(child<QToolButton>(fixture::restorePage(&main), "bsSkinSpeedButton2"));

        // Waiting for either panel ends the wait as soon as the restore fails; the next check then
        // shows the failure reason.
        QTRY_VERIFY_WITH_TIMEOUT(showing(main, child(fixture::resultPage(&main), "pl_ok_huifu")) ||
                                     showing(main, child(fixture::resultPage(&main), "pl_end")),
                                 30000);
        QVERIFY2(showing(main, child(fixture::resultPage(&main), "pl_ok_huifu")),
                 qPrintable(child<QLabel>(fixture::resultPage(&main), "lb_reason")->text()));
        // It was closed by the request, not killed.
        QTRY_COMPARE_WITH_TIMEOUT(quillet.process.state(), QProcess::NotRunning, 10000);
        // A normal exit tells the close request apart from the kill in the destructor or a crash.
        QCOMPARE(quillet.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(fixture::marker(s.folder.path()), QStringLiteral("备份时的账本"));
        for (const QString& file : backup::dataFiles())
            QCOMPARE(fixture::integrity(s.folder.file(file)), QStringLiteral("ok"));

        // quillet starts again on the restored files and keeps them.
        Quillet again(s.folder);
        QTRY_VERIFY_WITH_TIMEOUT(again.ready(), 30000);
        // The second quillet is closed by request, so its final writes are done before the marker
        // and the count are read.
        QVERIFY(closechannel::sendCloseRequest(names::kApplicationTitle));
        QTRY_COMPARE_WITH_TIMEOUT(again.process.state(), QProcess::NotRunning, 10000);
        QCOMPARE(fixture::marker(s.folder.path()), QStringLiteral("备份时的账本"));
        QCOMPARE(fixture::count(s.folder.file(names::kMainFile), QStringLiteral("select count(*) from qx_ab")), 25);
    }

    void aBadArchiveLeavesQuilletRunning()
    {
        Setup s;
        const QString staging = s.folder.file(QStringLiteral("staging"));
        QDir().mkpath(staging);
        fixture::makeDataFiles(staging, QStringLiteral("坏"));
        // The second entry's bytes are replaced with text that is not a database, and the zip is
        // written straight into the backup folder for the restore page to list.
        auto entries = fixture::dataEntries(staging);
        entries[1].data = "not a database";
        fixture::writeZip(QDir(s.backups).filePath(QStringLiteral("zuqquillet bad.zip")), entries);

        Quillet quillet(s.folder);
        QTRY_VERIFY_WITH_TIMEOUT(quillet.ready(), 30000);
        // The snapshot is taken once quillet is ready, so it includes whatever quillet wrote on
        // start.
        const QMap<QString, QByteArray> before = dataFileBytes(s.folder);

        MainWindow main;
        main.show();
        startRestoreOfTheFirstArchive(main);
        QTRY_VERIFY_WITH_TIMEOUT(showing(main, child(fixture::resultPage(&main), "pl_end")), 30000);
        // The archive was refused before quillet was asked to close.
        QVERIFY(quillet.ready());
        // Data bytes identical to the snapshot show that nothing was replaced.
        QCOMPARE(dataFileBytes(s.folder), before);
    }

#ifdef QUILLET_TEST_HOOKS
    // A quillet whose event loop is blocked cannot answer. The backup tool waits without
    // freezing; if quillet answers in time it closes and the restore goes on, if not the
    // restore fails and quillet, once free again, does not close on the stale request.
    void restoreAgainstABusyQuillet_data()
    {
        QTest::addColumn<bool>("answersInTime");
        QTest::newRow("busy longer than the wait") << false;
        QTest::newRow("busy for part of the wait") << true;
    }

    void restoreAgainstABusyQuillet()
    {
        QFETCH(bool, answersInTime);
        Setup s;
        const QString staging = s.folder.file(QStringLiteral("staging"));
        QDir().mkpath(staging);
        fixture::makeDataFiles(staging, QStringLiteral("备份时的账本"), 5);
        backup::writeBackup(staging, s.backups, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        const QString busy = s.folder.file(QStringLiteral("busy"));
        // QUILLET_TEST_BUSY names a file, and the test removes that file to free quillet.
        Quillet quillet(s.folder, {{QStringLiteral("QUILLET_TEST_BUSY"), busy}});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(busy), 30000); // listening, then blocked
        QVERIFY(quillet.ready());
        const QMap<QString, QByteArray> before = dataFileBytes(s.folder);

        // 60 s leaves time for quillet to answer once freed; 1500 ms runs out while it is still
        // blocked.
        backup::setCloseTimeout(answersInTime ? 60000 : 1500);
        // Puts the shared timeout back to 15000 even when a check returns early.
        const auto resetTimeout = qScopeGuard([] { backup::setCloseTimeout(15000); });
        MainWindow main;
        main.show();
        startRestoreOfTheFirstArchive(main);
        QLabel* waiting = child<QLabel>(fixture::restorePage(&main), "lb_waiting");
        QTRY_VERIFY_WITH_TIMEOUT(waiting->isVisible(), 30000);
        QCOMPARE(waiting->text(), QStringLiteral("正在等待 Quillmate 关闭……"));
        // The window handles its events while it waits.
        bool handled = false;
        bool stillWaiting = false;
        // A zero-delay timer fires only when the window's event loop runs. If it fires while the
        // waiting label is still shown on the restore page, the wait did not block the loop.
        QTimer::singleShot(0, &main, [&] {
            handled = true;
            stillWaiting = waiting->isVisible() && main.currentPage() == fixture::restorePage(&main);
        });
        QTRY_VERIFY(handled);
        QVERIFY(stillWaiting);

        if (answersInTime) {
            // Removing the file frees quillet while the 60 s wait is still running.
            QFile::remove(busy);
            QTRY_VERIFY_WITH_TIMEOUT(showing(main, child(fixture::resultPage(&main), "pl_ok_huifu")) ||
                                         showing(main, child(fixture::resultPage(&main), "pl_end")),
                                     60000);
            QVERIFY2(showing(main, child(fixture::resultPage(&main), "pl_ok_huifu")),
                     qPrintable(child<QLabel>(fixture::resultPage(&main), "lb_reason")->text()));
            QTRY_COMPARE_WITH_TIMEOUT(quillet.process.state(), QProcess::NotRunning, 10000);
            QCOMPARE(fixture::marker(s.folder.path()), QStringLiteral("备份时的账本"));
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(showing(main, child(fixture::resultPage(&main), "pl_end")), 30000);
        QCOMPARE(child<QLabel>(fixture::resultPage(&main), "lb_reason")->text(),
                 QStringLiteral("Quillmate 仍在运行，未能关闭；数据未作任何改动"));
        // Timing out must leave every data file byte for byte as before.
        QCOMPARE(dataFileBytes(s.folder), before);

        // Free again, quillet reads the request nobody waits for any more and stays open.
        QFile::remove(busy);
        QVERIFY(askWithoutConfirming());
        // Two answered requests in a row: once the second is answered, quillet has handled the
        // stale request and the first of these. ready() then confirms that none of them closed it.
        QVERIFY(askWithoutConfirming());
        QVERIFY(quillet.ready());
        // A real close request, waiting up to 10 s for an answer, ends the process normally.
        QVERIFY(closechannel::sendCloseRequest(names::kApplicationTitle, 10000));
        QTRY_COMPARE_WITH_TIMEOUT(quillet.process.state(), QProcess::NotRunning, 10000);
        QCOMPARE(quillet.process.exitStatus(), QProcess::NormalExit);
    }
#endif

    // The runtime folder is missing, shared or someone else's: quillet keeps its lock and close
    // channel in a folder of its own and places nothing in the other.
    void quilletKeepsOutOfForeignRuntimeFolders_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("not set") << QStringLiteral("unset");
        QTest::newRow("open to everyone") << QStringLiteral("0777");
        QTest::newRow("owned by another user") << QStringLiteral("other owner");
    }

    void quilletKeepsOutOfForeignRuntimeFolders()
    {
        QFETCH(QString, kind);
        Setup s;
        const QString home = s.folder.file(QStringLiteral("home"));
        const QString foreign = s.folder.file(QStringLiteral("foreign run"));
        QVERIFY(QDir().mkpath(foreign));
        QVERIFY(QDir().mkpath(home));
        // Quillet inherits the test process's environment, so the variables are changed here and
        // restored by the scope guard however the case ends.
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray oldHome = qgetenv("HOME");
        const auto restoreEnv = qScopeGuard([&] {
            qputenv("XDG_RUNTIME_DIR", oldRuntime);
            qputenv("HOME", oldHome);
        });
        qputenv("HOME", QFile::encodeName(home));
        if (kind == QLatin1String("unset")) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(foreign));
            if (kind == QLatin1String("0777")) {
                // 0777 leaves the folder writable by every user.
                QCOMPARE(::chmod(QFile::encodeName(foreign).constData(), 0777), 0);
            } else {
                QCOMPARE(::chmod(QFile::encodeName(foreign).constData(), 0700), 0);
                // chown hands the folder to uid 65534, which this row uses as another user's
                // owner.
                QCOMPARE(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
            }
        }

        Quillet first(s.folder);
        QTRY_VERIFY_WITH_TIMEOUT(first.ready(), 30000);
        // The folder quillet must use instead, under the test's HOME.
        const QString own = QDir(home).filePath(QStringLiteral(".cache/quillmate-run"));
        QCOMPARE(QFileInfo(closechannel::socketPath(names::kApplicationTitle)).absolutePath(), own);
        struct stat st;
        // lstat does not follow a symlink, so a link in place of the folder would fail the mode
        // and owner checks.
        QCOMPARE(::lstat(QFile::encodeName(own).constData(), &st), 0);
        // Exactly 0700 and owned by the effective user, whatever the runtime folder was.
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
        QCOMPARE(st.st_uid, ::geteuid());

        // The guard works there: a second copy ends at once and the first keeps running.
        Quillet second(s.folder);
        // The second copy must end by itself within 30 s with exit code 0, while the first keeps
        // the guard.
        QVERIFY(second.process.waitForFinished(30000));
        QCOMPARE(second.process.exitCode(), 0);
        QVERIFY(first.ready());
        QVERIFY(closechannel::sendCloseRequest(names::kApplicationTitle, 10000));
        QTRY_COMPARE_WITH_TIMEOUT(first.process.state(), QProcess::NotRunning, 10000);
        // The foreign folder must still be empty, hidden entries included.
        QCOMPARE(QDir(foreign).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // No folder of the user's own can be had: quillet still starts, as the first copy, and says
    // that the backup tool cannot close it.
    void withoutAPrivateFolderQuilletStartsAndSaysSo()
    {
        Setup s;
        const QString home = s.folder.file(QStringLiteral("home"));
        const QString shared = s.folder.file(QStringLiteral("shared run"));
        QVERIFY(QDir().mkpath(home + QStringLiteral("/.cache")));
        QVERIFY(QDir().mkpath(shared));
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
        // A plain file at the private folder's path keeps the folder from being made.
        fixture::writeFile(home + QStringLiteral("/.cache/quillmate-run"), "a file where the folder should be");
        QProcess quillet;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUILLET_SITE"), QStringLiteral("http://127.0.0.1:9/"));
        env.insert(QStringLiteral("HOME"), home);
        env.remove(QStringLiteral("XDG_CACHE_HOME"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), shared);
        quillet.setProcessEnvironment(env);
        quillet.start(QDir(TempProgramFolder::buildDir()).filePath(names::kQuilletProgram), {});
        // The exact message expected on standard error, in UTF-8.
        const QByteArray said =
            QStringLiteral("没有只属于当前用户的运行文件夹（$XDG_RUNTIME_DIR 或 ~/.cache/quillmate-run）。\n"
                           "从备份恢复数据前，请先手动关闭 Quillmate。")
                .toUtf8();
        QByteArray err;
        // Error output is gathered across polls, since the message can arrive in pieces. The wait
        // stops when the message is complete or when quillet has ended.
        QTRY_VERIFY_WITH_TIMEOUT(
            (err += quillet.readAllStandardError()).contains(said) || quillet.state() == QProcess::NotRunning, 30000);
        // Quillet must still be running after printing the message; if it is not, the gathered
        // error output is shown.
        QVERIFY2(quillet.state() == QProcess::Running, err.constData());
        // Nothing may be placed in the shared folder.
        QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
        quillet.kill();
        quillet.waitForFinished(10000);
    }

    void backupWhileQuilletRunsLeavesItRunning()
    {
        Setup s;
        Quillet quillet(s.folder);
        QTRY_VERIFY_WITH_TIMEOUT(quillet.ready(), 30000);

        MainWindow main;
        main.show();
        child<QTimer>(fixture::backupPage(&main), "Timer1")->setInterval(0);
        click(child<QPushButton>(fixture::welcomePage(&main), "bsSkinButton1"));
        QTRY_VERIFY_WITH_TIMEOUT(showing(main, child(fixture::resultPage(&main), "pl_ok_beifen")) ||
                                     showing(main, child(fixture::resultPage(&main), "pl_end")),
                                 30000);
        QVERIFY2(showing(main, child(fixture::resultPage(&main), "pl_ok_beifen")),
                 qPrintable(child<QLabel>(fixture::resultPage(&main), "lb_reason")->text()));
        // The backup must not have asked quillet to close.
        QVERIFY(quillet.ready());

        // The result page shows the archive's name relative to the backup folder.
        const QString archive =
            QDir(s.backups).filePath(child<QLabel>(fixture::resultPage(&main), "lb_filename")->text());
        QByteArray out;
        // An exit code of 0 from unzip -t means the archive passes the standard zip tool's test.
        QCOMPARE(fixture::run(QStringLiteral("unzip"), {QStringLiteral("-t"), archive}, s.folder.path(), &out), 0);
        const QString copy = s.folder.file(QStringLiteral("copy"));
        QDir().mkpath(copy);
        // Restores into a separate folder, so the running quillet's files are left alone while the
        // archive is checked.
        backup::Restore(archive, copy).commit();
        for (const QString& file : backup::dataFiles())
            QCOMPARE(fixture::integrity(QDir(copy).filePath(file)), QStringLiteral("ok"));
        // The copy must carry the same marker as the live data that was backed up.
        QCOMPARE(fixture::marker(copy), fixture::marker(s.folder.path()));
    }

    void theProgramRunsUntilClosedAndChangesNothing()
    {
        Setup s;
        fixture::makeDataFiles(s.folder.path(), QStringLiteral("甲"));
        const auto before = fixture::contents(s.folder.path());
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        tool.setProcessEnvironment(env);
        // The backup program gets the test's environment plus the offscreen platform.
        tool.start(QDir(TempProgramFolder::buildDir()).filePath(names::kBackupProgram), {});
        QVERIFY(tool.waitForStarted(10000));
        // It runs until its window is closed; a failed start would end it at once.
        QVERIFY(!tool.waitForFinished(1500));
        tool.kill();
        tool.waitForFinished(10000);
        // The folder's contents must be exactly as before the program ran and was killed.
        QCOMPARE(fixture::contents(s.folder.path()), before);
    }
};

// The backup window's widgets need a full QApplication, which QTEST_MAIN provides.
QTEST_MAIN(TestBackupQuillet)
#include "tst_backup_quillet.moc"
