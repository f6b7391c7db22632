// The income and expense summary frames: listing, sorting, refresh, printing, keyboard.
#include "printedpdf.h"
#include "quilletsession.h"

#include "quillet/books/ledgerframe.h"
#include "quillet/common/application.h"
#include "quillet/core/money.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/core/store.h"
#include "quillet/info/usageguide.h"
#include "quillet/printing/report.h"
#include "quillet/reports/expensesummaryframe.h"
#include "quillet/reports/incomesummaryframe.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/shell/navigationbar.h"
#include "quillet/shell/welcomeframe.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QSet>
#include <QTableView>
#include <QTest>

namespace {

// The category texts are used both as record data and to choose a frame.
const QString kIncome = QStringLiteral("收入");
const QString kExpense = QStringLiteral("支出");
// kEmpty is the exact information text expected when printing a book with no records. The doubled
// backslash puts a single backslash into the text.
const QString kEmpty = QStringLiteral("此账本无收支记录,请先新增收入\\支出记录。");

// The report layouts the build put beside the programs, installed into the case's program folder.
void installLayouts(const TempProgramFolder& folder)
{
    // The print subfolder is created first because QFile::copy does not create missing folders.
    QDir().mkpath(folder.file(QStringLiteral("print")));
    for (const char* name : {"print/sr.json", "print/zc.json"}) {
        const QString from = QDir(TempProgramFolder::buildDir()).filePath(QString::fromLatin1(name));
        // QFile::copy fails if the source is missing or the target already exists. qFatal then
        // ends the whole test run, not just this case.
        if (!QFile::copy(from, folder.file(QString::fromLatin1(name))))
            qFatal("cannot install %s", name);
    }
}

// One quillet with book 1 current, loaded as the main window loads it, and both summary frames.
// Prints go through the preview into a PDF file that is read back.
struct Summaries {
    // Members are initialised in declaration order, so the session exists before m reads
    // s.f().main. The session is given installLayouts.
    QuilletSession s{installLayouts};
    MainWindow* m = s.f().main;
    // printed counts only the prints that produced a PDF without error. It also numbers the output
    // files, so each print writes to a file of its own.
    int printed = 0;
    // text holds the text of the last successful print. A failed print leaves both printed and
    // text as they were.
    QString text;

    Summaries()
    {
        // The book is opened and the ledger shown first, so the summary frames start from the
        // state the main window leaves behind.
        m->ledgerFrame()->openCurrentBook();
        m->ledgerFrame()->showLedger();
    }
    // 打 印 in a frame; what the preview exported, read back from the PDF, one text line per row.
    void print(SummaryFrame* fr)
    {
        // For example, after two successful prints the next one writes print3.pdf.
        const QString file = s.folder.file(QStringLiteral("print%1.pdf").arg(printed + 1));
        const PrintedPdf pdf = printToPdf([fr] { click(fr, "bsSkinSpeedButton9"); }, file);
        // A print that fails or is refused returns here. Tests tell it apart by printed staying
        // the same.
        if (!pdf.error.isEmpty())
            return;
        ++printed;
        // Lines are trimmed and empty ones dropped. For example, " a \n\n b " becomes "a\nb", so
        // layout padding and blank lines do not affect the checks.
        QStringList lines = pdf.text().split(QLatin1Char('\n'));
        for (QString& line : lines)
            line = line.trimmed();
        lines.removeAll(QString());
        text = lines.join(QLatin1Char('\n'));
    }

