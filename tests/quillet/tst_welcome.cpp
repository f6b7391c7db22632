// The welcome frame: its boxes, the login box and password check, the shortcuts and links.
#include "quilletsession.h"

#include "platform/addresses.h"
#include "platform/launcher.h"
#include "quillet/books/ledgerframe.h"
#include "quillet/core/password.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/core/standingquery.h"
#include "quillet/entries/newexpensedialog.h"
#include "quillet/entries/newincomedialog.h"
#include "quillet/info/customerservicewindow.h"
#include "quillet/info/usageguide.h"
#include "quillet/reports/expensesummaryframe.h"
#include "quillet/reports/incomesummaryframe.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/shell/navigationbar.h"
#include "quillet/shell/welcomeframe.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

namespace {

// Text of the information box for a refused password; tests compare the logged messages to it
// exactly.
const QString kWrong = QStringLiteral("您输入的密码错误");
// Shown instead of `kWrong` when there is nothing the check can use: an empty row, text that is
// not one of our hashes, no row at all, or a hash with cost parameters it will not run (see the
// data rows below).
const QString kCannotCheck =
    QStringLiteral("数据文件 zuq_qx_u.dll 中的软件密码记录已损坏，或不是本程序设置的密码，无法核对，程序保持锁定。\n"
                   "请关闭 Quillmate，用备份工具的“从备份恢复数据”恢复一份完好的备份。");

// A shown main window whose password row holds this stored text and switch.
struct Welcome {
    // damage: a statement run on the detail file afterwards, as another program might have.
    explicit Welcome(const QString& stored = QString(), const QString& ub2 = QStringLiteral("0"),
                     const QString& damage = QString())
    {
        // `ub1` gets the stored text, and the switch goes into both `ub2` and `ub4`. A null
        // `stored` is written as empty text, not SQL NULL. This update runs before `damage` and
        // before `showMain`, so the window reads the row in its final state.
        QuilletSession::sql(SqliteStore::conn_qx_u, QStringLiteral("update qx_ub set ub1 = ?, ub2 = ?, ub4 = ?"),
                            {stored.isNull() ? QStringLiteral("") : stored, ub2, ub2});
        if (!damage.isEmpty())
            QuilletSession::sql(SqliteStore::conn_qx_u, damage);
        // Of these two records, the ledger checks later expect exactly one row, with `b3` equal to
        // 房租.
        addRecord(QStringLiteral("1"), QStringLiteral("收入"), QStringLiteral("2026-12-01"), QStringLiteral("房租"),
                  QStringLiteral("张三"), {QStringLiteral("100")});
        addRecord(QStringLiteral("2"), QStringLiteral("支出"), QStringLiteral("2026-12-02"), QStringLiteral("纸张"),
                  QStringLiteral("李四"), {QStringLiteral("5")});
        s.showMain();
    }
    // Declared before `m` and `wel`, so the session exists when their initialisers read from it.
    // These run before the constructor body, so `s.f().main` and its welcome frame must already
    // exist before `showMain`.
    QuilletSession s;
    MainWindow* m = s.f().main;
    WelcomeFrame* wel = s.f().main->welcomeFrame();

    // Focuses the password input, types the text and submits it with Return, the same way a user
    // would. Every login test goes through this.
    void type(const QString& text) const
    {
        child<QLineEdit>(wel, QStringLiteral("Pass_edit"))->setFocus();
        QTest::keyClicks(child<QLineEdit>(wel, QStringLiteral("Pass_edit")), text);
        QTest::keyClick(child<QLineEdit>(wel, QStringLiteral("Pass_edit")), Qt::Key_Return);
    }
    // True only when `frame` is the one visible frame of the four. A frame outside this list makes
    // it true only when all four are hidden.
    bool onlyVisible(QWidget* frame) const
    {
        for (QWidget* f :
             QList<QWidget*>{m->welcomeFrame(), m->ledgerFrame(), m->incomeSummaryFrame(), m->expenseSummaryFrame()}) {
            if (f->isVisible() != (f == frame))
                return false;
        }
        return true;
    }
    int ledgerRows() const { return s.f().store->Query_qx_ab->rowCount(); }
};

} // namespace

