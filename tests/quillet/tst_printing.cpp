// Printing the ledger through the report layouts in print/: content, order, pages and errors.
#include "quilletsession.h"

#include "quillet/books/tfr_zhangben.h"
#include "quillet/data/datamodule2.h"
#include "quillet/reports/report.h"
#include "quillet/shell/application.h"
#include "quillet/shell/tmain.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTextTable>

namespace {

const QString kIncome = QStringLiteral("收入");
const QString kExpense = QStringLiteral("支出");

// Installs the built layouts into the case's program folder, as the build puts them beside quillet.
void installLayouts(const TempProgramFolder& folder)
{
    QDir().mkpath(folder.file(QStringLiteral("print")));
    const QString from = QDir(TempProgramFolder::buildDir()).filePath(QStringLiteral("print/ab.html"));
    if (!QFile::copy(from, folder.file(QStringLiteral("print/ab.html"))))
        qFatal("cannot install %s", qPrintable(from));
}

// The ledger of book 1 with the layouts installed; printing is captured instead of previewed.
struct Printing {
    QuilletSession s{installLayouts};
    TFr_zhangben* fr = forms().main->Fr_zhangben1;
    int printed = 0;
    QString html;
    QString text;
    std::function<void(const QTextDocument&)> also;

    Printing()
    {
        report::setViewer([this](const QTextDocument& doc) {
            ++printed;
            html = doc.toHtml();
            text = doc.toPlainText();
            if (also)
                also(doc);
        });
        load();
    }
    ~Printing() { report::setViewer({}); }
    void load()
    {
        fr->openCurrentBook();
        fr->showLedger();
        fr->refreshTotals();
    }
    void click(const char* name) const
    {
        QTest::mouseClick(child<QAbstractButton>(fr, QString::fromLatin1(name)), Qt::LeftButton);
    }
    void print() const { click("bsSkinSpeedButton9"); }
    // True when the texts appear in this order in the printed text.
    bool inOrder(const QStringList& texts) const
    {
        qsizetype at = -1;
        for (const QString& t : texts) {
            const qsizetype next = text.indexOf(t, at + 1);
            if (next < 0 || next < at)
                return false;
            at = next;
        }
        return true;
    }
};

QString add(const QString& category, const QString& date, const QString& summary, const QStringList& amounts)
{
    return QuilletSession::addRecord(QStringLiteral("1"), category, date, summary, QStringLiteral("某公司"), amounts);
}

} // namespace

class TestPrinting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void printsTitleTotalsAndRowsInTheGridsOrder();
    void printAfterQuickSearchHasOnlyTheRowsFoundAndTheWholeBooksTotals();
    void textsPrintLiterally();
    void longLedgerRepeatsItsHeaderAndNumbersItsPages();
    void missingOrBrokenLayoutIsReported_data();
    void missingOrBrokenLayoutIsReported();
    void previewDialogOpensByDefault();
};

void TestPrinting::printsTitleTotalsAndRowsInTheGridsOrder()
{
    Printing p;
    add(kIncome, "2013-07-01", "乙收入", {"100", "60", "40"});
    add(kExpense, "2013-07-02", "甲支出", {"30.5", "10", "20.5"});
    add(kIncome, "2013-07-03", "丙收入", {"100.00", "100.00", "0.00"});
    p.fr->reloadLedger();
    p.fr->refreshTotals();
    // Sort by date ascending: the print follows the grid, not the table.
    child<QTableView>(p.fr, QStringLiteral("bsSkinDBGrid1"))->horizontalHeader()->sectionClicked(2);
    p.print();
    QCOMPARE(p.printed, 1);
    QVERIFY(p.s.log.shown.isEmpty());
    QVERIFY2(p.text.startsWith(QStringLiteral("默认账本 的明细收支记录")), qPrintable(p.text.left(80)));
    QVERIFY(p.inOrder({"乙收入", "甲支出", "丙收入"}));
    QVERIFY(p.inOrder({"编号", "类别", "日期", "摘要", "单位名称", "收入总额", "已收金额", "应收账款", "支出总额",
                       "已付金额", "应付账款"}));
    QVERIFY(p.text.contains(QStringLiteral("收入总计: 200")));
    QVERIFY(p.text.contains(QStringLiteral("已收总计: 160")));
    QVERIFY(p.text.contains(QStringLiteral("应收总计: 40")));
    QVERIFY(p.text.contains(QStringLiteral("支出总计: 30.5")));
    QVERIFY(p.text.contains(QStringLiteral("已付总计: 10")));
    QVERIFY(p.text.contains(QStringLiteral("应付总计: 20.5")));
    QVERIFY(p.html.contains(QStringLiteral("WenQuanYi Micro Hei")));

    // Sorted the other way, the print follows again.
    child<QTableView>(p.fr, QStringLiteral("bsSkinDBGrid1"))->horizontalHeader()->sectionClicked(2);
    p.print();
    QVERIFY(p.inOrder({"丙收入", "甲支出", "乙收入"}));
}

