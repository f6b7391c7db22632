// The password dialog: setting, changing and switching off the start-up password, its inputs,
// and the lock rule it applies on every close.
#include "quilletsession.h"
#include "screenreader.h"

#include "quillet/books/ledgerframe.h"
#include "quillet/core/password.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/security/passworddialog.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/shell/navigationbar.h"
#include "quillet/shell/welcomeframe.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The dialog and its controls, found by their object names.
struct PasswordWindow {
    explicit PasswordWindow(PasswordDialog* d) : dialog(d) {}
    // This member must stay declared first, because the members below are initialised in
    // declaration order and each child lookup reads dialog.
    PasswordDialog* dialog;
    QCheckBox* bsSkinCheckRadioBox1 = child<QCheckBox>(dialog, QStringLiteral("bsSkinCheckRadioBox1"));
    QGroupBox* bsSkinGroupBox1 = child<QGroupBox>(dialog, QStringLiteral("bsSkinGroupBox1"));
    QWidget* bsSkinPanel1 = child(dialog, QStringLiteral("bsSkinPanel1")); // the new password, twice
    QWidget* bsSkinPanel2 = child(dialog, QStringLiteral("bsSkinPanel2")); // the old password
    // The tests type the old password into Edit1, the new one into Edit4 and its repeat into
    // Edit2.
    QLineEdit* bsSkinEdit1 = child<QLineEdit>(dialog, QStringLiteral("bsSkinEdit1"));
    QLineEdit* bsSkinEdit2 = child<QLineEdit>(dialog, QStringLiteral("bsSkinEdit2"));
    QLineEdit* bsSkinEdit4 = child<QLineEdit>(dialog, QStringLiteral("bsSkinEdit4"));
    QPushButton* bsSkinButton1 = child<QPushButton>(dialog, QStringLiteral("bsSkinButton1")); // set
    QPushButton* bsSkinButton2 = child<QPushButton>(dialog, QStringLiteral("bsSkinButton2")); // cancel
    QPushButton* bsSkinButton3 = child<QPushButton>(dialog, QStringLiteral("bsSkinButton3")); // change
    // With these two operators the wrapper can stand in for the dialog pointer, as in d->open()
    // and d->reject().
    PasswordDialog* operator->() const { return dialog; }
    operator PasswordDialog*() const { return dialog; }
};

// These are the exact texts compared with the session log: one after a password is stored, one
// after it is switched off, one for a wrong old password, and three for refused inputs, paired
// with their cases in refusedInputs_data.
const QString kSaved = QStringLiteral("密码已经设置");
const QString kOff = QStringLiteral("已经关闭了软件登录密码");
const QString kWrongOld = QStringLiteral("旧密码输入错误，请您重试。");
const QString kEmptyNew = QStringLiteral("请填写密码");
const QString kEmptyAgain = QStringLiteral("请再次输入密码");
const QString kMismatch = QStringLiteral("您两次输入的密码不正确");

// Row holds the ub1, ub2 and ub4 columns of the qx_ub row whose ub3 is '8'. After a set, ub1 holds
// the password hash and ub2 and ub4 are both "1"; after switching off, both flags are "0".
struct Row {
    QString ub1, ub2, ub4;
};

// A shown main window with the password row as given, and the dialog.
struct Fixture {
    // With the defaults (empty hash, "0") the program has no password and starts unlocked. The row
    // is written before showMain and applyLockRule, so the lock rule reads the state this fixture
    // asked for.
    explicit Fixture(const QString& stored = QStringLiteral(""), const QString& on = QStringLiteral("0"))
    {
        setRow(stored, on, on);
        s.showMain();
        m->applyLockRule();
    }
    // s must be declared before m and d, because their initialisers call s.f().
    QuilletSession s;
    MainWindow* m = s.f().main;
    PasswordWindow d{s.f().password};

