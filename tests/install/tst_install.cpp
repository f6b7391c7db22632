// The two programs of the build tree started for real: where the data live, where the program
// files are found, and what a user who cannot use the data folder or a data file is told.
#include "processumask.h"
#include "realrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <sys/stat.h>

namespace {

// The programs under test are run straight from the build tree whose path is compiled in.
const QString kBuild = QStringLiteral(QUILLET_BUILD_TREE);
// The three data files that a first start must create in the data folder.
const QStringList kDataFiles{QStringLiteral("zuq_qx_m.dll"), QStringLiteral("zuq_qx_f.dll"),
                             QStringLiteral("zuq_qx_u.dll")};

QString quillet()
{
    return kBuild + QStringLiteral("/quillet");
}

// Permission bits of path, including setuid, setgid and sticky, for example 0700 for a private
// folder; -1 when stat fails, so a missing path never matches a mode.
int mode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// What the probe logged under a kind ("box ", "label lb_reason "), line breaks restored.
QStringList shown(const QStringList& log, const QString& kind = QStringLiteral("box "))
{
    // Each matching line loses its kind prefix and has its escaped \n turned back into a line
    // break, so "box a\nb" becomes the two-line text a, b.
    QStringList out;
    for (const QString& line : log) {
        if (line.startsWith(kind))
            out << line.mid(kind.size()).replace(QLatin1String("\\n"), QLatin1String("\n"));
    }
    return out;
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    // Opening WriteOnly truncates an existing file; a failed open records a test failure.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

// Each test starts the real programs through a fresh RealRun and checks only what they leave on
// disk and what the probe logged.
class TestInstall : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStartMakesAPrivateDataFolder_data()
    {
        // The relative path is joined to the run's root.
        QTest::addColumn<QString>("xdgDataHome"); // below the run's root; empty: unset
        QTest::newRow("default ~/.local/share") << QString();
        QTest::newRow("XDG_DATA_HOME") << QStringLiteral("xdg/data");
    }

    void firstStartMakesAPrivateDataFolder()
    {
        QFETCH(QString, xdgDataHome);
        RealRun r;
        QString folder = r.defaultDataFolder();
        if (!xdgDataHome.isEmpty()) {
            r.env.insert(QStringLiteral("XDG_DATA_HOME"), r.root() + QLatin1Char('/') + xdgDataHome);
            folder = r.root() + QLatin1Char('/') + xdgDataHome + QStringLiteral("/quillmate");
        }
        // The build tree's file names before the run, to prove that the first start writes nothing
        // there.
        const QStringList buildBefore = QDir(kBuild).entryList(QDir::Files);
        QCOMPARE(r.run(quillet()), 0);
        const QStringList log = r.log(QStringLiteral("quillet"));
        // The probe's first line gives the working folder, which must be the data folder chosen
        // through XDG_DATA_HOME or the default.
        QCOMPARE(log.value(0), QStringLiteral("started cwd=%1 icon=1").arg(folder));
        // No box at all may be shown on a first start.
        QCOMPARE(shown(log), QStringList());
        QCOMPARE(mode(folder), 0700);
        for (const QString& name : kDataFiles)
            QCOMPARE(mode(folder + QLatin1Char('/') + name), 0600);
        // Nothing of the user's lands among the program files.
        QCOMPARE(QDir(kBuild).entryList(QDir::Files), buildBefore);
    }

    // Started from a shell whose umask lets everybody read (0), both programs still make every
    // file and folder the user's alone: quillet's first start, then a backup with the tool.
    void everythingMadeIsOwnerOnly()
    {
        RealRun r;
        // The probe watches for this file; the test writes it once it has checked the running
        // program, then waits for the program to end.
        const QString quit = r.root() + QStringLiteral("/quit");
        r.env.insert(QStringLiteral("QUILLET_PROBE_QUIT_WHEN"), quit);
        r.press(QStringLiteral("quillet_backup"), {QStringLiteral("bsSkinButton1")}); // 立即备份数据
        // The umask of this test process becomes 0 and is restored when the loop's scope ends,
        // even if a check returns early.
        struct OpenUmask {
            mode_t old = ::umask(0);
            ~OpenUmask() { ::umask(old); }
        } open;
        for (const QString& program : {QStringLiteral("quillet"), QStringLiteral("quillet_backup")}) {
            // A quit file left from the previous program would end this one at once.
            QFile::remove(quit);
            QProcess p;
            p.setProcessEnvironment(r.env);
            p.setWorkingDirectory(r.root());
            p.setProcessChannelMode(QProcess::ForwardedChannels);
            p.start(kBuild + QLatin1Char('/') + program);
            QVERIFY2(p.waitForStarted(), qPrintable(program));
            // The umask is read only once the program is alive enough to log, or has already
            // ended.
            QTRY_VERIFY_WITH_TIMEOUT(!r.log(program).isEmpty() || p.state() == QProcess::NotRunning, 60000);
            // Though it inherited umask 0, each program must run with 0077.
            QCOMPARE(processUmask(p.processId()), QStringLiteral("0077"));
            // The backup tool is ended only after its archive appears below the home.
            if (program == QLatin1String("quillet_backup")) // the archive is in place
                QTRY_VERIFY_WITH_TIMEOUT(!RealRun::snapshot(r.home()).filter(QStringLiteral(".zip ")).isEmpty(), 60000);
            writeFile(quit, "");
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitCode(), 0);
        }
        QVERIFY2(r.log(QStringLiteral("quillet_backup")).contains(QStringLiteral("done")),
                 qPrintable(r.log(QStringLiteral("quillet_backup")).join(QLatin1Char('\n'))));
        const QStringList made = RealRun::snapshot(r.home());
        QVERIFY2(made.filter(QStringLiteral(".zip ")).size() == 1, qPrintable(made.join(QLatin1Char('\n'))));
        QVERIFY2(made.filter(QStringLiteral("zuq_qx_m.dll ")).size() == 1, qPrintable(made.join(QLatin1Char('\n'))));
        for (const QString& entry : made) {
            // Dropping the last four space-separated fields leaves the path, even when it holds
            // spaces.
            const QString path = entry.section(QLatin1Char(' '), 0, -5);
            // No group or other bits may be set on anything made below the home.
            QVERIFY2((mode(path) & 077) == 0, qPrintable(entry));
        }
    }

