// Printing the ledger: the preview, the PDF it exports (read back with poppler's tools),
// printing, cancelling and broken layouts.
#include "printedpdf.h"
#include "quilletsession.h"

#include "quillet/books/ledgerframe.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/printing/reportoutput.h"
#include "quillet/printing/reportpreview.h"
#include "quillet/shell/mainwindow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

const QString kIncome = QStringLiteral("收入");
const QString kExpense = QStringLiteral("支出");
// Title printed on page one; the PDF export also suggests it as the file name.
const QString kTitle = QStringLiteral("默认账本 的明细收支记录");

// Installs the built layouts into the case's program folder, as the build puts them beside quillet.
void installLayouts(const TempProgramFolder& folder)
{
    // QFile::copy fails when the target already exists as well as when the source is missing.
    // Either failure ends the run through qFatal.
    QDir().mkpath(folder.file(QStringLiteral("print")));
    const QString from = QDir(TempProgramFolder::buildDir()).filePath(QStringLiteral("print/ab.json"));
    if (!QFile::copy(from, folder.file(QStringLiteral("print/ab.json"))))
        qFatal("cannot install %s", qPrintable(from));
}

// The ledger of book 1 with the layouts installed.
struct Printing {
    QuilletSession s{installLayouts};
    // Initialised after s by declaration order, so the session already exists when its ledger
    // frame is taken.
    LedgerFrame* fr = s.f().main->ledgerFrame();

    // Opens book 1, shows its ledger and fills the totals, so a print reflects the book from the
    // start.
    Printing()
    {
        fr->openCurrentBook();
        fr->showLedger();
        fr->refreshTotals();
    }
    // Cases call this after adding records, so that both the ledger rows and its totals include
    // them before printing.
    void reload() const
    {
        fr->reloadLedger();
        fr->refreshTotals();
    }
    void click(const char* name) const
    {
        QTest::mouseClick(child<QAbstractButton>(fr, QString::fromLatin1(name)), Qt::LeftButton);
    }
    void clickPrint() const { click("bsSkinSpeedButton9"); }
    QString file(const QString& name) const { return s.folder.file(name); }
    // 打 印, then 导出PDF in the preview; the PDF read back.
    PrintedPdf toPdf(const QString& name = QStringLiteral("ledger.pdf")) const
    {
        // Clicks the ledger's print button, exports from the preview to the given file in the
        // case's folder, and returns that PDF as read back.
        return printToPdf([this] { clickPrint(); }, file(name));
    }
    // Records 记录001号 (oldest) to 记录<count>号, all income of 1 yuan.
    static void addNumbered(int from, int to)
    {
        // The number is padded to three digits with zeros, so 7 gives 记录007号 and 100 stays 记录100号.
        for (int i = from; i <= to; ++i)
            addRecord(QStringLiteral("1"), kIncome, QStringLiteral("2013-07-01"),
                      QStringLiteral("记录%1号").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("某公司"),
                      {"1", "1", "0"});
    }
};

QString add(const QString& category, const QString& date, const QString& summary, const QStringList& amounts)
{
    return addRecord(QStringLiteral("1"), category, date, summary, QStringLiteral("某公司"), amounts);
}

// The numbered records on a page, in the order printed.
QStringList numbered(const QString& page)
{
    QStringList out;
    // Matches 记录 followed by exactly three digits and 号, in the order they occur in the page text.
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("记录\\d{3}号")).globalMatch(page);
    while (it.hasNext())
        out << it.next().captured();
    return out;
}

// numberedDownFrom(3) gives 记录003号, 记录002号, 记录001号: newest first, as the ledger lists them.
QStringList numberedDownFrom(int count)
{
    QStringList out;
    for (int i = count; i >= 1; --i)
        out << QStringLiteral("记录%1号").arg(i, 3, 10, QLatin1Char('0'));
    return out;
}

// The column captions must appear in this order in the page text.
bool hasHeader(const QString& page)
{
    return PrintedPdf::inOrder(page, {"编号", "类别", "日期", "摘要", "单位名称", "收入总额", "已收金额", "应收账款",
                                      "支出总额", "已付金额", "应付账款"});
}

