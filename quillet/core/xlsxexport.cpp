#include "quillet/core/xlsxexport.h"

#include "quillet/core/errors.h"
#include "quillet/core/exportfile.h"
#include "quillet/core/money.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xlsx {

namespace {

// The library prints numbers with the C library in the current locale; a decimal comma would
// break the sheet, so the writing thread uses the C locale while it writes.
class CNumericLocale {
public:
    CNumericLocale() : c_(newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr)))
    {
        if (c_)
            old_ = uselocale(c_);
    }
    ~CNumericLocale()
    {
        if (c_) {
            uselocale(old_);
            freelocale(c_);
        }
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t c_;
    locale_t old_ = locale_t(nullptr);
};

// Width in character cells: CJK and full-width characters take two.
int displayWidth(const QString& text)
{
    int w = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        w += (u >= 0x1100 &&
              (u <= 0x115f || (u >= 0x2e80 && u <= 0xa4cf) || (u >= 0xac00 && u <= 0xd7a3) ||
               (u >= 0xf900 && u <= 0xfaff) || (u >= 0xfe30 && u <= 0xfe4f) || (u >= 0xff00 && u <= 0xff60) ||
               (u >= 0xffe0 && u <= 0xffe6) || (u >= 0xd800 && u <= 0xdbff)))
                 ? 2
                 : (c.isLowSurrogate() ? 0 : 1);
    }
    return w;
}

class Book {
public:
    explicit Book(const QByteArray& path)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE; // rows go to disk as they are written
        options.use_zip64 = LXW_TRUE;
        book_ = workbook_new_opt(path.constData(), &options);
    }
    ~Book()
    {
        if (book_)
            lxw_workbook_free(book_);
    }
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;
    lxw_workbook* get() const { return book_; }
    lxw_error close()
    {
        lxw_workbook* b = book_;
        book_ = nullptr;
        return workbook_close(b); // frees it also on failure
    }

private:
    lxw_workbook* book_ = nullptr;
};

} // namespace

bool amountAsNumber(const QString& text, double* value)
{
    const std::optional<Money> money = Money::parse(text);
    if (!money)
        return false;
    const QString exact = money->toString();
    int digits = 0;
    bool leading = true;
    for (QChar c : exact) {
        if (!c.isDigit())
            continue;
        if (leading && c == u'0')
            continue;
        leading = false;
        ++digits;
    }
    if (digits > 15)
        return false;
    const QByteArray latin = exact.toLatin1();
    const double d = std::strtod(latin.constData(), nullptr);
    // What the library will print must be the exact decimal, digit for digit.
    char printed[40];
    std::snprintf(printed, sizeof printed, "%.16G", d);
    if (latin != printed && !(exact == QLatin1String("0") && std::strcmp(printed, "-0") == 0))
        return false;
    *value = d == 0 ? 0.0 : d;
    return true;
}

QString sheetName(const QString& title)
{
    QString name;
    for (QChar c : title)
        name += QStringLiteral("[]:*?/\\").contains(c) ? QChar(u'_') : c;
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    name = name.left(31);
    while (name.endsWith(u'\''))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("导出") : name;
}

