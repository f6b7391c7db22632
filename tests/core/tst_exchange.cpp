// Export to CSV and XLSX, and the CSV reader, on the data library alone.
#include "builders.h"
#include "quillet/core/csvexport.h"
#include "quillet/core/csvimport.h"
#include "quillet/core/errors.h"
#include "quillet/core/exporttable.h"
#include "quillet/core/exporttemps.h"
#include "quillet/core/sqlite.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/core/standingquery.h"
#include "quillet/core/systemreason.h"
#include "quillet/core/xlsxexport.h"
#include "smallfilesystem.h"
#include "tempprogramfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

using Kind = ExportColumn::Kind;

// Builds the eight-column income table most tests export: number, category, date, summary,
// counterparty and three amounts, so record cells land in columns A to H and the first record sits
// on sheet row 2. The totals are fixed and do not follow the rows passed in.
ExportTable ledgerTable(const QVector<QStringList>& rows)
{
    ExportTable t;
    t.title = QStringLiteral("收入汇总");
    // The order of this list fixes the cell letters the XLSX checks read: index 0 is A, so the
    // first amount (收入总额, index 5) is F and 应收账款 is H.
    t.columns = {{QStringLiteral("编号"), Kind::Number},     {QStringLiteral("类别"), Kind::Text},
                 {QStringLiteral("日期"), Kind::Date},       {QStringLiteral("摘要"), Kind::Text},
                 {QStringLiteral("单位名称"), Kind::Text},   {QStringLiteral("收入总额"), Kind::Amount},
                 {QStringLiteral("已收金额"), Kind::Amount}, {QStringLiteral("应收账款"), Kind::Amount}};
    t.setRows(rows);
    // One totals row of three label and value pairs. The CSV test shows it flattened as
    // 收入总计,100.3,已收总计,0.3,应收总计,100, and the XLSX test finds the pairs in A/B, C/D and E/F.
    t.totals = {{{QStringLiteral("收入总计"), QStringLiteral("100.3")},
                 {QStringLiteral("已收总计"), QStringLiteral("0.3")},
                 {QStringLiteral("应收总计"), QStringLiteral("100")}}};
    return t;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty bytes, so a missing export fails the comparison
    // rather than the helper.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One part of an xlsx file, as Excel reads it.
QByteArray unzipPart(const QString& xlsxFile, const QString& part)
{
    // Runs the external unzip with -p, which writes the named member to standard output instead of
    // extracting it.
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsxFile, part});
    // A timeout after 30 s or a nonzero exit, such as a missing member, gives an empty array;
    // callers check for that with isEmpty.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

// The cell at a reference (F2) of the sheet's XML, whole.
QString cellXml(const QByteArray& sheet, const QString& ref)
{
    const QString xml = QString::fromUtf8(sheet);
    // The closing quote after the reference keeps "F2" from matching "F20". The alternation takes
    // either a self-closing cell or, lazily, everything up to the first </c>, which is that cell's
    // own end.
    const QRegularExpression re(QStringLiteral("<c r=\"%1\"[^>]*(/>|>.*?</c>)").arg(ref));
    // With no match, captured(0) is an empty string, so a later contains() fails cleanly instead
    // of crashing.
    return re.match(xml).captured(0);
}

QStringList filesIn(const QString& folder)
{
    // Hidden is included because the XLSX writer's temporary files start with a dot; without it
    // the "nothing left behind" checks would miss them.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Writes each 16-bit code unit of the QString as two bytes in the chosen order, with no byte-order
// mark; callers prepend one where a row needs it. 日 (U+65E5), for example, becomes E5 65
// little-endian and 65 E5 big-endian.
QByteArray utf16(const QString& text, bool little)
{
    QByteArray out;
    // Iterating a QString yields UTF-16 code units, so a character outside the BMP comes out as
    // its two surrogates, which is valid UTF-16.
    for (QChar c : text) {
        const char lo = char(c.unicode() & 0xff), hi = char(c.unicode() >> 8);
        out.append(little ? lo : hi).append(little ? hi : lo);
    }
    return out;
}

QByteArray utf32(const QString& text, bool little)
{
    QByteArray out;
    // toUcs4 gives whole code points. Each is laid out big-endian and then reversed for
    // little-endian, so U+20000 becomes 00 02 00 00 or 00 00 02 00.
    for (char32_t cp : text.toUcs4()) {
        char b[4] = {char(cp >> 24), char(cp >> 16), char(cp >> 8), char(cp)};
        if (little)
            std::reverse(b, b + 4);
        out.append(b, 4);
    }
    return out;
}

QByteArray gb18030(const QString& text)
{
    UErrorCode err = U_ZERO_ERROR;
    UConverter* cv = ucnv_open("GB18030", &err);
    // GB18030 needs at most four bytes per character, so four bytes per UTF-16 unit plus slack
    // always fits. The converter's returned length then trims the buffer to the bytes actually
    // written.
    QByteArray out(text.size() * 4 + 16, '\0');
    const int n = ucnv_fromUChars(cv, out.data(), int(out.size()), reinterpret_cast<const UChar*>(text.utf16()),
                                  int(text.size()), &err);
    ucnv_close(cv);
    out.truncate(n);
    return out;
}

sqlite3* mainDb()
{
    // The raw sqlite3 handle behind the store's main Qt connection. Passing false asks
    // QSqlDatabase not to open the connection, so the store must already have opened it.
    return sqlite::handleOf(QSqlDatabase::database(SqliteStore::conn_qx_m, false));
}

// Records of a book as their stored texts, oldest first: b1 to b10.
QVector<QStringList> recordsOf(const QString& bookId)
{
    QVector<QStringList> rows;
    // Ordering by bid gives insertion order, which lets two books' records be compared row by row
    // after an import.
    sqlite::Statement st(mainDb(), "select b1,b2,b3,b4,b5,b6,b7,b8,b9,b10 from qx_ab where b14 = ? order by bid");
    st.bind(1, bookId);
    while (st.step()) {
        QStringList r;
        for (int i = 0; i < 10; ++i)
            r << (st.isNull(i) ? QStringLiteral("<null>") : st.text(i));
        rows << r;
    }
    return rows;
}

QStringList pickList(const char* table)
{
    QStringList items;
    // Reads one list from the attached "pick" schema in zid order, so the tests can assert both
    // membership and the order texts were added.
    sqlite::Statement st(mainDb(), QStringLiteral("select z1 from pick.%1 order by zid").arg(QLatin1String(table)));
    while (st.step())
        items << st.text(0);
    return items;
}

// The ledger's export of a book: its columns, its rows newest first, as the ledger frame hands it.
ExportTable ledgerExport(const RecordListModel& list)
{
    // Eleven columns cover both income and expense amounts, unlike ledgerTable. The titles, the
    // kinds and the field list below must stay the same length and in the same order, because
    // column i is filled from field i.
    ExportTable t;
    t.title = QStringLiteral("账本");
    const QStringList titles = {"编号",     "类别",     "日期",     "摘要",     "单位名称", "收入总额",
                                "已收金额", "应收账款", "支出总额", "已付金额", "应付账款"};
    const QVector<Kind> kinds = {Kind::Number, Kind::Text,   Kind::Date,   Kind::Text,   Kind::Text,  Kind::Amount,
                                 Kind::Amount, Kind::Amount, Kind::Amount, Kind::Amount, Kind::Amount};
    for (int i = 0; i < titles.size(); ++i)
        t.columns << ExportColumn{titles[i], kinds[i]};
    using F = RecordField;
    // setRowsFrom takes rows from the model in the model's order, so the CSV has the newest record
    // first, as largeLedgerExportsEveryLineInItsPlace checks against "order by bid desc".
    t.setRowsFrom(list, {F::Id, F::Category, F::Date, F::Summary, F::Counterparty, F::IncomeTotal, F::Received,
                         F::Receivable, F::ExpenseTotal, F::Paid, F::Payable});
    // Two fixed totals rows, one for income and one for expense; their values are not computed
    // from the book.
    t.totals = {{{"收入总计", "1"}, {"已收总计", "1"}, {"应收总计", "0"}},
                {{"支出总计", "2"}, {"已付总计", "2"}, {"应付总计", "0"}}};
    return t;
}

csvimport::Checked checkText(const QByteArray& bytes, const csvimport::RecordKeys& existing = {})
{
    // The same path the import dialog follows: parse the bytes, guess the column meanings from the
    // first line's fields, then check every line against the target book's keys. The keys default
    // to none, so no line counts as a duplicate.
    const csvimport::File f = csvimport::parse(bytes);
    csvimport::Mapping m;
    m.columns = csvimport::guessMapping(f.fields(0));
    return csvimport::check(f, m, existing);
}

QStringList errorList(const csvimport::Checked& c)
{
    QStringList out;
    // The file-wide problem comes first, then one described entry per faulty line in file order.
    // An empty result means every line passed.
    if (!c.fileProblem.isEmpty())
        out << c.fileProblem;
    for (const auto& l : c.lines)
        if (!l.errors.isEmpty())
            out << csvimport::describe(l);
    return out;
}

} // namespace

