// Keyboard-first entry: pick-list completion (pinyin too) in the entry and detail dialogs and the
// quick search, input-method commits, typed dates, full-width amounts, the ledger's keys.
#include "quilletsession.h"

#include "quillet/books/ledgerframe.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/core/standingquery.h"
#include "quillet/details/editdetaildialog.h"
#include "quillet/details/newdetaildialog.h"
#include "quillet/entries/editincomedialog.h"
#include "quillet/entries/newexpensedialog.h"
#include "quillet/entries/newincomedialog.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/widgets/amountinput.h"
#include "quillet/widgets/datepicker.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCompleter>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

namespace {

// Connection name for the records database. The cases query qx_ab through it to see what a dialog
// saved.
const QString kMain = SqliteStore::conn_qx_m;
const QString kPick = SqliteStore::conn_qx_f;

// A session whose pick lists hold these items, oldest first, and whose ledger shows the current book.
struct Fixture {
    QuilletSession s;
    // Items are added oldest first, so the last one counts as most recently used. The second 工资
    // makes it more recent than 加工费, which is why "g" offers 公积金, 工资, 加工费 in that order, with 工资
    // only once.
    explicit Fixture(const QStringList& summaries = {"房租", "工资", "加工费", "工资", "公积金"},
                     const QStringList& counterparties = {"张三", "李四公司"})
    {
        for (const QString& t : summaries)
            addPickItem(PickList::Summaries, t);
        for (const QString& t : counterparties)
            addPickItem(PickList::Counterparties, t);
        // Both lists are read again after the inserts above, so the completers offer exactly these
        // items.
        s.data()->readPickListAgain(PickList::Summaries);
        s.data()->readPickListAgain(PickList::Counterparties);
        // Opens the current book and loads the ledger, so currentBookId() is valid for the
        // new-entry dialogs.
        ledger()->openCurrentBook();
        ledger()->reloadLedger();
    }
    LedgerFrame* ledger() const { return s.f().main->ledgerFrame(); }
    // The dialog shown and active, with the keyboard in the given input.
    QWidget* open(const QString& dialogName, const QString& input) const
    {
        // Prepares the named dialog. The new dialogs are prepared for the current book,
        // edit_shouru for a shown record dated 2013-07-26, new_mingxi for "1", and edit_mingxi is
        // shown as it is. The dialog is then shown and made active, and the named input gets the
        // focus. A line edit is also emptied, so typing starts from nothing. An unknown name ends
        // the run through qFatal.
        const ProgramWindows& f = s.f();
        QDialog* d = nullptr;
        if (dialogName == QLatin1String("new_shouru")) {
            f.newIncome->prepareFor(ledger()->currentBookId());
            d = f.newIncome;
        } else if (dialogName == QLatin1String("new_zhichu")) {
            f.newExpense->prepareFor(ledger()->currentBookId());
            d = f.newExpense;
        } else if (dialogName == QLatin1String("edit_shouru")) {
            f.editIncome->prepareFor(
                shownRecord(QStringLiteral("1"), QString(), QString(), QStringLiteral("2013-07-26"), "1", "1", "0"));
            d = f.editIncome;
        } else if (dialogName == QLatin1String("new_mingxi")) {
            f.newDetail->prepareFor(QStringLiteral("1"));
            d = f.newDetail;
        } else if (dialogName == QLatin1String("edit_mingxi")) {
            d = f.editDetail;
        }
        if (!d)
            qFatal("no dialog %s", qPrintable(dialogName));
        d->show();
        QApplication::setActiveWindow(d);
        QWidget* w = child<QWidget>(d, input);
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
        return w;
    }
};

QStringList popupItems(QLineEdit* input)
{
    QCompleter* c = input->completer();
    // An empty list stands both for no completer and for a hidden popup, which is what the "no
    // match" row expects.
    if (!c || !c->popup()->isVisible())
        return {};
    QStringList out;
    // Rows are read in the popup's own order, so the comparisons check the ranking as well as the
    // items.
    for (int i = 0; i < c->popup()->model()->rowCount(); ++i)
        out << c->popup()->model()->index(i, 0).data().toString();
    return out;
}

// What an input method does when the user commits a composed text.
void commitText(const QString& text)
{
    QInputMethodEvent e;
    e.setCommitString(text);
    // Goes to whatever widget has the focus, so a dialog input must be focused first, as open()
    // ensures.
    QApplication::sendEvent(QApplication::focusWidget(), &e);
}

// The date a dialog would save, as yyyy-MM-dd.
QString recordedDate(QuilletSession& s, const QString& dialog)
{
    // new income reports its own record date, new detail a label's text, and both edit dialogs the
    // text of their date input.
    const ProgramWindows& f = s.f();
    if (dialog == QLatin1String("new_shouru"))
        return f.newIncome->recordDate();
    if (dialog == QLatin1String("new_mingxi"))
        return child<QLabel>(f.newDetail, QStringLiteral("bsSkinStdLabel9"))->text();
    // Any name other than edit_shouru falls through to the edit-detail dialog.
    QWidget* d = dialog == QLatin1String("edit_shouru") ? static_cast<QWidget*>(f.editIncome)
                                                        : static_cast<QWidget*>(f.editDetail);
    return child<QLineEdit>(d, QStringLiteral("bsSkinDateEdit1"))->text();
}

} // namespace