    void setRow(const QString& ub1, const QString& ub2, const QString& ub4)
    {
        // Only the row with ub3 = '8' is updated, so after that row is deleted, as in
        // missingRowIsNotReportedAsSaved, this call changes nothing.
        QuilletSession::sql(SqliteStore::conn_qx_u,
                            QStringLiteral("update qx_ub set ub1 = ?, ub2 = ?, ub4 = ? where ub3 = '8'"),
                            {ub1, ub2, ub4});
    }
    static Row row()
    {
        auto col = [](const char* c) {
            return QuilletSession::sql(SqliteStore::conn_qx_u,
                                       QStringLiteral("select %1 from qx_ub where ub3 = '8'").arg(QLatin1String(c)));
        };
        return {col("ub1"), col("ub2"), col("ub4")};
    }
    // Opens the dialog as the navigation bar would, but without blocking the test.
    void open() const
    {
        // Pending show and layout events are processed before returning, so the visibility and
        // position checks that follow see the dialog as it is drawn.
        d->open();
        QCoreApplication::processEvents();
    }
    static void type(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        QTest::keyClicks(e, text);
    }
    bool locked() const
    {
        // Locked means all four of these hold: the navigation bar is disabled, the welcome frame's
        // GroupBox1 is shown, its GroupBox2 is hidden, and the welcome frame itself is visible.
        return !m->navigationBar()->isEnabled() &&
               child<QGroupBox>(m->welcomeFrame(), QStringLiteral("bsSkinGroupBox1"))->isVisible() &&
               !child<QGroupBox>(m->welcomeFrame(), QStringLiteral("bsSkinGroupBox2"))->isVisible() &&
               m->welcomeFrame()->isVisible();
    }
    bool unlocked() const
    {
        // Unlocked is not simply the opposite of locked: it does not check that the welcome frame
        // itself is visible, only the two groups and the navigation bar.
        return m->navigationBar()->isEnabled() &&
               !child<QGroupBox>(m->welcomeFrame(), QStringLiteral("bsSkinGroupBox1"))->isVisible() &&
               child<QGroupBox>(m->welcomeFrame(), QStringLiteral("bsSkinGroupBox2"))->isVisible();
    }
    void login(const QString& typed) const
    {
        // The button is looked up under the welcome frame, so it is that frame's bsSkinButton1,
        // not the dialog's button of the same name.
        WelcomeFrame* wel = m->welcomeFrame();
        type(child<QLineEdit>(wel, QStringLiteral("Pass_edit")), typed);
        QTest::mouseClick(child<QPushButton>(wel, QStringLiteral("bsSkinButton1")), Qt::LeftButton);
    }
};

} // namespace

class TestPassword : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void layoutAndNames();
    void setFirstPassword();
    void refusedInputs_data();
    void refusedInputs();
    void change_data();
    void change();
    void uncheckableOldPassword();
    void switchOff_data();
    void switchOff();
    void inputsTakeNoBlanksAndTenCharacters();
    void everyCloseAppliesLockRule_data();
    void everyCloseAppliesLockRule();
    void missingRowIsNotReportedAsSaved();
    void screenReaderToggleSwitchesTheDialog();
};

void TestPassword::init()
{
    // Each test runs with the internet state reported as offline, so results do not depend on the
    // machine's network. cleanup puts the real check back.
    MainWindow::internetState = [] { return connectivity::State::Offline; };
}

void TestPassword::cleanup()
{
    MainWindow::internetState = [] { return connectivity::internetState(); };
}

