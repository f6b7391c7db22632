/*
 * Checks that a restore killed at any point while it swaps files is settled by the next start of
 * quillet or of the backup tool. Each test row writes an archive of a set marked "备份", leaves a
 * current set marked "现在" in the program folder, and runs restore_driver until it pauses at the
 * chosen step. The driver is then killed, and a staged copy is optionally deleted. Quillet or the
 * backup tool is started and then stopped. The files must end as one whole set, with no restore
 * leftovers and every data file passing its integrity check.
 */
#include "fixture.h"
#include "tempprogramfolder.h"

#include "platform/closechannel.h"
#include "platform/instanceguard.h"
#include "platform/names.h"
#include "quillet_backup/archive.h"

#include <QDir>
#include <QProcess>
#include <QTest>

namespace {

// Every data file carries the marker, so a mix of two sets shows.
void makeMarkedSet(const QString& folder, const QString& marker)
{
    fixture::makeDataFiles(folder, marker, 3);
    // The marker goes into the SQL as a single-quoted literal, so it must not contain a quote
    // itself.
    const QString quoted = QLatin1Char('\'') + marker + QLatin1Char('\'');
    fixture::exec(QDir(folder).filePath(names::kPickFile),
                  QStringLiteral("INSERT INTO a2 (z1) VALUES (%1)").arg(quoted));
    fixture::exec(QDir(folder).filePath(names::kDetailFile),
                  QStringLiteral("INSERT INTO qx_ua (ua3) VALUES (%1)").arg(quoted));
}

// The marker each data file carries, "?" for a file without one.
QStringList markers(const QString& folder)
{
    const QDir dir(folder);
    QStringList found;
    // Both markers are checked, in this order, so a mixed folder yields entries for both and can
    // never equal the three entries of a single marker.
    for (const QString& marker : {QStringLiteral("备份"), QStringLiteral("现在")}) {
        const QString quoted = QLatin1Char('\'') + marker + QLatin1Char('\'');
        if (fixture::marker(folder) == marker)
            found << QStringLiteral("m:") + marker;
        if (fixture::count(dir.filePath(names::kPickFile),
                           QStringLiteral("select count(*) from a2 where z1 = %1").arg(quoted)) == 1)
            found << QStringLiteral("f:") + marker;
        if (fixture::count(dir.filePath(names::kDetailFile),
                           QStringLiteral("select count(*) from qx_ua where ua3 = %1").arg(quoted)) == 1)
            found << QStringLiteral("u:") + marker;
    }
    return found;
}

QStringList leftovers(const QString& folder)
{
    // Hidden and system entries are included because the journal and staged copies are dot files;
    // any name containing "restore" counts.
    return QDir(folder).entryList({QStringLiteral("*restore*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

// The caller owns the returned process and must pass it to stop, which deletes it.
QProcess* start(const QString& program, const QMap<QString, QString>& extra = {})
{
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Offscreen lets the programs run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUILLET_SITE"), QStringLiteral("http://127.0.0.1:9/"));
    for (auto it = extra.begin(); it != extra.end(); ++it)
        env.insert(it.key(), it.value());
    p->setProcessEnvironment(env);
    // Child output goes straight to the test log.
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(QDir(TempProgramFolder::buildDir()).filePath(program), {});
    return p;
}

void stop(QProcess* p)
{
    // Kill only a process still running; the wait is capped at ten seconds before the object is
    // deleted.
    if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(10000);
    }
    delete p;
}

} // namespace

// A restore killed while it puts the files in place is finished at the next start of quillet
// or of the backup tool, never leaving a mix of the archive's files and the current ones.
class TestRestoreKill : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aKilledRestoreIsSettledAtTheNextStart_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("loseStagedCopy");
        QTest::addColumn<QString>("expected");
        // Three files, each first moved aside and then replaced: six renames, then the journal goes.
        for (int step = 1; step <= 7; ++step) {
            // Odd steps start quillet and even steps the backup tool, so step 1 uses quillet and
            // step 2 the backup tool, and both programs see both kinds of step.
            const QString next = step % 2 ? names::kQuilletProgram : names::kBackupProgram;
            QTest::addRow("killed at step %d, then %s starts", step, qPrintable(next))
                << step << next << false << QStringLiteral("备份");
        }
        // A checked copy that is gone cannot be put in place: back to the files as they were.
        QTest::newRow("a checked copy lost, then quillet starts")
            << 3 << names::kQuilletProgram << true << QStringLiteral("现在");
        QTest::newRow("a checked copy lost, then the backup tool starts")
            << 4 << names::kBackupProgram << true << QStringLiteral("现在");
    }

    void aKilledRestoreIsSettledAtTheNextStart()
    {
        QFETCH(int, step);
        QFETCH(QString, next);
        QFETCH(bool, loseStagedCopy);
        QFETCH(QString, expected);
        TempProgramFolder folder;
        const QString backups = folder.file(QStringLiteral("备份"));
        const QString staging = folder.file(QStringLiteral("staging"));
        QDir().mkpath(backups);
        QDir().mkpath(staging);
        // The settings point the backup folder at the temporary one, so the driver finds the
        // archive written below.
        folder.writeFile(names::kBackupSettings, "[set_dir]\nmldir=" + backups.toUtf8() + "\n");
        makeMarkedSet(staging, QStringLiteral("备份"));
        backup::writeBackup(staging, backups, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        // The staging set is removed, so after this the archive is the only copy of the "备份" set.
        QDir(staging).removeRecursively();
        makeMarkedSet(folder.path(), QStringLiteral("现在"));

        const QString paused = folder.file(QStringLiteral("paused"));
        QProcess* driver =
            start(QStringLiteral("restore_driver"),
                  {{QStringLiteral("QUILLET_TEST_RESTORE_PAUSE"), QString::number(step) + QLatin1Char(':') + paused}});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(paused) || driver->state() == QProcess::NotRunning, 60000);
        // The wait also ends if the driver exits, so this check makes sure it paused rather than
        // failing early.
        QVERIFY(driver->state() == QProcess::Running);
        stop(driver);
        // The journal must still exist, which proves the kill left the restore unfinished.
        QVERIFY(QFile::exists(folder.file(QStringLiteral(".zuqquillet-restore.journal"))));
        if (loseStagedCopy) {
            const QStringList staged =
                QDir(folder.path()).entryList({QStringLiteral(".zuq_qx_*.restore-*")}, QDir::Files | QDir::Hidden);
            QVERIFY(!staged.isEmpty());
            QVERIFY(QFile::remove(folder.file(staged.last())));
        }

        QProcess* program = start(next);
        if (next == names::kQuilletProgram) {
            // The close socket appearing is taken as quillet having finished starting up.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(closechannel::socketPath(names::kApplicationTitle)) ||
                                         program->state() == QProcess::NotRunning,
                                     60000);
            QVERIFY(program->state() == QProcess::Running);
            QVERIFY(closechannel::sendCloseRequest(names::kApplicationTitle, 10000));
            QTRY_COMPARE_WITH_TIMEOUT(program->state(), QProcess::NotRunning, 20000);
            // A clean exit code shows quillet shut down normally after settling the restore.
            QCOMPARE(program->exitCode(), 0);
        } else {
            // The tool settles it at its start, holding quillet's guard meanwhile.
            QTRY_VERIFY_WITH_TIMEOUT(leftovers(folder.path()).isEmpty(), 60000);
            // The guard can be acquired once the tool no longer holds it.
            QTRY_VERIFY_WITH_TIMEOUT(InstanceGuard(names::kInstanceGuard).tryAcquire(), 20000);
        }
        stop(program);

        QCOMPARE(leftovers(folder.path()), QStringList());
        QStringList whole;
        for (const char* file : {"m:", "f:", "u:"})
            whole << QString::fromLatin1(file) + expected;
        // With the expected marker "备份", the list must be exactly m:备份, f:备份, u:备份.
        QCOMPARE(markers(folder.path()), whole);
        for (const QString& file : backup::dataFiles())
            QCOMPARE(fixture::integrity(folder.file(file)), QStringLiteral("ok"));
    }
};

QTEST_MAIN(TestRestoreKill)
#include "tst_restore_kill.moc"
