#include "quillet/core/csvimport.h"

#include "quillet/core/csvexport.h"
#include "quillet/core/datamodule2.h"
#include "quillet/core/errors.h"
#include "quillet/core/money.h"
#include "quillet/core/sqlite.h"
#include "quillet/core/writetransaction.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>

#include <sqlite3.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace csvimport {

namespace {

const QString kIncome = QStringLiteral("收入");
const QString kExpense = QStringLiteral("支出");

// Byte offsets just past each invalid sequence; empty when the text is valid UTF-8.
QVector<qsizetype> invalidUtf8(const QByteArray& bytes, qsizetype from, qsizetype* validMultibyte)
{
    *validMultibyte = 0;
    QVector<qsizetype> bad;
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = from;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        unsigned min = 0;
        unsigned cp = 0;
        if ((c & 0xe0) == 0xc0) {
            len = 2;
            cp = c & 0x1f;
            min = 0x80;
        } else if ((c & 0xf0) == 0xe0) {
            len = 3;
            cp = c & 0x0f;
            min = 0x800;
        } else if ((c & 0xf8) == 0xf0) {
            len = 4;
            cp = c & 0x07;
            min = 0x10000;
        }
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            ok = (s[i + k] & 0xc0) == 0x80;
            cp = (cp << 6) | (s[i + k] & 0x3f);
        }
        ok = ok && cp >= min && cp <= 0x10ffff && !(cp >= 0xd800 && cp <= 0xdfff);
        if (!ok) {
            bad << i + 1;
            ++i;
        } else {
            i += len;
            ++*validMultibyte;
        }
    }
    return bad;
}

QString decodeGb18030(const QByteArray& bytes, QVector<qsizetype>* bad)
{
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UConverter, void (*)(UConverter*)> cv(ucnv_open("GB18030", &err), ucnv_close);
    if (U_FAILURE(err))
        throw QuilletError(QStringLiteral("无法读取 GB18030 编码的文字"));
    ucnv_setToUCallBack(cv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    QString out(bytes.size() + 16, Qt::Uninitialized);
    auto* begin = reinterpret_cast<UChar*>(out.data());
    UChar* target = begin;
    UChar* targetEnd = begin + out.size();
    const char* src = bytes.constData();
    const char* end = src + bytes.size();
    for (;;) {
        err = U_ZERO_ERROR;
        ucnv_toUnicode(cv.get(), &target, targetEnd, &src, end, nullptr, true, &err);
        if (U_SUCCESS(err))
            break;
        if (err != U_ILLEGAL_CHAR_FOUND && err != U_INVALID_CHAR_FOUND && err != U_TRUNCATED_CHAR_FOUND)
            throw QuilletError(QStringLiteral("无法读取 GB18030 编码的文字"));
        bad->append(src - bytes.constData());
        *target++ = 0xfffd;
        ucnv_reset(cv.get());
    }
    out.truncate(target - begin);
    return out;
}

// Physical line (1-based) of each offset, for offsets in increasing order.
QVector<int> linesOf(const QByteArray& bytes, const QVector<qsizetype>& offsets)
{
    QVector<int> lines;
    int line = 1;
    qsizetype at = 0;
    for (qsizetype off : offsets) {
        const qsizetype stop = std::min(off, bytes.size());
        for (; at < stop; ++at)
            if (bytes[at] == '\n')
                ++line;
        // The byte that ended an invalid sequence may itself be the line break.
        lines << (off > 0 && bytes[off - 1] == '\n' ? line - 1 : line);
    }
    return lines;
}

QChar detectDelimiter(const QString& text)
{
    int commas = 0, tabs = 0, semicolons = 0;
    bool quoted = false;
    for (QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted && c == u',')
            ++commas;
        else if (!quoted && c == u'\t')
            ++tabs;
        else if (!quoted && c == u';')
            ++semicolons;
    }
    if (tabs > commas && tabs >= semicolons)
        return u'\t';
    if (semicolons > commas)
        return u';';
    return u',';
}

QString trimmedField(const QString& f)
{
    return f.trimmed();
}

} // namespace