    // The frame of a category: 收入 or 支出.
    SummaryFrame* frame(const QString& category) const
    {
        // Any text other than kIncome selects the expense frame.
        return category == kIncome ? static_cast<SummaryFrame*>(m->incomeSummaryFrame())
                                   : static_cast<SummaryFrame*>(m->expenseSummaryFrame());
    }
    // The navigation item that shows it, clicked as a user does.
    void navigate(const QString& category) const
    {
        // Items0 shows income and Items1 shows expense. navigateToLedger below uses Items2.
        const char* item =
            category == kIncome ? "bsSkinButtonsBar1Sections0Items0" : "bsSkinButtonsBar1Sections0Items1";
        // A real mouse click on the navigation button runs the same code path as a user choosing
        // the item.
        QTest::mouseClick(child<QAbstractButton>(m->navigationBar(), QString::fromLatin1(item)), Qt::LeftButton);
    }
    void navigateToLedger() const
    {
        QTest::mouseClick(
            child<QAbstractButton>(m->navigationBar(), QStringLiteral("bsSkinButtonsBar1Sections0Items2")),
            Qt::LeftButton);
    }
    static QTableView* grid(SummaryFrame* fr) { return child<QTableView>(fr, QStringLiteral("bsSkinDBGrid1")); }
    // The rows the ledger's grid lists.
    int ledgerRows() const
    {
        // This is the ledger's own grid. Its row count shows whether frame activity touched the
        // ledger's list.
        return child<QTableView>(m->ledgerFrame(), QStringLiteral("bsSkinDBGrid1"))->model()->rowCount();
    }
    // As shown; with Qt::EditRole the stored texts, which tell equal amounts apart.
    static QStringList column(SummaryFrame* fr, int col, int role = Qt::DisplayRole)
    {
        // With Qt::DisplayRole the texts are as displayed. Qt::EditRole gives the stored text, for
        // example "3.5" where the grid shows "3.50".
        QStringList out;
        const QAbstractItemModel* model = grid(fr)->model();
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, col).data(role).toString();
        return out;
    }
    static QStringList bids(SummaryFrame* fr) { return column(fr, 0); }
    static QString title(SummaryFrame* fr, int col)
    {
        // The header text includes any sort arrow, for example "摘要 ∧" after an ascending sort on
        // column 3.
        return grid(fr)->model()->headerData(col, Qt::Horizontal).toString();
    }
    static QStringList titles(SummaryFrame* fr)
    {
        QStringList out;
        for (int c = 0; c < grid(fr)->model()->columnCount(); ++c)
            out << title(fr, c);
        return out;
    }
    // Emitting sectionClicked directly runs the frame's sort handler without needing a visible
    // window. The test that sorts by clicking the header with the mouse covers the real click
    // path.
    static void clickTitle(SummaryFrame* fr, int col) { Q_EMIT grid(fr)->horizontalHeader()->sectionClicked(col); }
    static void click(SummaryFrame* fr, const char* name)
    {
        QTest::mouseClick(child<QAbstractButton>(fr, QString::fromLatin1(name)), Qt::LeftButton);
    }
    // Adds book 11 and makes it current, as the switch dialog leaves things.
    void makeBook11Current() const
    {
        // Every book's a6 is set to '0' before book 11 is added with current "1", leaving book 11
        // as the only one marked. The ledger then reopens the current book.
        QuilletSession::sql(SqliteStore::conn_qx_m, QStringLiteral("update qx_aa set a6 = '0'"));
        addBook({.id = 11, .name = "第十一本", .created = "2013-07-01 10:00:00", .remark = "", .current = "1"});
        m->ledgerFrame()->openCurrentBook();
    }
    void makeBook1Current() const
    {
        // The CASE expression gives book 1 the value '1' and every other row '0'. Only the ledger
        // is reopened here; the summary frames reload when they are next shown.
        QuilletSession::sql(SqliteStore::conn_qx_m, QStringLiteral("update qx_aa set a6 = case aid when 1 then "
                                                                   "'1' else '0' end"));
        m->ledgerFrame()->openCurrentBook();
    }
    // Checks that the texts appear in the printed text in the given order.
    bool printedInOrder(const QStringList& texts) const { return PrintedPdf::inOrder(text, texts); }
};

// Returns the new record's number, which is what column 0 shows. Every record gets the same unit
// name, and the date defaults to 2013-07-01. The three amounts are the total, the settled amount
// and the outstanding amount, in grid columns 5, 6 and 7.
QString add(const QString& book, const QString& category, const QString& summary, const QStringList& amounts,
            const QString& date = QStringLiteral("2013-07-01"))
{
    return addRecord(book, category, date, summary, QStringLiteral("某公司"), amounts);
}

QString other(const QString& category)
{
    // Returns the other category.
    return category == kIncome ? kExpense : kIncome;
}

} // namespace

class TestSummaries : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layoutFollowsTheDesign_data();
    void layoutFollowsTheDesign();
    void listsTheCurrentBooksRecordsOfItsCategoryNewestFirst_data();
    void listsTheCurrentBooksRecordsOfItsCategoryNewestFirst();
    void showingAgainReloadsAfterOtherFrames_data();
    void showingAgainReloadsAfterOtherFrames();
    void titleClicksAlternateWithOneArrow_data();
    void titleClicksAlternateWithOneArrow();
    void oneSortFlagPerGridAndAmountsSortByValue();
    void aTitleClickSortsInChineseOrderAndKeepsTheSelectedRecord_data();
    void aTitleClickSortsInChineseOrderAndKeepsTheSelectedRecord();
    void aReloadTakesTheArrowOffAndShowResetsTitles();
    void titleClickWhileClosedIsIgnored();
    void printsTheFramesRowsTitleAndExactTotals_data();
    void printsTheFramesRowsTitleAndExactTotals();
    void printOfABookWithoutRecordsIsRefused_data();
    void printOfABookWithoutRecordsIsRefused();
    void printWithOnlyTheOtherCategoryPrintsNoRows();
    void printWithMissingLayoutIsReported();
    void printWithAnAmountThatIsNotANumberChangesNothing();
    void helpOpensTheGuide();
    void keyboardReachesEverythingAndSorts();
    void amountColumnsAreRightAlignedAndShowTwoDecimals();
};

void TestSummaries::layoutFollowsTheDesign_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("frameName");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<int>>("widths");
    QTest::newRow("income") << kIncome << "Fr_shouru1" << QStringList{"编号",     "类别",     "日期",     "摘要",
                                                                      "单位名称", "收入总额", "已收金额", "应收账款"}
                            << QList<int>{50, 50, 75, 140, 200, 65, 65, 63};
    // The two layouts differ only in their amount titles and the last column's width: 63 for
    // income, 65 for expense.
    QTest::newRow("expense") << kExpense << "Fr_zhichu1" << QStringList{"编号",     "类别",     "日期",     "摘要",
                                                                        "单位名称", "支出总额", "已付金额", "应付账款"}
                             << QList<int>{50, 50, 75, 140, 200, 65, 65, 65};
}

