// The ledger frame of the current book: layout, record operations, quick search, sorting, totals.
#include "quilletsession.h"

#include "quillet/books/bookswitcher.h"
#include "quillet/books/ledgerframe.h"
#include "quillet/books/newbookdialog.h"
#include "quillet/common/application.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/core/standingquery.h"
#include "quillet/details/detaillinesdialog.h"
#include "quillet/entries/editexpensedialog.h"
#include "quillet/entries/editincomedialog.h"
#include "quillet/entries/newexpensedialog.h"
#include "quillet/entries/newincomedialog.h"
#include "quillet/info/usageguide.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/widgets/figuredelegate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

// The category texts records are stored with; the category box lists them after its blank first
// item, and the tests compare grid cells and dialog titles against them.
const QString kIncome = QStringLiteral("收入");
const QString kExpense = QStringLiteral("支出");
// The one information message the tests expect when a record action meets an empty list. The
// doubled backslash in the source is a single backslash in the text.
const QString kEmpty = QStringLiteral("此账本无收支记录,请先新增收入\\支出记录。");

// One quillet with the ledger of the current book (book 1) loaded, as the main window loads it.
struct Ledger {
    // The session is declared before fr, so it is constructed first and fr's initializer can reach
    // the main window through it. fr points into that window and is only valid while s lives.
    QuilletSession s;
    LedgerFrame* fr = s.f().main->ledgerFrame();

    // Loading in the constructor means every test starts with the current book's ledger listed and
    // its totals filled, as the main window would leave it.
    Ledger() { load(); }
    // openCurrentBook comes first so the frame picks up whichever book is marked current; the test
    // at 604 changes that mark in the store and relies on this to show the other book. showLedger
    // does not refresh the totals (see 1131 to 1138), hence the separate refreshTotals.
    void load()
    {
        fr->openCurrentBook();
        fr->showLedger();
        fr->refreshTotals();
    }
    // Used after rows are written straight into the store: reloadLedger rebuilds the list, and the
    // totals need their own refresh to follow.
    void reload()
    {
        fr->reloadLedger();
        fr->refreshTotals();
    }
    // Looked up by object name on every call rather than cached.
    QTableView* grid() const { return child<QTableView>(fr, QStringLiteral("bsSkinDBGrid1")); }
    // The record the actions take: the one of the grid's current row.
    QString currentBid() const { return fr->ledgerModel()->idAt(grid()->currentIndex().row()); }
    // Reads the display role of each row, so amount columns come back formatted ("3.50"), not as
    // stored. An empty model gives an empty list.
    QStringList column(int col) const
    {
        QStringList out;
        const QAbstractItemModel* m = grid()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, col).data().toString();
        return out;
    }
    // Column 0 holds the record number, so this lists records in the grid's current order.
    QStringList bids() const { return column(0); }
    // Header text as shown, including the " ∧" or " ∨" suffix the frame adds to the sorted column.
    QString title(int col) const { return grid()->model()->headerData(col, Qt::Horizontal).toString(); }
    // Text of a totals label; the tests expect an empty string, not "¥0.00", when no record counts
    // toward it.
    QString total(const char* name) const { return child<QLabel>(fr, QString::fromLatin1(name))->text(); }
    // A real mouse click through QTest, so the button's signals fire as they would for a user.
    void click(const char* name) const
    {
        QTest::mouseClick(child<QAbstractButton>(fr, QString::fromLatin1(name)), Qt::LeftButton);
    }
    // Emits sectionClicked directly instead of clicking with the mouse, so it works while the
    // window is hidden; the mouse route is exercised at 1220.
    void clickTitle(int col) const
    {
        QHeaderView* h = grid()->horizontalHeader();
        Q_EMIT h->sectionClicked(col);
    }
    // Looks a search-panel drop-down up by its object name.
    QComboBox* combo(const char* name) const { return child<QComboBox>(fr, QString::fromLatin1(name)); }
    // Makes a row current in column 0. The frame's record actions take the current row, which
    // currentBid reads back.
    void selectRow(int row) const { grid()->setCurrentIndex(grid()->model()->index(row, 0)); }
};

QString add(const QString& book, const QString& category, const QString& date, const QString& summary,
            const QString& counterparty, const QStringList& amounts)
{
    return addRecord(book, category, date, summary, counterparty, amounts);
}

// Closes the next modal dialog after running check on it; fails when none opens.
struct ModalProbe {
    // Set once the dialog has shown; callers read it after the action that should open the dialog
    // has returned.
    bool opened = false;
    // check runs while the dialog is still open, so it can inspect the title and fields. A QDialog
    // is rejected rather than accepted, so it does not act on its contents. The lambda captures
    // this, so the probe must outlive the action it watches.
    void expect(const std::function<void(QWidget*)>& check = {})
    {
        whenModal([this, check](QWidget* w) {
            opened = true;
            if (check)
                check(w);
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            else
                w->close();
        });
    }
};

} // namespace

// Each slot builds its own Ledger and so its own session; every data-driven slot is preceded by
// its _data slot that feeds the rows.
class TestLedger : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layoutFollowsTheDesign();
    void onlyTheCurrentBooksRecordsAreListedAndSummed();
    void totalsAreExactAndEmptyWhenNothingCounts();
    void amountsShowTwoDecimalsAndAreNeverCut_data();
    void amountsShowTwoDecimalsAndAreNeverCut();
    void emptyListRefusesRecordOperations_data();
    void emptyListRefusesRecordOperations();
    void quickSearch_data();
    void quickSearch();
    void quickSearchUsesExactlyWhatIsTyped_data();
    void quickSearchUsesExactlyWhatIsTyped();
    void quickSearchThatFindsNothingLeavesAnEmptyList();
    void emptyInputsMatchRecordsWithEmptyColumns();
    void quickSearchRunsOnEnterAndPanelShowsAndHides();
    void clearSearchRestoresTheWholeBook();
    void deleteAsksAndKeepsDetailLines_data();
    void deleteAsksAndKeepsDetailLines();
    void titleClicksAlternateWithOneArrow();
    void oneSortFlagServesAllColumnsAndAmountsSortByValue();
    void aReloadTakesTheArrowOffAndShowResetsTitles();
    void titleClickWhileClosedIsIgnored();
    void theGridsCurrentRowIsTheRecordWorkedOn();
    void textColumnsSortInChineseOrder_data();
    void textColumnsSortInChineseOrder();
    void aTitleClickKeepsTheSelectedRecord_data();
    void aTitleClickKeepsTheSelectedRecord();
    void detailsGetDescriptionNumberAndTitle_data();
    void detailsGetDescriptionNumberAndTitle();
    void doubleClickOpensDetails();
    void editFillsTheDialogOfTheRecordsKind_data();
    void editFillsTheDialogOfTheRecordsKind();
    void dialogsOpenWithWhatTheyNeed();
    void lookupListsFollowPickListReopeningsAndKeepTypedText();
    void tabReachesEveryControl();
    void yearListOffersTheBooksYearsNewestFirst();
    void escapeOnAnOpenDropDownClosesOnlyTheDropDown();
};