// Qt Test collects each private slot as a test case, and a slot named X_data supplies the rows
// that X fetches with QFETCH.
class TestExchange : public QObject {
    Q_OBJECT
private slots:
    void csvIsUtf8WithBomAndRfc4180Quoting()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.csv"));
        // The rows hold a comma, doubled quotes, a line break and empty fields, so every quoting
        // rule of the writer is exercised.
        ExportTable t = ledgerTable({
            {"12", "收入", "2013-07-26", "工资, 七月", "他说\"好\"", "100.30", "0.30", "100"},
            {"13", "收入", "2013-07-27", "两行\n摘要", "", "-20.00", "", "-20.00"},
        });
        QVERIFY(csv::writeTable(t, file));
        // The expected bytes show the UTF-8 byte-order mark, CRLF after each record, and fields
        // quoted only when they hold a comma, quote or line break. Inner quotes are doubled, the
        // LF inside a quoted field is kept as is, and one empty line separates the records from
        // the totals row.
        const QByteArray expected = "\xEF\xBB\xBF"
                                    "编号,类别,日期,摘要,单位名称,收入总额,已收金额,应收账款\r\n"
                                    "12,收入,2013-07-26,\"工资, 七月\",\"他说\"\"好\"\"\",100.30,0.30,100\r\n"
                                    "13,收入,2013-07-27,\"两行\n摘要\",,-20.00,,-20.00\r\n"
                                    "\r\n"
                                    "收入总计,100.3,已收总计,0.3,应收总计,100\r\n";
        QCOMPARE(readAll(file), expected);
    }

    void formulaTextsAreGuarded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("guarded");
        // Texts starting with =, +, -, @, a tab or a carriage return gain a leading apostrophe. A
        // text already starting with an apostrophe and then = gains a second one, while '引号' and
        // plain or empty texts are unchanged.
        QTest::newRow("command") << "=cmd|' /C calc'!A0"
                                 << "'=cmd|' /C calc'!A0";
        QTest::newRow("plus") << "+1+1"
                              << "'+1+1";
        QTest::newRow("minus") << "-2+3"
                               << "'-2+3";
        QTest::newRow("at") << "@SUM(A1)"
                            << "'@SUM(A1)";
        QTest::newRow("tab") << "\t=1"
                             << "'\t=1";
        QTest::newRow("carriage return") << "\r=1"
                                         << "'\r=1";
        QTest::newRow("looks guarded") << "'=1"
                                       << "''=1";
        QTest::newRow("apostrophe text") << "'引号'"
                                         << "'引号'";
        QTest::newRow("plain") << "办公用品"
                               << "办公用品";
        QTest::newRow("empty") << ""
                               << "";
    }
    void formulaTextsAreGuarded()
    {
        QFETCH(QString, text);
        QFETCH(QString, guarded);
        QCOMPARE(csv::guardText(text), guarded);
        // Every row must come back exactly through unguardText, including '=1 and '引号', so
        // guarding has to be reversible for texts that already start with an apostrophe.
        QCOMPARE(csv::unguardText(csv::guardText(text)), text);
        // In the file: the guarded text, while an amount that starts with a minus stays a number.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("f.csv"));
        // The text goes into the summary column while the amounts are "-5". The minus sign is
        // guarded in text columns only, and the amount columns must keep "-5" bare.
        QVERIFY(csv::writeTable(ledgerTable({{"1", "收入", "2013-07-26", text, "x", "-5", "-5", "0"}}), file));
        QByteArray field;
        // appendField encodes the guarded text as the writer would, so the rows with a tab or
        // carriage return are looked for in their quoted form.
        csv::appendField(field, guarded.toUtf8());
        // The whole file is printed when the expected line is not found.
        QVERIFY2(readAll(file).contains(",2013-07-26," + field + ",x,-5,-5,0\r\n"), readAll(file).constData());
    }

    void xlsxCellsAreNumbersDatesAndTexts()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("收入.xlsx"));
        ExportTable t = ledgerTable({
            {"12", "收入", "2013-07-26", "=cmd|' /C calc'!A0", "单位", "0.30", "0.1", "0.2"},
            {"13", "收入", "2013-02-30", "坏日期", "单位", "12345678901234567.89", "abc", "-20.00"},
        });
        QVERIFY(xlsx::writeTable(t, file));
        QVERIFY(QFile::exists(file));
        // Only the finished workbook may remain in the folder; any temporary file from the write
        // must be gone.
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("收入.xlsx")});
        const QByteArray sheet = unzipPart(file, QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY(!sheet.isEmpty());
        // Amounts: the exact decimal as the cell value, never a binary float's digits.
        QVERIFY2(cellXml(sheet, "F2").contains("<v>0.3</v>"), qPrintable(cellXml(sheet, "F2")));
        QVERIFY(cellXml(sheet, "G2").contains("<v>0.1</v>"));
        QVERIFY(cellXml(sheet, "H2").contains("<v>0.2</v>"));
        QVERIFY(cellXml(sheet, "H3").contains("<v>-20</v>"));
        // A run of ten zeros would show a binary expansion such as 0.30000000000000004 or a padded
        // 12345678901234567.89 written as a number.
        QVERIFY(!sheet.contains("0000000000"));
        // Too many digits for a spreadsheet number, or no number: kept as the exact text.
        QVERIFY(cellXml(sheet, "F3").contains("12345678901234567.89"));
        QVERIFY(cellXml(sheet, "F3").contains("inlineStr"));
        QVERIFY(cellXml(sheet, "G3").contains(">abc<"));
        // The record number a number, the date a date serial (2013-07-26 is day 41481).
        QVERIFY(cellXml(sheet, "A2").contains("<v>12</v>"));
        QVERIFY(cellXml(sheet, "C2").contains("<v>41481</v>"));
        // February has no 30th, so the date cell keeps the text instead of a serial number.
        QVERIFY(cellXml(sheet, "C3").contains("2013-02-30")); // no such day: the text
        // A formula text is a text cell: no <f>, the text as stored.
        QVERIFY(!sheet.contains("<f>"));
        QVERIFY(cellXml(sheet, "D2").contains("inlineStr"));
        QVERIFY(cellXml(sheet, "D2").contains("=cmd|' /C calc'!A0"));
        // Titles, the totals two rows below the last record, widths that fit the Chinese titles.
        QVERIFY(cellXml(sheet, "E1").contains("单位名称"));
        // Row 1 holds the titles and rows 2 and 3 the records. Row 4 stays empty and the totals
        // row is row 5, its label and value pairs in A/B and E/F.
        QVERIFY(cellXml(sheet, "A5").contains("收入总计"));
        QVERIFY(cellXml(sheet, "B5").contains("<v>100.3</v>"));
        QVERIFY(cellXml(sheet, "F5").contains("<v>100</v>"));
        // Column 5 is E, 单位名称. The capture holds the width attribute of its <col> element.
        const QRegularExpression col(QStringLiteral("<col min=\"5\" max=\"5\" width=\"([0-9.]+)\""));
        const auto m = col.match(QString::fromUtf8(sheet));
        QVERIFY(m.hasMatch());
        QVERIFY(m.captured(1).toDouble() >= 10); // 单位名称: four wide characters
        // Styles: the amount format with two decimals, the date format.
        const QByteArray styles = unzipPart(file, QStringLiteral("xl/styles.xml"));
        QVERIFY(styles.contains("formatCode=\"#,##0.00\""));
        QVERIFY(styles.contains("formatCode=\"yyyy-mm-dd\""));
        // The workbook part names the sheet after the table title.
        QVERIFY(unzipPart(file, QStringLiteral("xl/workbook.xml")).contains("name=\"收入汇总\""));
    }

    // Amounts whose nearest double prints with sixteen digits as another decimal (9.2 is
    // 9.199999999999999): still number cells, holding the number the amount names, as typing it
    // into the sheet would. Widths follow the widest cell of each column, read as the rows go.
    void xlsxAmountsStayNumbers_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::newRow("9.20") << "9.20";
        QTest::newRow("0.07") << "0.07";
        QTest::newRow("99999.99") << "99999.99";
        QTest::newRow("negative") << "-12.34";
        QTest::newRow("fifteen digits") << "1234567890123.45";
    }
    void xlsxAmountsStayNumbers()
    {
        QFETCH(QString, amount);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.xlsx"));
        // The column title 摘要 is only two characters wide, so a width of 40 or more can only come
        // from this twenty-character row text. That proves the widths follow the rows and not just
        // the titles.
        const QString longSummary = QStringLiteral("一二三四五六七八九十一二三四五六七八九十");
        ExportTable t = ledgerTable({{"1", "收入", "2013-07-26", longSummary, "单位", amount, amount, "0"}});
        QVERIFY(xlsx::writeTable(t, file));
        const QByteArray sheet = unzipPart(file, QStringLiteral("xl/worksheets/sheet1.xml"));
        const QString cell = cellXml(sheet, "F2");
        QVERIFY2(!cell.contains("inlineStr"), qPrintable(cell));
        const QRegularExpression value(QStringLiteral("<v>([^<]+)</v>"));
        const auto m = value.match(cell);
        QVERIFY2(m.hasMatch(), qPrintable(cell));
        // The cell's digits need not equal the amount text. Both are parsed to doubles and
        // compared, so "9.20" passes if the cell holds 9.2, or any spelling that parses to the
        // same nearest double.
        QCOMPARE(std::strtod(m.captured(1).toLatin1().constData(), nullptr),
                 std::strtod(amount.toLatin1().constData(), nullptr));
        // An s attribute means the number cell carries a style index, which is where the
        // two-decimal amount format comes from.
        QVERIFY(cell.contains(QRegularExpression("s=\"\\d+\"")));
        // 摘要 (column D) is as wide as twenty wide characters.
        const QRegularExpression col(QStringLiteral("<col min=\"4\" max=\"4\" width=\"([0-9.]+)\""));
        const auto w = col.match(QString::fromUtf8(sheet));
        QVERIFY2(w.hasMatch(), sheet.left(600).constData());
        QVERIFY2(w.captured(1).toDouble() >= 40, qPrintable(w.captured(1)));
    }

    void amountsAsSpreadsheetNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::addColumn<double>("value");
        // The rows set the limit at fifteen significant digits: 1234567890123.45 has fifteen and
        // is a number, 12345678901234.56 has sixteen and is not. Text with a unit such as 12元 is
        // never a number.
        QTest::newRow("two decimals") << "100.00" << true << 100.0;
        QTest::newRow("typed") << "1250.5" << true << 1250.5;
        QTest::newRow("negative") << "-20.00" << true << -20.0;
        QTest::newRow("zero") << "0.00" << true << 0.0;
        QTest::newRow("negative zero") << "-0.00" << true << 0.0;
        QTest::newRow("fifteen digits") << "1234567890123.45" << true << 1234567890123.45;
        QTest::newRow("sixteen digits") << "12345678901234.56" << false << 0.0;
        QTest::newRow("not a number") << "12元" << false << 0.0;
    }
    void amountsAsSpreadsheetNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QFETCH(double, value);
        // Starting at -1 shows up a call that reports true but never writes the value.
        double got = -1;
        QCOMPARE(xlsx::amountAsNumber(text, &got), number);
        if (number)
            QCOMPARE(got, value);
    }

    void roundTripThroughCsvGivesTheSameRecords()
    {
        TempProgramFolder folder;
        SqliteStore store;
        // A second, empty book is the import target, so the duplicate check below starts with no
        // keys and the exported book stays untouched.
        const QString empty = addBook({.name = "空账本", .created = "2026-12-12 10:00", .remark = "", .current = "0"});
        addRecord("1", "收入", "2013-07-26", "工资, 七月", "他说\"好\"", {"100", "100.00", "0.00"});
        addRecord("1", "支出", "2013-07-27", "两行\n摘要", "=cmd|' /C calc'!A0", {"0.30", "0.1", "0.20"});
        addRecord("1", "收入", "2013-07-27", "-负号开头", "'=x", {"-20.00", "0", "-20.00"});
        addRecord("1", "支出", "2012-01-01", "@at", "甲\r\n乙", {"12345678901234567.89", "1", "12345678901234566.89"});
        // The same record twice in the source book. Both copies must import (5 importable, 0
        // duplicates), because duplicates are only judged against the target book's existing
        // records.
        addRecord("1", "收入", "2013-07-26", "工资, 七月", "他说\"好\"", {"100", "100.00", "0.00"}); // twice
        const QVector<QStringList> before = recordsOf("1");

        store.listRecords("1");
        QTemporaryDir dir;
        const QString file = dir.filePath("book.csv");
        // The export lists records newest first. The comparison with "before", in bid order, then
        // requires the import to store them back in creation order.
        QVERIFY(csv::writeTable(ledgerExport(*store.ledger()), file));

        const csvimport::File parsed = csvimport::readFile(file);
        csvimport::Mapping m;
        m.columns = csvimport::guessMapping(parsed.fields(0));
        const csvimport::Checked checked = csvimport::check(parsed, m, store.recordKeys(empty));
        QCOMPARE(errorList(checked), QStringList());
        QCOMPARE(checked.importable, 5);
        QCOMPARE(checked.duplicates, 0);
        QSignalSpy records(&store, &SqliteStore::recordsChanged);
        QSignalSpy picks(&store, &SqliteStore::pickListsChanged);
        // toImport(checked, true) leaves out duplicates, and here there are none. A whole import
        // must emit recordsChanged and pickListsChanged once each, not once per record.
        QVERIFY(store.importRecords(empty, checked, csvimport::toImport(checked, true)));
        QCOMPARE(records.count(), 1);
        QCOMPARE(picks.count(), 1);
        QCOMPARE(recordsOf(empty), before);
        // Each text once, in the order the records were made.
        QCOMPARE(pickList("a1"), (QStringList{"工资, 七月", "两行\n摘要", "-负号开头", "@at"}));
        // a1 holds summaries and a2 counterparties. The repeated record adds no entry, and
        // formula-like or multi-line texts are stored as written, unguarded.
        QCOMPARE(pickList("a2"), (QStringList{"他说\"好\"", "=cmd|' /C calc'!A0", "'=x", "甲\r\n乙"}));

        // The same file again: every line is a duplicate of a record the book now holds.
        const csvimport::Checked again = csvimport::check(parsed, m, store.recordKeys(empty));
        QCOMPARE(again.duplicates, 5);
        QCOMPARE(csvimport::toImport(again, true).size(), 0);
        QCOMPARE(csvimport::toImport(again, false).size(), 5);
    }

    void importFailingHalfWayWritesNothing()
    {
        TempProgramFolder folder;
        SqliteStore store;
        addRecord("1", "收入", "2013-07-26", "原有", "原单位", {"1", "1", "0"});
        // A temporary trigger aborts the insert of the third record, standing in for a failed
        // write in the middle of an import. It is dropped again before the cancel part.
        sqlite::exec(mainDb(), "create temp trigger boom before insert on qx_ab when new.b3 = '中途失败' "
                               "begin select raise(abort, 'disk gone'); end");
        const QVector<QStringList> before = recordsOf("1");
        const QStringList picksBefore = pickList("a1");
        QVector<csvimport::Record> records;
        for (const char* s : {"第一条", "第二条", "中途失败", "第四条"})
            records << csvimport::Record{"收入", "2013-07-01", s, "单位", "5", "5", "0.00", ""};
        QSignalSpy changed(&store, &SqliteStore::recordsChanged);
        // The exception must leave the first two records and their pick-list texts unwritten and
        // emit no signal, so the import runs as one all-or-nothing unit.
        QVERIFY_THROWS_EXCEPTION(DbError, store.importRecords("1", records));
        QCOMPARE(recordsOf("1"), before);
        QCOMPARE(pickList("a1"), picksBefore);
        QCOMPARE(changed.count(), 0);
        // Cancelled half-way: nothing either; the connection is usable again at once.
        sqlite::exec(mainDb(), "drop trigger boom");
        // 3000 copies with a callback that answers false once done reaches 2000. importRecords
        // returns false and again nothing of the batch stays.
        QVector<csvimport::Record> many(3000, records[0]);
        QVERIFY(!store.importRecords("1", many, [](int done) { return done < 2000; }));
        QCOMPARE(recordsOf("1"), before);
        // Succeeding right after the throw and the cancel shows no transaction was left open on
        // the connection.
        QVERIFY(store.importRecords("1", records));
        QCOMPARE(recordsOf("1").size(), before.size() + 4);
        const QStringList picksAfter = picksBefore + QStringList{"第一条", "第二条", "中途失败", "第四条"};
        QCOMPARE(pickList("a1"), picksAfter);
        // Texts the list holds already are not appended again; a new one is, once.
        records.insert(1, csvimport::Record{"支出", "2013-07-02", "新的", "单位", "5", "5", "0.00", ""});
        records << records[1];
        QVERIFY(store.importRecords("1", records));
        QCOMPARE(pickList("a1"), picksAfter + QStringList{"新的"});
        QCOMPARE(pickList("a2").count(QStringLiteral("单位")), 1);
    }

    // A record leaves the other category's amounts as a save does: NULL in the tables quillet
    // makes, the column's default in a file of an earlier program that gave it one. Many records
    // go into one insert; each keeps its place and its trade.
    void importedRecordsLeaveTheOtherAmountsAsASaveDoes()
    {
        // Two passes: the table as the store creates it, with NULL for the other category's
        // amounts, and a qx_ab rebuilt with '0' defaults on b5 to b10 as an earlier program's file
        // would have.
        for (const bool defaults : {false, true}) {
            TempProgramFolder folder;
            SqliteStore store;
            if (defaults) {
                sqlite::exec(mainDb(), "drop table qx_ab");
                sqlite::exec(mainDb(), "create table qx_ab (bid integer primary key autoincrement, b1 text, b2 text, "
                                       "b3 nvarchar(160), b4 nvarchar(160), b5 nvarchar(25) default '0', b6 "
                                       "nvarchar(25) default '0', b7 nvarchar(25) default '0', b8 nvarchar(25) "
                                       "default '0', b9 nvarchar(25) default '0', b10 nvarchar(25) default '0', b14 "
                                       "text)");
            }
            QVector<csvimport::Record> records;
            for (int i = 0; i < 150; ++i) {
                // Income for multiples of 7 below 140 and for 140 to 149, expense for the rest: i
                // = 0 is income, i = 3 expense, i = 145 income. Both kinds mix in one batch.
                const bool expense = i % 7 != 0 && i < 140;
                records << csvimport::Record{expense ? "支出" : "收入",
                                             "2013-07-01",
                                             "摘要" + std::to_string(i),
                                             "单位",
                                             std::to_string(i + 1),
                                             std::to_string(i + 1),
                                             "0.00",
                                             i % 3 ? "k|" + std::to_string(i) : std::string()};
            }
            QVERIFY(store.importRecords("1", records));
            const QString other = defaults ? QStringLiteral("0") : QStringLiteral("<null>");
            const QVector<QStringList> stored = recordsOf("1");
            QCOMPARE(stored.size(), records.size());
            for (int i = 0; i < records.size(); ++i) {
                const bool expense = records[i].category == "支出";
                // Record i carries total and settled i + 1 and outstanding "0.00", stored as the
                // same texts.
                const QString amount = QString::number(i + 1);
                const QStringList own{amount, amount, QStringLiteral("0.00")}, none{other, other, other};
                // b3 must be 摘要i for record i, so records keep their input order in storage even
                // when many go into one insert.
                QCOMPARE(stored[i].mid(2, 1), QStringList{QStringLiteral("摘要%1").arg(i)});
                // From b5 on, income uses b5 to b7 and expense b8 to b10. The other three hold
                // NULL or '0', whichever the table leaves on an insert that omits them.
                QCOMPARE(stored[i].mid(4), expense ? none + own : own + none);
            }
            // Joining on acid = bid ties each qx_ac row to its record, so a row attached to the
            // wrong record shows as a wrong summary.
            sqlite::Statement trades(mainDb(), "select b3, ac2 from qx_ac join qx_ab on bid = acid order by acid");
            for (int i = 0; i < records.size(); ++i) {
                if (i % 3 == 0)
                    continue;
                QVERIFY(trades.step());
                QCOMPARE(trades.text(0), QStringLiteral("摘要%1").arg(i));
                QCOMPARE(trades.text(1), QStringLiteral("k|%1").arg(i));
            }
            // No rows beyond those for i % 3 != 0, so an empty eighth field writes nothing to
            // qx_ac.
            QVERIFY(!trades.step());
        }
    }

    void linesAreCheckedOneByOne_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<int>("importable");
        const QByteArray head = "日期,类别,摘要,单位名称,总额,已收/已付金额,应收/应付账款\n";
        QTest::newRow("good") << head + "2013-07-26,收入,工资,公司,100,60,40\n" << QStringList() << 1;
        // Slashes, Chinese date words, dots with a time, and eight bare digits are all accepted as
        // dates.
        QTest::newRow("other date forms") << head + "2013/7/26,收入,a,b,1,1,0\n2013年7月6日,支出,a,b,1,1,0\n2013.07.26 "
                                                    "0:00,收入,a,b,1,1,0\n20130726,收入,a,b,1,1,0\n"
                                          << QStringList() << 4;
        QTest::newRow("no such day") << head + "2013-02-30,收入,a,b,1,1,0\n"
                                     << QStringList{"第2行：日期“2013-02-30”不是有效的日期"} << 0;
        QTest::newRow("missing date") << head + ",收入,a,b,1,1,0\n" << QStringList{"第2行：缺少日期"} << 0;
        QTest::newRow("category") << head + "2013-07-26,转账,a,b,1,1,0\n"
                                  << QStringList{"第2行：类别“转账”不是收入或支出"} << 0;
        QTest::newRow("amount") << head + "2013-07-26,支出,a,b,12元,,\n"
                                << QStringList{"第2行：支出总额“12元”不是金额"} << 0;
        // An exponent form is refused even though it parses as a number.
        QTest::newRow("exponent is no amount") << head + "2013-07-26,支出,a,b,1e3,,\n"
                                               << QStringList{"第2行：支出总额“1e3”不是金额"} << 0;
        // The amount is quoted because of its thousands comma. The currency sign and the separator
        // are accepted.
        QTest::newRow("thousands and currency") << head + "2013-07-26,支出,a,b,\"1,234.50\",￥1000,\n"
                                                << QStringList() << 1;
        QTest::newRow("missing texts") << head + "2013-07-26,收入, ,,1,1,0\n"
                                       << QStringList{"第2行：缺少摘要；缺少单位名称"} << 0;
        // 161 characters, one over the 160 allowed for a summary, the same width as b3
        // nvarchar(160) in the older schema below.
        QTest::newRow("too long") << head + "2013-07-26,收入," + QString(161, u'长').toUtf8() + ",b,1,1,0\n"
                                  << QStringList{"第2行：摘要超过160个字"} << 0;
        QTest::newRow("line numbers count quoted line breaks")
            << head + "2013-07-26,收入,\"一\n二\n三\",b,1,1,0\n2013-13-01,收入,a,b,1,1,0\n"
            << QStringList{"第5行：日期“2013-13-01”不是有效的日期"} << 1;
        QTest::newRow("unclosed quote")
            << head + "2013-07-26,收入,a,b,1,1,0\n2013-07-27,收入,\"a,b,1,1,0\n2013-07-28,收入,a,b,1,1,0\n"
            << QStringList{"第3行：引号没有闭合，从这一行到文件末尾都无法读取"} << 1;
        // 200000 characters in one field is over the 65536 limit; the line is refused and nothing
        // is importable.
        QTest::newRow("huge field") << head + "2013-07-26,收入," + QByteArray(200000, 'x') + ",b,1,1,0\n"
                                    << QStringList{"第2行：一个字段超过65536个字符"} << 0;
        QTest::newRow("invalid utf-8 in one line")
            << head + "2013-07-26,收入,工资,公司,1,1,0\n2013-07-26,收入,\xff\xfe坏,公司,1,1,0\n2013-07-26,收入,奖金,"
                      "公司,1,1,0\n"
            << QStringList{"第3行：文字编码无效（不是 UTF-8，也不是 GB18030）"} << 2;
        // Empty settled and outstanding amounts are filled in, as
        // amountsLeftOutAreFilledAsTheDialogsDo shows, so the line is importable.
        QTest::newRow("settled and outstanding filled in") << head + "2013-07-26,收入,a,b,100,,\n"
                                                           << QStringList() << 1;
        // Empty lines, a bare CRLF, and a line of only separators and a space are skipped, not
        // counted as errors.
        QTest::newRow("blank lines skipped") << head + "\n2013-07-26,收入,a,b,1,1,0\n\r\n,,, ,,,\n"
                                             << QStringList() << 1;
        // Seven fields plus 1000 more is over the limit of 100 per line.
        QTest::newRow("too many fields") << head + "2013-07-26,收入,a,b,1,1,0" + QByteArray(",x").repeated(1000) + "\n"
                                         << QStringList{"第2行：字段超过100个"} << 0;
        QTest::newRow("a million fields") << head + "2013-07-26,收入,a,b,1,1,0\n" + QByteArray(",").repeated(1000000) +
                                                 "\n2013-07-27,收入,a,b,1,1,0\n"
                                          << QStringList{"第3行：字段超过100个"} << 2;
        // A zero byte is no text: its line is refused, the next one read as usual.
        QTest::newRow("nul in a text")
            << QByteArray(head + "2013-07-26,收入,工@资,公司,1,1,0\n2013-07-27,收入,a,b,1,1,0\n").replace('@', '\0')
            << QStringList{"第2行：含有空字符（NUL），不是文字"} << 1;
        QTest::newRow("nul in a quoted text on a later line")
            << QByteArray(head + "2013-07-26,收入,\"一\n@\",b,1,1,0\n2013-07-27,收入,a,b,1,1,0\n").replace('@', '\0')
            << QStringList{"第2行：含有空字符（NUL），不是文字"} << 1;
        // Ideographic and no-break spaces around values, as Chinese spreadsheets leave them.
        QTest::newRow("wide blanks around values")
            << head + "\u30002013-07-26\u3000,\u3000收入,a,b,\u00a0100\u00a0,100,0\n"
            << QStringList() << 1;
        // Ideographic and no-break spaces count as blanks, so fields holding only those are
        // missing texts.
        QTest::newRow("only wide blanks are missing texts") << head + "2013-07-26,收入,\u3000,\u00a0\u3000,1,1,0\n"
                                                            << QStringList{"第2行：缺少摘要；缺少单位名称"} << 0;
    }
    void linesAreCheckedOneByOne()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, errors);
        QFETCH(int, importable);
        const csvimport::Checked c = checkText(csv);
        QCOMPARE(errorList(c), errors);
        QCOMPARE(c.importable, importable);
    }

    // Fields as written, whatever the quoting: quoted fields are unescaped in the file's own buffer,
    // so a mistake shows as a later field of the line shifted or cut.
    void fieldsAreSplitAsWritten_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QList<QStringList>>("lines");
        QTest::addColumn<QList<int>>("numbers");
        using L = QList<QStringList>;
        // Doubled quotes inside a quoted field become single quotes, and the comma inside stays
        // part of the field.
        QTest::newRow("doubled quotes and delimiters inside")
            << QByteArray("a,\"b,\"\"c\"\"\",d\r\ne,f") << L{{"a", "b,\"c\"", "d"}, {"e", "f"}} << QList<int>{1, 2};
        // 6 quote characters form one quoted field holding two quotes. "y""" gives y" and "" gives
        // an empty field; the later fields show whether unescaping shifted anything.
        QTest::newRow("many doubled quotes shift the rest")
            << QByteArray("\"\"\"\"\"\",x,\"y\"\"\",\"\"\nz") << L{{"\"\"", "x", "y\"", ""}, {"z"}} << QList<int>{1, 2};
        // Text after a closing quote is joined onto the field.
        QTest::newRow("text after the closing quote") << QByteArray("\"ab\"c,d\n") << L{{"abc", "d"}} << QList<int>{1};
        QTest::newRow("quote inside a plain field") << QByteArray("a\"b,c\n") << L{{"a\"b", "c"}} << QList<int>{1};
        QTest::newRow("line breaks in quotes")
            << QByteArray("\"x\r\ny\rz\",w\n2,3") << L{{"x\r\ny\rz", "w"}, {"2", "3"}} << QList<int>{1, 4};
        QTest::newRow("carriage returns end lines")
            << QByteArray("a,b\rc,d\r") << L{{"a", "b"}, {"c", "d"}} << QList<int>{1, 2};
        QTest::newRow("empty last field") << QByteArray("a,\n") << L{{"a", ""}} << QList<int>{1};
        // On this line the tab is taken as the separator, so the comma stays inside "b,c".
        QTest::newRow("tabs") << QByteArray("a\tb,c\t\"d\te\"\n") << L{{"a", "b,c", "d\te"}} << QList<int>{1};
        QTest::newRow("semicolons") << QByteArray("a;b;\"c;d\"\n") << L{{"a", "b", "c;d"}} << QList<int>{1};
        // The UTF-8 byte-order mark is dropped, so the first field is 甲 without a stray mark.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF\"甲\",乙") << L{{"甲", "乙"}} << QList<int>{1};
    }
    void fieldsAreSplitAsWritten()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QList<QStringList>, lines);
        QFETCH(QList<int>, numbers);
        const csvimport::File f = csvimport::parse(csv);
        // These inputs must parse with no file-level problem. The line numbers are compared as
        // well as the fields.
        QCOMPARE(f.problem, QString());
        QList<QStringList> got;
        QList<int> gotNumbers;
        for (int i = 0; i < f.lines.size(); ++i) {
            got << f.fields(i);
            gotNumbers << f.lines[i].number;
        }
        QCOMPARE(got, lines);
        QCOMPARE(gotNumbers, numbers);
    }

    // Without a category column the dialog's choice is every line's category; a word of the column
    // stands for 收入 or 支出 as the user said. Any other category is the line's error, never written
    // through one of the two statements.
    void categoriesComeFromTheMapping()
    {
        const csvimport::File f = csvimport::parse("日期,摘要,单位名称,金额\n2013-07-26,a,b,5\n");
        csvimport::Mapping m;
        m.columns = csvimport::guessMapping(f.fields(0));
        // With no category column in the header, fixedCategory is taken for every line.
        m.fixedCategory = "支出";
        csvimport::Checked c = csvimport::check(f, m, {});
        QCOMPARE(errorList(c), QStringList());
        QCOMPARE(c.record(c.lines[0]).category, std::string("支出"));
        // A fixed category other than 收入 or 支出 is reported on each line instead of being written.
        m.fixedCategory = "转账";
        QCOMPARE(errorList(csvimport::check(f, m, {})), QStringList{"第2行：类别“转账”不是收入或支出"});

        const csvimport::File g =
            csvimport::parse("日期,类别,摘要,单位名称,金额\n2013-07-26,进账,a,b,5\n2013-07-26,其他,a,b,5\n");
        m.columns = csvimport::guessMapping(g.fields(0));
        m.fixedCategory.clear();
        m.categoryWords = {{"进账", "收入"}, {"其他", "转账"}};
        c = csvimport::check(g, m, {});
        QCOMPARE(c.record(c.lines[0]).category, std::string("收入"));
        QCOMPARE(errorList(c), QStringList{"第3行：类别“转账”不是收入或支出"});
    }

    void amountsLeftOutAreFilledAsTheDialogsDo()
    {
        // Ten columns split income and expense amounts. Each line fills only some of them, to show
        // how the missing ones are derived.
        const auto c = checkText("日期,类别,摘要,单位名称,收入总额,已收金额,应收账款,支出总额,已付金额,应付账款\n"
                                 "2013-07-26,收入,a,b,100,,,,,\n2013-07-26,支出,a,b,,,,50,20,\n"
                                 "2013-07-26,收入,a,b,1,1,0,5,,\n");
        // Income with only a total: settled takes the total's text as written ("100") and
        // outstanding becomes "0.00".
        QCOMPARE(c.record(c.lines[0]).settled, std::string("100"));
        QCOMPARE(c.record(c.lines[0]).outstanding, std::string("0.00"));
        QCOMPARE(c.record(c.lines[1]).total, std::string("50"));
        // Expense with total 50 and paid 20: outstanding is 50 − 20, written with two decimals as
        // "30.00".
        QCOMPARE(c.record(c.lines[1]).outstanding, std::string("30.00"));
        // An income line carrying an expense total is refused rather than having the amount
        // dropped.
        QCOMPARE(csvimport::describe(c.lines[2]), QStringLiteral("第4行：收入记录不能有支出金额"));
    }

    void encodingsAreRecognised_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        const QString text =
            QStringLiteral("日期,类别,摘要,单位名称,总额\n2013-07-26,收入,办公用品采购,北京某某公司,100\n");
        QTest::newRow("utf-8") << text.toUtf8() << int(csvimport::Encoding::Utf8);
        QTest::newRow("utf-8 with bom") << "\xEF\xBB\xBF" + text.toUtf8() << int(csvimport::Encoding::Utf8);
        QTest::newRow("gb18030") << gb18030(text) << int(csvimport::Encoding::Gb18030);
        // Excel's "Unicode text": UTF-16LE with its mark, tab separated.
        QString tabs = text;
        tabs.replace(u',', u'\t');
        // Excel's Unicode text export uses tabs, so this row tests the encoding and the separator
        // choice together.
        QTest::newRow("utf-16le with bom, tabs") << "\xFF\xFE" + utf16(tabs, true) << int(csvimport::Encoding::Utf16Le);
        QTest::newRow("utf-16be with bom") << "\xFE\xFF" + utf16(text, false) << int(csvimport::Encoding::Utf16Be);
        // Without a mark the byte order must still be recognised from the content.
        QTest::newRow("utf-16le without bom") << utf16(tabs, true) << int(csvimport::Encoding::Utf16Le);
        QTest::newRow("utf-16be without bom") << utf16(text, false) << int(csvimport::Encoding::Utf16Be);
        // The length argument is needed because the mark holds zero bytes; a plain literal would
        // end at the first one.
        QTest::newRow("utf-32le with bom")
            << QByteArray("\xFF\xFE\0\0", 4) + utf32(text, true) << int(csvimport::Encoding::Utf32Le);
        QTest::newRow("utf-32be with bom")
            << QByteArray("\0\0\xFE\xFF", 4) + utf32(tabs, false) << int(csvimport::Encoding::Utf32Be);
    }
    void encodingsAreRecognised()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        // Whatever the encoding and separator, the same two lines and fields must come out.
        const csvimport::File f = csvimport::parse(bytes);
        QCOMPARE(int(f.encoding), encoding);
        QCOMPARE(f.lines.size(), 2);
        QCOMPARE(f.field(0, 0), QStringLiteral("日期"));
        QCOMPARE(f.field(1, 2), QStringLiteral("办公用品采购"));
        QCOMPARE(f.field(1, 3), QStringLiteral("北京某某公司"));
        QCOMPARE(f.field(1, 4), QStringLiteral("100"));
    }

    // Every two-byte character of GB18030 (most of a Chinese statement) reads as the converter
    // reads it, as do four-byte ones among them; a byte that starts no character is named by its
    // line and the next line is read as usual.
    void everyGb18030CharacterReadsAsTheConverterDoes()
    {
        QByteArray valid;
        // Lead bytes 0x81 to 0xFE make 126 lines. Each pairs its lead with every trail byte 0x40
        // to 0xFE except 0x7F, giving 190 two-byte characters per line.
        for (int lead = 0x81; lead <= 0xfe; ++lead) {
            valid += "a,";
            for (int trail = 0x40; trail <= 0xfe; ++trail) {
                if (trail != 0x7f)
                    valid += QByteArray{char(lead), char(trail)};
            }
            valid += '\n';
        }
        valid += gb18030(QStringLiteral("四字节,中𠀀€文\n"));
        // Twice the input length is always enough: a two-byte GB18030 character becomes three
        // UTF-8 bytes, a four-byte one four, and ASCII one.
        QByteArray expected(valid.size() * 2, '\0');
        UErrorCode err = U_ZERO_ERROR;
        expected.truncate(ucnv_convert("UTF-8", "GB18030", expected.data(), int32_t(expected.size()), valid.constData(),
                                       int32_t(valid.size()), &err));
        QVERIFY(U_SUCCESS(err));

        const csvimport::File f =
            csvimport::parse(valid + gb18030(QStringLiteral("坏,半")) + "\x80\n" + gb18030(QStringLiteral("好,收入\n")),
                             csvimport::Encoding::Gb18030);
        // f.text is the decoded UTF-8. Its start must match the converter's output for the valid
        // part byte for byte.
        QCOMPARE(f.text.left(expected.size()), expected);
        // 126 two-byte lines, the four-byte line at index 126, the bad line at 127, and the good
        // line at 128.
        QCOMPARE(f.lines.size(), 126 + 3);
        QCOMPARE(f.field(126, 1), QStringLiteral("中𠀀€文"));
        QCOMPARE(int(f.lines[127].problem), int(csvimport::LineProblem::Encoding));
        QCOMPARE(int(f.lines[128].problem), int(csvimport::LineProblem::None));
        // The line after the bad byte parses as usual, so a decoding error does not spread to the
        // next line.
        QCOMPARE(f.fields(128), (QStringList{"好", "收入"}));
    }

    // A character UTF-16 cannot hold (a lone surrogate, a byte left over) is named by its line,
    // counted in the text: the bytes of 上 (U+4E0A) hold a line feed's 0x0A.
    void brokenUtf16IsNamedByItsLine()
    {
        const QString head = QStringLiteral("日期,类别,摘要,单位名称,总额\n");
        QByteArray bytes =
            "\xFF\xFE" + utf16(head + QStringLiteral("2013-07-26,收入,上午,公司,1\n2013-07-27,收入,"), true);
        bytes += QByteArray("\x00\xD8", 2); // a high surrogate with no low one after it
        bytes += utf16(QStringLiteral("a,b,1\n2013-07-28,收入,上,下,2"), true) + "\x41"; // and half a character
        const csvimport::Checked c = checkText(bytes);
        QCOMPARE(errorList(c),
                 (QStringList{"第3行：文字编码无效（不是有效的 UTF-16）", "第4行：文字编码无效（不是有效的 UTF-16）"}));
        QCOMPARE(c.importable, 1);
        QCOMPARE(c.record(c.lines[0]).summary, std::string("上午"));
    }

    // The file the user chose, read as it is on the disk: nothing that is no regular file (a named
    // pipe would wait for a writer for good), nothing too large, nothing that changed meanwhile.
    void onlyAWholeRegularFileIsRead()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("x.csv"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        // Returns the refusal's message, or "read" when readFile accepts the path, so each case
        // compares a single string.
        auto refusal = [](const QString& path) {
            try {
                csvimport::readFile(path);
            } catch (const QuilletError& e) {
                return e.message();
            }
            return QStringLiteral("read");
        };
        // A named pipe is refused by its kind before any read, which would otherwise block waiting
        // for a writer.
        QCOMPARE(refusal(fifo),
                 QStringLiteral("无法导入“%1”：它不是普通文件，而是命名管道。请选择一个 CSV 文件或 Excel 工作簿。")
                     .arg(QDir::toNativeSeparators(fifo)));
        QCOMPARE(refusal(dir.path()),
                 QStringLiteral("无法导入“%1”：它不是普通文件，而是文件夹。请选择一个 CSV 文件或 Excel 工作簿。")
                     .arg(QDir::toNativeSeparators(dir.path())));
        QCOMPARE(refusal(QStringLiteral("/dev/null")),
                 QStringLiteral("无法导入“/dev/null”：它不是普通文件，而是设备。请选择一个 CSV 文件或 Excel 工作簿。"));
        const QString missing = dir.filePath(QStringLiteral("没有.csv"));
        // The reason comes from strerror in the local encoding, so the expected text is built at
        // run time to match the system's language.
        QCOMPARE(refusal(missing),
                 QStringLiteral("无法导入文件“%1”：无法打开，文件或文件夹不存在（%2）。")
                     .arg(QDir::toNativeSeparators(missing), QString::fromLocal8Bit(strerror(ENOENT))));
        // Larger than the limit: refused before a byte of it is read (the file is sparse).
        const QString large = dir.filePath(QStringLiteral("大.csv"));
        {
            QFile f(large);
            // Resizing a new file to 300 MiB leaves it sparse on usual file systems, so the test
            // writes almost nothing to disk.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(300LL * 1024 * 1024));
        }
        int calls = 0;
        try {
            csvimport::readFile(large, csvimport::Encoding::Automatic,
                                [&calls](qint64, qint64) { return ++calls, true; });
            QFAIL("a file over the limit was read");
        } catch (const QuilletError& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("文件“%1”超过 256 MB，无法导入。").arg(QDir::toNativeSeparators(large)));
        }
        QCOMPARE(calls, 0);
    }

    // A file another program cuts, rewrites or lengthens while it is read is refused whole, never
    // offered in part with its cut line called badly encoded.
    void aFileChangedWhileReadIsRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("truncated") << "truncate";
        QTest::newRow("grown") << "append";
        QTest::newRow("rewritten in place") << "rewrite";
    }
    void aFileChangedWhileReadIsRefused()
    {
        QFETCH(QString, change);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("账.csv"));
        QByteArray csv = "日期,类别,摘要,单位名称,总额\n";
        // Over 3 MiB of records, so readFile reports progress at least once between the start and
        // the end, and the change can happen mid-read.
        while (csv.size() < 3 * 1024 * 1024)
            csv += "2013-07-26,收入,工资,公司,100\n";
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(csv) == csv.size());
        }
        bool changed = false;
        auto progress = [&](qint64 done, qint64 total) {
            // The change is made once, at the first report strictly between 0 and the total, so
            // part of the file has been read and part has not.
            if (changed || done == 0 || done >= total)
                return true;
            changed = true;
            QFile f(path);
            if (change == QLatin1String("truncate")) {
                // Cuts the file 17 bytes past what was read, so the missing part lies ahead of the
                // reader.
                f.resize(done + 17);
            } else if (change == QLatin1String("append")) {
                f.open(QIODevice::Append);
                f.write("2013-07-27,收入,工资,公司,1\n");
            } else {
                // Same size, later time: the end of the file is other records now.
                f.open(QIODevice::ReadWrite);
                f.seek(f.size() - 20);
                f.write(QByteArray(19, 'x'));
                f.close();
                // UTIME_OMIT leaves the access time alone. The modification time is set 5 s ahead,
                // so it differs from the value seen at open even when the file system keeps coarse
                // timestamps.
                struct timespec later[2] = {{0, UTIME_OMIT}, {0, 0}};
                clock_gettime(CLOCK_REALTIME, &later[1]);
                later[1].tv_sec += 5;
                utimensat(AT_FDCWD, QFile::encodeName(path).constData(), later, 0);
            }
            return true;
        };
        try {
            csvimport::readFile(path, csvimport::Encoding::Automatic, progress);
            // Reaching this line means the changed file was accepted.
            QFAIL("a file changed while it was read was taken");
        } catch (const QuilletError& e) {
            QCOMPARE(e.message(), QStringLiteral("无法导入文件“%1”：文件在读取时被修改。请等它写完后再导入。")
                                      .arg(QDir::toNativeSeparators(path)));
        }
        // Confirms the refusal came after an actual change made by the callback.
        QVERIFY(changed);
    }

    // What the system, Qt or a library said, as a person reads it: Chinese first, their words in
    // brackets; a reason of our own as it is.
    void reasonsAreChinese_data()
    {
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("shown");
        // strerror depends on the locale, so the expected wording is read from the system rather
        // than written out.
        const QString noSpace = QString::fromLocal8Bit(strerror(ENOSPC));
        QTest::newRow("strerror") << noSpace << QStringLiteral("磁盘已满（%1）").arg(noSpace);
        QTest::newRow("qt's own") << "Filename refers to a directory"
                                  << "那是文件夹而不是文件（Filename refers to a directory）";
        QTest::newRow("qt's own 2") << "File already exists"
                                    << "同名的文件已经存在（File already exists）";
        QTest::newRow("sqlite") << "database or disk is full"
                                << "磁盘空间已满（database or disk is full）";
        // An unrecognised English reason gets a generic Chinese label, with the original kept in
        // brackets.
        QTest::newRow("unknown") << "frobnication failed"
                                 << "系统错误（frobnication failed）";
        // A reason already in Chinese is passed through unchanged, not wrapped.
        QTest::newRow("ours") << "无法创建工作簿"
                              << "无法创建工作簿";
    }
    void reasonsAreChinese()
    {
        QFETCH(QString, said);
        QFETCH(QString, shown);
        QCOMPARE(systemReason(said), shown);
    }

    void sheetNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("chinese") << "汇总统计"
                                 << "汇总统计";
        QTest::newRow("forbidden") << "a/b:c*d?[e]\\f"
                                   << "a_b_c_d__e__f";
        // 40 characters are cut to 31, the longest sheet name allowed.
        QTest::newRow("long") << QString(40, u'账') << QString(31, u'账');
        // Leading and trailing apostrophes are removed.
        QTest::newRow("apostrophes") << "'x'"
                                     << "x";
        // An empty title gets the name 导出.
        QTest::newRow("empty") << ""
                               << "导出";
    }
    void sheetNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QCOMPARE(xlsx::sheetName(title), name);
    }

    // A large book's export walks the table over its keys' range: a record of another book inside
    // the range stays out, a record deleted since the ledger opened leaves its line empty and the
    // lines after it in their places, and a cancel stops the walk with no file left.
    void largeLedgerExportsEveryLineInItsPlace()
    {
        TempProgramFolder folder;
        SqliteStore store;
        // One transaction around the 1500 inserts keeps setup fast.
        sqlite::exec(mainDb(), "begin");
        // i % 50 == 7 puts 30 records (7, 57, …, 1457) into book 2, inside the bid range of book
        // 1's 1470 records, so the export must skip them while walking that range.
        for (int i = 0; i < 1500; ++i)
            addRecord(i % 50 == 7 ? "2" : "1", i % 3 ? "收入" : "支出", "2013-07-26", QStringLiteral("摘要%1").arg(i),
                      "单位", {QString::number(i % 97), QString::number(i % 97), "0"});
        sqlite::exec(mainDb(), "commit");
        store.listRecords("1");
        const RecordListModel& q = *store.ledger();
        // A plain comma join is enough because none of these texts holds a comma, quote, line
        // break or formula character, so the CSV needs no quoting or guard for them.
        auto expected = [] {
            QStringList lines;
            sqlite::Statement st(mainDb(), "select bid,b1,b2,b3,b4,b5,b6,b7,b8,b9,b10 from qx_ab where b14 = '1' "
                                           "order by bid desc");
            while (st.step()) {
                QStringList cells;
                for (int i = 0; i < 11; ++i)
                    cells << st.text(i);
                lines << cells.join(',');
            }
            return lines;
        };
        QTemporaryDir dir;
        const QString file = dir.filePath("book.csv");
        auto exported = [&] {
            if (!csv::writeTable(ledgerExport(q), file))
                return QStringList{"cancelled"};
            // mid(3) drops the UTF-8 byte-order mark. mid(1, rowCount) then drops the title line
            // and the empty and totals lines after the records.
            QStringList lines = QString::fromUtf8(readAll(file).mid(3)).split("\r\n");
            return lines.mid(1, q.rowCount());
        };
        QStringList want = expected();
        QCOMPARE(want.size(), 1470);
        QCOMPARE(exported(), want);

        // Deletes the record shown at row 10 after the ledger was opened.
        sqlite::exec(mainDb(), "delete from qx_ab where bid = ?", {q.idAt(10)});
        // Ten commas are eleven empty fields: the deleted record's line stays in place, and the
        // lines after it do not move up.
        want[10] = QString(10, u',');
        QCOMPARE(exported(), want);

        QFile::remove(file);
        int calls = 0;
        // The walk stops when the callback answers false. A cancelled CSV export must leave no
        // file, not even an empty one.
        QVERIFY(!csv::writeTable(ledgerExport(q), file, [&](int done) { return ++calls, done < 1000; }));
        QCOMPARE(calls, 2); // stopped at the second step, after 1024 rows
        QCOMPARE(filesIn(dir.path()), QStringList());
    }

    void cancelledExportLeavesNothing_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("csv") << "csv";
        QTest::newRow("xlsx") << "xlsx";
    }
    void cancelledExportLeavesNothing()
    {
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        ExportTable t = ledgerTable({});
        // 5000 generated rows, with column 5 (the first amount) as "N.50" so the amount path is
        // used, enough for several progress reports.
        t.setRowSource(5000, [](int row, int column) {
            return column == 5 ? QStringLiteral("%1.50").arg(row) : QStringLiteral("x%1").arg(row);
        });
        const QString fresh = dir.filePath("new." + suffix);
        int calls = 0;
        // The conditional picks between the CSV and XLSX writers, so both must have the same
        // signature.
        QVERIFY(!(suffix == "csv" ? csv::writeTable : xlsx::writeTable)(t, fresh, [&](int done) {
            ++calls;
            return done < 2000;
        }));
        QVERIFY(calls >= 2);
        QCOMPARE(filesIn(dir.path()), QStringList());
        // An existing file of that name keeps its content.
        const QString existing = dir.filePath("old." + suffix);
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier");
        f.close();
        // A callback that cancels at once must leave an existing file's content as it was and
        // leave no temporary file beside it.
        QVERIFY(!(suffix == "csv" ? csv::writeTable : xlsx::writeTable)(t, existing, [](int) { return false; }));
        QCOMPARE(readAll(existing), QByteArray("earlier"));
        QCOMPARE(filesIn(dir.path()), QStringList{"old." + suffix});
    }

    // An XLSX export killed while it writes leaves its temporary file beside the target; the next
    // export (to any file) or the next start removes it, and nothing else.
    void killedExportLeavesNoTemporaryFile_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("export to the same file") << "same";
        QTest::newRow("export elsewhere") << "elsewhere";
        QTest::newRow("start") << "start";
    }
    void killedExportLeavesNoTemporaryFile()
    {
        QFETCH(QString, next);
        QTemporaryDir dir, other;
        const QString target = dir.filePath(QStringLiteral("账本.xlsx"));
        // Files a user keeps there, named much like a temporary file, stay.
        for (const char* keep : {".账本.xlsx.abc", ".账本.xlsx.abcdefg", "账本.xlsx.abcdef", ".other.xlsx.abcdef"})
            QVERIFY(QFile(dir.filePath(QString::fromUtf8(keep))).open(QIODevice::WriteOnly));
        const QStringList kept = filesIn(dir.path());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child is this same test binary. The variable makes main run exportUntilKilled on the
        // target instead of the tests.
        env.insert(QStringLiteral("TST_EXCHANGE_EXPORT_UNTIL_KILLED"), target);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        // Kills and reaps the child whenever the function leaves, including on an early return
        // from a failed QVERIFY.
        const QScopeGuard end([&child] {
            child.kill();
            child.waitForFinished();
        });
        QVERIFY(child.waitForStarted());
        // Waits for the child's "writing" line, stopping if the child exits first.
        while (!child.canReadLine() && child.state() == QProcess::Running)
            child.waitForReadyRead(100);
        QCOMPARE(child.readLine(), QByteArray("writing\n"));
        // SIGKILL gives the child no chance to clean up, so its temporary file and journal stay on
        // disk.
        child.kill(); // SIGKILL
        QVERIFY(child.waitForFinished());
        QStringList left = filesIn(dir.path());
        for (const QString& k : kept)
            left.removeOne(k);
        // The child's journal sits beside the target and is not a leftover in this sense.
        left.removeOne(QStringLiteral("export-temps.txt"));
        QCOMPARE(left.size(), 1);
        // ".账本.xlsx." is nine characters, so a length of 15 means a six-character suffix: the
        // pattern the kept files avoid.
        QVERIFY2(left[0].startsWith(QStringLiteral(".账本.xlsx.")) && left[0].size() == 15, qPrintable(left[0]));

        // The parent uses the same journal the child wrote, so sweep and the next export can find
        // the temporary file.
        exporttemps::setJournal(dir.filePath(QStringLiteral("export-temps.txt")));
        // Clears the journal setting when the test ends, so later tests do not use this folder's
        // journal.
        const QScopeGuard noJournal([] { exporttemps::setJournal({}); });
        if (next == QLatin1String("start")) {
            exporttemps::sweep(); // what the start runs
        } else {
            const QString again = next == QLatin1String("same") ? target : other.filePath(QStringLiteral("b.xlsx"));
            // Any successful XLSX export, to the same file or another folder, must also remove the
            // leftover.
            QVERIFY(xlsx::writeTable(ledgerTable({{"1", "收入", "2013-07-26", "a", "b", "1", "1", "0"}}), again));
            QVERIFY(QFile::exists(again));
        }
        // kept was listed before the child ran, so the comparison requires the temporary file and
        // the journal to be gone, leaving only the user's files and, for "same", the new workbook.
        QStringList expected = kept;
        if (next == QLatin1String("same"))
            expected << QStringLiteral("账本.xlsx");
        expected.sort();
        QStringList now = filesIn(dir.path());
        now.sort();
        QCOMPARE(now, expected);
        QCOMPARE(filesIn(other.path()), next == QLatin1String("elsewhere") ? QStringList{"b.xlsx"} : QStringList{});
    }

    // Runs with the same csv and xlsx rows as the cancel test.
    void exportOnAFullDiskLeavesNothing_data() { cancelledExportLeavesNothing_data(); }
    void exportOnAFullDiskLeavesNothing()
    {
        QFETCH(QString, suffix);
        // A file system of 256 KiB, which the export below cannot fit into.
        SmallFileSystem fs(256 * 1024);
        QUILLET_REQUIRE_MOUNTED(fs);
        ExportTable t = ledgerTable({});
        // 20000 rows of varying texts are far beyond 256 KiB in either format, so the write must
        // run out of space.
        t.setRowSource(20000, [](int row, int column) {
            return column == 5 ? QStringLiteral("%1.50").arg(row) : QStringLiteral("摘要%1").arg(row * 7919);
        });
        const QString file = QDir(fs.path()).filePath("full." + suffix);
        try {
            (suffix == "csv" ? csv::writeTable : xlsx::writeTable)(t, file, {});
            QFAIL("a full disk must fail the export");
        } catch (const QuilletError& e) {
            // The message names the target and says no partial file was left; the listing after
            // checks that.
            QCOMPARE(e.message(), QStringLiteral("无法导出到文件“%1”：磁盘空间已满。没有留下不完整的文件。").arg(file));
        }
        // No partial target and no temporary file may remain on the full file system.
        QCOMPARE(filesIn(fs.path()), QStringList());
        // With room again the same export succeeds.
        t.setRowSource(50, [](int row, int) { return QString::number(row); });
        QVERIFY((suffix == "csv" ? csv::writeTable : xlsx::writeTable)(t, file, {}));
        QCOMPARE(filesIn(fs.path()), QStringList{"full." + suffix});
    }
};

