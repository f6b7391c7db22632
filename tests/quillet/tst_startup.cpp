/*
 * Checks how quillet starts up. Forms are built only on first use, each with a fixed object name,
 * caption and size. The main window comes up with only the welcome frame visible, and an exception
 * thrown from a handler is logged while the program keeps running. Other cases run the installed
 * program as separate processes. A second copy must exit with 0, the data folder must be narrowed
 * to the owner, a killed export's leftovers must be removed, and a killed copy must not block the
 * next one. Those cases wait on guardHeld and the close socket, then end the program with a close
 * request.
 */
#include "quilletsession.h"

#include "platform/closechannel.h"
#include "platform/instanceguard.h"
#include "platform/names.h"
#include "quillet/books/ledgerframe.h"
#include "quillet/core/errors.h"
#include "quillet/core/exporttemps.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/reports/expensesummaryframe.h"
#include "quillet/reports/incomesummaryframe.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/shell/welcomeframe.h"

#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <signal.h>
#include <sys/stat.h>

namespace {

bool guardHeld()
{
    // The probe tries to take the same named guard as the program. If tryAcquire fails, another
    // process holds it.
    InstanceGuard probe(names::kInstanceGuard);
    // The probe is local to each call, so QTRY loops can call this repeatedly while waiting for
    // the program to take or drop the guard.
    return !probe.tryAcquire();
}

// Starts the real quillet in the test's program folder (environment inherited from it).
void startQuillet(QProcess& p, const TempProgramFolder& folder)
{
    // The path returned by installProgram is what gets run. Later a second copy is started from
    // folder.file("quillet") in the same folder.
    p.setProgram(folder.installProgram(QStringLiteral("quillet")));
    // The child's stderr goes straight to the test's stderr, so the program's own error output
    // shows up in the test log.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start();
    QVERIFY(p.waitForStarted());
    // Startup counts as finished in two steps, polled for up to 15 s each while the event loop
    // runs: first the instance guard must be held by someone, then the close channel's socket file
    // must exist.
    QTRY_VERIFY_WITH_TIMEOUT(guardHeld(), 15000);
    // Listening comes right after the forms are created.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(closechannel::socketPath(names::kApplicationTitle)), 15000);
}

} // namespace

