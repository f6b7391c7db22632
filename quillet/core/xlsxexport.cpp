#include "quillet/core/xlsxexport.h"

#include "quillet/core/errors.h"
#include "quillet/core/exportfile.h"
#include "quillet/core/exporttemps.h"
#include "quillet/core/money.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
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

bool isWide(char32_t u)
{
    return u >= 0x1100 && (u <= 0x115f || (u >= 0x2e80 && u <= 0xa4cf) || (u >= 0xac00 && u <= 0xd7a3) ||
                           (u >= 0xf900 && u <= 0xfaff) || (u >= 0xfe30 && u <= 0xfe4f) ||
                           (u >= 0xff00 && u <= 0xff60) || (u >= 0xffe0 && u <= 0xffe6) || u >= 0x10000);
}

// Width in character cells: CJK and full-width characters take two.
int displayWidth(std::string_view utf8)
{
    int w = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++w;
            ++i;
        } else if (c < 0xe0) {
            ++w;
            i += 2;
        } else if (c < 0xf0) {
            const char32_t u = i + 2 < n ? ((c & 0x0fu) << 12) | ((s[i + 1] & 0x3fu) << 6) | (s[i + 2] & 0x3fu) : 0;
            w += isWide(u) ? 2 : 1;
            i += 3;
        } else {
            w += 2;
            i += 4;
        }
    }
    return w;
}

int displayWidth(const QString& text)
{
    return displayWidth(std::string_view(text.toStdString()));
}

// The first `chars` characters of a UTF-8 text (a cell holds at most 32,767).
std::string_view leftChars(std::string_view utf8, size_t chars)
{
    if (utf8.size() <= chars)
        return utf8;
    size_t seen = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if ((utf8[i] & 0xc0) != 0x80 && seen++ == chars)
            return utf8.substr(0, i);
    }
    return utf8;
}