    // A password switch that is anything but a clear off starts locked, whatever damaged it: 解锁
    // is there to press, and with no password of ours to check against it says so and what to do.
    void damagedLockSwitchAsksForThePassword_data()
    {
        QTest::addColumn<QString>("damage");
        // Each row damages the password switch differently: a value other than the off one, a
        // NULL, or no row at all.
        QTest::newRow("switch is 2") << "update qx_ub set ub2 = '2'";
        QTest::newRow("switch is empty") << "update qx_ub set ub2 = NULL";
        QTest::newRow("no password row") << "delete from qx_ub";
    }

    void damagedLockSwitchAsksForThePassword()
    {
        QFETCH(QString, damage);
        RealRun r;
        // A first run creates the data files that the damage is then applied to.
        QCOMPARE(r.run(quillet()), 0);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
            db.setDatabaseName(r.defaultDataFolder() + QStringLiteral("/zuq_qx_u.dll"));
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(damage));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("damage"));
        // Only the lines of the second run are checked.
        QFile::remove(r.root() + QStringLiteral("/probe/quillet.log"));
        r.press(QStringLiteral("quillet"), {QStringLiteral("bsSkinButton1")}); // 解锁, typed nothing
        QCOMPARE(r.run(quillet()), 0);
        const QStringList log = r.log(QStringLiteral("quillet"));
        // done shows the probe got through its presses instead of the program stopping earlier.
        QVERIFY2(log.contains(QStringLiteral("done")), qPrintable(log.join(QLatin1Char('\n'))));
        QCOMPARE(shown(log), QStringList{QStringLiteral(
                                 "数据文件 zuq_qx_u.dll 中的软件密码记录已损坏，或不是本程序设置的密码，无法核对，"
                                 "程序保持锁定。\n请关闭 Quillmate，用备份工具的“从备份恢复数据”"
                                 "恢复一份完好的备份。")});
    }

    // 备 份 and 打 印 with the data somewhere else: the layouts and the backup tool stay program files.
    void quilletHomeStillPrintsAndBacksUp()
    {
        // The root's path outlives the run, so leftover processes can be looked for after
        // RealRun's destructor.
        QString runRoot;
        {
            RealRun r;
            runRoot = r.root();
            const QString books = r.root() + QStringLiteral("/books");
            r.env.insert(QStringLiteral("QUILLET_HOME"), books);
            QCOMPARE(r.run(quillet()), 0);
            // One income record gives the print preview a page to show.
            RealRun::addIncome(books);
            r.press(QStringLiteral("quillet"),
                    {QStringLiteral("bsSkinButtonsBar1Sections0Items2"), QStringLiteral("bsSkinSpeedButton9"),
                     QStringLiteral("bsSkinButtonsBar1Sections1Items1")});
            QCOMPARE(r.run(quillet()), 0);
            const QStringList log = r.log(QStringLiteral("quillet"));
            QCOMPARE(shown(log), QStringList());
            QVERIFY2(log.contains(QStringLiteral("preview pages=1")), qPrintable(log.join(QLatin1Char('\n'))));
            // No print folder may appear in the data folder: layouts are read from the program
            // files.
            QVERIFY(!QFileInfo::exists(books + QStringLiteral("/print")));
            // The backup tool was started from the build tree and works in the same data folder.
            QTRY_VERIFY_WITH_TIMEOUT(r.log(QStringLiteral("quillet_backup")).contains(QStringLiteral("done")), 60000);
            QCOMPARE(r.log(QStringLiteral("quillet_backup")).value(0),
                     QStringLiteral("started cwd=%1 icon=1").arg(books));
        }
        // The backup tool quillet started on its own is ended with the run, not left open.
        QCOMPARE(RealRun::running(runRoot), QList<qint64>());
    }

    // In the parent-file row %1 is filled in by the test once the home is known.
    void dataFolderCannotBeMade_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("folder"); // the data folder, below the home
        QTest::addColumn<QString>("why");
        QTest::newRow("file in place of QUILLET_HOME") << "home file"
                                                       << "books"
                                                       << "那里已有一个同名的文件";
        QTest::newRow("file in place of the XDG folder") << "xdg file"
                                                         << ".local/share/quillmate"
                                                         << "那里已有一个同名的文件";
        QTest::newRow("file in the path") << "parent file"
                                          << "a/b/c/quillmate"
                                          << "%1 是文件而不是文件夹";
        QTest::newRow("no permission") << "locked"
                                       << "locked/data/quillmate"
                                       << "没有权限";
    }

    void dataFolderCannotBeMade()
    {
        QFETCH(QString, kind);
        QFETCH(QString, folder);
        QFETCH(QString, why);
        // Only the locked row runs unprivileged, because root would get past the missing write
        // permission.
        RealRun r(kind == QLatin1String("locked"));
        const QString path = r.home() + QLatin1Char('/') + folder;
        if (kind == QLatin1String("home file")) {
            writeFile(path, "mine");
            r.env.insert(QStringLiteral("QUILLET_HOME"), path);
        } else if (kind == QLatin1String("xdg file")) {
            // The parent folders exist so that a plain file can sit where the data folder would
            // go.
            QDir().mkpath(QFileInfo(path).path());
            writeFile(path, "mine");
        } else if (kind == QLatin1String("parent file")) {
            // The file a blocks every folder below it, so a/b/c/quillmate cannot be made.
            writeFile(r.home() + QStringLiteral("/a"), "mine");
            r.env.insert(QStringLiteral("XDG_DATA_HOME"), r.home() + QStringLiteral("/a/b/c"));
            why = why.arg(r.home() + QStringLiteral("/a"));
        } else {
            QDir().mkpath(r.home() + QStringLiteral("/locked"));
            r.giveToUser(r.home() + QStringLiteral("/locked"));
            // The owner may only read and enter locked, so nothing can be created in it.
            QFile::setPermissions(r.home() + QStringLiteral("/locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            r.env.insert(QStringLiteral("XDG_DATA_HOME"), r.home() + QStringLiteral("/locked/data"));
        }
        // Taken after the setup, so the program's failed start must leave the home exactly as the
        // test made it.
        const QStringList before = RealRun::snapshot(r.home());

        // Exit code 1 and exactly one box naming the path and the reason.
        QCOMPARE(r.run(quillet()), 1);
        QCOMPARE(shown(r.log(QStringLiteral("quillet"))),
                 QStringList{QStringLiteral("无法创建数据文件夹 %1：%2。\n请处理好这个位置后重新启动程序，"
                                            "或用环境变量 QUILLET_HOME 指定一个你可以写入的文件夹。")
                                 .arg(path, why)});
        QCOMPARE(RealRun::snapshot(r.home()), before);
    }

    void unusableDataFileChangesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("program");
        QTest::newRow("owned by another user") << "other user"
                                               << "quillet";
        QTest::newRow("no permission") << "no permission"
                                       << "quillet";
        QTest::newRow("read-only folder") << "read-only folder"
                                          << "quillet";
        // The backup tool shows no boxes: its end page gives the reason.
        QTest::newRow("backup tool, another user's file") << "other user"
                                                          << "quillet_backup";
    }

    void unusableDataFileChangesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, program);
        // Unprivileged whenever possible, so missing permissions hold for the program.
        RealRun r(true);
        if (kind == QLatin1String("other user") && !r.switchesUser())
            QSKIP("making a file of another user needs root");
        // A real first start makes the books; the reminder would write backupset.ini at the next.
        QCOMPARE(r.run(quillet()), 0);
        const QString folder = r.defaultDataFolder();
        writeFile(folder + QStringLiteral("/backupset.ini"), "[set_tishi]\nztc=1\n[set_day]\nwhatday=40\n");
        // The settings file made by the test goes to the run's user, so that only the damage below
        // is unusable.
        r.giveToUser(folder + QStringLiteral("/backupset.ini"));
        const QString main = folder + QStringLiteral("/zuq_qx_m.dll");
        QString expected;
        if (kind == QLatin1String("other user")) {
            // Handing the main data file to uid and gid 0 needs root, which the skip above
            // ensures.
            QVERIFY(::chown(QFile::encodeName(main).constData(), 0, 0) == 0);
            expected =
                QStringLiteral("无法打开数据文件 %1：你没有读写它的权限，程序没有改动任何文件。\n它属于用户 root。"
                               "请以该用户运行程序，或把它交还给你：sudo chown %2 \"%1\"，再 chmod 600 \"%1\"。")
                    .arg(main, r.userName());
        } else if (kind == QLatin1String("no permission")) {
            // Every permission bit is removed, the owner's too.
            QFile::setPermissions(main, {});
            expected = QStringLiteral("无法打开数据文件 %1：你没有读写它的权限，程序没有改动任何文件。\n"
                                      "请恢复你对它的读写权限：chmod 600 \"%1\"。")
                           .arg(main);
        } else {
            // The data folder is readable and enterable but not writable.
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            expected = QStringLiteral("数据文件夹 %1 不可写入，程序无法在其中保存数据，没有改动任何文件。\n"
                                      "请恢复你对它的读写权限：chmod 700 \"%1\"。")
                           .arg(folder);
        }
        // The log is cleared so only the second run is checked.
        QFile::remove(r.root() + QStringLiteral("/probe/quillet.log"));
        const QStringList before = RealRun::snapshot(r.home());

        // quillet must end with 1 and one box; the backup tool ends with 0, and the reason is read
        // from its lb_reason label, which QUILLET_PROBE_LABELS makes the probe log.
        if (program == QLatin1String("quillet")) {
            QCOMPARE(r.run(quillet()), 1);
            QCOMPARE(shown(r.log(program)), QStringList{expected});
        } else {
            r.env.insert(QStringLiteral("QUILLET_PROBE_LABELS"), QStringLiteral("lb_reason"));
            QCOMPARE(r.run(kBuild + QStringLiteral("/quillet_backup")), 0);
            QCOMPARE(shown(r.log(program), QStringLiteral("label lb_reason ")), QStringList{expected});
        }
        // Neither program may have changed anything below the home.
        QCOMPARE(RealRun::snapshot(r.home()), before);
    }
};

// No application object with a GUI is made in the test itself; the programs run as their own
// processes.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