// Each test builds its own `Welcome`, so a fresh session and password row come with every case.
class TestWelcome : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void layout();
    void passwordHash();
    void login_data();
    void login();
    void damagedPasswordRowKeepsTheLock_data();
    void damagedPasswordRowKeepsTheLock();
    void lockButtonLocksAgain();
    void wrongThenRightPassword();
    void blanksNeverEnter();
    void shortcuts_data();
    void shortcuts();
    void linksWorkWhileLocked();
};

void TestWelcome::init()
{
    // Forces the offline state, so no test touches the network; `layout` relies on this for the
    // news text it expects.
    MainWindow::internetState = [] { return connectivity::State::Offline; };
}

void TestWelcome::cleanup()
{
    // Restores the live connectivity check and removes any desktop hook set by
    // `linksWorkWhileLocked`, so nothing carries over to the next test.
    MainWindow::internetState = [] { return connectivity::internetState(); };
    launcher::setDesktopHook({});
}

void TestWelcome::layout()
{
    Welcome w;
    WelcomeFrame* wel = w.wel;
    QCOMPARE(child<QGroupBox>(wel, QStringLiteral("bsSkinGroupBox2"))->title(), QStringLiteral("功能导览"));
    // Box 2 and box 1 share the origin (24, 88) and differ only in height (175 against 177): they
    // occupy the same place, and which one shows depends on the password switch.
    QCOMPARE(child<QGroupBox>(wel, QStringLiteral("bsSkinGroupBox2"))->geometry(), QRect(24, 88, 313, 175));
    QCOMPARE(child<QGroupBox>(wel, QStringLiteral("bsSkinGroupBox1"))->title(), QStringLiteral("软件已锁定"));
    QCOMPARE(child<QGroupBox>(wel, QStringLiteral("bsSkinGroupBox1"))->geometry(), QRect(24, 88, 313, 177));
    QCOMPARE(child<QGroupBox>(wel, QStringLiteral("bsSkinGroupBox3"))->title(), QStringLiteral("资 讯"));
    QCOMPARE(child<QGroupBox>(wel, QStringLiteral("bsSkinGroupBox3"))->geometry(), QRect(352, 88, 193, 238));
    QCOMPARE(child<QWidget>(wel, QStringLiteral("newsPanel"))->size(), QSize(191, 214));

    // The three picture shortcuts share one size. Their accessible names are checked next because
    // the pictures carry no text of their own.
    for (QToolButton* b :
         {child<QToolButton>(wel, QStringLiteral("Image10")), child<QToolButton>(wel, QStringLiteral("Image8")),
          child<QToolButton>(wel, QStringLiteral("Image9"))})
        QCOMPARE(b->size(), QSize(69, 42));
    QCOMPARE(child<QToolButton>(wel, QStringLiteral("Image10"))->accessibleName(), QStringLiteral("收入"));
    QCOMPARE(child<QToolButton>(wel, QStringLiteral("Image8"))->accessibleName(), QStringLiteral("账本"));
    QCOMPARE(child<QToolButton>(wel, QStringLiteral("Image9"))->accessibleName(), QStringLiteral("支出"));
    QCOMPARE(child<QToolButton>(wel, QStringLiteral("bsSkinLinkImage2"))->accessibleName(),
             QStringLiteral("不会用？点这里查看 快速入门"));
    QCOMPARE(child<QToolButton>(wel, QStringLiteral("bsSkinLinkImage3"))->accessibleName(),
             QStringLiteral("您有任何意见或建议，请随时联系Corvane软件"));
    QCOMPARE(child<QToolButton>(wel, QStringLiteral("Image2"))->size(), QSize(172, 78));

    // A limit of 10 is what lets the "ten characters" login row be typed in full, and it is why
    // `blanksNeverEnter` sees its input cut short.
    QCOMPARE(child<QLineEdit>(wel, QStringLiteral("Pass_edit"))->maxLength(), 10);
    QCOMPARE(child<QLineEdit>(wel, QStringLiteral("Pass_edit"))->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QLabel>(wel, QStringLiteral("passwordLabel"))->text(), QStringLiteral("密 码:"));
    QCOMPARE(child<QLabel>(wel, QStringLiteral("passwordLabel"))->buddy(),
             static_cast<QWidget*>(child<QLineEdit>(wel, QStringLiteral("Pass_edit"))));
    QCOMPARE(child<QPushButton>(wel, QStringLiteral("bsSkinButton1"))->text(), QStringLiteral("  解  锁"));
    QVERIFY(child<QPushButton>(wel, QStringLiteral("bsSkinButton1"))->isDefault());
    // The password input comes first, then the button.
    QWidget* next = child<QLineEdit>(wel, QStringLiteral("Pass_edit"))->nextInFocusChain();
    // Skips widgets that cannot take Tab focus, such as the label, so the loop finds the next stop
    // a keyboard user would reach.
    while (next && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    QCOMPARE(next, static_cast<QWidget*>(child<QPushButton>(wel, QStringLiteral("bsSkinButton1"))));

    // No context menu on the news page.
    QCOMPARE(child<QTextBrowser>(wel, QStringLiteral("WebBrowser1"))->contextMenuPolicy(), Qt::NoContextMenu);
    // The viewport is checked as well, because a right click inside a scroll area lands on the
    // viewport, not on the browser itself.
    QCOMPARE(child<QTextBrowser>(wel, QStringLiteral("WebBrowser1"))->viewport()->contextMenuPolicy(),
             Qt::NoContextMenu);
    // The offline state forced in `init` produces this text instead of fetched news.
    QCOMPARE(child<QTextBrowser>(wel, QStringLiteral("WebBrowser1"))->toPlainText().trimmed(),
             QStringLiteral("读取资讯失败，网络已断开"));
    // The password is switched off: the shortcuts show, the login box does not.
    QVERIFY(child<QGroupBox>(wel, QStringLiteral("bsSkinGroupBox2"))->isVisible());
    QVERIFY(!child<QGroupBox>(wel, QStringLiteral("bsSkinGroupBox1"))->isVisible());
}

void TestWelcome::passwordHash()
{
    const QString h = password::hash(QStringLiteral("abc"));
    // The hash is the argon2id text form, whose parameters and salt travel inside the string.
    QVERIFY(h.startsWith(QStringLiteral("$argon2id$")));
    // Not kept as typed. A space and Chinese never occur in the hash's alphabet, so this cannot
    // pass or fail by the chance of the random salt (a bare "abc" once did).
    const QString typed = QStringLiteral("我的 密码 abc");
    QVERIFY(!password::hash(typed).contains(typed));
    // Salted: the same password never gives the same text twice.
    QVERIFY(password::hash(QStringLiteral("abc")) != h);
    QVERIFY(password::verify(QStringLiteral("abc"), h));
    QVERIFY(!password::verify(QStringLiteral("abd"), h));
    // An empty password hashes to empty text, and `verify` alone accepts empty against empty. The
    // "no password" login rows still expect the frame to refuse.
    QCOMPARE(password::hash(QString()), QString());
    QVERIFY(password::verify(QString(), QString()));
    QVERIFY(!password::verify(QString(), h));
    QVERIFY(!password::verify(QStringLiteral("x"), QString()));
    // A damaged hash never matches.
    QVERIFY(!password::verify(QStringLiteral("abc"), h.left(h.size() - 4)));
    QVERIFY(password::verify(QStringLiteral("密码一二"), password::hash(QStringLiteral("密码一二"))));
}

void TestWelcome::login_data()
{
    // A `"hash:"` row is hashed fresh in `login`; any other text is written to the row unchanged.
    QTest::addColumn<QString>("stored"); // "hash:" + password, or stored as is
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // the box shown; none when it unlocks
    QTest::newRow("right") << "hash:abc"
                           << "abc" << QString();
    QTest::newRow("other case refused") << "hash:abc"
                                        << "ABC" << kWrong;
    QTest::newRow("prefix refused") << "hash:abc"
                                    << "ab" << kWrong;
    QTest::newRow("empty refused") << "hash:abc"
                                   << "" << kWrong;
    // Exactly 10 characters, the input's limit, with symbols, so nothing is cut before the check.
    QTest::newRow("ten characters") << "hash:Ab3$%xY9z0"
                                    << "Ab3$%xY9z0" << QString();
    // Locked with nothing to check against: no input opens it, and the box says what to do.
    QTest::newRow("no password, empty input") << ""
                                              << "" << kCannotCheck;
    QTest::newRow("no password, some input") << ""
                                             << "x" << kCannotCheck;
    // Plain text equal to the input still refuses, because only a hash is accepted as a stored
    // password.
    QTest::newRow("stored as typed is no hash") << "abc"
                                                << "abc" << kCannotCheck;
}

void TestWelcome::login()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    const bool unlocks = shown.isEmpty();
    // Example: "hash:abc" becomes `password::hash("abc")`, and `mid(5)` drops the 5-character
    // prefix.
    if (stored.startsWith(QLatin1String("hash:")))
        stored = password::hash(stored.mid(5));
    // Switch "1" starts the program locked.
    Welcome w(stored, QStringLiteral("1"));
    QVERIFY(!w.m->navigationBar()->isEnabled());
    QVERIFY(child<QGroupBox>(w.wel, QStringLiteral("bsSkinGroupBox1"))->isVisible());
    QVERIFY(!child<QGroupBox>(w.wel, QStringLiteral("bsSkinGroupBox2"))->isVisible());
    w.m->ledgerFrame()->reloadLedger(); // make a reload observable: nothing loaded
    // With the query closed, one row afterwards can only come from a reload on unlock, and a
    // closed query after a refusal shows that no reload ran.
    w.s.f().store->Query_qx_ab->close();

    w.type(typed);
    // The input is emptied after every attempt, whether it succeeds or not.
    QCOMPARE(child<QLineEdit>(w.wel, QStringLiteral("Pass_edit"))->text(), QString());
    if (unlocks) {
        QVERIFY(w.s.log.shown.isEmpty());
        QVERIFY(w.m->navigationBar()->isEnabled());
        QVERIFY(w.onlyVisible(w.m->ledgerFrame()));
        // The ledger of the current book, with the plain titles.
        QCOMPARE(w.ledgerRows(), 1);
        QCOMPARE(w.s.f().store->Query_qx_ab->text(0, QStringLiteral("b3")), QStringLiteral("房租"));
        auto* grid = child<QTableView>(w.m->ledgerFrame(), QStringLiteral("bsSkinDBGrid1"));
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("编号"));
        // Column 10 is the last one checked, so the header titles are confirmed across the grid
        // and not just at its start.
        QCOMPARE(grid->model()->headerData(10, Qt::Horizontal).toString(), QStringLiteral("应付账款"));
    } else {
        QCOMPARE(w.s.log.texts(messages::Kind::Information), QStringList{shown});
        QVERIFY(!w.m->navigationBar()->isEnabled());
        QVERIFY(w.onlyVisible(w.m->welcomeFrame()));
        QVERIFY(child<QGroupBox>(w.wel, QStringLiteral("bsSkinGroupBox1"))->isVisible());
        QVERIFY(!w.s.f().store->Query_qx_ab->isOpen());
    }
}

