/*
 * Drives the backup tool's main window the way a user would, with clicks, keys and timers, and
 * checks its pages, labels, files on disk and settings file. Each test builds a Tool, which gives
 * the window a throwaway program folder with data files, a backup folder and redirected home and
 * config folders, and fixes the clock. Its destructor closes the window and resets the clock,
 * folder chooser, close timeout and desktop hook. After Tool::open, helpers act on widgets found
 * by object name, and onEndPanel tells which result panel is showing. Failure cases snapshot the
 * folder with fixture::contents and compare it afterwards to show nothing changed.
 */
#include "fixture.h"
#include "tempprogramfolder.h"

#include "platform/inifile.h"
#include "platform/instanceguard.h"
#include "platform/launcher.h"
#include "platform/names.h"
#include "quillet_backup/archive.h"
#include "quillet_backup/backupframe.h"
#include "quillet_backup/busyindicator.h"
#include "quillet_backup/mainwindow.h"
#include "quillet_backup/restoreframe.h"
#include "quillet_backup/resultframe.h"
#include "quillet_backup/seams.h"
#include "quillet_backup/settingsdialog.h"
#include "quillet_backup/startup.h"
#include "quillet_backup/welcomeframe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <map>
#include <memory>

using backup::MainWindow;

namespace {

// The fixed moment every Tool's clock returns. A backup made at it is named with the hour unpadded
// and underscores, as "… 9_05_01.zip", and its list caption reads "9:05:01", as the tests below
// expect.
const QDateTime kMoment(QDate(2024, 3, 9), QTime(9, 5, 1));

// Rows no window of quillet writes, by the data file and statement that make them.
const std::map<QString, std::pair<QString, QString>> kHostileRows{
    {QStringLiteral("long summary"),
     {names::kMainFile, QStringLiteral("UPDATE qx_ab SET b3 = printf('%.*c', 52428800, 'x') WHERE bid = 3")}},
    {QStringLiteral("formula"), {names::kMainFile, QStringLiteral("UPDATE qx_ab SET b5 = '=1+1' WHERE bid = 2")}},
    {QStringLiteral("switch"), {names::kDetailFile, QStringLiteral("UPDATE qx_ub SET ub2 = '2'")}},
    {QStringLiteral("no password row"), {names::kDetailFile, QStringLiteral("DELETE FROM qx_ub")}},
    {QStringLiteral("costly hash"),
     {names::kDetailFile, QStringLiteral("UPDATE qx_ub SET ub2 = '1', ub4 = '1', ub1 = '$argon2id$v=19$m=4194304,"
                                         "t=4000000000,p=1$c29tZXNhbHRzb21lc2FsdA$"
                                         "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g'")}},
};

// One backup tool on a program folder of its own: data files, a backup folder with a Chinese
// name and blanks, backupset.ini pointing at it, and a home folder for the default.
class Tool {
public:
    // With withSettings false, no settings file exists, so the tool falls back to its default
    // folder under the redirected home. Members are built in declaration order, and folder comes
    // before backups, so folder.file() is ready when backups is set.
    explicit Tool(bool withSettings = true)
        : oldHome_(qgetenv("HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME")),
          backups(folder.file(QStringLiteral("备份 数据 2024")))
    {
        // Pointing HOME and XDG_CONFIG_HOME into the program folder keeps the default backup
        // folder and any user config inside the test's own folder. The old values were saved in
        // the initializer list first.
        qputenv("HOME", QFile::encodeName(folder.file(QStringLiteral("home"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.file(QStringLiteral("home/.config"))));
        QDir().mkpath(backups);
        // The marker written into the data files is what fixture::marker reads back later, to tell
        // which data files a restore left in place.
        fixture::makeDataFiles(folder.path(), QStringLiteral("当前账本"));
        // The settings name the backup folder and turn the daily reminder on (ztc=1), which the
        // start page shows as its first reminder text.
        if (withSettings)
            folder.writeFile(names::kBackupSettings, "[set_dir]\nmldir=" + backups.toUtf8() + "\n[set_tishi]\nztc=1\n");
        // Every archive name and caption in these tests comes from this clock, so they do not
        // depend on when the test runs.
        backup::setClock([] { return kMoment; });
    }
    ~Tool()
    {
        // The window is destroyed before the seams and environment are reset, so it never runs
        // with the defaults restored underneath it.
        main.reset();
        backup::setClock({});
        backup::setFolderChooser({});
        backup::setCloseTimeout(15000);
        launcher::setDesktopHook({});
        qputenv("HOME", oldHome_);
        // XDG_CONFIG_HOME is unset again when it had no value before, rather than left set to an
        // empty string.
        if (oldConfig_.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig_);
    }

    // Replaces any earlier window, so a test can call open again to see what a fresh start reads
    // from disk. The window stays owned by the Tool.
    MainWindow* open()
    {
        main = std::make_unique<MainWindow>();
        main->show();
        return main.get();
    }
    // The timers as the program has them are checked once; the cases run without the waits.
    void noWaiting()
    {
        // Both pages wait on a Timer1 before they act. An interval of zero lets QTRY_VERIFY see
        // the outcome without the delay; tests that check the intervals themselves do so before
        // calling this.
        child<QTimer>(fixture::backupPage(main.get()), "Timer1")->setInterval(0);
        child<QTimer>(fixture::restorePage(main.get()), "Timer1")->setInterval(0);
    }
    QString archive(const QString& name) const { return QDir(backups).filePath(name); }
    // An archive of other data files, marked so a restore shows.
    QString makeArchive(const QString& marker)
    {
        // The staging folder is reused by restoreFailuresChangeNothing, which edits the files
        // there and rezips them into the same archive name.
        const QString staging = folder.file(QStringLiteral("staging"));
        QDir().mkpath(staging);
        fixture::makeDataFiles(staging, marker, 10);
        // The archive is stamped one hour before the fixed clock, so it never shares a name with a
        // backup or safety archive made at that moment, and it lists below them.
        return backup::writeBackup(staging, backups, kMoment.addSecs(-3600));
    }
    // Reads every file backup::dataFiles() names from the program folder, keyed by name, so two
    // calls can be compared byte for byte.
    QMap<QString, QByteArray> dataFiles() const
    {
        QMap<QString, QByteArray> files;
        for (const QString& name : backup::dataFiles())
            files.insert(name, folder.readFile(name));
        return files;
    }

    // Must stay declared before backups, which is built from it in the initializer list.
    TempProgramFolder folder;

private:
    QByteArray oldHome_;
    QByteArray oldConfig_;

public:
    QString backups;
    // Owned here so the destructor can close the window before the seams are reset. Tests reset it
    // themselves to simulate a restart.
    std::unique_ptr<MainWindow> main;
};

// Fails with the button's object name when the button is disabled, since a click on a disabled
// button would silently do nothing.
void click(QAbstractButton* button)
{
    QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    QTest::mouseClick(button, Qt::LeftButton);
}

void clickItem(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    QVERIFY(item);
    // Clicks the centre of the row's visual rectangle in the viewport, so selection goes through
    // the list's own mouse handling, as a user's click would.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Runs act once the settings dialog runs its own loop; act must close it.
void whileDialogOpen(MainWindow* main, std::function<void(backup::SettingsDialog*)> act)
{
    // The dialog is modal and blocks in its own event loop. A zero-time single shot on main first
    // runs once that loop is processing events, so act sees the open dialog. If act leaves it
    // open, reject ends the loop and returns control to the click that opened it.
    QTimer::singleShot(0, main, [main, act] {
        QVERIFY(fixture::settingsDialog(main)->isVisible());
        act(fixture::settingsDialog(main));
        if (fixture::settingsDialog(main)->isVisible())
            fixture::settingsDialog(main)->reject();
    });
}

// The archives' file names the list holds, top to bottom.
QStringList listed(const QListWidget* list)
{
    // Reads Qt::UserRole from each item, where the page keeps the archive's file name, as distinct
    // from the caption text that captions() returns.
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->data(Qt::UserRole).toString();
    return names;
}

QStringList captions(const QListWidget* list)
{
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    return shown;
}

// True only when the result page is current, the given panel is not hidden, and exactly one of its
// three panels (pl_ok_beifen, pl_ok_huifu, pl_end) is not hidden. Two visible panels at once fail
// it.
bool onEndPanel(MainWindow* main, QWidget* panel)
{
    backup::ResultFrame* end = fixture::resultPage(main);
    // Each panel's visibility is turned into 0 or 1 and summed, so the sum is 1 exactly when one
    // panel shows.
    return main->currentPage() == end && !panel->isHidden() &&
           int(!child(end, "pl_ok_beifen")->isHidden()) + int(!child(end, "pl_ok_huifu")->isHidden()) +
                   int(!child(end, "pl_end")->isHidden()) ==
               1;
}

} // namespace

// Each slot builds its own Tool, so no files, settings or seams carry over between tests. Slots
// ending in _data feed rows to the slot of the same name.
class TestBackupWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the settings file text with %1 for the backup folder, whether the default
    // folder is expected, and the reminder text the start page should show.
    void startPageShowsTheSettings_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("defaultFolder");
        QTest::addColumn<QString>("reminder");
        QTest::newRow("reminder on") << QByteArray("[set_dir]\nmldir=%1\n[set_tishi]\nztc=1\n") << false
                                     << QStringLiteral("每天软件第一次运行时");
        // The sections come in the other order here, so the reader must not depend on section
        // order. ztc=0 shows the no-reminder text.
        QTest::newRow("reminder off") << QByteArray("[set_tishi]\nztc=0\n[set_dir]\nmldir=%1\n") << false
                                      << QStringLiteral("无提示");
        // A ztc value other than 0 or 1 shows the same unset text as having no settings file.
        QTest::newRow("other value") << QByteArray("[set_dir]\nmldir=%1\n[set_tishi]\nztc=2\n") << false
                                     << QStringLiteral("未设置");
        // An empty ini means no file is written, so the folder falls back to the default under
        // home.
        QTest::newRow("no file") << QByteArray() << true << QStringLiteral("未设置");
    }

