// The main window: caption and layout, navigation, daily backup reminder, version check, news
// panel, usage guide at start, upgrade notice and lock rule.
#include "localsite.h"
#include "quilletsession.h"

#include "platform/addresses.h"
#include "platform/inifile.h"
#include "platform/launcher.h"
#include "quillet/books/ledgerframe.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/core/standingquery.h"
#include "quillet/entries/newincomedialog.h"
#include "quillet/info/aboutdialog.h"
#include "quillet/info/customerservicewindow.h"
#include "quillet/info/usageguide.h"
#include "quillet/info/webpage.h"
#include "quillet/reports/expensesummaryframe.h"
#include "quillet/reports/incomesummaryframe.h"
#include "quillet/reports/statisticsdialog.h"
#include "quillet/security/passworddialog.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/shell/navigationbar.h"
#include "quillet/shell/welcomeframe.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <csignal>
#include <sys/resource.h>

namespace {

// Points the maker's site somewhere else for one case.
struct SiteAt {
    // Sets the variable for as long as the object lives; each case that uses it declares it before
    // its QuilletSession.
    explicit SiteAt(const QString& base) { qputenv("QUILLET_SITE", base.toUtf8()); }
    // Restores the closed base that initTestCase sets, not whatever value was there before. The
    // next case therefore starts from the same unreachable site.
    ~SiteAt() { qputenv("QUILLET_SITE", LocalSite::closedBase().toUtf8()); }
};

// A stand-in for a program of the program folder: when started it leaves NAME.started,
// holding a copy of backupset.ini as it was at that moment.
void installFake(const TempProgramFolder& folder, const QString& name)
{
    // The script writes to NAME.tmp and then renames it, so NAME.started only ever appears
    // complete and started() never sees half a copy. cat reads backupset.ini from the working
    // directory the script runs in, and a missing file leaves only the "started" line. Every %1
    // takes the same name.
    folder.writeFile(name, QStringLiteral("#!/bin/sh\n{ echo started; cat backupset.ini 2>/dev/null; } > %1.tmp\n"
                                          "mv %1.tmp %1.started\n")
                               .arg(name)
                               .toUtf8());
    // Owner read, write and execute only. Without ExeOwner the script could not be run as a
    // program.
    QFile::setPermissions(folder.file(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// True only once the script has finished its rename. Just asking for the start is not enough.
bool started(const TempProgramFolder& folder, const QString& name)
{
    return QFile::exists(folder.file(name + QStringLiteral(".started")));
}

// Every start the window asks for, whether the program came up or not.
QStringList& startsAsked()
{
    // A function-local static, so it is shared by every case. init clears it before each one.
    static QStringList asked;
    return asked;
}

// For each start asked, whether quillet's main window was on screen by then.
QList<bool>& mainWindowShownAtStart()
{
    // Kept in step with startsAsked(): the start observer appends to both lists at once, so entry
    // i of each describes the same start.
    static QList<bool> shown;
    return shown;
}

// Starts are asked for synchronously: callers first await the moment a start would have been asked.
bool neverStarted(const TempProgramFolder& folder, const QString& name)
{
    // Both sources are checked. The observer list catches a start that was asked for but has not
    // yet written its marker, and the marker catches a script that ran.
    return !startsAsked().contains(name) && !started(folder, name);
}

// Names of programs written into the program folder by installFake. The navigation rows, the
// reminder and the version check wait for these.
const QString kBackup = QStringLiteral("quillet_backup");
const QString kUpdate = QStringLiteral("quillet_update");
// The exact text, after trimming, that newsOffline expects the news browser to show when news
// cannot be read.
const QString kOffline = QStringLiteral("读取资讯失败，网络已断开");

// Shorthand used by every case for the session's main window.
MainWindow* mainWindow(const QuilletSession& s)
{
    return s.f().main;
}

} // namespace

// Qt Test runs each private slot as a case. Each name_data slot feeds rows to the slot of the same
// name, and init and cleanup run around every case and every row.
class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void windowShape();
    void accessibleAndFocusable();
    void navigation_data();
    void navigation();
    void statisticsNeedRecords();
    void aShowHandlerThatFailsIsReported();

    void reminder_data();
    void reminder();
    void reminderStoresDayBeforeStarting();
    void reminderWriteFailureStillShowsWindow();

    void versionCheck_data();
    void versionCheck();
    void newsLinksGoToTheBrowser();
    void newsOffline_data();
    void newsOffline();

    void guideOpensBeforeLedgerLoads();
    void upgradeNotice_data();
    void upgradeNotice();

    void lockRule_data();
    void lockRule();
};

// Runs once before all cases. The observer installed here stays for the whole run.
void TestMainWindow::initTestCase()
{
    qputenv("QUILLET_SITE", LocalSite::closedBase().toUtf8());
    // For each start the window asks for, records the name and whether a visible MainWindow
    // existed at that moment. reminder uses the second list to require that the backup tool comes
    // up over the window.
    launcher::setStartObserver([](const QString& name) {
        startsAsked() << name;
        bool shown = false;
        // Scans every top-level widget. shown stays true once any visible MainWindow is found.
        for (QWidget* w : QApplication::topLevelWidgets())
            shown = shown || (qobject_cast<MainWindow*>(w) && w->isVisible());
        mainWindowShownAtStart() << shown;
    });
}

void TestMainWindow::init()
{
    // Nothing leaves the machine unless a case serves pages itself.
    MainWindow::internetState = [] { return connectivity::State::Offline; };
    // A fixed date of 2026-12-09, so the day of month is "09". reminderStoresDayBeforeStarting
    // expects whatday=09 from this.
    MainWindow::today = [] { return QDate(2026, 12, 9); };
    // Emptied per case so that neverStarted and mainWindowShownAtStart() only see this case's
    // starts.
    startsAsked().clear();
    mainWindowShownAtStart().clear();
}

// Puts back the real connectivity and date functions and clears the desktop hook that some cases
// install, so nothing set by one case reaches the next.
void TestMainWindow::cleanup()
{
    MainWindow::internetState = [] { return connectivity::internetState(); };
    MainWindow::today = [] { return QDate::currentDate(); };
    launcher::setDesktopHook({});
}

void TestMainWindow::windowShape()
{
    QuilletSession s;
    MainWindow* m = mainWindow(s);
    QCOMPARE(m->windowTitle(), QStringLiteral("Corvane永久免费Quillmate  V1.6"));
    QVERIFY(QGuiApplication::applicationDisplayName() != m->windowTitle());
    // Checked before showMain, so this is the size given at construction.
    QCOMPARE(m->size(), QSize(972, 626));
    s.showMain();

    // After showing, the bar is 80 pixels wide and section 0 is the open one.
    QCOMPARE(m->navigationBar()->width(), 80);
    QCOMPARE(m->navigationBar()->openSectionIndex(), 0);
    QCOMPARE(m->navigationBar()->sectionHeader(0)->text(), QStringLiteral("记 账"));
    QCOMPARE(m->navigationBar()->sectionHeader(1)->text(), QStringLiteral("系 统"));
    QCOMPARE(child<QStatusBar>(m, QStringLiteral("bsSkinStatusBar1"))->height(), 21);
    QVERIFY(!child<QStatusBar>(m, QStringLiteral("bsSkinStatusBar1"))->isSizeGripEnabled());
    QVERIFY(child<QToolButton>(child<QStatusBar>(m, QStringLiteral("bsSkinStatusBar1")),
                               QStringLiteral("bsSkinSpeedButton3"))
                ->isVisible());
    QVERIFY(child<QToolButton>(child<QStatusBar>(m, QStringLiteral("bsSkinStatusBar1")),
                               QStringLiteral("bsSkinSpeedButton1"))
                ->isVisible());
    QVERIFY(child<QToolButton>(child<QStatusBar>(m, QStringLiteral("bsSkinStatusBar1")),
                               QStringLiteral("bsSkinSpeedButton4"))
                ->isVisible());
    QVERIFY(
        child<QToolButton>(child<QStatusBar>(m, QStringLiteral("bsSkinStatusBar1")), QStringLiteral("bsSkinLinkImage2"))
            ->isVisible());
    // bsSkinLinkImage1 is a QLabel, unlike its neighbours, and it is hidden here. upgradeNotice
    // shows it only when check.ini says a check is pending.
    QVERIFY(!child<QLabel>(child<QStatusBar>(m, QStringLiteral("bsSkinStatusBar1")), QStringLiteral("bsSkinLinkImage1"))
                 ->isVisible());
    QVERIFY(!child<QToolButton>(child<QStatusBar>(m, QStringLiteral("bsSkinStatusBar1")),
                                QStringLiteral("bsSkinLinkImage3"))
                 ->isVisible());

    // Exactly one frame, the welcome frame, and showFrame keeps it that way.
    const QList<QWidget*> frames{m->welcomeFrame(), m->ledgerFrame(), m->incomeSummaryFrame(),
                                 m->expenseSummaryFrame()};
    // Shows each frame in turn and, every time, checks all four: 4 × 4 comparisons, with only the
    // frame just shown visible.
    for (QWidget* shown : frames) {
        m->showFrame(shown);
        for (QWidget* f : frames)
            QCOMPARE(f->isVisible(), f == shown);
    }

    // One look for the whole application, with a Chinese font first, and pictures that draw.
    QVERIFY(!qApp->styleSheet().isEmpty());
    // Only the first family of the application font is compared.
    QCOMPARE(QApplication::font().families().value(0), QStringLiteral("WenQuanYi Micro Hei"));
    // Only buttons whose navItem property is true must have an icon that gives a 32×32 pixmap. The
    // object name goes into the failure message.
    for (QToolButton* b : m->navigationBar()->findChildren<QToolButton*>()) {
        if (b->property("navItem").toBool())
            QVERIFY2(!b->icon().pixmap(32, 32).isNull(), qPrintable(b->objectName()));
    }

    // Single-shot, five seconds, and idle when no upgrade notice is pending. upgradeNotice covers
    // the running case.
    QCOMPARE(child<QTimer>(m, QStringLiteral("Timer1"))->interval(), 5000);
    QVERIFY(child<QTimer>(m, QStringLiteral("Timer1"))->isSingleShot());
    QVERIFY(!child<QTimer>(m, QStringLiteral("Timer1"))->isActive());

    // Items of the open section are visible and ordered as the bar shows them.
    const QStringList section0{QStringLiteral("账 本"), QStringLiteral("收入汇总"), QStringLiteral("支出汇总"),
                               QStringLiteral("汇总统计")};
    // The object names do not follow the display order: Items2 is shown first and Items4 last.
    // Index i of names0 goes with text i of section0.
    const QStringList names0{
        QStringLiteral("bsSkinButtonsBar1Sections0Items2"), QStringLiteral("bsSkinButtonsBar1Sections0Items0"),
        QStringLiteral("bsSkinButtonsBar1Sections0Items1"), QStringLiteral("bsSkinButtonsBar1Sections0Items4")};
    // Starts at -1, so a first item at y = 0 still passes. Each following item must then lie
    // strictly lower.
    int lastY = -1;
    for (int i = 0; i < section0.size(); ++i) {
        auto* item = child<QToolButton>(m, names0[i]);
        QCOMPARE(item->text(), section0[i]);
        QVERIFY(item->isVisible());
        // mapTo gives positions in window coordinates, so items inside nested layouts can be
        // compared.
        QVERIFY(item->mapTo(m, QPoint()).y() > lastY);
        lastY = item->mapTo(m, QPoint()).y();
    }
    QVERIFY(!child<QToolButton>(m, QStringLiteral("bsSkinButtonsBar1Sections1Items0"))->isVisible());
    // Opening section 1 must also close section 0. Its first item, Items2, is checked to be
    // hidden.
    QTest::mouseClick(m->navigationBar()->sectionHeader(1), Qt::LeftButton);
    QVERIFY(child<QToolButton>(m, QStringLiteral("bsSkinButtonsBar1Sections1Items5"))->isVisible());
    QVERIFY(!child<QToolButton>(m, names0[0])->isVisible());
}

void TestMainWindow::accessibleAndFocusable()
{
    QuilletSession s;
    s.showMain();
    MainWindow* m = mainWindow(s);
    // onLock is called before collecting, so the controls checked are those present after locking.
    m->onLock();
    QList<QWidget*> controls;
    // Controls are gathered from the welcome frame, the navigation bar and the status bar. Only
    // buttons and line edits count.
    for (QWidget* root : {static_cast<QWidget*>(m->welcomeFrame()), static_cast<QWidget*>(m->navigationBar()),
                          static_cast<QWidget*>(child<QStatusBar>(m, QStringLiteral("bsSkinStatusBar1")))}) {
        for (QWidget* w : root->findChildren<QWidget*>()) {
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w))
                controls << w;
        }
    }
    // findChildren also returns hidden widgets, so this lower bound of 25 does not depend on what
    // the lock shows. It is written as a sum of per-group counts.
    QVERIFY(controls.size() >= 10 + 2 + 5 + 8);
    for (QWidget* w : controls) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        // Every control needs a non-blank accessible name and must take Tab focus. The object name
        // identifies the failing control.
        QVERIFY2(a && !a->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(w->objectName()));
        QVERIFY2(w->focusPolicy() & Qt::TabFocus, qPrintable(w->objectName()));
    }
    // The three picture buttons of the welcome frame must carry the given names as their
    // accessible names.
    QCOMPARE(QAccessible::queryAccessibleInterface(child<QToolButton>(m->welcomeFrame(), QStringLiteral("Image10")))
                 ->text(QAccessible::Name),
             QStringLiteral("收入"));
    QCOMPARE(QAccessible::queryAccessibleInterface(child<QToolButton>(m->welcomeFrame(), QStringLiteral("Image8")))
                 ->text(QAccessible::Name),
             QStringLiteral("账本"));
    QCOMPARE(QAccessible::queryAccessibleInterface(child<QToolButton>(m->welcomeFrame(), QStringLiteral("Image9")))
                 ->text(QAccessible::Name),
             QStringLiteral("支出"));
}