void TestWelcome::damagedPasswordRowKeepsTheLock_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // none when it unlocks
    // A switch that is neither "0" nor "1" still locks, and the right password still opens it.
    QTest::newRow("switch is 2, right password") << "update qx_ub set ub2 = '2'"
                                                 << "pw" << QString();
    QTest::newRow("switch is 2, wrong password") << "update qx_ub set ub2 = '2'"
                                                 << "pW" << kWrong;
    QTest::newRow("switch is empty, right password") << "update qx_ub set ub2 = NULL"
                                                     << "pw" << QString();
    // With a real hash on the row, empty input counts as a wrong password, not an uncheckable one.
    QTest::newRow("switch is empty, no input") << "update qx_ub set ub2 = NULL"
                                               << "" << kWrong;
    QTest::newRow("no password row") << "delete from qx_ub"
                                     << "pw" << kCannotCheck;
    QTest::newRow("no password row, no input") << "delete from qx_ub"
                                               << "" << kCannotCheck;
    // The cost parameters here are far beyond anything the check will run, so it must report that
    // it cannot check rather than spend the memory and time.
    QTest::newRow("hash of huge cost") << "update qx_ub set ub1 = '$argon2id$v=19$m=4194304,t=4000000000,p=1$"
                                          "c29tZXNhbHRzb21lc2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g'"
                                       << "pw" << kCannotCheck;
}