// Checks captions, accessible names, tab reach and icons of the buttons, the inputs and their
// labels, the grid's columns, and the colours of the totals.
void TestLedger::layoutFollowsTheDesign()
{
    Ledger l;
    // Captions are compared exactly, inner blanks included, both as the button text and as its
    // accessible name.
    const struct {
        const char* name;
        const char* caption;
    } buttons[] = {
        {"bsSkinSpeedButton2", "新收入"},   {"bsSkinSpeedButton3", "新支出"},   {"bsSkinSpeedButton12", "明 细"},
        {"bsSkinSpeedButton5", "修改选中"}, {"bsSkinSpeedButton6", "删除选中"}, {"bsSkinSpeedButton7", "速 查"},
        {"bsSkinSpeedButton4", "刷新"},     {"bsSkinSpeedButton9", "打 印"},    {"bsSkinSpeedButton8", "帮 助"},
        {"bsSkinSpeedButton1", "新账本"},   {"bsSkinButton1", "速 查"},         {"bsSkinButton2", "清 空"}};
    // Every button must be reachable with Tab; only the speed buttons must also carry an icon,
    // checked at 16 pixels.
    for (const auto& b : buttons) {
        auto* button = child<QAbstractButton>(l.fr, QString::fromLatin1(b.name));
        QCOMPARE(button->text(), QString::fromUtf8(b.caption));
        QCOMPARE(button->accessibleName(), QString::fromUtf8(b.caption));
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
        if (QByteArray(b.name).startsWith("bsSkinSpeedButton"))
            QVERIFY2(!button->icon().pixmap(16).isNull(), b.name);
    }
    // The close button has no caption, so it needs a non-empty accessible name and an icon of its
    // own.
    auto* close = child<QAbstractButton>(l.fr, QStringLiteral("bsSkinSpeedButton10"));
    QVERIFY(!close->accessibleName().isEmpty());
    QVERIFY(!close->icon().pixmap(12).isNull());
    auto* link = child<QLabel>(l.fr, QStringLiteral("bsSkinStdLabel1"));
    QCOMPARE(link->text(), QStringLiteral("[切换]"));
    QVERIFY(link->focusPolicy() & Qt::TabFocus);
    QCOMPARE(child<QLabel>(l.fr, QStringLiteral("lblZhangben"))->text(), QStringLiteral("默认账本"));
    QVERIFY(child<QLabel>(l.fr, QStringLiteral("lblZhangben"))->font().bold());

    // The quick-search panel starts hidden and opens only with the 速 查 speed button.
    QVERIFY(child<QWidget>(l.fr, QStringLiteral("sucha"))->isHidden());
    auto items = [](QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    };
    // The category box offers a blank item first, meaning any category, and cannot be edited, so
    // nothing else can be entered.
    QCOMPARE(items(l.combo("cbLeibie")), (QStringList{QString(), kIncome, kExpense}));
    QVERIFY(!l.combo("cbLeibie")->isEditable());
    // Months run from 12 down to 1, with single digits padded by a leading blank; quickSearch
    // shows " 7" and a typed "7" find the same rows.
    QCOMPARE(items(l.combo("cbYue")),
             (QStringList{QString(), "12", "11", "10", " 9", " 8", " 7", " 6", " 5", " 4", " 3", " 2", " 1"}));
    for (const char* name : {"cbNian", "cbYue", "cbZhaiyao", "cbDanwei"})
        QVERIFY(l.combo(name)->isEditable());
    // Every input is named by its label.
    QStringList buddies;
    // Each label's text is joined to its buddy's object name, and the sorted list must name all
    // five inputs, each with its own label.
    for (QLabel* label : l.fr->findChildren<QLabel*>()) {
        if (label->buddy())
            buddies << label->text() + label->buddy()->objectName();
    }
    buddies.sort();
    QCOMPARE(buddies, (QStringList{"单位名称:cbDanwei", "年:cbNian", "摘要:cbZhaiyao", "月:cbYue", "类别:cbLeibie"}));

    // Eleven column titles and their widths in pixels, checked position by position.
    const QStringList titles = {"编号",     "类别",     "日期",     "摘要",     "单位名称", "收入总额",
                                "已收金额", "应收账款", "支出总额", "已付金额", "应付账款"};
    const int widths[] = {50, 50, 75, 118, 160, 70, 70, 70, 70, 70, 72};
    QCOMPARE(l.grid()->model()->columnCount(), 11);
    for (int i = 0; i < 11; ++i) {
        QCOMPARE(l.title(i), titles[i]);
        QCOMPARE(l.grid()->columnWidth(i), widths[i]);
    }
    // The grid is read only, selects whole rows, and keeps a fixed row height.
    QCOMPARE(l.grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(l.grid()->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(l.grid()->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);

    // Totals: green income values, red expense values.
    auto colour = [&l](const char* name) {
        // Polishing first makes the style's colours land in the palette before it is read.
        auto* label = child<QLabel>(l.fr, QString::fromLatin1(name));
        label->ensurePolished();
        return label->palette().color(QPalette::WindowText);
    };
    const QColor green = colour("lblShouru");
    const QColor red = colour("lblYingfu");
    // Only the dominant channel is checked, so shades may change but income stays green and the
    // expense side stays red.
    QVERIFY(green.green() > green.red());
    QVERIFY(red.red() > red.green());
    for (const char* name : {"lblShouru", "lblYishou", "lblYingshou", "lblZhichu", "lblYifu", "lblYingfu"})
        QVERIFY(!child<QLabel>(l.fr, QString::fromLatin1(name))->accessibleName().isEmpty());
}

// Only book 1's records are listed and summed. The list runs in reverse order of adding, so c
// comes before a, and the income side totals 100, 60 and 40 while the expense side totals 30, 10
// and 20.
void TestLedger::onlyTheCurrentBooksRecordsAreListedAndSummed()
{
    Ledger l;
    // Added with current "0", so book 1 stays the current book.
    addBook({.id = 11, .name = "B11", .created = "2013-07-01 10:00:00", .remark = "", .current = "0"});
    const QString a = add("1", kIncome, "2013-07-01", "A", "X", {"100", "60", "40"});
    add("11", kIncome, "2013-07-02", "B", "Y", {"1000", "1000", "0"});
    const QString c = add("1", kExpense, "2013-07-03", "C", "Z", {"30", "10", "20"});
    add("11", kExpense, "2013-07-04", "D", "W", {"500", "500", "0"});
    l.reload();
    QCOMPARE(l.bids(), (QStringList{c, a}));
    QCOMPARE(l.total("lblShouru"), QStringLiteral("¥100.00"));
    // Read aloud with its caption.
    QCOMPARE(child<QLabel>(l.fr, QStringLiteral("lblShouru"))->accessibleName(), QStringLiteral("收入总计 ¥100.00"));
    QCOMPARE(l.total("lblYishou"), QStringLiteral("¥60.00"));
    QCOMPARE(l.total("lblYingshou"), QStringLiteral("¥40.00"));
    QCOMPARE(l.total("lblZhichu"), QStringLiteral("¥30.00"));
    QCOMPARE(l.total("lblYifu"), QStringLiteral("¥10.00"));
    QCOMPARE(l.total("lblYingfu"), QStringLiteral("¥20.00"));

    // Book 11 current: its two records only.
    QuilletSession::sql(SqliteStore::conn_qx_m, "update qx_aa set a6 = case aid when 11 then '1' else '0' end");
    // load, not reload: openCurrentBook must pick up the new current book before listing. Book
    // 11's income of 1000 shows with a thousands separator.
    l.load();
    QCOMPARE(l.column(2), (QStringList{"2013-07-04", "2013-07-02"}));
    QCOMPARE(l.total("lblShouru"), QStringLiteral("¥1,000.00"));
    QCOMPARE(l.total("lblZhichu"), QStringLiteral("¥500.00"));
    QCOMPARE(child<QLabel>(l.fr, QStringLiteral("lblZhangben"))->text(), QStringLiteral("B11"));
}

// Amounts stored in mixed forms must add up to two-decimal totals: 0.1 plus 0.2 gives ¥0.30, and
// 99.9 plus 99.80 gives ¥199.70. No expense record exists, so the expense labels stay empty.
void TestLedger::totalsAreExactAndEmptyWhenNothingCounts()
{
    Ledger l;
    add("1", kIncome, "2013-07-01", "A", "X", {"100", "0.1", "99.9"});
    add("1", kIncome, "2013-07-02", "B", "X", {"100.00", "0.2", "99.80"});
    l.reload();
    QCOMPARE(l.total("lblShouru"), QStringLiteral("¥200.00"));
    QCOMPARE(l.total("lblYishou"), QStringLiteral("¥0.30"));
    QCOMPARE(l.total("lblYingshou"), QStringLiteral("¥199.70"));
    QCOMPARE(l.total("lblZhichu"), QString());
    QCOMPARE(l.total("lblYifu"), QString());
    QCOMPARE(l.total("lblYingfu"), QString());
}

// Each row pairs a stored amount with the text the grid should show for it.
void TestLedger::amountsShowTwoDecimalsAndAreNeverCut_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole") << "3600"
                           << "3600.00";
    QTest::newRow("one decimal") << "615.3"
                                 << "615.30";
    QTest::newRow("negative") << "-20"
                              << "-20.00";
    // Digits beyond two decimals are kept, not rounded to 0.12.
    QTest::newRow("four decimals kept") << "0.1234"
                                        << "0.1234";
    // Fifteen digits still show in full, with ".00" appended, as long as the column is wide
    // enough.
    QTest::newRow("15 digits") << "333333333333333"
                               << "333333333333333.00";
}

// The grid shows the amount as a person reads it, sorts and edits the stored text, and a figure
// too wide for its column is "###", never a cut "3333333…".
void TestLedger::amountsShowTwoDecimalsAndAreNeverCut()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    Ledger l;
    // The stored text goes into the total and outstanding columns, and received is "0", which
    // column 6 must show as "0.00".
    add("1", kIncome, "2013-07-01", "A", "X", {stored, "0", stored});
    l.reload();
    // The window is shown so the grid has real geometry and font metrics for the width checks.
    QWidget* window = l.fr->window();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTableView* grid = l.grid();
    const QModelIndex cell = grid->model()->index(0, 5);
    QCOMPARE(cell.data().toString(), shown);
    QCOMPARE(cell.data(Qt::EditRole).toString(), stored);
    QCOMPARE(grid->model()->index(0, 6).data().toString(), QStringLiteral("0.00"));
    QCOMPARE(cell.data(Qt::ToolTipRole).toString(), shown);

    auto* delegate = qobject_cast<FigureDelegate*>(grid->itemDelegateForIndex(cell));
    QVERIFY(delegate);
    // Wide enough for the shown text plus 24 pixels of margin, so the delegate must show it whole.
    const int fits = grid->fontMetrics().horizontalAdvance(shown) + 24;
    grid->setColumnWidth(5, fits);
    QCOMPARE(delegate->shownText(grid, cell), shown);
    // At 40 pixels every case here is too wide, so the delegate must show its too-narrow mark.
    grid->setColumnWidth(5, 40);
    QCOMPARE(delegate->shownText(grid, cell), FigureDelegate::kTooNarrow);
    // The column as the design sets it: whole or ###, nothing in between.
    grid->setColumnWidth(5, 70);
    // At the design width of 70 the result depends on the figure, so either outcome is accepted,
    // but never a truncated one.
    const QString atDesign = delegate->shownText(grid, cell);
    QVERIFY2(atDesign == shown || atDesign == FigureDelegate::kTooNarrow, qPrintable(atDesign));
    QVERIFY(grid->isVisible());
    window->hide();
}

