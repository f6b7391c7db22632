#include "exchangebench.h"

#include "platform/dataschema.h"
#include "quillet/books/ledgerframe.h"
#include "quillet/core/csvimport.h"
#include "quillet/core/sqlite.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/core/standingquery.h"
#include "quillet/printing/reportoutput.h"
#include "quillet/shell/mainwindow.h"
#include "quillet/shell/windowowner.h"
#include "timing.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QToolButton>

#include <sqlite3.h>
#include <unicode/ucnv.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace exchangebench {

namespace {

// The ledger's cells as UTF-8, read once before the floors are timed.
struct Cells {
    std::vector<std::string> text; // rows * 11
    int rows = 0;
};

Cells loadCells(const StandingQuery& q)
{
    static const char* const fields[11] = {"bid", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9", "b10"};
    Cells c;
    c.rows = q.rowCount();
    std::vector<int> index;
    for (const char* f : fields)
        index.push_back(q.fieldIndex(QString::fromLatin1(f)));
    c.text.reserve(size_t(c.rows) * 11);
    for (int r = 0; r < c.rows; ++r)
        for (int i : index)
            c.text.push_back(q.cell(r, i).toStdString());
    return c;
}

const char* const kTitles[11] = {"编号",     "类别",     "日期",     "摘要",     "单位名称", "收入总额",
                                 "已收金额", "应收账款", "支出总额", "已付金额", "应付账款"};
const char* const kTotals[6] = {"收入总计", "已收总计", "应收总计", "支出总计", "已付总计", "应付总计"};

// The same sheet as the export writes: bold titles, frozen first row, number cells for the
// record number and amounts, date cells, text cells, the six totals below, column widths.
void floorXlsx(const Cells& c, const QByteArray& path)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(path.constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "账本");
    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    format_set_align(header, LXW_ALIGN_CENTER);
    format_set_bottom(header, LXW_BORDER_THIN);
    lxw_format* amount = workbook_add_format(book);
    format_set_num_format(amount, "#,##0.00");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* totalAmount = workbook_add_format(book);
    format_set_num_format(totalAmount, "#,##0.00");
    format_set_bold(totalAmount);
    worksheet_freeze_panes(sheet, 1, 0);
    for (int col = 0; col < 11; ++col)
        worksheet_write_string(sheet, 0, lxw_col_t(col), kTitles[col], header);
    for (int r = 0; r < c.rows; ++r) {
        const std::string* row = &c.text[size_t(r) * 11];
        for (int col = 0; col < 11; ++col) {
            const std::string& t = row[col];
            if (t.empty())
                continue;
            if (col == 0 || col >= 5) {
                worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(col), std::strtod(t.c_str(), nullptr),
                                       col ? amount : nullptr);
            } else if (col == 2) {
                lxw_datetime d{};
                std::sscanf(t.c_str(), "%d-%d-%d", &d.year, &d.month, &d.day);
                worksheet_write_datetime(sheet, lxw_row_t(r + 1), lxw_col_t(col), &d, date);
            } else {
                worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(col), t.c_str(), nullptr);
            }
        }
    }
    for (int i = 0; i < 6; ++i) {
        const lxw_row_t row = lxw_row_t(c.rows + 2 + i / 3);
        worksheet_write_string(sheet, row, lxw_col_t(2 * (i % 3)), kTotals[i], bold);
        worksheet_write_number(sheet, row, lxw_col_t(2 * (i % 3) + 1), 1234.5, totalAmount);
    }
    for (int col = 0; col < 11; ++col)
        worksheet_set_column(sheet, lxw_col_t(col), lxw_col_t(col), 12, nullptr);
    workbook_close(book);
}

void putField(FILE* f, const std::string& t)
{
    if (t.find_first_of(",\"\r\n") == std::string::npos) {
        std::fwrite(t.data(), 1, t.size(), f);
        return;
    }
    std::fputc('"', f);
    for (char ch : t) {
        if (ch == '"')
            std::fputc('"', f);
        std::fputc(ch, f);
    }
    std::fputc('"', f);
}