void TestPassword::layoutAndNames()
{
    // With a password stored and switched on, the dialog opens in its change state, so all three
    // inputs and Button3 are present for the name and tab-order checks.
    Fixture f(password::hash(QStringLiteral("pw")), QStringLiteral("1"));
    const PasswordWindow& d = f.d;
    QCOMPARE(d->windowTitle(), QStringLiteral("设置软件密码"));
    // Title and size are checked before the dialog is opened.
    QCOMPARE(d->size(), QSize(345, 234));
    f.open();
    QCOMPARE(d.bsSkinCheckRadioBox1->text(), QStringLiteral("启用登陆及锁定密码"));
    QCOMPARE(d.bsSkinGroupBox1->title(), QStringLiteral("设置密码"));
    QVERIFY(d.bsSkinGroupBox1->isVisible());
    // Each input is named by its label and is its buddy.
    const QList<QPair<QLineEdit*, QString>> inputs = {{d.bsSkinEdit1, QStringLiteral("请先输入旧密码:")},
                                                      {d.bsSkinEdit4, QStringLiteral("请输入密码:")},
                                                      {d.bsSkinEdit2, QStringLiteral("再输入一遍:")}};
    for (const auto& [edit, caption] : inputs) {
        QCOMPARE(edit->accessibleName(), caption);
        bool buddied = false;
        // Once any label matches, buddied stays true. A match needs the label to be this edit's
        // buddy and to carry exactly its accessible name.
        for (QLabel* l : d->findChildren<QLabel*>())
            buddied = buddied || (l->buddy() == edit && l->text() == caption);
        QVERIFY2(buddied, qPrintable(caption));
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
    }
    QCOMPARE(d.bsSkinButton3->accessibleName(), QStringLiteral("确定"));
    QCOMPARE(d.bsSkinButton2->accessibleName(), QStringLiteral("取消"));
    QCOMPARE(d.bsSkinCheckRadioBox1->accessibleName(), d.bsSkinCheckRadioBox1->text());

    // Tab walks the check box, the three inputs, the visible confirm button and cancel.
    d.bsSkinCheckRadioBox1->setFocus();
    // The walk starts at the check box, and five Tab presses give six widgets. Button1 is hidden
    // in the change state, so focus skips it.
    QList<QWidget*> walked{QApplication::focusWidget()};
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << QApplication::focusWidget();
    }
    QCOMPARE(walked, (QList<QWidget*>{d.bsSkinCheckRadioBox1, d.bsSkinEdit1, d.bsSkinEdit4, d.bsSkinEdit2,
                                      d.bsSkinButton3, d.bsSkinButton2}));
    // reject closes the dialog without saving, so nothing is written for the next test.
    d->reject();
}

void TestPassword::setFirstPassword()
{
    Fixture f;
    const PasswordWindow& d = f.d;
    // The default fixture has no password, so the program must not be locked.
    QVERIFY(f.unlocked());
    f.open();
    // No-password state: box off, group hidden, set button, no old-password panel.
    QVERIFY(!d.bsSkinCheckRadioBox1->isChecked());
    QVERIFY(!d.bsSkinGroupBox1->isVisible());
    QVERIFY(d.bsSkinButton1->isVisible());
    QVERIFY(!d.bsSkinButton3->isVisible());

    d.bsSkinCheckRadioBox1->setFocus();
    // Space ticks the box, which shows the group. The old-password panel stays hidden because no
    // password exists yet.
    QTest::keyClick(d.bsSkinCheckRadioBox1, Qt::Key_Space);
    QVERIFY(d.bsSkinGroupBox1->isVisible());
    QVERIFY(!d.bsSkinPanel2->isVisible());
    QVERIFY(d.bsSkinPanel1->isVisible());
    QCOMPARE(d.bsSkinPanel1->y(), d.bsSkinPanel2->y()); // moved up into the old panel's place

    Fixture::type(d.bsSkinEdit4, QStringLiteral("Ab3$x"));
    Fixture::type(d.bsSkinEdit2, QStringLiteral("Ab3$x"));
    QTest::keyClick(d.bsSkinEdit2, Qt::Key_Return); // Enter presses the visible confirm button
    QCOMPARE(f.s.log.texts(), QStringList{kSaved});
    QVERIFY(!d->isVisible());

    const Row r = Fixture::row();
    // ub1 must hold an encoded argon2id hash rather than the typed text, and the hash must check
    // against that text.
    QVERIFY2(r.ub1.startsWith(QLatin1String("$argon2id$")), qPrintable(r.ub1));
    QVERIFY(!r.ub1.contains(QLatin1String("Ab3$x")));
    QVERIFY(password::verify(QStringLiteral("Ab3$x"), r.ub1));
    QCOMPARE(r.ub2, QStringLiteral("1"));
    QCOMPARE(r.ub4, QStringLiteral("1"));

    // Closing locked the program at once; only the new password opens it.
    QVERIFY(f.locked());
    f.s.log.clear();
    // The same password with a lower-case first letter is refused and the navigation bar stays
    // disabled, so login compares case-sensitively.
    f.login(QStringLiteral("ab3$x"));
    QCOMPARE(f.s.log.texts(), QStringList{QStringLiteral("您输入的密码错误")});
    QVERIFY(!f.m->navigationBar()->isEnabled());
    f.login(QStringLiteral("Ab3$x"));
    QVERIFY(f.m->navigationBar()->isEnabled());

    // Reopened, the dialog is in the change state.
    f.open();
    QVERIFY(d.bsSkinCheckRadioBox1->isChecked());
    QVERIFY(d.bsSkinPanel2->isVisible());
    QVERIFY(d.bsSkinButton3->isVisible());
    QVERIFY(!d.bsSkinButton1->isVisible());
    // In the change state the new-password panel sits below the old one, instead of taking its
    // place as it does when setting a first password.
    QVERIFY(d.bsSkinPanel1->y() > d.bsSkinPanel2->y());
    d->reject();
}