// An exact decimal as it stands in a cell: [-]digits[.digits], at most fifteen significant
// digits (what a spreadsheet number holds exactly). Written as the double nearest to it, which
// the sheet's 16 printed digits give back exactly: the same number a person typing it gets.
bool decimalAsNumber(std::string_view t, double* value)
{
    size_t i = 0;
    if (i < t.size() && t[i] == '-')
        ++i;
    int digits = 0, significant = 0, dots = 0;
    bool leading = true;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '.') {
            if (++dots > 1)
                return false;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        ++digits;
        if (leading && c == '0')
            continue;
        leading = false;
        ++significant;
    }
    if (digits == 0 || t.size() > 40)
        return false;
    // Trailing zeros of the fraction count for nothing: 1234567890123.4500 is fifteen digits.
    if (dots) {
        for (size_t j = t.size(); j-- > 0 && t[j] != '.';) {
            if (t[j] != '0')
                break;
            if (significant > 0)
                --significant;
        }
    }
    if (significant > 15)
        return false;
    char text[48];
    std::memcpy(text, t.data(), t.size());
    text[t.size()] = '\0';
    const double d = std::strtod(text, nullptr);
    char printed[40];
    std::snprintf(printed, sizeof printed, "%.16G", d);
    if (std::strtod(printed, nullptr) != d)
        return false;
    *value = d == 0 ? 0.0 : d;
    return true;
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
    return money && decimalAsNumber(money->toString().toStdString(), value);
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
    // when complete. What a killed export left is removed first; this one's is noted until it is
    // gone.
    exporttemps::sweep(file);
    const exporttemps::Noted noted(file);
    QTemporaryFile temp(exporttemps::prefixFor(file) + QStringLiteral("XXXXXX"));
    if (!temp.open())
        throw QuilletError(exportFailedMessage(file, exportWriteReason(folder, temp.errorString())));
    temp.close();
    const QByteArray tempPath = QFile::encodeName(temp.fileName());

    Book book(tempPath);
    if (!book.get())
        throw QuilletError(exportFailedMessage(file, exportWriteReason(folder, QStringLiteral("无法创建工作簿"))));
    // The library's reasons are English: its text follows ours in brackets.
    auto libraryReason = [&](lxw_error e) {
        return exportWriteReason(folder,
                                 QStringLiteral("写入工作簿时出错（%1）").arg(QString::fromUtf8(lxw_strerror(e))));
    };
    auto check = [&](lxw_error e) {
        if (e != LXW_NO_ERROR)
            throw QuilletError(exportFailedMessage(file, libraryReason(e)));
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

    worksheet_freeze_panes(sheet, 1, 0);
    for (int c = 0; c < columns; ++c) {
        fit(c, displayWidth(table.columns[c].title) + 2);
        check(worksheet_write_string(sheet, 0, lxw_col_t(c), table.columns[c].title.toUtf8().constData(), header));
    }

    // Cells go to the library as the rows come, straight from their UTF-8 texts; the widths are
    // measured on the way (the library writes the columns' widths only when it closes).
    std::string cstr; // the library takes NUL-terminated texts
    auto text = [&](std::string_view v) -> const char* {
        cstr.assign(v.size() > 32767 ? leftChars(v, 32767) : v);
        return cstr.c_str();
    };
    auto writeText = [&](lxw_row_t row, lxw_col_t col, std::string_view v) {
        check(worksheet_write_string(sheet, row, col, text(v), nullptr));
    };
    auto writeAmount = [&](lxw_row_t row, lxw_col_t col, std::string_view v, lxw_format* format) {
        double value;
        if (decimalAsNumber(v, &value) || amountAsNumber(QString::fromUtf8(v.data(), qsizetype(v.size())), &value))
            check(worksheet_write_number(sheet, row, col, value, format));
        else
            writeText(row, col, v);
    };
    QVector<ExportColumn::Kind> kinds(columns);
    for (int c = 0; c < columns; ++c)
        kinds[c] = table.columns[c].kind;
    const int rows = table.rowCount();
    const bool complete = table.forEachRow([&](int r, const std::string_view* cells) {
        const lxw_row_t row = lxw_row_t(r + 1);
        for (int c = 0; c < columns; ++c) {
            const std::string_view v = cells[c];
            if (v.empty())
                continue;
            const lxw_col_t col = lxw_col_t(c);
            switch (kinds[c]) {
            case ExportColumn::Kind::Amount:
                fit(c, int(v.size()) + 5); // two decimals and separators
                writeAmount(row, col, v, amount);
                break;
            case ExportColumn::Kind::Date: {
                lxw_datetime d{};
                if (exportDateParts(v, &d.year, &d.month, &d.day) && d.year >= 1900) {
                    fit(c, 11);
                    check(worksheet_write_datetime(sheet, row, col, &d, date));
                } else {
                    fit(c, displayWidth(v) + 1);
                    writeText(row, col, v);
                }
                break;
            }
            case ExportColumn::Kind::Number: {
                fit(c, int(v.size()) + 1);
                qint64 n = 0;
                const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), n);
                if (error == std::errc() && end == v.data() + v.size() && n > -(1LL << 53) && n < (1LL << 53))
                    check(worksheet_write_number(sheet, row, col, double(n), nullptr));
                else
                    writeText(row, col, v);
                break;
            }
            case ExportColumn::Kind::Text:
                fit(c, displayWidth(v) + 1);
                writeText(row, col, v);
                break;
            }
        }
        return (r & 511) != 511 || !progress || progress(r + 1);
    });
    if (!complete)
        return false; // the temporary file goes with `temp`

    lxw_row_t row = lxw_row_t(rows + 2);
    for (const ExportTotalLine& line : table.totals) {
        for (int i = 0; i < line.size(); ++i) {
            fit(2 * i, displayWidth(line[i].caption) + 1);
            fit(2 * i + 1, int(line[i].amount.size()) + 5);
            check(worksheet_write_string(sheet, row, lxw_col_t(2 * i), line[i].caption.toUtf8().constData(), caption));
            if (!line[i].amount.isEmpty())
                writeAmount(row, lxw_col_t(2 * i + 1), line[i].amount.toStdString(), totalAmount);
        }
        ++row;
    }
    for (int c = 0; c < totalColumns; ++c)
        check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr));
    if (progress && !progress(rows))
        return false;

    const lxw_error closed = book.close();
    if (closed != LXW_NO_ERROR)
        throw QuilletError(exportFailedMessage(file, libraryReason(closed)));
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
