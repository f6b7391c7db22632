// 导 出 from the ledger, the summaries and the statistics, 导 入 into the ledger: real windows,
// the save and open dialogs answered through their seam, the import dialog driven by keys.
#include "quilletsession.h"

#include "quillet/books/ledgerframe.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/core/standingquery.h"
#include "quillet/exchange/importdialog.h"
#include "quillet/printing/reportoutput.h"
#include "quillet/reports/expensesummaryframe.h"
#include "quillet/reports/incomesummaryframe.h"
#include "quillet/reports/statisticsdialog.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/shell/navigationbar.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <xlsxwriter.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file fails a
// comparison instead of stopping the test.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Splits an exported CSV file into its lines, checking first that it starts with the UTF-8
// byte-order mark. A file without the mark yields a one-line list naming the lack, so the
// comparison that follows fails with a readable message. The mark's three bytes are dropped before
// decoding. Splitting on CRLF leaves an empty last element after the final line ending, which is
// why every expected list ends with "".
QStringList csvLines(const QString& path)
{
    QByteArray bytes = readAll(path);
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return {QStringLiteral("no byte-order mark")};
    return QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
}

// Reads one member of a workbook by running the system unzip with -p, which writes the member to
// standard output. It waits up to 30 seconds and returns an empty array on timeout or a nonzero
// exit, so a missing member fails the contains checks that follow.
QByteArray unzipPart(const QString& xlsxFile, const QString& part)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsxFile, part});
    return p.waitForFinished(30000) && p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

// The ledger of the default book shown in the main window, its totals refreshed.
LedgerFrame* showLedger(QuilletSession& s)
{
    // The main window must be shown before its ledger frame opens the book; the totals are
    // refreshed last, so the total labels hold values before any test compares them.
    s.showMain();
    LedgerFrame* fr = s.f().main->ledgerFrame();
    fr->openCurrentBook();
    fr->showLedger();
    fr->refreshTotals();
    return fr;
}

// Collects every column of one preview row as display text, so a whole row can be compared at
// once; a row past the end gives empty strings.
QStringList previewRow(QTableView* preview, int row)
{
    QStringList cells;
    for (int c = 0; c < preview->model()->columnCount(); ++c)
        cells << preview->model()->index(row, c).data().toString();
    return cells;
}

// Presses Return on a button that has the focus, as a keyboard user does.
void pressReturnOn(QWidget* button)
{
    // Focus is set first so the key reaches the button the way it would for a focused control.
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
}

// A progress dialog seen while its work runs: its texts checked, then Return on 取消.
void cancelWhileRunning(QProgressDialog* progress, const QString& title, const QString& label, bool* cancelled)
{
    // A failing QCOMPARE or QVERIFY returns from this function before the flag is set, so the
    // caller's check of *cancelled reports that the progress dialog was wrong or was never met.
    QCOMPARE(progress->windowTitle(), title);
    QCOMPARE(progress->labelText(), label);
    // A value below the maximum shows the work was still running when the dialog was inspected,
    // not already done.
    QVERIFY(progress->value() < progress->maximum());
    // The only push button looked for is the dialog's cancel button, whose text is checked next.
    auto* cancel = progress->findChild<QPushButton*>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("取消"));
    pressReturnOn(cancel);
    *cancelled = true;
}

// The save and open choosers answered with these files; what the save dialog suggested is kept.
struct Choosers {
    // Returned by the save chooser; it is set by each test before the export is triggered.
    QString saveTo;
    QString openFrom;
    // Overwritten on every save request, so after several exports it holds the name offered for
    // the latest one.
    QString suggested;
    Choosers()
    {
        // The lambdas capture this, so the object must outlive every export or import that asks a
        // chooser; the destructor removes both before that can fail.
        report::setSaveChooser([this](QWidget*, const QString& s) {
            suggested = s;
            return saveTo;
        });
        report::setOpenChooser([this](QWidget*, const QString&) { return openFrom; });
    }
    ~Choosers()
    {
        // Empty functions are installed in place of the lambdas, so no later test calls back into
        // a destroyed object.
        report::setSaveChooser({});
        report::setOpenChooser({});
    }
};

// Runs fn on a progress dialog at its first step after it showed (the step lets events in):
// the moment a person first sees it, whatever the speed of the machine.
class ShowWatch : public QObject {
public:
    explicit ShowWatch(std::function<void(QProgressDialog*)> fn) : fn_(std::move(fn))
    {
        // Installed on the application, the filter sees the Show event of every widget, including
        // progress dialogs created deep inside the code under test.
        qApp->installEventFilter(this);
    }
    ~ShowWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (auto* progress = qobject_cast<QProgressDialog*>(watched);
            progress && event->type() == QEvent::Show && fn_) {
            // Exchanging the function with an empty one makes it fire only for the first progress
            // dialog shown; later ones pass untouched.
            auto fn = std::exchange(fn_, {});
            // The queued call runs only when the event loop next processes events, that is at the
            // dialog's next step, so the dialog is fully shown and its work under way when fn
            // inspects it.
            QMetaObject::invokeMethod(
                progress, [progress, fn] { fn(progress); }, Qt::QueuedConnection);
        }
        // False lets the Show event continue, so the dialog behaves as it would without the watch.
        return false;
    }

private:
    std::function<void(QProgressDialog*)> fn_;
};

// Closes every import dialog that shows while it lives and tells that one did: where none may
// show, a wrong one ends instead of waiting for a person.
class ImportDialogWatch {
public:
    ImportDialogWatch()
    {
        // Every 10 milliseconds while an event loop runs, each top-level widget is checked;
        // without a running loop, for instance inside a modal exec, nothing is ever closed.
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<ImportDialog*>(w); d && d->isVisible()) {
                    // Once set the flag stays true, so any import dialog shown during the test is
                    // reported even if it closes again.
                    shown = true;
                    d->reject();
                }
            }
        });
        timer_.start();
    }
    bool shown = false;

private:
    QTimer timer_;
};

} // namespace

class TestExchangeWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ledgerExportKeepsSearchAndSort_data()
    {
        // Each row runs the same search, sort and export, with only the chosen file suffix
        // differing.
        QTest::addColumn<QString>("suffix");
        QTest::newRow("csv") << "csv";
        QTest::newRow("xlsx") << "xlsx";
    }
    void ledgerExportKeepsSearchAndSort()
    {
        QFETCH(QString, suffix);
        QuilletSession s;
        // The default book is renamed so the suggested file name and the workbook's sheet name can
        // be checked against it.
        QuilletSession::sql("conn_qx_m", "update qx_aa set a1 = '家庭账本' where aid = 1");
        addRecord("1", "收入", "2013-07-03", "工资", "公司", {"100", "100.00", "0.00"});
        // This expense has a summary that starts with '=', but the income-only search filters it
        // out of the exported rows; it still counts toward the totals lines.
        addRecord("1", "支出", "2013-07-01", "=cmd|' /C calc'!A0", "商店", {"0.30", "0.1", "0.20"});
        addRecord("1", "收入", "2013-07-02", "奖金", "公司", {"0.2", "0.2", "0"});
        s.showMain();
        LedgerFrame* fr = s.f().main->ledgerFrame();
        fr->openCurrentBook();
        fr->showLedger();
        fr->refreshTotals();
        // Only incomes (the quick search), sorted by date ascending (a title click).
        QTest::mouseClick(child<QAbstractButton>(fr, "bsSkinSpeedButton7"), Qt::LeftButton);
        auto* category = child<QComboBox>(fr, "cbLeibie");
        category->setFocus();
        // At most three Down presses are tried so a missing 收入 entry fails at the comparison below
        // instead of looping.
        for (int i = 0; i < 3 && category->currentText() != QStringLiteral("收入"); ++i)
            QTest::keyClick(category, Qt::Key_Down);
        QCOMPARE(category->currentText(), QStringLiteral("收入"));
        QTest::mouseClick(child<QAbstractButton>(fr, "bsSkinButton1"), Qt::LeftButton);
        auto* grid = child<QTableView>(fr, "bsSkinDBGrid1");
        // Section 2 is the date column, as the expected CSV title order 编号, 类别, 日期 shows; clicking
        // 5 pixels into its header sorts by date ascending, putting record 3 (07-02) before record
        // 1 (07-03).
        QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(grid->horizontalHeader()->sectionViewportPosition(2) + 5, 5));

        Choosers choose;
        choose.saveTo = s.folder.file("ledger." + suffix);
        auto* button = child<QToolButton>(fr, "btnExport");
        QCOMPARE(button->text(), QStringLiteral("导 出"));
        QVERIFY(!button->toolTip().isEmpty());
        QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), QStringLiteral("导 出"));
        pressReturnOn(button);
        // The suggestion ends in .xlsx even when the test answers with a .csv path, so the chosen
        // name, not the suggestion, decides the format.
        QCOMPARE(choose.suggested.section('/', -1),
                 QStringLiteral("家庭账本 %1.xlsx").arg(QDate::currentDate().toString("yyyy-MM-dd")));
        // Two rows: the expense is excluded by the search, and only this one message is logged.
        QCOMPARE(s.log.texts(), QStringList{QStringLiteral("已导出 2 行到“%1”。").arg(choose.saveTo)});

        if (suffix == "csv") {
            // Amounts appear as they were entered ("100", "100.00", "0.2"), and the totals cover
            // all three records: incomes 100 + 0.2 = 100.2, expenses 0.3 with 0.1 paid and 0.2
            // payable.
            QCOMPARE(csvLines(choose.saveTo),
                     (QStringList{"编号,类别,日期,摘要,单位名称,收入总额,已收金额,应收账款,支出总额,已付金额,应付账款",
                                  "3,收入,2013-07-02,奖金,公司,0.2,0.2,0,,,",
                                  "1,收入,2013-07-03,工资,公司,100,100.00,0.00,,,", "",
                                  "收入总计,100.2,已收总计,100.2,应收总计,0", "支出总计,0.3,已付总计,0.1,应付总计,0.2",
                                  ""}));
        } else {
            const QByteArray sheet = unzipPart(choose.saveTo, "xl/worksheets/sheet1.xml");
            // Cell F2 (first record's income total) must hold the number 0.2 under any style
            // index; the regular expression accepts every case the two literal alternatives do.
            QVERIFY(sheet.contains("<c r=\"F2\" s=\"2\"><v>0.2</v></c>") ||
                    sheet.contains("<c r=\"F2\" s=\"3\"><v>0.2</v></c>") ||
                    QString::fromUtf8(sheet).contains(QRegularExpression("<c r=\"F2\" s=\"\\d+\"><v>0.2</v></c>")));
            // C3 is the date of the second exported record, checked as a number cell rather than a
            // text.
            QVERIFY(QString::fromUtf8(sheet).contains(QRegularExpression("<c r=\"C3\" s=\"\\d+\"><v>41458</v></c>")));
            QVERIFY(!sheet.contains("r=\"A4\"")); // two records, then an empty line
            QVERIFY(sheet.contains("收入总计"));
            // The sheet is named after the book renamed at the start of the test.
            QVERIFY(unzipPart(choose.saveTo, "xl/workbook.xml").contains("name=\"家庭账本\""));
        }
    }

    void summaryAndStatisticsExport()
    {
        QuilletSession s;
        // Two incomes and one expense let each summary be checked to hold only its own kind.
        addRecord("1", "收入", "2013-07-03", "工资", "公司", {"100", "60", "40"});
        addRecord("1", "支出", "2013-07-01", "房租", "房东", {"50", "50", "0"});
        addRecord("1", "收入", "2013-07-02", "奖金", "公司", {"0.1", "0.1", "0"});
        MainWindow* m = s.f().main;
        m->ledgerFrame()->openCurrentBook();
        m->ledgerFrame()->showLedger();
        // The first item of the navigation bar's first section opens the income summary whose
        // export button is pressed next.
        QTest::mouseClick(child<QAbstractButton>(m->navigationBar(), "bsSkinButtonsBar1Sections0Items0"),
                          Qt::LeftButton);
        Choosers choose;
        choose.saveTo = s.folder.file("income.csv");
        QTest::mouseClick(child<QToolButton>(m->incomeSummaryFrame(), "btnExport"), Qt::LeftButton);
        QCOMPARE(choose.suggested.section('/', -1),
                 QStringLiteral("默认账本 收入汇总 %1.xlsx").arg(QDate::currentDate().toString("yyyy-MM-dd")));
        // The income totals add both incomes: 100 + 0.1 = 100.1 total, 60 + 0.1 = 60.1 received,
        // 40 + 0 = 40 receivable; the expense is absent from both rows and totals.
        QCOMPARE(csvLines(choose.saveTo),
                 (QStringList{"编号,类别,日期,摘要,单位名称,收入总额,已收金额,应收账款",
                              "3,收入,2013-07-02,奖金,公司,0.1,0.1,0", "1,收入,2013-07-03,工资,公司,100,60,40", "",
                              "收入总计,100.1,已收总计,60.1,应收总计,40", ""}));
        // 支出汇总: its own rows, titles and the expense line of the totals.
        QTest::mouseClick(child<QAbstractButton>(m->navigationBar(), "bsSkinButtonsBar1Sections0Items1"),
                          Qt::LeftButton);
        choose.saveTo = s.folder.file("expense.csv");
        QTest::mouseClick(child<QToolButton>(m->expenseSummaryFrame(), "btnExport"), Qt::LeftButton);
        QCOMPARE(choose.suggested.section('/', -1),
                 QStringLiteral("默认账本 支出汇总 %1.xlsx").arg(QDate::currentDate().toString("yyyy-MM-dd")));
        QCOMPARE(csvLines(choose.saveTo),
                 (QStringList{"编号,类别,日期,摘要,单位名称,支出总额,已付金额,应付账款",
                              "2,支出,2013-07-01,房租,房东,50,50,0", "", "支出总计,50,已付总计,50,应付总计,0", ""}));

        // The statistics dialog runs modally, so its export is done from inside the callback,
        // which also closes the dialog so exec returns.
        StatisticsDialog* w = s.f().statistics;
        choose.saveTo = s.folder.file("stats.csv");
        whenModal([](QWidget* dialog) {
            QTest::mouseClick(child<QPushButton>(dialog, "btnExport"), Qt::LeftButton);
            dialog->close();
        });
        w->exec();
        // One book, with the income figures of the summary above and the single expense of 50, all
        // paid.
        QCOMPARE(csvLines(choose.saveTo), (QStringList{"账本数,收入总计,已收总计,应收总计,支出总计,已付总计,应付总计",
                                                       "1,100.1,60.1,40,50,50,0", ""}));
    }

    void longExportShowsProgressAndCancelLeavesNothing()
    {
        QuilletSession s;
        // A book large enough that writing its workbook takes longer than a moment.
        QuilletSession::sql("conn_qx_m",
                            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
                            "insert into qx_ab (b1,b2,b3,b4,b5,b6,b7,b14) select '收入', '2013-07-01', "
                            "'摘要' || i, '单位' || (i % 97), i || '.25', i || '.25', '0.00', '1' from n");
        LedgerFrame* fr = showLedger(s);
        QCOMPARE(s.data()->ledger()->rowCount(), 100000);
        const QString folder = s.folder.file("exports");
        QVERIFY(QDir().mkpath(folder));
        // An earlier export already sits at the target path, so the cancel can be shown to leave
        // it byte for byte unchanged.
        s.folder.writeFile("exports/大账本.xlsx", "上次导出的内容");
        Choosers choose;
        choose.saveTo = s.folder.file("exports/大账本.xlsx");
        // Counts store announcements; an export must send none.
        QSignalSpy changed(s.data(), &SqliteStore::recordsChanged);
        bool cancelled = false;
        // The long timeout gives a slow machine time to reach the progress dialog; the QPointer
        // becomes null if the watch's timer is gone by the time the export returns.
        const QPointer<QTimer> watch = whenModal(
            [&](QWidget* w) {
                auto* progress = qobject_cast<QProgressDialog*>(w);
                // The class name in the message tells which other window appeared instead of the
                // progress dialog.
                QVERIFY2(progress, qPrintable(w->metaObject()->className()));
                cancelWhileRunning(progress, QStringLiteral("导出"), QStringLiteral("正在导出到“大账本.xlsx”…"),
                                   &cancelled);
            },
            60000);
        // Pressing the button runs the whole export, including its progress dialog, before
        // returning.
        pressReturnOn(child<QToolButton>(fr, "btnExport"));
        delete watch; // the export has returned: a watch still waiting must not answer a later dialog
        QVERIFY2(cancelled, "the export ended before its progress dialog showed");
        QCOMPARE(s.log.texts(), QStringList{QStringLiteral("已取消导出，没有保存文件。")});
        // No partial workbook, no temporary file, the earlier file as it was, the book unchanged.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"大账本.xlsx"});
        QCOMPARE(readAll(choose.saveTo), QByteArray("上次导出的内容"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(s.data()->ledger()->rowCount(), 100000);
        // The total label still shows the sum computed before the export, ¥5,000,075,000.00, with
        // group separators and two decimals.
        QCOMPARE(child<QLabel>(fr, "lblShouru")->text(), QStringLiteral("¥5,000,075,000.00"));
    }

    void longImportShowsProgressAndCancelWritesNothing()
    {
        QuilletSession s;
        // One existing record, so the ledger, its totals and counts can be compared before and
        // after the cancelled import.
        addRecord("1", "收入", "2013-07-01", "旧记录", "旧单位", {"10", "10", "0.00"});
        LedgerFrame* fr = showLedger(s);
        // More lines than the rule shows the progress for at once: each a good record.
        QByteArray csv = "日期,类别,摘要,单位名称,总额\n";
        // 30000 records, which is the maximum the progress dialog is expected to report.
        for (int i = 0; i < 30000; ++i)
            csv += "2013-07-02,支出,摘要" + QByteArray::number(i) + ",单位,1.50\n";
        s.folder.writeFile("大文件.csv", csv);
        Choosers choose;
        choose.openFrom = s.folder.file("大文件.csv");
        // Joins the row counts of tables a1 and a2 on the other connection into one string, so any
        // change to either shows in a single comparison.
        auto pickCounts = [] {
            return QuilletSession::sql("conn_qx_f",
                                       "select (select count(*) from a1) || '/' || (select count(*) from a2)");
        };
        const QString picksBefore = pickCounts();
        QSignalSpy changed(s.data(), &SqliteStore::recordsChanged);
        // Pick lists are watched as well as records, since an import could change them without
        // changing records.
        QSignalSpy picks(s.data(), &SqliteStore::pickListsChanged);
        // The progress dialog, as soon as it shows, is answered with Return on 取消; the import
        // then stops at its next step, whatever the speed of the machine.
        bool cancelled = false;
        // The watch is created before the import dialog opens; the import dialog is not a progress
        // dialog, so only the progress dialog shown by 导入 triggers it.
        ShowWatch watch([&](QProgressDialog* progress) {
            QCOMPARE(progress->maximum(), 30000);
            cancelWhileRunning(progress, QStringLiteral("导入"), QStringLiteral("正在导入…"), &cancelled);
        });
        bool seen = false;
        // The import dialog is modal, so the whole dialog interaction runs in this callback while
        // the import button press below is still in progress.
        whenModal(
            [&](QWidget* w) {
                auto* d = qobject_cast<ImportDialog*>(w);
                QVERIFY(d);
                seen = true;
                // Closed whatever happens, so that a failure cannot leave the test waiting.
                const QScopeGuard close([d] { d->reject(); });
                QCOMPARE(child<QLabel>(d, "summary")->text(),
                         QStringLiteral("UTF-8 编码：可导入 30000 条记录；重复 0 行（跳过）；有错误 0 行（不导入）。"));
                // This press starts the import whose progress dialog the ShowWatch cancels; it
                // returns after the cancel.
                pressReturnOn(child<QPushButton>(d, "btnImport"));
                // Cancelled, the dialog stays for another try.
                QVERIFY(d->isVisible());
            },
            60000);
        pressReturnOn(child<QToolButton>(fr, "btnImport"));
        QVERIFY(seen);
        QVERIFY2(cancelled, "the import ended before its progress dialog showed");
        QCOMPARE(s.log.texts(), QStringList{QStringLiteral("已取消导入，账本没有改变。")});
        // Nothing written: the ledger, its totals and the pick lists as they were.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(picks.count(), 0);
        // One row in the table and one in the ledger: the cancelled import left only the record
        // added before it.
        QCOMPARE(QuilletSession::sql("conn_qx_m", "select count(*) from qx_ab").toInt(), 1);
        QCOMPARE(s.data()->ledger()->rowCount(), 1);
        QCOMPARE(child<QLabel>(fr, "lblShouru")->text(), QStringLiteral("¥10.00"));
        // No expense was ever stored, so the expense total label stays empty.
        QCOMPARE(child<QLabel>(fr, "lblZhichu")->text(), QString());
        QCOMPARE(pickCounts(), picksBefore);
    }

    void importReadsTheEncodingChosen()
    {
        QuilletSession s;
        LedgerFrame* fr = showLedger(s);
        // What a Chinese spreadsheet writes: GB18030, CRLF, an amount that is none on line 3.
        QStringEncoder gb18030("GB18030");
        QVERIFY(gb18030.isValid());
        const QByteArray bytes = gb18030.encode(QStringLiteral("日期,类别,摘要,单位名称,总额\r\n"
                                                               "2013-07-05,收入,利息收入,工商银行,1.25\r\n"
                                                               "2013-07-06,支出,办公用品,文具店,壹佰\r\n"
                                                               "2013-07-07,支出,房租,房东,800.00\r\n"));
        QVERIFY(!gb18030.hasError());
        s.folder.writeFile("银行.csv", bytes);
        Choosers choose;
        choose.openFrom = s.folder.file("银行.csv");
        bool seen = false;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<ImportDialog*>(w);
            QVERIFY(d);
            seen = true;
            auto* encoding = child<QComboBox>(d, "encoding");
            auto* preview = child<QTableView>(d, "preview");
            auto* errors = child<QPlainTextEdit>(d, "errors");
            auto* summary = child<QLabel>(d, "summary");
            const QString good =
                QStringLiteral("GB18030 编码：可导入 2 条记录；重复 0 行（跳过）；有错误 1 行（不导入）。");
            auto showsTheChineseTexts = [&] {
                QCOMPARE(summary->text(), good);
                QCOMPARE(child<QComboBox>(d, "column3")->currentText(), QStringLiteral("摘要"));
                QCOMPARE(child<QComboBox>(d, "column4")->currentText(), QStringLiteral("单位名称"));
                QCOMPARE(previewRow(preview, 0), (QStringList{"2", "可导入", "收入", "2013-07-05", "利息收入",
                                                              "工商银行", "1.25", "1.25", "0.00"}));
                QCOMPARE(previewRow(preview, 2), (QStringList{"4", "可导入", "支出", "2013-07-07", "房租", "房东",
                                                              "800.00", "800.00", "0.00"}));
                QCOMPARE(errors->toPlainText(), QStringLiteral("第3行：支出总额“壹佰”不是金额"));
                // The amounts stand right-aligned, as in the ledger's grid.
                for (int c = 0; c < preview->model()->columnCount(); ++c) {
                    const int align = preview->model()->index(0, c).data(Qt::TextAlignmentRole).toInt();
                    // Only columns 6 and up, the three amount columns, are right-aligned; every
                    // other column must not be.
                    QCOMPARE(bool(align & Qt::AlignRight), c >= 6);
                }
            };
            // Recognised by itself...
            QCOMPARE(encoding->currentText(), QStringLiteral("自动识别"));
            showsTheChineseTexts();
            // ...read as UTF-8 when the user says so: every line is named as unreadable...
            encoding->setFocus();
            // One Down from 自动识别 reaches UTF-8, and one more reaches GB18030, as the two
            // comparisons that follow check.
            QTest::keyClick(encoding, Qt::Key_Down);
            QCOMPARE(encoding->currentText(), QStringLiteral("UTF-8"));
            QVERIFY2(summary->text().startsWith(QStringLiteral("UTF-8 编码：可导入 0 条记录")),
                     qPrintable(summary->text()));
            // With no readable record, the import button is disabled.
            QVERIFY(!child<QPushButton>(d, "btnImport")->isEnabled());
            const QStringList lines = errors->toPlainText().split(QLatin1Char('\n'));
            // Four lines, title included, each reported as unreadable with its own number.
            QCOMPARE(lines.size(), 4);
            for (int i = 0; i < 4; ++i)
                QCOMPARE(lines[i], QStringLiteral("第%1行：文字编码无效（不是 UTF-8，也不是 GB18030）").arg(i + 1));
            // ...and as GB18030 when chosen: the titles map again and the texts are right.
            QTest::keyClick(encoding, Qt::Key_Down);
            QCOMPARE(encoding->currentText(), QStringLiteral("GB18030 (GBK)"));
            showsTheChineseTexts();
            pressReturnOn(child<QPushButton>(d, "btnImport"));
        });
        pressReturnOn(child<QToolButton>(fr, "btnImport"));
        QVERIFY(seen);
        // The first message is the confirmation question about the line in error; the second is
        // the result once it is answered.
        QCOMPARE(s.log.texts(), (QStringList{"有 1 处错误的行不会导入。\n是否导入其余 2 条记录？",
                                             "已导入 2 条记录到账本“默认账本”。"}));
        const RecordListModel* list = s.data()->ledger();
        QCOMPARE(list->rowCount(), 2);
        // The ledger lists the later date first, so row 0 is the 07-07 expense and row 1 the 07-05
        // income.
        const Record first = list->recordAt(0), second = list->recordAt(1);
        QCOMPARE((QStringList{first.summary, first.counterparty, first.expenseTotal}),
                 (QStringList{"房租", "房东", "800.00"}));
        QCOMPARE((QStringList{second.summary, second.counterparty, second.incomeTotal}),
                 (QStringList{"利息收入", "工商银行", "1.25"}));
    }

    // An export over a file set immutable (chattr +i): the message is Chinese, names the file and
    // has the system's words only in brackets; the file keeps its content.
    void exportOverAnImmutableFile_data()
    {
        // Both formats are run against the same immutable file.
        QTest::addColumn<QString>("suffix");
        QTest::newRow("csv") << "csv";
        QTest::newRow("xlsx") << "xlsx";
    }
    void exportOverAnImmutableFile()
    {
        QFETCH(QString, suffix);
        QuilletSession s;
        addRecord("1", "收入", "2013-07-03", "工资", "公司", {"100", "100.00", "0.00"});
        LedgerFrame* fr = showLedger(s);
        Choosers choose;
        choose.saveTo = s.folder.file("账本." + suffix);
        s.folder.writeFile("账本." + suffix, "上次的内容");
        // The file is opened read-only only to carry the flag ioctls; the descriptor stays open
        // until the scope guards below run.
        const int fd = ::open(QFile::encodeName(choose.saveTo).constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        const QScopeGuard closeFd([fd] { ::close(fd); });
        int flags = 0;
        // The comma operator sets the immutable bit and then applies it; if reading or setting the
        // flags fails, for example without the needed privilege, the test is skipped rather than
        // failed.
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 ||
            (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags)) != 0)
            QSKIP("this user cannot make a file immutable here");
        // Guards run in reverse order, so the flag is cleared before the descriptor is closed;
        // without it the file could not be removed with the test folder.
        const QScopeGuard mutableAgain([fd, flags] {
            // flags was captured after the immutable bit was added, so clearing that bit restores
            // the flags read at the start.
            int f = flags & ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &f);
        });
        pressReturnOn(child<QToolButton>(fr, "btnExport"));
        // Only error messages are collected; exactly one is expected.
        const QStringList errors = s.log.texts(messages::Kind::Error);
        QCOMPARE(errors.size(), 1);
        const QString shown = QDir::toNativeSeparators(choose.saveTo);
        QVERIFY2(errors[0].startsWith(QStringLiteral("无法导出到文件“%1”：").arg(shown)) &&
                     errors[0].endsWith(QStringLiteral("。没有留下不完整的文件。")),
                 qPrintable(errors[0]));
        // Without the file's name and what stands in brackets, nothing of it is English.
        QString rest = errors[0];
        // The file's name and every bracketed part are removed before the check for Latin letters,
        // so the system's own text, which stands in those brackets, may be in any language.
        rest.remove(shown).remove(QRegularExpression(QStringLiteral("（[^）]*）")));
        QVERIFY2(!rest.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(errors[0]));
        if (suffix == "xlsx") // the rename over it is what the system refuses
            QCOMPARE(errors[0], QStringLiteral("无法导出到文件“%1”：没有权限（%2）。没有留下不完整的文件。")
                                    .arg(shown, QString::fromLocal8Bit(strerror(EPERM))));
        QCOMPARE(readAll(choose.saveTo), QByteArray("上次的内容"));
    }

    // 导 入 of a named pipe: refused at once, the window answering, the reason named; before,
    // opening it waited for a writer for good. Should it ever wait again, a writer opens the pipe
    // after a while so that the test fails instead of hanging.
    void importRefusesWhatIsNoRegularFile()
    {
        QuilletSession s;
        LedgerFrame* fr = showLedger(s);
        const QString fifo = s.folder.file("x.csv");
        // A named pipe where the import expects a file; 0600 lets only this user open it.
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        std::atomic<bool> done{false}, rescued{false};
        // The thread waits up to 30 seconds (3000 × 10 ms), then keeps opening the pipe for
        // writing. A non-blocking write open of a pipe succeeds only while some process has it
        // open for reading, so rescued becomes true only if the program under test opened the
        // pipe.
        std::thread rescue([&] {
            for (int i = 0; i < 3000 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            while (!done) {
                const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    rescued = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        // Setting done stops the thread's loops and join waits for it; a std::thread destroyed
        // while still joinable would call std::terminate, so this guard must run before the thread
        // object is destroyed, which its later declaration ensures.
        const QScopeGuard stop([&] {
            done = true;
            rescue.join();
        });
        Choosers choose;
        choose.openFrom = fifo;
        ImportDialogWatch dialogs;
        pressReturnOn(child<QToolButton>(fr, "btnImport"));
        // The program never opened the pipe for reading, and no import dialog appeared.
        QVERIFY(!rescued);
        QVERIFY(!dialogs.shown);
        QCOMPARE(s.log.texts(messages::Kind::Error),
                 QStringList{
                     QStringLiteral("无法导入“%1”：它不是普通文件，而是命名管道。请选择一个 CSV 文件或 Excel 工作簿。")
                         .arg(QDir::toNativeSeparators(fifo))});
        // The book stays empty.
        QCOMPARE(QuilletSession::sql("conn_qx_m", "select count(*) from qx_ab").toInt(), 0);
    }

    // A large file is read under a progress dialog from the start; 取消 gives the window back at
    // once, with nothing shown and nothing written.
    void cancelWhileAFileIsRead()
    {
        QuilletSession s;
        LedgerFrame* fr = showLedger(s);
        const QString file = s.folder.file("大.csv");
        {
            QFile f(file);
            // Resizing an empty file to 200 MiB gives a large file without writing its content;
            // the bytes read as zeros.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(200LL * 1024 * 1024));
        }
        Choosers choose;
        choose.openFrom = file;
        bool cancelled = false;
        // Here the progress dialog is the one of the reading itself, named after the file, not the
        // one of the import step.
        ShowWatch watch([&](QProgressDialog* progress) {
            cancelWhileRunning(progress, QStringLiteral("导入"), QStringLiteral("正在读取“大.csv”…"), &cancelled);
        });
        ImportDialogWatch dialogs;
        pressReturnOn(child<QToolButton>(fr, "btnImport"));
        QVERIFY(cancelled);
        QVERIFY(!dialogs.shown);
        // Nothing is logged after a cancel during reading, and no record is stored.
        QCOMPARE(s.log.texts(), QStringList());
        QCOMPARE(QuilletSession::sql("conn_qx_m", "select count(*) from qx_ab").toInt(), 0);
    }

    // Excel's "Unicode text" (UTF-16LE with its mark, tab separated) imports its records; a line
    // with a zero byte in a text is named and left out, not stored.
    void importOfUnicodeText()
    {
        QuilletSession s;
        LedgerFrame* fr = showLedger(s);
        const QString text = QStringLiteral("日期\t类别\t摘要\t单位名称\t总额\r\n"
                                            "2013-07-05\t收入\t利息收入\t工商银行\t1.25\r\n"
                                            "2013-07-06\t支出\t办公@用品\t文具店\t8\r\n"
                                            "2013-07-07\t支出\t房租\t上海房东\t800.00\r\n");
        // FF FE is the UTF-16 little-endian byte-order mark; each unit is then appended low byte
        // first.
        QByteArray bytes("\xFF\xFE");
        for (QChar c : text) {
            const char16_t u = c == u'@' ? 0 : c.unicode();
            bytes.append(char(u & 0xff)).append(char(u >> 8));
        }
        s.folder.writeFile("Unicode 文本.txt", bytes);
        Choosers choose;
        choose.openFrom = s.folder.file("Unicode 文本.txt");
        bool seen = false;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<ImportDialog*>(w);
            QVERIFY(d);
            seen = true;
            const QScopeGuard close([d] { d->reject(); });
            QCOMPARE(child<QLabel>(d, "summary")->text(),
                     QStringLiteral("UTF-16 编码：可导入 2 条记录；重复 0 行（跳过）；有错误 1 行（不导入）。"));
            QCOMPARE(child<QPlainTextEdit>(d, "errors")->toPlainText(),
                     QStringLiteral("第3行：含有空字符（NUL），不是文字"));
            QCOMPARE(
                previewRow(child<QTableView>(d, "preview"), 2),
                (QStringList{"4", "可导入", "支出", "2013-07-07", "房租", "上海房东", "800.00", "800.00", "0.00"}));
            pressReturnOn(child<QPushButton>(d, "btnImport"));
        });
        pressReturnOn(child<QToolButton>(fr, "btnImport"));
        QVERIFY(seen);
        QCOMPARE(s.log.texts(), (QStringList{"有 1 处错误的行不会导入。\n是否导入其余 2 条记录？",
                                             "已导入 2 条记录到账本“默认账本”。"}));
        // Both good records are stored in file order, and the next query shows that no stored
        // summary contains a zero character.
        QCOMPARE(QuilletSession::sql("conn_qx_m", "select group_concat(b3 || '/' || b4, ';') from qx_ab"),
                 QStringLiteral("利息收入/工商银行;房租/上海房东"));
        QCOMPARE(QuilletSession::sql("conn_qx_m", "select count(*) from qx_ab where instr(b3, char(0)) > 0"),
                 QStringLiteral("0"));
    }

    // A line of a million fields: the line is refused by its number, and the mapping offers no
    // more columns than a line may have (before, a control per field froze the window).
    void importOfAMillionFieldLine()
    {
        QuilletSession s;
        LedgerFrame* fr = showLedger(s);
        // A million fields of "x" separated by commas; chopping the last comma leaves no empty
        // trailing field.
        QByteArray csv = QByteArray("x,").repeated(1000000);
        csv.chop(1);
        csv += "\n2013-07-05,收入,利息收入,工商银行,1.25\n";
        s.folder.writeFile("宽.csv", csv);
        Choosers choose;
        choose.openFrom = s.folder.file("宽.csv");
        bool seen = false;
        whenModal(
            [&](QWidget* w) {
                auto* d = qobject_cast<ImportDialog*>(w);
                QVERIFY(d);
                seen = true;
                const QScopeGuard close([d] { d->reject(); });
                // The wide first line is reported by its number and the field limit.
                QVERIFY(child<QPlainTextEdit>(d, "errors")
                            ->toPlainText()
                            .startsWith(QStringLiteral("第1行：字段超过100个")));
                // column100 exists and column101 does not, so the mapping stops at the field
                // limit.
                QVERIFY(d->findChild<QComboBox*>(QStringLiteral("column100")));
                QVERIFY(!d->findChild<QComboBox*>(QStringLiteral("column101")));
                // Fewer than a thousand child widgets shows no control was made per field of the
                // wide line.
                QVERIFY(d->findChildren<QWidget*>().size() < 1000);
            },
            60000);
        pressReturnOn(child<QToolButton>(fr, "btnImport"));
        QVERIFY(seen);
    }

    // An Excel workbook imports as a CSV file does: its date cells and numbers read as shown, the
    // summary names the workbook, and no encoding is offered for it.
    void importOfAnExcelWorkbook()
    {
        QuilletSession s;
        LedgerFrame* fr = showLedger(s);
        const QString file = s.folder.file("账单.xlsx");
        lxw_workbook* wb = workbook_new(file.toUtf8().constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "账单");
        // The date cell carries a number format, so the import must read the date value rather
        // than a text.
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy/m/d");
        const char* titles[] = {"日期", "类别", "摘要", "单位名称", "总额"};
        for (int c = 0; c < 5; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), titles[c], nullptr);
        lxw_datetime day{2013, 7, 5, 0, 0, 0};
        worksheet_write_datetime(ws, 1, 0, &day, date);
        worksheet_write_string(ws, 1, 1, "支出", nullptr);
        worksheet_write_string(ws, 1, 2, "饮料", nullptr);
        worksheet_write_string(ws, 1, 3, "便利店", nullptr);
        // The amount is stored as a number, not as text.
        worksheet_write_number(ws, 1, 4, 28.16, nullptr);
        worksheet_write_string(ws, 3, 0, "2013-02-30", nullptr); // row 4: no such day
        worksheet_write_string(ws, 3, 1, "收入", nullptr);
        // Closing writes the file; it must succeed before the import reads it.
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);
        Choosers choose;
        choose.openFrom = file;
        bool seen = false;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<ImportDialog*>(w);
            QVERIFY(d);
            seen = true;
            const QScopeGuard close([d] { d->reject(); });
            QCOMPARE(child<QLabel>(d, "summary")->text(),
                     QStringLiteral("Excel 工作簿：可导入 1 条记录；重复 0 行（跳过）；有错误 1 行（不导入）。"));
            // A workbook has no text encoding to choose, so the encoding selector is disabled.
            QVERIFY(!child<QComboBox>(d, "encoding")->isEnabled());
            QVERIFY(child<QPlainTextEdit>(d, "errors")
                        ->toPlainText()
                        .startsWith(QStringLiteral("第4行：日期“2013-02-30”不是有效的日期")));
            // The date written with the yyyy/m/d format is previewed as 2013-07-05, and the number
            // 28.16 as 28.16.
            QCOMPARE(previewRow(child<QTableView>(d, "preview"), 0),
                     (QStringList{"2", "可导入", "支出", "2013-07-05", "饮料", "便利店", "28.16", "28.16", "0.00"}));
            pressReturnOn(child<QPushButton>(d, "btnImport"));
        });
        pressReturnOn(child<QToolButton>(fr, "btnImport"));
        QVERIFY(seen);
        QCOMPARE(s.log.texts(), (QStringList{"有 1 处错误的行不会导入。\n是否导入其余 1 条记录？",
                                             "已导入 1 条记录到账本“默认账本”。"}));
        QCOMPARE(QuilletSession::sql("conn_qx_m", "select group_concat(b3 || '/' || b4, ';') from qx_ab"),
                 QStringLiteral("饮料/便利店"));
    }

    void importThroughTheDialog()
    {
        QuilletSession s;
        // This record matches the first line of the file below, which must then be skipped as a
        // duplicate.
        addRecord("1", "收入", "2013-07-01", "旧记录", "旧单位", {"10", "10", "0.00"});
        s.showMain();
        LedgerFrame* fr = s.f().main->ledgerFrame();
        fr->openCurrentBook();
        fr->showLedger();
        fr->refreshTotals();
        const QString file = s.folder.file("in.csv");
        // A bank's file: its own word for the category, a duplicate, a bad date, a bad amount.
        s.folder.writeFile("in.csv", QStringLiteral("日期,方向,摘要,单位名称,总额\n"
                                                    "2013-07-01,收入,旧记录,旧单位,10\n"
                                                    "2013/7/5,进账,利息,银行,1.25\n"
                                                    "2013-02-30,收入,坏日期,银行,1\n"
                                                    "2013-07-06,支出,咖啡,\"店, 一楼\",12元\n"
                                                    "2013-07-07,支出,房租,房东,800.00\n")
                                         .toUtf8());
        Choosers choose;
        choose.openFrom = file;
        QSignalSpy changed(s.data(), &SqliteStore::recordsChanged);
        bool seen = false;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<ImportDialog*>(w);
            QVERIFY(d);
            seen = true;
            QCOMPARE(d->windowTitle(), QStringLiteral("导入收支记录"));
            // "方向" is no title the program knows: the user says it is the category, by keys.
            auto* second = child<QComboBox>(d, "column2");
            QCOMPARE(second->currentText(), QStringLiteral("（不导入）"));
            second->setFocus();
            // At most five Down presses are tried, so a missing 类别 entry fails at the comparison
            // instead of looping.
            for (int i = 0; i < 5 && second->currentText() != QStringLiteral("类别"); ++i)
                QTest::keyClick(second, Qt::Key_Down);
            QCOMPARE(second->currentText(), QStringLiteral("类别"));
            QCOMPARE(child<QPlainTextEdit>(d, "errors")->toPlainText(),
                     QStringLiteral("第3行：类别“进账”不是收入或支出\n"
                                    "第4行：日期“2013-02-30”不是有效的日期\n"
                                    "第5行：支出总额“12元”不是金额"));
            // and that 进账 means 收入.
            auto* word = child<QComboBox>(d, "word1");
            word->setFocus();
            QTest::keyClick(word, Qt::Key_Down);
            // QTRY_COMPARE polls, allowing the error list to update after the word's mapping
            // changes rather than at once.
            QTRY_COMPARE(child<QPlainTextEdit>(d, "errors")->toPlainText(),
                         QStringLiteral("第4行：日期“2013-02-30”不是有效的日期\n第5行：支出总额“12元”不是金额"));
            // Two records can be imported (the 2013/7/5 line and 房租), one duplicate is skipped and
            // two lines are in error.
            QCOMPARE(child<QLabel>(d, "summary")->text(),
                     QStringLiteral("UTF-8 编码：可导入 2 条记录；重复 1 行（跳过）；有错误 2 行（不导入）。"));
            auto* preview = child<QTableView>(d, "preview");
            QCOMPARE(preview->model()->index(0, 1).data().toString(), QStringLiteral("重复"));
            // Preview row 1 is the 2013/7/5 line, its date shown as 2013-07-05.
            QCOMPARE(preview->model()->index(1, 3).data().toString(), QStringLiteral("2013-07-05"));
            pressReturnOn(child<QPushButton>(d, "btnImport"));
        });
        pressReturnOn(child<QToolButton>(fr, "btnImport"));
        QVERIFY(seen);
        QCOMPARE(s.log.texts(), (QStringList{"有 2 处错误的行不会导入。\n是否导入其余 2 条记录？",
                                             "已导入 2 条记录到账本“默认账本”。"}));
        // A single announcement for the whole import, not one per record.
        QCOMPARE(changed.count(), 1);
        // The ledger and its totals followed the store's announcement.
        QCOMPARE(s.data()->ledger()->rowCount(), 3);
        QCOMPARE(s.data()->ledger()->recordAt(0).summary, QStringLiteral("房租"));
        QCOMPARE(s.data()->ledger()->recordAt(0).payable, QStringLiteral("0.00"));
        // The income total is 10 from the old record plus 1.25 imported: ¥11.25.
        QCOMPARE(child<QLabel>(fr, "lblShouru")->text(), QStringLiteral("¥11.25"));
        // The summary pick list has the imported 房租 as its first entry.
        QCOMPARE(s.data()->pickItems(PickList::Summaries)->textAt(0), QStringLiteral("房租"));
    }

    // A WeChat Pay statement as a new user meets it: recognised, a rule of the user's own made
    // from the preview by keys, imported settled; the same file again adds nothing.
    void statementWithARuleOfTheUsers()
    {
        QuilletSession s;
        LedgerFrame* fr = showLedger(s);
        s.folder.writeFile(
            "微信支付账单.csv",
            QByteArray("\xEF\xBB\xBF") +
                QStringLiteral(
                    "微信支付账单明细,,,,,,,,,,\r\n"
                    "微信昵称：[小明],,,,,,,,,,\r\n"
                    "----------------------微信支付账单明细列表--------------------,,,,,,,,,,\r\n"
                    "交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,交易单号,商户单号,备注\r\n"
                    "2023-02-20 12:00:00,商户消费,美团,美团订单-午餐,支出,¥28.16,零钱,支付成功,4200001,1,/\r\n"
                    "2023-02-21 08:00:00,微信红包,王五,/,收入,¥200.00,/,已存入零钱,4200002,/,/\r\n"
                    "2023-02-22 09:00:00,零钱提现,招商银行,/,/,¥500.00,招商银行,提现已到账,4200003,/,/\r\n")
                    .toUtf8());
        Choosers choose;
        choose.openFrom = s.folder.file("微信支付账单.csv");
        bool seen = false;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<ImportDialog*>(w);
            QVERIFY(d);
            seen = true;
            // The dialog is rejected only if still visible, since a finished import may already
            // have closed it.
            const QScopeGuard close([d] {
                if (d->isVisible())
                    d->reject();
            });
            QVERIFY(child<QLabel>(d, "statementKind")->isVisible());
            QVERIFY(child<QLabel>(d, "statementKind")
                        ->text()
                        .startsWith(QStringLiteral("这是微信支付账单（标题在第4行）")));
            // For a recognised statement, the column mapping is hidden.
            QVERIFY(!child<QComboBox>(d, "column1")->isVisible());
            // Two records can be imported; the transfer line, neither income nor expense, is the
            // one skipped.
            QCOMPARE(child<QLabel>(d, "summary")->text(),
                     QStringLiteral("微信支付账单（UTF-8 编码）：可导入 2 条记录；跳过 1 行（其中已导入过 0 "
                                    "行）；有错误 0 行（不导入）。"));
            auto* preview = child<QTableView>(d, "preview");
            QCOMPARE(previewRow(preview, 2),
                     (QStringList{"7", "不计收支，跳过", "", "2023-02-22", "", "", "", "", ""}));
            preview->setFocus();
            // Row 0, the 美团 expense, is made current so the rule is built from it.
            preview->setCurrentIndex(preview->model()->index(0, 0));
            auto* makeRule = child<QPushButton>(d, "btnMakeRule");
            QVERIFY(makeRule->isEnabled());
            bool asked = false;
            // The rule dialog is modal too, so it is answered in a nested callback while the
            // dialog above waits.
            whenModal([&](QWidget* r) {
                asked = true;
                QCOMPARE(r->objectName(), QStringLiteral("summaryRuleDialog"));
                QCOMPARE(child<QLineEdit>(r, "ruleWords")->text(), QStringLiteral("美团"));
                // The summary is selected for typing over.
                typeText(QApplication::focusWidget(), QStringLiteral("餐费"));
                QCOMPARE(child<QLineEdit>(r, "ruleSummary")->text(), QStringLiteral("餐费"));
                pressReturnOn(child<QPushButton>(r, "btnOk"));
            });
            pressReturnOn(makeRule);
            QVERIFY(asked);
            // After the rule, the 美团 expense shows the summary 餐费 in place of its original text.
            QCOMPARE(previewRow(preview, 0),
                     (QStringList{"5", "可导入", "支出", "2023-02-20", "餐费", "美团", "28.16", "28.16", "0.00"}));
            QCOMPARE(previewRow(preview, 1), (QStringList{"6", "可导入", "收入", "2023-02-21", "微信红包", "王五",
                                                          "200.00", "200.00", "0.00"}));
            pressReturnOn(child<QPushButton>(d, "btnImport"));
        });
        pressReturnOn(child<QToolButton>(fr, "btnImport"));
        QVERIFY(seen);
        // No errors, so no confirmation question is logged; only the result.
        QCOMPARE(s.log.texts(), (QStringList{"已导入 2 条记录到账本“默认账本”。"}));
        // coalesce takes b6 or, when it is null, b9, giving each record's one amount in a single
        // column.
        QCOMPARE(QuilletSession::sql("conn_qx_m",
                                     "select group_concat(b1 || b3 || '/' || b4 || '/' || coalesce(b6, b9), "
                                     "';') from qx_ab"),
                 QStringLiteral("支出餐费/美团/28.16;收入微信红包/王五/200.00"));

        // Again: nothing to import, and the rule can be seen and deleted.
        seen = false;
        whenModal([&](QWidget* w) {
            auto* d = qobject_cast<ImportDialog*>(w);
            QVERIFY(d);
            seen = true;
            const QScopeGuard close([d] { d->reject(); });
            // On the second run all three lines are skipped, two of them as already imported, so
            // the import button is disabled.
            QCOMPARE(child<QLabel>(d, "summary")->text(),
                     QStringLiteral("微信支付账单（UTF-8 编码）：可导入 0 条记录；跳过 3 行（其中已导入过 2 "
                                    "行）；有错误 0 行（不导入）。"));
            QVERIFY(!child<QPushButton>(d, "btnImport")->isEnabled());
            bool listed = false;
            whenModal([&](QWidget* r) {
                listed = true;
                auto* rules = child<QListWidget>(r, "rules");
                QCOMPARE(rules->count(), 1);
                QCOMPARE(rules->item(0)->text(), QStringLiteral("单位名称含有“美团”→ 摘要“餐费”"));
                rules->setFocus();
                rules->setCurrentRow(0);
                pressReturnOn(child<QPushButton>(r, "btnDelete"));
                // With the only rule deleted, the list shows its placeholder entry.
                QCOMPARE(rules->item(0)->text(), QStringLiteral("（还没有规则）"));
                pressReturnOn(child<QPushButton>(r, "btnClose"));
            });
            pressReturnOn(child<QPushButton>(d, "btnRules"));
            QVERIFY(listed);
            // The first preview row is now marked as already imported.
            QCOMPARE(child<QTableView>(d, "preview")->model()->index(0, 1).data().toString(),
                     QStringLiteral("已导入过，跳过"));
        });
        // The main window is active again once the dialog closed, as a window manager makes it.
        QApplication::setActiveWindow(fr->window());
        pressReturnOn(child<QToolButton>(fr, "btnImport"));
        QVERIFY(seen);
        // After the deletion, the query expects qx_ad to hold no rows.
        QCOMPARE(QuilletSession::sql("conn_qx_m", "select count(*) from qx_ad"), QStringLiteral("0"));
    }
};

QUILLET_TEST_MAIN(TestExchangeWindows)
#include "tst_exchangewindows.moc"