void TestPassword::refusedInputs_data()
{
    QTest::addColumn<bool>("changing");
    QTest::addColumn<QString>("typedNew");
    QTest::addColumn<QString>("typedAgain");
    QTest::addColumn<QString>("message");
    // Every case runs twice, once with no password (set) and once with one stored (change). The
    // tag prefix keeps the names apart, for example "set: differ" and "change: differ".
    for (bool changing : {false, true}) {
        const char* tag = changing ? "change: " : "set: ";
        QTest::addRow("%snew empty", tag) << changing << ""
                                          << "abc" << kEmptyNew;
        // When both inputs are empty, only the empty-new message is expected, so the new input is
        // checked before the repeat.
        QTest::addRow("%sboth empty", tag) << changing << ""
                                           << "" << kEmptyNew;
        QTest::addRow("%sagain empty", tag) << changing << "abc"
                                            << "" << kEmptyAgain;
        QTest::addRow("%sdiffer", tag) << changing << "abc1"
                                       << "abc2" << kMismatch;
        // Inputs that differ only in case are refused, so the two entries are compared
        // case-sensitively.
        QTest::addRow("%sdiffer in case", tag) << changing << "abc"
                                               << "ABC" << kMismatch;
    }
}

void TestPassword::refusedInputs()
{
    QFETCH(bool, changing);
    QFETCH(QString, typedNew);
    QFETCH(QString, typedAgain);
    QFETCH(QString, message);
    // When changing, the stored value is the hash of "old", which is also what gets typed into the
    // old-password input. When setting, the row holds an empty string.
    const QString stored = changing ? password::hash(QStringLiteral("old")) : QStringLiteral("");
    Fixture f(stored, changing ? QStringLiteral("1") : QStringLiteral("0"));
    const PasswordWindow& d = f.d;
    f.open();
    if (!changing)
        QTest::mouseClick(d.bsSkinCheckRadioBox1, Qt::LeftButton, {}, QPoint(8, d.bsSkinCheckRadioBox1->height() / 2));
    QVERIFY(d.bsSkinCheckRadioBox1->isChecked());
    if (changing)
        Fixture::type(d.bsSkinEdit1, QStringLiteral("old"));
    Fixture::type(d.bsSkinEdit4, typedNew);
    Fixture::type(d.bsSkinEdit2, typedAgain);
    QTest::mouseClick(changing ? d.bsSkinButton3 : d.bsSkinButton1, Qt::LeftButton);

    // Exactly one message is expected, and nothing else may be logged.
    QCOMPARE(f.s.log.texts(), QStringList{message});
    const Row r = Fixture::row();
    // A refused input leaves the stored hash and the on flag exactly as the fixture wrote them.
    QCOMPARE(r.ub1, stored);
    QCOMPARE(r.ub2, changing ? QStringLiteral("1") : QStringLiteral("0"));
    // The dialog stays open with its inputs as they were.
    QVERIFY(d->isVisible());
    QCOMPARE(d.bsSkinEdit4->text(), typedNew);
    QCOMPARE(d.bsSkinEdit2->text(), typedAgain);
    d->reject();
}

