// The receivables ledger and the period report as a user meets them: navigation items, switches,
// Return on a row, settling by keys, the chart and its table, printing.
#include "printedpdf.h"
#include "quilletsession.h"

#include "quillet/books/ledgerframe.h"
#include "quillet/core/money.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/entries/editincomedialog.h"
#include "quillet/ledgers/figuretable.h"
#include "quillet/ledgers/periodreportframe.h"
#include "quillet/ledgers/receivablesframe.h"
#include "quillet/ledgers/settledialog.h"
#include "quillet/printing/reportoutput.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/shell/navigationbar.h"
#include "quillet/shell/welcomeframe.h"
#include "quillet/widgets/amountinput.h"
#include "quillet/widgets/figuredelegate.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QValueAxis>

#include <cmath>

namespace {

// Category text of income records, passed as the category to add() and addRecord(). kExpense below
// is its counterpart. Across these tests the receivables come from income records and the payables
// from expense records.
const QString kIncome = QStringLiteral("收入");

// The texts the chart shows now (axis labels, title, legend), as drawn: a cut one ends in "…".
QStringList chartTexts(QChartView* view)
{
    QStringList out;
    // Every item of the scene is visited, hidden ones too. The visibility test below then keeps
    // only the labels the chart actually draws.
    for (QGraphicsItem* item : view->scene()->items()) {
        // Bars, lines and other graphics items fail this cast and give null, so only text items
        // are kept.
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        // Hidden and empty texts are dropped, so a label the chart has turned off does not count
        // as shown.
        if (text && text->isVisible() && !text->toPlainText().isEmpty())
            out << text->toPlainText();
    }
    return out;
}

// A "nice" step: 1, 2 or 5 times a power of ten.
bool isRoundStep(qreal step)
{
    // The power of ten at or below the step. For 5000, log10 is about 3.7, its floor is 3 and the
    // power is 1000. A zero or negative step gives NaN here, and the function returns false.
    const qreal power = std::pow(10.0, std::floor(std::log10(step)));
    // The step's mantissa, between 1 and 10. For 5000 it is 5, so the step is round. For 2500 it
    // is 2.5, so the step is not round.
    const qreal m = step / power;
    // The 1e-9 tolerance absorbs floating error from the division, for example when a tick span
    // does not divide exactly.
    return qAbs(m - 1) < 1e-9 || qAbs(m - 2) < 1e-9 || qAbs(m - 5) < 1e-9;
}
const QString kExpense = QStringLiteral("支出");

// Copies the two print layout files from the build directory into the session's temporary program
// folder. qFatal ends the whole run if either copy fails, since printing and export tests cannot
// work without them.
void installLayouts(const TempProgramFolder& folder)
{
    // QFile::copy creates no directories, so the print folder has to exist first.
    QDir().mkpath(folder.file(QStringLiteral("print")));
    for (const char* name : {"print/wl.json", "print/szbb.json"}) {
        const QString from = QDir(TempProgramFolder::buildDir()).filePath(QString::fromLatin1(name));
        // QFile::copy also returns false if the target file already exists, which would stop the
        // run here as well.
        if (!QFile::copy(from, folder.file(QString::fromLatin1(name))))
            qFatal("cannot install %s", name);
    }
}

// One quillet shown, book 1 current, with today fixed at 2024-06-30.
struct Ledgers {
    // The constructor body runs after both members below are built. The session therefore already
    // exists when the date hooks are set. Tests that need another date set the hooks again after
    // constructing Ledgers. This struct never restores them.
    Ledgers()
    {
        ReceivablesFrame::today = [] { return QDate(2024, 6, 30); };
        PeriodReportFrame::today = [] { return QDate(2024, 6, 30); };
    }
    // installLayouts is given to the session as it is built, so the layout files sit in its
    // folder.
    QuilletSession s{installLayouts};
    // s is declared before m, so it is fully constructed when m reads the main window from it.
    // Swapping the two declarations would read an unbuilt session.
    MainWindow* m = s.f().main;

    // QVERIFY inside this helper only returns from the helper. A failed activation is recorded,
    // but the calling test keeps running.
    void show()
    {
        s.showMain();
        QApplication::setActiveWindow(m);
        QVERIFY(QTest::qWaitForWindowActive(m));
    }
    // Adds a record with the fixed summary 货款 to book 1 unless another book is given, and returns
    // the new record's id. The tests compare that id against the open-records grid and use it in
    // "bid = ?" queries. The three amounts are given as total, part already received or paid, and
    // part still open, for example {3200, 1200, 2000}.
    static QString add(const QString& category, const QString& date, const QString& who, const QStringList& amounts,
                       const QString& book = QStringLiteral("1"))
    {
        return addRecord(book, category, date, QStringLiteral("货款"), who, amounts);
    }
    // Navigation button by position. The tests use 2 for 账 本, 5 for 往来对账 and 6 for 收支报表.
    QToolButton* item(int index) const
    {
        return child<QToolButton>(m->navigationBar(), QStringLiteral("bsSkinButtonsBar1Sections0Items%1").arg(index));
    }
    ReceivablesFrame* ledger() const { return m->receivablesFrame(); }
    PeriodReportFrame* report() const { return m->periodReportFrame(); }
    // The ledger's rows as shown: name and the chosen columns.
    QStringList rows(const QVector<int>& columns = {ReceivablesFrame::Receivable}) const
    {
        QStringList out;
        const FigureTable* t = ledger()->table();
        for (int r = 0; r < t->rowCount(); ++r) {
            QStringList cells{t->cell(r, ReceivablesFrame::Name)};
            for (int c : columns)
                cells << t->cell(r, c);
            // One line per row, for example "甲|20|1|20": the name, then the requested columns in
            // the order asked.
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Scans column 0 for the name. If the name appears twice, the last match ends up current. If
    // it is missing, the current row is left as it was. Focus then goes to the grid, so the keys
    // and shortcuts a test sends next land on the ledger.
    void select(const QString& name) const
    {
        QTableView* g = child<QTableView>(ledger(), "ledgerGrid");
        for (int r = 0; r < ledger()->table()->rowCount(); ++r)
            if (ledger()->table()->cell(r, 0) == name)
                g->setCurrentIndex(ledger()->table()->index(r, 0));
        g->setFocus();
    }
};

// The save dialog of 导 出 answered with this file; what it suggested is kept.
struct SaveAnswer {
    // The path the chooser hands back. Tests replace it between exports to write several files
    // with one answer object.
    QString file;
    // Only the file name the application proposed is kept, without its folder.
    QString suggested;
    explicit SaveAnswer(QString answer) : file(std::move(answer))
    {
        // The lambda captures this, so the object must outlive every export it answers. The
        // destructor removes the chooser again.
        report::setSaveChooser([this](QWidget*, const QString& s) {
            // section('/', -1) drops the folder part, so the comparison does not depend on where
            // the application would save.
            suggested = s.section(QLatin1Char('/'), -1);
            return file;
        });
    }
    // Restores an empty chooser, so no later export calls into a destroyed SaveAnswer.
    ~SaveAnswer() { report::setSaveChooser({}); }
};

// Each failure becomes a one-line list naming the reason, so a QCOMPARE against the expected lines
// prints why instead of crashing.
QStringList csvLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("no file")};
    const QByteArray bytes = f.readAll();
    // The file must start with the UTF-8 byte-order mark. The three bytes are cut off before
    // decoding.
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return {QStringLiteral("no byte-order mark")};
    // Lines are split on CRLF. The file ends with a line break, so the last element is empty,
    // which is why the expected lists end with QString().
    return QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
}

// Return on the frame's 导 出, as a keyboard user presses it.
void pressExport(QWidget* frame)
{
    // Looked up by object name inside the given frame, so the ledger and the report can each be
    // pressed.
    auto* button = frame->findChild<QToolButton*>(QStringLiteral("exportButton"));
    // On a missing button, QVERIFY returns from this helper before the null pointer is used.
    QVERIFY(button);
    // The accessible name is checked before pressing, so a button a screen reader cannot name
    // fails here.
    QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), QStringLiteral("导 出"));
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
}

} // namespace