// The same bytes as the export writes (quoting, titles, totals), with stdio.
void floorCsv(const Cells& c, const std::vector<std::string>& totals, const QByteArray& path)
{
    FILE* f = std::fopen(path.constData(), "wb");
    std::fputs("\xEF\xBB\xBF", f);
    for (int col = 0; col < 11; ++col) {
        if (col)
            std::fputc(',', f);
        std::fputs(kTitles[col], f);
    }
    std::fputs("\r\n", f);
    for (int r = 0; r < c.rows; ++r) {
        const std::string* row = &c.text[size_t(r) * 11];
        for (int col = 0; col < 11; ++col) {
            if (col)
                std::fputc(',', f);
            if ((col == 3 || col == 4) && !row[col].empty() && std::strchr("=+-@\t\r'", row[col][0]))
                std::fputc('\'', f); // the export's formula guard (a rare case: never in the data)
            putField(f, row[col]);
        }
        std::fputs("\r\n", f);
    }
    std::fputs("\r\n", f);
    for (int i = 0; i < 6; ++i) {
        std::fputs(kTotals[i], f);
        std::fputc(',', f);
        putField(f, totals[size_t(i)]);
        std::fputs(i % 3 == 2 ? "\r\n" : ",", f);
    }
    std::fclose(f);
}

// An Alipay statement of this many trades, as the app writes it: GB18030, a preamble, the
// time padded with a blank and the numbers with a tab. Its goods and counterparties repeat from
// a small set, as the records of the CSV import's book do.
void writeAlipayStatement(const QString& path, int trades)
{
    std::string text = "------------------------------------------------------------------------------------\n"
                       "导出信息：\n姓名：测试\n起始时间：[2023-01-01 00:00:00]    终止时间：[2023-12-31 23:59:59]\n"
                       "----------------------支付宝（中国）网络技术有限公司  电子客户回单----------------------\n"
                       "交易时间,交易分类,交易对方,对方账号,商品说明,收/支,金额,收/付款方式,交易状态,交易订单号,"
                       "商家订单号,备注,\n";
    static const char* const who[] = {"美团平台商户", "某某超市", "滴滴出行", "中国移动", "张三",    "李四",
                                      "便利蜂",       "盒马鲜生", "京东商城", "国家电网", "水务集团"};
    static const char* const what[] = {"外卖订单", "日用品", "快车", "话费充值", "转账",   "早餐",
                                       "水果",     "电费",   "水费", "咖啡",     "打印纸", "快递费",
                                       "停车费",   "午餐",   "文具", "网费",     "加油",   "房租"};
    char line[512];
    for (int i = 0; i < trades; ++i) {
        const int day = i % 365;
        std::snprintf(line, sizeof line,
                      "2023-%02d-%02d %02d:%02d:%02d ,餐饮美食,%s,abc***@example.com,%s,%s,%d.%02d,余额,交易成功,"
                      "\"2023%010d\"\t,\"T%d\"\t,,\n",
                      day / 31 % 12 + 1, day % 28 + 1, i / 3600 % 24, i / 60 % 60, i % 60, who[i % 11], what[i % 18],
                      i % 7 == 0 ? "收入" : "支出", 1 + i % 997, i % 100, i, i);
        text += line;
    }
    text += "------------------------------------------------------------------------------------\n";
    std::string gb(text.size() * 2, '\0');
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n =
        ucnv_convert("GB18030", "UTF-8", gb.data(), int32_t(gb.size()), text.data(), int32_t(text.size()), &err);
    gb.resize(U_SUCCESS(err) ? size_t(n) : 0);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(gb.data(), qint64(gb.size()));
}