void TestPassword::change_data()
{
    QTest::addColumn<QString>("typedOld");
    QTest::addColumn<bool>("accepted");
    // Only "Old9" is accepted. The other rows cover a near miss, a case change, an empty input,
    // and the stored hash itself typed as the old password.
    QTest::newRow("right old password") << "Old9" << true;
    QTest::newRow("wrong old password") << "Old8" << false;
    QTest::newRow("old password in other case") << "OLD9" << false;
    QTest::newRow("old password empty") << "" << false;
    // "<hash>" is a marker. change() replaces it with the real stored hash instead of typing it.
    QTest::newRow("the stored hash typed as the old password") << "<hash>" << false;
}

void TestPassword::change()
{
    QFETCH(QString, typedOld);
    QFETCH(bool, accepted);
    const QString stored = password::hash(QStringLiteral("Old9"));
    Fixture f(stored, QStringLiteral("1"));
    // Logging in first leaves the window unlocked, so an accepted change can be seen locking it
    // again when the dialog closes.
    f.login(QStringLiteral("Old9"));
    const PasswordWindow& d = f.d;
    f.open();
    // The hash is longer than an input takes; paste what fits, which must not open it either.
    if (typedOld == QLatin1String("<hash>"))
        d.bsSkinEdit1->setText(stored);
    else
        Fixture::type(d.bsSkinEdit1, typedOld);
    Fixture::type(d.bsSkinEdit4, QStringLiteral("New7"));
    Fixture::type(d.bsSkinEdit2, QStringLiteral("New7"));
    // The keypad Enter key confirms here, where setFirstPassword uses Return.
    QTest::keyClick(d.bsSkinEdit2, Qt::Key_Enter);

    const Row r = Fixture::row();
    if (accepted) {
        QCOMPARE(f.s.log.texts(), QStringList{kSaved});
        QVERIFY(!d->isVisible());
        QVERIFY(password::verify(QStringLiteral("New7"), r.ub1));
        // After an accepted change the old password no longer checks against the stored hash.
        QVERIFY(!password::verify(QStringLiteral("Old9"), r.ub1));
        QCOMPARE(r.ub2, QStringLiteral("1"));
        QCOMPARE(r.ub4, QStringLiteral("1"));
        QVERIFY(f.locked());
    } else {
        // A wrong old password gives one message, leaves the dialog open and keeps the old hash.
        QCOMPARE(f.s.log.texts(), QStringList{kWrongOld});
        QVERIFY(d->isVisible());
        QCOMPARE(r.ub1, stored);
        d->reject();
    }
}