File parse(const QByteArray& bytes, Encoding encoding)
{
    File file;
    qsizetype start = 0;
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    if (bom) {
        start = 3;
        encoding = Encoding::Utf8;
    }
    QVector<qsizetype> bad;
    QString text;
    if (encoding != Encoding::Gb18030) {
        qsizetype valid = 0;
        bad = invalidUtf8(bytes, start, &valid);
        // Chinese text in GB18030 is hardly ever valid UTF-8, while UTF-8 Chinese text often
        // decodes as some GB18030: a few bad sequences in much UTF-8 is a damaged UTF-8 file.
        if (encoding == Encoding::Automatic && bad.size() * 10 > valid) {
            QVector<qsizetype> gbBad;
            QString gb = decodeGb18030(bytes, &gbBad);
            if (gbBad.size() < bad.size()) {
                encoding = Encoding::Gb18030;
                bad = gbBad;
                text = std::move(gb);
            }
        }
        if (encoding != Encoding::Gb18030) {
            encoding = Encoding::Utf8;
            text = QString::fromUtf8(bytes.constData() + start, bytes.size() - start);
        }
    } else {
        text = decodeGb18030(bytes, &bad);
    }
    file.encoding = encoding;
    const QVector<int> badLines = linesOf(bytes, bad);
    int nextBad = 0;

    const QChar delimiter = detectDelimiter(text);
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1;
    while (i < n) {
        Line record;
        record.number = line;
        QString field;
        bool truncated = false;
        auto add = [&](QChar c) {
            if (field.size() < kMaxFieldChars)
                field += c;
            else
                truncated = true;
        };
        auto endField = [&] {
            if (record.fields.size() < kMaxFields)
                record.fields << field;
            else
                truncated = true;
            field.clear();
        };
        bool endOfRecord = false;
        while (i < n && !endOfRecord) {
            if (p[i] == u'"' && field.isEmpty()) {
                // A quoted field: up to the quote that is not doubled.
                const int opened = line;
                ++i;
                bool closed = false;
                while (i < n) {
                    if (p[i] == u'"') {
                        if (i + 1 < n && p[i + 1] == u'"') {
                            add(u'"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (p[i] == u'\n')
                        ++line;
                    else if (p[i] == u'\r' && !(i + 1 < n && p[i + 1] == u'\n'))
                        ++line;
                    add(p[i++]);
                }
                if (!closed) {
                    file.problem = QStringLiteral("第%1行：引号没有闭合，从这一行到文件末尾都无法读取").arg(opened);
                    return file;
                }
                continue; // what follows the closing quote is taken as it stands
            }
            // A run of plain characters up to the next delimiter or line end, taken at once.
            const qsizetype run = i;
            while (i < n && p[i] != delimiter && p[i] != u'\r' && p[i] != u'\n')
                ++i;
            if (i > run) {
                const qsizetype room = kMaxFieldChars - field.size();
                if (i - run > room)
                    truncated = true;
                field.append(p + run, std::min(i - run, room));
            }
            if (i >= n)
                break;
            if (p[i] == delimiter) {
                endField();
                ++i;
            } else {
                endField();
                i += (p[i] == u'\r' && i + 1 < n && p[i + 1] == u'\n') ? 2 : 1;
                ++line;
                endOfRecord = true;
            }
        }
        if (!endOfRecord)
            endField();
        const int lastLine = endOfRecord ? line - 1 : line;
        while (nextBad < badLines.size() && badLines[nextBad] < record.number)
            ++nextBad;
        if (nextBad < badLines.size() && badLines[nextBad] <= lastLine)
            record.problem = QStringLiteral("文字编码无效（不是 UTF-8，也不是 GB18030）");
        else if (truncated)
            record.problem = QStringLiteral("一个字段超过%1个字符或字段超过%2个").arg(kMaxFieldChars).arg(kMaxFields);
        // Lines with nothing in them are no records (spreadsheets end files with ",,,,,").
        const bool blank = std::all_of(record.fields.cbegin(), record.fields.cend(), [](const QString& f) {
            return std::all_of(f.cbegin(), f.cend(), [](QChar c) { return c.isSpace(); });
        });
        if (!blank || !record.problem.isEmpty())
            file.lines << std::move(record);
    }
    return file;
}

File readFile(const QString& path, Encoding encoding)
{
    QFile f(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!f.open(QIODevice::ReadOnly))
        throw QuilletError(QStringLiteral("无法打开文件“%1”：%2").arg(shown, f.errorString()));
    if (f.size() > kMaxFileBytes)
        throw QuilletError(QStringLiteral("文件“%1”超过 %2 MB，无法导入。").arg(shown).arg(kMaxFileBytes >> 20));
    const QByteArray bytes = f.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes)
        throw QuilletError(QStringLiteral("文件“%1”超过 %2 MB，无法导入。").arg(shown).arg(kMaxFileBytes >> 20));
    if (f.error() != QFile::NoError)
        throw QuilletError(QStringLiteral("无法读取文件“%1”：%2").arg(shown, f.errorString()));
    return parse(bytes, encoding);
}

QString fieldTitle(Field field)
{
    switch (field) {
    case Field::Ignore:
        return QStringLiteral("（不导入）");
    case Field::Date:
        return QStringLiteral("日期");
    case Field::Category:
        return QStringLiteral("类别");
    case Field::Summary:
        return QStringLiteral("摘要");
    case Field::Counterparty:
        return QStringLiteral("单位名称");
    case Field::Total:
        return QStringLiteral("总额");
    case Field::Settled:
        return QStringLiteral("已收/已付金额");
    case Field::Outstanding:
        return QStringLiteral("应收/应付账款");
    case Field::IncomeTotal:
        return QStringLiteral("收入总额");
    case Field::Received:
        return QStringLiteral("已收金额");
    case Field::Receivable:
        return QStringLiteral("应收账款");
    case Field::ExpenseTotal:
        return QStringLiteral("支出总额");
    case Field::Paid:
        return QStringLiteral("已付金额");
    case Field::Payable:
        return QStringLiteral("应付账款");
    case Field::Number:
        return QStringLiteral("编号（定先后）");
    }
    return {};
}

QVector<Field> allFields()
{
    QVector<Field> all;
    for (int f = int(Field::Ignore); f <= int(Field::Number); ++f)
        all << Field(f);
    return all;
}

QVector<Field> guessMapping(const QStringList& header)
{
    static const QHash<QString, Field> words = {
        {QStringLiteral("编号"), Field::Number},
        {QStringLiteral("日期"), Field::Date},
        {QStringLiteral("登记日期"), Field::Date},
        {QStringLiteral("类别"), Field::Category},
        {QStringLiteral("类型"), Field::Category},
        {QStringLiteral("收支"), Field::Category},
        {QStringLiteral("摘要"), Field::Summary},
        {QStringLiteral("项目摘要"), Field::Summary},
        {QStringLiteral("单位名称"), Field::Counterparty},
        {QStringLiteral("单位"), Field::Counterparty},
        {QStringLiteral("对方"), Field::Counterparty},
        {QStringLiteral("总额"), Field::Total},
        {QStringLiteral("金额"), Field::Total},
        {QStringLiteral("收入总额"), Field::IncomeTotal},
        {QStringLiteral("已收金额"), Field::Received},
        {QStringLiteral("应收账款"), Field::Receivable},
        {QStringLiteral("支出总额"), Field::ExpenseTotal},
        {QStringLiteral("已付金额"), Field::Paid},
        {QStringLiteral("应付账款"), Field::Payable},
    };
    QVector<Field> mapping;
    QSet<Field> taken;
    for (const QString& title : header) {
        QString t = csv::unguardText(title).trimmed();
        t.remove(u':').remove(u'：').remove(u' ').remove(u'∧').remove(u'∨');
        Field f = words.value(t, Field::Ignore);
        if (taken.contains(f))
            f = Field::Ignore;
        if (f != Field::Ignore)
            taken.insert(f);
        mapping << f;
    }
    return mapping;
}

namespace {

// yyyy-mm-dd from the ways spreadsheets write a date: 2013-07-26, 2013/7/26, 2013.7.26,
// 2013年7月26日, 20130726, with or without a time after it.
QString normalDate(const QString& text, bool* ok)
{
    // The stored form itself, as every export writes it: no pattern to match.
    if (text.size() == 10 && text[4] == u'-' && text[7] == u'-') {
        int v[3] = {0, 0, 0};
        bool digits = true;
        for (int i = 0, part = 0; i < 10 && digits; ++i) {
            if (i == 4 || i == 7) {
                ++part;
                continue;
            }
            const char16_t c = text[i].unicode();
            digits = c >= u'0' && c <= u'9';
            v[part] = v[part] * 10 + (c - u'0');
        }
        if (digits) {
            *ok = v[0] >= 1900 && QDate::isValid(v[0], v[1], v[2]);
            return *ok ? text : QString();
        }
    }
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4})(?:[-/.年](\\d{1,2})[-/.月](\\d{1,2})日?|(\\d{2})(\\d{2}))(?:[ T]\\d{1,2}:\\d{2}(?::\\d{2})?)?$"));
    const auto m = re.match(text);
    *ok = false;
    if (!m.hasMatch())
        return {};
    const int y = m.captured(1).toInt();
    const int mo = (m.capturedLength(2) ? m.captured(2) : m.captured(4)).toInt();
    const int d = (m.capturedLength(3) ? m.captured(3) : m.captured(5)).toInt();
    const QDate date(y, mo, d);
    if (!date.isValid() || y < 1900)
        return {};
    *ok = true;
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// -?(\d+(\.\d*)?|\.\d+)
bool isPlainDecimal(QStringView t)
{
    qsizetype i = t.startsWith(u'-') ? 1 : 0;
    int digits = 0, dots = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.') {
            if (++dots > 1)
                return false;
        } else if (c >= u'0' && c <= u'9') {
            ++digits;
        } else {
            return false;
        }
    }
    return digits > 0;
}