void TestMainWindow::navigation_data()
{
    QTest::addColumn<QString>("control");
    // Each expect value is "kind:what". navigation splits it at the first colon and picks the
    // check by kind.
    QTest::addColumn<QString>("expect"); // frame:, dialog:, url:, program:
    QTest::newRow("账 本") << "bsSkinButtonsBar1Sections0Items2"
                           << "frame:Fr_zhangben1";
    QTest::newRow("收入汇总") << "bsSkinButtonsBar1Sections0Items0"
                              << "frame:Fr_shouru1";
    QTest::newRow("支出汇总") << "bsSkinButtonsBar1Sections0Items1"
                              << "frame:Fr_zhichu1";
    QTest::newRow("设置密码") << "bsSkinButtonsBar1Sections1Items0"
                              << "dialog:set_mima";
    QTest::newRow("备 份") << "bsSkinButtonsBar1Sections1Items1"
                           << "program:quillet_backup";
    QTest::newRow("升 级") << "bsSkinButtonsBar1Sections1Items2"
                           << "program:quillet_update";
    QTest::newRow("捐 助") << "bsSkinButtonsBar1Sections1Items3"
                           << "url:donate.html";
    QTest::newRow("帮 助") << "bsSkinButtonsBar1Sections1Items4"
                           << "dialog:help";
    QTest::newRow("关 于") << "bsSkinButtonsBar1Sections1Items5"
                           << "dialog:about";
    // The lock button is expected to bring back the welcome frame. navigation starts this row from
    // the expense summary frame so the change can be seen.
    QTest::newRow("lock") << "bsSkinSpeedButton3"
                          << "frame:Fr_wel1";
    QTest::newRow("Corvane客服") << "bsSkinSpeedButton1"
                                 << "dialog:hezi";
    QTest::newRow("捐助") << "bsSkinSpeedButton4"
                          << "url:donate.html";
    // The status bar's web address link opens the site's index page.
    QTest::newRow("web address") << "bsSkinLinkImage2"
                                 << "url:index.html";
}