// Only a clear "off" opens the program at start: any other switch, or none, shows the login box
// with the ledger out of reach. A row without a hash of ours says so and how to get back.
void TestWelcome::damagedPasswordRowKeepsTheLock()
{
    QFETCH(QString, damage);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    // The row is first written with a valid hash and switch "1", then `damage` overwrites it. Each
    // case therefore starts from a working lock.
    Welcome w(password::hash(QStringLiteral("pw")), QStringLiteral("1"), damage);
    QVERIFY(!w.m->navigationBar()->isEnabled());
    QVERIFY(child<QGroupBox>(w.wel, QStringLiteral("bsSkinGroupBox1"))->isVisible());
    QVERIFY(!child<QGroupBox>(w.wel, QStringLiteral("bsSkinGroupBox2"))->isVisible());
    QVERIFY(w.onlyVisible(w.wel));
    QVERIFY(w.s.log.shown.isEmpty());
    // Same closed-query trick as in `login`: the ledger can only be open again if unlocking
    // reloaded it.
    w.s.f().store->Query_qx_ab->close();

    w.type(typed);
    if (shown.isEmpty()) {
        QVERIFY(w.s.log.shown.isEmpty());
        QVERIFY(w.m->navigationBar()->isEnabled());
        QVERIFY(w.onlyVisible(w.m->ledgerFrame()));
        QCOMPARE(w.ledgerRows(), 1);
    } else {
        QCOMPARE(w.s.log.texts(messages::Kind::Information), QStringList{shown});
        QVERIFY(!w.m->navigationBar()->isEnabled());
        QVERIFY(w.onlyVisible(w.wel));
        QVERIFY(!w.s.f().store->Query_qx_ab->isOpen());
    }
}