// The amount as it will be stored: the text as written, without blanks, currency sign or
// thousands separators. Empty when it is no exact decimal.
QString normalAmount(QString text)
{
    text.remove(u' ');
    if (text.startsWith(u'¥') || text.startsWith(u'￥'))
        text.remove(0, 1);
    if (text.startsWith(u'+'))
        text.remove(0, 1);
    static const QRegularExpression grouped(QStringLiteral("^-?\\d{1,3}(,\\d{3})+(\\.\\d+)?$"));
    if (text.contains(u',') && grouped.match(text).hasMatch())
        text.remove(u',');
    if (text.size() > 25 || !isPlainDecimal(text) || !Money::parse(text))
        return {};
    return text;
}

QString keyAmount(const QString& text)
{
    const std::optional<Money> m = Money::parse(text);
    return m ? m->toString() : text;
}

} // namespace

QString recordKey(const Record& r)
{
    return QStringList{r.category,
                       r.date,
                       r.summary,
                       r.counterparty,
                       keyAmount(r.total),
                       keyAmount(r.settled),
                       keyAmount(r.outstanding)}
        .join(QChar(0x1f));
}

QSet<QString> existingRecordKeys(TDataModule2& store, const QString& bookId)
{
    QSet<QString> keys;
    sqlite::Statement st(sqlite::handleOf(QSqlDatabase::database(TDataModule2::conn_qx_m, false)),
                         QStringLiteral("select b1, b2, b3, b4, b5, b6, b7, b8, b9, b10 from qx_ab where b14 = ?"));
    st.bind(1, bookId);
    (void)store;
    while (st.step()) {
        Record r{st.text(0), st.text(1), st.text(2), st.text(3), {}, {}, {}};
        const int base = r.category == kExpense ? 7 : 4;
        r.total = st.text(base);
        r.settled = st.text(base + 1);
        r.outstanding = st.text(base + 2);
        keys.insert(recordKey(r));
    }
    return keys;
}

