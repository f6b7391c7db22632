#include "fixture.h"
#include "tempprogramfolder.h"

#include "platform/closechannel.h"
#include "platform/instanceguard.h"
#include "platform/names.h"
#include "quillet_backup/archive.h"
#include "quillet_backup/tfr_beifen.h"
#include "quillet_backup/tfr_end.h"
#include "quillet_backup/tfr_huifu.h"
#include "quillet_backup/tfr_wel.h"
#include "quillet_backup/tmain.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using backup::Tmain;

namespace {

// The real quillet on the test's program folder, offscreen. It inherits QUILLET_HOME and the
// private runtime folder set by TempProgramFolder.
class Quillet {
public:
    explicit Quillet(const TempProgramFolder& folder)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QUILLET_HOME"), folder.path());
        env.insert(QStringLiteral("QUILLET_SITE"), QStringLiteral("http://127.0.0.1:9/"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder.path());
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QDir(TempProgramFolder::buildDir()).filePath(names::kQuilletProgram), {});
    }
    ~Quillet()
    {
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
        InstanceGuard probe(names::kInstanceGuard);
        return !probe.tryAcquire() && QFileInfo::exists(closechannel::socketPath(names::kApplicationTitle));
    }

    QProcess process;
};

struct Setup {
    TempProgramFolder folder;
    QString backups = folder.file(QStringLiteral("备份 数据"));
    Setup()
    {
        QDir().mkpath(backups);
        folder.writeFile(names::kBackupSettings, "[set_dir]\nmldir=" + backups.toUtf8() + "\n[set_tishi]\nztc=0\n");
    }
};

void click(QAbstractButton* button)
{
    QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    QTest::mouseClick(button, Qt::LeftButton);
}

bool showing(Tmain& main, QWidget* panel)
{
    return main.currentPage() == main.Fr_end1 && panel->isVisible();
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
        fixture::makeDataFiles(staging, QStringLiteral("备份时的账本"), 25);
        const QString name = backup::writeBackup(staging, s.backups, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));

        Quillet quillet(s.folder);
        QTRY_VERIFY_WITH_TIMEOUT(quillet.ready(), 30000);
        for (const QString& file : backup::dataFiles())
            QVERIFY(QFile::exists(s.folder.file(file)));
        QVERIFY(fixture::marker(s.folder.path()) != QStringLiteral("备份时的账本"));

        Tmain main;
        main.show();
        main.Fr_huifu1->Timer1->setInterval(0);
        click(main.Fr_wel1->bsSkinButton2);
        QCOMPARE(main.Fr_huifu1->bsSkinListBox1->count(), 1);
        QListWidget* list = main.Fr_huifu1->bsSkinListBox1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        QCOMPARE(main.Fr_huifu1->chosen(), name);
        click(main.Fr_huifu1->bsSkinSpeedButton2);

        QTRY_VERIFY_WITH_TIMEOUT(showing(main, main.Fr_end1->pl_ok_huifu) || showing(main, main.Fr_end1->pl_end),
                                 30000);
        QVERIFY2(showing(main, main.Fr_end1->pl_ok_huifu), qPrintable(main.Fr_end1->lb_reason->text()));
        // It was closed by the request, not killed.
        QTRY_COMPARE_WITH_TIMEOUT(quillet.process.state(), QProcess::NotRunning, 10000);
        QCOMPARE(quillet.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(fixture::marker(s.folder.path()), QStringLiteral("备份时的账本"));
        for (const QString& file : backup::dataFiles())
            QCOMPARE(fixture::integrity(s.folder.file(file)), QStringLiteral("ok"));

        // quillet starts again on the restored files and keeps them.
        Quillet again(s.folder);
        QTRY_VERIFY_WITH_TIMEOUT(again.ready(), 30000);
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
        auto entries = fixture::dataEntries(staging);
        entries[1].data = "not a database";
        fixture::writeZip(QDir(s.backups).filePath(QStringLiteral("zuqquillet bad.zip")), entries);

        Quillet quillet(s.folder);
        QTRY_VERIFY_WITH_TIMEOUT(quillet.ready(), 30000);
        QMap<QString, QByteArray> before;
        for (const QString& file : backup::dataFiles())
            before.insert(file, fixture::readFile(s.folder.file(file)));

        Tmain main;
        main.show();
        main.Fr_huifu1->Timer1->setInterval(0);
        click(main.Fr_wel1->bsSkinButton2);
        QListWidget* list = main.Fr_huifu1->bsSkinListBox1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        click(main.Fr_huifu1->bsSkinSpeedButton2);
        QTRY_VERIFY_WITH_TIMEOUT(showing(main, main.Fr_end1->pl_end), 30000);
        // The archive was refused before quillet was asked to close.
        QVERIFY(quillet.ready());
        for (const QString& file : backup::dataFiles())
            QCOMPARE(fixture::readFile(s.folder.file(file)), before.value(file));
    }

    void backupWhileQuilletRunsLeavesItRunning()
    {
        Setup s;
        Quillet quillet(s.folder);
        QTRY_VERIFY_WITH_TIMEOUT(quillet.ready(), 30000);

        Tmain main;
        main.show();
        main.Fr_beifen1->Timer1->setInterval(0);
        click(main.Fr_wel1->bsSkinButton1);
        QTRY_VERIFY_WITH_TIMEOUT(showing(main, main.Fr_end1->pl_ok_beifen) || showing(main, main.Fr_end1->pl_end),
                                 30000);
        QVERIFY2(showing(main, main.Fr_end1->pl_ok_beifen), qPrintable(main.Fr_end1->lb_reason->text()));
        QVERIFY(quillet.ready());

        const QString archive = QDir(s.backups).filePath(main.Fr_end1->lb_filename->text());
        QByteArray out;
        QCOMPARE(fixture::run(QStringLiteral("unzip"), {QStringLiteral("-t"), archive}, s.folder.path(), &out), 0);
        const QString copy = s.folder.file(QStringLiteral("copy"));
        QDir().mkpath(copy);
        backup::Restore(archive, copy).commit();
        for (const QString& file : backup::dataFiles())
            QCOMPARE(fixture::integrity(QDir(copy).filePath(file)), QStringLiteral("ok"));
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
        tool.start(QDir(TempProgramFolder::buildDir()).filePath(names::kBackupProgram), {});
        QVERIFY(tool.waitForStarted(10000));
        // It runs until its window is closed; a failed start would end it at once.
        QVERIFY(!tool.waitForFinished(1500));
        tool.kill();
        tool.waitForFinished(10000);
        QCOMPARE(fixture::contents(s.folder.path()), before);
    }
};

QTEST_MAIN(TestBackupQuillet)
#include "tst_backup_quillet.moc"