void TestSummaries::layoutFollowsTheDesign()
{
    QFETCH(QString, category);
    QFETCH(QString, frameName);
    QFETCH(QStringList, titles);
    QFETCH(QList<int>, widths);
    Summaries t;
    SummaryFrame* fr = t.frame(category);
    QCOMPARE(fr->objectName(), frameName);
    QCOMPARE(fr->category(), category);
    // The frame's own list, read when the frame is first shown.
    QCOMPARE(Summaries::grid(fr)->model(), static_cast<QAbstractItemModel*>(fr->summaryList()));
    // Each frame has its own list. Sorting or reloading one frame never touches the other's rows.
    QVERIFY(fr->summaryList() != t.frame(other(category))->summaryList());
    // The list is empty and unloaded until the frame is first shown.
    QVERIFY(!fr->summaryList()->isLoaded());
    // A grid's first title click always sorts ascending.
    QVERIFY(fr->sortsAscendingNext());
    QVERIFY(!fr->isVisibleTo(t.m)); // hidden until its navigation item is chosen

    QCOMPARE(Summaries::titles(fr), titles);
    QTableView* grid = Summaries::grid(fr);
    for (int c = 0; c < widths.size(); ++c)
        QCOMPARE(grid->columnWidth(c), widths[c]);
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(grid->showGrid());
    QCOMPARE(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    QVERIFY(!grid->horizontalHeader()->isHidden());

    // The banner's pictures read as their words.
    QStringList banner;
    // The banner's labels are found through their accessible names, since their pictures hold the
    // words.
    for (QLabel* l : fr->findChildren<QLabel*>())
        banner << l->accessibleName();
    QVERIFY(banner.contains(category + QStringLiteral("汇总")));
    QVERIFY(banner.contains(QStringLiteral("永久免费的管理软件")));

    const struct {
        const char* name;
        const char* caption;
    } buttons[] = {{"bsSkinSpeedButton4", "刷新"}, {"bsSkinSpeedButton9", "打 印"}, {"bsSkinSpeedButton8", "帮 助"}};
    // Starting at -1 lets the first button's position pass. Each later button must sit further
    // along in its parent's layout.
    int previous = -1;
    for (const auto& b : buttons) {
        auto* button = child<QAbstractButton>(fr, QString::fromLatin1(b.name));
        QCOMPARE(button->text(), QString::fromUtf8(b.caption));
        QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), QString::fromUtf8(b.caption));
        // Each button must take Tab focus, which the keyboard test relies on.
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
        QVERIFY(!button->icon().isNull());
        const int at = button->parentWidget()->layout()->indexOf(button);
        QVERIFY(at > previous); // left to right
        previous = at;
    }
    QVERIFY(!QAccessible::queryAccessibleInterface(grid)->text(QAccessible::Name).isEmpty());
}

void TestSummaries::listsTheCurrentBooksRecordsOfItsCategoryNewestFirst_data()
{
    QTest::addColumn<QString>("category");
    QTest::newRow("income") << kIncome;
    QTest::newRow("expense") << kExpense;
}

void TestSummaries::listsTheCurrentBooksRecordsOfItsCategoryNewestFirst()
{
    QFETCH(QString, category);
    Summaries t;
    // Book 1 gets two records of this category plus one of the other. Book 11 gets one of each.
    const QString mine1 = add("1", category, "一号甲", {"1", "1", "0"});
    add("11", category, "十一号甲", {"2", "2", "0"});
    add("1", other(category), "一号乙", {"3", "3", "0"});
    const QString mine2 = add("1", category, "一号丙", {"4", "4", "0"});
    add("11", other(category), "十一号乙", {"5", "5", "0"});
    SummaryFrame* fr = t.frame(category);
    // The ledger is reloaded here, so it holds book 1's three records before any frame is shown.
    t.m->ledgerFrame()->reloadLedger();

    t.navigate(category);
    QVERIFY(fr->isVisibleTo(t.m));
    for (QWidget* f : QList<QWidget*>{t.m->welcomeFrame(), t.m->ledgerFrame(), t.frame(other(category))})
        QVERIFY(!f->isVisibleTo(t.m));
    // mine1 and mine2 share the default date, so listing mine2 first cannot come from the date
    // alone.
    QCOMPARE(Summaries::bids(fr), (QStringList{mine2, mine1}));
    QCOMPARE(Summaries::column(fr, 1), (QStringList{category, category}));
    // The amount columns are the frame's own category's.
    QCOMPARE(Summaries::column(fr, 5), (QStringList{"4.00", "1.00"}));
    // No message was shown while listing.
    QVERIFY(t.s.log.shown.isEmpty());

    // Book 11 holds its own records only: "1" never matches "11" or the other way round.
    t.makeBook11Current();
    // Book 11 now has 十一号甲 and 十一号丙 of this category. 十一号乙 is of the other category and stays out.
    // Book 1 keeps three records, which the ledger, not reloaded since, still lists.
    const QString mine3 = add("11", category, "十一号丙", {"6", "6", "0"});
    t.navigate(category);
    QCOMPARE(Summaries::column(fr, 3), (QStringList{"十一号丙", "十一号甲"}));
    QCOMPARE(Summaries::bids(fr).first(), mine3);
    // The ledger's list is not the frame's: it still lists book 1 as loaded.
    QCOMPARE(t.ledgerRows(), 3);
}