void TestMainWindow::navigation()
{
    QFETCH(QString, control);
    QFETCH(QString, expect);
    // Writes the scripts for both program rows into the session's program folder.
    QuilletSession s([](const TempProgramFolder& f) {
        installFake(f, kBackup);
        installFake(f, kUpdate);
    });
    s.showMain();
    MainWindow* m = mainWindow(s);
    QList<QUrl> opened;
    // URLs are recorded here instead of being opened. cleanup clears the hook again.
    launcher::setDesktopHook([&](const QUrl& u) { opened << u; });
    // Start from a frame other than the one expected.
    m->showFrame(control == QLatin1String("bsSkinSpeedButton3") ? static_cast<QWidget*>(m->expenseSummaryFrame())
                                                                : static_cast<QWidget*>(m->welcomeFrame()));
    // Section 1 is opened for its items so their buttons are visible. All other controls leave
    // section 0 open.
    m->navigationBar()->openSection(control.startsWith(QLatin1String("bsSkinButtonsBar1Sections1")) ? 1 : 0);

    // For "frame:Fr_zhangben1", kind is "frame" and what is "Fr_zhangben1". section(':', 1) keeps
    // everything after the first colon.
    const QString kind = expect.section(QLatin1Char(':'), 0, 0);
    const QString what = expect.section(QLatin1Char(':'), 1);
    QString modalName;
    // Registered before the click, since a modal dialog opens inside it. The handler records the
    // dialog's object name and closes it so the case can go on.
    if (kind == QLatin1String("dialog"))
        whenModal([&](QWidget* w) {
            modalName = w->objectName();
            w->close();
        });
    // The ledger frame has speed buttons of the same names: look in the bar the control belongs to.
    QWidget* bar = control.startsWith(QLatin1String("bsSkinButtonsBar1"))
                       ? static_cast<QWidget*>(m->navigationBar())
                       : static_cast<QWidget*>(child<QStatusBar>(m, QStringLiteral("bsSkinStatusBar1")));
    auto* button = child<QAbstractButton>(bar, control);
    // A disabled or hidden button would not take the click.
    QVERIFY(button->isEnabled() && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);

    // Exactly the frame whose object name equals what must be visible, and the other three hidden.
    if (kind == QLatin1String("frame")) {
        for (QWidget* f :
             QList<QWidget*>{m->welcomeFrame(), m->ledgerFrame(), m->incomeSummaryFrame(), m->expenseSummaryFrame()})
            QCOMPARE(f->isVisible(), f->objectName() == what);
    } else if (kind == QLatin1String("dialog")) {
        QCOMPARE(modalName, what);
        // Opening a dialog leaves the welcome frame in place.
        QVERIFY(m->welcomeFrame()->isVisible());
    } else if (kind == QLatin1String("url")) {
        // Exactly one URL: the relative page resolved against addresses::site(). For example, a
        // base ending in "/" plus "donate.html".
        QCOMPARE(opened, QList<QUrl>{addresses::site().resolved(QUrl(what))});
    } else {
        // Program rows wait up to five seconds for the script's marker file.
        QTRY_VERIFY_WITH_TIMEOUT(started(s.folder, what), 5000);
    }
    // No row may show any message.
    QVERIFY(s.log.shown.isEmpty());
}