// Five actions times two ways of getting an empty list gives ten rows. The print button is among
// them, so no print preview may open either.
void TestLedger::emptyListRefusesRecordOperations_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("searchFirst");
    for (const bool search : {false, true}) {
        const char* suffix = search ? " after a search that found nothing" : " of an empty book";
        for (const char* action :
             {"bsSkinSpeedButton5", "bsSkinSpeedButton6", "bsSkinSpeedButton12", "dblclick", "bsSkinSpeedButton9"})
            QTest::addRow("%s%s", action, suffix) << QString::fromLatin1(action) << search;
    }
}

void TestLedger::emptyListRefusesRecordOperations()
{
    QFETCH(QString, action);
    QFETCH(bool, searchFirst);
    Ledger l;
    // A record exists, but a summary that matches nothing empties the list, which must then count
    // as empty.
    if (searchFirst) {
        add("1", kIncome, "2013-07-01", "工资", "X", {"1", "1", "0"});
        l.reload();
        l.combo("cbZhaiyao")->setEditText(QStringLiteral("没有这个"));
        l.click("bsSkinButton1");
    }
    QCOMPARE(l.grid()->model()->rowCount(), 0);
    // The row count is taken before the action so the final comparison proves nothing was deleted.
    const QString rows = QuilletSession::sql(SqliteStore::conn_qx_m, "select count(*) from qx_ab");
    bool opened = false;
    // A QPointer becomes null when the timer is destroyed, and deleting a null pointer does
    // nothing, so the delete below is harmless either way.
    const QPointer<QTimer> watch = whenModal([&opened](QWidget* w) {
        opened = true;
        w->close();
    });
    if (action == QLatin1String("dblclick"))
        QTest::mouseDClick(l.grid()->viewport(), Qt::LeftButton);
    else
        l.click(action.toLatin1().constData());
    // The handler has run to its end: a dialog it opened was shown and closed inside it.
    delete watch;
    // Exactly one message must have been shown: the empty-list text, as information.
    QCOMPARE(l.s.log.texts(), QStringList{kEmpty});
    QCOMPARE(l.s.log.shown.first().kind, messages::Kind::Information);
    QVERIFY(!opened); // no print preview either
    QCOMPARE(QuilletSession::sql(SqliteStore::conn_qx_m, "select count(*) from qx_ab"), rows);
}

// Six records in book 1 and one moved to book 11. Expected rows are named by the first character
// of their summary and listed in reverse order of adding.
void TestLedger::quickSearch_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("counterparty");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QStringList>("expected"); // summaries, newest first

    // With every input empty, all six rows of book 1 match and the other book's row does not.
    QTest::newRow("every input empty") << ""
                                       << ""
                                       << ""
                                       << ""
                                       << "" << QStringList{"f", "e", "d", "c", "b", "a"};
    QTest::newRow("year only") << ""
                               << ""
                               << ""
                               << "2013"
                               << "" << QStringList{"c", "b", "a"};
    // Month 7 matches a (2013-07-01), b (2013-07-15) and d (2011-07-20), but not c (2013-12-07) or
    // f (2009-02-07), whose day is 07, so only the month part of the date is compared.
    QTest::newRow("month only, picked with its blank") << ""
                                                       << ""
                                                       << ""
                                                       << ""
                                                       << " 7" << QStringList{"d", "b", "a"};
    QTest::newRow("month typed without blank") << ""
                                               << ""
                                               << ""
                                               << ""
                                               << "7" << QStringList{"d", "b", "a"};
    // Year and month together narrow the result to July 2013: b and a.
    QTest::newRow("year and month") << ""
                                    << ""
                                    << ""
                                    << "2013"
                                    << " 7" << QStringList{"b", "a"};
    // Month 12 matches only c, dated 2013-12.
    QTest::newRow("two-digit month") << ""
                                     << ""
                                     << ""
                                     << ""
                                     << "12" << QStringList{"c"};
    // The income category matches e, c and a.
    QTest::newRow("category income") << kIncome << ""
                                     << ""
                                     << ""
                                     << "" << QStringList{"e", "c", "a"};
    // Expenses in 2013 give only b; the "other book" row is also a 2013 expense but belongs to
    // book 11.
    QTest::newRow("category expense in 2013") << kExpense << ""
                                              << ""
                                              << "2013"
                                              << "" << QStringList{"b"};
    // Summaries are matched by part: "a" finds the one summary that contains it.
    QTest::newRow("summary part") << ""
                                  << "a"
                                  << ""
                                  << ""
                                  << "" << QStringList{"a"};
    // The part 公司 is found in the counterparties of e and b; the other book's 某公司 row is not
    // listed.
    QTest::newRow("counterparty part") << ""
                                       << ""
                                       << "公司"
                                       << ""
                                       << "" << QStringList{"e", "b"};
    // The quote, percent sign and underscore must each match only summaries that contain that
    // character; as wildcards they would match every row.
    QTest::newRow("quote is a character") << ""
                                          << "'"
                                          << ""
                                          << ""
                                          << "" << QStringList{"d"};
    QTest::newRow("percent is a character") << ""
                                            << "%"
                                            << ""
                                            << ""
                                            << "" << QStringList{"e"};
    QTest::newRow("underscore is a character") << ""
                                               << "_"
                                               << ""
                                               << ""
                                               << "" << QStringList{"f"};
    // A quote in the counterparty input matches O'Brien.
    QTest::newRow("quote in counterparty") << ""
                                           << ""
                                           << "O'"
                                           << ""
                                           << "" << QStringList{"f"};
    // Income in 2012 matches nothing, and the list must end up empty.
    QTest::newRow("nothing found") << kIncome << ""
                                   << ""
                                   << "2012"
                                   << "" << QStringList{};
}