void TestWelcome::lockButtonLocksAgain()
{
    Welcome w(password::hash(QStringLiteral("pw")), QStringLiteral("1"));
    w.type(QStringLiteral("pw"));
    QVERIFY(w.m->navigationBar()->isEnabled());
    // The lock button sits in the status bar, outside the welcome frame, so it stays in reach
    // while the program is unlocked.
    QTest::mouseClick(child<QToolButton>(child<QStatusBar>(w.m, QStringLiteral("bsSkinStatusBar1")),
                                         QStringLiteral("bsSkinSpeedButton3")),
                      Qt::LeftButton);
    QVERIFY(w.onlyVisible(w.wel));
    QVERIFY(!w.m->navigationBar()->isEnabled());
    QVERIFY(child<QGroupBox>(w.wel, QStringLiteral("bsSkinGroupBox1"))->isVisible());
    // And unlocks again with the same password.
    w.type(QStringLiteral("pw"));
    QVERIFY(w.m->navigationBar()->isEnabled());
    QVERIFY(w.s.log.shown.isEmpty());
}

// A wrong password leaves every navigation item out of reach, for the mouse and for a screen
// reader alike; the right one typed next opens them.
void TestWelcome::wrongThenRightPassword()
{
    Welcome w(password::hash(QStringLiteral("pw")), QStringLiteral("1"));
    const QList<QAbstractButton*> items = w.m->navigationBar()->findChildren<QAbstractButton*>();
    // Guards against an empty list, for which `reachable()` would return 0 and make the lock
    // checks pass without testing anything.
    QVERIFY(items.size() >= 10);
    auto reachable = [&items] {
        int n = 0;
        for (QAbstractButton* item : items) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
            // An item counts when it is either enabled or not marked disabled to accessibility, so
            // a zero count needs both to be off.
            if (item->isEnabled() || !iface->state().disabled)
                ++n;
        }
        return n;
    };
    QCOMPARE(reachable(), 0);
    for (const char* typed : {"wrong", "PW", "p"}) {
        w.type(QString::fromLatin1(typed));
        QCOMPARE(w.s.log.texts(), QStringList{kWrong});
        // Cleared after each attempt, so the next comparison sees only that attempt's message.
        w.s.log.clear();
        QCOMPARE(reachable(), 0);
        QVERIFY(w.onlyVisible(w.wel));
        QVERIFY(child<QGroupBox>(w.wel, QStringLiteral("bsSkinGroupBox1"))->isVisible());
    }
    w.type(QStringLiteral("pw"));
    QVERIFY(w.s.log.shown.isEmpty());
    // After the right password, every item counts: each one is enabled and reported as enabled.
    QCOMPARE(reachable(), int(items.size()));
    QVERIFY(w.onlyVisible(w.m->ledgerFrame()));
}