// The export a test kills: an XLSX export to the file named by the variable, its journal beside
// it, that says "writing" once its rows are under way and then waits to be killed.
int exportUntilKilled(const QString& target)
{
    // The journal goes in the target's folder, where the parent then looks for it.
    exporttemps::setJournal(QFileInfo(target).dir().filePath(QStringLiteral("export-temps.txt")));
    ExportTable t = ledgerTable({});
    t.setRowSource(5000, [](int row, int) { return QStringLiteral("x%1").arg(row); });
    // The progress callback runs after some rows are written. It prints "writing" and then pauses
    // forever, so the child stays in the middle of the export until the parent kills it.
    xlsx::writeTable(t, target, [](int) {
        std::fputs("writing\n", stdout);
        // Flushing makes the line reach the parent's pipe at once; without it the parent would
        // wait for a line still in the buffer.
        std::fflush(stdout);
        for (;;)
            ::pause();
        return true;
    });
    return 1;
}

int main(int argc, char** argv)
{
    // Child mode for killedExportLeavesNoTemporaryFile. It returns before the private mounts and
    // the test runner are set up.
    if (qEnvironmentVariableIsSet("TST_EXCHANGE_EXPORT_UNTIL_KILLED")) {
        QCoreApplication app(argc, argv);
        return exportUntilKilled(qEnvironmentVariable("TST_EXCHANGE_EXPORT_UNTIL_KILLED"));
    }
    smallfs::enterPrivateMounts(); // while the process still has one thread
    QCoreApplication app(argc, argv);
    // The test object must exist before qExec, which runs its slots in declaration order and reads
    // the test arguments.
    TestExchange tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_exchange.moc"