void TestLedger::quickSearch()
{
    QFETCH(QString, category);
    QFETCH(QString, summary);
    QFETCH(QString, counterparty);
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(QStringList, expected);
    Ledger l;
    // Summaries are matched by their first character in these rows: a..f, each with a marker.
    add("1", kIncome, "2013-07-01", "a", "张三", {"1", "1", "0"});
    add("1", kExpense, "2013-07-15", "b", "某公司", {"2", "2", "0"});
    add("1", kIncome, "2013-12-07", "c", "李四", {"3", "3", "0"});
    add("1", kExpense, "2011-07-20", "d'quote", "王五", {"4", "4", "0"});
    add("1", kIncome, "2010-01-17", "e 50%", "另一公司", {"5", "5", "0"});
    add("1", kExpense, "2009-02-07", "f_x", "O'Brien", {"6", "6", "0"});
    // Added to book 1, then moved to book 11 through its b14 column, so it is in the store but
    // belongs to another book.
    add("1", kExpense, "2013-07-02", "other book", "某公司", {"7", "7", "0"});
    QuilletSession::sql(SqliteStore::conn_qx_m, "update qx_ab set b14 = '11' where b3 = 'other book'");
    l.reload();
    // Captured before the search to show that the totals stay those of the whole book.
    const QString totalBefore = l.total("lblShouru");

    l.click("bsSkinSpeedButton7");
    // findText("") finds the blank item at index 0, so an empty category picks "any".
    l.combo("cbLeibie")->setCurrentIndex(l.combo("cbLeibie")->findText(category));
    l.combo("cbZhaiyao")->setEditText(summary);
    l.combo("cbDanwei")->setEditText(counterparty);
    l.combo("cbNian")->setEditText(year);
    l.combo("cbYue")->setEditText(month);
    l.click("bsSkinButton1");

    // Only the first character of each summary is kept, matching the way the expected lists name
    // rows.
    QStringList found;
    for (const QString& s : l.column(3))
        found << s.left(1);
    QCOMPARE(found, expected);
    QCOMPARE(l.total("lblShouru"), totalBefore); // totals stay the whole book's
    QVERIFY(l.s.log.shown.isEmpty());
}

// Keys go where a keyboard sends them: to an open popup (which hands them on), else to the focus.
void pressKeys(const QString& text)
{
    // ASCII characters go through keyClick; others are sent as key events that carry their text,
    // so Han characters arrive without an input method.
    for (const QChar c : text) {
        // Keys go to an open completion popup when there is one, as a real keyboard would send
        // them.
        QWidget* target =
            QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
        if (c.unicode() < 128)
            QTest::keyClick(target, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The same routing as pressKeys, for a single named key.
void pressKey(Qt::Key key)
{
    QWidget* target =
        QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
    QTest::keyClick(target, key);
}

// Each row types into one box and expects no completion to replace the typed text, whether the
// search runs by Return or by the button.
void TestLedger::quickSearchUsesExactlyWhatIsTyped_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("run");          // Return in the box, or a click on 速 查
    QTest::addColumn<QStringList>("expected"); // summaries, newest first
    // Month "1" finds only the January record, 一月, and not 加工费 from month 11.
    QTest::newRow("month 1 is January, not 12") << "cbYue"
                                                << "1"
                                                << "Return" << QStringList{"一月"};
    QTest::newRow("month 1, by the button") << "cbYue"
                                            << "1"
                                            << "click" << QStringList{"一月"};
    // Year "201" matches 2010, 2011 and 2013 as a part of the year, leaving out only 旧账 from 2009;
    // rows come in reverse order of adding.
    QTest::newRow("year 201 is not completed to 2013") << "cbNian"
                                                       << "201"
                                                       << "Return" << QStringList{"ABC", "加工费", "工资", "一月"};
    // 工 matches both 加工费 and 工资 by part; it is not completed to the pick-list item 工资.
    QTest::newRow("工 is not completed to 工资") << "cbZhaiyao"
                                                 << "工"
                                                 << "Return" << QStringList{"加工费", "工资"};
    // "a" is found in abc商行, Alpha, Delta and aBC Ltd, with Latin case ignored; only 中文 lacks it.
    QTest::newRow("a is not completed to aBC Ltd") << "cbDanwei"
                                                   << "a"
                                                   << "click" << QStringList{"ABC", "加工费", "工资", "一月"};
    // "ABC" finds abc商行 and aBC Ltd, so Latin case does not matter in counterparties.
    QTest::newRow("ABC finds abc") << "cbDanwei"
                                   << "ABC"
                                   << "Return" << QStringList{"ABC", "一月"};
    // The same holds in summaries: "abc" finds ABC.
    QTest::newRow("Latin case in the summary") << "cbZhaiyao"
                                               << "abc"
                                               << "Return" << QStringList{"ABC"};
}

void TestLedger::quickSearchUsesExactlyWhatIsTyped()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, run);
    QFETCH(QStringList, expected);
    Ledger l;
    add("1", kIncome, "2010-01-17", "一月", "abc商行", {"1", "1", "0"});
    add("1", kIncome, "2011-12-07", "工资", "Alpha", {"1", "1", "0"});
    add("1", kExpense, "2013-11-20", "加工费", "Delta", {"1", "1", "0"});
    add("1", kExpense, "2013-10-02", "ABC", "aBC Ltd", {"1", "1", "0"});
    add("1", kExpense, "2009-12-01", "旧账", "中文", {"1", "1", "0"});
    // The pick lists hold the texts a completion would fill in.
    for (const char* item : {"工资", "aBC Ltd"}) {
        // Both texts go into both lists, so either box has a completion it could offer.
        addPickItem(PickList::Summaries, QString::fromUtf8(item));
        addPickItem(PickList::Counterparties, QString::fromUtf8(item));
    }
    // Re-reading the lists makes the store publish them, and the search boxes follow what it
    // publishes.
    l.s.f().store->readPickListAgain(PickList::Summaries);
    l.s.f().store->readPickListAgain(PickList::Counterparties);
    l.reload();
    // Shown and active so that focus, typing and popups behave as in real use.
    l.s.f().main->show();
    QVERIFY(QTest::qWaitForWindowExposed(l.s.f().main));
    QApplication::setActiveWindow(l.s.f().main);
    l.s.f().main->showFrame(l.fr);
    l.click("bsSkinSpeedButton7");

    // The temporary made by qPrintable lives until the end of the full expression, which covers
    // the lookup.
    QComboBox* combo = l.combo(qPrintable(box));
    combo->lineEdit()->setFocus();
    pressKeys(typed);
    // Right after typing, the box must already hold exactly what was typed, with nothing filled in
    // inline.
    QCOMPARE(combo->currentText(), typed);
    if (run == QLatin1String("Return")) {
        pressKey(Qt::Key_Return);
        if (QApplication::activePopupWidget()) // a first Return closes an offered list
            pressKey(Qt::Key_Return);
    } else {
        l.click("bsSkinButton1");
    }
    // The search must not change the typed text either.
    QCOMPARE(combo->currentText(), typed);
    QCOMPARE(l.column(3), expected);
    QVERIFY(l.s.log.shown.isEmpty());
    l.s.f().main->hide();
}

// A search with no hits shows no message, but a record action on the resulting empty list shows
// the empty-list message.
void TestLedger::quickSearchThatFindsNothingLeavesAnEmptyList()
{
    Ledger l;
    add("1", kIncome, "2013-07-01", "工资", "X", {"1", "1", "0"});
    l.reload();
    l.combo("cbNian")->setEditText(QStringLiteral("2099"));
    l.click("bsSkinButton1");
    QCOMPARE(l.grid()->model()->rowCount(), 0);
    QVERIFY(l.s.log.shown.isEmpty());
    l.click("bsSkinSpeedButton12");
    QCOMPARE(l.s.log.texts(), QStringList{kEmpty});
}