void TestWelcome::blanksNeverEnter()
{
    Welcome w(password::hash(QStringLiteral("abc")), QStringLiteral("1"));
    QLineEdit* edit = child<QLineEdit>(w.wel, QStringLiteral("Pass_edit"));
    // Spaces are dropped as they are typed: " a b c " leaves "abc".
    QTest::keyClicks(edit, QStringLiteral(" a b c "));
    QCOMPARE(edit->text(), QStringLiteral("abc"));
    QTest::keyClicks(edit, QStringLiteral("defghijklm"));
    // 3 characters already in, plus 10 typed, is 13, and the limit of 10 keeps "abcdefghij".
    QCOMPARE(edit->text(), QStringLiteral("abcdefghij"));
    edit->clear();
    QApplication::clipboard()->setText(QStringLiteral("a bc"));
    // Pasting goes through the same filter, so "a bc" cannot bring a space in.
    edit->paste();
    QVERIFY(!edit->text().contains(QLatin1Char(' ')));
    edit->clear();
    // A password typed with blanks in between is the password without them.
    w.type(QStringLiteral("a b c"));
    QVERIFY(w.m->navigationBar()->isEnabled());
    QVERIFY(w.s.log.shown.isEmpty());
}

void TestWelcome::shortcuts_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("dialog"); // empty: none
    // The ledger picture opens only the ledger; the other two also open their entry dialog on top
    // of it.
    QTest::newRow("账本") << "Image8"
                          << "";
    QTest::newRow("收入") << "Image10"
                          << "new_shouru";
    QTest::newRow("支出") << "Image9"
                          << "new_zhichu";
}

void TestWelcome::shortcuts()
{
    QFETCH(QString, picture);
    QFETCH(QString, dialog);
    Welcome w;
    w.m->ledgerFrame()->reloadLedger();
    // Same closed-query trick as in `login`, so the row count proves the shortcut reloaded the
    // ledger.
    w.s.f().store->Query_qx_ab->close();

    QString opened;
    QString bookId;
    // -1 marks that the dialog callback never ran.
    int rowsWhileOpen = -1;
    bool ledgerUnder = false;
    if (!dialog.isEmpty()) {
        // Runs while the dialog is up. The row count and the ledger's visibility recorded here
        // show that the ledger was loaded and shown before the dialog opened.
        whenModal([&](QWidget* d) {
            opened = d->objectName();
            bookId = d == w.s.f().newIncome    ? w.s.f().newIncome->bookId()
                     : d == w.s.f().newExpense ? w.s.f().newExpense->bookId()
                                               : QString();
            rowsWhileOpen = w.ledgerRows();
            ledgerUnder = w.m->ledgerFrame()->isVisible();
            // Closing the dialog lets the modal loop end, so `mouseClick` returns.
            d->close();
        });
    }
    QTest::mouseClick(child<QToolButton>(w.wel, picture), Qt::LeftButton);
    QVERIFY(w.onlyVisible(w.m->ledgerFrame()));
    QCOMPARE(w.ledgerRows(), 1);
    if (!dialog.isEmpty()) {
        QCOMPARE(opened, dialog);
        QCOMPARE(bookId, QStringLiteral("1"));
        QCOMPARE(rowsWhileOpen, 1);
        QVERIFY(ledgerUnder);
    }
}

void TestWelcome::linksWorkWhileLocked()
{
    Welcome w(password::hash(QStringLiteral("abc")), QStringLiteral("1"));
    QVERIFY(!w.m->navigationBar()->isEnabled());
    QList<QUrl> opened;
    // Records the URL instead of starting a browser; `cleanup` removes the hook.
    launcher::setDesktopHook([&](const QUrl& u) { opened << u; });
    QTest::mouseClick(child<QToolButton>(w.wel, QStringLiteral("Image2")), Qt::LeftButton);
    QCOMPARE(opened, QList<QUrl>{addresses::homePage()});

    // Pairs each link with the dialog object it must open, so the check is by identity, not by
    // title.
    const struct {
        QToolButton* link;
        QWidget* dialog;
    } links[] = {{child<QToolButton>(w.wel, QStringLiteral("bsSkinLinkImage2")), w.s.f().usageGuide},
                 {child<QToolButton>(w.wel, QStringLiteral("bsSkinLinkImage3")), w.s.f().customerService}};
    for (const auto& l : links) {
        QWidget* modal = nullptr;
        whenModal([&](QWidget* d) {
            modal = d;
            d->close();
        });
        QTest::mouseClick(l.link, Qt::LeftButton);
        QCOMPARE(modal, l.dialog);
    }
    // None of the links unlocks anything: the navigation stays off and the welcome frame stays the
    // only one shown.
    QVERIFY(!w.m->navigationBar()->isEnabled());
    QVERIFY(w.onlyVisible(w.wel));
}

QTEST_MAIN(TestWelcome)
#include "tst_welcome.moc"