void TestMainWindow::statisticsNeedRecords()
{
    QuilletSession s;
    s.showMain();
    MainWindow* m = mainWindow(s);
    auto* item = child<QAbstractButton>(m, QStringLiteral("bsSkinButtonsBar1Sections0Items4"));
    bool opened = false;
    QTest::mouseClick(item, Qt::LeftButton);
    // With no records at all, the click gives this one information message and nothing else.
    QCOMPARE(s.log.texts(messages::Kind::Information),
             QStringList{QStringLiteral("还没有任何支记录,请先新增收入\\支出记录。")});
    // The statistics dialog does not open in that case.
    QVERIFY(!s.f().statistics->isVisible());

    // A record in any book, even one that is not current, is enough.
    addRecord(QStringLiteral("2"), QStringLiteral("收入"), QStringLiteral("2026-12-01"), QStringLiteral("a"),
              QStringLiteral("b"), {QStringLiteral("1")});
    // Cleared so that the check after the second click sees only that click's messages.
    s.log.clear();
    whenModal([&](QWidget* w) {
        // Counts only if the modal widget is the session's own statistics dialog.
        opened = w == s.f().statistics;
        w->close();
    });
    QTest::mouseClick(item, Qt::LeftButton);
    QVERIFY(opened);
    QVERIFY(s.log.shown.isEmpty());
    QVERIFY(m->welcomeFrame()->isVisible());
}

// The statistics are read as their window shows. A data file that lost its books table while
// the program is open makes that read fail: the general error report names it, from the show
// handler itself (the application's last resort, which warns, is never reached), and the main
// window goes on working once the table is back.
void TestMainWindow::aShowHandlerThatFailsIsReported()
{
    QuilletSession s;
    s.showMain();
    MainWindow* m = mainWindow(s);
    addRecord(QStringLiteral("1"), QStringLiteral("收入"), QStringLiteral("2026-12-01"), QStringLiteral("a"),
              QStringLiteral("b"), {QStringLiteral("100")});
    // Any warning matching this pattern fails the case, so an error that reaches the event loop is
    // caught even if a box also appears.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("escaped to the event loop")));
    auto* item = child<QAbstractButton>(m, QStringLiteral("bsSkinButtonsBar1Sections0Items4"));
    StatisticsDialog* statistics = s.f().statistics;
    // Clicks the statistics item, checks that the statistics dialog was the modal one, and checks
    // that it is hidden once closed. A QVERIFY inside the lambda returns from the lambda only.
    auto openAndClose = [&] {
        bool opened = false;
        whenModal([&](QWidget* w) {
            opened = w == statistics;
            w->close();
        });
        QTest::mouseClick(item, Qt::LeftButton);
        QVERIFY(opened);
        QVERIFY(!statistics->isVisible());
    };

    QuilletSession::sql(SqliteStore::conn_qx_m, QStringLiteral("alter table qx_aa rename to qx_aa_away"));
    openAndClose();
    const QStringList errors = s.log.texts(messages::Kind::Error);
    // Exactly one error, it names the table, and it is the only message shown.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("qx_aa")), qPrintable(errors.first()));
    QCOMPARE(s.log.shown.size(), 1);

    // With the table back under its name, the same click must work with no message.
    QuilletSession::sql(SqliteStore::conn_qx_m, QStringLiteral("alter table qx_aa_away rename to qx_aa"));
    s.log.clear();
    openAndClose();
    QVERIFY(s.log.shown.isEmpty());
    // The second figure shows the 100 stored by the record added above.
    QCOMPARE(statistics->figures().value(1), QStringLiteral("100"));
    // A later click on the expense summary item still changes frames, so the window works on after
    // the failure.
    QTest::mouseClick(child<QAbstractButton>(m, QStringLiteral("bsSkinButtonsBar1Sections0Items1")), Qt::LeftButton);
    QVERIFY(s.log.shown.isEmpty());
    QVERIFY(m->expenseSummaryFrame()->isVisible());
}