Checked check(const File& file, const Mapping& mapping, const QSet<QString>& existing)
{
    Checked out;
    out.fileProblem = file.problem;
    QSet<QString> unknownWords;
    const QVector<Field>& cols = mapping.columns;
    auto columnOf = [&](Field f) { return int(cols.indexOf(f)); };
    const int cDate = columnOf(Field::Date), cCat = columnOf(Field::Category), cSum = columnOf(Field::Summary),
              cCp = columnOf(Field::Counterparty);
    const int generic[3] = {columnOf(Field::Total), columnOf(Field::Settled), columnOf(Field::Outstanding)};
    const int income[3] = {columnOf(Field::IncomeTotal), columnOf(Field::Received), columnOf(Field::Receivable)};
    const int expense[3] = {columnOf(Field::ExpenseTotal), columnOf(Field::Paid), columnOf(Field::Payable)};
    static const QStringList totalCaptions = {QStringLiteral("收入总计"), QStringLiteral("已收总计"),
                                              QStringLiteral("应收总计"), QStringLiteral("支出总计"),
                                              QStringLiteral("已付总计"), QStringLiteral("应付总计")};

    out.lines.reserve(file.lines.size());
    for (int li = mapping.firstLineIsHeader ? 1 : 0; li < file.lines.size(); ++li) {
        const Line& line = file.lines[li];
        CheckedLine c;
        c.line = line.number;
        auto at = [&](int column) { return column < 0 ? QString() : trimmedField(line.fields.value(column)); };
        const QString first = line.fields.value(0).trimmed().remove(u':').remove(u'：');
        if (totalCaptions.contains(first)) {
            c.totals = true;
            out.lines << c;
            continue;
        }
        if (!line.problem.isEmpty()) {
            c.errors << line.problem;
            ++out.errors;
            out.lines << c;
            continue;
        }
        Record& r = c.record;
        auto amountsFilled = [&](const int(&cols3)[3]) {
            for (int col : cols3)
                if (!at(col).isEmpty())
                    return true;
            return false;
        };
        // Category.
        if (cCat >= 0) {
            const QString word = at(cCat);
            if (word == kIncome || word == kExpense)
                r.category = word;
            else if (mapping.categoryWords.contains(word))
                r.category = mapping.categoryWords.value(word);
            else {
                unknownWords.insert(word);
                c.errors << (word.isEmpty() ? QStringLiteral("缺少类别")
                                            : QStringLiteral("类别“%1”不是收入或支出").arg(word));
            }
        } else if (!mapping.fixedCategory.isEmpty()) {
            r.category = mapping.fixedCategory;
        } else {
            const bool in = amountsFilled(income), ex = amountsFilled(expense);
            if (in != ex)
                r.category = in ? kIncome : kExpense;
            else
                c.errors << QStringLiteral("无法判断是收入还是支出");
        }
        // Date.
        const QString dateText = at(cDate);
        bool dateOk = false;
        r.date = normalDate(dateText, &dateOk);
        if (cDate < 0 || dateText.isEmpty())
            c.errors << QStringLiteral("缺少日期");
        else if (!dateOk)
            c.errors << QStringLiteral("日期“%1”不是有效的日期").arg(dateText);
        // Texts, exactly as written (an export's formula guard taken off again).
        auto text = [&](int column, const QString& name, QString* into) {
            *into = csv::unguardText(column < 0 ? QString() : line.fields.value(column));
            if (into->trimmed().isEmpty())
                c.errors << QStringLiteral("缺少%1").arg(name);
            else if (into->size() > 160)
                c.errors << QStringLiteral("%1超过160个字").arg(name);
        };
        text(cSum, QStringLiteral("摘要"), &r.summary);
        text(cCp, QStringLiteral("单位名称"), &r.counterparty);
        // Amounts: the generic columns, else those of the record's category.
        if (!r.category.isEmpty()) {
            const bool isIncome = r.category == kIncome;
            const int(&own)[3] = isIncome ? income : expense;
            const int(&other)[3] = isIncome ? expense : income;
            const QString names[3] = {isIncome ? QStringLiteral("收入总额") : QStringLiteral("支出总额"),
                                      isIncome ? QStringLiteral("已收金额") : QStringLiteral("已付金额"),
                                      isIncome ? QStringLiteral("应收账款") : QStringLiteral("应付账款")};
            if (generic[0] < 0 && amountsFilled(other))
                c.errors << (isIncome ? QStringLiteral("收入记录不能有支出金额")
                                      : QStringLiteral("支出记录不能有收入金额"));
            QString* into[3] = {&r.total, &r.settled, &r.outstanding};
            bool amountsOk = true;
            for (int k = 0; k < 3; ++k) {
                const int col = generic[k] >= 0 ? generic[k] : own[k];
                const QString raw = at(col);
                if (raw.isEmpty())
                    continue;
                *into[k] = normalAmount(raw);
                if (into[k]->isEmpty()) {
                    c.errors << QStringLiteral("%1“%2”不是金额").arg(names[k], raw);
                    amountsOk = false;
                }
            }
            if (r.total.isEmpty() && amountsOk) {
                c.errors << QStringLiteral("缺少%1").arg(names[0]);
                amountsOk = false;
            }
            // What the entry dialogs do: an unsaid settled part is the whole total, the
            // outstanding part is what is left.
            if (amountsOk) {
                if (r.settled.isEmpty())
                    r.settled = r.total;
                if (r.outstanding.isEmpty())
                    r.outstanding = (*Money::parse(r.total) - *Money::parse(r.settled)).toFixed(2);
            }
        }
        if (const int cNum = columnOf(Field::Number); cNum >= 0) {
            bool ok = false;
            c.order = at(cNum).toLongLong(&ok);
            if (!ok)
                c.order = 0;
        }
        if (c.errors.isEmpty()) {
            ++out.importable;
            if (!existing.isEmpty() && existing.contains(recordKey(r))) {
                c.duplicate = true;
                ++out.duplicates;
            }
        } else {
            ++out.errors;
        }
        out.lines << std::move(c);
    }
    out.categoryWordsUnknown = QStringList(unknownWords.begin(), unknownWords.end());
    out.categoryWordsUnknown.removeAll(QString());
    std::sort(out.categoryWordsUnknown.begin(), out.categoryWordsUnknown.end());
    return out;
}