// Summary and counterparty are set to null, yet a year-only search must still find the record, so
// empty inputs must not filter on those columns.
void TestLedger::emptyInputsMatchRecordsWithEmptyColumns()
{
    Ledger l;
    const QString a = add("1", kExpense, "2013-07-01", "a", "X", {"1", "1", "0"});
    QuilletSession::sql(SqliteStore::conn_qx_m, "update qx_ab set b4 = null, b3 = null where bid = ?", {a});
    l.reload();
    l.combo("cbNian")->setEditText(QStringLiteral("2013"));
    l.click("bsSkinButton1");
    QCOMPARE(l.bids(), QStringList{a});
}

// Shows the frame so focus and key handling work for real.
void TestLedger::quickSearchRunsOnEnterAndPanelShowsAndHides()
{
    Ledger l;
    add("1", kIncome, "2013-07-01", "salary", "X", {"1", "1", "0"});
    add("1", kIncome, "2013-07-02", "bonus", "Y", {"1", "1", "0"});
    l.reload();
    l.s.f().main->show();
    QVERIFY(QTest::qWaitForWindowExposed(l.s.f().main));
    l.s.f().main->showFrame(l.fr);
    // Loaded again after showFrame so the frame is filled while it is on screen.
    l.load();
    auto* panel = child<QWidget>(l.fr, QStringLiteral("sucha"));
    l.click("bsSkinSpeedButton7");
    QVERIFY(panel->isVisible());
    l.click("bsSkinSpeedButton7"); // pressing again does not hide it
    QVERIFY(panel->isVisible());

    QLineEdit* edit = l.combo("cbZhaiyao")->lineEdit();
    edit->setFocus();
    // "sal" matches only "salary", and Return in the box runs the search.
    QTest::keyClicks(edit, QStringLiteral("sal"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(l.column(3), QStringList{"salary"});

    // Enter on the focused clear button clears instead of searching again.
    auto* clear = child<QWidget>(l.fr, QStringLiteral("bsSkinButton2"));
    // Return on the focused clear button clears: both rows return and the summary box is emptied.
    clear->setFocus();
    QTest::keyClick(clear, Qt::Key_Return);
    QCOMPARE(l.column(3).size(), 2);
    QCOMPARE(l.combo("cbZhaiyao")->currentText(), QString());
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("sal"));
    // The keypad Enter key runs the search as Return does.
    QTest::keyClick(edit, Qt::Key_Enter);
    QCOMPARE(l.column(3), QStringList{"salary"});

    // The close button only hides the panel; the filtered list and the typed text remain.
    l.click("bsSkinSpeedButton10");
    QVERIFY(!panel->isVisible());
    // The filter and the inputs stay as they were.
    QCOMPARE(l.column(3), QStringList{"salary"});
    QCOMPARE(l.combo("cbZhaiyao")->currentText(), QStringLiteral("sal"));
    l.s.f().main->hide();
}

// The filters are set to income, 工, X, 2013 and index 6 of the month list, which is " 7" (blank,
// 12, 11, 10, 9, 8, 7), and only a matches them.
void TestLedger::clearSearchRestoresTheWholeBook()
{
    Ledger l;
    const QString a = add("1", kIncome, "2013-07-01", "工资", "X", {"1", "1", "0"});
    const QString b = add("1", kExpense, "2012-07-02", "房租", "Y", {"2", "2", "0"});
    l.reload();
    l.combo("cbLeibie")->setCurrentIndex(1);
    l.combo("cbZhaiyao")->setEditText(QStringLiteral("工"));
    l.combo("cbDanwei")->setEditText(QStringLiteral("X"));
    l.combo("cbNian")->setEditText(QStringLiteral("2013"));
    l.combo("cbYue")->setCurrentIndex(6);
    l.click("bsSkinButton1");
    QCOMPARE(l.bids(), QStringList{a});
    // A record added meanwhile shows after clear, with the totals recalculated.
    const QString c = add("1", kIncome, "2011-01-01", "新", "Z", {"5", "5", "0"});
    // Clearing rereads the book: c, added after the search, appears, and the income total becomes
    // 1 plus 5, ¥6.00; b is an expense and does not count.
    l.click("bsSkinButton2");
    QCOMPARE(l.bids(), (QStringList{c, b, a}));
    for (const char* name : {"cbLeibie", "cbZhaiyao", "cbDanwei", "cbNian", "cbYue"})
        QCOMPARE(l.combo(name)->currentText(), QString());
    QCOMPARE(l.total("lblShouru"), QStringLiteral("¥6.00"));
}

// One row confirms the question and one declines it.
void TestLedger::deleteAsksAndKeepsDetailLines_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("OK deletes") << true;
    QTest::newRow("Cancel keeps") << false;
}

// Deleting a record asks first and leaves its detail lines in place.
void TestLedger::deleteAsksAndKeepsDetailLines()
{
    QFETCH(bool, confirm);
    Ledger l;
    const QString a = add("1", kIncome, "2013-07-01", "A", "X", {"100", "100", "0"});
    const QString b = add("1", kIncome, "2013-07-02", "B", "X", {"50", "50", "0"});
    const QString c = add("1", kIncome, "2013-07-03", "C", "X", {"7", "7", "0"});
    // A detail line tied to record b, so the check at 1048 can show it survives b's deletion.
    addDetail({.kind = "t", .date = "2013-07-02", .summary = "s", .remark = "", .amount = "5", .record = b});
    l.reload();
    // Rows run c, b, a, so row 1 is b.
    l.selectRow(1);
    QCOMPARE(l.currentBid(), b);
    // Sets the answer the next question will receive.
    l.s.log.answerQuestions(confirm);
    l.click("bsSkinSpeedButton6");
    // Exactly one question must have been shown, with the expected title and text.
    QCOMPARE(l.s.log.shown.size(), 1);
    QCOMPARE(l.s.log.shown[0].kind, messages::Kind::Question);
    QCOMPARE(l.s.log.shown[0].title, QStringLiteral("删除确认"));
    QCOMPARE(l.s.log.shown[0].text, QStringLiteral("您确定要删除此记录吗?此操作不可恢复"));
    if (confirm) {
        QCOMPARE(l.bids(), (QStringList{c, a}));
        // With b gone, the income is 100 plus 7, ¥107.00; with b kept it is ¥157.00.
        QCOMPARE(l.total("lblShouru"), QStringLiteral("¥107.00"));
        QCOMPARE(QuilletSession::sql(SqliteStore::conn_qx_m, "select count(*) from qx_ab where bid = ?", {b}), "0");
    } else {
        QCOMPARE(l.bids(), (QStringList{c, b, a}));
        QCOMPARE(l.total("lblShouru"), QStringLiteral("¥157.00"));
    }
    // The detail line in the other file is counted either way; deleting the record does not take
    // it along.
    QCOMPARE(QuilletSession::sql(SqliteStore::conn_qx_u, "select count(*) from qx_ua where ua6 = ?", {b}), "1");

    if (confirm) {
        // Deleting the remaining records leaves an empty grid and empty totals.
        l.click("bsSkinSpeedButton6");
        // These two deletes remove the remaining c and a, with the question still answered yes;
        // the grid is then empty and the total label is empty, not zero.
        l.click("bsSkinSpeedButton6");
        QCOMPARE(l.grid()->model()->rowCount(), 0);
        QCOMPARE(l.total("lblShouru"), QString());
    }
}