void TestPrinting::printAfterQuickSearchHasOnlyTheRowsFoundAndTheWholeBooksTotals()
{
    Printing p;
    add(kIncome, "2013-07-01", "工资", {"500", "300", "200"});
    add(kIncome, "2012-07-02", "奖金", {"100", "100", "0"});
    add(kExpense, "2013-08-03", "房租", {"80", "80", "0"});
    p.fr->reloadLedger();
    p.fr->refreshTotals();
    child<QComboBox>(p.fr, QStringLiteral("cbNian"))->setEditText(QStringLiteral("2013"));
    p.click("bsSkinButton1");
    p.print();
    QCOMPARE(p.printed, 1);
    QVERIFY(p.inOrder({"房租", "工资"}));
    QVERIFY(!p.text.contains(QStringLiteral("奖金")));
    QVERIFY(p.text.contains(QStringLiteral("收入总计: 600")));
    QVERIFY(p.text.contains(QStringLiteral("已收总计: 400")));
    QVERIFY(p.text.contains(QStringLiteral("支出总计: 80")));
}

void TestPrinting::textsPrintLiterally()
{
    Printing p;
    add(kIncome, "2013-07-01", "<b>A&B</b> {{zbm}}", {"1", "1", "0"});
    p.fr->reloadLedger();
    p.print();
    QVERIFY2(p.text.contains(QStringLiteral("<b>A&B</b> {{zbm}}")), qPrintable(p.text));
}

void TestPrinting::longLedgerRepeatsItsHeaderAndNumbersItsPages()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    Printing p;
    for (int i = 1; i <= 120; ++i)
        add(kIncome, QStringLiteral("2013-07-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
            QStringLiteral("记录%1号").arg(i, 3, 10, QLatin1Char('0')), {"1", "1", "0"});
    p.fr->reloadLedger();
    p.fr->refreshTotals();
    const QString pdf = p.s.folder.file(QStringLiteral("ledger.pdf"));
    int headerRows = -1;
    p.also = [&](const QTextDocument& doc) {
        for (QTextFrame* f : doc.rootFrame()->childFrames()) {
            if (auto* table = qobject_cast<QTextTable*>(f))
                headerRows = table->format().headerRowCount();
        }
        report::writePdf(doc, pdf);
    };
    p.print();
    QCOMPARE(headerRows, 1);

    QProcess run;
    run.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(run.waitForFinished(60000));
    QCOMPARE(run.exitCode(), 0);
    QStringList pages = QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
    const int count = int(pages.size());
    for (int i = 0; i < count; ++i) {
        const QString page = pages[i];
        // pdftotext drops the blanks between Chinese characters.
        QVERIFY2(QString(page).remove(QLatin1Char(' ')).contains(QStringLiteral("第%1页/共%2页").arg(i + 1).arg(count)),
                 qPrintable(page.right(200)));
        // Every page starts its table with the header row.
        QVERIFY2(page.contains(QStringLiteral("单位名称")) && page.contains(QStringLiteral("应付账款")),
                 qPrintable(page.left(400)));
    }
    QVERIFY(pages[0].contains(QStringLiteral("默认账本 的明细收支记录")));
    QVERIFY(!pages[1].contains(QStringLiteral("默认账本 的明细收支记录")));
    // Newest first across the pages: record 120 on the first, record 1 on the last.
    QVERIFY(pages[0].contains(QStringLiteral("记录120号")));
    QVERIFY(pages[count - 1].contains(QStringLiteral("记录001号")));
    QVERIFY(pages[count - 1].contains(QStringLiteral("收入总计: 120")));
}

void TestPrinting::missingOrBrokenLayoutIsReported_data()
{
    QTest::addColumn<QByteArray>("layout"); // empty: no file at all
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("broken") << QByteArray("<html>{{#rows}}<p>{{b3}}</p></html>");
}

void TestPrinting::missingOrBrokenLayoutIsReported()
{
    QFETCH(QByteArray, layout);
    Printing p;
    QFile::remove(p.s.folder.file(QStringLiteral("print/ab.html")));
    if (!layout.isEmpty())
        p.s.folder.writeFile(QStringLiteral("print/ab.html"), layout);
    add(kIncome, "2013-07-01", "工资", {"1", "1", "0"});
    p.fr->reloadLedger();
    // The click goes through the application object, which reports what the handler throws.
    p.print();
    QCOMPARE(p.printed, 0);
    QCOMPARE(p.s.log.shown.size(), 1);
    QCOMPARE(p.s.log.shown[0].kind, messages::Kind::Error);
    QVERIFY2(p.s.log.shown[0].text.contains(QStringLiteral("print/ab.html")), qPrintable(p.s.log.shown[0].text));
}

void TestPrinting::previewDialogOpensByDefault()
{
    Printing p;
    report::setViewer({});
    add(kIncome, "2013-07-01", "工资", {"1", "1", "0"});
    p.fr->reloadLedger();
    bool preview = false;
    whenModal([&preview](QWidget* w) {
        preview = qobject_cast<QPrintPreviewDialog*>(w) != nullptr;
        w->close();
    });
    p.print();
    QVERIFY(preview);
    QVERIFY(p.s.log.shown.isEmpty());
}

QUILLET_TEST_MAIN(TestPrinting)
#include "tst_printing.moc"