void TestSummaries::showingAgainReloadsAfterOtherFrames_data()
{
    listsTheCurrentBooksRecordsOfItsCategoryNewestFirst_data();
}

void TestSummaries::showingAgainReloadsAfterOtherFrames()
{
    QFETCH(QString, category);
    Summaries t;
    SummaryFrame* fr = t.frame(category);
    SummaryFrame* twin = t.frame(other(category));
    const QString a = add("1", category, "甲", {"1", "1", "0"});
    t.navigate(category);
    // The first showing loads the list with the single record.
    QCOMPARE(Summaries::bids(fr), QStringList{a});

    // A record added while another frame shows: the frame keeps its rows until loaded again.
    t.navigate(other(category));
    QVERIFY(twin->isVisibleTo(t.m) && !fr->isVisibleTo(t.m));
    const QString b = add("1", category, "乙", {"2", "2", "0"});
    // b is in the database but the hidden frame has not reloaded, so its list still holds only a.
    QCOMPARE(Summaries::bids(fr), QStringList{a});
    t.navigateToLedger();
    t.navigate(category);
    // Showing the frame again reloads it, and b, the newer record, comes first.
    QCOMPARE(Summaries::bids(fr), (QStringList{b, a}));

    // Another book made current elsewhere: the next showing lists that book.
    t.makeBook11Current();
    t.navigateToLedger();
    t.navigate(category);
    // Book 11 has no records in this case, so the list is empty.
    QCOMPARE(Summaries::bids(fr), QStringList());
    t.makeBook1Current();
    // Here the frame was already showing. Choosing its item again still reloads it and picks up
    // book 1 once more.
    t.navigate(category);
    QCOMPARE(Summaries::bids(fr), (QStringList{b, a}));
}

void TestSummaries::titleClicksAlternateWithOneArrow_data()
{
    listsTheCurrentBooksRecordsOfItsCategoryNewestFirst_data();
}

void TestSummaries::titleClicksAlternateWithOneArrow()
{
    QFETCH(QString, category);
    Summaries t;
    // The records are added in date order b, a, c, which is not their summary order. This way the
    // sort by column 3 is visible in the result.
    add("1", category, "b", {"1", "1", "0"}, "2013-07-02");
    add("1", category, "a", {"1", "1", "0"}, "2013-07-01");
    add("1", category, "c", {"1", "1", "0"}, "2013-07-03");
    SummaryFrame* fr = t.frame(category);
    t.navigate(category);
    Summaries::clickTitle(fr, 3);
    QCOMPARE(Summaries::column(fr, 3), (QStringList{"a", "b", "c"}));
    QCOMPARE(Summaries::title(fr, 3), QStringLiteral("摘要 ∧"));
    // Each click flips the grid's flag. After the ascending click, the next click sorts
    // descending.
    QVERIFY(!fr->sortsAscendingNext());
    Summaries::clickTitle(fr, 3);
    QCOMPARE(Summaries::column(fr, 3), (QStringList{"c", "b", "a"}));
    QCOMPARE(Summaries::title(fr, 3), QStringLiteral("摘要 ∨"));
    QVERIFY(fr->sortsAscendingNext());
    Summaries::clickTitle(fr, 3);
    QCOMPARE(Summaries::column(fr, 3), (QStringList{"a", "b", "c"}));
    QCOMPARE(Summaries::title(fr, 3), QStringLiteral("摘要 ∧"));
    // The flag is the grid's: the date column now sorts descending and alone shows an arrow.
    Summaries::clickTitle(fr, 2);
    // The flag was left at ascending after three clicks on column 3. Clicking column 2 sorts it
    // ascending rather than starting again.
    QCOMPARE(Summaries::column(fr, 2), (QStringList{"2013-07-03", "2013-07-02", "2013-07-01"}));
    QCOMPARE(Summaries::title(fr, 2), QStringLiteral("日期 ∨"));
    QCOMPARE(Summaries::title(fr, 3), QStringLiteral("摘要"));
    // The twin's grid has its own flag and titles.
    QVERIFY(t.frame(other(category))->sortsAscendingNext());
    // The other frame's grid never received a click, so its titles and flag are still the starting
    // ones.
    QCOMPARE(Summaries::title(t.frame(other(category)), 3), QStringLiteral("摘要"));
}

void TestSummaries::aTitleClickSortsInChineseOrderAndKeepsTheSelectedRecord_data()
{
    listsTheCurrentBooksRecordsOfItsCategoryNewestFirst_data();
}