// Each slot with a _data twin runs once per row added there. Cases built on QuilletSession run in
// this process; the others start separate processes.
class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // There is one row per form, and the row is named after the class, so a failure report points
    // at the form. Sizes are the exact pixel sizes each form must have as soon as it is created.
    void everyFormOnceOnFirstUseWithItsNameCaptionAndSize_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("instance");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("size");
        const struct {
            const char* cls;
            const char* inst;
            const char* caption;
            int w, h;
        } rows[] = {
            {"UsageGuide", "help", "使用指南", 641, 403},
            {"AboutDialog", "about", "关于Corvane软件", 495, 257},
            {"CustomerServiceWindow", "hezi", "Corvane客服", 736, 426},
            {"NewIncomeDialog", "new_shouru", "新增收入", 472, 228},
            {"NewExpenseDialog", "new_zhichu", "新增支出", 474, 228},
            {"EditIncomeDialog", "edit_shouru", "修改选中的收入", 472, 228},
            {"NewBookDialog", "new_zhangben", "新建账本", 352, 199},
            {"BookSwitcher", "qiehuan", "切换账本", 470, 346},
            {"EditExpenseDialog", "edit_zhichu", "修改选中的支出", 474, 229},
            {"BookRemarkDialog", "qiehuan_beizhu", "为账本填写备注", 363, 68},
            {"RenameBookDialog", "qiehuan_cmm", "修改账本名称", 363, 70},
            {"PickListDialog", "list", "菜单项管理", 410, 301},
            {"DetailLinesDialog", "mingxi", "记录明细", 661, 331},
            {"EditDetailDialog", "edit_mingxi", "编辑明细", 398, 234},
            {"NewDetailDialog", "new_mingxi", "新增明细", 398, 226},
            {"PasswordDialog", "set_mima", "设置软件密码", 345, 234},
            {"ShopWindow", "tobrisk", "Velmora办公超市 - 办公用品优之选，只展示给您最好的！", 735, 425},
            {"StatisticsDialog", "zongtongji", "汇总统计", 300, 298},
        };
        // Class and object names are ASCII and read as Latin-1. Captions hold Chinese text and
        // must be read as UTF-8.
        for (const auto& r : rows)
            QTest::newRow(r.cls) << QString::fromLatin1(r.cls) << QString::fromLatin1(r.inst)
                                 << QString::fromUtf8(r.caption) << QSize(r.w, r.h);
    }

    void everyFormOnceOnFirstUseWithItsNameCaptionAndSize()
    {
        QFETCH(QString, className);
        QFETCH(QString, instance);
        QFETCH(QString, caption);
        QFETCH(QSize, size);
        QuilletSession s;
        // Made on first use: none at start, also once the window is shown and the book loaded.
        s.showMain();
        // Forms are matched by their meta-object class name, the same text as the row's first
        // column.
        const auto isIt = [&](QWidget* w) { return QString::fromLatin1(w->metaObject()->className()) == className; };
        const QWidgetList atStart = QApplication::allWidgets();
        // allWidgets covers child widgets as well, so a form built too early fails here even if it
        // is not a top-level window.
        QVERIFY(std::none_of(atStart.cbegin(), atStart.cend(), isIt));
        s.makeEveryForm();
        QDialog* found = nullptr;
        int count = 0;
        // Only top-level widgets are counted, so the form must be a window of its own. A count of
        // exactly 1 rejects a duplicate instance.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (QString::fromLatin1(w->metaObject()->className()) == className) {
                ++count;
                // qobject_cast yields null for a form that is not a QDialog, so the next check
                // fails for such a form.
                found = qobject_cast<QDialog*>(w);
            }
        }
        QCOMPARE(count, 1);
        QVERIFY(found);
        QCOMPARE(found->objectName(), instance);
        QCOMPARE(found->windowTitle(), caption);
        QCOMPARE(found->size(), size);
        // Creating a form must not show it.
        QVERIFY(!found->isVisible());
    }

    void mainWindowAndDataModule()
    {
        QuilletSession s;
        QCOMPARE(s.f().main->objectName(), QStringLiteral("main"));
        QCOMPARE(s.f().main->windowTitle(), QStringLiteral("Corvane永久免费Quillmate  V1.6"));
        // isValid requires both the width and the height of the central widget to be zero or more.
        QCOMPARE(s.f().main->centralWidget()->size().isValid(), true);
        QCOMPARE(s.f().store->objectName(), QStringLiteral("DataModule2"));
        // Exactly one frame visible once shown: the welcome frame.
        s.showMain();
        int visible = 0;
        // The four frames share the main window. After showMain, summing their visibility must
        // give 1.
        for (QWidget* frame :
             {static_cast<QWidget*>(s.f().main->welcomeFrame()), static_cast<QWidget*>(s.f().main->ledgerFrame()),
              static_cast<QWidget*>(s.f().main->incomeSummaryFrame()),
              static_cast<QWidget*>(s.f().main->expenseSummaryFrame())})
            visible += frame->isVisible() ? 1 : 0;
        QCOMPARE(visible, 1);
        QVERIFY(s.f().main->welcomeFrame()->isVisible());
    }

    void handlerErrorsAreReportedOnceAndTheProgramGoesOn()
    {
        QuilletSession s;
        QPushButton button;
        int clicks = 0;
        // The lambda throws from inside a slot that the mouse click triggers. The test can only
        // continue if that exception is caught during event delivery.
        connect(&button, &QPushButton::clicked, this, [&clicks] {
            ++clicks;
            throw DbError(QStringLiteral("database is locked"));
        });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);
        // Both clicks reach the slot, so the first exception did not stop later events from being
        // handled.
        QCOMPARE(clicks, 2);
        // The same error text is logged twice, once per click, with no merging of repeated errors.
        QCOMPARE(s.log.texts(messages::Kind::Error), (QStringList{"database is locked", "database is locked"}));
    }

    void secondCopyEndsAndFirstKeepsRunning_data()
    {
        QTest::addColumn<bool>("runtimeFolderMissing");
        QTest::newRow("private runtime folder") << false;
        // Named by the session but not made yet: the first copy must not take its lock in one
        // folder while Qt makes the named one, where the second would look.
        QTest::newRow("runtime folder named but missing") << true;
    }

    void secondCopyEndsAndFirstKeepsRunning()
    {
        QFETCH(bool, runtimeFolderMissing);
        TempProgramFolder folder;
        // qgetenv returns a null array for an unset variable. The guard checks for that and unsets
        // XDG_CACHE_HOME instead of setting it to an empty value.
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
        // The guard runs when the function returns, including the early return of a failed
        // QVERIFY. This keeps the changed variables from leaking into later rows and tests.
        const auto restoreEnvironment = qScopeGuard([&] {
            qputenv("XDG_RUNTIME_DIR", oldRuntime);
            if (oldCache.isNull())
                qunsetenv("XDG_CACHE_HOME");
            else
                qputenv("XDG_CACHE_HOME", oldCache);
        });
        if (runtimeFolderMissing) {
            // Both programs inherit the test's environment, so they both look for their runtime
            // folder at this path, which does not exist yet.
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.file(QStringLiteral("run-not-made-yet"))));
            qputenv("XDG_CACHE_HOME", QFile::encodeName(folder.file(QStringLiteral("cache"))));
        }
        QProcess first;
        startQuillet(first, folder);
        // This snapshot is taken while the first copy runs. The second copy must leave the file
        // byte-for-byte the same.
        const QByteArray mainFile = folder.readFile(QStringLiteral("zuq_qx_m.dll"));

        QProcess second;
        // The second copy is started from the same folder, with no arguments and default channel
        // handling.
        second.start(folder.file(QStringLiteral("quillet")));
        // Waiting for the second copy to finish proves it ended by itself.
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // The first copy must be untouched: still running and still holding the guard.
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(guardHeld());
        QCOMPARE(folder.readFile(QStringLiteral("zuq_qx_m.dll")), mainFile);

        // A close request, answered within 5 s, is how the first copy is ended. It must then exit
        // with 0 and release the guard.
        QVERIFY(closechannel::sendCloseRequest(names::kApplicationTitle, 5000));
        QVERIFY(first.waitForFinished(15000));
        QCOMPARE(first.exitCode(), 0);
        QVERIFY(!guardHeld());
    }

    // A data folder others can enter (made by hand, or by an older version) is closed at start.
    void dataFolderIsClosedToOthers_data()
    {
        QTest::addColumn<int>("mode");
        // The rows cover a folder open to others for reading, one open to everyone for writing,
        // and one open only to the group. All three must end up as 0700.
        QTest::newRow("0755") << 0755;
        QTest::newRow("0777") << 0777;
        QTest::newRow("0750") << 0750;
    }

    void dataFolderIsClosedToOthers()
    {
        QFETCH(int, mode);
        TempProgramFolder folder;
        // The permissions are loosened before the program starts, so any narrowing seen afterwards
        // was done during startup.
        QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), mode_t(mode)) == 0);
        QProcess quillet;
        startQuillet(quillet, folder);
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(folder.path()).constData(), &st) == 0);
        // The 0777 mask keeps only the permission bits and drops the file-type bits that st_mode
        // also carries.
        QCOMPARE(st.st_mode & 0777, mode_t(0700));
        QVERIFY(closechannel::sendCloseRequest(names::kApplicationTitle, 5000));
        QVERIFY(quillet.waitForFinished(15000));
        QCOMPARE(quillet.exitCode(), 0);
    }

    // An export killed half-way leaves its temporary file beside the target and its note in the
    // data folder (as tst_exchange's killed export shows); the next start removes that file and
    // the note, and nothing else.
    void theNextStartRemovesWhatAKilledExportLeft()
    {
        TempProgramFolder folder;
        QTemporaryDir exports;
        const QString target = exports.filePath(QStringLiteral("账本.xlsx"));
        // The note in the data folder lists one prefix per line. Here it names the prefix of this
        // single export target.
        const QString prefix = exporttemps::prefixFor(target);
        folder.writeFile(QStringLiteral("export-temps.txt"), prefix.toUtf8() + '\n');
        // This is the leftover temporary file: the noted prefix followed by a suffix. Startup must
        // delete it.
        const QString left = prefix + QStringLiteral("Ab12Cd");
        const QString kept = exports.filePath(QStringLiteral(".其他.xlsx.Ab12Cd")); // no export of ours noted it
        for (const QString& file : {left, kept})
            QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        QProcess quillet;
        startQuillet(quillet, folder);
        QVERIFY(!QFile::exists(left));
        QVERIFY(QFile::exists(kept));
        // The note itself goes as well, once its files are dealt with.
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("export-temps.txt"))));
        QVERIFY(closechannel::sendCloseRequest(names::kApplicationTitle, 5000));
        QVERIFY(quillet.waitForFinished(15000));
    }

    void aKilledCopyDoesNotBlockTheNextStart()
    {
        TempProgramFolder folder;
        QProcess first;
        startQuillet(first, folder);
        ::kill(pid_t(first.processId()), SIGKILL);
        // The killed copy could not release anything, so its guard and close socket are left
        // behind.
        QVERIFY(first.waitForFinished(5000));

        QProcess next;
        // startQuillet succeeds only if the new copy manages to hold the guard again after the
        // kill.
        startQuillet(next, folder);
        // The new copy answers close requests on the channel the killed one left behind.
        InstanceGuard guard(names::kInstanceGuard);
        // Outcome::Closed is required: the close request has to reach the new copy, not the dead
        // one.
        QCOMPARE(closechannel::closeAndTakeGuard(names::kApplicationTitle, guard, 15000),
                 closechannel::Outcome::Closed);
        // The wait runs the event loop, so the end may have been seen already.
        QVERIFY(next.state() == QProcess::NotRunning || next.waitForFinished(5000));
    }
};

QUILLET_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