// Clicks 取消 on the progress dialog as soon as one shows.
struct CancelProgress {
    // A zero-interval timer fires on each pass of the event loop. It can therefore catch a
    // progress dialog that shows while a click is still being handled.
    QTimer timer;
    bool cancelled = false;
    CancelProgress()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<QProgressDialog*>(w);
                if (progress && progress->isVisible()) {
                    // Stopped before clicking, so 取消 is pressed only once.
                    timer.stop();
                    QPushButton* cancel = progress->findChild<QPushButton*>();
                    QCOMPARE(cancel->text(), QStringLiteral("取消"));
                    QTest::mouseClick(cancel, Qt::LeftButton);
                    cancelled = true;
                    return;
                }
            }
        });
        timer.start(0);
    }
};

} // namespace

class TestPrinting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void printsTitleTotalsAndRowsInTheGridsOrder();
    void printAfterQuickSearchHasOnlyTheRowsFoundAndTheWholeBooksTotals();
    void cellsPrintAsTheyAreWithinTheirColumns_data();
    void cellsPrintAsTheyAreWithinTheirColumns();
    void longLedgerRepeatsItsHeaderAndNumbersItsPages();
    void totalsThatDoNotFitGetAPageOfTheirOwn();
    void previewKeepsTheRowsItOpenedWith();
    void previewPagesThroughByKeyboardAndButtons();
    void cancelledExportLeavesNoFile_data();
    void cancelledExportLeavesNoFile();
    void printButtonPrintsTheChosenPages();
    void missingOrBrokenLayoutIsReported_data();
    void missingOrBrokenLayoutIsReported();
};

void TestPrinting::printsTitleTotalsAndRowsInTheGridsOrder()
{
    Printing p;
    add(kIncome, "2013-07-01", "乙收入", {"100", "60", "40"});
    add(kExpense, "2013-07-02", "甲支出", {"30.5", "10", "20.5"});
    add(kIncome, "2013-07-03", "丙收入", {"100.00", "100.00", "0.00"});
    p.reload();
    // Sort by date ascending: the print follows the grid, not the table.
    auto* header = child<QTableView>(p.fr, QStringLiteral("bsSkinDBGrid1"))->horizontalHeader();
    // Emitting sectionClicked(2) sorts by the date column as a header click would. Records dated
    // 07-01 乙, 07-02 甲 and 07-03 丙 then print in that order.
    Q_EMIT header->sectionClicked(2);
    PrintedPdf pdf = p.toPdf();
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QVERIFY(p.s.log.shown.isEmpty());
    QCOMPARE(pdf.pageCount, 1);
    const QString page = pdf.pages.value(0);
    // The first line of the trimmed page must be the title alone.
    QCOMPARE(page.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed(), kTitle);
    QVERIFY(hasHeader(page));
    QVERIFY(PrintedPdf::inOrder(page, {"乙收入", "甲支出", "丙收入"}));
    // The whole book's totals, exact with two decimals, below the rows.
    for (const char* total : {"收入总计: ¥200.00", "已收总计: ¥160.00", "应收总计: ¥40.00", "支出总计: ¥30.50",
                              "已付总计: ¥10.00", "应付总计: ¥20.50"})
        QVERIFY2(PrintedPdf::inOrder(page, {"丙收入", QString::fromUtf8(total)}), total);
    QVERIFY(PrintedPdf::squeezed(page).contains(QStringLiteral("第1页/共1页")));
    // The Chinese font travels inside the file.
    const QString font = pdf.fonts.split(QLatin1Char('\n')).filter(QStringLiteral("WenQuanYi")).value(0);
    // Columns: name, type, encoding, embedded, subset, unicode, object, generation.
    QVERIFY2(QRegularExpression(QStringLiteral("\\s(yes)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"))
                 .match(font)
                 .hasMatch(),
             qPrintable(pdf.fonts));

    // Sorted the other way, the print follows again.
    Q_EMIT header->sectionClicked(2);
    pdf = p.toPdf(QStringLiteral("again.pdf"));
    QVERIFY(PrintedPdf::inOrder(pdf.text(), {"丙收入", "甲支出", "乙收入"}));
}