void TestSummaries::aTitleClickSortsInChineseOrderAndKeepsTheSelectedRecord()
{
    QFETCH(QString, category);
    Summaries t;
    // 丙 is added first and so is the oldest. Newest-first order puts it in the bottom row, row 4
    // of 5.
    const QString selected = add("1", category, "丙", {"1", "1", "0"});
    for (const char* summary : {"甲", "乙", "Zed", "abc"})
        add("1", category, QString::fromUtf8(summary), {"1", "1", "0"});
    SummaryFrame* fr = t.frame(category);
    t.m->show();
    // Real mouse clicks need the window exposed, so that visualRect and the header positions map
    // to points on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(t.m));
    t.navigate(category);
    QTableView* grid = Summaries::grid(fr);
    // The user clicks the oldest record (the bottom row), then the title of 摘要, with the mouse.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(4, 1)).center());
    QHeaderView* header = grid->horizontalHeader();
    // The click lands in the middle of section 3 of the header, as a user's click on 摘要 would.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(3) + header->sectionSize(3) / 2, header->height() / 2));
    // Latin texts come first with letter case ignored, so "abc" sorts before "Zed" although 'Z'
    // has a lower code than 'a'. The Chinese texts follow in reading order: bing, jia, yi.
    QCOMPARE(Summaries::column(fr, 3), (QStringList{"abc", "Zed", "丙", "甲", "乙"}));
    // Exactly one row stays selected, and it is still the 丙 record even though the sort moved it.
    // The current index follows it as well.
    const QModelIndexList rows = grid->selectionModel()->selectedRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().data().toString(), selected);
    QCOMPARE(grid->model()->index(grid->currentIndex().row(), 0).data().toString(), selected);
    t.m->hide();
}

void TestSummaries::oneSortFlagPerGridAndAmountsSortByValue()
{
    Summaries t;
    // Each record's amounts are its total, the paid amount and the payable amount.
    add("1", kExpense, "x", {"100", "1", "99"});
    add("1", kExpense, "y", {"20", "2", "18"});
    add("1", kExpense, "z", {"3.5", "3", "0.5"});
    add("1", kExpense, "w", {"100.00", "0", "100"});
    SummaryFrame* fr = t.frame(kExpense);
    t.navigate(kExpense);
    Summaries::clickTitle(fr, 5); // ascending by value: 3.5 < 20 < 100 = 100.00 (stable)
    // Ascending by value: 3.5, 20, 100. The two records worth 100 keep their loaded newest-first
    // order, so w ("100.00") comes before x ("100").
    QCOMPARE(Summaries::column(fr, 5, Qt::EditRole), (QStringList{"3.5", "20", "100.00", "100"}));
    QCOMPARE(Summaries::column(fr, 5), (QStringList{"3.50", "20.00", "100.00", "100.00"}));
    QCOMPARE(Summaries::title(fr, 5), QStringLiteral("支出总额 ∧"));
    // The flag now says descending, so column 7 sorts as 100, 99, 18, 0.5, and the stored "0.5" is
    // displayed as "0.50".
    Summaries::clickTitle(fr, 7);
    QCOMPARE(Summaries::column(fr, 7), (QStringList{"100.00", "99.00", "18.00", "0.50"}));
    QCOMPARE(Summaries::title(fr, 7), QStringLiteral("应付账款 ∨"));
    // After the third click the flag is ascending again. Ascending record numbers give the records
    // in the order they were added.
    Summaries::clickTitle(fr, 0); // record numbers as numbers
    QCOMPARE(Summaries::column(fr, 3), (QStringList{"x", "y", "z", "w"}));
}

void TestSummaries::aReloadTakesTheArrowOffAndShowResetsTitles()
{
    Summaries t;
    // a's summary is "b" and b's summary is "a", so sorting by summary reverses the order in which
    // the records were added.
    const QString a = add("1", kIncome, "b", {"1", "1", "0"});
    const QString b = add("1", kIncome, "a", {"1", "1", "0"});
    SummaryFrame* fr = t.frame(kIncome);
    t.navigate(kIncome);
    Summaries::clickTitle(fr, 3);
    QCOMPARE(Summaries::bids(fr), (QStringList{b, a}));
    // The first click on column 0 sorts descending (b, a). The second sorts ascending (a, b) and
    // leaves the flag at descending.
    Summaries::clickTitle(fr, 0);
    Summaries::clickTitle(fr, 0);
    QCOMPARE(Summaries::bids(fr), (QStringList{a, b}));
    QVERIFY(!fr->sortsAscendingNext());

    QCOMPARE(Summaries::title(fr, 0), QStringLiteral("编号 ∧"));
    QCOMPARE(Summaries::title(fr, 3), QStringLiteral("摘要"));

    // Refresh: newest first again and new records in, no title claiming an order, flag untouched.
    const QString c = add("1", kIncome, "c", {"1", "1", "0"});
    // Refresh reloads the list, so c appears first. Refresh clears the arrow but leaves the flag
    // as it was.
    Summaries::click(fr, "bsSkinSpeedButton4");
    QCOMPARE(Summaries::bids(fr), (QStringList{c, b, a}));
    QCOMPARE(Summaries::title(fr, 0), QStringLiteral("编号"));
    QCOMPARE(Summaries::title(fr, 3), QStringLiteral("摘要"));
    QVERIFY(!fr->sortsAscendingNext());

    // The navigation item restores the plain titles; the next click follows the flag as left.
    t.navigate(kIncome);
    // The list is the same, but the titles are reset to their plain text.
    QCOMPARE(Summaries::titles(fr),
             (QStringList{"编号", "类别", "日期", "摘要", "单位名称", "收入总额", "已收金额", "应收账款"}));
    QVERIFY(!fr->sortsAscendingNext());
    // The flag survived both the reload and the navigation, so this click sorts column 0
    // descending.
    Summaries::clickTitle(fr, 0);
    QCOMPARE(Summaries::title(fr, 0), QStringLiteral("编号 ∨"));
    QCOMPARE(Summaries::bids(fr), (QStringList{c, b, a}));
    QVERIFY(t.s.log.shown.isEmpty());
}

