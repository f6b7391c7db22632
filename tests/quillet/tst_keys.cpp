// Return on a focused button presses that button, in every dialog, never the dialog's default one.
#include "quilletsession.h"

#include "quillet/books/bookswitcher.h"
#include "quillet/books/ledgerframe.h"
#include "quillet/books/newbookdialog.h"
#include "quillet/core/sqlite.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/core/standingquery.h"
#include "quillet/details/editdetaildialog.h"
#include "quillet/details/newdetaildialog.h"
#include "quillet/entries/editexpensedialog.h"
#include "quillet/entries/editincomedialog.h"
#include "quillet/entries/newexpensedialog.h"
#include "quillet/entries/newincomedialog.h"
#include "quillet/entries/picklistdialog.h"
#include "quillet/security/passworddialog.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/shell/navigationbar.h"
#include "quillet/widgets/amountinput.h"
#include "quillet/widgets/dbgrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QTableView>
#include <QTest>

namespace {

// Every row of every table of the three data files, so any write shows.
QStringList everything()
{
    // Only these three connections and six tables are read, so a write to any other table would
    // not show in the comparison.
    const QList<QPair<QString, QStringList>> tables = {
        {SqliteStore::conn_qx_m, {"qx_aa", "qx_ab"}},
        {SqliteStore::conn_qx_f, {"a1", "a2"}},
        {SqliteStore::conn_qx_u, {"qx_ua", "qx_ub"}},
    };
    QStringList out;
    for (const auto& [connection, names] : tables) {
        for (const QString& table : names) {
            // With false as the second argument, QSqlDatabase::database returns the named
            // connection without opening it, so the session must already have it open.
            sqlite::Statement st(sqlite::handleOf(QSqlDatabase::database(connection, false)),
                                 QStringLiteral("select * from %1").arg(table));
            // The result is an ordered list, and the tests compare two of them with ==, so both
            // calls depend on this unordered select returning rows in the same order.
            while (st.step()) {
                QStringList row{table};
                for (int i = 0; i < st.columnCount(); ++i)
                    row << st.text(i);
                out << row.join(QLatin1Char('|'));
            }
        }
    }
    return out;
}

// A session with two books (the second current) and one income record in it, and the dialog
// shown with inputs that a wrongly pressed save or switch would write.
QDialog* prepare(QuilletSession& s, const QString& name)
{
    const ProgramWindows& f = s.f();
    // This runs before addBook, so it changes only the rows that exist at this point, not the book
    // added on the next line.
    QuilletSession::sql(SqliteStore::conn_qx_m, "update qx_aa set a6 = '0'");
    addBook({.name = "第二本", .created = "", .remark = "", .current = "1"});
    // bid names this income record; the edit entry dialogs and the detail dialogs are prepared
    // with it below.
    const QString bid = addRecord("2", "收入", "2013-07-26", "工资", "张三", {"100", "100", "0"});
    // The same item 甲 goes into both pick lists, and keysInAnInputOpenItsPickList expects 甲 in
    // whichever input it opens a list from.
    for (PickList list : {PickList::Summaries, PickList::Counterparties})
        addPickItem(list, "甲");
    // Both lists are read again after the inserts so the new item can show in the dialogs.
    s.data()->readPickListAgain(PickList::Summaries);
    s.data()->readPickListAgain(PickList::Counterparties);
    LedgerFrame* ledger = f.main->ledgerFrame();
    // The current book is opened before the ledger reloads, so currentBookId below refers to the
    // book added above.
    ledger->openCurrentBook();
    ledger->reloadLedger();

    QDialog* d = nullptr;
    // Sets the summary, counterparty and total (bsSkinEdit4, bsSkinEdit5, bsSkinEdit1) to values
    // that differ from the stored record, so any save would change the database.
    auto fillEntry = [](EntryDialog* e) {
        typeOver(child<QLineEdit>(e, QStringLiteral("bsSkinEdit4")), QStringLiteral("房租"));
        typeOver(child<QLineEdit>(e, QStringLiteral("bsSkinEdit5")), QStringLiteral("李四"));
        typeOver(child<AmountInput>(e, QStringLiteral("bsSkinEdit1")), QStringLiteral("50"));
    };
    if (name == QLatin1String("new_shouru") || name == QLatin1String("new_zhichu")) {
        // Both dialogs are handled through the shared NewEntryDialog base, so new income and new
        // expense take the same path: prepare, show, fill.
        NewEntryDialog* e = name == QLatin1String("new_shouru") ? static_cast<NewEntryDialog*>(f.newIncome)
                                                                : static_cast<NewEntryDialog*>(f.newExpense);
        e->prepareFor(ledger->currentBookId());
        e->show();
        fillEntry(e);
        d = e;
    } else if (name == QLatin1String("edit_shouru") || name == QLatin1String("edit_zhichu")) {
        EditEntryDialog* e = name == QLatin1String("edit_shouru") ? static_cast<EditEntryDialog*>(f.editIncome)
                                                                  : static_cast<EditEntryDialog*>(f.editExpense);
        e->prepareFor(shownRecord(bid, "工资", "张三", "2013-07-26", "100", "100", "0"));
        e->show();
        fillEntry(e);
        d = e;
    } else if (name == QLatin1String("list")) {
        // Opens the summary panel; the "pick list" rows then look for the navigator and grid
        // inside this dialog.
        f.pickLists->showPanel(PickListDialog::Summary);
        d = f.pickLists;
        d->show();
    } else if (name == QLatin1String("qiehuan")) {
        // The default book selected: a switch would move the current flag to it.
        f.bookSwitcher->show();
        // Row 1 of this grid is selected before the dialog is handed back, so the switch buttons
        // act on that row.
        auto* grid = child<QTableView>(f.bookSwitcher, "bsSkinDBGrid1");
        grid->setCurrentIndex(grid->model()->index(1, 0));
        d = f.bookSwitcher;
    } else if (name == QLatin1String("new_zhangben")) {
        f.newBook->show();
        typeOver(child<QLineEdit>(f.newBook, "bsSkinEdit1"), QStringLiteral("第三本"));
        d = f.newBook;
    } else if (name == QLatin1String("new_mingxi") || name == QLatin1String("edit_mingxi")) {
        DetailDialog* detail = name == QLatin1String("new_mingxi") ? static_cast<DetailDialog*>(f.newDetail)
                                                                   : static_cast<DetailDialog*>(f.editDetail);
        f.newDetail->prepareFor(bid);
        detail->show();
        typeOver(child<QLineEdit>(detail, "bsSkinEdit1"), QStringLiteral("材料"));
        typeOver(child<QLineEdit>(detail, "bsSkinEdit2"), QStringLiteral("木板"));
        typeOver(child<AmountInput>(detail, "bsSkinSpinEdit1"), QStringLiteral("12"));
        d = detail;
    } else if (name == QLatin1String("set_mima")) {
        f.password->show();
        // The checkbox is ticked and two password edits are filled, which gives a wrongly pressed
        // save something to store.
        child<QCheckBox>(f.password, QStringLiteral("bsSkinCheckRadioBox1"))->setChecked(true);
        typeOver(child<QLineEdit>(f.password, QStringLiteral("bsSkinEdit4")), QStringLiteral("abc"));
        typeOver(child<QLineEdit>(f.password, QStringLiteral("bsSkinEdit2")), QStringLiteral("abc"));
        d = f.password;
    }
    // An unknown name ends the run at once, so callers never get a null dialog.
    if (!d)
        qFatal("no dialog %s", qPrintable(name));
    // The dialog is made the active window so that focus and the key clicks sent to it are
    // delivered there.
    QApplication::setActiveWindow(d);
    return d;
}

} // namespace