// The quick search for 2013 prints only 工资 and 房租. The totals still cover the whole book,
// including the 2012 奖金: 500 + 100 = 600.00 income and 300 + 100 = 400.00 received.
void TestPrinting::printAfterQuickSearchHasOnlyTheRowsFoundAndTheWholeBooksTotals()
{
    Printing p;
    add(kIncome, "2013-07-01", "工资", {"500", "300", "200"});
    add(kIncome, "2012-07-02", "奖金", {"100", "100", "0"});
    add(kExpense, "2013-08-03", "房租", {"80", "80", "0"});
    p.reload();
    child<QComboBox>(p.fr, QStringLiteral("cbNian"))->setEditText(QStringLiteral("2013"));
    p.click("bsSkinButton1");
    const PrintedPdf pdf = p.toPdf();
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    const QString text = pdf.text();
    // 房租 (2013-08-03) prints before 工资 (2013-07-01).
    QVERIFY(PrintedPdf::inOrder(text, {"房租", "工资"}));
    QVERIFY(!text.contains(QStringLiteral("奖金")));
    QVERIFY(text.contains(QStringLiteral("收入总计: ¥600.00")));
    QVERIFY(text.contains(QStringLiteral("已收总计: ¥400.00")));
    QVERIFY(text.contains(QStringLiteral("支出总计: ¥80.00")));
}

void TestPrinting::cellsPrintAsTheyAreWithinTheirColumns_data()
{
    // Each row gives a summary and an amount for the first record, texts that must appear in the
    // squeezed page text, and texts that must not.
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QStringList>("printed"); // found in the page text without blanks
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("markup and placeholders") << "<b>A&B</b>{{zbm}}"
                                             << "1" << QStringList{"<b>A&B</b>{{zbm}}"} << QStringList{};
    // 开头, 60 copies of one character, then 结尾. The cell is cut with an ellipsis, so the start
    // prints and 结尾 does not.
    QTest::newRow("long summary is cut") << QStringLiteral("开头") + QString(60, QChar(0x957f)) + QStringLiteral("结尾")
                                         << "1" << QStringList{"开头长长", "…"} << QStringList{"结尾"};
    // An amount is never cut: all its digits print, grouped and narrowed to the column.
    QTest::newRow("wide amount prints whole")
        << "宽金额"
        << "1234567890123456789012.34" << QStringList{"1,234,567,890,123,456,789,012.34"} << QStringList{"…"};
    // 615.3 is padded to two decimals; 3600.1234 keeps all four.
    QTest::newRow("amount with two decimals") << "两位小数"
                                              << "615.3" << QStringList{"615.30"} << QStringList{};
    QTest::newRow("more decimals print whole") << "四位小数"
                                               << "3600.1234" << QStringList{"3,600.1234"} << QStringList{};
    QTest::newRow("line break stays on its row") << "上一行\n下一行"
                                                 << "1" << QStringList{"上一行下一行"} << QStringList{};
}

void TestPrinting::cellsPrintAsTheyAreWithinTheirColumns()
{
    QFETCH(QString, summary);
    QFETCH(QString, amount);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, absent);
    Printing p;
    add(kIncome, "2013-07-01", summary, {amount, amount, "0"});
    add(kIncome, "2013-07-02", "下一条", {"1", "1", "0"});
    p.reload();
    const PrintedPdf pdf = p.toPdf();
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    // Blanks are removed first, so checks do not depend on how the PDF spaces characters.
    const QString text = PrintedPdf::squeezed(pdf.text());
    for (const QString& t : printed)
        QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" not in ") + text));
    for (const QString& t : absent)
        QVERIFY2(!text.contains(t), qPrintable(t));
    // The row keeps to one line: the next record follows on the line after it.
    const QStringList lines = pdf.pages.value(0).split(QLatin1Char('\n'));
    const int next = int(lines.indexOf(QRegularExpression(QStringLiteral(".*下一条.*"))));
    QVERIFY(next >= 0);
    QVERIFY2(PrintedPdf::squeezed(lines.value(next + 1)).contains(printed.value(0).left(3)),
             qPrintable(lines.mid(next, 3).join(QLatin1Char('\n'))));
}

