/*
 * Drives the income and expense entry dialogs the way a user would, by typing, pasting, clicking
 * and pressing keys, through a QuilletSession. After each step it checks the amounts shown, the
 * message log and the rows written through the two SQLite connections. Each test builds a fresh
 * Ledger, which opens and reloads the current book before any dialog is touched. Helpers in the
 * anonymous namespace read rows straight from SQLite, find the three amount inputs by their
 * numbered object names and replay steps written as "index=text". Each data-driven slot has a
 * _data slot of the same name that adds the rows, and main runs every slot inside a
 * QuilletApplication.
 */
#include "quilletsession.h"

#include "quillet/books/ledgerframe.h"
#include "quillet/common/application.h"
#include "quillet/core/sqlite.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/core/standingquery.h"
#include "quillet/entries/editexpensedialog.h"
#include "quillet/entries/editincomedialog.h"
#include "quillet/entries/newexpensedialog.h"
#include "quillet/entries/newincomedialog.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/widgets/amountinput.h"
#include "quillet/widgets/datepicker.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using messages::Kind;

namespace {

// Connection names passed to QSqlDatabase::database and QuilletSession::sql. The tests read
// records (qx_ab) through kMain and the pick-list tables a1 and a2 through kPick.
const QString kMain = SqliteStore::conn_qx_m;
const QString kPick = SqliteStore::conn_qx_f;

// All columns of the first row, NULL as a null QString.
QStringList firstRow(const QString& connection, const QString& statement, const QVariantList& params = {})
{
    // database is called with open set to false, so it looks up the existing named connection
    // without opening it, and the statement is prepared on that connection's raw SQLite handle.
    sqlite::Statement st(sqlite::handleOf(QSqlDatabase::database(connection, false)), statement);
    // SQLite numbers its parameters from 1, so params[0] binds the first "?".
    // editSaveTouchesOnlyItsOwnColumns passes a single bid this way.
    for (int i = 0; i < params.size(); ++i)
        st.bind(i + 1, params[i]);
    QStringList out;
    // Only one step is taken. A query with no rows returns an empty list, and rows after the first
    // are ignored, so callers that compare whole rows rely on the table holding one record or on a
    // where clause.
    if (st.step()) {
        for (int i = 0; i < st.columnCount(); ++i)
            out << st.text(i);
    }
    return out;
}

int count(const QString& connection, const QString& table)
{
    // The table name is spliced into the text rather than bound, because SQLite cannot bind
    // identifiers. Callers pass only fixed table names.
    return QuilletSession::sql(connection, QStringLiteral("select count(*) from %1").arg(table)).toInt();
}

QStringList column(const QString& connection, const QString& statement)
{
    sqlite::Statement st(sqlite::handleOf(QSqlDatabase::database(connection, false)), statement);
    QStringList out;
    // Steps through every row and keeps only column 0, in the order SQLite returns it. No order by
    // is given, so callers compare either a single value or a list of equal values, such as {"2",
    // "2"}.
    while (st.step())
        out << st.text(0);
    return out;
}

// A session whose ledger holds the current book, as after the main window's first show.
struct Ledger {
    // Built before the constructor body runs, so the current book is opened on a session that
    // already exists.
    QuilletSession s;
    Ledger()
    {
        // openCurrentBook comes before reloadLedger.
        // saveFilesIntoTheCurrentBookAndRefreshesEverything repeats the same pair after making
        // another book current.
        s.f().main->ledgerFrame()->openCurrentBook();
        s.f().main->ledgerFrame()->reloadLedger();
    }
    // Maps a name from the data tables to one of the four dialogs. Any name other than the first
    // three, including a misspelt one, falls through to the edit-expense dialog.
    EntryDialog* dialog(const QString& name) const
    {
        const ProgramWindows& f = s.f();
        if (name == QLatin1String("new_shouru"))
            return f.newIncome;
        if (name == QLatin1String("new_zhichu"))
            return f.newExpense;
        if (name == QLatin1String("edit_shouru"))
            return f.editIncome;
        return f.editExpense;
    }
    // Shows a new-record dialog as the ledger's buttons do, without a modal loop.
    NewEntryDialog* openNew(const QString& name) const
    {
        // The static_cast holds only for the two new-record names. Callers pass only "new_shouru"
        // or "new_zhichu" here.
        auto* d = static_cast<NewEntryDialog*>(dialog(name));
        // The dialog gets the ledger's current book id before it is shown, and the saved record
        // carries that id in b14. theLedgersButtonOpensAResetDialogForTheCurrentBook checks that
        // the ledger's own buttons replace whatever id an earlier prepareFor left.
        d->prepareFor(s.f().main->ledgerFrame()->currentBookId());
        d->show();
        return d;
    }
};

AmountInput* amount(QWidget* dialog, int i)
{
    // The amount inputs are bsSkinEdit1 to bsSkinEdit3. Their labels in layoutFollowsTheForm make
    // them the total, the settled amount and the outstanding amount, in that order.
    return child<AmountInput>(dialog, QStringLiteral("bsSkinEdit%1").arg(i));
}

QStringList amounts(QWidget* dialog)
{
    // Returned in input order, so every expected list in the data tables reads total, settled,
    // outstanding.
    return {amount(dialog, 1)->amountText(), amount(dialog, 2)->amountText(), amount(dialog, 3)->amountText()};
}

// Steps written as "1=100" (type 100 into bsSkinEdit1), "2=" (empty bsSkinEdit2).
void typeAmounts(QWidget* dialog, const QStringList& steps)
{
    for (const QString& step : steps) {
        // section splits at the first '=': "2=60" gives input 2 and the text "60", and "3=" gives
        // an empty text, which empties input 3. The text is everything after the first '='.
        const int i = step.section(QLatin1Char('='), 0, 0).toInt();
        typeOver(amount(dialog, i), step.section(QLatin1Char('='), 1));
    }
}

void fillTexts(QWidget* dialog, const QString& summary, const QString& counterparty)
{
    // bsSkinEdit4 carries the summary and bsSkinEdit5 the counterparty, matching the captions that
    // layoutFollowsTheForm checks.
    typeOver(child<QLineEdit>(dialog, QStringLiteral("bsSkinEdit4")), summary);
    typeOver(child<QLineEdit>(dialog, QStringLiteral("bsSkinEdit5")), counterparty);
}

void clickSave(QWidget* dialog)
{
    // bsSkinButton1 is the save button, labelled "保  存", which layoutFollowsTheForm also checks is
    // the default button.
    QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("bsSkinButton1")), Qt::LeftButton);
}

// Eleven columns in a fixed order. row[0] is b1, row[1] b2, row[2] b3 (summary), row[3] b4
// (counterparty), rows 4 to 6 are b5 to b7 (income amounts), rows 7 to 9 are b8 to b10 (expense
// amounts) and row[10] is b14 (book). The tests index rows by these positions.
const QString kRecordColumns = QStringLiteral("select b1,b2,b3,b4,b5,b6,b7,b8,b9,b10,b14 from qx_ab");

} // namespace