QVector<Record> toImport(const Checked& checked, bool skipDuplicates)
{
    QVector<const CheckedLine*> lines;
    for (const CheckedLine& l : checked.lines)
        if (l.errors.isEmpty() && !l.totals && !(skipDuplicates && l.duplicate))
            lines << &l;
    // Record numbers of an export give the order in which the records were made.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const CheckedLine* a, const CheckedLine* b) { return a->order < b->order; });
    QVector<Record> records;
    records.reserve(lines.size());
    for (const CheckedLine* l : lines)
        records << l->record;
    return records;
}

QString describe(const CheckedLine& line)
{
    return QStringLiteral("第%1行：%2").arg(line.line).arg(line.errors.join(QStringLiteral("；")));
}

namespace {

// UTF-16 to UTF-8 into a buffer that is used again for the next text: no allocation per field.
void toUtf8(const QString& text, std::string* out)
{
    const auto* s = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    // Written through a pointer into room for the longest form (three bytes a unit), then cut
    // to size: a push_back per byte cost more than the insert it feeds.
    out->resize(size_t(n) * 3);
    char* o = out->data();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = s[i];
        if (c < 0x80) {
            *o++ = char(c);
            continue;
        }
        if (c >= 0xd800 && c <= 0xdbff && i + 1 < n && s[i + 1] >= 0xdc00 && s[i + 1] <= 0xdfff)
            c = 0x10000 + ((c - 0xd800) << 10) + (s[++i] - 0xdc00); // two units, four bytes
        else if (c >= 0xd800 && c <= 0xdfff)
            c = 0xfffd; // a lone surrogate
        if (c < 0x800) {
            *o++ = char(0xc0 | (c >> 6));
        } else if (c < 0x10000) {
            *o++ = char(0xe0 | (c >> 12));
            *o++ = char(0x80 | ((c >> 6) & 0x3f));
        } else {
            *o++ = char(0xf0 | (c >> 18));
            *o++ = char(0x80 | ((c >> 12) & 0x3f));
            *o++ = char(0x80 | ((c >> 6) & 0x3f));
        }
        *o++ = char(0x80 | (c & 0x3f));
    }
    out->resize(size_t(o - out->data()));
}

} // namespace