bool writeTable(const ExportTable& table, const QString& file, const ExportProgress& progress)
{
    const CNumericLocale cLocale;
    const QFileInfo info(file);
    const QString folder = info.absolutePath();
    // The sheet is written under a temporary name beside the file and takes the file's name only
    // when complete.
    QTemporaryFile temp(QDir(folder).filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    if (!temp.open())
        throw QuilletError(exportFailedMessage(file, exportWriteReason(folder, temp.errorString())));
    temp.close();
    const QByteArray tempPath = QFile::encodeName(temp.fileName());

    Book book(tempPath);
    if (!book.get())
        throw QuilletError(exportFailedMessage(file, exportWriteReason(folder, QStringLiteral("无法创建工作簿"))));
    auto check = [&](lxw_error e) {
        if (e != LXW_NO_ERROR)
            throw QuilletError(exportFailedMessage(file, QString::fromUtf8(lxw_strerror(e))));
    };

    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), sheetName(table.title).toUtf8().constData());
    if (!sheet)
        throw QuilletError(exportFailedMessage(file, QStringLiteral("无法创建工作表")));
    lxw_format* header = workbook_add_format(book.get());
    format_set_bold(header);
    format_set_align(header, LXW_ALIGN_CENTER);
    format_set_bottom(header, LXW_BORDER_THIN);
    lxw_format* amount = workbook_add_format(book.get());
    format_set_num_format(amount, "#,##0.00");
    lxw_format* date = workbook_add_format(book.get());
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format* caption = workbook_add_format(book.get());
    format_set_bold(caption);
    lxw_format* totalAmount = workbook_add_format(book.get());
    format_set_num_format(totalAmount, "#,##0.00");
    format_set_bold(totalAmount);

    const int columns = int(table.columns.size());
    int totalColumns = columns;
    for (const ExportTotalLine& line : table.totals)
        totalColumns = std::max(totalColumns, int(line.size()) * 2);
    QVector<int> widths(totalColumns, 4);
    auto fit = [&](int column, int w) { widths[column] = std::max(widths[column], std::min(w, 60)); };

    // The widths are set before any cell: in this mode the sheet streams its rows.
    // They are measured in a first pass over the rows the cells come from.
    for (int c = 0; c < columns; ++c)
        fit(c, displayWidth(table.columns[c].title) + 2);
    const int rows = table.rowCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const ExportColumn::Kind kind = table.columns[c].kind;
            if (kind == ExportColumn::Kind::Date)
                fit(c, 11);
            else if (kind != ExportColumn::Kind::Amount)
                fit(c, displayWidth(table.cell(r, c)) + 1);
            else
                fit(c, int(table.cell(r, c).size()) + 5); // two decimals and separators
        }
    }
    for (const ExportTotalLine& line : table.totals) {
        for (int i = 0; i < line.size(); ++i) {
            fit(2 * i, displayWidth(line[i].caption) + 1);
            fit(2 * i + 1, int(line[i].amount.size()) + 5);
        }
    }
    for (int c = 0; c < totalColumns; ++c)
        check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr));
    worksheet_freeze_panes(sheet, 1, 0);

    for (int c = 0; c < columns; ++c)
        check(worksheet_write_string(sheet, 0, lxw_col_t(c), table.columns[c].title.toUtf8().constData(), header));

    auto writeAmount = [&](lxw_row_t row, lxw_col_t col, const QString& text, lxw_format* format) {
        if (text.isEmpty())
            return;
        double value;
        if (amountAsNumber(text, &value))
            check(worksheet_write_number(sheet, row, col, value, format));
        else
            check(worksheet_write_string(sheet, row, col, text.toUtf8().constData(), nullptr));
    };
    for (int r = 0; r < rows; ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        for (int c = 0; c < columns; ++c) {
            const QString text = table.cell(r, c);
            if (text.isEmpty())
                continue;
            const lxw_col_t col = lxw_col_t(c);
            switch (table.columns[c].kind) {
            case ExportColumn::Kind::Amount:
                writeAmount(row, col, text, amount);
                break;
            case ExportColumn::Kind::Date: {
                lxw_datetime d{};
                if (exportDateParts(text, &d.year, &d.month, &d.day) && d.year >= 1900)
                    check(worksheet_write_datetime(sheet, row, col, &d, date));
                else
                    check(worksheet_write_string(sheet, row, col, text.toUtf8().constData(), nullptr));
                break;
            }
            case ExportColumn::Kind::Number: {
                bool ok = false;
                const qlonglong n = text.toLongLong(&ok);
                if (ok && std::llabs(n) < (1LL << 53))
                    check(worksheet_write_number(sheet, row, col, double(n), nullptr));
                else
                    check(worksheet_write_string(sheet, row, col, text.toUtf8().constData(), nullptr));
                break;
            }
            case ExportColumn::Kind::Text:
                check(worksheet_write_string(sheet, row, col, text.left(32767).toUtf8().constData(), nullptr));
                break;
            }
        }
        if ((r & 511) == 511 && progress && !progress(r + 1))
            return false; // the temporary file goes with `temp`
    }

    lxw_row_t row = lxw_row_t(rows + 2);
    for (const ExportTotalLine& line : table.totals) {
        for (int i = 0; i < line.size(); ++i) {
            check(worksheet_write_string(sheet, row, lxw_col_t(2 * i), line[i].caption.toUtf8().constData(), caption));
            writeAmount(row, lxw_col_t(2 * i + 1), line[i].amount, totalAmount);
        }
        ++row;
    }
    if (progress && !progress(rows))
        return false;

    const lxw_error closed = book.close();
    if (closed != LXW_NO_ERROR)
        throw QuilletError(
            exportFailedMessage(file, exportWriteReason(folder, QString::fromUtf8(lxw_strerror(closed)))));
    // The temporary file was made for the owner alone; the export gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(tempPath.constData(), 0666 & ~mask);
    const int fd = ::open(tempPath.constData(), O_RDONLY);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced || ::rename(tempPath.constData(), QFile::encodeName(file).constData()) != 0)
        throw QuilletError(
            exportFailedMessage(file, exportWriteReason(folder, QString::fromLocal8Bit(std::strerror(errno)))));
    temp.setAutoRemove(false); // it is the file now
    return true;
}

} // namespace xlsx