void TestSummaries::titleClickWhileClosedIsIgnored()
{
    Summaries t;
    SummaryFrame* fr = t.frame(kIncome);
    // The frame has never been shown, so its list has not been loaded.
    QVERIFY(!fr->summaryList()->isLoaded()); // never shown yet
    // A click on an unloaded grid must change nothing: no arrow, no flip of the flag, no message.
    Summaries::clickTitle(fr, 3);
    QCOMPARE(Summaries::title(fr, 3), QStringLiteral("摘要"));
    QVERIFY(fr->sortsAscendingNext());
    QVERIFY(t.s.log.shown.isEmpty());
}

void TestSummaries::printsTheFramesRowsTitleAndExactTotals_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("totals");
    QTest::addColumn<QStringList>("absent"); // texts only the other layout has
    QTest::newRow("income") << kIncome << "默认账本 的收入汇总"
                            << QStringList{"收入总计: ¥200.30", "已收总计: ¥100.10", "应收总计: ¥100.20"}
                            << QStringList{"支出总额", "支出总计"};
    QTest::newRow("expense") << kExpense << "默认账本 的支出汇总"
                             << QStringList{"支出总计: ¥200.30", "已付总计: ¥100.10", "应付总计: ¥100.20"}
                             << QStringList{"收入总额", "收入总计"};
}

void TestSummaries::printsTheFramesRowsTitleAndExactTotals()
{
    QFETCH(QString, category);
    QFETCH(QString, heading);
    QFETCH(QStringList, totals);
    QFETCH(QStringList, absent);
    Summaries t;
    // In book 1 this category totals 100 + 100.00 + 0.1 + 0.2 = 200.30. The settled amounts sum to
    // 100 + 0 + 0.1 + 0 = 100.10, and the outstanding amounts to 0 + 100.00 + 0 + 0.2 = 100.20.
    // Records of the other category and of book 11 are left out of the sums.
    add("1", category, "第一笔", {"100", "100", "0"});
    add("1", other(category), "别类", {"7", "7", "0"});
    add("11", category, "别的账本", {"9", "9", "0"});
    add("1", category, "第二笔", {"100.00", "0", "100.00"});
    add("1", category, "第三笔", {"0.1", "0.1", "0"});
    add("1", category, "第四笔", {"0.2", "0", "0.2"});
    SummaryFrame* fr = t.frame(category);
    t.navigate(category);
    Summaries::clickTitle(fr, 3); // the grid's order does not matter to the print
    t.print(fr);
    QCOMPARE(t.printed, 1);
    QVERIFY(t.s.log.shown.isEmpty());
    // The heading begins with the current book's name. On failure, the first 80 characters are
    // shown.
    QVERIFY2(t.text.startsWith(heading), qPrintable(t.text.left(80)));
    QVERIFY(t.printedInOrder({"编号", "类别", "日期", "摘要", "单位名称"}));
    // The print lists its records newest first, whatever order the grid was sorted into.
    QVERIFY(t.printedInOrder({"第四笔", "第三笔", "第二笔", "第一笔"}));
    QVERIFY(!t.text.contains(QStringLiteral("别类")));
    QVERIFY(!t.text.contains(QStringLiteral("别的账本")));
    for (const QString& total : totals)
        QVERIFY2(t.text.contains(total), qPrintable(total + QStringLiteral(" in ") + t.text.right(120)));
    // The absent texts belong only to the other category's layout, which proves the right layout
    // file was used.
    for (const QString& text : absent)
        QVERIFY(!t.text.contains(text));

    // The frame's own grid keeps its sorted rows, in pinyin order (di er, di san, di si, di yi).
    QCOMPARE(Summaries::column(fr, 3), (QStringList{"第二笔", "第三笔", "第四笔", "第一笔"}));
    // The ledger lists the whole book whatever was printed.
    t.navigateToLedger();
    // Book 1 holds five records: four of this category and one of the other.
    QCOMPARE(t.ledgerRows(), 5);
}

void TestSummaries::printOfABookWithoutRecordsIsRefused_data()
{
    listsTheCurrentBooksRecordsOfItsCategoryNewestFirst_data();
}