// QtTest runs the private slots in declaration order. Each slot builds its own Ledgers, so no
// records or dates carry over.
class TestLedgers : public QObject {
    Q_OBJECT
private slots:
    void navigationItemsShowTheNewFrames();
    void switchesAndSortingOfTheLedger();
    void returnOnARowOpensItsOpenRecords();
    void settleByKeys();
    void overSettlingKeepsTheDialogOpen();
    void unreadableAmountsAreNamed();
    void periodReportChartAndItsTable();
    void periodReportPrintsWithItsChart();
    // Supplies the rows for periodReportReadsWhole: three year choices at each of two window
    // sizes.
    void periodReportReadsWhole_data();
    void periodReportReadsWhole();
    void periodReportPrintsBothListsWhole();
    void ledgerPrints();
    void keysOfTheFramesAndTheirHelp();
    void ledgerExportsRowsAsShownWithTheTotal();
    void periodReportExportsItsTable();
    void aNewTotalKeepsWhatWasReceived();
    void periodReportPlacesMoneyByTheDayItCameIn();
    void openRecordsNameTheirBook();
};

void TestLedgers::navigationItemsShowTheNewFrames()
{
    // No records are added. Only navigation, focus and accessible names are checked.
    Ledgers t;
    t.show();
    QToolButton* ledgerItem = t.item(5);
    QToolButton* reportItem = t.item(6);
    QCOMPARE(ledgerItem->text(), QStringLiteral("往来对账"));
    QCOMPARE(reportItem->text(), QStringLiteral("收支报表"));
    // QVERIFY(a) guards the dereference below if the button has no accessible interface.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(ledgerItem);
    QVERIFY(a);
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("往来对账"));

    // Reached by keys: Return on the focused item shows its frame and nothing else.
    ledgerItem->setFocus();
    QTest::keyClick(ledgerItem, Qt::Key_Return);
    // QTRY_VERIFY polls, because the frame may only be shown once the key event has been handled.
    QTRY_VERIFY(t.ledger()->isVisible());
    QVERIFY(!t.m->welcomeFrame()->isVisible() && !t.m->ledgerFrame()->isVisible() && !t.report()->isVisible());
    // Opening the ledger puts keyboard focus straight on its grid.
    QCOMPARE(QApplication::focusWidget(), child<QTableView>(t.ledger(), "ledgerGrid"));
    reportItem->click();
    QVERIFY(t.report()->isVisible());
    QVERIFY(!t.ledger()->isVisible());
    t.item(2)->click(); // 账 本
    QVERIFY(t.m->ledgerFrame()->isVisible());
    QVERIFY(!t.report()->isVisible() && !t.ledger()->isVisible());
    // Switching frames reported no message to the user.
    QVERIFY(t.s.log.shown.isEmpty());

    // Every control of both frames carries a name a screen reader reads.
    for (QWidget* frame : {static_cast<QWidget*>(t.ledger()), static_cast<QWidget*>(t.report())})
        for (QWidget* w : frame->findChildren<QWidget*>())
            if ((w->focusPolicy() & Qt::TabFocus) && !qobject_cast<QAbstractScrollArea*>(w->parentWidget()) &&
                w->isVisibleTo(frame) && !w->inherits("QComboBoxListView") && !w->inherits("QLineEdit"))
                QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName() + w->metaObject()->className()));
}

void TestLedgers::switchesAndSortingOfTheLedger()
{
    Ledgers t;
    // A second book that is not current. Its id is used for the 0.1 record below, which only shows
    // once allBooks is on.
    const QString other = addBook({.name = "分店", .created = "2024-01-01 10:00", .remark = "", .current = "0"});
    t.add(kIncome, QStringLiteral("2024-06-01"), QStringLiteral("乙"),
          {QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("100")});
    t.add(kIncome, QStringLiteral("2024-03-01"), QStringLiteral("甲"),
          {QStringLiteral("20"), QStringLiteral("0"), QStringLiteral("20")});
    // An expense record with nothing receivable. 丙 is therefore missing until allCounterparties is
    // on.
    t.add(kExpense, QStringLiteral("2024-06-20"), QStringLiteral("丙"),
          {QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("0.00")});
    t.add(kIncome, QStringLiteral("2024-06-01"), QStringLiteral("甲"),
          {QStringLiteral("0.1"), QStringLiteral("0"), QStringLiteral("0.1")}, other);
    t.show();
    t.item(5)->click();
    // In Chinese order of the names.
    QCOMPARE(
        t.rows({ReceivablesFrame::Receivable, ReceivablesFrame::OpenCount, ReceivablesFrame::AgeOver}),
        (QStringList{QStringLiteral("甲|20|1|20"), QStringLiteral("乙|100|1|0"), QStringLiteral("合计|120|2|20")}));
    QVERIFY(child<QLabel>(t.ledger(), "scopeLine")->text().startsWith(QStringLiteral("当前账本")));

    // Space on the focused switches, as keyboard users toggle them.
    child<QCheckBox>(t.ledger(), "allBooks")->setFocus();
    // allBooks adds the other book's 0.1 to 甲: 20 + 0.1 = 20.1, and the total becomes 120.1.
    QTest::keyClick(child<QCheckBox>(t.ledger(), "allBooks"), Qt::Key_Space);
    QCOMPARE(t.rows(),
             (QStringList{QStringLiteral("甲|20.1"), QStringLiteral("乙|100"), QStringLiteral("合计|120.1")}));
    child<QCheckBox>(t.ledger(), "allCounterparties")->setFocus();
    // allCounterparties adds 丙 with a receivable of 0. In name order it comes before 甲.
    QTest::keyClick(child<QCheckBox>(t.ledger(), "allCounterparties"), Qt::Key_Space);
    QCOMPARE(t.rows(), (QStringList{QStringLiteral("丙|0"), QStringLiteral("甲|20.1"), QStringLiteral("乙|100"),
                                    QStringLiteral("合计|120.1")}));
    // The grid reads them with two decimals, a count as a count; the table keeps them exact.
    const QAbstractItemModel* shown = child<QTableView>(t.ledger(), "ledgerGrid")->model();
    // Row 0 is now 丙, shown as 0.00, although its record was entered as "0.00" and cell() reads
    // "0".
    QCOMPARE(shown->index(0, ReceivablesFrame::Receivable).data().toString(), QStringLiteral("0.00"));
    QCOMPARE(shown->index(1, ReceivablesFrame::Receivable).data().toString(), QStringLiteral("20.10"));
    QCOMPARE(shown->index(3, ReceivablesFrame::Receivable).data().toString(), QStringLiteral("120.10"));
    // Row 3 is the total. Its open count of 3 covers 甲's records in both books plus 乙's. 丙's
    // expense has nothing open.
    QCOMPARE(shown->index(3, ReceivablesFrame::OpenCount).data().toString(), QStringLiteral("3"));

    // A title click sorts amounts by value; the total row stays last.
    QHeaderView* header = child<QTableView>(t.ledger(), "ledgerGrid")->horizontalHeader();
    // Clicks 10 pixels into the title of section 1, at half the header's height.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    const QStringList ascending = t.rows();
    QCOMPARE(ascending.last(), QStringLiteral("合计|120.1"));
    // The sort is by value. By text, "100" would come before "20.1".
    QCOMPARE(ascending.mid(0, 3),
             (QStringList{QStringLiteral("丙|0"), QStringLiteral("甲|20.1"), QStringLiteral("乙|100")}));
    // A second click on the same title reverses the order. The total row still stays last.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    QCOMPARE(t.rows().mid(0, 3),
             (QStringList{QStringLiteral("乙|100"), QStringLiteral("甲|20.1"), QStringLiteral("丙|0")}));
    QCOMPARE(t.rows().last(), QStringLiteral("合计|120.1"));
}