bool importRecords(TDataModule2& store, const QString& bookId, const QVector<Record>& records,
                   const std::function<bool(int)>& progress)
{
    sqlite3* db = sqlite::handleOf(QSqlDatabase::database(TDataModule2::conn_qx_m, false));
    {
        WriteTransaction write(db);
        sqlite::Statement income(
            db, QStringLiteral("insert into qx_ab (b1,b2,b3,b4,b5,b6,b7,b14)values (?,?,?,?,?,?,?,?)"));
        sqlite::Statement expense(
            db, QStringLiteral("insert into qx_ab (b1,b2,b3,b4,b8,b9,b10,b14)values (?,?,?,?,?,?,?,?)"));
        auto run = [db](sqlite3_stmt* st) {
            const int rc = sqlite3_step(st);
            sqlite3_reset(st);
            if (rc != SQLITE_DONE)
                throw DbError(QString::fromUtf8(sqlite3_errmsg(db)), rc);
        };
        // The pick lists get the texts the way a save appends them, newest last, in the same
        // transaction; a text the list already holds is not appended again, so a large import
        // leaves lists a person can still pick from. The import's own texts are few beside the
        // lists (a list grows by one item a save), so the lists are matched against them once,
        // after the rows, without a copy of every item.
        struct Texts {
            std::deque<std::string> inOrder; // each text once, as first met; the views stay valid
            std::unordered_set<std::string_view> seen;
        } texts[2];
        const QByteArray book = bookId.toUtf8();
        std::string utf8[7];
        for (int i = 0; i < records.size(); ++i) {
            const Record& r = records[i];
            sqlite3_stmt* st = (r.category == kExpense ? expense : income).raw();
            const QString* fields[7] = {&r.category, &r.date,    &r.summary,    &r.counterparty,
                                        &r.total,    &r.settled, &r.outstanding};
            for (int k = 0; k < 7; ++k) {
                toUtf8(*fields[k], &utf8[k]);
                sqlite3_bind_text(st, k + 1, utf8[k].data(), int(utf8[k].size()), SQLITE_STATIC);
            }
            sqlite3_bind_text(st, 8, book.constData(), int(book.size()), SQLITE_STATIC);
            run(st);
            for (int t = 0; t < 2; ++t) {
                Texts& list = texts[t];
                if (!list.seen.contains(utf8[2 + t])) {
                    list.inOrder.push_back(utf8[2 + t]);
                    list.seen.insert(list.inOrder.back());
                }
            }
            if ((i & 1023) == 1023 && progress && !progress(i + 1))
                return false; // the transaction rolls back
        }
        for (int t = 0; t < 2; ++t) {
            const QString table = TDataModule2::pickSchema + QLatin1Char('.') + QLatin1String(t ? "a2" : "a1");
            Texts& list = texts[t];
            std::unordered_set<std::string_view> held;
            sqlite::Statement read(db, QStringLiteral("select z1 from %1").arg(table));
            while (held.size() < list.seen.size() && read.step()) {
                const auto* z = reinterpret_cast<const char*>(sqlite3_column_text(read.raw(), 0));
                const auto it =
                    list.seen.find(std::string_view(z ? z : "", size_t(sqlite3_column_bytes(read.raw(), 0))));
                if (it != list.seen.end())
                    held.insert(*it);
            }
            sqlite::Statement add(db, QStringLiteral("insert into %1 (z1)values (?)").arg(table));
            for (const std::string& text : list.inOrder) {
                if (held.contains(text))
                    continue;
                sqlite3_bind_text(add.raw(), 1, text.data(), int(text.size()), SQLITE_STATIC);
                run(add.raw());
            }
        }
        if (progress && !progress(int(records.size())))
            return false;
        write.commit();
    }
    store.recordWritten();
    return true;
}

} // namespace csvimport