// One sort flag starts at ascending and flips with every title click; the clicked title gets the
// arrow of the order just applied.
void TestLedger::titleClicksAlternateWithOneArrow()
{
    Ledger l;
    add("1", kIncome, "2013-07-02", "b", "X", {"1", "1", "0"});
    add("1", kIncome, "2013-07-01", "a", "X", {"1", "1", "0"});
    add("1", kIncome, "2013-07-03", "c", "X", {"1", "1", "0"});
    l.reload();
    QCOMPARE(l.fr->nextSortOrder(), Qt::AscendingOrder);
    l.clickTitle(3);
    QCOMPARE(l.column(3), (QStringList{"a", "b", "c"}));
    QCOMPARE(l.title(3), QStringLiteral("摘要 ∧"));
    QCOMPARE(l.fr->nextSortOrder(), Qt::DescendingOrder);
    l.clickTitle(3);
    QCOMPARE(l.column(3), (QStringList{"c", "b", "a"}));
    QCOMPARE(l.title(3), QStringLiteral("摘要 ∨"));
    QCOMPARE(l.fr->nextSortOrder(), Qt::AscendingOrder);
    l.clickTitle(3);
    QCOMPARE(l.column(3), (QStringList{"a", "b", "c"}));
    QCOMPARE(l.title(3), QStringLiteral("摘要 ∧"));
    // Dates sort as their text, which is chronological.
    l.clickTitle(2);
    // After the third click applied ascending, the flag stands at descending, so the date column
    // sorts newest first. Dates stored as text sort chronologically.
    QCOMPARE(l.column(2), (QStringList{"2013-07-03", "2013-07-02", "2013-07-01"}));
    // Only the sorted column shows an arrow.
    QStringList arrows;
    // Collects every title that carries an arrow; only the last sorted column may.
    for (int c = 0; c < l.grid()->model()->columnCount(); ++c) {
        if (l.title(c).contains(QStringLiteral("∧")) || l.title(c).contains(QStringLiteral("∨")))
            arrows << l.title(c);
    }
    QCOMPARE(arrows, QStringList{"日期 ∨"});
}

// The summary click applies ascending, so the following income click applies descending. Amounts
// sort by value: as text, "100.00" would come before "20.00" and "3.50".
void TestLedger::oneSortFlagServesAllColumnsAndAmountsSortByValue()
{
    Ledger l;
    add("1", kIncome, "2013-07-01", "x", "X", {"100", "1", "99"});
    add("1", kIncome, "2013-07-02", "y", "Y", {"20", "2", "18"});
    add("1", kIncome, "2013-07-03", "z", "Z", {"3.5", "3", "0.5"});
    l.reload();
    l.clickTitle(3); // summary ascending
    l.clickTitle(5); // income total: the same flag, so descending
    QCOMPARE(l.column(5), (QStringList{"100.00", "20.00", "3.50"}));
    QCOMPARE(l.title(5), QStringLiteral("收入总额 ∨"));
    QCOMPARE(l.title(3), QStringLiteral("摘要")); // only the sorted column shows an arrow
    l.clickTitle(5);
    QCOMPARE(l.column(5), (QStringList{"3.50", "20.00", "100.00"}));
    QCOMPARE(l.title(5), QStringLiteral("收入总额 ∧"));
}

void TestLedger::aReloadTakesTheArrowOffAndShowResetsTitles()
{
    Ledger l;
    const QString a = add("1", kIncome, "2013-07-01", "b", "X", {"1", "1", "0"});
    const QString b = add("1", kIncome, "2013-07-02", "a", "X", {"1", "1", "0"});
    l.reload();
    l.clickTitle(3);
    QCOMPARE(l.bids(), (QStringList{b, a}));
    // Refresh restores reverse order of adding, which here happens to equal the summary sort, b
    // before a.
    l.click("bsSkinSpeedButton4");
    QCOMPARE(l.bids(), (QStringList{b, a}));
    l.clickTitle(0); // flag 1: descending by number
    l.clickTitle(0); // ascending
    QCOMPARE(l.bids(), (QStringList{a, b}));
    QCOMPARE(l.title(0), QStringLiteral("编号 ∧"));
    QCOMPARE(l.title(3), QStringLiteral("摘要"));
    // After the number sort, refresh puts b before a again and takes every arrow off.
    l.click("bsSkinSpeedButton4");
    QCOMPARE(l.bids(), (QStringList{b, a})); // newest first again: no title claims an order
    QCOMPARE(l.title(0), QStringLiteral("编号"));
    QCOMPARE(l.title(3), QStringLiteral("摘要"));
    // Refresh leaves the flag where it was, so this click applies descending.
    l.clickTitle(3);
    QCOMPARE(l.title(3), QStringLiteral("摘要 ∨"));
    // The flag is captured to show that showLedger leaves it alone.
    const Qt::SortOrder order = l.fr->nextSortOrder();
    // Showing the ledger reloads the list but leaves the totals to the refresh.
    const QString c = add("1", kIncome, "2013-07-03", "c", "X", {"5", "5", "0"});
    l.fr->showLedger();
    QCOMPARE(l.title(0), QStringLiteral("编号"));
    QCOMPARE(l.title(3), QStringLiteral("摘要"));
    QCOMPARE(l.fr->nextSortOrder(), order);
    QCOMPARE(l.bids(), (QStringList{c, b, a}));
    // showLedger relisted the rows but the total still shows 1 plus 1; only the refresh brings in
    // c's 5, giving ¥7.00.
    QCOMPARE(l.total("lblShouru"), QStringLiteral("¥2.00"));
    l.click("bsSkinSpeedButton4");
    QCOMPARE(l.total("lblShouru"), QStringLiteral("¥7.00"));
}

// Once the list cannot be read, a title click must do nothing: no arrow, no flag change, no
// message.
void TestLedger::titleClickWhileClosedIsIgnored()
{
    Ledger l;
    add("1", kIncome, "2013-07-01", "a", "X", {"1", "1", "0"});
    l.reload();
    // A damaged file: the list cannot be read and stays empty.
    QuilletSession::sql(SqliteStore::conn_qx_m, "alter table qx_ab rename to qx_ab_gone");
    // The refresh fails on the renamed table, shows one message, and leaves the grid empty.
    l.click("bsSkinSpeedButton4");
    QCOMPARE(l.s.log.shown.size(), 1);
    QCOMPARE(l.grid()->model()->rowCount(), 0);
    l.s.log.shown.clear();
    l.clickTitle(3);
    QCOMPARE(l.title(3), QStringLiteral("摘要"));
    QCOMPARE(l.fr->nextSortOrder(), Qt::AscendingOrder);
    QVERIFY(l.s.log.shown.isEmpty());
}

// The first row starts current; rows run c, b, a, so row 2 is a.
void TestLedger::theGridsCurrentRowIsTheRecordWorkedOn()
{
    Ledger l;
    const QString a = add("1", kIncome, "2013-07-01", "a", "X", {"1", "1", "0"});
    const QString b = add("1", kIncome, "2013-07-02", "b", "X", {"1", "1", "0"});
    const QString c = add("1", kIncome, "2013-07-03", "c", "X", {"1", "1", "0"});
    l.reload();
    QCOMPARE(l.grid()->currentIndex().row(), 0);
    l.selectRow(2);
    QCOMPARE(l.currentBid(), a);
    l.selectRow(1);
    // The row is checked as selected under the root index.
    QVERIFY(l.grid()->selectionModel()->isRowSelected(1, {}));
    QCOMPARE(l.currentBid(), b);
    // A sort keeps the same record current.
    l.clickTitle(0);
    // After sorting by number, the current row must still be b.
    QCOMPARE(l.currentBid(), b);
    QCOMPARE(l.grid()->model()->index(l.grid()->currentIndex().row(), 0).data().toString(), b);
    // c exists only to make a third row.
    Q_UNUSED(c);
}

// Each row gives texts in the order added and the expected order after one ascending click.
void TestLedger::textColumnsSortInChineseOrder_data()
{
    QTest::addColumn<QStringList>("texts");     // in the order they are added
    QTest::addColumn<QStringList>("ascending"); // after one title click
    // Latin letters come first, ignoring case, then Han characters by their pinyin reading: 阿 a, 北
    // b, 中 z.
    QTest::newRow("pinyin, Latin letters before Han and without regard to case")
        << QStringList{"北京", "Zed", "阿里", "ABD", "中国", "abc"}
        << QStringList{"abc", "ABD", "Zed", "阿里", "北京", "中国"};
    // By pinyin: gong, guang, li, wang, zhang.
    QTest::newRow("names") << QStringList{"张三", "王五", "李四", "广告", "工资"}
                           << QStringList{"工资", "广告", "李四", "王五", "张三"};
    // Equal but for case: the present order stays (newest first).
    QTest::newRow("case only") << QStringList{"b", "A", "a", "B"} << QStringList{"a", "A", "B", "b"};
}