void TestPrinting::longLedgerRepeatsItsHeaderAndNumbersItsPages()
{
    Printing p;
    Printing::addNumbered(1, 100);
    p.reload();
    int previewPages = 0;
    // Replaces the save dialog with a fixed path; it is cleared after the preview so later code
    // gets the normal chooser.
    report::setSaveChooser([&p](QWidget*, const QString&) { return p.file(QStringLiteral("long.pdf")); });
    // withPreview clicks print and runs the callback on the open preview. Its result tells whether
    // a preview appeared.
    QVERIFY(withPreview([&p] { p.clickPrint(); },
                        [&previewPages](report::PreviewDialog* preview) {
                            previewPages = preview->view()->pageCount();
                            QCOMPARE(child<QLabel>(preview, QStringLiteral("pageCount"))->text(),
                                     QStringLiteral("/ 共 %1 页").arg(previewPages));
                            QTest::mouseClick(child<QPushButton>(preview, QStringLiteral("btnPdf")), Qt::LeftButton);
                        }));
    report::setSaveChooser({});
    const PrintedPdf pdf = PrintedPdf::read(p.file(QStringLiteral("long.pdf")));
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    // At least three pages, so the first, a middle and the last page are all checked.
    QVERIFY2(pdf.pageCount >= 3, qPrintable(QString::number(pdf.pageCount)));
    QCOMPARE(pdf.pageCount, previewPages);
    QCOMPARE(int(pdf.pages.size()), pdf.pageCount);

    QStringList rows;
    for (int i = 0; i < pdf.pageCount; ++i) {
        const QString& page = pdf.pages[i];
        QVERIFY2(hasHeader(page), qPrintable(page.left(400)));
        QVERIFY2(PrintedPdf::squeezed(page).contains(QStringLiteral("第%1页/共%2页").arg(i + 1).arg(pdf.pageCount)),
                 qPrintable(page.right(200)));
        // The title appears only on page one, and the totals (100 records of 1 yuan, so 100.00)
        // only on the last page.
        QCOMPARE(page.contains(kTitle), i == 0);
        QCOMPARE(page.contains(QStringLiteral("收入总计: ¥100.00")), i == pdf.pageCount - 1);
        const QStringList here = numbered(page);
        QVERIFY2(!here.isEmpty(), qPrintable(QString::number(i)));
        rows << here;
    }
    // Every record once, newest first, across the first, middle and last pages.
    QCOMPARE(rows, numberedDownFrom(100));
    QVERIFY(numbered(pdf.pages.first()).startsWith(QStringLiteral("记录100号")));
    QCOMPARE(numbered(pdf.pages.last()).last(), QStringLiteral("记录001号"));
}

void TestPrinting::totalsThatDoNotFitGetAPageOfTheirOwn()
{
    Printing p;
    Printing::addNumbered(1, 60);
    p.reload();
    PrintedPdf pdf = p.toPdf(QStringLiteral("probe.pdf"));
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    // Exactly as many records as fill the first page.
    const int full = int(numbered(pdf.pages.value(0)).size());
    QVERIFY(full > 5);
    // Keeps only records with bid up to full, so the rows fill page one and push the totals onto
    // page two.
    QuilletSession::sql(SqliteStore::conn_qx_m, QStringLiteral("delete from qx_ab where bid > ?"), {full});
    p.reload();
    pdf = p.toPdf();
    QCOMPARE(pdf.pageCount, 2);
    QCOMPARE(numbered(pdf.pages[0]).size(), full);
    QVERIFY(!pdf.pages[0].contains(QStringLiteral("收入总计")));
    // Each record is 1 yuan, so the income total equals the number of records kept.
    QVERIFY(pdf.pages[1].contains(QStringLiteral("收入总计: ¥%1.00").arg(full)));
    QVERIFY(numbered(pdf.pages[1]).isEmpty());
    QVERIFY(PrintedPdf::squeezed(pdf.pages[1]).contains(QStringLiteral("第2页/共2页")));
}