// Each private slot is one test case. A slot ending in _data supplies the rows for the slot with
// the same name, and QTest runs that slot once per row.
class TestEntries : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row names a dialog, the typing steps and the three texts the amount inputs must then
    // show.
    void amountsAreCoupled_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        const QString n = QStringLiteral("new_shouru");
        // A typed total is copied into settled in two-decimal form, and outstanding becomes total
        // minus settled: 100 gives 100.00 and 0.00.
        QTest::newRow("a new total is fully settled")
            << n << QStringList{"1=100"} << QStringList{"100", "100.00", "0.00"};
        // 100 − 60 = 40.00. Settled keeps the typed text "60", while the computed outstanding is
        // shown with two decimals.
        QTest::newRow("settled recomputes outstanding")
            << n << QStringList{"1=100", "2=60"} << QStringList{"100", "60", "40.00"};
        // In a new dialog, retyping the total overwrites settled again (120.00) even though
        // settled had been typed.
        QTest::newRow("a changed total overwrites settled")
            << n << QStringList{"1=100", "2=60", "1=120"} << QStringList{"120", "120.00", "0.00"};
        // Settled above the total is accepted: 100 − 120 shows -20.00 and no message is logged.
        QTest::newRow("settled above total")
            << n << QStringList{"1=100", "2=120"} << QStringList{"100", "120", "-20.00"};
        // The expected 0.20 needs exact decimal arithmetic. In binary doubles, 0.3 − 0.1 comes out
        // as 0.19999999999999998.
        QTest::newRow("exact decimals") << n << QStringList{"1=0.3", "2=0.1"} << QStringList{"0.3", "0.1", "0.20"};
        QTest::newRow("fifteen digits stay exact") << n << QStringList{"1=999999999999.99", "2=0.01"}
                                                   << QStringList{"999999999999.99", "0.01", "999999999999.98"};
        // 999999999999999 − 0.01 = 999999999999998.99, seventeen significant digits, more than a
        // double keeps exactly.
        QTest::newRow("beyond what a double holds") << n << QStringList{"1=999999999999999", "2=0.01"}
                                                    << QStringList{"999999999999999", "0.01", "999999999999998.99"};
        // Settled and outstanding always add up to the total exactly, whatever its decimals.
        QTest::newRow("a total of three decimals is settled exactly")
            << n << QStringList{"1=100.555"} << QStringList{"100.555", "100.555", "0.00"};
        // 100 − 60.125 = 39.875. The result keeps its three decimals instead of being rounded to
        // two, while whole results such as 40 are padded to 40.00.
        QTest::newRow("settled of three decimals")
            << n << QStringList{"1=100", "2=60.125"} << QStringList{"100", "60.125", "39.875"};
        // 1 − 0.00001 = 0.99999, so the result is not cut to any fixed number of decimals.
        QTest::newRow("more decimals than four")
            << n << QStringList{"1=1", "2=0.00001"} << QStringList{"1", "0.00001", "0.99999"};
        // Emptying outstanding shows "0" rather than "0.00" and leaves total and settled as they
        // were.
        QTest::newRow("emptied outstanding becomes 0")
            << n << QStringList{"1=100", "3="} << QStringList{"100", "100.00", "0"};
        // A typed outstanding stays as typed (7, not 40.00), and nothing is recomputed from it.
        QTest::newRow("outstanding typed freely")
            << n << QStringList{"1=100", "2=60", "3=7"} << QStringList{"100", "60", "7"};
        // 80 − 30.5 = 49.50 in the expense dialog.
        QTest::newRow("expense twin") << "new_zhichu" << QStringList{"1=80", "2=30.5"}
                                      << QStringList{"80", "30.5", "49.50"};
        QTest::newRow("edit income") << "edit_shouru" << QStringList{"1=100", "2=60"}
                                     << QStringList{"100", "60", "40.00"};
        QTest::newRow("edit expense") << "edit_zhichu" << QStringList{"1=0.3", "2=0.1"}
                                      << QStringList{"0.3", "0.1", "0.20"};
        // A stored record's settled money stays when its total changes; the open amount follows.
        QTest::newRow("edit: a new total keeps settled")
            << "edit_shouru" << QStringList{"1=100", "2=60", "1=120"} << QStringList{"120", "60", "60.00"};
        // 50 − 60 = -10.00. The edit dialog keeps settled at 60 even when the new total falls
        // below it.
        QTest::newRow("edit: a total below settled shows a negative open amount")
            << "edit_zhichu" << QStringList{"1=100", "2=60", "1=50"} << QStringList{"50", "60", "-10.00"};
    }
    void amountsAreCoupled()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        Ledger l;
        EntryDialog* d = l.dialog(dialog);
        // The dialog is shown without prepareFor, so the coupling is checked on the dialog as it
        // stands.
        d->show();
        typeAmounts(d, steps);
        QCOMPARE(amounts(d), expected);
        // A logged message here would mean one of the typed amounts was refused.
        QVERIFY(l.s.log.shown.isEmpty());
    }

    void conversionFailureIsReportedOnceAndTheDialogGoesOn()
    {
        Ledger l;
        NewEntryDialog* d = l.openNew(QStringLiteral("new_shouru"));
        typeAmounts(d, {"1=100", "2=60"});
        typeAmounts(d, {"1="}); // nothing to copy from an empty total
        // Emptying the total leaves settled and outstanding at their last values instead of
        // recomputing them.
        QCOMPARE(amounts(d), (QStringList{"", "60", "40.00"}));
        QVERIFY(l.s.log.shown.isEmpty());
        QTest::keyClick(amount(d, 2), Qt::Key_5); // 605 against an empty total
        // Settled 605 against an empty total cannot be converted. Exactly one error is logged and
        // shown, the input keeps 605 and outstanding keeps its old 40.00.
        QCOMPARE(l.s.log.texts(Kind::Error).size(), 1);
        QCOMPARE(l.s.log.shown.size(), 1);
        QCOMPARE(amounts(d), (QStringList{"", "605", "40.00"}));
        // The error does not close the dialog.
        QVERIFY(d->isVisible());
        // A total typed afterwards recovers the inputs: settled is overwritten with 50.00,
        // outstanding becomes 0.00, and no second message appears.
        typeAmounts(d, {"1=50"});
        QCOMPARE(amounts(d), (QStringList{"50", "50.00", "0.00"}));
        QCOMPARE(l.s.log.shown.size(), 1);
    }

    void saveStoresTheTextsAsShown_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("stored"); // b1, then b5..b10
        // With nothing typed, income writes 0.00 into its three amount columns and leaves the
        // expense columns null. The expense rows mirror this.
        QTest::newRow("all zero") << "new_shouru" << QStringList{}
                                  << QStringList{"收入", "0.00", "0.00", "0.00", {}, {}, {}};
        // The total is stored as typed ("100") while settled is stored in its computed form
        // ("100.00"), so the stored texts match what the inputs showed.
        QTest::newRow("total as typed") << "new_shouru" << QStringList{"1=100"}
                                        << QStringList{"收入", "100", "100.00", "0.00", {}, {}, {}};
        // The emptied outstanding is stored as "0", the same text the input shows.
        QTest::newRow("emptied outstanding")
            << "new_shouru" << QStringList{"1=100", "3="} << QStringList{"收入", "100", "100.00", "0", {}, {}, {}};
        QTest::newRow("negative outstanding")
            << "new_shouru" << QStringList{"1=100", "2=120"} << QStringList{"收入", "100", "120", "-20.00", {}, {}, {}};
        QTest::newRow("expense all zero")
            << "new_zhichu" << QStringList{} << QStringList{"支出", {}, {}, {}, "0.00", "0.00", "0.00"};
        QTest::newRow("expense as typed") << "new_zhichu" << QStringList{"1=250.5", "2=0.5"}
                                          << QStringList{"支出", {}, {}, {}, "250.5", "0.5", "250.00"};
    }
    void saveStoresTheTextsAsShown()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, stored);
        Ledger l;
        NewEntryDialog* d = l.openNew(dialog);
        fillTexts(d, QStringLiteral("房租"), QStringLiteral("张三"));
        typeAmounts(d, steps);
        clickSave(d);
        QVERIFY(l.s.log.shown.isEmpty());
        // Exactly one record must exist, so firstRow reads the one just saved.
        QCOMPARE(count(kMain, QStringLiteral("qx_ab")), 1);
        const QStringList row = firstRow(kMain, kRecordColumns);
        // Picks b1 and b5 to b10 out of the eleven kRecordColumns positions so they line up with
        // the stored column.
        QCOMPARE((QStringList{row[0], row[4], row[5], row[6], row[7], row[8], row[9]}), stored);
        QCOMPARE(row[2], QStringLiteral("房租"));
        QCOMPARE(row[3], QStringLiteral("张三"));
        // b14 holds the book id that openNew passed, here book 1, the current book of a fresh
        // Ledger.
        QCOMPARE(row[10], QStringLiteral("1"));
        // A successful save hides the dialog.
        QVERIFY(!d->isVisible());
    }

    void aHalfTypedAmountIsNotSaved_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("message");
        // Texts that typing accepts as the start of a number but that are not an amount. Saving
        // reports the quoted text as not a valid amount.
        QTest::newRow("a lone minus as total") << "new_shouru" << QStringList{"1=-"} << "\"-\" 不是有效的金额";
        QTest::newRow("a lone point as settled") << "new_zhichu" << QStringList{"1=5", "2=."} << "\".\" 不是有效的金额";
        QTest::newRow("minus point as outstanding")
            << "edit_shouru" << QStringList{"1=5", "2=5", "3=-."} << "\"-.\" 不是有效的金额";
        // An emptied settled input gets its own message, worded as received or paid amount
        // depending on the dialog.
        QTest::newRow("an emptied received amount") << "new_shouru" << QStringList{"1=5", "2="} << "已收金额不能为空";
        QTest::newRow("an emptied paid amount") << "edit_zhichu" << QStringList{"1=5", "2="} << "已付金额不能为空";
    }
    void aHalfTypedAmountIsNotSaved()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, steps);
        QFETCH(QString, message);
        Ledger l;
        EntryDialog* d = l.dialog(dialog);
        d->show();
        fillTexts(d, QStringLiteral("房租"), QStringLiteral("张三"));
        typeAmounts(d, steps);
        // Clearing the log drops anything the typing steps reported, so the checks below see only
        // the save's message.
        l.s.log.clear();
        const QStringList shown = amounts(d);
        clickSave(d);
        QCOMPARE(l.s.log.texts(Kind::Error), QStringList{message});
        QCOMPARE(l.s.log.shown.size(), 1);
        QVERIFY(d->isVisible());
        // A refused save changes none of the amount texts.
        QCOMPARE(amounts(d), shown);
        // After a refused save, neither the record table nor the summary pick list has a row.
        QCOMPARE(count(kMain, QStringLiteral("qx_ab")), 0);
        QCOMPARE(count(kPick, QStringLiteral("a1")), 0);
    }

    // A paste into an amount obeys the typing rules: nothing that typing could not enter gets
    // in, and what is saved is what the input shows.
    void pasteObeysTheTypingRules_data()
    {
        QTest::addColumn<QString>("typed");  // typed into the total first
        QTest::addColumn<QString>("pasted"); // then pasted at the end, by Ctrl+V
        QTest::addColumn<QString>("total");  // what it then shows and saves
        // Fifteen characters are taken whole. The seventeen-, thirty- and thirty-eight-character
        // pastes are dropped whole, leaving the total empty rather than cut to fifteen.
        QTest::newRow("fifteen characters") << ""
                                            << "123456789012.45"
                                            << "123456789012.45";
        QTest::newRow("seventeen characters") << ""
                                              << "12345678901234567"
                                              << "";
        QTest::newRow("thirty characters") << ""
                                           << "123456789012345678901234567890"
                                           << "";
        QTest::newRow("thirty-eight characters") << ""
                                                 << "12345678901234567890123456789012345678"
                                                 << "";
        // 10 typed + 6 pasted = 16 characters, one too many, so the paste is dropped and
        // 1234567890 stays. With 5 pasted, the result is exactly 15 characters and is taken.
        QTest::newRow("growing past fifteen") << "1234567890"
                                              << "123456"
                                              << "1234567890";
        QTest::newRow("up to fifteen") << "1234567890"
                                       << "12345"
                                       << "123456789012345";
        // A paste containing any character that typing refuses is dropped entirely, not filtered,
        // so 12 stays instead of becoming 123.
        QTest::newRow("a letter") << "12"
                                  << "3a"
                                  << "12";
        // Appending ".5" to "1.5" would give two points, so the paste is dropped.
        QTest::newRow("a second point") << "1.5"
                                        << ".5"
                                        << "1.5";
    }
    void pasteObeysTheTypingRules()
    {
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, total);
        Ledger l;
        NewEntryDialog* d = l.openNew(QStringLiteral("new_shouru"));
        // The dialog is activated and the input focused so the key clicks reach the input as a
        // user's would.
        QApplication::setActiveWindow(d);
        fillTexts(d, QStringLiteral("房租"), QStringLiteral("张三"));
        AmountInput* input = amount(d, 1);
        input->setFocus();
        typeOver(input, typed);
        // End moves the cursor past the typed text, so the paste appends to it.
        QTest::keyClick(input, Qt::Key_End);
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(input->amountText(), total);
        // A dropped paste must stay silent, and with an empty total there is nothing to save.
        if (total.isEmpty()) {
            QVERIFY(l.s.log.shown.isEmpty());
            return;
        }
        const QString settled = amount(d, 2)->amountText();
        // Settled follows the pasted total, but its text may differ in decimals, so the two are
        // compared as Money values rather than as text.
        QCOMPARE(Money::parse(settled)->compare(*Money::parse(total)), 0);
        clickSave(d);
        QVERIFY(l.s.log.shown.isEmpty());
        // The saved b5 to b7 equal the shown total and settled, with 0.00 outstanding.
        QCOMPARE(firstRow(kMain, QStringLiteral("select b5, b6, b7 from qx_ab")),
                 (QStringList{total, settled, "0.00"}));
    }

    void enterSavesFromAnyInput_data()
    {
        QTest::addColumn<QString>("input");
        // One text input and one amount input. Return in either must save.
        QTest::newRow("summary") << "bsSkinEdit5";
        QTest::newRow("amount") << "bsSkinEdit2";
    }
    void enterSavesFromAnyInput()
    {
        QFETCH(QString, input);
        Ledger l;
        NewEntryDialog* d = l.openNew(QStringLiteral("new_shouru"));
        QApplication::setActiveWindow(d);
        fillTexts(d, QStringLiteral("房租"), QStringLiteral("张三"));
        typeAmounts(d, {"1=100"});
        QWidget* w = child<QWidget>(d, input);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
        // The check polls for up to five seconds so the save may finish after the key event has
        // been delivered.
        QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 5000);
        QCOMPARE(count(kMain, QStringLiteral("qx_ab")), 1);
    }

    void requiredInputsAreCheckedInOrder_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("counterparty");
        QTest::addColumn<QString>("total");
        // Each row leaves at least one required input empty: summary, counterparty or total, the
        // three inputs marked by a red "*" label.
        QTest::newRow("no summary") << "new_shouru"
                                    << ""
                                    << "张三"
                                    << "5";
        QTest::newRow("no counterparty") << "new_zhichu"
                                         << "房租"
                                         << ""
                                         << "5";
        QTest::newRow("no total") << "new_shouru"
                                  << "房租"
                                  << "张三"
                                  << "";
        QTest::newRow("nothing at all") << "new_zhichu"
                                        << ""
                                        << ""
                                        << "";
        QTest::newRow("edit without total") << "edit_shouru"
                                            << "房租"
                                            << "张三"
                                            << "";
        QTest::newRow("edit without summary") << "edit_zhichu"
                                              << ""
                                              << "张三"
                                              << "5";
    }
    void requiredInputsAreCheckedInOrder()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, summary);
        QFETCH(QString, counterparty);
        QFETCH(QString, total);
        Ledger l;
        // A record exists beforehand so the test can confirm that a refused save leaves it
        // unchanged. before holds its row.
        const QString bid = addRecord(QStringLiteral("1"), QStringLiteral("收入"), QStringLiteral("2013-01-01"),
                                      QStringLiteral("旧"), QStringLiteral("旧"), {"1", "1", "0"});
        const QStringList before = firstRow(kMain, kRecordColumns);
        EntryDialog* d = l.dialog(dialog);
        // Only edit dialogs are filled with the stored record. New dialogs are shown as they are.
        if (auto* e = qobject_cast<EditEntryDialog*>(d))
            e->prepareFor(shownRecord(bid, QStringLiteral("旧"), QStringLiteral("旧"), QStringLiteral("2013-01-01"),
                                      "1", "1", "0"));
        d->show();
        fillTexts(d, summary, counterparty);
        // With an empty total this step is "1=", which empties the total input.
        typeAmounts(d, {QStringLiteral("1=") + total});
        const QStringList shown = amounts(d);
        clickSave(d);
        // Whatever is missing, a single information message is shown, not an error.
        QCOMPARE(l.s.log.texts(), QStringList{QStringLiteral("红色*号项必须填写")});
        QCOMPARE(l.s.log.shown.first().kind, Kind::Information);
        // A second click shows the message again, so a repeated refusal is reported each time.
        clickSave(d);
        QCOMPARE(l.s.log.shown.size(), 2); // once per click
        QVERIFY(d->isVisible());
        QCOMPARE(amounts(d), shown);
        QCOMPARE(child<QLineEdit>(d, QStringLiteral("bsSkinEdit4"))->text(), summary);
        // The existing record is unchanged and neither pick list gains an entry.
        QCOMPARE(count(kMain, QStringLiteral("qx_ab")), 1);
        QCOMPARE(firstRow(kMain, kRecordColumns), before);
        QCOMPARE(count(kPick, QStringLiteral("a1")) + count(kPick, QStringLiteral("a2")), 0);
    }

    void saveFilesIntoTheCurrentBookAndRefreshesEverything()
    {
        Ledger l;
        // Book 2 becomes current; book 1 keeps a record that must not count.
        addRecord(QStringLiteral("1"), QStringLiteral("收入"), QStringLiteral("2013-01-01"), QStringLiteral("x"),
                  QStringLiteral("y"), {"1000", "1000", "0.00"});
        // Sets a6 to '0' on every row of qx_aa before book 2 is added with current "1". The check
        // below expects book 2 to be the current book.
        QuilletSession::sql(kMain, QStringLiteral("update qx_aa set a6 = '0'"));
        addBook({.name = "第二本", .created = "2013-01-01 10:00", .remark = "", .current = "1"});
        LedgerFrame* ledger = l.s.f().main->ledgerFrame();
        // The current book changed in the database, so the ledger is reopened, reloaded and its
        // totals refreshed before any dialog opens.
        ledger->openCurrentBook();
        ledger->reloadLedger();
        ledger->refreshTotals();
        QCOMPARE(ledger->currentBookId(), QStringLiteral("2"));
        SqliteStore* data = l.s.data();

        // Two saves, of 100 and 50.5, each with 20 settled. That gives income 150.5, received 40
        // and receivable 80 + 30.5 = 110.5.
        for (const QString& total : {QStringLiteral("100"), QStringLiteral("50.5")}) {
            NewEntryDialog* d = l.openNew(QStringLiteral("new_shouru"));
            fillTexts(d, QStringLiteral("货款"), QStringLiteral("李四公司"));
            typeAmounts(d, {QStringLiteral("1=") + total, QStringLiteral("2=20")});
            clickSave(d);
            QVERIFY(!d->isVisible());
        }
        QVERIFY(l.s.log.shown.isEmpty());
        // Both new records carry b14 = 2, the current book.
        QCOMPARE(column(kMain, QStringLiteral("select b14 from qx_ab where b3 = '货款'")), (QStringList{"2", "2"}));
        // The ledger shows the newest record on top, the totals count book 2 only, exactly.
        QCOMPARE(data->ledger()->rowCount(), 2);
        // Row 0 of the ledger is the record with the largest bid, the one saved last.
        QCOMPARE(data->ledger()->idAt(0), QuilletSession::sql(kMain, QStringLiteral("select max(bid) from qx_ab")));
        // The book total comes to 150.5 exactly, and the label formats it as ¥150.50.
        QCOMPARE(data->bookTotals(QStringLiteral("2")).incomeTotal, QStringLiteral("150.5"));
        QCOMPARE(child<QLabel>(ledger, "lblShouru")->text(), QStringLiteral("¥150.50"));
        QCOMPARE(child<QLabel>(ledger, "lblYishou")->text(), QStringLiteral("¥40.00"));
        QCOMPARE(child<QLabel>(ledger, "lblYingshou")->text(), QStringLiteral("¥110.50"));
        // Book 2 has no expense, so the expense label stays empty rather than showing ¥0.00.
        QCOMPARE(child<QLabel>(ledger, "lblZhichu")->text(), QString());
        // Both texts went into the pick lists once, on top of the reopened lists.
        QCOMPARE(column(kPick, QStringLiteral("select z1 from a1")), (QStringList{"货款"}));
        QCOMPARE(column(kPick, QStringLiteral("select z1 from a2")), (QStringList{"李四公司"}));
        // Two saves with the same summary leave one pick-list row, not two.
        QCOMPARE(data->pickItems(PickList::Summaries)->rowCount(), 1);
        QCOMPARE(data->pickItems(PickList::Counterparties)->textAt(0), QStringLiteral("李四公司"));
    }

    void theLedgersButtonOpensAResetDialogForTheCurrentBook_data()
    {
        QTest::addColumn<bool>("income");
        QTest::newRow("新收入") << true;
        QTest::newRow("新支出") << false;
    }
    void theLedgersButtonOpensAResetDialogForTheCurrentBook()
    {
        QFETCH(bool, income);
        Ledger l;
        // The dialog object the ledger's button is expected to open modally.
        NewEntryDialog* d = income ? static_cast<NewEntryDialog*>(l.s.f().newIncome) : l.s.f().newExpense;
        d->prepareFor(QStringLiteral("99")); // whatever an earlier caller left
        QStringList seen;
        // The callback records which widget was opened, its summary and its amounts, then fills
        // and saves it. The checks after openNewIncome or openNewExpense rely on the callback
        // having run by then.
        whenModal([&](QWidget* modal) {
            seen << (modal == d ? QStringLiteral("dialog") : modal->objectName())
                 << child<QLineEdit>(modal, QStringLiteral("bsSkinEdit4"))->text() << amounts(modal).join(',');
            fillTexts(modal, QStringLiteral("利息"), QStringLiteral("银行"));
            typeAmounts(modal, {"1=12.5"});
            clickSave(modal);
        });
        LedgerFrame* ledger = l.s.f().main->ledgerFrame();
        if (income)
            ledger->openNewIncome();
        else
            ledger->openNewExpense();
        // The modal widget is the same dialog object, opened with an empty summary and all three
        // amounts reset to 0.00.
        QCOMPARE(seen, (QStringList{"dialog", "", "0.00,0.00,0.00"}));
        QVERIFY(!d->isVisible());
        // b14 is 1, the current book, not the 99 left by the earlier prepareFor.
        QCOMPARE(QuilletSession::sql(kMain, QStringLiteral("select b14 from qx_ab")), QStringLiteral("1"));
        QCOMPARE(l.s.data()->ledger()->recordAt(0).summary, QStringLiteral("利息"));
        // The ledger total of the matching kind shows the saved 12.5 as ¥12.50.
        QCOMPARE(child<QLabel>(ledger, income ? "lblShouru" : "lblZhichu")->text(), QStringLiteral("¥12.50"));
    }

    void editSaveFilesEachTextOnce()
    {
        Ledger l;
        const QString bid = addRecord(QStringLiteral("1"), QStringLiteral("支出"), QStringLiteral("2013-02-03"),
                                      QStringLiteral("水费"), QStringLiteral("自来水厂"), {"30", "30", "0"});
        // Saves the same unchanged record twice through the edit-expense dialog.
        for (int i = 0; i < 2; ++i) {
            EditExpenseDialog* d = l.s.f().editExpense;
            d->prepareFor(shownRecord(bid, QStringLiteral("水费"), QStringLiteral("自来水厂"),
                                      QStringLiteral("2013-02-03"), "30", "30", "0"));
            d->show();
            clickSave(d);
            QVERIFY(!d->isVisible());
        }
        // Each text lands in its pick list only once despite the two saves.
        QCOMPARE(column(kPick, QStringLiteral("select z1 from a1")), (QStringList{"水费"}));
        QCOMPARE(column(kPick, QStringLiteral("select z1 from a2")), (QStringList{"自来水厂"}));
        QCOMPARE(l.s.data()->pickItems(PickList::Summaries)->rowCount(), 1);
        QCOMPARE(child<QLabel>(l.s.f().main->ledgerFrame(), "lblZhichu")->text(), QStringLiteral("¥30.00"));
        // mid(7, 3) is b8 to b10. An unchanged save keeps the stored texts 30, 30 and 0, so "0" is
        // not rewritten as 0.00.
        QCOMPARE(firstRow(kMain, kRecordColumns).mid(7, 3), (QStringList{"30", "30", "0"}));
    }

    void cancelWritesNothingAndTheNextShowingIsReset_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("income") << "new_shouru";
        QTest::newRow("expense") << "new_zhichu";
    }
    void cancelWritesNothingAndTheNextShowingIsReset()
    {
        QFETCH(QString, dialog);
        Ledger l;
        NewEntryDialog* d = l.openNew(dialog);
        fillTexts(d, QStringLiteral("房租"), QStringLiteral("张三"));
        typeAmounts(d, {"1=100", "2=60"});
        child<DatePicker>(d, QStringLiteral("bsSkinDateEdit1"))->setDate(QDate(2013, 7, 26));
        // bsSkinButton2 is the cancel button.
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("bsSkinButton2")), Qt::LeftButton);
        QVERIFY(!d->isVisible());
        QCOMPARE(count(kMain, QStringLiteral("qx_ab")), 0);
        QCOMPARE(count(kPick, QStringLiteral("a1")) + count(kPick, QStringLiteral("a2")), 0);
        QCOMPARE(child<QLineEdit>(d, QStringLiteral("bsSkinEdit4"))->text(),
                 QStringLiteral("房租")); // kept until shown

        // Showing the dialog through openNew resets texts, amounts and date. Cancelling alone does
        // not, as the check above shows.
        l.openNew(dialog);
        QCOMPARE(child<QLineEdit>(d, QStringLiteral("bsSkinEdit4"))->text(), QString());
        QCOMPARE(child<QLineEdit>(d, QStringLiteral("bsSkinEdit5"))->text(), QString());
        QCOMPARE(amounts(d), (QStringList{"0.00", "0.00", "0.00"}));
        QCOMPARE(child<DatePicker>(d, QStringLiteral("bsSkinDateEdit1"))->date(), QDate::currentDate());
        // recordDate returns the picker's date as yyyy-MM-dd.
        QCOMPARE(d->recordDate(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        QVERIFY(l.s.log.shown.isEmpty());
    }

    void recordDateIsYearMonthDay_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QDate>("picked");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("firstDay");
        // July 6 is stored as 2013-07-06, with month and day zero-padded. The income picker's week
        // starts on Monday and the expense picker's on Sunday.
        QTest::newRow("income, padded") << "new_shouru" << QDate(2013, 7, 6) << "2013-07-06" << int(Qt::Monday);
        QTest::newRow("expense") << "new_zhichu" << QDate(2014, 12, 31) << "2014-12-31" << int(Qt::Sunday);
        // An invalid QDate marks the row in which the date is left alone. Its stored text is
        // filled in at run time with today's date.
        QTest::newRow("untouched is today") << "new_shouru" << QDate() << "" << int(Qt::Monday);
    }
    void recordDateIsYearMonthDay()
    {
        QFETCH(QString, dialog);
        QFETCH(QDate, picked);
        QFETCH(QString, stored);
        QFETCH(int, firstDay);
        Ledger l;
        NewEntryDialog* d = l.openNew(dialog);
        DatePicker* picker = child<DatePicker>(d, QStringLiteral("bsSkinDateEdit1"));
        QCOMPARE(int(picker->calendarWidget()->firstDayOfWeek()), firstDay);
        // The picker shows yyyy/MM/dd, but recordDate returns yyyy-MM-dd.
        QCOMPARE(picker->displayFormat(), QStringLiteral("yyyy/MM/dd"));
        if (picked.isValid()) {
            // Chosen in the drop-down calendar.
            QTest::keyClick(picker, Qt::Key_F4); // from the keyboard
            // The picker's drop-down calendar, which F4 must make visible.
            QCalendarWidget* calendar = picker->calendarWidget();
            QTRY_VERIFY_WITH_TIMEOUT(calendar->isVisible(), 5000);
            calendar->setSelectedDate(picked);
            // setSelectedDate does not emit clicked, so the signal is emitted by hand, as a mouse
            // click on the day would.
            Q_EMIT calendar->clicked(picked);
            QCOMPARE(picker->date(), picked);
        } else {
            stored = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        }
        QCOMPARE(d->recordDate(), stored);
        // A text that is no date is refused when it is taken, and the date stays.
        QTest::keyClicks(picker, QStringLiteral("2099"));
        QTest::keyClick(picker, Qt::Key_Up);
        QTest::keyClick(picker, Qt::Key_Return);
        QCOMPARE(d->recordDate(), stored);
        // Exactly one message is shown for the refused text. QTRY waits in case it appears after
        // the key event.
        QTRY_COMPARE(l.s.log.shown.size(), 1);
        QVERIFY(d->isVisible());
        fillTexts(d, QStringLiteral("a"), QStringLiteral("b"));
        clickSave(d);
        // The saved b2 is still the earlier date, not anything derived from 2099.
        QCOMPARE(QuilletSession::sql(kMain, QStringLiteral("select b2 from qx_ab")), stored);
    }

    void editFillShowsTheRecordsOwnTexts_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("totalOf80"); // after the total is changed to 80
        // Each row gives the record's own amount texts and the texts expected after the total is
        // changed to 80.
        QTest::newRow("income 100/60/40")
            << "edit_shouru" << QStringList{"100", "60", "40"} << QStringList{"80", "60", "20.00"};
        // Stored texts such as 100.00 are shown exactly as stored.
        QTest::newRow("expense as formatted")
            << "edit_zhichu" << QStringList{"100.00", "0.00", "100.00"} << QStringList{"80", "0.00", "80.00"};
        // Outstanding shows 99 even though 10 − 3 = 7, so filling does not recompute. Only
        // changing the total does, giving 80 − 3 = 77.00.
        QTest::newRow("outstanding not the difference")
            << "edit_shouru" << QStringList{"10", "3", "99"} << QStringList{"80", "3", "77.00"};
    }
    void editFillShowsTheRecordsOwnTexts()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, totalOf80);
        Ledger l;
        auto* d = static_cast<EditEntryDialog*>(l.dialog(dialog));
        // The date text "2013/7/26" is not zero-padded and must appear verbatim in the date input.
        d->prepareFor(shownRecord(QStringLiteral("7"), QStringLiteral("摘要"), QStringLiteral("单位"),
                                  QStringLiteral("2013/7/26"), texts[0], texts[1], texts[2]));
        d->show();
        QCOMPARE(d->recordId(), QStringLiteral("7"));
        QCOMPARE(amounts(d), texts);
        QCOMPARE(child<QLineEdit>(d, QStringLiteral("bsSkinEdit4"))->text(), QStringLiteral("摘要"));
        QCOMPARE(child<QLineEdit>(d, QStringLiteral("bsSkinEdit5"))->text(), QStringLiteral("单位"));
        // In edit dialogs bsSkinDateEdit1 is a QLineEdit, whereas new dialogs have a DatePicker
        // under the same name.
        QCOMPARE(child<QLineEdit>(d, QStringLiteral("bsSkinDateEdit1"))->text(), QStringLiteral("2013/7/26"));
        QVERIFY(!child<QLineEdit>(d, QStringLiteral("bsSkinDateEdit1"))->isReadOnly()); // typed, or picked
        // Changing the total during the edit keeps what was settled; the open amount follows.
        typeAmounts(d, {"1=80"});
        // In edit dialogs, settled stays at the record's value and outstanding is recomputed from
        // the new total.
        QCOMPARE(amounts(d), totalOf80);
        QVERIFY(l.s.log.shown.isEmpty());
    }

    void editSaveTouchesOnlyItsOwnColumns_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("category");
        QTest::newRow("income") << "edit_shouru"
                                << "收入";
        QTest::newRow("expense") << "edit_zhichu"
                                 << "支出";
    }
    void editSaveTouchesOnlyItsOwnColumns()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, category);
        Ledger l;
        // A record carrying amounts of both kinds and a foreign book, so any stray write shows.
        addRecord({.book = "9",
                   .category = category,
                   .date = "2013-01-01",
                   .summary = "s",
                   .counterparty = "c",
                   .incomeTotal = "1",
                   .received = "2",
                   .receivable = "3",
                   .expenseTotal = "4",
                   .paid = "5",
                   .payable = "6"});
        // A second record in book 1 must come out of the save exactly as it went in.
        const QString other = addRecord(QStringLiteral("1"), category, QStringLiteral("2013-01-01"),
                                        QStringLiteral("other"), QStringLiteral("other"), {"8", "8", "0"});
        // The test takes bid 1 to be the first record added above, the one carrying book 9.
        const QString bid = QStringLiteral("1");
        const QStringList otherBefore = firstRow(kMain, kRecordColumns + QStringLiteral(" where bid = ?"), {other});
        const bool income = category == QStringLiteral("收入");
        auto* d = static_cast<EditEntryDialog*>(l.dialog(dialog));
        d->prepareFor(shownRecord(bid, QStringLiteral("s"), QStringLiteral("c"), QStringLiteral("2013-01-01"),
                                  income ? "1" : "4", income ? "2" : "5", income ? "3" : "6"));
        d->show();
        fillTexts(d, QStringLiteral("新摘要"), QStringLiteral("新单位"));
        typeAmounts(d, {"1=500", "2=100"});
        clickSave(d);
        QVERIFY(l.s.log.shown.isEmpty());
        QVERIFY(!d->isVisible());
        const QStringList row = firstRow(kMain, kRecordColumns + QStringLiteral(" where bid = ?"), {bid});
        const QStringList mine{"500", "100", "400.00"};
        QCOMPARE(row[0], category);
        QCOMPARE(row[1], QStringLiteral("2013-01-01"));
        QCOMPARE(row[2], QStringLiteral("新摘要"));
        QCOMPARE(row[3], QStringLiteral("新单位"));
        // Income writes only b5 to b7 and expense only b8 to b10. The other kind keeps its 1/2/3
        // or 4/5/6.
        QCOMPARE(row.mid(4, 3), (income ? mine : QStringList{"1", "2", "3"}));
        QCOMPARE(row.mid(7, 3), (income ? QStringList{"4", "5", "6"} : mine));
        // The book column keeps 9, so an edit does not move a record into the current book.
        QCOMPARE(row[10], QStringLiteral("9"));
        QCOMPARE(firstRow(kMain, kRecordColumns + QStringLiteral(" where bid = ?"), {other}), otherBefore);
    }

    void calendarPicksTheDateText()
    {
        Ledger l;
        const QString bid = addRecord(QStringLiteral("1"), QStringLiteral("收入"), QStringLiteral("2013/1/2"),
                                      QStringLiteral("s"), QStringLiteral("c"), {"1", "1", "0"});
        EditIncomeDialog* d = l.s.f().editIncome;
        d->prepareFor(
            shownRecord(bid, QStringLiteral("s"), QStringLiteral("c"), QStringLiteral("2013/1/2"), "1", "1", "0"));
        d->show();
        QCalendarWidget* calendar = child<QCalendarWidget>(d, QStringLiteral("bsSkinMonthCalendar1"));
        QVERIFY(!calendar->isVisible());
        // The edit dialog's calendar starts its week on Sunday.
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Sunday);
        // bsSkinSpeedButton3 shows the hidden calendar.
        QTest::mouseClick(child<QToolButton>(d, QStringLiteral("bsSkinSpeedButton3")), Qt::LeftButton);
        QVERIFY(calendar->isVisible());
        QCOMPARE(calendar->selectedDate(), QDate(2013, 7, 16));
        QCOMPARE(calendar->monthShown(), 7);
        calendar->setCurrentPage(2014, 3);
        calendar->setSelectedDate(QDate(2014, 3, 5));
        // Emitting clicked acts as a click on the day: the calendar hides and the date text is
        // written.
        Q_EMIT calendar->clicked(QDate(2014, 3, 5));
        QVERIFY(!calendar->isVisible());
        // The picked day is written as yyyy-MM-dd, zero-padded, and that is what the save stores
        // in b2.
        QCOMPARE(child<QLineEdit>(d, QStringLiteral("bsSkinDateEdit1"))->text(), QStringLiteral("2014-03-05"));
        clickSave(d);
        QCOMPARE(QuilletSession::sql(kMain, QStringLiteral("select b2 from qx_ab where bid = ?"), {bid}),
                 QStringLiteral("2014-03-05"));

        // The next opening shows the picked day, whatever month was looked at meanwhile.
        d->prepareFor(
            shownRecord(bid, QStringLiteral("s"), QStringLiteral("c"), QStringLiteral("2014-03-05"), "1", "1", "0"));
        d->show();
        // The month paged to while the calendar is hidden is discarded on the next opening, which
        // returns to the selected 2014-03-05.
        calendar->setCurrentPage(2020, 1);
        QTest::mouseClick(child<QToolButton>(d, QStringLiteral("bsSkinSpeedButton3")), Qt::LeftButton);
        QCOMPARE(calendar->selectedDate(), QDate(2014, 3, 5));
        QCOMPARE(calendar->yearShown(), 2014);
        QCOMPARE(calendar->monthShown(), 3);
        // Each edit dialog has its own calendar.
        QCOMPARE(child<QCalendarWidget>(l.s.f().editExpense, QStringLiteral("bsSkinMonthCalendar1"))->selectedDate(),
                 QDate(2013, 7, 16));
    }

    // Every calendar's month bar reads year then month, as Chinese dates are written: 2026年12月.
    void calendarHeaderReadsYearThenMonth_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("new income: the drop-down") << "new_shouru";
        QTest::newRow("new expense: the drop-down") << "new_zhichu";
        QTest::newRow("edit income") << "edit_shouru";
        QTest::newRow("edit expense") << "edit_zhichu";
    }
    void calendarHeaderReadsYearThenMonth()
    {
        QFETCH(QString, dialog);
        Ledger l;
        EntryDialog* d = l.dialog(dialog);
        QCalendarWidget* calendar = nullptr;
        // New dialogs use the DatePicker's drop-down calendar. Edit dialogs use their separate
        // calendar widget, which F4 opens from the date input.
        if (dialog.startsWith(QLatin1String("new"))) {
            NewEntryDialog* n = l.openNew(dialog);
            child<DatePicker>(n, QStringLiteral("bsSkinDateEdit1"))->setDate(QDate(2026, 12, 12));
            calendar = child<DatePicker>(n, QStringLiteral("bsSkinDateEdit1"))->calendarWidget();
        } else {
            auto* e = static_cast<EditEntryDialog*>(d);
            e->prepareFor(shownRecord(QStringLiteral("1"), QStringLiteral("s"), QStringLiteral("c"),
                                      QStringLiteral("2026-12-12"), "1", "1", "0"));
            child<QCalendarWidget>(e, QStringLiteral("bsSkinMonthCalendar1"))->setSelectedDate(QDate(2026, 12, 12));
            e->show();
            calendar = child<QCalendarWidget>(e, QStringLiteral("bsSkinMonthCalendar1"));
        }
        // The dialog is made active so that focus can land on the date input, and QTRY_VERIFY
        // waits until it has.
        QApplication::setActiveWindow(d);
        auto* date = child<QLineEdit>(d, QStringLiteral("bsSkinDateEdit1"));
        date->setFocus();
        QTRY_VERIFY(date->hasFocus());
        QTest::keyClick(date, Qt::Key_F4);
        QTRY_VERIFY(calendar->isVisible());
        // What the bar shows, left to right.
        auto header = [calendar] {
            QList<QToolButton*> parts;
            for (QToolButton* b : calendar->findChildren<QToolButton*>()) {
                if (b->isVisible() && !b->text().isEmpty())
                    parts << b;
            }
            std::sort(parts.begin(), parts.end(), [](QToolButton* a, QToolButton* b) { return a->x() < b->x(); });
            QString text;
            for (QToolButton* b : parts)
                text += b->text();
            return text;
        };
        QTRY_COMPARE(header(), QStringLiteral("2026年12月"));
        // PageDown from December 2026 rolls over the year, to 2027年1月.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown); // the next month
        QTRY_COMPARE(header(), QStringLiteral("2027年1月"));
        // Two PageUps from January 2027 go back to November 2026.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
        QTRY_COMPARE(header(), QStringLiteral("2026年11月"));
        // Hides the calendar and rejects the dialog so no popup or dialog is left open.
        calendar->hide();
        d->reject();
    }

    void calendarStaysOrHidesBetweenShowings_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("openAgain");
        // After cancel and a new show, the income edit dialog's calendar is still visible while
        // the expense one's is hidden.
        QTest::newRow("income keeps it open") << "edit_shouru" << true;
        QTest::newRow("expense hides it") << "edit_zhichu" << false;
    }
    void calendarStaysOrHidesBetweenShowings()
    {
        QFETCH(QString, dialog);
        QFETCH(bool, openAgain);
        Ledger l;
        auto* d = static_cast<EditEntryDialog*>(l.dialog(dialog));
        // The dialog is shown without prepareFor, since only the calendar's visibility is checked.
        d->show();
        QTest::mouseClick(child<QToolButton>(d, QStringLiteral("bsSkinSpeedButton3")), Qt::LeftButton);
        QVERIFY(child<QCalendarWidget>(d, QStringLiteral("bsSkinMonthCalendar1"))->isVisible());
        QTest::mouseClick(child<QPushButton>(d, QStringLiteral("bsSkinButton2")), Qt::LeftButton);
        QVERIFY(!d->isVisible());
        d->show();
        QCOMPARE(child<QCalendarWidget>(d, QStringLiteral("bsSkinMonthCalendar1"))->isVisible(), openAgain);
    }

    void clicksOnTheBackgroundHideTheCalendar_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("hides");
        // Clicks on the dialog itself or on the group box close the calendar. Clicks on labels,
        // including one inside the group, or on an input leave it open.
        QTest::newRow("dialog background") << "" << true;
        QTest::newRow("group box") << "bsSkinGroupBox1" << true;
        QTest::newRow("a label") << "bsSkinStdLabel1" << false;
        QTest::newRow("a label in the group") << "bsSkinStdLabel10" << false;
        QTest::newRow("an input") << "bsSkinEdit4" << false;
    }
    void clicksOnTheBackgroundHideTheCalendar()
    {
        QFETCH(QString, target);
        QFETCH(bool, hides);
        Ledger l;
        EditIncomeDialog* d = l.s.f().editIncome;
        d->show();
        QTest::mouseClick(child<QToolButton>(d, QStringLiteral("bsSkinSpeedButton3")), Qt::LeftButton);
        QWidget* w = target.isEmpty() ? static_cast<QWidget*>(d) : child<QWidget>(d, target);
        // A point of the target not covered by any of its children (nor by the calendar).
        QPoint at(3, w->height() - 3);
        // For the dialog itself, a point 5 px in from the bottom-left corner is used instead.
        if (target.isEmpty())
            at = QPoint(5, d->height() - 5);
        // The click lands on the target widget itself, so only its own handling decides whether
        // the calendar hides.
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(child<QCalendarWidget>(d, QStringLiteral("bsSkinMonthCalendar1"))->isVisible(), !hides);
    }

    void databaseErrorKeepsTheDialogOpenAndWritesNothing_data()
    {
        QTest::addColumn<QString>("breakIt");
        QTest::addColumn<QString>("repair");
        QTest::addColumn<QString>("connection");
        // A trigger makes every insert into qx_ab abort with an error, and the repair drops the
        // trigger.
        QTest::newRow("record refused")
            << "create trigger no_write before insert on qx_ab begin select raise(abort, '磁盘已锁定'); end"
            << "drop trigger no_write" << kMain;
        // Dropping a1 makes the pick-list write fail, and the repair recreates the table empty.
        QTest::newRow("pick list missing")
            << "drop table a1"
            << "create table a1 (zid integer primary key autoincrement, z1 nvarchar(160))" << kPick;
    }
    void databaseErrorKeepsTheDialogOpenAndWritesNothing()
    {
        QFETCH(QString, breakIt);
        QFETCH(QString, repair);
        QFETCH(QString, connection);
        Ledger l;
        // The database is broken before the dialog opens, so the first save meets the failure.
        QuilletSession::sql(connection, breakIt);
        NewEntryDialog* d = l.openNew(QStringLiteral("new_shouru"));
        fillTexts(d, QStringLiteral("房租"), QStringLiteral("张三"));
        typeAmounts(d, {"1=100", "2=60"});
        clickSave(d);
        QCOMPARE(l.s.log.texts(Kind::Error).size(), 1);
        QCOMPARE(l.s.log.shown.size(), 1);
        QVERIFY(d->isVisible());
        // The failure keeps every input as typed, so the user can save again.
        QCOMPARE(amounts(d), (QStringList{"100", "60", "40.00"}));
        QCOMPARE(child<QLineEdit>(d, QStringLiteral("bsSkinEdit5"))->text(), QStringLiteral("张三"));
        // Nothing half-written: saving again after the repair files the record exactly once.
        QCOMPARE(count(kMain, QStringLiteral("qx_ab")), 0);
        // a2 stays empty in both rows, even when only a1 is missing or only the record insert
        // fails.
        QCOMPARE(count(kPick, QStringLiteral("a2")), 0);
        QuilletSession::sql(connection, repair);
        clickSave(d);
        // The count stays at 1: the second save adds no message.
        QCOMPARE(l.s.log.shown.size(), 1);
        QVERIFY(!d->isVisible());
        QCOMPARE(count(kMain, QStringLiteral("qx_ab")), 1);
        // After the repair, each table holds exactly one row: the record and both pick-list
        // entries.
        QCOMPARE(count(kPick, QStringLiteral("a1")), 1);
        QCOMPARE(count(kPick, QStringLiteral("a2")), 1);
    }

    void longChineseTextsComeBackUnchanged()
    {
        Ledger l;
        QString summary;
        // 160 distinct CJK characters, 7 code points apart starting at U+4E00, so any reordering
        // or truncation would show in the comparison.
        for (int i = 0; i < 160; ++i)
            summary += QChar(0x4E00 + i * 7);
        const QString counterparty = QString(160, QChar(0x9F98)); // 龘
        NewEntryDialog* d = l.openNew(QStringLiteral("new_zhichu"));
        fillTexts(d, summary, counterparty);
        typeText(child<QLineEdit>(d, QStringLiteral("bsSkinEdit4")), QStringLiteral("多")); // the 161st
        clickSave(d);
        // The saved summary is exactly the 160 characters; the 161st typed character is not kept.
        QCOMPARE(QuilletSession::sql(kMain, QStringLiteral("select b3 from qx_ab")), summary);
        QCOMPARE(QuilletSession::sql(kMain, QStringLiteral("select b4 from qx_ab")), counterparty);
        QCOMPARE(l.s.data()->pickItems(PickList::Summaries)->textAt(0), summary);

        EditExpenseDialog* e = l.s.f().editExpense;
        const QStringList row = firstRow(kMain, QStringLiteral("select bid,b3,b4,b2,b8,b9,b10 from qx_ab"));
        // Columns taken in the order shownRecord's arguments follow elsewhere in this file: id,
        // summary, counterparty, date, then the three expense amounts.
        e->prepareFor(shownRecord(row[0], row[1], row[2], row[3], row[4], row[5], row[6]));
        // Filling the edit dialog from the stored row gives back both 160-character texts
        // unchanged.
        QCOMPARE(child<QLineEdit>(e, QStringLiteral("bsSkinEdit4"))->text(), summary);
        QCOMPARE(child<QLineEdit>(e, QStringLiteral("bsSkinEdit5"))->text(), counterparty);
    }

    void layoutFollowsTheForm_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("focusChain");
        // The inputs in the form's order; the pick and calendar buttons open by key, not by Tab.
        const QStringList newChain{"bsSkinEdit4", "bsSkinEdit5", "bsSkinDateEdit1", "bsSkinEdit1",
                                   "bsSkinEdit2", "bsSkinEdit3", "bsSkinButton1",   "bsSkinButton2"};
        // In edit dialogs the date input comes last, after the buttons, whereas new dialogs place
        // it third.
        const QStringList editChain{"bsSkinEdit4", "bsSkinEdit5",   "bsSkinEdit1",   "bsSkinEdit2",
                                    "bsSkinEdit3", "bsSkinButton1", "bsSkinButton2", "bsSkinDateEdit1"};
        const QStringList income{"收入总额:", "已收金额:", "应收账款:"};
        const QStringList expense{"支出总额:", "已付金额:", "应付账款:"};
        // Client sizes differ by dialog: 472 or 474 wide, and 229 tall for the edit expense
        // dialog.
        QTest::newRow("new income") << "new_shouru"
                                    << "新增收入" << QSize(472, 228) << "请输入收入详情" << income << newChain;
        QTest::newRow("new expense") << "new_zhichu"
                                     << "新增支出" << QSize(474, 228) << "请输入支出详情" << expense << newChain;
        QTest::newRow("edit income") << "edit_shouru"
                                     << "修改选中的收入" << QSize(472, 228) << "请输入收入详情" << income << editChain;
        QTest::newRow("edit expense") << "edit_zhichu"
                                      << "修改选中的支出" << QSize(474, 229) << "请输入支出详情" << expense
                                      << editChain;
    }
    void layoutFollowsTheForm()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, title);
        QFETCH(QSize, client);
        QFETCH(QString, group);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, focusChain);
        Ledger l;
        EntryDialog* d = l.dialog(dialog);
        d->show();
        QCOMPARE(d->windowTitle(), title);
        QCOMPARE(d->size(), client);
        QCOMPARE(child<QGroupBox>(d, QStringLiteral("bsSkinGroupBox1"))->title(), group);
        // The save button is the default, which enterSavesFromAnyInput relies on.
        QVERIFY(child<QPushButton>(d, QStringLiteral("bsSkinButton1"))->isDefault());
        QCOMPARE(child<QPushButton>(d, QStringLiteral("bsSkinButton1"))->text(), QStringLiteral("保  存"));
        QCOMPARE(child<QPushButton>(d, QStringLiteral("bsSkinButton2"))->text(), QStringLiteral("取  消"));
        // Labels 4 to 6 are the red "*" marks beside the required inputs.
        for (const char* mark : {"bsSkinStdLabel4", "bsSkinStdLabel5", "bsSkinStdLabel6"})
            QCOMPARE(child<QLabel>(d, QString::fromLatin1(mark))->text(), QStringLiteral("*"));

        // Every input is named by its label, so a screen reader reads the caption.
        const QList<QPair<QString, QString>> named{{"bsSkinEdit4", "项目摘要:"},     {"bsSkinEdit5", "单位名称:"},
                                                   {"bsSkinDateEdit1", "登记日期:"}, {"bsSkinEdit1", labels[0]},
                                                   {"bsSkinEdit2", labels[1]},       {"bsSkinEdit3", labels[2]}};
        for (const auto& [name, caption] : named) {
            QWidget* input = child<QWidget>(d, name);
            // queryAccessibleInterface can return null, and the QVERIFY stops the test before
            // a->text would be called on it.
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(input);
            QVERIFY(a);
            QCOMPARE(a->text(QAccessible::Name), caption);
        }
        // The two speed buttons have no caption label, so each must carry its own accessible name.
        for (const char* button : {"bsSkinSpeedButton1", "bsSkinSpeedButton2"})
            QVERIFY(!child<QWidget>(d, QString::fromLatin1(button))->accessibleName().isEmpty());

        // Tab walks the controls in the form's order.
        QWidget* w = child<QWidget>(d, focusChain.first());
        // The walk starts at the first control of the chain and records one name per expected
        // control.
        QStringList walked;
        for (int i = 0; i < focusChain.size(); ++i) {
            walked << w->objectName();
            // Skips widgets that Tab would not stop on, hidden ones, and unnamed or "qt_" internal
            // children, so only the form's named controls are recorded.
            do {
                w = w->nextInFocusChain();
            } while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(d) || w->objectName().isEmpty() ||
                     w->objectName().startsWith(QLatin1String("qt_")));
        }
        QCOMPARE(walked, focusChain);
    }
};

int main(int argc, char** argv)
{
    // The application object must exist before any widget is built. QTest::qExec then runs every
    // slot of TestEntries with the command-line options.
    QuilletApplication app(argc, argv);
    TestEntries test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_entries.moc"