void TestLedger::textColumnsSortInChineseOrder()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, ascending);
    // Both columns are checked, since add puts the same text in summary and counterparty.
    for (const int column : {3, 4}) {
        // A fresh Ledger for each column, so the first click always applies ascending.
        Ledger l;
        for (const QString& t : texts)
            add("1", kIncome, "2013-07-01", t, t, {"1", "1", "0"});
        l.reload();
        l.clickTitle(column);
        QCOMPARE(l.column(column), ascending);
        l.clickTitle(column);
        QStringList descending = ascending;
        std::reverse(descending.begin(), descending.end());
        // For "case only" the ties keep their listed order both ways: listed B, a, A, b, ascending
        // is a, A, B, b, and descending is B, b, a, A, which is not the reverse, so that
        // comparison is skipped.
        if (QTest::currentDataTag() != QLatin1String("case only")) // ties keep their order both ways
            QCOMPARE(l.column(column), descending);
    }
}

// Each row gives the column to click and how many times.
void TestLedger::aTitleClickKeepsTheSelectedRecord_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("clicks");
    QTest::newRow("summary once") << 3 << 1;
    QTest::newRow("summary twice") << 3 << 2;
    QTest::newRow("income total") << 5 << 1;
    QTest::newRow("number") << 0 << 2;
}

// Uses real mouse clicks on the cell and the header, as a user would.
void TestLedger::aTitleClickKeepsTheSelectedRecord()
{
    QFETCH(int, column);
    QFETCH(int, clicks);
    Ledger l;
    // a is added first, so it sits at the bottom, row 2.
    const QString a = add("1", kIncome, "2013-07-01", "丙", "X", {"300", "1", "0"});
    add("1", kIncome, "2013-07-02", "甲", "X", {"20", "1", "0"});
    add("1", kIncome, "2013-07-03", "乙", "X", {"1", "1", "0"});
    l.reload();
    l.s.f().main->show();
    QVERIFY(QTest::qWaitForWindowExposed(l.s.f().main));
    l.s.f().main->showFrame(l.fr);
    QTableView* grid = l.grid();
    // The user selects the oldest record (the bottom row) and clicks a title, with the mouse.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, 1)).center());
    QCOMPARE(l.currentBid(), a);
    QHeaderView* header = grid->horizontalHeader();
    for (int i = 0; i < clicks; ++i) {
        // The point is the middle of the section in header viewport coordinates;
        // sectionViewportPosition accounts for horizontal scrolling.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    // After the clicks, a must still be current, the only selected row, and shown in the current
    // row.
    QCOMPARE(l.currentBid(), a);
    const QModelIndexList selected = grid->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().data().toString(), a);
    QCOMPARE(grid->model()->index(grid->currentIndex().row(), 0).data().toString(), a);
    l.s.f().main->hide();
}

// Each row gives a category and the description the details dialog should show for it.
void TestLedger::detailsGetDescriptionNumberAndTitle_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("description");
    QTest::newRow("income") << kIncome << QStringLiteral("收入, 工资 , 总额500 已收300 应收200  2013-07-26");
    QTest::newRow("expense") << kExpense << QStringLiteral("支出, 工资 , 总额500 已付300 应付200  2013-07-26");
    // No description for a category the ledger does not know, but never the previous record's number.
    QTest::newRow("other category") << QStringLiteral("其他") << QString();
}

void TestLedger::detailsGetDescriptionNumberAndTitle()
{
    QFETCH(QString, category);
    QFETCH(QString, description);
    Ledger l;
    add("1", kIncome, "2013-07-01", "other", "X", {"1", "1", "0"});
    // A stale record is prepared first, so a category without a description would show whether its
    // number or title was left over.
    Record stale;
    stale.id = QStringLiteral("999");
    stale.category = kIncome;
    stale.summary = QStringLiteral("stale");
    l.s.f().detailLines->prepareFor(stale);
    // The summary keeps its blanks: the texts are used as the ledger holds them.
    const QString bid = add("1", category, "2013-07-26", QStringLiteral(" 工资 "), "X", {"500", "300", "200"});
    // The new record is the one the details must use, shown in row 0.
    l.reload();
    ModalProbe probe;
    probe.expect([&](QWidget* w) {
        // Run while the dialog is modal: it must be the details dialog, titled with the record's
        // number and category.
        QCOMPARE(w, static_cast<QWidget*>(l.s.f().detailLines));
        QCOMPARE(w->windowTitle(),
                 QStringLiteral("编号") + bid + QStringLiteral("的") + category + QStringLiteral("记录明细"));
    });
    l.click("bsSkinSpeedButton12");
    QVERIFY(probe.opened);
    // The blanks of " 工资 " survive into the description, giving ", 工资 ,".
    QCOMPARE(child<QLabel>(l.s.f().detailLines, QStringLiteral("bsSkinStdLabel1"))->text(), description);
    // The record number is set for every category, including one without a description.
    QCOMPARE(l.s.f().detailLines->recordId(), bid);
}

// Row 1 holds a, the older record, and a double click opens the details of the current row.
void TestLedger::doubleClickOpensDetails()
{
    Ledger l;
    const QString a = add("1", kIncome, "2013-07-01", "a", "X", {"1", "1", "0"});
    add("1", kIncome, "2013-07-02", "b", "X", {"1", "1", "0"});
    l.reload();
    l.selectRow(1);
    ModalProbe probe;
    probe.expect();
    QTest::mouseDClick(l.grid()->viewport(), Qt::LeftButton);
    QVERIFY(probe.opened);
    QCOMPARE(l.s.f().detailLines->recordId(), a);
    QCOMPARE(l.s.f().detailLines->windowTitle(), QStringLiteral("编号") + a + QStringLiteral("的收入记录明细"));
}

void TestLedger::editFillsTheDialogOfTheRecordsKind_data()
{
    QTest::addColumn<QString>("category");
    QTest::newRow("income") << kIncome;
    QTest::newRow("expense") << kExpense;
}

// Row 1 is a, because b was added after it. Only the dialog of a's category may be filled; the
// other keeps an empty record number.
void TestLedger::editFillsTheDialogOfTheRecordsKind()
{
    QFETCH(QString, category);
    Ledger l;
    const QString a = add("1", category, "2013-07-01", "a", "X", {"100.00", "40", "60.00"});
    add("1", kIncome, "2013-07-02", "b", "X", {"1", "1", "0"});
    l.reload();
    l.selectRow(1);
    const bool income = category == kIncome;
    QDialog* expected = income ? static_cast<QDialog*>(l.s.f().editIncome) : l.s.f().editExpense;
    ModalProbe probe;
    probe.expect([&](QWidget* w) { QCOMPARE(w, static_cast<QWidget*>(expected)); });
    l.click("bsSkinSpeedButton5");
    QVERIFY(probe.opened);
    QCOMPARE(income ? l.s.f().editIncome->recordId() : l.s.f().editExpense->recordId(), a);
    QCOMPARE(income ? l.s.f().editExpense->recordId() : l.s.f().editIncome->recordId(), QString());
}

// With book 7 current, each control must open its own dialog, and the entry dialogs and the book
// switcher must get that book.
void TestLedger::dialogsOpenWithWhatTheyNeed()
{
    Ledger l;
    addBook({.id = 7, .name = "家庭", .created = "", .remark = "", .current = "0"});
    QuilletSession::sql(SqliteStore::conn_qx_m, "update qx_aa set a6 = case aid when 7 then '1' else '0' end");
    l.load();

    const struct {
        const char* control;
        QWidget* dialog;
    } cases[] = {{"bsSkinSpeedButton2", l.s.f().newIncome},
                 {"bsSkinSpeedButton3", l.s.f().newExpense},
                 {"bsSkinSpeedButton1", l.s.f().newBook},
                 {"bsSkinSpeedButton8", l.s.f().usageGuide},
                 {"bsSkinStdLabel1", l.s.f().bookSwitcher}};
    for (const auto& c : cases) {
        ModalProbe probe;
        QWidget* seen = nullptr;
        probe.expect([&seen](QWidget* w) { seen = w; });
        QWidget* control = child<QWidget>(l.fr, QString::fromLatin1(c.control));
        // The link label is triggered with Return to show the keyboard works; its mouse route is
        // checked at 1359.
        if (qobject_cast<QLabel*>(control)) {
            // The link reacts to the keyboard as to the mouse.
            QTest::keyClick(control, Qt::Key_Return);
        } else {
            QTest::mouseClick(control, Qt::LeftButton);
        }
        QVERIFY2(probe.opened, c.control);
        QCOMPARE(seen, c.dialog);
    }
    // Both new-entry dialogs take the current book's number, 7.
    QCOMPARE(l.s.f().newIncome->bookId(), QStringLiteral("7"));
    QCOMPARE(l.s.f().newExpense->bookId(), QStringLiteral("7"));
    QCOMPARE(l.s.f().bookSwitcher->bannerText(), QStringLiteral("家庭"));

    // A mouse click on the link opens the switcher as well.
    ModalProbe byMouse;
    byMouse.expect();
    QTest::mouseClick(child<QWidget>(l.fr, QStringLiteral("bsSkinStdLabel1")), Qt::LeftButton);
    QVERIFY(byMouse.opened);
}