// Under the open preview, the ledger is re-sorted on column 3, 记录040号 is deleted and the ledger is
// reloaded. The export must still hold all 40 records, newest first, as when the preview opened.
void TestPrinting::previewKeepsTheRowsItOpenedWith()
{
    Printing p;
    Printing::addNumbered(1, 40);
    p.reload();
    const QString file = p.file(QStringLiteral("kept.pdf"));
    report::setSaveChooser([&file](QWidget*, const QString&) { return file; });
    QVERIFY(withPreview([&p] { p.clickPrint(); },
                        [&p](report::PreviewDialog* preview) {
                            // The ledger's list changes under the open preview: re-sorted, then reloaded without a
                            // record.
                            p.fr->sortByColumn(3);
                            QuilletSession::sql(SqliteStore::conn_qx_m,
                                                QStringLiteral("delete from qx_ab where b3 = '记录040号'"));
                            p.reload();
                            QTest::mouseClick(child<QPushButton>(preview, QStringLiteral("btnPdf")), Qt::LeftButton);
                        }));
    report::setSaveChooser({});
    const PrintedPdf pdf = PrintedPdf::read(file);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QStringList rows;
    for (const QString& page : pdf.pages)
        rows << numbered(page);
    QCOMPARE(rows, numberedDownFrom(40));
}

void TestPrinting::previewPagesThroughByKeyboardAndButtons()
{
    Printing p;
    Printing::addNumbered(1, 100);
    p.reload();
    const QString exported = p.file(QStringLiteral("keyboard.pdf"));
    // Returns the export path only when the suggested name ends with the title plus .pdf. Any
    // other suggestion gets an empty path, and no file is written.
    report::setSaveChooser([&exported](QWidget*, const QString& suggested) {
        // The suggestion is named after the report.
        return suggested.endsWith(kTitle + QStringLiteral(".pdf")) ? exported : QString();
    });
    const bool shown = withPreview(
        [&p] { p.clickPrint(); },
        [&exported](report::PreviewDialog* preview) {
            QCOMPARE(preview->windowTitle(), QStringLiteral("打印预览"));
            report::PageView* view = preview->view();
            auto* number = child<QSpinBox>(preview, QStringLiteral("pageNumber"));
            const int pages = view->pageCount();
            QCOMPARE(number->text(), QStringLiteral("第 1 页"));
            QCOMPARE(view->accessibleDescription(), QStringLiteral("第 1 页 / 共 %1 页").arg(pages));
            QTRY_VERIFY(view->hasFocus());
            // PageDown from page 1 shows page 2.
            QTest::keyClick(view, Qt::Key_PageDown);
            QCOMPARE(number->value(), 2);
            QCOMPARE(view->accessibleDescription(), QStringLiteral("第 2 页 / 共 %1 页").arg(pages));
            QTest::keyClick(view, Qt::Key_End);
            QCOMPARE(number->value(), pages);
            QTest::mouseClick(child<QPushButton>(preview, QStringLiteral("btnPrevious")), Qt::LeftButton);
            // The spin box is one-based while currentPage is zero-based. With 4 pages, End shows 4
            // (index 3), and 上一页 then gives index 2.
            QCOMPARE(view->currentPage(), pages - 2);
            // Typing a page number goes there.
            number->selectAll();
            // Typing 1 and Return goes to the first page, index 0.
            QTest::keyClicks(number, QStringLiteral("1"));
            QTest::keyClick(number, Qt::Key_Return);
            QCOMPARE(view->currentPage(), 0);
            // Zoom steps and shows its scale.
            auto* zoom = child<QComboBox>(preview, QStringLiteral("zoom"));
            QCOMPARE(zoom->currentText(), QStringLiteral("适合宽度"));
            // From 100%, one zoom-in step shows 125%.
            view->setZoom(1);
            QTest::mouseClick(child<QPushButton>(preview, QStringLiteral("btnZoomIn")), Qt::LeftButton);
            QCOMPARE(zoom->currentText(), QStringLiteral("125%"));
            // Every control speaks its caption to a screen reader.
            const QStringList captions = {"打印", "导出PDF", "上一页", "下一页", "缩小", "放大", "关闭"};
            for (const char* name :
                 {"btnPrint", "btnPdf", "btnPrevious", "btnNext", "btnZoomOut", "btnZoomIn", "btnClose"}) {
                QAccessibleInterface* a = QAccessible::queryAccessibleInterface(child<QWidget>(preview, name));
                // Each button's accessible name must be one of the captions.
                QVERIFY(a && captions.contains(a->text(QAccessible::Name)));
            }
            QCOMPARE(QAccessible::queryAccessibleInterface(number)->text(QAccessible::Name), QStringLiteral("页码"));
            // Return on the focused 导出PDF button exports.
            auto* pdf = child<QPushButton>(preview, QStringLiteral("btnPdf"));
            pdf->setFocus();
            QTest::keyClick(pdf, Qt::Key_Return);
            QVERIFY(QFile::exists(exported));
            QCOMPARE(child<QLabel>(preview, QStringLiteral("status"))->text(),
                     QStringLiteral("已导出 %1").arg(QDir::toNativeSeparators(exported)));
        });
    report::setSaveChooser({});
    QVERIFY(shown);
    // 100 records make 4 pages.
    QCOMPARE(PrintedPdf::read(exported).pageCount, 4);
}