void TestMainWindow::reminder_data()
{
    // A null value leaves the whole key out. The "day empty" row instead writes the key with an
    // empty value.
    QTest::addColumn<QString>("ztc");    // null: no key
    QTest::addColumn<QString>("stored"); // null: no key
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("fires");

    const QDate ninth(2026, 12, 9);
    QTest::newRow("off") << "0"
                         << "01" << ninth << false;
    QTest::newRow("switch missing") << QString() << "01" << ninth << false;
    // The switch must be exactly "1": a leading space or a trailing character turns the reminder
    // off.
    QTest::newRow("switch not exactly 1") << " 1x"
                                          << "01" << ninth << false;
    QTest::newRow("same day") << "1"
                              << "09" << ninth << false;
    // "9" and today's "09" count as the same day, so the day is compared as a number, not as text.
    QTest::newRow("9 is the 9th") << "1"
                                  << "9" << ninth << false;
    // Only the day of the month is compared. A stored 5 does not fire on the 5th of a later month.
    QTest::newRow("5 on the 5th of next month") << "1"
                                                << "5" << QDate(2027, 1, 5) << false;
    QTest::newRow("another day") << "1"
                                 << "08" << ninth << true;
    // A stored day that is missing, empty or not a number never matches, so the reminder fires.
    QTest::newRow("day missing") << "1" << QString() << ninth << true;
    QTest::newRow("day empty") << "1"
                               << "" << ninth << true;
    QTest::newRow("day not a number") << "1"
                                      << "ab" << ninth << true;
    // 31 against January 1st: the days differ, so it fires even though no day has passed in
    // between.
    QTest::newRow("first of the month") << "1"
                                        << "31" << QDate(2027, 1, 1) << true;
}

void TestMainWindow::reminder()
{
    QFETCH(QString, ztc);
    QFETCH(QString, stored);
    QFETCH(QDate, today);
    QFETCH(bool, fires);
    // Overrides the date set by init for this row.
    MainWindow::today = [today] { return today; };
    // set_mldir is always written, with a path holding a space and non-ASCII characters, so the
    // rewrite of whatday can be shown to keep it.
    QByteArray settings = "[set_mldir]\nmldir=/home/u/备份 2024\n";
    if (!ztc.isNull())
        settings += "[set_tishi]\nztc=" + ztc.toUtf8() + "\n";
    if (!stored.isNull())
        settings += "[set_day]\nwhatday=" + stored.toUtf8() + "\n";
    QuilletSession s([&](const TempProgramFolder& f) {
        installFake(f, kBackup);
        f.writeFile(QStringLiteral("backupset.ini"), settings);
    });
    s.showMain();

    // Reads the stored day after the window has been shown.
    const QString whatday =
        ini::read(QStringLiteral("backupset.ini"), QStringLiteral("set_day"), QStringLiteral("whatday"));
    if (fires) {
        // When it fires, whatday becomes today's two-digit day: 2027-01-01 gives "01".
        // startSettings().todayDay holds the same text.
        QCOMPARE(whatday, today.toString(QStringLiteral("dd")));
        QCOMPARE(mainWindow(s)->startSettings().todayDay, today.toString(QStringLiteral("dd")));
        QTRY_VERIFY_WITH_TIMEOUT(started(s.folder, kBackup), 5000);
        // The tool's window comes up over the main window, not behind it.
        QCOMPARE(mainWindowShownAtStart(), QList<bool>{true});
    } else {
        // When it does not fire, the file's bytes are exactly the ones written.
        QCOMPARE(s.folder.readFile(QStringLiteral("backupset.ini")), settings);
        QVERIFY(neverStarted(s.folder, kBackup));
    }
    // The other settings of the file are kept as they were.
    QCOMPARE(ini::read(QStringLiteral("backupset.ini"), QStringLiteral("set_mldir"), QStringLiteral("mldir")),
             QStringLiteral("/home/u/备份 2024"));
    QVERIFY(s.log.shown.isEmpty());
    // The welcome frame is the frame in use, whatever the reminder did.
    QVERIFY(mainWindow(s)->welcomeFrame()->isVisibleTo(mainWindow(s)));
}

void TestMainWindow::reminderStoresDayBeforeStarting()
{
    QuilletSession s([](const TempProgramFolder& f) {
        installFake(f, kBackup);
        // Stored day 02 against today's 09, so the reminder fires.
        f.writeFile(QStringLiteral("backupset.ini"), "[set_tishi]\nztc=1\n[set_day]\nwhatday=02\n");
    });
    s.showMain();
    QTRY_VERIFY_WITH_TIMEOUT(started(s.folder, kBackup), 5000);
    // The tool saw today's day already stored when it started.
    const QByteArray seen = s.folder.readFile(kBackup + QStringLiteral(".started"));
    // The day had already been written when the start was asked for.
    QVERIFY2(seen.contains("whatday=09"), seen.constData());
}