void TestSummaries::printOfABookWithoutRecordsIsRefused()
{
    QFETCH(QString, category);
    Summaries t;
    add("1", category, "只在一号", {"9", "9", "0"});
    // The ledger is reloaded while book 1 is still current, so its list holds book 1's single
    // record.
    t.m->ledgerFrame()->reloadLedger();
    t.makeBook11Current();
    SummaryFrame* fr = t.frame(category);
    t.navigate(category);
    // Book 11 is current and has no records, so the print is refused before any preview opens.
    t.print(fr);
    QCOMPARE(t.printed, 0);
    // There is exactly one message, an information message whose text is kEmpty.
    QCOMPARE(t.s.log.shown.size(), 1);
    QCOMPARE(t.s.log.shown[0].kind, messages::Kind::Information);
    QCOMPARE(t.s.log.shown[0].text, kEmpty);
    // Nothing else changed: the ledger's list keeps what it held.
    QCOMPARE(t.ledgerRows(), 1);
}

void TestSummaries::printWithOnlyTheOtherCategoryPrintsNoRows()
{
    Summaries t;
    add("1", kExpense, "房租", {"80", "80", "0"});
    t.navigate(kIncome);
    // The ledger's row count is taken before printing so it can be compared afterwards.
    const int ledgerRows = t.ledgerRows();
    t.print(t.frame(kIncome));
    QCOMPARE(t.printed, 1);
    QVERIFY(t.s.log.shown.isEmpty());
    QVERIFY(t.text.startsWith(QStringLiteral("默认账本 的收入汇总")));
    QVERIFY(!t.text.contains(QStringLiteral("房租")));
    // The total's label is printed, but with no value: with no counted rows the total stays empty
    // instead of ¥0.00.
    QVERIFY(t.text.contains(QStringLiteral("收入总计: ")));
    QVERIFY(!t.text.contains(QStringLiteral("收入总计: 0")));
    QVERIFY(!t.text.contains(QStringLiteral("收入总计: ¥"))); // nothing counts: empty, not ¥0.00
    QCOMPARE(t.ledgerRows(), ledgerRows);

    // The same book's expense print lists its record.
    t.navigate(kExpense);
    // The expense print of the same book lists the record, and its total of 80 prints as ¥80.00.
    t.print(t.frame(kExpense));
    QCOMPARE(t.printed, 2);
    QVERIFY(t.text.contains(QStringLiteral("房租")));
    QVERIFY(t.text.contains(QStringLiteral("支出总计: ¥80.00")));
}

void TestSummaries::printWithMissingLayoutIsReported()
{
    Summaries t;
    // Only the expense layout is removed. The income layout remains in the print folder.
    QVERIFY(QFile::remove(t.s.folder.file(QStringLiteral("print/zc.json"))));
    add("1", kExpense, "房租", {"80", "80", "0"});
    t.navigate(kExpense);
    // The click goes through the application object, which reports what the handler throws.
    t.print(t.frame(kExpense));
    // The missing file ends the print with one error message that names the layout's path, and
    // nothing is printed.
    QCOMPARE(t.printed, 0);
    QCOMPARE(t.s.log.shown.size(), 1);
    QCOMPARE(t.s.log.shown[0].kind, messages::Kind::Error);
    QVERIFY2(t.s.log.shown[0].text.contains(QStringLiteral("print/zc.json")), qPrintable(t.s.log.shown[0].text));
    // The income layout is its own file and still prints.
    t.navigate(kIncome);
    // The income print, using its own layout file, still succeeds.
    t.print(t.frame(kIncome));
    QCOMPARE(t.printed, 1);
}

void TestSummaries::printWithAnAmountThatIsNotANumberChangesNothing()
{
    Summaries t;
    add("1", kIncome, "好", {"1", "1", "0"});
    const QString bad = add("1", kIncome, "坏", {"1", "1", "0"});
    add("1", kExpense, "房租", {"80", "80", "0"});
    // Column b5 of the bad record is overwritten with text that is not a number. The record's
    // number is passed as a bound value.
    QuilletSession::sql(SqliteStore::conn_qx_m, QStringLiteral("update qx_ab set b5 = 'abc' where bid = ?"), {bad});
    // The ledger is reloaded, so its list holds all three records before printing.
    t.m->ledgerFrame()->reloadLedger();
    t.navigate(kIncome);
    t.print(t.frame(kIncome));
    // The print fails with a single error message and produces no PDF.
    QCOMPARE(t.printed, 0);
    QCOMPARE(t.s.log.shown.size(), 1);
    QCOMPARE(t.s.log.shown[0].kind, messages::Kind::Error);
    // The ledger's list is untouched: no half-done print.
    QCOMPARE(t.ledgerRows(), 3);
}

void TestSummaries::helpOpensTheGuide()
{
    Summaries t;
    for (const QString& category : {kIncome, kExpense}) {
        // opened is reset for each category, so the second pass cannot succeed on the first pass's
        // result.
        QString opened;
        // The handler is registered before the click. It records which modal window opened and
        // closes it, so that the click can return.
        whenModal([&opened](QWidget* w) {
            opened = w->objectName();
            w->close();
        });
        Summaries::click(t.frame(category), "bsSkinSpeedButton8");
        QCOMPARE(opened, QStringLiteral("help"));
    }
}