void TestLedgers::returnOnARowOpensItsOpenRecords()
{
    Ledgers t;
    // The income still open with 10, dated June.
    const QString late = t.add(kIncome, QStringLiteral("2024-06-01"), QStringLiteral("甲"),
                               {QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("10")});
    // An expense of 甲 with 2 still open, dated January. It is listed before the June income, so
    // the list runs from the oldest record.
    const QString early = t.add(kExpense, QStringLiteral("2024-01-01"), QStringLiteral("甲"),
                                {QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2")});
    // Fully received, so this record is left out of the open records.
    t.add(kIncome, QStringLiteral("2024-02-01"), QStringLiteral("甲"),
          {QStringLiteral("9"), QStringLiteral("9"), QStringLiteral("0")});
    t.add(kIncome, QStringLiteral("2024-02-01"), QStringLiteral("乙"),
          {QStringLiteral("9"), QStringLiteral("0"), QStringLiteral("9")});
    t.show();
    t.item(5)->click();
    t.select(QStringLiteral("甲"));
    QStringList seen;
    QString title;
    // Registered before the Return that opens the dialog, because the dialog runs modally and the
    // key click does not return until it closes.
    whenModal([&](QWidget* modal) {
        title = modal->windowTitle();
        auto* grid = child<QTableView>(modal, QStringLiteral("openRecordsGrid"));
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            seen << grid->model()->index(r, 0).data().toString() + QLatin1Char('|') +
                        grid->model()->index(r, 7).data().toString();
        // Escape closes the list, so the key click at the ledger can return.
        QTest::keyClick(grid, Qt::Key_Escape);
    });
    QTest::keyClick(child<QTableView>(t.ledger(), "ledgerGrid"), Qt::Key_Return);
    QCOMPARE(title, QStringLiteral("甲的未结记录"));
    QCOMPARE(seen, (QStringList{early + QStringLiteral("|2.00"), late + QStringLiteral("|10.00")}));

    // The total row opens nothing; a double click on a row opens the same list.
    seen.clear();
    // The last row of the table is the total row.
    const int total = t.ledger()->table()->rowCount() - 1;
    child<QTableView>(t.ledger(), "ledgerGrid")->setCurrentIndex(t.ledger()->table()->index(total, 0));
    QTest::keyClick(child<QTableView>(t.ledger(), "ledgerGrid"), Qt::Key_Return);
    // No modal is open, so Return on the total row did nothing.
    QVERIFY(!QApplication::activeModalWidget());
    whenModal([&](QWidget* modal) {
        title = modal->windowTitle();
        // Closing by the button checks a second way out of the same list.
        child<QPushButton>(modal, QStringLiteral("closeButton"))->click();
    });
    t.select(QStringLiteral("乙"));
    QTableView* g = child<QTableView>(t.ledger(), "ledgerGrid");
    const QRect cell = g->visualRect(g->currentIndex());
    // Double click at the centre of 乙's current cell.
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(title, QStringLiteral("乙的未结记录"));
}

void TestLedgers::settleByKeys()
{
    Ledgers t;
    // Two open incomes of 甲, 0.1 and 0.2. A payment of 0.25 must be split across them.
    const QString first = t.add(kIncome, QStringLiteral("2024-01-10"), QStringLiteral("甲"),
                                {QStringLiteral("0.1"), QStringLiteral("0"), QStringLiteral("0.1")});
    const QString second = t.add(kIncome, QStringLiteral("2024-02-10"), QStringLiteral("甲"),
                                 {QStringLiteral("0.2"), QStringLiteral("0"), QStringLiteral("0.2")});
    // The book is opened and its ledger shown, so the book totals label can be checked after the
    // settlement.
    t.m->ledgerFrame()->openCurrentBook();
    t.m->ledgerFrame()->showLedger();
    t.show();
    t.item(5)->click();
    t.select(QStringLiteral("甲"));
    QString dialogName;
    whenModal([&](QWidget* modal) {
        dialogName = modal->objectName();
        auto* d = qobject_cast<SettleDialog*>(modal);
        QVERIFY(d);
        // A failed check must not leave the dialog waiting for keys that never come.
        const auto closeAnyway = qScopeGuard([modal] { modal->close(); });
        // QTRY waits until the dialog puts focus on the amount input.
        QTRY_COMPARE(QApplication::focusWidget(), child<AmountInput>(d, "amount"));
        typeText(child<AmountInput>(d, "amount"), QStringLiteral("0.25"));
        QTest::keyClick(child<AmountInput>(d, "amount"), Qt::Key_Return);
    });
    // Alt+S is the 收款 button's key.
    QTest::keyClick(child<QTableView>(t.ledger(), "ledgerGrid"), Qt::Key_S, Qt::AltModifier);
    // This also waits until the dialog has been handled before the store is read below.
    QTRY_COMPARE(dialogName, QStringLiteral("receiveDialog")); // a shortcut clicks after a moment
    QCOMPARE(t.s.log.shown.size(), 0);
    // The 0.25 fills the older record first: its whole 0.10 is settled and it has 0.00 left.
    QCOMPARE(QuilletSession::sql(SqliteStore::conn_qx_m,
                                 QStringLiteral("select b6 || '/' || b7 from qx_ab where bid = ?"), {first}),
             QStringLiteral("0.10/0.00"));
    // The remaining 0.15 goes to the February record, leaving 0.2 − 0.15 = 0.05 open.
    QCOMPARE(QuilletSession::sql(SqliteStore::conn_qx_m,
                                 QStringLiteral("select b6 || '/' || b7 from qx_ab where bid = ?"), {second}),
             QStringLiteral("0.15/0.05"));
    // One 收款 row per record touched, both dated with the fixed today 2024-06-30. Each joins kind,
    // date, amount and, after '#', the record id.
    QCOMPARE(
        QuilletSession::sql(SqliteStore::conn_qx_u,
                            QStringLiteral("select group_concat(ua1 || ua2 || ua5 || '#' || ua6, ';') from qx_ua")),
        QStringLiteral("收款2024-06-300.10#%1;收款2024-06-300.15#%2").arg(first, second));
    // This frame, the ledger and the book totals followed the store.
    QCOMPARE(t.rows(), (QStringList{QStringLiteral("甲|0.05"), QStringLiteral("合计|0.05")}));
    // The book frame's total follows the store without being reopened.
    QCOMPARE(child<QLabel>(t.s.f().main->ledgerFrame(), QStringLiteral("lblYingshou"))->text(),
             QStringLiteral("¥0.05"));
    // After the refresh, the current row is still the counterparty's row at 0.
    QCOMPARE(child<QTableView>(t.ledger(), "ledgerGrid")->currentIndex().row(), 0);
}

void TestLedgers::overSettlingKeepsTheDialogOpen()
{
    Ledgers t;
    // An expense of 50 with 20 paid and 30 still owed.
    t.add(kExpense, QStringLiteral("2024-01-10"), QStringLiteral("甲"),
          {QStringLiteral("50"), QStringLiteral("20"), QStringLiteral("30")});
    t.show();
    t.item(5)->click();
    t.select(QStringLiteral("甲"));
    bool stillOpen = false;
    whenModal([&](QWidget* modal) {
        auto* d = qobject_cast<SettleDialog*>(modal);
        QVERIFY(d);
        const auto closeAnyway = qScopeGuard([modal] { modal->close(); });
        QTRY_COMPARE(QApplication::focusWidget(), child<AmountInput>(d, "amount"));
        // The dialog shows what is still open before anything is typed.
        QCOMPARE(child<QLabel>(d, QStringLiteral("openAmount"))->text(), QStringLiteral("30.00"));
        // One cent more than the 30.00 still open.
        typeText(child<AmountInput>(d, "amount"), QStringLiteral("30.01"));
        QTest::keyClick(child<AmountInput>(d, "amount"), Qt::Key_Return);
        // Read right after Return: a refused payment leaves the dialog open.
        stillOpen = d->isVisible();
        // The typed amount is kept, so the user can correct it.
        QCOMPARE(child<AmountInput>(d, "amount")->amountText(), QStringLiteral("30.01"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    // 付款 is reached by focus and Return, not by a shortcut.
    t.ledger()->findChild<QToolButton*>(QStringLiteral("payButton"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(stillOpen);
    // One message names the amount typed, the counterparty and the open amount, and says nothing
    // was changed.
    QCOMPARE(t.s.log.texts(),
             QStringList{QStringLiteral("付款金额 30.01 超过单位“甲”尚未付清的应付账款 30.00，没有做任何更改")});
    // The expense still reads 20 paid and 30 open.
    QCOMPARE(QuilletSession::sql(SqliteStore::conn_qx_m, QStringLiteral("select b9 || '/' || b10 from qx_ab")),
             QStringLiteral("20/30"));
    // No settlement row was written.
    QCOMPARE(QuilletSession::sql(SqliteStore::conn_qx_u, QStringLiteral("select count(*) from qx_ua")),
             QStringLiteral("0"));
}

void TestLedgers::unreadableAmountsAreNamed()
{
    Ledgers t;
    // The received amount is not a number and the open amount is empty, so neither frame can
    // compute this record.
    const QString bad = t.add(kIncome, QStringLiteral("2024-01-10"), QStringLiteral("甲"),
                              {QStringLiteral("100"), QStringLiteral("一百"), QString()});
    t.show();
    t.s.log.clear(); // the book totals' own report of the record
    // Clicked as a user clicks, so what the handlers throw reaches the error report.
    QTest::mouseClick(t.item(5), Qt::LeftButton);
    QTest::mouseClick(t.item(6), Qt::LeftButton);
    const QString expected =
        QStringLiteral(
            "以下记录的金额或日期无法计算，请先在账本中修改：\n编号 %1 的记录（单位“甲”）：已收金额“一百”不是数字")
            .arg(bad);
    // The same message once per frame: first the ledger, then the report.
    QCOMPARE(t.s.log.texts(), (QStringList{expected, expected}));
}

void TestLedgers::periodReportChartAndItsTable()
{
    Ledgers t;
    // January: 甲's 0.1 already received, and 乙's 0.2 still open.
    t.add(kIncome, QStringLiteral("2024-01-10"), QStringLiteral("甲"),
          {QStringLiteral("0.1"), QStringLiteral("0.1"), QStringLiteral("0")});
    t.add(kIncome, QStringLiteral("2024-01-20"), QStringLiteral("乙"),
          {QStringLiteral("0.2"), QStringLiteral("0"), QStringLiteral("0.2")});
    t.add(kExpense, QStringLiteral("2024-03-05"), QStringLiteral("丙"),
          {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0")});
    // The last day of 2023, so it stays out of every 2024 month and total.
    t.add(kExpense, QStringLiteral("2023-12-31"), QStringLiteral("丙"),
          {QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("0")});
    t.show();
    t.item(6)->click();
    PeriodReportFrame* r = t.report();
    // The year list opens on the year of the fixed today.
    QCOMPARE(child<QComboBox>(r, "year")->currentText(), QStringLiteral("2024年"));
    FigureTable* table = r->periodTable();
    // Twelve months and the total row.
    QCOMPARE(table->rowCount(), 13);
    // Columns in order: period, income, expense, net, received, paid. January's income is 0.1 +
    // 0.2 = 0.3 and 0.1 of it is received.
    QCOMPARE(table->shownRows().at(0),
             (QStringList{QStringLiteral("1月"), QStringLiteral("0.3"), QStringLiteral("0"), QStringLiteral("0.3"),
                          QStringLiteral("0.1"), QStringLiteral("0")}));
    // The net of the total is 0.3 − 1 = −0.7. 2023's 7 is not counted.
    QCOMPARE(table->shownRows().at(12),
             (QStringList{QStringLiteral("合计"), QStringLiteral("0.3"), QStringLiteral("1"), QStringLiteral("-0.7"),
                          QStringLiteral("0.1"), QStringLiteral("1")}));
    // 丙's 1 is the largest amount of the year, so 丙 ranks first.
    QCOMPARE(r->counterpartyTable()->cell(0, 1), QStringLiteral("丙"));

    // The chart draws the same figures: bars of income and expense, the net as a line.
    const QList<QAbstractSeries*> series = r->chart()->series();
    QCOMPARE(series.size(), 2);
    auto* bars = qobject_cast<QBarSeries*>(series[0]);
    auto* net = qobject_cast<QLineSeries*>(series[1]);
    QVERIFY(bars && net);
    // Bar set 1 holds the expenses. Index 2 is March, with 丙's 1.
    QCOMPARE(bars->barSets().at(1)->at(2), 1.0);
    QCOMPARE(net->count(), 12);
    // The net line's March point is 0 − 1 = −1.
    QCOMPARE(net->at(2).y(), -1.0);

    // A screen reader finds the figures as a table: the chart names it, each cell reads.
    QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(child<QChartView>(r, "chart"));
    QVERIFY(chart->text(QAccessible::Description).contains(QStringLiteral("收支表格")));
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(child<QTableView>(r, "periodGrid"));
    QCOMPARE(grid->text(QAccessible::Name), QStringLiteral("收支表格"));
    QAccessibleTableInterface* cells = grid->tableInterface();
    QVERIFY(cells);
    // Cell (0, 3) is January's net, read by accessibility with two decimals.
    QCOMPARE(cells->cellAt(0, 3)->text(QAccessible::Name), QStringLiteral("0.30"));
    // The grid reads with two decimals; the table keeps the exact figures for print and export.
    QCOMPARE(table->index(12, 3).data().toString(), QStringLiteral("-0.70"));
    QCOMPARE(table->index(12, 0).data().toString(), QStringLiteral("合计"));
    // A screen reader gets column 3's title from the column description.
    QCOMPARE(cells->columnDescription(3), QStringLiteral("净额"));

    // Every year, by year; the chosen year stays chosen after a change of the records.
    child<QComboBox>(r, "year")->setFocus();
    child<QComboBox>(r, "year")->setCurrentIndex(child<QComboBox>(r, "year")->findText(QStringLiteral("全部年份")));
    // 2023, 2024 and the total row.
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->cell(0, 0), QStringLiteral("2023年"));
    // 2023 had only the expense of 7, so its net is −7.
    QCOMPARE(table->cell(0, 3), QStringLiteral("-7"));
    QCOMPARE(r->chart()->series().size(), 2);
    t.add(kIncome, QStringLiteral("2022-05-05"), QStringLiteral("丁"),
          {QStringLiteral("4"), QStringLiteral("4"), QStringLiteral("0")});
    // The signal is emitted by hand, so the frame reloads with the 2022 record.
    Q_EMIT t.s.data()->recordsChanged({}, {});
    QCOMPARE(child<QComboBox>(r, "year")->currentText(), QStringLiteral("全部年份"));
    // 2022 now has a row too, and the chosen "全部年份" was not reset to a single year.
    QCOMPARE(table->rowCount(), 4);
}

void TestLedgers::periodReportPrintsWithItsChart()
{
    Ledgers t;
    t.add(kIncome, QStringLiteral("2024-02-10"), QStringLiteral("甲公司"),
          {QStringLiteral("1234.5"), QStringLiteral("0"), QStringLiteral("1234.5")});
    t.add(kExpense, QStringLiteral("2024-02-11"), QStringLiteral("乙商行"),
          {QStringLiteral("200"), QStringLiteral("200"), QStringLiteral("0")});
    // The book is opened before the report is shown.
    t.m->ledgerFrame()->openCurrentBook();
    t.show();
    t.item(6)->click();
    // printToPdf runs the click and collects whatever is printed into the given PDF file.
    const PrintedPdf pdf =
        printToPdf([&] { t.report()->findChild<QToolButton*>(QStringLiteral("printButton"))->click(); },
                   t.s.folder.file(QStringLiteral("report.pdf")));
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    // The squeezed text runs cells together, which is why the patterns below have no separators.
    const QString text = PrintedPdf::squeezed(pdf.text());
    QVERIFY2(text.contains(QStringLiteral("收支报表2024年")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("2024年每月收支"))); // the chart's title: the chart is on the page
    // February's row: income 1,234.50, expense 200.00, net 1234.5 − 200 = 1,034.50, grouped and
    // with two decimals.
    QVERIFY2(PrintedPdf::inOrder(text, {QStringLiteral("2月"), QStringLiteral("1,234.50"), QStringLiteral("200.00"),
                                        QStringLiteral("1,034.50"), QStringLiteral("合计")}),
             qPrintable(text));
    // The largest counterparties as a table: place, name, income, expense, total.
    QVERIFY2(
        PrintedPdf::inOrder(text, {QStringLiteral("金额最大的十个单位"), QStringLiteral("1甲公司1,234.500.001,234.50"),
                                   QStringLiteral("2乙商行0.00200.00")}),
        qPrintable(text));
}

void TestLedgers::periodReportReadsWhole_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("empty");
    // The frame's own size and a smaller window. Only the first must fit the table without
    // horizontal scrolling.
    for (const QSize size : {QSize(972, 626), QSize(800, 560)}) {
        const QString at = QStringLiteral(" at %1x%2").arg(size.width()).arg(size.height());
        // Each row name carries the size, so a failure names the window it happened at.
        QTest::newRow(qPrintable(QStringLiteral("a year") + at)) << QStringLiteral("2024年") << size << false;
        QTest::newRow(qPrintable(QStringLiteral("a year without records") + at))
            << QStringLiteral("2025年") << size << true;
        QTest::newRow(qPrintable(QStringLiteral("every year") + at)) << QStringLiteral("全部年份") << size << false;
    }
}

// At the frame's size the months read whole, the axis steps are round, the net is drawn and the
// table shows every column and row.
void TestLedgers::periodReportReadsWhole()
{
    QFETCH(QString, year);
    QFETCH(QSize, window);
    QFETCH(bool, empty);
    Ledgers t;
    // Set after Ledgers is built, so it replaces the 2024 date. With 2025 as today, 2025年, a year
    // without records, is among the choices.
    PeriodReportFrame::today = [] { return QDate(2025, 6, 30); };
    // Figures that gave odd ticks (25490, 19067...) and wide amounts in every month.
    for (int month = 1; month <= 12; ++month) {
        // The month is padded to two digits: 1 gives "2024-01-05".
        t.add(kIncome, QStringLiteral("2024-%1-05").arg(month, 2, 10, QLatin1Char('0')), QStringLiteral("甲"),
              {QStringLiteral("25490.37"), QStringLiteral("0"), QStringLiteral("25490.37")});
        t.add(QStringLiteral("支出"), QStringLiteral("2024-%1-06").arg(month, 2, 10, QLatin1Char('0')),
              QStringLiteral("乙"), {QStringLiteral("19067.5"), QStringLiteral("19067.5"), QStringLiteral("0")});
    }
    t.show();
    // The window is resized before the report is opened, so the chart lays out at that size.
    t.m->resize(window);
    t.item(6)->click();
    PeriodReportFrame* r = t.report();
    child<QComboBox>(r, "year")->setCurrentIndex(child<QComboBox>(r, "year")->findText(year));
    QCOMPARE(child<QComboBox>(r, "year")->currentText(), year);
    // QTRY waits until the window system has applied the new size.
    QTRY_COMPARE(t.m->size(), window);
    QTest::qWait(50); // the chart lays itself out
    QApplication::processEvents();

    const QStringList texts = chartTexts(child<QChartView>(r, "chart"));
    // No drawn text may be elided with "…" or "...". The failure message lists every text.
    for (const QString& text : texts)
        QVERIFY2(!text.contains(QStringLiteral("…")) && !text.contains(QStringLiteral("...")),
                 qPrintable(texts.join(QLatin1Char('|'))));
    // Only a single year has month labels. All years are labelled by year.
    if (year != QStringLiteral("全部年份")) {
        for (int month = 1; month <= 12; ++month)
            QVERIFY2(texts.contains(QStringLiteral("%1月").arg(month)), qPrintable(texts.join(QLatin1Char('|'))));
    }

    auto* axis = qobject_cast<QValueAxis*>(r->chart()->axes(Qt::Vertical).value(0));
    QVERIFY(axis);
    QVERIFY(axis->tickCount() >= 3);
    // The step between ticks. For example, 0 to 30000 with 4 ticks gives 10000, which is round. 0
    // to 25490 with 6 ticks would give 5098, which is not.
    const qreal step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
    QVERIFY2(isRoundStep(step), qPrintable(QString::number(step)));
    QVERIFY(axis->min() <= 0 && axis->max() > 0);
    // The minimum is a whole number of steps, so 0 falls on a tick.
    QCOMPARE(std::fmod(axis->min(), step), 0.0);
    // Every tick label is a distinct whole number: no "1 1 1 0 0".
    QStringList ticks;
    // The category labels are collected so that none of them is taken for a tick.
    const QStringList periods =
        qobject_cast<QBarCategoryAxis*>(r->chart()->axes(Qt::Horizontal).value(0))->categories();
    for (const QString& text : texts)
        if (!periods.contains(text) && QRegularExpression(QStringLiteral("^-?[0-9,]+$")).match(text).hasMatch())
            ticks << text;
    // One label per tick, no more and no fewer.
    QCOMPARE(ticks.size(), axis->tickCount());
    QCOMPARE(QSet<QString>(ticks.begin(), ticks.end()).size(), ticks.size());
    QVERIFY2(ticks.contains(QStringLiteral("0")), qPrintable(ticks.join(QLatin1Char('|'))));
    // With no records the axis starts at 0. Otherwise it must reach the largest bar, 25490.37.
    if (empty)
        QCOMPARE(axis->min(), 0.0);
    else
        QVERIFY(axis->max() >= 25490.37);

    // The net is drawn in the plot (a single year as a dot).
    if (!empty) {
        const QImage image = child<QChartView>(r, "chart")->grab().toImage();
        const QRect plot =
            child<QChartView>(r, "chart")->mapFromScene(r->chart()->mapToScene(r->chart()->plotArea())).boundingRect();
        const QColor net(0x1f, 0x4e, 0x9c);
        int pixels = 0;
        // The grab is in device pixels. Every view coordinate is therefore scaled by the ratio
        // before it is used as an index.
        const qreal ratio = image.devicePixelRatio();
        for (int y = int(plot.top() * ratio); y < int(plot.bottom() * ratio) && y < image.height(); ++y)
            for (int x = int(plot.left() * ratio); x < int(plot.right() * ratio) && x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A pixel counts when its red, green and blue differences from the net colour add
                // up to less than 40.
                pixels += qAbs(c.red() - net.red()) + qAbs(c.green() - net.green()) + qAbs(c.blue() - net.blue()) < 40;
            }
        // At least 10 such pixels, so even a single year's one point is found.
        QVERIFY2(pixels >= 10, qPrintable(QString::number(pixels)));
    }

    // At the frame's own size every column and row of the table is in sight; on the smallest
    // window the columns scroll. Every figure reads whole.
    QTableView* grid = child<QTableView>(r, "periodGrid");
    auto* delegate = qobject_cast<FigureDelegate*>(grid->itemDelegate());
    QVERIFY(delegate);
    // Only at the frame's own size must every column fit without scrolling.
    const bool whole = window == QSize(972, 626);
    if (whole)
        QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
    // All 13 rows fit vertically at both sizes.
    QCOMPARE(grid->verticalScrollBar()->maximum(), 0);
    const QRect view = grid->viewport()->rect();
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            const QModelIndex cell = grid->model()->index(row, column);
            // Each cell is scrolled to first, so on the small window scrolled columns are checked
            // too.
            grid->scrollTo(cell);
            QVERIFY2(view.contains(grid->visualRect(cell)),
                     qPrintable(QStringLiteral("row %1 column %2 is cut").arg(row).arg(column)));
            // The delegate draws the full text of the cell, without eliding it.
            QCOMPARE(delegate->shownText(grid, cell), cell.data().toString());
        }
}

// Printed, both lists of the ten largest are tables with every name and amount whole.
void TestLedgers::periodReportPrintsBothListsWhole()
{
    Ledgers t;
    QStringList names;
    for (int i = 0; i < 10; ++i) {
        // Long names and summaries test that the printed tables do not cut them.
        const QString name = QStringLiteral("北京市朝阳区第%1号文具批发有限公司").arg(i + 1);
        names << name;
        addRecord(QStringLiteral("1"), kIncome, QStringLiteral("2024-03-05"),
                  QStringLiteral("办公用品采购摘要第%1项").arg(i + 1), name,
                  {QString::number(1000000 + i * 1111), QStringLiteral("0"), QString::number(1000000 + i * 1111)});
    }
    t.m->ledgerFrame()->openCurrentBook();
    t.show();
    t.item(6)->click();
    const PrintedPdf pdf =
        printToPdf([&] { t.report()->findChild<QToolButton*>(QStringLiteral("printButton"))->click(); },
                   t.s.folder.file(QStringLiteral("report.pdf")));
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    const QString text = PrintedPdf::squeezed(pdf.text());
    // No cell of the printed report is elided.
    QVERIFY2(!text.contains(QStringLiteral("…")), qPrintable(text));
    QVERIFY(PrintedPdf::inOrder(text, {QStringLiteral("金额最大的十个单位"), QStringLiteral("名次"),
                                       QStringLiteral("名称"), QStringLiteral("合计")}));
    QVERIFY(PrintedPdf::inOrder(text, {QStringLiteral("金额最大的十个摘要"), QStringLiteral("名次")}));
    for (int i = 0; i < 10; ++i) {
        QVERIFY2(text.contains(names[i]), qPrintable(names[i]));
        QVERIFY2(text.contains(QStringLiteral("办公用品采购摘要第%1项").arg(i + 1)), qPrintable(names[i]));
        // The same amount, grouped with two decimals as the print shows it, for example
        // 1,009,999.00.
        QVERIFY(text.contains(Money::parse(QString::number(1000000 + i * 1111))->shown(Money::Shown::Grouped)));
    }
    // The first list goes under the months on the first page, not after half a page left empty.
    QVERIFY2(PrintedPdf::squeezed(pdf.pages.value(0)).contains(QStringLiteral("金额最大的十个单位")),
             qPrintable(pdf.pages.value(0)));
}

void TestLedgers::ledgerPrints()
{
    Ledgers t;
    t.add(kIncome, QStringLiteral("2024-02-10"), QStringLiteral("甲公司"),
          {QStringLiteral("100"), QStringLiteral("0.5"), QStringLiteral("99.5")});
    t.m->ledgerFrame()->openCurrentBook();
    t.show();
    t.item(5)->click();
    const PrintedPdf pdf =
        printToPdf([&] { t.ledger()->findChild<QToolButton*>(QStringLiteral("printButton"))->click(); },
                   t.s.folder.file(QStringLiteral("ledger.pdf")));
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    const QString text = PrintedPdf::squeezed(pdf.text());
    // The title names the aging basis and the fixed today.
    QVERIFY2(text.contains(QStringLiteral("往来对账（账龄按应收账款，截至2024-06-30）")), qPrintable(text));
    // The name comes first, then its open 99.50, the date of the oldest open record, and last the
    // total.
    QVERIFY(PrintedPdf::inOrder(text, {QStringLiteral("甲公司"), QStringLiteral("99.50"), QStringLiteral("2024-02-10"),
                                       QStringLiteral("合计"), QStringLiteral("99.50")}));
}

void TestLedgers::keysOfTheFramesAndTheirHelp()
{
    Ledgers t;
    t.show();
    // Ctrl+5 and Ctrl+6 open the frames from wherever the keyboard is.
    QTest::keySequence(t.m, QKeySequence(Qt::CTRL | Qt::Key_5));
    QTRY_VERIFY(t.ledger()->isVisible());
    // Sent to whatever has focus after the frame change, to show the key works from there too.
    QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_6));
    QTRY_VERIFY(t.report()->isVisible());
    QVERIFY(!t.ledger()->isVisible());
    QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_5));
    QTRY_VERIFY(t.ledger()->isVisible());

    // F1 is the navigation bar's 帮 助 here too (no second owner makes it ambiguous); Alt+H opens
    // the frame's own page.
    for (const auto& [key, expected] :
         {std::pair{QKeySequence(Qt::Key_F1), QStringLiteral("使用指南")},
          std::pair{QKeySequence(Qt::ALT | Qt::Key_H), QStringLiteral("使用指南：往来对账")}}) {
        QString title;
        // Registered before the key, because the help dialog runs modally. Closing it lets the key
        // click return.
        whenModal([&title](QWidget* modal) {
            title = modal->windowTitle();
            modal->close();
        });
        QApplication::setActiveWindow(t.m); // back from the dialog before
        // Both keys are sent to the ledger grid, so F1 and Alt+H are tried while focus is inside
        // the frame.
        QTest::keySequence(child<QTableView>(t.ledger(), "ledgerGrid"), key);
        QTRY_COMPARE(title, expected);
    }
}

void TestLedgers::ledgerExportsRowsAsShownWithTheTotal()
{
    Ledgers t;
    // 甲公司's 99.5 is 41 days before the fixed today, so it falls in 31-60 days.
    t.add(kIncome, QStringLiteral("2024-05-20"), QStringLiteral("甲公司"),
          {QStringLiteral("100"), QStringLiteral("0.5"), QStringLiteral("99.5")});
    // 乙商行's expense leaves 150 payable from 2024-01-10, 172 days before the fixed today.
    t.add(kExpense, QStringLiteral("2024-01-10"), QStringLiteral("乙商行"),
          {QStringLiteral("200"), QStringLiteral("50"), QStringLiteral("150")});
    // 乙商行's 10.01 is 5 days old, so it falls within 30 days.
    t.add(kIncome, QStringLiteral("2024-06-25"), QStringLiteral("乙商行"),
          {QStringLiteral("10.01"), QStringLiteral("0"), QStringLiteral("10.01")});
    t.show();
    t.item(5)->click();
    // Sorted by 应收账款, smallest first: 乙商行 above 甲公司, the total row still last.
    QTableView* grid = child<QTableView>(t.ledger(), "ledgerGrid");
    const QHeaderView* header = grid->horizontalHeader();
    // Clicks 5 pixels into the 应收账款 title.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(ReceivablesFrame::Receivable) + 5, 5));
    QCOMPARE(t.rows(), (QStringList{QStringLiteral("乙商行|10.01"), QStringLiteral("甲公司|99.5"),
                                    QStringLiteral("合计|109.51")}));

    SaveAnswer answer(t.s.folder.file(QStringLiteral("wl.csv")));
    pressExport(t.ledger());
    // The proposed name ends in .xlsx and uses the real current date, not the fixed today. The
    // answer is a .csv path, and that file is read as CSV.
    QCOMPARE(
        answer.suggested,
        QStringLiteral("默认账本 往来对账 %1.xlsx").arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    QCOMPARE(t.s.log.texts(), QStringList{QStringLiteral("已导出 3 行到“%1”。").arg(answer.file)});
    // Amounts are written exactly, without padding: 150, not 150.00. The total row takes the
    // earliest open date of all rows.
    QCOMPARE(csvLines(answer.file),
             (QStringList{QStringLiteral("单位名称,应收账款,应付账款,未结笔数,最早未结日期,应收30天以内,应收31-60天,"
                                         "应收61-90天,应收90天以上"),
                          QStringLiteral("乙商行,10.01,150,2,2024-01-10,10.01,0,0,0"),
                          QStringLiteral("甲公司,99.5,0,1,2024-05-20,0,99.5,0,0"),
                          QStringLiteral("合计,109.51,150,3,2024-01-10,10.01,99.5,0,0"), QString()}));

    // Ages of the payables: the file says whose ages its columns hold.
    child<QComboBox>(t.ledger(), "agingBasis")->setCurrentIndex(1);
    t.s.log.clear();
    answer.file = t.s.folder.file(QStringLiteral("wl2.csv"));
    pressExport(t.ledger());
    const QStringList lines = csvLines(answer.file);
    QCOMPARE(lines.value(0), QStringLiteral("单位名称,应收账款,应付账款,未结笔数,最早未结日期,应付30天以内,应付31-60天,"
                                            "应付61-90天,应付90天以上"));
    // Of 乙商行, only the 150 payable is aged: at 172 days it falls in the last column.
    QCOMPARE(lines.value(1), QStringLiteral("乙商行,10.01,150,2,2024-01-10,0,0,0,150"));

    // Nothing open: nothing to write, and the user is told so.
    t.s.log.clear();
    answer.suggested.clear();
    // Every record is marked as fully settled on both sides.
    QuilletSession::sql(SqliteStore::conn_qx_m, QStringLiteral("update qx_ab set b7 = '0', b10 = '0'"));
    t.s.data()->recordsChanged({}, {});
    // With nothing open, even the total row disappears.
    QTRY_COMPARE(t.ledger()->table()->rowCount(), 0);
    pressExport(t.ledger());
    QCOMPARE(t.s.log.texts(), QStringList{QStringLiteral("没有可导出的往来账款")});
    // The check happens before any save dialog, so the chooser is never asked.
    QVERIFY(answer.suggested.isEmpty()); // no save dialog
}

void TestLedgers::periodReportExportsItsTable()
{
    Ledgers t;
    t.add(kIncome, QStringLiteral("2024-05-20"), QStringLiteral("甲公司"),
          {QStringLiteral("100"), QStringLiteral("0.5"), QStringLiteral("99.5")});
    // January: an expense of 200.3 with 50 paid.
    t.add(kExpense, QStringLiteral("2024-01-10"), QStringLiteral("乙商行"),
          {QStringLiteral("200.3"), QStringLiteral("50"), QStringLiteral("150.3")});
    // 2023: this record only shows under "全部年份".
    t.add(kIncome, QStringLiteral("2023-06-25"), QStringLiteral("乙商行"),
          {QStringLiteral("10.01"), QStringLiteral("10.01"), QStringLiteral("0")});
    t.show();
    t.item(6)->click();
    SaveAnswer answer(t.s.folder.file(QStringLiteral("szbb.csv")));
    pressExport(t.report());
    QCOMPARE(answer.suggested, QStringLiteral("默认账本 收支报表 2024年 %1.xlsx")
                                   .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    // January's net is 0 − 200.3 = −200.3.
    QStringList expected{QStringLiteral("期间,收入,支出,净额,已收,已付"), QStringLiteral("1月,0,200.3,-200.3,0,50")};
    for (int month = 2; month <= 12; ++month)
        expected << (month == 5 ? QStringLiteral("5月,100,0,100,0.5,0") : QStringLiteral("%1月,0,0,0,0,0").arg(month));
    // The total row: 100 − 200.3 = −100.3. The trailing empty string comes from the final CRLF.
    expected << QStringLiteral("合计,100,200.3,-100.3,0.5,50") << QString();
    QCOMPARE(csvLines(answer.file), expected);

    // Every year, by year, into a workbook named for what it holds.
    child<QComboBox>(t.report(), "year")
        ->setCurrentIndex(child<QComboBox>(t.report(), "year")->findText(QStringLiteral("全部年份")));
    answer.file = t.s.folder.file(QStringLiteral("szbb.xlsx"));
    pressExport(t.report());
    QProcess unzip;
    // unzip -p writes the workbook part of the .xlsx file to standard output. This needs unzip on
    // the PATH.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), answer.file, QStringLiteral("xl/workbook.xml")});
    QVERIFY(unzip.waitForFinished(30000));
    // The workbook's sheet is named after the report and the year choice.
    QVERIFY(unzip.readAllStandardOutput().contains("name=\"收支报表 全部年份\""));
    answer.file = t.s.folder.file(QStringLiteral("szbb-years.csv"));
    pressExport(t.report());
    // All years: 2023 adds 10.01 income, all of it received. The totals become 110.01 − 200.3 =
    // −90.29 net and 10.01 + 0.5 = 10.51 received.
    QCOMPARE(csvLines(answer.file), (QStringList{QStringLiteral("期间,收入,支出,净额,已收,已付"),
                                                 QStringLiteral("2023年,10.01,0,10.01,10.01,0"),
                                                 QStringLiteral("2024年,100,200.3,-100.3,0.5,50"),
                                                 QStringLiteral("合计,110.01,200.3,-90.29,10.51,50"), QString()}));
}

// 4800 with 2350.55 received through 收款: F2, a new total of 4900 keeps what was received and
// only moves what is still open; a total below it is refused with both amounts.
void TestLedgers::aNewTotalKeepsWhatWasReceived()
{
    Ledgers t;
    const QString bid = t.add(kIncome, QStringLiteral("2026-09-05"), QStringLiteral("甲"),
                              {QStringLiteral("4800"), QStringLiteral("0"), QStringLiteral("4800")});
    // The 2350.55 is settled through the data layer, dated 2026-12-13, without any dialog.
    t.s.data()->settle({receivables::Scope{false, QStringLiteral("1")}, QStringLiteral("甲"),
                        receivables::Direction::Receive, QStringLiteral("2350.55"), QDate(2026, 12, 13)});
    t.m->ledgerFrame()->openCurrentBook();
    t.show();
    t.item(2)->click(); // 账 本
    // The book frame's grid, with the record as its first row.
    QTableView* grid = t.m->ledgerFrame()->findChild<QTableView*>(QStringLiteral("bsSkinDBGrid1"));
    QVERIFY(grid);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    const auto record = [&] {
        return QuilletSession::sql(SqliteStore::conn_qx_m,
                                   QStringLiteral("select b5 || '/' || b6 || '/' || b7 from qx_ab where bid = ?"),
                                   {bid});
    };
    // 4800 − 2350.55 = 2449.45 still open before the edit.
    QCOMPARE(record(), QStringLiteral("4800/2350.55/2449.45"));

    // Too low first: refused, the dialog stays with what was typed; then the total of 4900.
    QStringList shown;
    bool openAfterRefusal = false;
    whenModal([&](QWidget* modal) {
        auto* d = qobject_cast<EditIncomeDialog*>(modal);
        QVERIFY(d);
        const auto closeAnyway = qScopeGuard([modal] { modal->close(); });
        // The edit dialog opens with focus on bsSkinEdit4, not on the amounts.
        QTRY_COMPARE(QApplication::focusWidget(), child<QLineEdit>(d, QStringLiteral("bsSkinEdit4")));
        // 2000 is less than the 2350.55 already received, so it must be refused.
        typeOver(child<AmountInput>(d, QStringLiteral("bsSkinEdit1")), QStringLiteral("2000"));
        QTest::keyClick(child<AmountInput>(d, QStringLiteral("bsSkinEdit1")), Qt::Key_Return);
        openAfterRefusal = d->isVisible();
        typeOver(child<AmountInput>(d, QStringLiteral("bsSkinEdit1")), QStringLiteral("4900"));
        // Read before the final Return: the received amount stays and the open amount already
        // reads 4900 − 2350.55 = 2549.45.
        shown = QStringList{child<AmountInput>(d, QStringLiteral("bsSkinEdit1"))->amountText(),
                            child<AmountInput>(d, QStringLiteral("bsSkinEdit2"))->amountText(),
                            child<AmountInput>(d, QStringLiteral("bsSkinEdit3"))->amountText()};
        QTest::keyClick(child<AmountInput>(d, QStringLiteral("bsSkinEdit1")), Qt::Key_Return);
    });
    QTest::keyClick(grid, Qt::Key_F2);
    // QTRY_COMPARE also waits until F2's dialog has run.
    QTRY_COMPARE(record(), QStringLiteral("4900/2350.55/2549.45")); // a shortcut clicks after a moment
    QVERIFY(openAfterRefusal);
    // A single message with both amounts grouped. The accepted 4900 adds no message.
    QCOMPARE(t.s.log.texts(),
             QStringList{QStringLiteral(
                             "编号 %1 的收入记录：收入总额 2,000.00 小于已收金额 2,350.55，总额不能少于已经收到的金额。"
                             "没有做任何更改")
                             .arg(bid)});
    QCOMPARE(shown, (QStringList{QStringLiteral("4900"), QStringLiteral("2350.55"), QStringLiteral("2549.45")}));
    QCOMPARE(record(), QStringLiteral("4900/2350.55/2549.45"));
    QCOMPARE(child<QLabel>(t.s.f().main->ledgerFrame(), QStringLiteral("lblYingshou"))->text(),
             QStringLiteral("¥2,549.45"));

    // The debt is still owed: 往来对账 lists it.
    t.item(5)->click();
    // The edited record's new open amount is what the ledger shows.
    QCOMPARE(t.rows(), (QStringList{QStringLiteral("甲|2549.45"), QStringLiteral("合计|2549.45")}));
}

// Income of 09-05 (3200, 1200 received at once); 收款 of the rest on 12-13 through the window:
// 收支报表 counts that money in December, not September, and says so under the table.
void TestLedgers::periodReportPlacesMoneyByTheDayItCameIn()
{
    Ledgers t;
    // The frames' today becomes the day of the 收款, so the 2026 year is current and the settlement
    // is dated 2026-12-13.
    ReceivablesFrame::today = [] { return QDate(2026, 12, 13); };
    PeriodReportFrame::today = [] { return QDate(2026, 12, 13); };
    // 1200 received when the record was made. This counts in September.
    t.add(kIncome, QStringLiteral("2026-09-05"), QStringLiteral("甲"),
          {QStringLiteral("3200"), QStringLiteral("1200"), QStringLiteral("2000")});
    t.add(kIncome, QStringLiteral("2026-10-08"), QStringLiteral("甲"),
          {QStringLiteral("500"), QStringLiteral("0"), QStringLiteral("500")});
    t.show();
    t.item(5)->click();
    t.select(QStringLiteral("甲"));
    whenModal([&](QWidget* modal) {
        auto* d = qobject_cast<SettleDialog*>(modal);
        QVERIFY(d);
        const auto closeAnyway = qScopeGuard([modal] { modal->close(); });
        QTRY_COMPARE(QApplication::focusWidget(), child<AmountInput>(d, "amount"));
        // 2500 is exactly 2000 + 500, so both records are settled in full.
        typeText(child<AmountInput>(d, "amount"), QStringLiteral("2500"));
        QTest::keyClick(child<AmountInput>(d, "amount"), Qt::Key_Return);
    });
    QTest::keyClick(child<QTableView>(t.ledger(), "ledgerGrid"), Qt::Key_S, Qt::AltModifier);
    // Both records settled (a shortcut clicks after a moment): nothing of 甲 is open any more.
    QTRY_COMPARE(QuilletSession::sql(SqliteStore::conn_qx_u,
                                     QStringLiteral("select group_concat(ua1 || ua2 || ' ' || ua5, ';') from qx_ua")),
                 QStringLiteral("收款2026-12-13 2000.00;收款2026-12-13 500.00"));
    // With nothing open, not even a total row is left.
    QCOMPARE(t.rows(), QStringList());
    QCOMPARE(t.s.log.shown.size(), 0);

    t.item(6)->click();
    PeriodReportFrame* r = t.report();
    QCOMPARE(child<QComboBox>(r, "year")->currentText(), QStringLiteral("2026年"));
    // Rows 8 to 12: September, October, November, December and the total.
    const auto rows = r->periodTable()->shownRows().mid(8); // September to the total
    QCOMPARE(rows.size(), 5);
    // The 1200 received on entry stays in September, the month of the record's date.
    QCOMPARE(rows[0], (QStringList{"9月", "3200", "0", "3200", "1200", "0"}));
    QCOMPARE(rows[1], (QStringList{"10月", "500", "0", "500", "0", "0"}));
    // The 2500 collected through 收款 counts in December, the month it came in.
    QCOMPARE(rows[3], (QStringList{"12月", "0", "0", "0", "2500", "0"}));
    // Received in total: 1200 + 2500 = 3700, which equals the income of 3200 + 500.
    QCOMPARE(rows[4], (QStringList{"合计", "3700", "0", "3700", "3700", "0"}));
    QVERIFY(child<QLabel>(r, "periodNote")->isVisible());
    QCOMPARE(child<QLabel>(r, "periodNote")->text(), QStringLiteral("注：已收、已付按收付日期计入月份"));
    QCOMPARE(child<QLabel>(r, "periodNote")->toolTip(),
             QStringLiteral("经收款、付款收付的钱按收款、付款的日期计入，登记记录时已收、已付的按记录日期计入。"));
}

// The open records of a counterparty name the book each belongs to, not its number.
void TestLedgers::openRecordsNameTheirBook()
{
    Ledgers t;
    // A second book with id 2 and a name. Its number must not appear in the list.
    addBook({.id = 2, .name = "门店账", .created = "", .remark = "", .current = "0"});
    t.add(kIncome, QStringLiteral("2024-05-01"), QStringLiteral("甲"),
          {QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("10")});
    t.add(kIncome, QStringLiteral("2024-06-01"), QStringLiteral("甲"),
          {QStringLiteral("20"), QStringLiteral("5"), QStringLiteral("15")}, QStringLiteral("2"));
    t.show();
    t.item(5)->click();
    // Without allBooks, book 2's record would not be listed.
    child<QCheckBox>(t.ledger(), "allBooks")->click();
    t.select(QStringLiteral("甲"));
    QStringList titles, books;
    whenModal([&](QWidget* modal) {
        auto* grid = child<QTableView>(modal, QStringLiteral("openRecordsGrid"));
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            books << grid->model()->index(r, 4).data().toString();
        QTest::keyClick(grid, Qt::Key_Escape);
    });
    QTest::keyClick(child<QTableView>(t.ledger(), "ledgerGrid"), Qt::Key_Return);
    QCOMPARE(titles.value(4), QStringLiteral("账本"));
    // Book 1's name is read from the store, so the test does not depend on what the session named
    // it.
    const QString first =
        QuilletSession::sql(SqliteStore::conn_qx_m, QStringLiteral("select a1 from qx_aa where aid = 1"));
    // The May record of book 1 comes first, then the June record of book 2.
    QCOMPARE(books, (QStringList{first, QStringLiteral("门店账")}));
}

QUILLET_TEST_MAIN(TestLedgers)
#include "tst_ledgers.moc"