void TestMainWindow::reminderWriteFailureStillShowsWindow()
{
    // The window is built directly here, without a QuilletSession, so construction can run under
    // the file-size limit.
    TempProgramFolder folder;
    MessageLog log;
    installFake(folder, kBackup);
    folder.writeFile(QStringLiteral("backupset.ini"), "[set_tishi]\nztc=1\n[set_day]\nwhatday=02\n");

    // No file may grow while the window is created: the day cannot be stored.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = old;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
    auto* m = new MainWindow;
    // Restored right after construction and before any check, so the case's own reads and later
    // writes work.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    // One error, naming backupset.ini.
    QCOMPARE(log.texts(messages::Kind::Error).size(), 1);
    QVERIFY(log.texts().first().contains(QStringLiteral("backupset.ini")));
    QVERIFY(m->welcomeFrame()->isVisibleTo(m));
    QVERIFY(!m->ledgerFrame()->isVisibleTo(m));
    // The file still holds the bytes written before the window was created.
    QCOMPARE(folder.readFile(QStringLiteral("backupset.ini")),
             QByteArray("[set_tishi]\nztc=1\n[set_day]\nwhatday=02\n"));
    // Without a stored day the tool is not started, so it cannot come up at every start.
    QVERIFY(neverStarted(folder, kBackup));
    // m was created with new and has no parent here, so it is deleted by hand.
    delete m;
}

void TestMainWindow::versionCheck_data()
{
    // Each page is served as version.html, while verinfo.ini gives 15 as the installed version. An
    // update is expected only for a larger number.
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("updates");
    QTest::addColumn<QString>("error"); // empty: no error box

    QTest::newRow("16 is newer") << QByteArray("<html><body>最新版本 <span id=\"now\">16</span></body></html>") << true
                                 << "";
    // Tag and attribute names in any case, attribute values quoted with single quotes or not at
    // all, and the number inside further tags with spaces around it.
    QTest::newRow("quoting and case") << QByteArray("<HTML><BODY><Div class=v ID='now'> <b>16</b> </Div></BODY></HTML>")
                                      << true << "";
    // Text after the inner div still belongs to the outer element with id now. The 9 in the later
    // div is ignored.
    QTest::newRow("nested same tag") << QByteArray("<div id=now><div></div>16</div><div>9</div>") << true << "";
    // Spaces of every kind and stray control characters around the number are not part of it.
    QTest::newRow("odd spaces and controls") << QByteArrayLiteral("<p id=\"now\">&nbsp;\v\x01\0"
                                                                  "16\x7f&#12288;</p>")
                                             << true << "";
    QTest::newRow("15 is the same") << QByteArray("<p id=\"now\">15</p>") << false << "";
    QTest::newRow("14 is older") << QByteArray("<p id=\"now\">14</p>") << false << "";
    // Ids that merely contain "now" do not count. The notice then names the id it looked for.
    QTest::newRow("other id only") << QByteArray("<p id=\"nowhere\">16</p><p id=\"know\">16</p>") << false << "now";
    // The notice quotes the text it could not read as a number.
    QTest::newRow("not a number") << QByteArray("<p id=\"now\">v16</p>") << false << "v16";
    QTest::newRow("empty") << QByteArray("<p id=\"now\"></p>") << false << "不是有效的整数值";
}

void TestMainWindow::versionCheck()
{
    QFETCH(QByteArray, page);
    QFETCH(bool, updates);
    QFETCH(QString, error);
    // A local server answering with the pages set below. SiteAt points the site at it, and
    // internetState is switched to Online after init.
    LocalSite site;
    site.pages[QStringLiteral("version.html")] = page;
    site.pages[QStringLiteral("news.html")] = "<html><body><p>新版上线</p></body></html>";
    SiteAt at(site.base());
    MainWindow::internetState = [] { return connectivity::State::Online; };
    QuilletSession s([](const TempProgramFolder& f) {
        installFake(f, kUpdate);
        f.writeFile(QStringLiteral("verinfo.ini"), "[vernow]\nvernum=15\n");
    });
    // Spies on the WebPage child named WebBrowser1 of the main window. It is set up before
    // showMain so an early signal is not lost.
    QSignalSpy complete(child<WebPage>(mainWindow(s), QStringLiteral("WebBrowser1")), &WebPage::documentComplete);
    s.showMain();
    // Waits up to ten seconds for exactly one completed version page.
    QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, 10000);
    // The installed version is taken from verinfo.ini.
    QCOMPARE(mainWindow(s)->startSettings().installedVersion, QStringLiteral("15"));

    if (updates)
        QTRY_VERIFY_WITH_TIMEOUT(started(s.folder, kUpdate), 5000);
    else
        QVERIFY(neverStarted(s.folder, kUpdate));
    // A check that fails blocks nothing: no box, one line in the status bar.
    QVERIFY(s.log.shown.isEmpty());
    // The versionNotice label is hidden when there is no error. Otherwise it is visible, starts
    // with the fixed prefix and contains the expected error text.
    QLabel* notice = child<QLabel>(mainWindow(s), QStringLiteral("versionNotice"));
    if (error.isEmpty()) {
        QVERIFY(notice->isHidden());
    } else {
        QVERIFY(notice->isVisible());
        QVERIFY2(notice->text().startsWith(QStringLiteral("无法检查新版本：")), qPrintable(notice->text()));
        QVERIFY2(notice->text().contains(error), qPrintable(notice->text()));
    }
    // The news page went into the welcome frame's browser; the window works on.
    QTRY_VERIFY_WITH_TIMEOUT(child<QTextBrowser>(mainWindow(s)->welcomeFrame(), QStringLiteral("WebBrowser1"))
                                 ->toPlainText()
                                 .contains(QStringLiteral("新版上线")),
                             5000);
    // Book "1" is loaded even while the version check runs.
    QCOMPARE(mainWindow(s)->ledgerFrame()->currentBookId(), QStringLiteral("1"));
}