void TestPrinting::cancelledExportLeavesNoFile_data()
{
    // An empty value means no file exists before the export; otherwise these bytes are written
    // first.
    QTest::addColumn<QByteArray>("before"); // what the file held before; empty: no file
    QTest::newRow("new file") << QByteArray();
    QTest::newRow("over an older export") << QByteArray("%PDF-1.4 an older export\n");
}

void TestPrinting::cancelledExportLeavesNoFile()
{
    QFETCH(QByteArray, before);
    Printing p;
    Printing::addNumbered(1, 100);
    p.reload();
    const QString folder = p.file(QStringLiteral("exports"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = QDir(folder).filePath(QStringLiteral("ledger.pdf"));
    // An older export is put in place so the case can show that a cancelled export leaves it byte
    // for byte.
    if (!before.isEmpty())
        p.s.folder.writeFile(QStringLiteral("exports/ledger.pdf"), before);
    report::setSaveChooser([&file](QWidget*, const QString&) { return file; });
    bool cancelled = false;
    QString status;
    QVERIFY(withPreview([&p] { p.clickPrint(); },
                        [&](report::PreviewDialog* preview) {
                            // Created inside the preview callback, so its timer is running when
                            // the export shows its progress dialog.
                            CancelProgress cancel;
                            QTest::mouseClick(child<QPushButton>(preview, QStringLiteral("btnPdf")), Qt::LeftButton);
                            cancelled = cancel.cancelled;
                            status = child<QLabel>(preview, QStringLiteral("status"))->text();
                        }));
    report::setSaveChooser({});
    QVERIFY(cancelled);
    QCOMPARE(status, QStringLiteral("已取消导出，未保存文件"));
    // Nothing half-written, no temporary file left, an older file untouched.
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    if (before.isEmpty()) {
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
    } else {
        QCOMPARE(left, QStringList{QStringLiteral("ledger.pdf")});
        QCOMPARE(p.s.folder.readFile(QStringLiteral("exports/ledger.pdf")), before);
    }
    QVERIFY(p.s.log.shown.isEmpty());
}

void TestPrinting::printButtonPrintsTheChosenPages()
{
    Printing p;
    Printing::addNumbered(1, 100);
    p.reload();
    const QString file = p.file(QStringLiteral("printed.pdf"));
    int offered = 0;
    bool answer = false;
    // The print set-up chooses pages 2 to 3 of a printer that writes into a file.
    report::setPrintSetup([&](QPrinter* printer, int pages, QWidget*) {
        offered = pages;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(file);
        printer->setPrintRange(QPrinter::PageRange);
        printer->setFromTo(2, 3);
        return answer;
    });
    QStringList statuses;
    auto printTwice = [&](report::PreviewDialog* preview) {
        // The first click answers no: nothing is printed and the status stays empty. The second
        // click answers yes and prints.
        for (const bool ok : {false, true}) {
            answer = ok;
            QTest::mouseClick(child<QPushButton>(preview, QStringLiteral("btnPrint")), Qt::LeftButton);
            statuses << child<QLabel>(preview, QStringLiteral("status"))->text();
            QCOMPARE(QFile::exists(file), ok); // the cancelled set-up printed nothing
        }
    };
    QVERIFY(withPreview([&p] { p.clickPrint(); }, printTwice));
    report::setPrintSetup({});
    QCOMPARE(statuses, (QStringList{QString(), QStringLiteral("已打印")}));
    const PrintedPdf pdf = PrintedPdf::read(file);
    QVERIFY2(pdf.error.isEmpty(), qPrintable(pdf.error));
    QCOMPARE(pdf.pageCount, 2);
    QCOMPARE(offered, 4);
    QVERIFY(PrintedPdf::squeezed(pdf.pages[0]).contains(QStringLiteral("第2页/共4页")));
    QVERIFY(PrintedPdf::squeezed(pdf.pages[1]).contains(QStringLiteral("第3页/共4页")));
    // 记录100号 is the newest record and prints on page 1, so it is absent from pages 2 and 3.
    QVERIFY(!pdf.text().contains(QStringLiteral("记录100号")));
}

// Each row gives the layout bytes (empty means no file) and the start of the error text expected.
void TestPrinting::missingOrBrokenLayoutIsReported_data()
{
    QTest::addColumn<QByteArray>("layout"); // empty: no file at all
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QByteArray() << "找不到报表文件 print/ab.json";
    QTest::newRow("not JSON") << QByteArray("{\"title\": \"{{zbm}}\",")
                              << "报表文件 print/ab.json 有误: 第 21 个字符处不是有效的 JSON";
    QTest::newRow("no columns") << QByteArray("{\"title\": \"{{zbm}}\"}")
                                << "报表文件 print/ab.json 有误: 没有“columns”列";
    QTest::newRow("unknown field") << QByteArray("{\"columns\": [{\"field\": \"b99\", \"caption\": \"无\"}]}")
                                   << "报表文件 print/ab.json 有误: 没有字段 b99";
    // Only the prefix is checked here; the rest of the message comes from parsing the placeholder.
    QTest::newRow("broken placeholder") << QByteArray("{\"title\": \"{{#zbm}}\", \"columns\": [{\"field\": \"b3\"}]}")
                                        << "报表文件 print/ab.json 有误: ";
}

void TestPrinting::missingOrBrokenLayoutIsReported()
{
    QFETCH(QByteArray, layout);
    QFETCH(QString, message);
    Printing p;
    // Removes the layout installed by the fixture, so the missing case has no file and the others
    // write their own.
    QFile::remove(p.file(QStringLiteral("print/ab.json")));
    if (!layout.isEmpty())
        p.s.folder.writeFile(QStringLiteral("print/ab.json"), layout);
    add(kIncome, "2013-07-01", "工资", {"1", "1", "0"});
    p.reload();
    // The click goes through the application object, which reports what the handler throws.
    QVERIFY(!withPreview([&p] { p.clickPrint(); }));
    // Exactly one message is shown, and it is an error starting with the expected text.
    QCOMPARE(p.s.log.shown.size(), 1);
    QCOMPARE(p.s.log.shown[0].kind, messages::Kind::Error);
    QVERIFY2(p.s.log.shown[0].text.startsWith(message), qPrintable(p.s.log.shown[0].text));
}

QUILLET_TEST_MAIN(TestPrinting)
#include "tst_printing.moc"