// The summary item is written but not reread, so the panel shows an empty summary list while the
// reread counterparty list shows its item.
void TestLedger::lookupListsFollowPickListReopeningsAndKeepTypedText()
{
    Ledger l;
    addPickItem(PickList::Summaries, "工资");
    addPickItem(PickList::Counterparties, "某公司");
    l.s.f().store->readPickListAgain(PickList::Counterparties);
    l.click("bsSkinSpeedButton7"); // the lists are read when the panel opens, then followed
    QComboBox* summary = l.combo("cbZhaiyao");
    QComboBox* counterparty = l.combo("cbDanwei");
    QCOMPARE(summary->count(), 0);
    QCOMPARE(counterparty->count(), 1);
    QCOMPARE(counterparty->itemText(0), QStringLiteral("某公司"));
    QCOMPARE(counterparty->currentText(), QString()); // a reopened list picks nothing by itself

    // Text typed before a list update stays after it; the newer item 奖金 is listed first.
    summary->setEditText(QStringLiteral("奖"));
    addPickItem(PickList::Summaries, "奖金");
    l.s.f().store->readPickListAgain(PickList::Summaries);
    QCOMPARE(summary->count(), 2);
    QCOMPARE(summary->itemText(0), QStringLiteral("奖金")); // newest first
    QCOMPARE(summary->currentText(), QStringLiteral("奖"));
}

// Tabbing from the first button must reach each listed control of the frame, panel open.
void TestLedger::tabReachesEveryControl()
{
    Ledger l;
    l.s.f().main->show();
    QVERIFY(QTest::qWaitForWindowExposed(l.s.f().main));
    l.s.f().main->showFrame(l.fr);
    l.click("bsSkinSpeedButton7");
    l.s.f().main->activateWindow();
    auto* first = child<QWidget>(l.fr, QStringLiteral("bsSkinSpeedButton2"));
    // Focus changes may arrive late while the window activates, hence the QTRY wait.
    first->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), first);
    QSet<QString> reached;
    // At most 200 presses; Tab order wraps, so this is enough to visit every control.
    for (int i = 0; i < 200; ++i) {
        QWidget* w = QApplication::focusWidget();
        if (!w)
            break;
        // An editable drop-down takes the focus in its line edit.
        QWidget* named = qobject_cast<QComboBox*>(w->parentWidget()) ? w->parentWidget() : w;
        // Only widgets inside the frame are counted, not the rest of the main window.
        if (l.fr->isAncestorOf(named))
            reached << named->objectName();
        QTest::keyClick(w, Qt::Key_Tab);
    }
    for (const char* name : {"bsSkinSpeedButton2",
                             "bsSkinSpeedButton3",
                             "bsSkinSpeedButton12",
                             "bsSkinSpeedButton5",
                             "bsSkinSpeedButton6",
                             "bsSkinSpeedButton7",
                             "bsSkinSpeedButton4",
                             "bsSkinSpeedButton9",
                             "bsSkinSpeedButton8",
                             "bsSkinStdLabel1",
                             "bsSkinSpeedButton1",
                             "cbLeibie",
                             "cbZhaiyao",
                             "cbDanwei",
                             "cbNian",
                             "cbYue",
                             "bsSkinButton1",
                             "bsSkinButton2",
                             "bsSkinSpeedButton10",
                             "bsSkinDBGrid1"})
        QVERIFY2(reached.contains(QString::fromLatin1(name)), name);
    l.s.f().main->hide();
}

// The year list offers the years of the current book's records and this year, newest first, and
// follows records written while the panel is open.
void TestLedger::yearListOffersTheBooksYearsNewestFirst()
{
    // Book 1 has years 2019 and 2021; 2015 belongs to book 11 and must not be offered.
    Ledger l;
    addBook({.id = 11, .name = "B", .created = "", .remark = "", .current = "0"});
    add("1", kIncome, "2019-03-01", "a", "X", {"1", "1", "0"});
    add("1", kExpense, "2021-12-31", "b", "X", {"1", "1", "0"});
    add("1", kIncome, "2019-07-01", "c", "X", {"1", "1", "0"});
    add("11", kIncome, "2015-01-01", "d", "X", {"1", "1", "0"}); // another book's year
    l.reload();
    const int now = QDate::currentDate().year();
    // Adds the current year if missing, sorts newest first and puts the blank item in front, as
    // the year box lists them.
    auto expected = [now](QList<int> years) {
        if (!years.contains(now))
            years << now;
        std::sort(years.begin(), years.end(), std::greater<>());
        QStringList out{QString()};
        for (int y : years)
            out << QString::number(y);
        return out;
    };
    auto items = [&l] {
        QStringList out;
        for (int i = 0; i < l.combo("cbNian")->count(); ++i)
            out << l.combo("cbNian")->itemText(i);
        return out;
    };
    l.click("bsSkinSpeedButton7");
    QCOMPARE(items(), expected({2019, 2021}));
    // A year typed stays while the list follows a new record's year.
    l.combo("cbNian")->setEditText(QStringLiteral("2019"));
    // A record added through the data layer while the panel is open; the year list must pick up
    // 2030.
    QVERIFY(l.s.data()->addRecord(QStringLiteral("1"),
                                  {kIncome, QStringLiteral("2030-01-02"), QStringLiteral("e"), QStringLiteral("X"),
                                   QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0")}));
    QCOMPARE(items(), expected({2019, 2021, 2030}));
    QCOMPARE(l.combo("cbNian")->currentText(), QStringLiteral("2019"));
    // Searching 2019 finds c and a, in reverse order of adding.
    l.click("bsSkinButton1");
    QCOMPARE(l.column(3), (QStringList{"c", "a"}));
}

// Esc on a drop-down that is open closes the drop-down; the panel stays until the next Esc.
void TestLedger::escapeOnAnOpenDropDownClosesOnlyTheDropDown()
{
    // Run for a non-editable box and an editable one; the panel is reopened on each pass.
    Ledger l;
    add("1", kIncome, "2019-03-01", "a", "X", {"1", "1", "0"});
    l.reload();
    MainWindow* main = l.s.f().main;
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    main->showFrame(l.fr);
    QApplication::setActiveWindow(main);
    auto* panel = child<QWidget>(l.fr, QStringLiteral("sucha"));
    for (const char* name : {"cbLeibie", "cbNian"}) {
        l.click("bsSkinSpeedButton7");
        QComboBox* combo = l.combo(name);
        combo->setFocus();
        QTRY_VERIFY(combo->hasFocus());
        // Alt+Down opens the drop-down; the focused widget may be the line edit of an editable
        // box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(combo->view()->isVisible());
        // The first Escape closes only the drop-down, and focus returns to the box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!combo->view()->isVisible());
        QVERIFY2(panel->isVisible(), name);
        QTRY_VERIFY(combo->hasFocus());
        // The second Escape hides the panel.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY2(!panel->isVisible(), name);
    }
    QVERIFY(l.s.log.shown.isEmpty());
    main->hide();
}

QUILLET_TEST_MAIN(TestLedger)
#include "tst_ledger.moc"