void TestMainWindow::newsLinksGoToTheBrowser()
{
    LocalSite site;
    site.pages[QStringLiteral("news.html")] = "<p><a href=\"item/7.html\">新版上线</a></p>";
    SiteAt at(site.base());
    MainWindow::internetState = [] { return connectivity::State::Online; };
    QuilletSession s;
    s.showMain();
    QTextBrowser* news = child<QTextBrowser>(mainWindow(s)->welcomeFrame(), QStringLiteral("WebBrowser1"));
    QTRY_VERIFY_WITH_TIMEOUT(news->toPlainText().contains(QStringLiteral("新版上线")), 10000);
    QList<QUrl> opened;
    // Installed only after the news has loaded, so only the link clicks below are recorded.
    launcher::setDesktopHook([&](const QUrl& u) { opened << u; });
    // The three signals are emitted directly, as if each link had been clicked.
    Q_EMIT news->anchorClicked(QUrl(QStringLiteral("item/7.html")));
    Q_EMIT news->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    Q_EMIT news->anchorClicked(QUrl(QStringLiteral("javascript:alert(1)")));
    // Only the relative link is opened, resolved against the site base. The file: and javascript:
    // URLs open nothing.
    QCOMPARE(opened, QList<QUrl>{QUrl(site.base() + QStringLiteral("item/7.html"))});
    // The page itself stays; the panel does not follow links.
    QVERIFY(news->toPlainText().contains(QStringLiteral("新版上线")));
}

void TestMainWindow::newsOffline_data()
{
    // Two ways of being offline. In the first row the system reports Offline although the site
    // would answer. In the second the state is Unknown and the site is closed, so the load fails.
    QTest::addColumn<bool>("systemSaysOffline");
    QTest::addColumn<bool>("siteAnswers");
    QTest::newRow("system says offline") << true << true;
    QTest::newRow("load fails") << false << false;
}

void TestMainWindow::newsOffline()
{
    QFETCH(bool, systemSaysOffline);
    QFETCH(bool, siteAnswers);
    LocalSite site;
    site.pages[QStringLiteral("version.html")] = "<p id=\"now\">99</p>";
    site.pages[QStringLiteral("news.html")] = "<p>新版上线</p>";
    SiteAt at(siteAnswers ? site.base() : LocalSite::closedBase());
    // The second row uses Unknown, not Online, so the window must still try the site.
    MainWindow::internetState = [systemSaysOffline] {
        return systemSaysOffline ? connectivity::State::Offline : connectivity::State::Unknown;
    };
    QuilletSession s([](const TempProgramFolder& f) {
        installFake(f, kUpdate);
        f.writeFile(QStringLiteral("verinfo.ini"), "[vernow]\nvernum=15\n");
    });
    // Spies on the version WebPage for failed loads before showMain.
    QSignalSpy versionFailed(child<WebPage>(mainWindow(s), QStringLiteral("WebBrowser1")), &WebPage::loadFailed);
    s.showMain();
    QTextBrowser* news = child<QTextBrowser>(mainWindow(s)->welcomeFrame(), QStringLiteral("WebBrowser1"));
    // Both rows end with the news browser showing kOffline alone.
    QTRY_COMPARE_WITH_TIMEOUT(news->toPlainText().trimmed(), kOffline, 10000);
    // Offline, no version page is asked for; otherwise its load fails, and no update may follow.
    if (!systemSaysOffline)
        QTRY_COMPARE_WITH_TIMEOUT(versionFailed.size(), 1, 10000);
    // A fixed geometry with negative offsets of -3 and -2 and a size of 229 × 229.
    QCOMPARE(news->geometry(), QRect(-3, -2, 229, 229));
    // The text alone, 20 pixels from the top and 12 from the left, as the page's style asks.
    const QTextBlock first = news->document()->firstBlock();
    QCOMPARE(first.text(), kOffline);
    // The block's top-left corner in document coordinates: 12 across and 20 down.
    QCOMPARE(news->document()->documentLayout()->blockBoundingRect(first).topLeft(), QPointF(12, 20));
    // When the system says offline, the site receives no request at all, although it would answer.
    if (systemSaysOffline)
        QVERIFY(site.requested.isEmpty());
    // The version page would give 99, yet no update may start in either row.
    QVERIFY(neverStarted(s.folder, kUpdate));
    QVERIFY(s.log.shown.isEmpty());
}

void TestMainWindow::guideOpensBeforeLedgerLoads()
{
    // run=1 under pro_set asks for the usage guide at start.
    QuilletSession s([](const TempProgramFolder& f) { f.writeFile(QStringLiteral("iset.ini"), "[pro_set]\nrun=1\n"); });
    // Added after the session is created but before showMain, into book "1" with amount 100.
    addRecord(QStringLiteral("1"), QStringLiteral("收入"), QStringLiteral("2026-12-01"), QStringLiteral("a"),
              QStringLiteral("b"), {QStringLiteral("100")});
    QWidget* modal = nullptr;
    QString bookAtGuide = QStringLiteral("unset");
    int rowsAtGuide = -1;
    // Records the state at the moment the guide is modal: the current book id and the ledger's row
    // count.
    whenModal([&](QWidget* w) {
        modal = w;
        bookAtGuide = s.f().main->ledgerFrame()->currentBookId();
        rowsAtGuide = s.f().store->ledger()->rowCount();
        w->close();
    });
    s.showMain();
    QCOMPARE(modal, static_cast<QWidget*>(s.f().usageGuide));
    QVERIFY(mainWindow(s)->startSettings().guideAtStart);
    // While the guide is open, no book is current and the ledger has no rows. Both are filled only
    // after the guide closes.
    QCOMPARE(bookAtGuide, QString());
    QCOMPARE(rowsAtGuide, 0);
    QCOMPARE(mainWindow(s)->ledgerFrame()->currentBookId(), QStringLiteral("1"));
    QCOMPARE(s.f().store->ledger()->rowCount(), 1);
}

