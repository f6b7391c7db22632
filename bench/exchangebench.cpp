#include "exchangebench.h"

#include "quillet/books/tfr_zhangben.h"
#include "quillet/core/csvimport.h"
#include "quillet/core/datamodule2.h"
#include "quillet/core/sqlite.h"
#include "quillet/core/standingquery.h"
#include "quillet/reports/reportoutput.h"
#include "quillet/shell/forms.h"
#include "quillet/shell/tmain.h"
#include "timing.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <cstdio>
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

void floorXlsx(const Cells& c, const QByteArray& path)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(path.constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "账本");
    lxw_format* amount = workbook_add_format(book);
    format_set_num_format(amount, "#,##0.00");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    for (int col = 0; col < 11; ++col)
        worksheet_write_string(sheet, 0, lxw_col_t(col), "标题", nullptr);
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
    workbook_close(book);
}

void floorCsv(const Cells& c, const QByteArray& path)
{
    FILE* f = std::fopen(path.constData(), "wb");
    std::fputs("\xEF\xBB\xBF", f);
    for (int r = 0; r < c.rows; ++r) {
        const std::string* row = &c.text[size_t(r) * 11];
        for (int col = 0; col < 11; ++col) {
            if (col)
                std::fputc(',', f);
            std::fwrite(row[col].data(), 1, row[col].size(), f);
        }
        std::fputs("\r\n", f);
    }
    std::fclose(f);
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

} // namespace

void run(int records, const QString& folder, int reps, benchops::Report report)
{
    if (records > 100000)
        return;
    TFr_zhangben* ledger = forms().main->Fr_zhangben1;
    ledger->bsSkinButton2Click(); // the whole book, newest first
    const Cells cells = loadCells(*forms().DataModule2->Query_qx_ab);
    const int xlsxReps = std::min(reps, 3);

    const QString xlsx = QDir(folder).filePath(QStringLiteral("ledger.xlsx"));
    const QString csv = QDir(folder).filePath(QStringLiteral("ledger.csv"));
    const QByteArray floorXlsxPath = QFile::encodeName(QDir(folder).filePath(QStringLiteral("floor.xlsx")));
    const QByteArray floorCsvPath = QFile::encodeName(QDir(folder).filePath(QStringLiteral("floor.csv")));
    QString target;
    report::setSaveChooser([&target](QWidget*, const QString&) { return target; });
    target = xlsx;
    report(records, QStringLiteral("export ledger to XLSX"), medianMs([&] { ledger->exportClick(); }, xlsxReps),
           medianMs([&] { floorXlsx(cells, floorXlsxPath); }, xlsxReps), QStringLiteral("libxlsxwriter"));
    target = csv;
    report(records, QStringLiteral("export ledger to CSV"), medianMs([&] { ledger->exportClick(); }, reps),
           medianMs([&] { floorCsv(cells, floorCsvPath); }, reps), QStringLiteral("stdio"));
    report::setSaveChooser({});
    std::printf("%9d  file sizes: XLSX ours %lld KiB, floor %lld KiB; CSV ours %lld KiB\n", records,
                QFile(xlsx).size() / 1024, QFile(QString::fromLocal8Bit(floorXlsxPath)).size() / 1024,
                QFile(csv).size() / 1024);

    // Import of the exported CSV into an empty book, through what 导  入 runs; the book is
    // emptied again between runs (not timed), for ours and the floor alike.
    TDataModule2& store = *forms().DataModule2;
    sqlite3* db = sqlite::handleOf(QSqlDatabase::database(TDataModule2::conn_qx_m, false));
    sqlite::exec(db, QStringLiteral("insert into qx_aa (a1,a2,a3,a6) values ('导入','','','0')"));
    const QString book = QString::number(sqlite3_last_insert_rowid(db));
    auto emptyBook = [&] { sqlite::exec(db, QStringLiteral("delete from qx_ab where b14 = ?"), {book}); };
    const int importReps = std::min(reps, 3);
    int imported = 0;
    const double ours = medianMs(
        [&] {
            const csvimport::File file = csvimport::readFile(csv);
            csvimport::Mapping m;
            m.columns = csvimport::guessMapping(file.lines.value(0).fields);
            const csvimport::Checked checked = csvimport::check(file, m, csvimport::existingRecordKeys(store, book));
            const QVector<csvimport::Record> rows = csvimport::toImport(checked, true);
            csvimport::importRecords(store, book, rows);
            imported = int(rows.size());
        },
        importReps, emptyBook);
    emptyBook();
    auto emptyFloor = [&] { sqlite::exec(db, QStringLiteral("delete from qx_ab where b14 = '9'")); };
    const double floor = medianMs([&] { floorImport(QFile::encodeName(csv), db); }, importReps, emptyFloor);
    emptyFloor();
    report(records, QStringLiteral("import CSV into empty book"), ours, floor, QStringLiteral("C split + SQLite"));
    if (imported != records)
        std::printf("%9d  import wrote %d records, expected %d\n", records, imported, records);
    sqlite::exec(db, QStringLiteral("delete from qx_aa where aid = ?"), {book});
}

} // namespace exchangebench