// Each test slot builds its own QuilletSession, so no data or open dialog carries over from one
// row to the next; the _data slots supply the rows.
class TestKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void returnPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("button"); // object name, "navigator/button" inside a navigator
        // closes | opens <title> | calendar | new row | says <message>
        QTest::addColumn<QString>("outcome");
        // A "closes" outcome also requires a Rejected result, which shows the cancel button ran
        // and not an accepting default button.
        const QString cancel = QStringLiteral("closes");
        QTest::newRow("new income: cancel") << "new_shouru"
                                            << "bsSkinButton2" << cancel;
        QTest::newRow("new expense: cancel") << "new_zhichu"
                                             << "bsSkinButton2" << cancel;
        QTest::newRow("edit income: cancel") << "edit_shouru"
                                             << "bsSkinButton2" << cancel;
        // The slash form is split in the test: the part before it names the navigator, and the
        // last part names the button inside it.
        QTest::newRow("pick list: insert") << "list"
                                           << "bsSkinDBNavigator2/nbInsert"
                                           << "new row";
        QTest::newRow("pick list: cancel") << "list"
                                           << "bsSkinButton2" << cancel;
        QTest::newRow("switch: rename") << "qiehuan"
                                        << "bsSkinSpeedButton1"
                                        << "opens 修改账本名称";
        QTest::newRow("switch: remark") << "qiehuan"
                                        << "bsSkinSpeedButton2"
                                        << "opens 为账本填写备注";
        // This row expects exactly one message, with the given text, and the dialog still open.
        QTest::newRow("switch: delete the default book") << "qiehuan"
                                                         << "bsSkinSpeedButton3"
                                                         << "says 默认账本不能被删除";
        QTest::newRow("switch: cancel") << "qiehuan"
                                        << "bsSkinButton2" << cancel;
        QTest::newRow("new book: cancel") << "new_zhangben"
                                          << "bsSkinButton2" << cancel;
        QTest::newRow("new detail: cancel") << "new_mingxi"
                                            << "bsSkinButton2" << cancel;
        QTest::newRow("edit detail: calendar") << "edit_mingxi"
                                               << "bsSkinSpeedButton1"
                                               << "calendar";
        QTest::newRow("edit detail: cancel") << "edit_mingxi"
                                             << "bsSkinButton2" << cancel;
        QTest::newRow("password: cancel") << "set_mima"
                                          << "bsSkinButton2" << cancel;
    }
    // Records the database and the pick-list row count, presses Return on the chosen button, then
    // checks the outcome. Whatever that outcome, the tables must be unchanged afterwards.
    void returnPressesTheFocusedButton()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, button);
        QFETCH(QString, outcome);
        QuilletSession s;
        QDialog* d = prepare(s, dialog);
        // When there is no slash, the button is looked up directly in the dialog. When there is
        // one, for example "bsSkinDBNavigator2/nbInsert", section 0 is the navigator and section
        // -1 is the button.
        QObject* parent = d;
        if (button.contains(QLatin1Char('/')))
            parent = child(d, button.section(QLatin1Char('/'), 0, 0));
        auto* b = child<QAbstractButton>(parent, button.section(QLatin1Char('/'), -1));
        // The snapshot is taken after prepare's own inserts, so only writes caused by the key
        // press can differ at the end.
        const QStringList before = everything();
        const int listRows = child<QAbstractItemView>(s.f().pickLists, "bsSkinDBGrid2")->model()->rowCount();

        QString opened;
        // The handler is installed before the key press because the opened window is modal. The
        // handler records the title and closes the window so the test can go on.
        if (outcome.startsWith(QLatin1String("opens ")))
            whenModal([&opened](QWidget* w) {
                opened = w->windowTitle();
                w->close();
            });
        b->setFocus();
        QVERIFY(b->hasFocus());
        // The key goes to the focused button itself. If the dialog's default button were pressed
        // instead, its outcome or a database write would make the checks below fail.
        QTest::keyClick(b, Qt::Key_Return);

        if (outcome == QLatin1String("closes")) {
            // Polls for up to 5000 ms, since the dialog may close after the key event returns.
            QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 5000);
            QCOMPARE(d->result(), int(QDialog::Rejected));
        } else {
            QVERIFY(d->isVisible());
        }
        if (outcome.startsWith(QLatin1String("opens ")))
            QCOMPARE(opened, outcome.mid(6));
        if (outcome == QLatin1String("calendar"))
            QVERIFY(child<QCalendarWidget>(d, "bsSkinMonthCalendar1")->isVisible());
        if (outcome == QLatin1String("new row"))
            QCOMPARE(child<QAbstractItemView>(s.f().pickLists, "bsSkinDBGrid2")->model()->rowCount(), listRows + 1);
        // This compares the whole list, so it must hold exactly one text; every other outcome
        // requires that nothing at all was shown.
        if (outcome.startsWith(QLatin1String("says ")))
            QCOMPARE(s.log.texts(), QStringList{outcome.mid(5)});
        else
            QVERIFY(s.log.shown.isEmpty());
        QCOMPARE(everything(), before);
        // A dialog still open at the end is rejected, so nothing it holds is saved.
        if (d->isVisible())
            d->reject();
    }

    // Tab goes from input to input in the form's order, the pick buttons left out, so what is
    // typed after one Tab lands in the next input; every showing starts on the summary.
    void tabGoesFromInputToInput_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("order");
        // In the new dialogs the date comes third, after the counterparty; in the edit dialogs it
        // comes last, after the two buttons.
        const QStringList newOrder = {"bsSkinEdit4", "bsSkinEdit5", "bsSkinDateEdit1", "bsSkinEdit1",
                                      "bsSkinEdit2", "bsSkinEdit3", "bsSkinButton1",   "bsSkinButton2"};
        const QStringList editOrder = {"bsSkinEdit4", "bsSkinEdit5",   "bsSkinEdit1",   "bsSkinEdit2",
                                       "bsSkinEdit3", "bsSkinButton1", "bsSkinButton2", "bsSkinDateEdit1"};
        QTest::newRow("new income") << "new_shouru" << newOrder;
        QTest::newRow("new expense") << "new_zhichu" << newOrder;
        QTest::newRow("edit income") << "edit_shouru" << editOrder;
        QTest::newRow("edit expense") << "edit_zhichu" << editOrder;
    }
    void tabGoesFromInputToInput()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, order);
        QuilletSession s;
        QDialog* d = prepare(s, dialog);
        // Focus is left in the total before the dialog is closed, to check that the next showing
        // starts on the summary anyway.
        auto* total = child<QWidget>(d, "bsSkinEdit1"); // the keyboard left in the total
        total->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), total);
        // Escape closes the dialog, and the test checks that right after.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!d->isVisible());
        // Only the edit dialogs are prepared again, with their own recordId and the stored values,
        // before they are shown a second time.
        if (auto* edit = qobject_cast<EditEntryDialog*>(d))
            edit->prepareFor(shownRecord(edit->recordId(), "工资", "张三", "2013-07-26", "100", "100", "0"));
        d->show();
        QApplication::setActiveWindow(d);
        // The first input must have focus once the dialog shows, whatever had it before.
        QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(d, order.first()));
        // i runs up to order.size(), so the last Tab wraps around. With 8 names, i == 8 expects
        // order[0], which means focus is back on the summary.
        for (int i = 1; i <= order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), order[i % order.size()]);
            if (i == 1) { // typed after one Tab: over the counterparty, which Tab selected
                // keyClicks types into whatever has focus. The check reads bsSkinEdit5 directly,
                // so "abc" must have replaced its text, not been added to it.
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
                QCOMPARE(child<QLineEdit>(d, "bsSkinEdit5")->text(), QStringLiteral("abc"));
            }
        }
        // Going through the whole Tab chain must not show any message.
        QVERIFY(s.log.shown.isEmpty());
        d->reject();
    }

    // The pick buttons are out of the Tab chain: F4 or Alt+Down in the input opens what the
    // button opens, and the button's tooltip names the keys.
    void keysInAnInputOpenItsPickList_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QKeySequence>("key");
        // A pick-list outcome names the panel expected to be visible in the modal window;
        // "calendar" means the calendar inside the dialog itself.
        QTest::addColumn<QString>("outcome"); // the panel of the pick list, or calendar
        const QKeySequence f4(Qt::Key_F4);
        const QKeySequence altDown(Qt::ALT | Qt::Key_Down);
        QTest::newRow("new income, summary, F4") << "new_shouru"
                                                 << "bsSkinEdit4"
                                                 << "bsSkinSpeedButton1" << f4 << "caidan_zhaiyao";
        QTest::newRow("new expense, counterparty, Alt+Down") << "new_zhichu"
                                                             << "bsSkinEdit5"
                                                             << "bsSkinSpeedButton2" << altDown << "caidan_danwei";
        QTest::newRow("edit income, counterparty, F4") << "edit_shouru"
                                                       << "bsSkinEdit5"
                                                       << "bsSkinSpeedButton2" << f4 << "caidan_danwei";
        QTest::newRow("edit expense, summary, Alt+Down") << "edit_zhichu"
                                                         << "bsSkinEdit4"
                                                         << "bsSkinSpeedButton1" << altDown << "caidan_zhaiyao";
        QTest::newRow("edit income, date, F4") << "edit_shouru"
                                               << "bsSkinDateEdit1"
                                               << "bsSkinSpeedButton3" << f4 << "calendar";
        QTest::newRow("edit expense, date, Alt+Down") << "edit_zhichu"
                                                      << "bsSkinDateEdit1"
                                                      << "bsSkinSpeedButton3" << altDown << "calendar";
    }
    void keysInAnInputOpenItsPickList()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, input);
        QFETCH(QString, button);
        QFETCH(QKeySequence, key);
        QFETCH(QString, outcome);
        QuilletSession s;
        QDialog* d = prepare(s, dialog);
        auto* b = child<QAbstractButton>(d, button);
        // With NoFocus the button cannot be reached by Tab. Since it can then only be used through
        // the keys, it needs a non-empty accessible name.
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        QVERIFY(!b->accessibleName().isEmpty());
        // Both keys are checked on every row, whichever key the row sends. In PortableText they
        // appear as "F4" and "Alt+Down".
        for (const QKeySequence& k : {QKeySequence(Qt::Key_F4), QKeySequence(Qt::ALT | Qt::Key_Down)})
            QVERIFY2(b->toolTip().contains(k.toString(QKeySequence::PortableText)), qPrintable(b->toolTip()));
        auto* in = child<QLineEdit>(d, input);
        in->setFocus();
        // QTRY_COMPARE waits until focus has actually moved, since setFocus on a newly active
        // window can take effect late.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(in));
        QString panel;
        // The calendar is a child of the dialog, not a modal window, so the handler is installed
        // only for pick-list rows.
        if (outcome != QLatin1String("calendar")) {
            // The handler finds which of the two panels is visible, then clicks that panel's
            // button (bsSkinButton1 for caidan_zhaiyao, otherwise bsSkinButton3).
            whenModal([&panel](QWidget* w) {
                for (const char* name : {"caidan_zhaiyao", "caidan_danwei"})
                    if (child<QWidget>(w, QString::fromLatin1(name))->isVisible())
                        panel = QString::fromLatin1(name);
                // 选  择 in the panel shown: the top item goes into the input.
                child<QAbstractButton>(w, panel == QLatin1String("caidan_zhaiyao") ? "bsSkinButton1" : "bsSkinButton3")
                    ->click();
            });
        }
        // The key is sent to the focused input, not to the button, because the button cannot take
        // focus.
        QTest::keySequence(QApplication::focusWidget(), key);
        if (outcome == QLatin1String("calendar")) {
            QVERIFY(child<QCalendarWidget>(d, "bsSkinMonthCalendar1")->isVisible());
        } else {
            // Polls until the handler has run, then checks the panel matches the input: summary to
            // caidan_zhaiyao, counterparty to caidan_danwei.
            QTRY_COMPARE(panel, outcome);
            // The chosen top item is 甲, the item prepare added to both lists, and it must end up
            // in the input.
            QCOMPARE(in->text(), QStringLiteral("甲"));
        }
        QVERIFY(d->isVisible());
        d->reject();
    }

    // A navigation key works from either section and opens the section of its item, so the bar
    // shows where the person is.
    void navigationKeysOpenTheirItemsSection_data()
    {
        QTest::addColumn<QKeySequence>("key");
        // The frame is the object expected to become visible once the key is pressed.
        QTest::addColumn<QString>("frame");
        QTest::newRow("Ctrl+1 账 本") << QKeySequence(Qt::CTRL | Qt::Key_1) << "Fr_zhangben1";
        QTest::newRow("Ctrl+2 收入汇总") << QKeySequence(Qt::CTRL | Qt::Key_2) << "Fr_shouru1";
        QTest::newRow("Ctrl+3 支出汇总") << QKeySequence(Qt::CTRL | Qt::Key_3) << "Fr_zhichu1";
        QTest::newRow("Ctrl+5 往来对账") << QKeySequence(Qt::CTRL | Qt::Key_5) << "Fr_wanglai1";
        QTest::newRow("Ctrl+6 收支报表") << QKeySequence(Qt::CTRL | Qt::Key_6) << "Fr_shouzhi1";
    }
    void navigationKeysOpenTheirItemsSection()
    {
        QFETCH(QKeySequence, key);
        QFETCH(QString, frame);
        QuilletSession s;
        s.showMain();
        MainWindow* main = s.f().main;
        QApplication::setActiveWindow(main);
        auto* bar = child<NavigationBar>(main, "bsSkinButtonsBar1");
        // Section 1 is opened first with a mouse click, so the key has to switch the bar back to
        // section 0 to pass.
        QTest::mouseClick(child<QAbstractButton>(main, "bsSkinButtonsBar1Sections1"), Qt::LeftButton);
        QCOMPARE(bar->openSectionIndex(), 1);
        // The frame starts hidden, so its becoming visible after the key press proves the key did
        // it.
        QVERIFY(!child<QWidget>(main, frame)->isVisible());
        // Waits until some widget has focus, because keySequence is sent to the focus widget.
        QTRY_VERIFY(QApplication::focusWidget());
        QTest::keySequence(QApplication::focusWidget(), key);
        QTRY_VERIFY(child<QWidget>(main, frame)->isVisible());
        // Every row expects section 0 afterwards, so all five keys belong to items in that
        // section.
        QCOMPARE(bar->openSectionIndex(), 0);
        // An item of section 0 is visible and an item of section 1 is hidden, so the bar shows the
        // section that was opened.
        QVERIFY(child<QWidget>(main, "bsSkinButtonsBar1Sections0Items2")->isVisible());
        QVERIFY(!child<QWidget>(main, "bsSkinButtonsBar1Sections1Items0")->isVisible());
        QVERIFY(s.log.shown.isEmpty());
        // The main window is hidden at the end, since this test showed it itself rather than
        // through prepare.
        main->hide();
    }

    // Return in an input keeps its meaning: the dialog's default button.
    void returnInAnInputPressesTheDefaultButton()
    {
        QuilletSession s;
        // prepare typed 房租 into the summary, 李四 into the counterparty and 50 into the total.
        QDialog* d = prepare(s, QStringLiteral("new_shouru"));
        auto* summary = child<QLineEdit>(d, "bsSkinEdit4");
        summary->setFocus();
        // Here Return goes to a line edit, not to a button, so the dialog's default button is
        // expected to act.
        QTest::keyClick(summary, Qt::Key_Return);
        // The dialog closes within 5000 ms, and the database is read only after that.
        QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 5000);
        // The row with the highest bid is expected to be the one just saved, and its b3 must be
        // the summary typed by prepare.
        QCOMPARE(QuilletSession::sql(SqliteStore::conn_qx_m, "select b3 from qx_ab order by bid desc"),
                 QStringLiteral("房租"));
    }
};

QUILLET_TEST_MAIN(TestKeys)

#include "tst_keys.moc"