// Unlocked, but the stored old password is no hash of ours (a damaged row): a change is not
// refused as a typing mistake but explained, and switching off and setting anew still works.
void TestPassword::uncheckableOldPassword()
{
    Fixture f;
    // ub1 is plain text instead of a hash, ub2 "0" leaves the program unlocked, and ub4 "1" makes
    // the dialog offer its change button.
    f.setRow(QStringLiteral("Old9"), QStringLiteral("0"), QStringLiteral("1"));
    // The lock rule is applied again because the fixture applied it before this row was written.
    f.m->applyLockRule();
    QVERIFY(f.unlocked());
    const PasswordWindow& d = f.d;
    f.open();
    QVERIFY(d.bsSkinButton3->isVisible());
    // With ub2 "0" the box opens unticked even though the change button shows, so this click ticks
    // it.
    QTest::mouseClick(d.bsSkinCheckRadioBox1, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(d.bsSkinCheckRadioBox1->isChecked());
    Fixture::type(d.bsSkinEdit1, QStringLiteral("Old9"));
    Fixture::type(d.bsSkinEdit4, QStringLiteral("New7"));
    Fixture::type(d.bsSkinEdit2, QStringLiteral("New7"));
    QTest::keyClick(d.bsSkinEdit2, Qt::Key_Enter);
    QCOMPARE(f.s.log.texts(), QStringList{QStringLiteral(
                                  "数据文件 zuq_qx_u.dll 中的旧密码记录已损坏，或不是本程序设置的密码，无法核对。\n"
                                  "请取消勾选“启用登陆及锁定密码”并确定，关闭密码后再重新设置。")});
    QVERIFY(d->isVisible());
    // The damaged value is left in ub1 untouched.
    QCOMPARE(Fixture::row().ub1, QStringLiteral("Old9"));
    f.s.log.clear();
    // Unticking and confirming with Button3 switches the password off without checking the old
    // one, and ub4 goes to "0".
    QTest::mouseClick(d.bsSkinCheckRadioBox1, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseClick(d.bsSkinButton3, Qt::LeftButton);
    QCOMPARE(f.s.log.texts(), QStringList{QStringLiteral("已经关闭了软件登录密码")});
    QCOMPARE(Fixture::row().ub4, QStringLiteral("0"));
}

void TestPassword::switchOff_data()
{
    QTest::addColumn<bool>("fromChangeState");
    QTest::newRow("from the set state") << false;
    QTest::newRow("from the change state, no old password asked") << true;
}

void TestPassword::switchOff()
{
    QFETCH(bool, fromChangeState);
    const QString stored = password::hash(QStringLiteral("pw1"));
    // In the set state the switch is off already; ticking and unticking is what a user would do.
    Fixture f(fromChangeState ? stored : QStringLiteral(""),
              fromChangeState ? QStringLiteral("1") : QStringLiteral("0"));
    if (fromChangeState)
        f.login(QStringLiteral("pw1"));
    const PasswordWindow& d = f.d;
    f.open();
    if (!fromChangeState) {
        QTest::keyClick(d.bsSkinCheckRadioBox1, Qt::Key_Space);
        QVERIFY(d.bsSkinGroupBox1->isVisible());
    }
    // This press unticks the box in both cases: in the set state after it was just ticked, in the
    // change state from its starting tick.
    QTest::keyClick(d.bsSkinCheckRadioBox1, Qt::Key_Space);
    QVERIFY(!d.bsSkinCheckRadioBox1->isChecked());
    QVERIFY(!d.bsSkinGroupBox1->isVisible());
    // The visible confirm button differs by state: Button1 when setting, Button3 when changing.
    QTest::mouseClick(fromChangeState ? d.bsSkinButton3 : d.bsSkinButton1, Qt::LeftButton);

    QCOMPARE(f.s.log.texts(), QStringList{kOff});
    QVERIFY(!d->isVisible());
    const Row r = Fixture::row();
    QCOMPARE(r.ub2, QStringLiteral("0"));
    QCOMPARE(r.ub4, QStringLiteral("0"));
    // Switching off leaves the program unlocked.
    QVERIFY(f.unlocked());

    // The next time the dialog offers the set state, without the old password.
    f.open();
    QVERIFY(!d.bsSkinCheckRadioBox1->isChecked());
    QVERIFY(d.bsSkinButton1->isVisible());
    QVERIFY(!d.bsSkinButton3->isVisible());
    QTest::keyClick(d.bsSkinCheckRadioBox1, Qt::Key_Space);
    QVERIFY(!d.bsSkinPanel2->isVisible());
    Fixture::type(d.bsSkinEdit4, QStringLiteral("pw2"));
    Fixture::type(d.bsSkinEdit2, QStringLiteral("pw2"));
    QTest::mouseClick(d.bsSkinButton1, Qt::LeftButton);
    QVERIFY(password::verify(QStringLiteral("pw2"), Fixture::row().ub1));
    // A password set after switching off locks the program again as soon as the dialog closes.
    QVERIFY(f.locked());
}

void TestPassword::inputsTakeNoBlanksAndTenCharacters()
{
    Fixture f(password::hash(QStringLiteral("x")), QStringLiteral("1"));
    f.login(QStringLiteral("x"));
    const PasswordWindow& d = f.d;
    f.open();
    // The same rules are checked on all three inputs: blanks are dropped, at most ten characters
    // are kept, and inserted text is filtered the same way.
    for (QLineEdit* e : {d.bsSkinEdit1, d.bsSkinEdit4, d.bsSkinEdit2}) {
        Fixture::type(e, QStringLiteral(" a b "));
        QCOMPARE(e->text(), QStringLiteral("ab"));
        e->clear();
        Fixture::type(e, QStringLiteral("12345678901"));
        QCOMPARE(e->text(), QStringLiteral("1234567890"));
        // Pasted text follows the same rule.
        e->clear();
        e->insert(QStringLiteral("p q"));
        QVERIFY2(!e->text().contains(QLatin1Char(' ')), qPrintable(e->text()));
    }
    // Reopening clears every input.
    d->reject();
    f.open();
    for (QLineEdit* e : {d.bsSkinEdit1, d.bsSkinEdit4, d.bsSkinEdit2})
        QVERIFY(e->text().isEmpty());
    d->reject();
}

void TestPassword::everyCloseAppliesLockRule_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("escape") << "escape";
    QTest::newRow("title bar") << "close";
}

// Each row closes the dialog a different way without confirming. Every way must save nothing and
// still apply the lock rule.
void TestPassword::everyCloseAppliesLockRule()
{
    QFETCH(QString, how);
    Fixture f(password::hash(QStringLiteral("pw")), QStringLiteral("1"));
    f.login(QStringLiteral("pw"));
    QVERIFY(f.m->navigationBar()->isEnabled());
    QVERIFY(f.m->ledgerFrame()->isVisible());

    bool seen = false;
    // onSetPassword blocks while the dialog is modal, so the closing is done in this callback.
    // seen records that the modal widget really was this dialog.
    whenModal([&](QWidget* w) {
        seen = w == f.d.dialog;
        if (how == QLatin1String("cancel"))
            QTest::mouseClick(f.d.bsSkinButton2, Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(f.d.dialog, Qt::Key_Escape);
        else
            f.d->close();
    });
    f.m->onSetPassword(); // 设置密码, modal until closed
    QVERIFY(seen);
    QVERIFY(f.s.log.texts().isEmpty());
    // Nothing is saved, and ub2 keeps its "1".
    QCOMPARE(Fixture::row().ub2, QStringLiteral("1"));
    QVERIFY(f.locked());
    // The lock also hides the ledger frame that was visible after login.
    QVERIFY(!f.m->ledgerFrame()->isVisible());
}

void TestPassword::missingRowIsNotReportedAsSaved()
{
    Fixture f;
    // The whole table is emptied, so the row the dialog writes to does not exist.
    QuilletSession::sql(SqliteStore::conn_qx_u, QStringLiteral("delete from qx_ub"));
    const PasswordWindow& d = f.d;
    f.open();
    QTest::keyClick(d.bsSkinCheckRadioBox1, Qt::Key_Space);
    Fixture::type(d.bsSkinEdit4, QStringLiteral("pw"));
    Fixture::type(d.bsSkinEdit2, QStringLiteral("pw"));
    QTest::mouseClick(d.bsSkinButton1, Qt::LeftButton);
    // Without a row, no success message may appear. Exactly one error is logged and the dialog
    // stays open.
    QVERIFY(!f.s.log.texts().contains(kSaved));
    QCOMPARE(f.s.log.texts(messages::Kind::Error).size(), 1);
    QVERIFY(d->isVisible());
    d->reject();
}

// The main comes before the last slot's definition, which compiles because the class declares
// every slot above.
QUILLET_TEST_MAIN(TestPassword)

// A screen reader toggles the box without a click: the dialog follows the box all the same.
void TestPassword::screenReaderToggleSwitchesTheDialog()
{
    Fixture f;
    const PasswordWindow& d = f.d;
    f.open();
    QVERIFY(!d.bsSkinGroupBox1->isVisible());
    toggleByScreenReader(d.bsSkinCheckRadioBox1);
    QVERIFY(d.bsSkinCheckRadioBox1->isChecked());
    QVERIFY(d.bsSkinGroupBox1->isVisible());
    // The second toggle unticks the box and hides the group again. The third ticks it so the
    // password can be entered.
    toggleByScreenReader(d.bsSkinCheckRadioBox1);
    QVERIFY(!d.bsSkinGroupBox1->isVisible());
    toggleByScreenReader(d.bsSkinCheckRadioBox1);
    Fixture::type(d.bsSkinEdit4, QStringLiteral("pw"));
    Fixture::type(d.bsSkinEdit2, QStringLiteral("pw"));
    // Return confirms, the row's ub2 becomes "1", and the program locks when the dialog closes.
    QTest::keyClick(d.bsSkinEdit2, Qt::Key_Return);
    QCOMPARE(f.s.log.texts(), QStringList{kSaved});
    QCOMPARE(Fixture::row().ub2, QStringLiteral("1"));
    QVERIFY(f.locked());
}

#include "tst_password.moc"