class TestInput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void completionOffersMatchingItems_data()
    {
        // Each row has the dialog, the object name of the input, the keys typed, and the exact
        // popup list expected, in order.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        const QStringList gz{"工资"};
        QTest::newRow("initials, new income summary") << "new_shouru"
                                                      << "bsSkinEdit4"
                                                      << "gz" << gz;
        QTest::newRow("full pinyin, new expense summary") << "new_zhichu"
                                                          << "bsSkinEdit4"
                                                          << "gongzi" << gz;
        QTest::newRow("one letter, most recent first") << "new_shouru"
                                                       << "bsSkinEdit4"
                                                       << "g" << QStringList{"公积金", "工资", "加工费"};
        QTest::newRow("substring") << "edit_shouru"
                                   << "bsSkinEdit4"
                                   << "工" << QStringList{"工资", "加工费"};
        QTest::newRow("counterparty list") << "new_shouru"
                                           << "bsSkinEdit5"
                                           << "gs" << QStringList{"李四公司"};
        QTest::newRow("detail summary") << "new_mingxi"
                                        << "bsSkinEdit2"
                                        << "fz" << QStringList{"房租"};
        QTest::newRow("edit detail summary") << "edit_mingxi"
                                             << "bsSkinEdit2"
                                             << "gjj" << QStringList{"公积金"};
        QTest::newRow("no match: no popup") << "new_shouru"
                                            << "bsSkinEdit4"
                                            << "xyz" << QStringList();
    }
    void completionOffersMatchingItems()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, input);
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        Fixture f;
        // open() returns a QWidget, and every input named in the rows is a line edit.
        auto* edit = static_cast<QLineEdit*>(f.open(dialog, input));
        typeText(edit, typed);
        QCOMPARE(popupItems(edit), offered);
        QCOMPARE(edit->text(), typed); // never replaced while typing
    }

    // "g" offers three items. The first Down highlights row 0 and the second row 1, so Return
    // takes 工资.
    void downAndReturnPickWithoutSaving()
    {
        Fixture f;
        auto* edit = static_cast<QLineEdit*>(f.open(QStringLiteral("new_shouru"), QStringLiteral("bsSkinEdit4")));
        typeText(edit, QStringLiteral("g"));
        QCOMPARE(popupItems(edit).size(), 3);
        QWidget* popup = edit->completer()->popup();
        // The keys reach the popup, which has the keyboard while it is shown.
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
        QCOMPARE(edit->text(), QStringLiteral("工资"));
        QVERIFY(!popup->isVisible());
        // The dialog stays open, because Return on the popup only took the item.
        QWidget* d = f.s.f().newIncome;
        QVERIFY(d->isVisible()); // Return took the item; it did not save
        QCOMPARE(QuilletSession::sql(kMain, QStringLiteral("select count(*) from qx_ab")), QStringLiteral("0"));
        QVERIFY(f.s.log.shown.isEmpty());
        // Escape closes the popup first, the dialog only with the next Escape.
        typeOver(edit, QStringLiteral("gz"));
        QVERIFY(popup->isVisible());
        QTest::keyClick(popup, Qt::Key_Escape);
        QVERIFY(!popup->isVisible());
        QVERIFY(d->isVisible());
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(!d->isVisible());
    }

    // The counterparty whose initials are what was typed comes first, although another one that
    // merely contains them was used last; Down, Return files the record under it.
    void exactInitialsLeadTheOffer()
    {
        // No summaries and two counterparties, with 鼎盛科技有限公司 added last and so most recent. Typing
        // "sk" must still rank 散客 first.
        Fixture f({}, {"散客", "鼎盛科技有限公司"});
        auto* edit = static_cast<QLineEdit*>(f.open(QStringLiteral("new_shouru"), QStringLiteral("bsSkinEdit5")));
        QWidget* d = edit->window();
        typeText(edit, QStringLiteral("sk"));
        QCOMPARE(popupItems(edit), (QStringList{"散客", "鼎盛科技有限公司"}));
        QWidget* popup = edit->completer()->popup();
        // One Down highlights row 0, so Return takes 散客.
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
        QCOMPARE(edit->text(), QStringLiteral("散客"));
        typeOver(child<QLineEdit>(d, QStringLiteral("bsSkinEdit4")), QStringLiteral("货款"));
        typeOver(child<QWidget>(d, QStringLiteral("bsSkinEdit1")), QStringLiteral("100"));
        // bsSkinButton1 saves. The dialog closes only on a save that succeeded.
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("bsSkinButton1")), Qt::LeftButton);
        QVERIFY(!d->isVisible());
        QVERIFY(f.s.log.shown.isEmpty());
        // Column b4 of the saved record holds the counterparty.
        QCOMPARE(QuilletSession::sql(kMain, QStringLiteral("select b4 from qx_ab")), QStringLiteral("散客"));
    }

    void inputMethodCommitCompletes()
    {
        Fixture f;
        auto* edit = static_cast<QLineEdit*>(f.open(QStringLiteral("new_zhichu"), QStringLiteral("bsSkinEdit4")));
        // A committed 工 matches both items containing it, listed by recency: 工资 before 加工费.
        commitText(QStringLiteral("工"));
        QCOMPARE(edit->text(), QStringLiteral("工"));
        QCOMPARE(popupItems(edit), (QStringList{"工资", "加工费"}));
        // A second commit while the popup is open narrows it as typing does.
        commitText(QStringLiteral("资"));
        QCOMPARE(edit->text(), QStringLiteral("工资"));
        QCOMPARE(popupItems(edit), (QStringList{"工资"}));
    }

    void savedTextsAreOfferedAtOnce()
    {
        Fixture f;
        // The lists were read before the saves, so what is offered next must follow them.
        auto* before = static_cast<QLineEdit*>(f.open(QStringLiteral("new_zhichu"), QStringLiteral("bsSkinEdit4")));
        typeText(before, QStringLiteral("f"));
        QCOMPARE(popupItems(before), (QStringList{"房租", "加工费"})); // fz begins with f
        // The first Escape closes only the popup and the second closes the dialog, as
        // downAndReturnPickWithoutSaving checks.
        QTest::keyClick(before->completer()->popup(), Qt::Key_Escape);
        QTest::keyClick(before, Qt::Key_Escape);
        QVERIFY(!f.s.f().newExpense->isVisible());
        // Saves one income with the given summary and counterparty and an amount of 100. The
        // dialog must close, showing the save went through.
        auto save = [&](const QString& summary, const QString& counterparty) {
            QWidget* input = f.open(QStringLiteral("new_shouru"), QStringLiteral("bsSkinEdit4"));
            QWidget* d = input->window();
            typeOver(input, summary);
            typeOver(child<QLineEdit>(d, QStringLiteral("bsSkinEdit5")), counterparty);
            typeOver(child<QWidget>(d, QStringLiteral("bsSkinEdit1")), QStringLiteral("100"));
            QTest::mouseClick(child<QPushButton>(d, QStringLiteral("bsSkinButton1")), Qt::LeftButton);
            QVERIFY(!d->isVisible());
        };
        save(QStringLiteral("差旅报销"), QStringLiteral("王五商行"));
        save(QStringLiteral("房租"), QStringLiteral("张三")); // used again: first from now on
        QVERIFY(f.s.log.shown.isEmpty());
        // Expected offers after the two saves. For "s" on counterparties, 张三 was used last, 王五商行
        // before it, and 李四公司 only in the fixture, which gives that order.
        const struct {
            const char* dialog;
            const char* input;
            const char* typed;
            QStringList offered;
        } cases[] = {
            {"new_zhichu", "bsSkinEdit4", "clbx", {"差旅报销"}},
            {"new_zhichu", "bsSkinEdit4", "f", {"房租", "加工费"}},
            {"new_zhichu", "bsSkinEdit5", "s", {"张三", "王五商行", "李四公司"}},
            {"new_mingxi", "bsSkinEdit2", "bx", {"差旅报销"}},
        };
        for (const auto& c : cases) {
            auto* edit = static_cast<QLineEdit*>(f.open(QLatin1String(c.dialog), QLatin1String(c.input)));
            typeText(edit, QString::fromUtf8(c.typed));
            QCOMPARE(popupItems(edit), c.offered);
            QTest::keyClick(edit->completer()->popup(), Qt::Key_Escape);
            // The window is hidden directly so the next open() prepares it afresh.
            edit->window()->hide();
        }
    }

    void quickSearchBoxesComplete()
    {
        Fixture f;
        f.s.showMain();
        QApplication::setActiveWindow(f.s.f().main);
        // The third navigation item brings up the ledger.
        child<QToolButton>(f.s.f().main, QStringLiteral("bsSkinButtonsBar1Sections0Items2"))->click();
        LedgerFrame* ledger = f.ledger();
        // Ctrl+F in the ledger's grid opens the search panel with its combo boxes.
        QTest::keyClick(ledger->findChild<QWidget*>(QStringLiteral("bsSkinDBGrid1")), Qt::Key_F, Qt::ControlModifier);
        auto* summary = child<QComboBox>(ledger, QStringLiteral("cbZhaiyao"));
        summary->setFocus();
        // The combos complete through their line edits just as the dialogs do: "jgf" gives only
        // 加工费.
        typeText(summary->lineEdit(), QStringLiteral("jgf"));
        QCOMPARE(popupItems(summary->lineEdit()), (QStringList{"加工费"}));
        QTest::keyClick(summary->lineEdit()->completer()->popup(), Qt::Key_Down);
        QTest::keyClick(summary->lineEdit()->completer()->popup(), Qt::Key_Return);
        QCOMPARE(summary->currentText(), QStringLiteral("加工费"));
        auto* counterparty = child<QComboBox>(ledger, QStringLiteral("cbDanwei"));
        counterparty->setFocus();
        typeText(counterparty->lineEdit(), QStringLiteral("zs"));
        QCOMPARE(popupItems(counterparty->lineEdit()), (QStringList{"张三"}));
    }

    void typedDates_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("typed");
        // Every dialog gets seven rows. The start date is 2013-07-26, so "+" expects 2013-07-27
        // and "-" expects 2013-07-25. A refused date keeps the start date and expects its message.
        // The month-day row uses the year in force when the test runs.
        QTest::addColumn<QDate>("date"); // what is recorded afterwards
        QTest::addColumn<QString>("message");
        const QDate start(2013, 7, 26);
        const int year = QDate::currentDate().year();
        const QString noDay = QStringLiteral("没有“2026-02-30”这一天，请重新输入日期。");
        const QString partial =
            QStringLiteral("无法识别日期“2026-12”，请按 2026-12-12、20261212 或 12-12（今年）的格式输入。");
        for (const char* dialog : {"new_shouru", "edit_shouru", "new_mingxi", "edit_mingxi"}) {
            // addRow names a row "dialog: what", fills the first column, and returns the row for
            // the remaining columns.
            auto row = [&](const char* what) -> QTestData& {
                return QTest::addRow("%s: %s", dialog, what) << QString::fromLatin1(dialog);
            };
            row("year-month-day") << "2026-12-12" << QDate(2026, 12, 12) << QString();
            row("eight digits") << "20261212" << QDate(2026, 12, 12) << QString();
            row("month-day is this year") << "12-12" << QDate(year, 12, 12) << QString();
            row("a day that does not exist") << "2026-02-30" << start << noDay;
            row("partial") << "2026-12" << start << partial;
            row("plus: a day forward") << "+" << start.addDays(1) << QString();
            row("minus: a day back") << "-" << start.addDays(-1) << QString();
        }
    }
    void typedDates()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QFETCH(QString, message);
        Fixture f;
        auto* input = static_cast<QLineEdit*>(f.open(dialog, QStringLiteral("bsSkinDateEdit1")));
        // A DatePicker takes its date through setDate, while a plain line edit takes text. Either
        // way the recorded date has to read 2013-07-26 before typing.
        if (auto* picker = qobject_cast<DatePicker*>(input))
            picker->setDate(QDate(2013, 7, 26));
        else
            input->setText(QStringLiteral("2013-07-26"));
        QCOMPARE(recordedDate(f.s, dialog), QStringLiteral("2013-07-26"));
        typeOver(input, typed);
        QTest::keyClick(input, Qt::Key_Tab); // leaving the input takes the date
        QVERIFY(!input->hasFocus());
        QCOMPARE(recordedDate(f.s, dialog), date.toString(QStringLiteral("yyyy-MM-dd")));
        if (message.isEmpty()) {
            QVERIFY(f.s.log.shown.isEmpty());
        } else {
            // The message may come after the focus change, so the log is polled. A refused date
            // puts back the last good one: slashes in a DatePicker, dashes in a line edit.
            QTRY_COMPARE(f.s.log.texts(), QStringList{message});
            // The input went back to its last good date.
            QCOMPARE(input->text(),
                     qobject_cast<DatePicker*>(input) ? QStringLiteral("2013/07/26") : QStringLiteral("2013-07-26"));
        }
    }

    void returnTakesATypedDateOrStaysForABadOne()
    {
        Fixture f;
        NewEntryDialog* d = f.s.f().newIncome;
        auto* input = static_cast<QLineEdit*>(f.open(QStringLiteral("new_shouru"), QStringLiteral("bsSkinEdit4")));
        typeText(input, QStringLiteral("工资"));
        typeOver(child<QLineEdit>(d, QStringLiteral("bsSkinEdit5")), QStringLiteral("张三"));
        typeOver(child<AmountInput>(d, QStringLiteral("bsSkinEdit1")), QStringLiteral("10"));
        child<DatePicker>(d, QStringLiteral("bsSkinDateEdit1"))->setFocus();
        // Eight digits that name no day. The message repeats the text exactly as it was typed.
        typeOver(child<DatePicker>(d, QStringLiteral("bsSkinDateEdit1")), QStringLiteral("20260230"));
        QTest::keyClick(child<DatePicker>(d, QStringLiteral("bsSkinDateEdit1")), Qt::Key_Return);
        QTRY_COMPARE(f.s.log.texts(), QStringList{"没有“20260230”这一天，请重新输入日期。"});
        QVERIFY(d->isVisible()); // nothing saved with a date that was refused
        QCOMPARE(QuilletSession::sql(kMain, QStringLiteral("select count(*) from qx_ab")), QStringLiteral("0"));
        // The calendar is still there.
        QTest::keyClick(child<DatePicker>(d, QStringLiteral("bsSkinDateEdit1")), Qt::Key_F4);
        QTRY_VERIFY(child<DatePicker>(d, QStringLiteral("bsSkinDateEdit1"))->calendarWidget()->isVisible());
        child<DatePicker>(d, QStringLiteral("bsSkinDateEdit1"))->calendarWidget()->hide();
        // A month and day without leading zeros are accepted, and stored in b2 as 2026-03-08.
        typeOver(child<DatePicker>(d, QStringLiteral("bsSkinDateEdit1")), QStringLiteral("2026-3-8"));
        QTest::keyClick(child<DatePicker>(d, QStringLiteral("bsSkinDateEdit1")),
                        Qt::Key_Return); // a good date: Return saves, as on any input
        QVERIFY(!d->isVisible());
        QCOMPARE(QuilletSession::sql(kMain, QStringLiteral("select b2 from qx_ab")), QStringLiteral("2026-03-08"));
    }

    void keysDoWhatTheClickDoes_data()
    {
        // outcome picks how the effect is read: "opens" plus a modal window title, "asks" plus a
        // question's text, "shows N records", "search panel", or "frame" plus the visible frame's
        // name.
        QTest::addColumn<QString>("button"); // object name in the ledger, or in the navigation bar
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("新收入") << "bsSkinSpeedButton2" << QKeySequence(Qt::CTRL | Qt::Key_I) << "opens 新增收入";
        QTest::newRow("新支出") << "bsSkinSpeedButton3" << QKeySequence(Qt::CTRL | Qt::Key_O) << "opens 新增支出";
        QTest::newRow("明 细") << "bsSkinSpeedButton12" << QKeySequence(Qt::CTRL | Qt::Key_D)
                               << "opens 编号1的收入记录明细";
        QTest::newRow("修改选中 by F2") << "bsSkinSpeedButton5" << QKeySequence(Qt::Key_F2) << "opens 修改选中的收入";
        QTest::newRow("修改选中 by Return")
            << "bsSkinSpeedButton5" << QKeySequence(Qt::Key_Return) << "opens 修改选中的收入";
        QTest::newRow("删除选中") << "bsSkinSpeedButton6" << QKeySequence(Qt::Key_Delete)
                                  << "asks 您确定要删除此记录吗?此操作不可恢复";
        QTest::newRow("新账本") << "bsSkinSpeedButton1" << QKeySequence(Qt::CTRL | Qt::Key_B) << "opens 新建账本";
        QTest::newRow("刷新") << "bsSkinSpeedButton4" << QKeySequence(Qt::Key_F5) << "shows 2 records";
        QTest::newRow("速 查") << "bsSkinSpeedButton7" << QKeySequence(Qt::CTRL | Qt::Key_F) << "search panel";
        QTest::newRow("navigation: 收入汇总")
            << "bsSkinButtonsBar1Sections0Items0" << QKeySequence(Qt::CTRL | Qt::Key_2) << "frame Fr_shouru1";
        QTest::newRow("navigation: 汇总统计")
            << "bsSkinButtonsBar1Sections0Items4" << QKeySequence(Qt::CTRL | Qt::Key_4) << "opens 汇总统计";
        QTest::newRow("navigation: 往来对账")
            << "bsSkinButtonsBar1Sections0Items5" << QKeySequence(Qt::CTRL | Qt::Key_5) << "frame Fr_wanglai1";
        QTest::newRow("navigation: 收支报表")
            << "bsSkinButtonsBar1Sections0Items6" << QKeySequence(Qt::CTRL | Qt::Key_6) << "frame Fr_shouzhi1";
    }
    void keysDoWhatTheClickDoes()
    {
        QFETCH(QString, button);
        QFETCH(QKeySequence, key);
        QFETCH(QString, outcome);
        // Each row runs twice, first by click and then by key, each time with a fresh Fixture, so
        // the first run's effects do not reach the second.
        for (const bool byKey : {false, true}) {
            Fixture f;
            // Questions are answered "no", so a delete is never confirmed.
            f.s.log.answerQuestions(false);
            addRecord(QStringLiteral("1"), QStringLiteral("收入"), QStringLiteral("2013-07-26"), QStringLiteral("工资"),
                      QStringLiteral("张三"), {"100", "100", "0"});
            f.s.showMain();
            MainWindow* main = f.s.f().main;
            QApplication::setActiveWindow(main);
            child<QToolButton>(main, QStringLiteral("bsSkinButtonsBar1Sections0Items2"))->click();
            // A record the ledger does not show yet: 刷新 brings it.
            addRecord(QStringLiteral("1"), QStringLiteral("支出"), QStringLiteral("2013-07-27"), QStringLiteral("房租"),
                      QStringLiteral("李四"), {"50", "50", "0"});
            auto* grid = child<QAbstractItemView>(f.ledger(), QStringLiteral("bsSkinDBGrid1"));
            grid->setFocus();
            // Making the first row current gives edit, delete and detail a record to act on. The
            // grid also holds the focus the keys are sent to.
            grid->setCurrentIndex(grid->model()->index(0, 0));
            QString seen;
            if (outcome.startsWith(QLatin1String("opens "))) {
                // Records the modal window's title and closes it so the case can go on.
                whenModal([&seen](QWidget* modal) {
                    seen = QStringLiteral("opens ") + modal->windowTitle();
                    modal->close();
                });
            }
            // The status bar has buttons of the same object names as the ledger's toolbar.
            auto* target = child<QToolButton>(
                button.startsWith(QLatin1String("bsSkinButtonsBar1")) ? static_cast<QWidget*>(main) : f.ledger(),
                button);
            QVERIFY2(target->toolTip().contains(key.toString(QKeySequence::PortableText)),
                     qPrintable(target->toolTip()));
            if (byKey)
                QTest::keySequence(QApplication::focusWidget(), key);
            else
                QTest::mouseClick(target, Qt::LeftButton);
            if (outcome.startsWith(QLatin1String("asks "))) {
                // Only the first record was loaded when the ledger was shown, so one unconfirmed
                // delete leaves one row.
                seen = QStringLiteral("asks ") + f.s.log.texts(messages::Kind::Question).value(0);
                QCOMPARE(grid->model()->rowCount(), 1); // not confirmed: nothing deleted
            } else if (outcome.startsWith(QLatin1String("shows "))) {
                // The second record was added after the ledger loaded, so refreshing shows 2
                // records.
                seen = QStringLiteral("shows %1 records").arg(grid->model()->rowCount());
            } else if (outcome == QLatin1String("search panel")) {
                QVERIFY(child<QWidget>(f.ledger(), QStringLiteral("sucha"))->isVisible());
                seen = outcome;
                if (byKey) // the key also puts the keyboard into the first box
                    QCOMPARE(QApplication::focusWidget(), child<QWidget>(f.ledger(), QStringLiteral("cbLeibie")));
            } else if (outcome.startsWith(QLatin1String("frame "))) {
                // When several Fr_ frames are visible, the last one found wins.
                for (QWidget* frame : main->findChildren<QFrame*>()) {
                    if (frame->objectName().startsWith(QLatin1String("Fr_")) && frame->isVisible())
                        seen = QStringLiteral("frame ") + frame->objectName();
                }
            }
            // Polled, because a modal window may be reported through whenModal after the click
            // returns.
            QTRY_COMPARE(seen, outcome);
        }
    }

    void escapeClosesDialogsWithoutWriting_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("input");
        QTest::newRow("new income") << "new_shouru"
                                    << "bsSkinEdit4";
        QTest::newRow("edit income, in an amount") << "edit_shouru"
                                                   << "bsSkinEdit1";
        QTest::newRow("new detail, in the date") << "new_mingxi"
                                                 << "bsSkinDateEdit1";
        QTest::newRow("edit detail") << "edit_mingxi"
                                     << "bsSkinEdit2";
    }
    void escapeClosesDialogsWithoutWriting()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, input);
        Fixture f;
        QWidget* w = f.open(dialog, input);
        // Line edits were emptied by open(), so their text is typed. Other inputs are typed over.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            typeText(e, QStringLiteral("20"));
        else
            typeOver(w, QStringLiteral("20"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!w->window()->isVisible());
        QCOMPARE(QuilletSession::sql(kMain, QStringLiteral("select count(*) from qx_ab")), QStringLiteral("0"));
        // Escape must also leave qx_ua, on its own connection, untouched.
        QCOMPARE(QuilletSession::sql(SqliteStore::conn_qx_u, QStringLiteral("select count(*) from qx_ua")),
                 QStringLiteral("0"));
        QVERIFY(f.s.log.shown.isEmpty());
    }

    // A date being typed that is no day is not checked when the person closes the dialog: it
    // closes at once, and no message about it comes up over the ledger afterwards.
    void closingDropsABadTypedDateWithoutAWord_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("how");
        // Two dialogs times three ways of closing gives six rows.
        for (const char* dialog : {"new_shouru", "edit_shouru"})
            for (const char* how : {"Esc", "取消 clicked", "title bar close"})
                QTest::addRow("%s: %s", dialog, how) << QString::fromLatin1(dialog) << QString::fromUtf8(how);
    }
    void closingDropsABadTypedDateWithoutAWord()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, how);
        Fixture f;
        auto* input = static_cast<QLineEdit*>(f.open(dialog, QStringLiteral("bsSkinDateEdit1")));
        typeOver(input, QStringLiteral("2026-02-30"));
        QWidget* d = input->window();
        if (how == QLatin1String("Esc"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (how.startsWith(QStringLiteral("取消")))
            QTest::mouseClick(child<QAbstractButton>(d, QStringLiteral("bsSkinButton2")), Qt::LeftButton);
        else
            d->close();
        QVERIFY(!d->isVisible());
        // Posted events are flushed first, so any message that closing might post would be logged
        // before the check.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // On failure the messages that did come up are printed.
        QVERIFY2(f.s.log.shown.isEmpty(), qPrintable(f.s.log.texts().join(QLatin1Char('\n'))));
        QCOMPARE(QuilletSession::sql(kMain, QStringLiteral("select count(*) from qx_ab")), QStringLiteral("0"));
    }

    // Save clicked with the mouse while a date that is no day is typed: the date is refused with
    // its message and nothing is saved, neither with that date nor with the one shown before.
    void saveRefusesABadTypedDate_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("new income") << "new_shouru";
        QTest::newRow("edit income") << "edit_shouru";
    }
    void saveRefusesABadTypedDate()
    {
        QFETCH(QString, dialog);
        Fixture f;
        // The first record added gets id "1", which is the record edit_shouru is prepared with.
        const QString bid = addRecord(QStringLiteral("1"), QStringLiteral("收入"), QStringLiteral("2013-07-26"),
                                      QStringLiteral("工资"), QStringLiteral("张三"), {"100", "100", "0"});
        QCOMPARE(bid, QStringLiteral("1"));
        auto* summary = static_cast<QLineEdit*>(f.open(dialog, QStringLiteral("bsSkinEdit4")));
        QWidget* d = summary->window();
        typeText(summary, QStringLiteral("房租"));
        typeOver(child<QLineEdit>(d, QStringLiteral("bsSkinEdit5")), QStringLiteral("李四"));
        typeOver(child<QWidget>(d, QStringLiteral("bsSkinEdit1")), QStringLiteral("10"));
        auto* date = child<QLineEdit>(d, QStringLiteral("bsSkinDateEdit1"));
        date->setFocus();
        typeOver(date, QStringLiteral("2026-02-30"));
        // A snapshot of every record's date and summary. It must come out the same whether the
        // dialog would have added a record or changed one.
        const QString before = QuilletSession::sql(kMain, QStringLiteral("select group_concat(b2 || b3) from qx_ab"));
        QTest::mouseClick(child<QAbstractButton>(d, QStringLiteral("bsSkinButton1")), Qt::LeftButton);
        QTRY_COMPARE(f.s.log.texts(), QStringList{"没有“2026-02-30”这一天，请重新输入日期。"});
        QVERIFY(d->isVisible());
        QCOMPARE(QuilletSession::sql(kMain, QStringLiteral("select group_concat(b2 || b3) from qx_ab")), before);
        // A good date typed over it saves with that date.
        typeOver(date, QStringLiteral("2026-03-08"));
        QTest::mouseClick(child<QAbstractButton>(d, QStringLiteral("bsSkinButton1")), Qt::LeftButton);
        QVERIFY(!d->isVisible());
        QCOMPARE(QuilletSession::sql(kMain, QStringLiteral("select b2 from qx_ab where b3 = '房租'")),
                 QStringLiteral("2026-03-08"));
    }

    void fullWidthAmountsAreStoredAsAscii_data()
    {
        QTest::addColumn<QString>("typed");
        // byInputMethod sends the whole text as one input-method commit instead of typing it key
        // by key. shown is the ASCII text expected both in the input and in column b5.
        QTest::addColumn<bool>("byInputMethod");
        QTest::addColumn<QString>("shown");
        QTest::newRow("full-width digits and point, typed") << "１２３．４５" << false << "123.45";
        QTest::newRow("full-width minus, committed") << "－５" << true << "-5";
        QTest::newRow("ideographic full stop as point") << "８。５" << false << "8.5";
        QTest::newRow("committed at once") << "１２３．４５" << true << "123.45";
    }
    void fullWidthAmountsAreStoredAsAscii()
    {
        QFETCH(QString, typed);
        QFETCH(bool, byInputMethod);
        QFETCH(QString, shown);
        Fixture f;
        auto* total = static_cast<AmountInput*>(f.open(QStringLiteral("new_shouru"), QStringLiteral("bsSkinEdit1")));
        // Everything is selected, so the typed or committed text replaces what the input held.
        total->selectAll();
        if (byInputMethod)
            commitText(typed);
        else
            typeText(total, typed);
        QCOMPARE(total->amountText(), shown);
        NewEntryDialog* d = f.s.f().newIncome;
        typeOver(child<QLineEdit>(d, QStringLiteral("bsSkinEdit4")), QStringLiteral("工资"));
        typeOver(child<QLineEdit>(d, QStringLiteral("bsSkinEdit5")), QStringLiteral("张三"));
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("bsSkinButton1")), Qt::LeftButton);
        QCOMPARE(QuilletSession::sql(kMain, QStringLiteral("select b5 from qx_ab")), shown);
    }

    void refusedKeyGivesAHint_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("hint");
        // The first three rows break the number format. The last row starts at the
        // fifteen-character limit, so a sixteenth character is refused with its own hint.
        QTest::newRow("a letter") << "12"
                                  << "a"
                                  << "金额只能输入数字、一个小数点和开头的负号";
        QTest::newRow("a second point") << "1.5"
                                        << "."
                                        << "金额只能输入数字、一个小数点和开头的负号";
        QTest::newRow("a full-width letter") << "1"
                                             << "ａ"
                                             << "金额只能输入数字、一个小数点和开头的负号";
        QTest::newRow("past fifteen characters") << "123456789012345"
                                                 << "6"
                                                 << "金额最多15个字符";
    }
    void refusedKeyGivesAHint()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, hint);
        Fixture f;
        auto* total = static_cast<AmountInput*>(f.open(QStringLiteral("new_shouru"), QStringLiteral("bsSkinEdit1")));
        typeOver(total, before);
        // Any earlier tooltip is hidden first, so the text compared below must come from the
        // refused key.
        QToolTip::hideText();
        typeText(total, typed);
        // The refused key leaves the amount exactly as it was before.
        QCOMPARE(total->amountText(), before);
        QTRY_COMPARE(QToolTip::text(), hint);
    }
};

QUILLET_TEST_MAIN(TestInput)
#include "tst_input.moc"