    void startPageShowsTheSettings()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, defaultFolder);
        QFETCH(QString, reminder);
        Tool tool(false);
        // arg fills %1 with the backup folder, so mldir points at the folder Tool created.
        if (!ini.isEmpty())
            tool.folder.writeFile(names::kBackupSettings, QString::fromUtf8(ini).arg(tool.backups).toUtf8());
        MainWindow* main = tool.open();

        QCOMPARE(main->windowTitle(), QStringLiteral("CorvaneQuillmate 备份工具"));
        QCOMPARE(main->size(), QSize(572, 360));
        QCOMPARE(main->currentPage(), fixture::welcomePage(main));
        QVERIFY(fixture::backupPage(main)->isHidden() && fixture::restorePage(main)->isHidden() &&
                fixture::resultPage(main)->isHidden());
        auto* banner = main->findChild<QLabel*>(QStringLiteral("banner"));
        QVERIFY(banner);
        QCOMPARE(banner->height(), 56);
        QCOMPARE(banner->text(), QStringLiteral("管理和设置您的备份数据"));

        // The default folder lies under the redirected home, so it is computed from the program
        // folder, not the real home.
        const QString expectedFolder =
            defaultFolder ? tool.folder.file(QStringLiteral("home/Documents/Quillmate 备份")) : tool.backups;
        QCOMPARE(child<QLineEdit>(fixture::welcomePage(main), "ed_mldir")->text(), expectedFolder);
        QCOMPARE(child<QLabel>(fixture::welcomePage(main), "lb_tishi")->text(), reminder);
        QCOMPARE(fixture::settingsDialog(main)->windowTitle(), QStringLiteral("设 置"));
        QCOMPARE(fixture::settingsDialog(main)->size(), QSize(382, 205));
        // The dialog shows the folder backups go to, the default one too, as the start page does.
        QCOMPARE(child<QLineEdit>(fixture::settingsDialog(main), "bsSkinEdit1")->text(), expectedFolder);
        // The checkbox is ticked for both the unset and the reminder-on rows; only the no-reminder
        // row leaves it clear.
        QCOMPARE(child<QCheckBox>(fixture::settingsDialog(main), "bsSkinCheckRadioBox1")->isChecked(),
                 reminder != QStringLiteral("无提示"));
        // Confirming without a change keeps the default unstored, so it still follows the data folder.
        whileDialogOpen(main, [](backup::SettingsDialog* d) { click(child<QPushButton>(d, "bsSkinButton1")); });
        click(child<QToolButton>(fixture::welcomePage(main), "bsSkinSpeedButton2"));
        // After confirming, mldir is still empty in the no-file row, so the stored default stays
        // unset; rows that named a folder keep it.
        QCOMPARE(ini::read(names::kBackupSettings, QStringLiteral("set_dir"), QStringLiteral("mldir")),
                 defaultFolder ? QString() : tool.backups);
        QCOMPARE(child<QLineEdit>(fixture::welcomePage(main), "ed_mldir")->text(), expectedFolder);
    }

    // 9 and 10 o'clock check that one-digit hours are written without a leading zero while
    // two-digit hours are written whole.
    void backupFromTheStartPage_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("9 o'clock") << QTime(9, 0, 0) << QStringLiteral("zuqquillet 2024-03-09 9_00_00.zip");
        QTest::newRow("10 o'clock") << QTime(10, 0, 0) << QStringLiteral("zuqquillet 2024-03-09 10_00_00.zip");
    }

    // Checks the backup page's real timing once, then skips the rest of its wait, and finally
    // shows that a second backup in the same second gets a numbered name.
    void backupFromTheStartPage()
    {
        QFETCH(QTime, time);
        QFETCH(QString, expected);
        Tool tool;
        // Overrides the Tool's clock for this row only; the Tool destructor resets it.
        backup::setClock([time] { return QDateTime(kMoment.date(), time); });
        MainWindow* main = tool.open();
        backup::BackupFrame* page = fixture::backupPage(main);
        QCOMPARE(child<QTimer>(page, "Timer1")->interval(), 3000);
        QVERIFY(child<QTimer>(page, "Timer1")->isSingleShot());
        QCOMPARE(child<QLabel>(page, "bsSkinStdLabel1")->text(), QStringLiteral("正在备份数据，请稍后...."));

        // First the page with its turning wheel, no archive yet.
        click(child<QPushButton>(fixture::welcomePage(main), "bsSkinButton1"));
        QCOMPARE(main->currentPage(), page);
        QVERIFY(child<QTimer>(page, "Timer1")->isActive());
        QVERIFY(child<backup::BusyIndicator>(page, "Image1")->isVisible());
        const int step = child<backup::BusyIndicator>(page, "Image1")->step();
        // Waits until the busy wheel has moved at least one step, or the 3-second timer has
        // already fired, so the wheel is shown to turn.
        QTRY_VERIFY(child<backup::BusyIndicator>(page, "Image1")->step() != step ||
                    !child<QTimer>(page, "Timer1")->isActive());
        // Restarting with interval 0 cuts the rest of the 3-second wait; if the timer had already
        // fired, this starts the backup promptly too.
        child<QTimer>(page, "Timer1")->setInterval(0);
        child<QTimer>(page, "Timer1")->start();

        QTRY_VERIFY(onEndPanel(main, child(fixture::resultPage(main), "pl_ok_beifen")));
        QCOMPARE(child<QLabel>(fixture::resultPage(main), "lb_filename")->text(), expected);
        QCOMPARE(child<QLabel>(fixture::resultPage(main), "lb_folder")->text(), tool.backups);
        // Hidden files are listed too, so a leftover temporary file beside the archive would fail
        // this check.
        QCOMPARE(QDir(tool.backups).entryList(QDir::Files | QDir::Hidden), QStringList{expected});
        QVERIFY(!child<QTimer>(page, "Timer1")->isActive());

        // A second backup in the same second keeps the first.
        click(child<QPushButton>(fixture::resultPage(main), "bt_fanhui"));
        QCOMPARE(main->currentPage(), fixture::welcomePage(main));
        click(child<QPushButton>(fixture::welcomePage(main), "bsSkinButton1"));
        QTRY_VERIFY(onEndPanel(main, child(fixture::resultPage(main), "pl_ok_beifen")));
        const QString second = child<QLabel>(fixture::resultPage(main), "lb_filename")->text();
        // chopped(4) drops ".zip", so a 9 o'clock first backup "… 9_00_00.zip" gives the expected
        // second name "… 9_00_00 (2).zip".
        QCOMPARE(second, expected.chopped(4) + QStringLiteral(" (2).zip"));
        QVERIFY(QFile::exists(tool.archive(second)));
        QVERIFY(QFile::exists(tool.archive(expected)));
    }

    // With no settings file, the default folder does not exist yet; the backup must create it and
    // put the archive there.
    void backupIntoTheDefaultFolder()
    {
        Tool tool(false);
        MainWindow* main = tool.open();
        tool.noWaiting();
        const QString folder = tool.folder.file(QStringLiteral("home/Documents/Quillmate 备份"));
        QVERIFY(!QFileInfo::exists(folder));
        click(child<QPushButton>(fixture::welcomePage(main), "bsSkinButton1"));
        QTRY_VERIFY(onEndPanel(main, child(fixture::resultPage(main), "pl_ok_beifen")));
        QCOMPARE(child<QLabel>(fixture::resultPage(main), "lb_folder")->text(), folder);
        QVERIFY(QFile::exists(QDir(folder).filePath(child<QLabel>(fixture::resultPage(main), "lb_filename")->text())));
    }

    void backupFailuresEndOnTheErrorPanel_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("folder deleted after it was chosen") << QStringLiteral("folder");
        QTest::newRow("a data file is missing") << QStringLiteral("file");
    }

    // Both faults are set up after the window opened and the folder was chosen, so the window
    // cannot have seen them while starting.
    void backupFailuresEndOnTheErrorPanel()
    {
        QFETCH(QString, fault);
        Tool tool;
        MainWindow* main = tool.open();
        tool.noWaiting();
        // In the "folder" row the whole backup folder goes; otherwise only the detail data file is
        // removed from the program folder.
        if (fault == QLatin1String("folder"))
            QVERIFY(QDir(tool.backups).removeRecursively());
        else
            QVERIFY(QFile::remove(tool.folder.file(names::kDetailFile)));
        // The snapshot covers the backup folder too, since it lies inside the program folder; any
        // partial archive left behind would show up.
        const auto before = fixture::contents(tool.folder.path());

        click(child<QPushButton>(fixture::welcomePage(main), "bsSkinButton1"));
        QTRY_VERIFY(onEndPanel(main, child(fixture::resultPage(main), "pl_end")));
        QVERIFY(!child<QLabel>(fixture::resultPage(main), "lb_reason")->text().isEmpty());
        QCOMPARE(fixture::contents(tool.folder.path()), before);
        click(child<QPushButton>(fixture::resultPage(main), "bt_fanhui"));
        QCOMPARE(main->currentPage(), fixture::welcomePage(main));
    }

    // Lists one archive from makeArchive and one made at the fixed moment, plus two decoys that
    // must not be listed.
    void listingChoosingAndGoingBack()
    {
        Tool tool;
        const QString a = tool.makeArchive(QStringLiteral("甲"));
        const QString b = backup::writeBackup(tool.folder.path(), tool.backups, kMoment);
        // A .zip without the archive name pattern is left out of the list.
        fixture::writeFile(tool.archive(QStringLiteral("notes.zip")), "x");
        // A folder whose name looks like an archive is also left out, so only files count.
        QVERIFY(QDir(tool.backups).mkdir(QStringLiteral("zuqquillet folder.zip")));
        MainWindow* main = tool.open();
        backup::RestoreFrame* page = fixture::restorePage(main);

        // Two visits show that going back clears the list, the choice and the chosen-archive box,
        // and that coming back lists each archive once.
        for (int visit = 0; visit < 2; ++visit) {
            click(child<QPushButton>(fixture::welcomePage(main), "bsSkinButton2"));
            QCOMPARE(main->currentPage(), page);
            // b was made at the fixed moment and a one hour earlier, so newest first gives b then
            // a.
            QCOMPARE(listed(child<QListWidget>(page, "bsSkinListBox1")), QStringList({b, a}));
            QVERIFY(child<QGroupBox>(page, "bsSkinGroupBox2")->isHidden());
            QVERIFY(!child<QToolButton>(page, "bsSkinSpeedButton2")->isEnabled());
            QVERIFY(page->chosen().isEmpty());

            clickItem(child<QListWidget>(page, "bsSkinListBox1"), 0);
            QCOMPARE(page->chosen(), b);
            // The label shows the archive's time caption on one line and its file name on the
            // next.
            QCOMPARE(child<QLabel>(page, "lb_name")->text(), QStringLiteral("2024-03-09 9:05:01\n") + b);
            QVERIFY(child<QGroupBox>(page, "bsSkinGroupBox2")->isVisible());
            QVERIFY(child<QToolButton>(page, "bsSkinSpeedButton2")->isEnabled());

            click(child<QToolButton>(page, "bsSkinSpeedButton3"));
            QCOMPARE(main->currentPage(), fixture::welcomePage(main));
            QCOMPARE(child<QListWidget>(page, "bsSkinListBox1")->count(), 0);
            QVERIFY(page->chosen().isEmpty());
            QVERIFY(child<QGroupBox>(page, "bsSkinGroupBox2")->isHidden());
        }
        // A click below the last entry selects nothing and changes nothing.
        click(child<QPushButton>(fixture::welcomePage(main), "bsSkinButton2"));
        // Three pixels above the viewport's bottom edge lies below both rows, so the click hits no
        // item.
        QTest::mouseClick(child<QListWidget>(page, "bsSkinListBox1")->viewport(), Qt::LeftButton, {},
                          QPoint(5, child<QListWidget>(page, "bsSkinListBox1")->viewport()->height() - 3));
        QVERIFY(page->chosen().isEmpty());
        QVERIFY(!child<QToolButton>(page, "bsSkinSpeedButton2")->isEnabled());
        // Keyboard users choose with the arrow keys.
        child<QListWidget>(page, "bsSkinListBox1")->setFocus();
        // Two Down presses from no current row reach a row, so a choice is made without the mouse.
        QTest::keyClick(child<QListWidget>(page, "bsSkinListBox1"), Qt::Key_Down);
        QTest::keyClick(child<QListWidget>(page, "bsSkinListBox1"), Qt::Key_Down);
        QVERIFY(!page->chosen().isEmpty());
        QVERIFY(child<QToolButton>(page, "bsSkinSpeedButton2")->isEnabled());
    }

    // Newest first, safety archives by their time and marked, every caption whole in the list.
    void archivesListedByTimeNewestFirst()
    {
        // Three backups and one safety archive at different times, written out of time order.
        Tool tool;
        // Minute and second are equal, giving 9:45:45 and 9:59:59.
        for (int minute : {45, 59})
            backup::writeBackup(tool.folder.path(), tool.backups, QDateTime(kMoment.date(), QTime(9, minute, minute)));
        backup::writeSafetyArchive(tool.folder.path(), tool.backups, QDateTime(kMoment.date(), QTime(9, 46, 6)));
        backup::writeBackup(tool.folder.path(), tool.backups, QDateTime(kMoment.date(), QTime(10, 0, 0)));
        MainWindow* main = tool.open();
        backup::RestoreFrame* page = fixture::restorePage(main);
        click(child<QPushButton>(fixture::welcomePage(main), "bsSkinButton2"));
        QCOMPARE(
            captions(child<QListWidget>(page, "bsSkinListBox1")),
            QStringList({QStringLiteral("2024-03-09 10:00:00"), QStringLiteral("2024-03-09 9:59:59"),
                         QStringLiteral("2024-03-09 9:46:06 恢复前自动备份"), QStringLiteral("2024-03-09 9:45:45")}));
        QCOMPARE(listed(child<QListWidget>(page, "bsSkinListBox1")).value(2),
                 QStringLiteral("zuqquillet 2024-03-09 9_46_06 恢复前自动备份.zip"));
        // Each caption is measured in the list's font and must fit inside the viewport width, so
        // none is cut off.
        const QFontMetrics metrics(child<QListWidget>(page, "bsSkinListBox1")->font());
        for (const QString& caption : captions(child<QListWidget>(page, "bsSkinListBox1")))
            QVERIFY2(metrics.horizontalAdvance(caption) <
                         child<QListWidget>(page, "bsSkinListBox1")->viewport()->width(),
                     qPrintable(caption));
        // Chosen by its caption, restored by its file.
        clickItem(child<QListWidget>(page, "bsSkinListBox1"), 2);
        QCOMPARE(page->chosen(), QStringLiteral("zuqquillet 2024-03-09 9_46_06 恢复前自动备份.zip"));
        // What the notice says is true: the data of now are kept before a restore.
        QVERIFY(!child<QLabel>(page, "lb_notice")->text().contains(QStringLiteral("不可撤销")));
        QVERIFY(child<QLabel>(page, "lb_notice")->text().contains(QStringLiteral("恢复前自动备份")));
    }

    // Restores one archive, checks the guard is held and the data untouched while the timer waits,
    // then restores the safety archive the first restore made and gets the original data back.
    void restoreFromTheWindow()
    {
        Tool tool;
        const QString name = tool.makeArchive(QStringLiteral("备份时的账本"));
        MainWindow* main = tool.open();
        backup::RestoreFrame* page = fixture::restorePage(main);
        // The real wait is a one-second single shot; 60000 holds the page in its waiting state
        // long enough to check it.
        QCOMPARE(child<QTimer>(page, "Timer1")->interval(), 1000);
        QVERIFY(child<QTimer>(page, "Timer1")->isSingleShot());
        child<QTimer>(page, "Timer1")->setInterval(60000);

        click(child<QPushButton>(fixture::welcomePage(main), "bsSkinButton2"));
        clickItem(child<QListWidget>(page, "bsSkinListBox1"), 0);
        QCOMPARE(page->chosen(), name);
        click(child<QToolButton>(page, "bsSkinSpeedButton2"));
        // Checked, then waiting for the timer: quillet's guard is ours, so it cannot start
        // half-way, and the page cannot be left.
        QTRY_VERIFY(child<QTimer>(page, "Timer1")->isActive());
        QVERIFY(!child<QToolButton>(page, "bsSkinSpeedButton2")->isEnabled());
        QVERIFY(!child<QToolButton>(page, "bsSkinSpeedButton3")->isEnabled());
        // The marker is still the one Tool wrote, so nothing was replaced before the timer fired.
        QCOMPARE(fixture::marker(tool.folder.path()), QStringLiteral("当前账本"));
        {
            // The guard is a scoped local, so it is destroyed at the end of this block.
            InstanceGuard quillet(names::kInstanceGuard);
            QVERIFY(!quillet.tryAcquire());
        }
        // Interval 0 and a fresh start end the 60-second hold, so the restore runs now.
        child<QTimer>(page, "Timer1")->setInterval(0);
        child<QTimer>(page, "Timer1")->start();

        QTRY_VERIFY(onEndPanel(main, child(fixture::resultPage(main), "pl_ok_huifu")));
        QCOMPARE(fixture::marker(tool.folder.path()), QStringLiteral("备份时的账本"));
        QCOMPARE(child<QListWidget>(page, "bsSkinListBox1")->count(), 0);
        QVERIFY(page->chosen().isEmpty());
        QVERIFY(child<QGroupBox>(page, "bsSkinGroupBox2")->isHidden());
        {
            // After the restore the guard can be taken again, so the window released it.
            InstanceGuard quillet(names::kInstanceGuard);
            QVERIFY(quillet.tryAcquire());
        }

        // The data as they were went into an archive of their own first: restoring it undoes
        // the mistaken restore.
        const QString safety = QStringLiteral("zuqquillet 2024-03-09 9_05_01 恢复前自动备份.zip");
        QCOMPARE(child<QLabel>(fixture::resultPage(main), "lb_safety")->text(),
                 QStringLiteral(
                     "恢复前的数据已备份为“zuqquillet 2024-03-09 9_05_01 恢复前自动备份.zip”，需要时可从备份恢复。"));
        click(child<QPushButton>(fixture::resultPage(main), "bt_fanhui"));
        click(child<QPushButton>(fixture::welcomePage(main), "bsSkinButton2"));
        // The two archives are compared as a set, and the safety archive's row is then looked up
        // by name, so this does not depend on their list order.
        const QStringList both = listed(child<QListWidget>(page, "bsSkinListBox1"));
        QCOMPARE(QSet<QString>(both.begin(), both.end()), QSet<QString>({name, safety}));
        child<QTimer>(page, "Timer1")->setInterval(0);
        clickItem(child<QListWidget>(page, "bsSkinListBox1"), int(both.indexOf(safety)));
        click(child<QToolButton>(page, "bsSkinSpeedButton2"));
        QTRY_VERIFY(onEndPanel(main, child(fixture::resultPage(main), "pl_ok_huifu")));
        QCOMPARE(fixture::marker(tool.folder.path()), QStringLiteral("当前账本"));
        // The row count of qx_ab is checked too, not only the marker, so the main data file itself
        // is shown to be the one from before the first restore.
        QCOMPARE(fixture::count(tool.folder.file(names::kMainFile), QStringLiteral("select count(*) from qx_ab")), 0);
    }

    // Each row names a fault the test builds into the archive or the surroundings, and the exact
    // reason text the error panel must show.
    void restoreFailuresChangeNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("archive deleted after listing")
            << QStringLiteral("deleted") << QStringLiteral("备份文件不存在: ");
        QTest::newRow("archive with a path out of the folder")
            << QStringLiteral("hostile") << QStringLiteral("备份文件含有不应有的条目: ../zuq_qx_m.dll");
        QTest::newRow("archive with a trigger")
            << QStringLiteral("trigger")
            << QStringLiteral("备份中的 zuq_qx_m.dll 含有触发器 wipe，不是本程序的数据文件");
        // Files quillet could not open or rows no window of it could have written: refused
        // before anything is replaced, naming the file and the row.
        QTest::newRow("UTF-16 database")
            << QStringLiteral("utf16")
            << QStringLiteral(
                   "备份中的 zuq_qx_m.dll 的文本编码是 UTF-16，本程序只用 UTF-8，不是本程序能打开的数据文件");
        QTest::newRow("write-ahead log")
            << QStringLiteral("wal")
            << QStringLiteral(
                   "备份中的 zuq_qx_m.dll 使用预写日志（WAL）模式，本程序只用回滚日志，不是本程序能打开的数据文件");
        QTest::newRow("a summary of 50 MB")
            << QStringLiteral("long summary")
            << QStringLiteral("备份中的 zuq_qx_m.dll 的数据表 qx_ab 中编号为 3 的记录的字段 b3 有 52428800 个字符，"
                              "超过了 160 个，不是本程序写入的数据");
        QTest::newRow("an amount that is a formula")
            << QStringLiteral("formula")
            << QStringLiteral("备份中的 zuq_qx_m.dll 的数据表 qx_ab 中编号为 2 的记录的字段 b5 的金额“=1+1”不是数字，"
                              "不是本程序写入的数据");
        QTest::newRow("a password hash of huge cost")
            << QStringLiteral("costly hash")
            << QStringLiteral("备份中的 zuq_qx_u.dll 的数据表 qx_ub 中软件密码的记录的字段 ub1 不是本程序设置的密码，"
                              "不是本程序写入的数据");
        QTest::newRow("a damaged password switch")
            << QStringLiteral("switch")
            << QStringLiteral("备份中的 zuq_qx_u.dll 的数据表 qx_ub 中软件密码的记录的字段 ub2 是“2”，应为 0 或 1，"
                              "不是本程序写入的数据");
        QTest::newRow("no password row")
            << QStringLiteral("no password row")
            << QStringLiteral("备份中的 zuq_qx_u.dll 的数据表 qx_ub 应有且只有一条软件密码的记录，却有 0 条，"
                              "不是本程序写入的数据");
        // Zip bombs: refused by what they say and by what they turn out to be, before the data
        // folder takes more than the largest data file there can be.
        QTest::newRow("a bomb of 2 GB")
            << QStringLiteral("bomb")
            << QStringLiteral("备份中的 zuq_qx_m.dll 解压后有 2.0 GB，超过数据文件的上限 1.0 GB，不是本程序的数据文件");
        // Made as a gigabyte of uncompressed content, this entry is refused because its content is
        // not a database.
        QTest::newRow("a gigabyte of zeros")
            << QStringLiteral("zeros") << QStringLiteral("备份中的 zuq_qx_m.dll 不是数据库");
        // The entry's real content differs in length from what the archive claims, and the reason
        // names that mismatch.
        QTest::newRow("a bomb that understates its size")
            << QStringLiteral("understated") << QStringLiteral("备份中的 zuq_qx_m.dll 已损坏 (长度不符)");
        // The instance guard is held and never released, so the close wait runs out.
        QTest::newRow("quillet does not close")
            << QStringLiteral("stuck") << QStringLiteral("Quillmate 仍在运行，未能关闭；数据未作任何改动");
        QTest::newRow("no private runtime folder")
            << QStringLiteral("no guard")
            << QStringLiteral("没有只属于当前用户的运行文件夹，无法确认 Quillmate 是否在运行；为安全起见未进行恢复，"
                              "数据未作任何改动");
    }

    // Builds the faulty archive or environment for the row, tries a restore, and checks the reason
    // shown, that the folder is as before, that nothing was written beside the program folder, and
    // that the page is reset.
    void restoreFailuresChangeNothing()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        Tool tool;
        const QString name = tool.makeArchive(QStringLiteral("备份"));
        const QString staging = tool.folder.file(QStringLiteral("staging"));
        // Each branch rewrites the archive under the same name makeArchive gave it, so the list
        // still shows one entry at row 0.
        if (fault == QLatin1String("hostile")) {
            auto entries = fixture::dataEntries(staging);
            // Entry 1 gets a "../" prefix, so extracting it as named would land one folder above
            // the data folder.
            entries[1].name = QStringLiteral("../") + entries[1].name;
            fixture::writeZip(tool.archive(name), entries);
        } else if (fault == QLatin1String("trigger")) {
            // The trigger is added to the staged main data file, and the archive is rezipped from
            // the staged files.
            fixture::exec(QDir(staging).filePath(names::kMainFile),
                          QStringLiteral("CREATE TRIGGER wipe AFTER INSERT ON qx_ab BEGIN DELETE FROM qx_ab; END"));
            fixture::writeZip(tool.archive(name), fixture::dataEntries(staging));
        } else if (fault == QLatin1String("utf16") || fault == QLatin1String("wal")) {
            fixture::makeDataFiles(staging, QStringLiteral("备份"), 10,
                                   fault == QLatin1String("wal") ? QStringLiteral("PRAGMA journal_mode=WAL;")
                                                                 : QStringLiteral("PRAGMA encoding='UTF-16le';"));
            fixture::writeZip(tool.archive(name), fixture::dataEntries(staging));
        } else if (fault == QLatin1String("bomb") || fault == QLatin1String("zeros") ||
                   fault == QLatin1String("understated")) {
            // Sizes in mebibytes: 2048 for the 2 GB row, 1024 for the zeros row and 64 for the
            // understated one.
            const qint64 mebibytes = fault == QLatin1String("bomb")    ? 2048
                                     : fault == QLatin1String("zeros") ? 1024
                                                                       : 64;
            // The last argument is 8192 only for the understated row and -1 for the other two.
            fixture::writeZipBomb(tool.archive(name), fixture::dataEntries(staging), names::kMainFile, mebibytes,
                                  fault == QLatin1String("understated") ? 8192 : -1);
        } else if (const auto row = kHostileRows.find(fault); row != kHostileRows.end()) {
            // The row's statement runs against the data file it names, and the archive is rezipped
            // from the changed staging folder.
            fixture::exec(QDir(staging).filePath(row->second.first), row->second.second);
            fixture::writeZip(tool.archive(name), fixture::dataEntries(staging));
        }
        MainWindow* main = tool.open();
        tool.noWaiting();
        backup::RestoreFrame* page = fixture::restorePage(main);
        // Someone holds quillet's guard and does not answer a close request.
        InstanceGuard stuck(names::kInstanceGuard);
        if (fault == QLatin1String("stuck")) {
            // The test now holds the guard itself and never answers a close request.
            QVERIFY(stuck.tryAcquire());
            // A 300 ms close wait keeps the stuck row short; Tool's destructor sets it back to
            // 15000.
            backup::setCloseTimeout(300);
        }
        // Neither the session's runtime folder nor the cache folder is the user's alone.
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        // The scope guard puts XDG_RUNTIME_DIR back on every exit, including a failed QVERIFY
        // returning early.
        const auto restoreRuntime = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", oldRuntime); });
        if (fault == QLatin1String("no guard")) {
            const QString shared = tool.folder.file(QStringLiteral("shared"));
            QVERIFY(QDir().mkpath(shared));
            // These Qt permission flags give read, write and execute to owner, user, group and
            // others, so the folder is writable by everyone.
            QVERIFY(QFile::setPermissions(shared, QFileDevice::Permissions(0x7777)));
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(shared));
            QVERIFY(QDir().mkpath(tool.folder.file(QStringLiteral("home/.cache"))));
            // A plain file takes the path of the cache run folder, so it cannot be used as a
            // folder either.
            fixture::writeFile(tool.folder.file(QStringLiteral("home/.cache/quillmate-run")), "a file, not a folder");
        }
        // Taken after every fault is set up, so the test's own changes are part of the baseline.
        auto before = fixture::contents(tool.folder.path());
        // The file name of the main data file, but in the folder above the program folder, where
        // the "../" entry would land.
        const QString escaped = QDir(QFileInfo(tool.folder.path()).absolutePath()).filePath(names::kMainFile);
        const bool escapedBefore = QFileInfo::exists(escaped);

        click(child<QPushButton>(fixture::welcomePage(main), "bsSkinButton2"));
        clickItem(child<QListWidget>(page, "bsSkinListBox1"), 0);
        // The archive is deleted after it was listed and chosen, and its entry is dropped from the
        // snapshot, since the test removed it.
        if (fault == QLatin1String("deleted")) {
            QVERIFY(QFile::remove(tool.archive(name)));
            before.remove(QDir(tool.folder.path()).relativeFilePath(tool.archive(name)));
        }
        click(child<QToolButton>(page, "bsSkinSpeedButton2"));
        QTRY_VERIFY(onEndPanel(main, child(fixture::resultPage(main), "pl_end")));
        const QString shown = child<QLabel>(fixture::resultPage(main), "lb_reason")->text();
        // A reason ending in ": " is followed by a path in the shown text, so only its start is
        // compared; other reasons must match exactly.
        QVERIFY2(reason.endsWith(QLatin1String(": ")) ? shown.startsWith(reason) : shown == reason, qPrintable(shown));
        QCOMPARE(fixture::contents(tool.folder.path()), before);
        // Compares existence before and after, so the restore created nothing above the program
        // folder.
        QCOMPARE(QFileInfo::exists(escaped), escapedBefore);
        QCOMPARE(child<QListWidget>(page, "bsSkinListBox1")->count(), 0);
        QVERIFY(child<QToolButton>(page, "bsSkinSpeedButton3")->isEnabled());
    }

    // Return on the focused 更改 opens the folder chooser; it neither saves nor closes.
    void returnOnAFocusedButtonPressesThatButton()
    {
        // The chooser seam counts calls and returns an empty string, which stands for a cancelled
        // choice.
        Tool tool(false);
        MainWindow* main = tool.open();
        int asked = 0;
        backup::setFolderChooser([&](QWidget*, const QString&, const QString&) {
            ++asked;
            return QString();
        });
        bool stayed = false;
        whileDialogOpen(main, [&](backup::SettingsDialog* dialog) {
            // Makes the dialog the active window, so the key press goes to the focused 更改 button
            // inside it.
            QApplication::setActiveWindow(dialog);
            child<QToolButton>(dialog, "bsSkinSpeedButton1")->setFocus();
            QTest::keyClick(child<QToolButton>(dialog, "bsSkinSpeedButton1"), Qt::Key_Return);
            stayed = dialog->isVisible();
        });
        click(child<QToolButton>(fixture::welcomePage(main), "bsSkinSpeedButton2"));
        QCOMPARE(asked, 1);
        QVERIFY(stayed);
        // No settings file exists, so Return neither confirmed nor saved.
        QVERIFY(!QFile::exists(tool.folder.file(names::kBackupSettings)));
    }

    // Folder names with blanks, a trailing quote and ini-special characters, which must survive a
    // write and a read of the settings file unchanged.
    void settingsRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Chinese and blanks") << QStringLiteral("新的 备份 文件夹");
        QTest::newRow("ends in a blank") << QStringLiteral("备份 ");
        QTest::newRow("ends in a quote and blanks") << QStringLiteral("备份 \"  ");
        QTest::newRow("backslash, semicolon, hash") << QStringLiteral("a\\b;c #d");
    }

    // Picks a folder through the chooser seam, confirms, checks the settings file and start page,
    // then a cancelled chooser, then a restart and a backup into the chosen folder.
    void settingsRoundTrip()
    {
        QFETCH(QString, name);
        Tool tool(false);
        MainWindow* main = tool.open();
        // The chosen path lies inside the program folder but is not created here; it is created
        // just before the backup below.
        const QString chosen = tool.folder.file(name);
        QString prompt;
        // The seam records the prompt it was given and returns the chosen path.
        backup::setFolderChooser([&](QWidget*, const QString& p, const QString&) {
            prompt = p;
            return chosen;
        });
        const QString defaultFolder = main->backupFolder();
        // The dialog first shows the default folder, read from the window before any change.
        whileDialogOpen(main, [&defaultFolder](backup::SettingsDialog* dialog) {
            QCOMPARE(child<QLineEdit>(dialog, "bsSkinEdit1")->text(), defaultFolder);
            QVERIFY(child<QCheckBox>(dialog, "bsSkinCheckRadioBox1")->isChecked());
            click(child<QToolButton>(dialog, "bsSkinSpeedButton1"));
            click(child<QPushButton>(dialog, "bsSkinButton1"));
        });
        click(child<QToolButton>(fixture::welcomePage(main), "bsSkinSpeedButton2"));
        QCOMPARE(prompt, QStringLiteral("请选择目录"));
        QVERIFY(!fixture::settingsDialog(main)->isVisible());
        QCOMPARE(ini::read(names::kBackupSettings, QStringLiteral("set_dir"), QStringLiteral("mldir")), chosen);
        QCOMPARE(ini::read(names::kBackupSettings, QStringLiteral("set_tishi"), QStringLiteral("ztc")),
                 QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>(fixture::welcomePage(main), "ed_mldir")->text(), chosen);
        QCOMPARE(child<QLabel>(fixture::welcomePage(main), "lb_tishi")->text(), QStringLiteral("每天软件第一次运行时"));

        // A cancelled chooser changes nothing.
        backup::setFolderChooser([](QWidget*, const QString&, const QString&) { return QString(); });
        // An empty path from the chooser leaves the edit field unchanged, and cancelling then
        // saves nothing.
        whileDialogOpen(main, [&](backup::SettingsDialog* dialog) {
            click(child<QToolButton>(dialog, "bsSkinSpeedButton1"));
            QCOMPARE(child<QLineEdit>(dialog, "bsSkinEdit1")->text(), chosen);
            click(child<QPushButton>(dialog, "bsSkinButton2"));
        });
        click(child<QToolButton>(fixture::welcomePage(main), "bsSkinSpeedButton2"));

        // A new backup goes to the chosen folder, also after the tool was started again.
        QDir().mkpath(chosen);
        // Destroying and reopening the window shows that the chosen folder is read back from the
        // settings file.
        tool.main.reset();
        main = tool.open();
        QCOMPARE(child<QLineEdit>(fixture::welcomePage(main), "ed_mldir")->text(), chosen);
        tool.noWaiting();
        click(child<QPushButton>(fixture::welcomePage(main), "bsSkinButton1"));
        QTRY_VERIFY(onEndPanel(main, child(fixture::resultPage(main), "pl_ok_beifen")));
        QCOMPARE(child<QLabel>(fixture::resultPage(main), "lb_folder")->text(), chosen);
        // Exactly one archive in the chosen folder shows the backup went there and nowhere else.
        QCOMPARE(backup::listArchives(chosen).size(), 1);
    }

    // With no chooser seam installed, this opens the real folder chooser and reads every visible
    // text on it.
    void folderChooserSpeaksChinese()
    {
        // On a Chinese system Qt could take the texts from the system, so the test insists on
        // another language; the Chinese must then come from the tool itself.
        QVERIFY2(QLocale::system().language() != QLocale::Chinese, "run with a non-Chinese system language");
        Tool tool(false);
        MainWindow* main = tool.open();
        QStringList seen;
        whileDialogOpen(main, [&seen](backup::SettingsDialog* dialog) {
            // This nested single shot fires once the file dialog's own modal loop runs, collects
            // the title, button texts and labels, then rejects it so the click below returns.
            QTimer::singleShot(0, dialog, [&seen] {
                auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(chooser);
                auto* box = chooser->findChild<QDialogButtonBox*>();
                QVERIFY(box);
                seen << chooser->windowTitle();
                for (QAbstractButton* b : box->buttons())
                    seen << b->text();
                for (QLabel* l : chooser->findChildren<QLabel*>())
                    seen << l->text();
                chooser->reject();
            });
            click(child<QToolButton>(dialog, "bsSkinSpeedButton1"));
            click(child<QPushButton>(dialog, "bsSkinButton2"));
        });
        click(child<QToolButton>(fixture::welcomePage(main), "bsSkinSpeedButton2"));
        QVERIFY2(seen.contains(QStringLiteral("请选择目录")), qPrintable(seen.join(QLatin1Char('|'))));
        QVERIFY2(seen.contains(QStringLiteral("取消")), qPrintable(seen.join(QLatin1Char('|'))));
        QVERIFY2(seen.contains(QStringLiteral("选择(&C)")), qPrintable(seen.join(QLatin1Char('|'))));
        // Nothing of Qt's own in English.
        for (const QString& text : seen) {
            // Any of these English fragments in any collected text fails the test.
            for (const char* english : {"Cancel", "Choose", "Look in", "Directory", "Files of type"})
                QVERIFY2(!text.contains(QLatin1String(english)), qPrintable(text));
        }
    }

    // Hour sorting must be numeric: 10:52:18 lists above the 9:52:06 names. Numbered copies list
    // above the unnumbered one, with (10) above (2).
    void restoreListIsInTimeOrder()
    {
        Tool tool;
        // Newest first.
        const QStringList ordered{
            QStringLiteral("zuqquillet 2026-12-12 10_52_18.zip"),
            QStringLiteral("zuqquillet 2026-12-12 9_52_06 (10).zip"),
            QStringLiteral("zuqquillet 2026-12-12 9_52_06 (2).zip"),
            QStringLiteral("zuqquillet 2026-12-12 9_52_06.zip"),
            QStringLiteral("zuqquillet 2026-12-11 23_00_00.zip"),
            QStringLiteral("zuqquillet 2025-01-02 0_00_00.zip"),
            // Names that hold no moment come last.
            QStringLiteral("zuqquillet 2026-13-40 9_00_00.zip"),
            QStringLiteral("zuqquillet copy.zip"),
        };
        // Written in an order unlike the wanted one.
        for (int i = int(ordered.size()) - 1; i >= 0; i -= 2)
            fixture::writeFile(tool.archive(ordered[i]), "x");
        // Writes the odd indices downward first, then the even ones, so creation order matches
        // neither the wanted order nor its reverse.
        for (int i = int(ordered.size()) - 2; i >= 0; i -= 2)
            fixture::writeFile(tool.archive(ordered[i]), "x");
        MainWindow* main = tool.open();
        click(child<QPushButton>(fixture::welcomePage(main), "bsSkinButton2"));
        QCOMPARE(main->currentPage(), fixture::restorePage(main));
        // The two names at the end hold no valid moment (month 13 and day 40, or no time at all)
        // and list after every dated name.
        QCOMPARE(listed(child<QListWidget>(fixture::restorePage(main), "bsSkinListBox1")), ordered);
    }

    // Confirming the dialog unchanged with no settings file writes an empty mldir and ztc=1.
    void confirmingUntouchedWritesDefaults()
    {
        Tool tool(false);
        MainWindow* main = tool.open();
        whileDialogOpen(main,
                        [](backup::SettingsDialog* dialog) { click(child<QPushButton>(dialog, "bsSkinButton1")); });
        click(child<QToolButton>(fixture::welcomePage(main), "bsSkinSpeedButton2"));
        const QByteArray text = tool.folder.readFile(names::kBackupSettings);
        // mldir is written empty, so the default folder stays unstored and keeps following the
        // home folder.
        QVERIFY2(text.contains("[set_dir]\nmldir=\n"), text.constData());
        QVERIFY2(text.contains("[set_tishi]\nztc=1\n"), text.constData());
    }

    // Cancel does not save the cleared reminder, but the dialog keeps it, so the next confirm
    // saves it.
    void cancelKeepsEditsForALaterConfirm()
    {
        Tool tool;
        MainWindow* main = tool.open();
        whileDialogOpen(main, [](backup::SettingsDialog* dialog) {
            QVERIFY(child<QCheckBox>(dialog, "bsSkinCheckRadioBox1")->isChecked());
            QCheckBox* box = child<QCheckBox>(dialog, "bsSkinCheckRadioBox1");
            // The click lands 8 pixels in from the left at mid height, on the box's indicator.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            QVERIFY(!box->isChecked());
            click(child<QPushButton>(dialog, "bsSkinButton2"));
        });
        click(child<QToolButton>(fixture::welcomePage(main), "bsSkinSpeedButton2"));
        QCOMPARE(ini::read(names::kBackupSettings, QStringLiteral("set_tishi"), QStringLiteral("ztc")),
                 QStringLiteral("1"));
        QCOMPARE(child<QLabel>(fixture::welcomePage(main), "lb_tishi")->text(), QStringLiteral("每天软件第一次运行时"));

        // The reopened dialog still shows the box cleared after the earlier cancel.
        whileDialogOpen(main, [](backup::SettingsDialog* dialog) {
            QVERIFY(!child<QCheckBox>(dialog, "bsSkinCheckRadioBox1")->isChecked());
            click(child<QPushButton>(dialog, "bsSkinButton1"));
        });
        click(child<QToolButton>(fixture::welcomePage(main), "bsSkinSpeedButton2"));
        // Only now, after confirming, does the file hold ztc=0 and the start page show the
        // no-reminder text.
        QCOMPARE(ini::read(names::kBackupSettings, QStringLiteral("set_tishi"), QStringLiteral("ztc")),
                 QStringLiteral("0"));
        QCOMPARE(child<QLabel>(fixture::welcomePage(main), "lb_tishi")->text(), QStringLiteral("无提示"));
    }

    // A folder stands where the settings file should be written, so saving fails.
    void failedSaveIsShownInTheDialog()
    {
        Tool tool(false);
        // A folder where the settings file should be: it cannot be replaced.
        QVERIFY(QDir().mkpath(tool.folder.file(names::kBackupSettings)));
        MainWindow* main = tool.open();
        bool stayedOpen = false;
        QString shown;
        // Reads the result while the dialog is still open, then cancels it so the modal loop ends.
        whileDialogOpen(main, [&](backup::SettingsDialog* dialog) {
            click(child<QPushButton>(dialog, "bsSkinButton1"));
            stayedOpen = dialog->isVisible();
            shown =
                child<QLabel>(dialog, "lb_error")->isVisible() ? child<QLabel>(dialog, "lb_error")->text() : QString();
            click(child<QPushButton>(dialog, "bsSkinButton2"));
        });
        click(child<QToolButton>(fixture::welcomePage(main), "bsSkinSpeedButton2"));
        // The dialog stays open on a failed save and shows the error in lb_error.
        QVERIFY(stayedOpen);
        QVERIFY2(shown.startsWith(QStringLiteral("设置未能保存")), qPrintable(shown));
        // The start page still reads as unset, so it did not take up the values that failed to
        // save.
        QCOMPARE(child<QLabel>(fixture::welcomePage(main), "lb_tishi")->text(), QStringLiteral("未设置"));
    }

    // Every button, line edit and list in the window must have an accessible name, a Tab focus
    // policy and an object name.
    void everyControlIsNamedAndReachable()
    {
        Tool tool;
        MainWindow* main = tool.open();
        QStringList problems;
        QList<QWidget*> controls;
        // findChildren also reaches the hidden pages and the settings dialog, because they are
        // children of the main window.
        for (QWidget* w : main->findChildren<QWidget*>()) {
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QListWidget*>(w))
                controls << w;
        }
        // At least 15 controls guards against the search finding too few widgets and passing
        // vacuously.
        QVERIFY(controls.size() >= 15);
        for (QWidget* w : controls) {
            if (w->accessibleName().isEmpty())
                problems << w->objectName() + QStringLiteral(" has no accessible name");
            // The focus policy is tested as a bit mask, so StrongFocus and TabFocus both pass.
            if (!(w->focusPolicy() & Qt::TabFocus))
                problems << w->objectName() + QStringLiteral(" cannot be reached by Tab");
            if (w->objectName().isEmpty())
                problems << w->metaObject()->className() + QStringLiteral(" without object name");
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

        // The captions of the start page's four buttons, by object name.
        const QMap<QString, QString> captions{{QStringLiteral("bsSkinButton1"), QStringLiteral("立即备份数据")},
                                              {QStringLiteral("bsSkinButton2"), QStringLiteral("从备份恢复数据")},
                                              {QStringLiteral("bsSkinSpeedButton2"), QStringLiteral("设置")},
                                              {QStringLiteral("bsSkinSpeedButton3"), QStringLiteral("问题反馈")}};
        for (auto it = captions.begin(); it != captions.end(); ++it)
            QCOMPARE(fixture::welcomePage(main)->findChild<QAbstractButton*>(it.key())->text(), it.value());
        QCOMPARE(child<QToolButton>(fixture::restorePage(main), "bsSkinSpeedButton2")->text(),
                 QStringLiteral("开始恢复"));
        QCOMPARE(child<QToolButton>(fixture::restorePage(main), "bsSkinSpeedButton3")->text(), QStringLiteral("返回"));
        QCOMPARE(child<QGroupBox>(fixture::restorePage(main), "bsSkinGroupBox1")->title(),
                 QStringLiteral("请选择需要恢复的数据"));
        QCOMPARE(child<QGroupBox>(fixture::restorePage(main), "bsSkinGroupBox2")->title(),
                 QStringLiteral("您已选中的数据包"));
        QCOMPARE(child<QPushButton>(fixture::resultPage(main), "bt_fanhui")->accessibleName(), QStringLiteral("返 回"));
        QCOMPARE(child<QPushButton>(fixture::resultPage(main), "bt_guanbi")->accessibleName(), QStringLiteral("关 闭"));
        QCOMPARE(child<QPushButton>(fixture::settingsDialog(main), "bsSkinButton1")->text(), QStringLiteral("确  定"));
        QCOMPARE(child<QPushButton>(fixture::settingsDialog(main), "bsSkinButton2")->text(), QStringLiteral("取  消"));
        QCOMPARE(child<QToolButton>(fixture::settingsDialog(main), "bsSkinSpeedButton1")->text(),
                 QStringLiteral("更改"));
        QCOMPARE(child<QCheckBox>(fixture::settingsDialog(main), "bsSkinCheckRadioBox1")->text(),
                 QStringLiteral("每天软件第一次运行时"));
    }

    // The desktop hook records the URLs instead of opening them.
    void folderForumAndClose()
    {
        Tool tool;
        MainWindow* main = tool.open();
        QList<QUrl> opened;
        launcher::setDesktopHook([&](const QUrl& url) { opened << url; });
        click(child<QToolButton>(fixture::welcomePage(main), "bsSkinSpeedButton1"));
        click(child<QToolButton>(fixture::welcomePage(main), "bsSkinSpeedButton3"));
        // The folder button opens the backup folder as a local file URL, and the feedback button
        // opens a web address ending in forum/.
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[0], QUrl::fromLocalFile(tool.backups));
        QVERIFY2(opened[1].scheme().startsWith(QLatin1String("http")) &&
                     opened[1].path().endsWith(QLatin1String("forum/")),
                 qPrintable(opened[1].toString()));

        tool.noWaiting();
        click(child<QPushButton>(fixture::welcomePage(main), "bsSkinButton1"));
        QTRY_VERIFY(onEndPanel(main, child(fixture::resultPage(main), "pl_ok_beifen")));
        // bt_guanbi hides the main window after a finished backup.
        click(child<QPushButton>(fixture::resultPage(main), "bt_guanbi"));
        QVERIFY(!main->isVisible());
    }
};

// The tool's own application object: its look and Qt's texts in Chinese, as the program has them.
int main(int argc, char** argv)
{
    // The tool's own application class, not a plain QApplication, so the tests see its look and
    // its Chinese texts.
    backup::BackupApplication app(argc, argv);
    TestBackupWindow tc;
    // Sets the source path that QFINDTESTDATA uses before the test object runs.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_backup_window.moc"