// Reads the file, splits its lines and fields, and inserts every data line into one book in
// one transaction: the least an import has to do.
void floorImport(const QByteArray& csvPath, sqlite3* db)
{
    FILE* f = std::fopen(csvPath.constData(), "rb");
    std::string bytes;
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.append(buf, n);
    std::fclose(f);
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "insert into qx_ab (b1,b2,b3,b4,b5,b6,b7,b8,b9,b10,b14) values (?,?,?,?,?,?,?,?,?,?,'9')",
                       -1, &st, nullptr);
    size_t i = bytes.find('\n') + 1; // past the titles
    std::vector<std::pair<size_t, size_t>> fields;
    while (i < bytes.size()) {
        fields.clear();
        size_t start = i;
        while (i < bytes.size() && bytes[i] != '\n') {
            if (bytes[i] == ',') {
                fields.emplace_back(start, i - start);
                start = i + 1;
            }
            ++i;
        }
        size_t end = i;
        if (end > start && bytes[end - 1] == '\r')
            --end;
        fields.emplace_back(start, end - start);
        ++i;
        if (fields.size() < 11)
            break; // the empty line before the totals
        for (int k = 1; k < 11; ++k)
            sqlite3_bind_text(st, k, bytes.data() + fields[size_t(k)].first, int(fields[size_t(k)].second),
                              SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
}

// Ours and the floor in turns, so that a load coming and going on the shared machine weighs on
// both alike; the median of each.
std::pair<double, double> inTurns(const std::function<void()>& ours, const std::function<void()>& floor, int reps,
                                  const std::function<void()>& beforeOurs = {},
                                  const std::function<void()>& beforeFloor = {})
{
    std::vector<double> a, b;
    for (int i = 0; i < reps; ++i) {
        a.push_back(medianMs(ours, 1, beforeOurs));
        b.push_back(medianMs(floor, 1, beforeFloor));
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return {a[a.size() / 2], b[b.size() / 2]};
}

// The moments an import reached, in ms from its start: read, checked, selected, written.
using Stages = double[4];

// One import of a file into the book as 导  入 runs it, timed by stage; how many records it wrote.
int timedImport(SqliteStore& store, const QString& book, const QString& path,
                const std::function<csvimport::Checked(const csvimport::File&)>& check, Stages& stages)
{
    QElapsedTimer t;
    t.start();
    const csvimport::File file = csvimport::readFile(path);
    stages[0] = double(t.nsecsElapsed()) / 1e6;
    const csvimport::Checked checked = check(file);
    stages[1] = double(t.nsecsElapsed()) / 1e6;
    const QVector<const csvimport::CheckedLine*> rows = csvimport::toImport(checked, true);
    stages[2] = double(t.nsecsElapsed()) / 1e6;
    store.importRecords(book, checked, rows);
    stages[3] = double(t.nsecsElapsed()) / 1e6;
    return int(rows.size());
}

void printStages(int records, const char* what, const Stages& stages)
{
    std::printf("%9d  %s stages: read %.0f ms, check %.0f ms, select %.0f ms, write %.0f ms\n", records, what,
                stages[0], stages[1] - stages[0], stages[2] - stages[1], stages[3] - stages[2]);
}

} // namespace

void run(const ProgramWindows& forms, int records, const QString& folder, int reps, benchops::Report report)
{
    if (records > 100000)
        return;
    LedgerFrame* ledger = forms.main->ledgerFrame();
    auto* exportButton = ledger->findChild<QToolButton*>(QStringLiteral("btnExport"));
    // On the ledger's page, where 导 出 and 导  入 are: a page left shown by an earlier step (a
    // report) would be refreshed by every write, which no user importing from the ledger waits for.
    forms.main->onLedger();
    ledger->findChild<QPushButton*>(QStringLiteral("bsSkinButton2"))->click(); // the whole book, newest first
    const Cells cells = loadCells(*forms.store->Query_qx_ab);
    std::vector<std::string> totals;
    for (const char* name : {"lblShouru", "lblYishou", "lblYingshou", "lblZhichu", "lblYifu", "lblYingfu"}) {
        // The labels show ¥1,234.50; the export writes the amount as stored.
        QString shown = ledger->findChild<QLabel*>(QString::fromLatin1(name))->text();
        totals.push_back(shown.remove(u'¥').remove(u',').toStdString());
    }
    const int xlsxReps = std::min(reps, 3);

    const QString xlsx = QDir(folder).filePath(QStringLiteral("ledger.xlsx"));
    const QString csv = QDir(folder).filePath(QStringLiteral("ledger.csv"));
    const QByteArray floorXlsxPath = QFile::encodeName(QDir(folder).filePath(QStringLiteral("floor.xlsx")));
    const QByteArray floorCsvPath = QFile::encodeName(QDir(folder).filePath(QStringLiteral("floor.csv")));
    QString target;
    report::setSaveChooser([&target](QWidget*, const QString&) { return target; });
    target = xlsx;
    const auto [xlsxOurs, xlsxFloor] =
        inTurns([&] { exportButton->click(); }, [&] { floorXlsx(cells, floorXlsxPath); }, xlsxReps);
    report(records, QStringLiteral("export ledger to XLSX"), xlsxOurs, xlsxFloor, QStringLiteral("libxlsxwriter"));
    target = csv;
    const auto [csvOurs, csvFloor] =
        inTurns([&] { exportButton->click(); }, [&] { floorCsv(cells, totals, floorCsvPath); }, reps);
    report(records, QStringLiteral("export ledger to CSV"), csvOurs, csvFloor, QStringLiteral("stdio"));
    report::setSaveChooser({});
    auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    std::printf("%9d  file sizes: XLSX ours %lld KiB, floor %lld KiB; CSV ours %lld KiB, floor %lld KiB, %s\n", records,
                QFile(xlsx).size() / 1024, QFile(QString::fromLocal8Bit(floorXlsxPath)).size() / 1024,
                QFile(csv).size() / 1024, QFile(QString::fromLocal8Bit(floorCsvPath)).size() / 1024,
                bytesOf(csv) == bytesOf(QString::fromLocal8Bit(floorCsvPath)) ? "the same bytes" : "DIFFERENT bytes");

    // Import of the exported CSV into an empty book, through what 导  入 runs; both imports are
    // emptied again before every run (not timed).
    SqliteStore& store = *forms.store;
    sqlite3* db = sqlite::handleOf(QSqlDatabase::database(SqliteStore::conn_qx_m, false));
    sqlite::exec(db, QStringLiteral("insert into qx_aa (a1,a2,a3,a6) values ('导入','','','0')"));
    const QString book = QString::number(sqlite3_last_insert_rowid(db));
    auto emptyBook = [&] { sqlite::exec(db, QStringLiteral("delete from qx_ab where b14 = ?"), {book}); };
    const int importReps = std::min(reps, 3);
    int imported = 0;
    Stages stages = {0, 0, 0, 0}; // of the last run
    auto emptyFloor = [&] { sqlite::exec(db, QStringLiteral("delete from qx_ab where b14 = '9'")); };
    auto emptyBoth = [&] {
        emptyBook();
        emptyFloor();
    };
    const auto [ours, floor] = inTurns(
        [&] {
            imported = timedImport(
                store, book, csv,
                [&](const csvimport::File& file) {
                    csvimport::Mapping m;
                    m.columns = csvimport::guessMapping(file.fields(0));
                    return csvimport::check(file, m, store.recordKeys(book));
                },
                stages);
        },
        [&] { floorImport(QFile::encodeName(csv), db); }, importReps, emptyBoth, emptyBoth);
    printStages(records, "import", stages);
    emptyBoth();
    report(records, QStringLiteral("import CSV into empty book"), ours, floor, QStringLiteral("C split + SQLite"));
    if (imported != records)
        std::printf("%9d  import wrote %d records, expected %d\n", records, imported, records);

    // The same number of lines of an Alipay statement (GB18030, a preamble, padded fields, trade
    // numbers), through what 导  入 runs for a statement, against the same floor.
    const QString alipay = QDir(folder).filePath(QStringLiteral("alipay.csv"));
    writeAlipayStatement(alipay, records);
    sqlite::exec(db, dataschema::createTable(*dataschema::table(dataschema::qx_ac::table)));
    auto emptyTrades = [&] {
        emptyBoth();
        sqlite::exec(db, QStringLiteral("delete from qx_ac where ac1 = ?"), {book});
    };
    int statementLines = 0;
    const auto [statementOurs, statementFloor] = inTurns(
        [&] {
            statementLines = timedImport(
                store, book, alipay,
                [&](const csvimport::File& file) {
                    csvimport::Mapping m;
                    m.statement = csvimport::recogniseStatement(file);
                    m.summaryRules = store.summaryRules();
                    return csvimport::check(file, m, {}, store.importedTrades(book));
                },
                stages);
        },
        [&] { floorImport(QFile::encodeName(csv), db); }, importReps, emptyTrades, emptyTrades);
    emptyTrades();
    printStages(records, "statement import", stages);
    report(records, QStringLiteral("import Alipay statement"), statementOurs, statementFloor,
           QStringLiteral("C split + SQLite"));
    if (statementLines != records)
        std::printf("%9d  statement import wrote %d records, expected %d\n", records, statementLines, records);
    sqlite::exec(db, QStringLiteral("delete from qx_aa where aid = ?"), {book});
}

} // namespace exchangebench