void TestMainWindow::upgradeNotice_data()
{
    QTest::addColumn<QByteArray>("check");
    QTest::addColumn<bool>("notice");
    QTest::newRow("pending") << QByteArray("[data_set]\none=1\n") << true;
    QTest::newRow("done") << QByteArray("[data_set]\none=0\n") << false;
    // An empty array makes the session's lambda skip check.ini altogether.
    QTest::newRow("no file") << QByteArray() << false;
}

void TestMainWindow::upgradeNotice()
{
    QFETCH(QByteArray, check);
    QFETCH(bool, notice);
    QuilletSession s([&](const TempProgramFolder& f) {
        if (!check.isEmpty())
            f.writeFile(QStringLiteral("check.ini"), check);
    });
    s.showMain();
    MainWindow* m = mainWindow(s);
    QCOMPARE(child<QLabel>(child<QStatusBar>(m, QStringLiteral("bsSkinStatusBar1")), QStringLiteral("bsSkinLinkImage1"))
                 ->isVisible(),
             notice);
    // The timer runs only while the notice is shown.
    QCOMPARE(child<QTimer>(m, QStringLiteral("Timer1"))->isActive(), notice);
    QVERIFY(s.log.shown.isEmpty());
    if (!notice)
        return;
    QCOMPARE(child<QLabel>(child<QStatusBar>(m, QStringLiteral("bsSkinStatusBar1")), QStringLiteral("bsSkinLinkImage1"))
                 ->text(),
             QStringLiteral("数据库健康检查"));
    // Showing the notice sets one to 0, so the notice is shown once.
    QCOMPARE(ini::read(QStringLiteral("check.ini"), QStringLiteral("data_set"), QStringLiteral("one")),
             QStringLiteral("0"));
    QCOMPARE(child<QTimer>(m, QStringLiteral("Timer1"))->interval(), 5000);
    child<QTimer>(m, QStringLiteral("Timer1"))->setInterval(20); // restarts the running timer, shorter
    // When the timer fires, the label hides and the single-shot timer stops.
    QTRY_VERIFY_WITH_TIMEOUT(
        !child<QLabel>(child<QStatusBar>(m, QStringLiteral("bsSkinStatusBar1")), QStringLiteral("bsSkinLinkImage1"))
             ->isVisible(),
        5000);
    QVERIFY(!child<QTimer>(m, QStringLiteral("Timer1"))->isActive());
}

void TestMainWindow::lockRule_data()
{
    // The value written into ub2 of qx_ub. Null deletes every row instead.
    QTest::addColumn<QString>("ub2"); // null: no password row
    QTest::addColumn<int>("state");   // 1 locked, 0 unlocked
    QTest::newRow("on") << "1" << 1;
    QTest::newRow("off") << "0" << 0;
    // Only a clear "off" opens the program: a damaged or missing switch asks for the password.
    QTest::newRow("other") << "2" << 1;
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("no row") << QString() << 1;
}

void TestMainWindow::lockRule()
{
    QFETCH(QString, ub2);
    QFETCH(int, state);
    QuilletSession s;
    // Runs before showMain, so the rule is applied at start to the changed row.
    if (ub2.isNull())
        QuilletSession::sql(SqliteStore::conn_qx_u, QStringLiteral("delete from qx_ub"));
    else
        QuilletSession::sql(SqliteStore::conn_qx_u, QStringLiteral("update qx_ub set ub2 = ?"), {ub2});
    MainWindow* m = mainWindow(s);
    // passwordIsOff() is true only for "0".
    QCOMPARE(s.f().store->passwordIsOff(), state == 0);
    s.showMain();

    WelcomeFrame* wel = m->welcomeFrame();
    // Locked means a disabled bar, group box 1 shown and group box 2 hidden. Unlocked is the
    // reverse. Any other state value fails the case.
    switch (state) {
    case 1:
        QVERIFY(!m->navigationBar()->isEnabled());
        QVERIFY(child<QGroupBox>(wel, QStringLiteral("bsSkinGroupBox1"))->isVisible());
        QVERIFY(!child<QGroupBox>(wel, QStringLiteral("bsSkinGroupBox2"))->isVisible());
        break;
    case 0:
        QVERIFY(m->navigationBar()->isEnabled());
        QVERIFY(!child<QGroupBox>(wel, QStringLiteral("bsSkinGroupBox1"))->isVisible());
        QVERIFY(child<QGroupBox>(wel, QStringLiteral("bsSkinGroupBox2"))->isVisible());
        break;
    default:
        QFAIL("no such state");
    }
    // The current book is loaded whether locked or not, and nothing was reported.
    QCOMPARE(m->ledgerFrame()->currentBookId(), QStringLiteral("1"));
    QVERIFY(s.log.shown.isEmpty());

    // The lock button applies the rule again from any frame and returns to the welcome frame.
    m->navigationBar()->setEnabled(true);
    // Starts from the ledger frame, not the welcome frame.
    m->showFrame(m->ledgerFrame());
    QTest::mouseClick(child<QToolButton>(child<QStatusBar>(m, QStringLiteral("bsSkinStatusBar1")),
                                         QStringLiteral("bsSkinSpeedButton3")),
                      Qt::LeftButton);
    QVERIFY(wel->isVisible());
    QVERIFY(!m->ledgerFrame()->isVisible());
    // After the click the bar is disabled again when locked and stays enabled when the switch is
    // off.
    QCOMPARE(m->navigationBar()->isEnabled(), state != 1);
}

// QTEST_MAIN builds the application object and runs every private slot. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