void TestSummaries::keyboardReachesEverythingAndSorts()
{
    Summaries t;
    // The totals are 20 and 100. Sorted as text "100.00" would come first; sorted by value 20.00
    // comes first.
    add("1", kIncome, "b", {"20", "1", "0"});
    add("1", kIncome, "a", {"100", "1", "0"});
    t.m->show();
    QVERIFY(QTest::qWaitForWindowExposed(t.m));
    t.navigate(kIncome);
    SummaryFrame* fr = t.frame(kIncome);
    t.m->activateWindow();
    auto* first = child<QWidget>(fr, QStringLiteral("bsSkinSpeedButton4"));
    // Focus starts on the refresh button, and QTRY waits until the window system confirms it.
    first->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), first);
    QSet<QString> reached;
    // The Tab loop is capped at 100 presses and stops if focus leaves every widget. Only widgets
    // inside the frame are recorded.
    for (int i = 0; i < 100; ++i) {
        QWidget* w = QApplication::focusWidget();
        if (!w)
            break;
        if (fr->isAncestorOf(w))
            reached << w->objectName();
        QTest::keyClick(w, Qt::Key_Tab);
    }
    for (const char* name : {"bsSkinSpeedButton4", "bsSkinSpeedButton9", "bsSkinSpeedButton8", "bsSkinDBGrid1"})
        QVERIFY2(reached.contains(QString::fromLatin1(name)), name);

    // Enter on a focused toolbar button presses it; Space on the grid sorts by the current column.
    QTableView* grid = Summaries::grid(fr);
    grid->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
    // The current cell is put in column 5, so Space sorts by 收入总额.
    grid->setCurrentIndex(grid->model()->index(0, 5));
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(Summaries::title(fr, 5), QStringLiteral("收入总额 ∧"));
    // The first Space sorts ascending by value, which puts 20.00 first.
    QCOMPARE(Summaries::column(fr, 5), (QStringList{"20.00", "100.00"}));
    QTest::keyClick(grid, Qt::Key_Space); // the same column again
    QCOMPARE(Summaries::title(fr, 5), QStringLiteral("收入总额 ∨"));
    QCOMPARE(Summaries::column(fr, 5), (QStringList{"100.00", "20.00"}));
    // Left moves the current cell to column 4. After two sorts the flag says ascending again, so
    // Space sorts that column ascending.
    QTest::keyClick(grid, Qt::Key_Left);
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(Summaries::title(fr, 4), QStringLiteral("单位名称 ∧"));
    t.m->hide();
}

// Amounts line up on their last digit in every grid and read with two decimals; the stored text
// stays what is edited.
void TestSummaries::amountColumnsAreRightAlignedAndShowTwoDecimals()
{
    Summaries t;
    add("1", kIncome, "工资", {"1200.5", "1000", "200.50"});
    add("1", kExpense, "房租", {"800", "0.75", "799.25"});
    // A column counts as an amount column when its title ends in 金额, 账款 or 总额. Exactly those
    // columns must be right-aligned.
    auto check = [](QTableView* grid, const QStringList& amounts) {
        const QAbstractItemModel* model = grid->model();
        QVERIFY(model->rowCount() > 0);
        QStringList shown;
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString title = model->headerData(c, Qt::Horizontal).toString();
            const QModelIndex cell = model->index(0, c);
            const bool amount = title.endsWith(QStringLiteral("金额")) || title.endsWith(QStringLiteral("账款")) ||
                                title.endsWith(QStringLiteral("总额"));
            const int align = cell.data(Qt::TextAlignmentRole).toInt();
            QVERIFY2(bool(align & Qt::AlignRight) == amount, qPrintable(title));
            // Empty amount cells are skipped. For the rest, the stored text and the displayed text
            // must parse to the same Money value, for example "1200.5" and "1200.50".
            if (amount && !cell.data().toString().isEmpty()) {
                shown << cell.data().toString();
                QCOMPARE(Money::parse(cell.data(Qt::EditRole).toString()), Money::parse(cell.data().toString()));
            }
        }
        QCOMPARE(shown, amounts);
    };
    t.navigate(kIncome);
    // The income record's stored "1200.5" and "200.50" are displayed as 1200.50 and 200.50, and
    // "1000" as 1000.00.
    check(Summaries::grid(t.frame(kIncome)), {"1200.50", "1000.00", "200.50"});
    t.navigate(kExpense);
    // The expense record's "800" is displayed as 800.00, while "0.75" and "799.25" keep their two
    // decimals.
    check(Summaries::grid(t.frame(kExpense)), {"800.00", "0.75", "799.25"});
    t.navigateToLedger();
    // The ledger lists the newest record first: the expense.
    check(child<QTableView>(t.m->ledgerFrame(), QStringLiteral("bsSkinDBGrid1")), {"800.00", "0.75", "799.25"});
}

QUILLET_TEST_MAIN(TestSummaries)
#include "tst_summaries.moc"
