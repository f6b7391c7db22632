// Files brought in to import: reading never runs past the text, and a line the check lets through
// is a real record (a known category, a real date, exact amounts, its texts present), whatever the
// file holds.
#include "quillet/core/csvimport.h"
#include "quillet/core/money.h"

#include <QDate>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

using csvimport::Field;

void checkRecords(const csvimport::File& file, const csvimport::Mapping& mapping)
{
    const csvimport::Checked checked = csvimport::check(file, mapping, {});
    check(checked.lines.size() <= file.lines.size());
    csvimport::RecordKeys keys;
    int importable = 0;
    for (const csvimport::CheckedLine& l : checked.lines) {
        if (!l.errors.isEmpty() || l.totals)
            continue;
        ++importable;
        const csvimport::Record r = checked.record(l);
        check(r.category == "收入" || r.category == "支出");
        check(QDate::fromString(QString::fromStdString(r.date), QStringLiteral("yyyy-MM-dd")).isValid());
        for (const std::string* amount : {&r.total, &r.settled, &r.outstanding})
            check(Money::parse(std::string_view(*amount)).has_value());
        check(!QString::fromStdString(r.summary).trimmed().isEmpty());
        check(!QString::fromStdString(r.counterparty).trimmed().isEmpty());
        std::string_view texts[7];
        for (int k = 0; k < 7; ++k)
            texts[k] = checked.text(l, k);
        keys.insert(csvimport::recordKey(texts));
    }
    check(importable == checked.importable);
    // Checked against a book holding those very records, every one of them is a duplicate.
    const csvimport::Checked again = csvimport::check(file, mapping, keys);
    check(again.duplicates == again.importable && again.importable == importable);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte is the encoding: a choice of the dialog, or one a byte-order mark names.
    const auto encoding = csvimport::Encoding(data[0] % (int(csvimport::Encoding::Utf32Be) + 1));
    const csvimport::File file =
        csvimport::parse(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)), encoding);
    int previous = 0;
    for (const csvimport::Line& line : file.lines) {
        check(line.number > previous);
        previous = line.number;
        check(line.count >= 0 && line.count <= csvimport::kMaxFields);
        check(line.first >= 0 && size_t(line.first) + size_t(line.count) <= file.spans.size());
        for (int c = 0; c < line.count; ++c) {
            const csvimport::Span& s = file.spans[size_t(line.first + c)];
            check(quint64(s.offset) + s.size <= quint64(file.text.size()));
        }
    }
    csvimport::Mapping guessed;
    guessed.columns = csvimport::guessMapping(file.fields(0));
    checkRecords(file, guessed);
    // Every kind of column somewhere, with the amounts of both categories, and no header.
    csvimport::Mapping fixed;
    fixed.columns = {Field::Date,        Field::Category, Field::Summary, Field::Counterparty,
                     Field::IncomeTotal, Field::Received, Field::Number,  Field::ExpenseTotal,
                     Field::Paid,        Field::Payable,  Field::Total,   Field::Outstanding};
    fixed.firstLineIsHeader = false;
    fixed.categoryWords.insert(QStringLiteral("进账"), QStringLiteral("收入"));
    checkRecords(file, fixed);
    fixed.columns.removeFirst(); // no date column: every line lacks its date
    fixed.columns.removeOne(Field::Category);
    checkRecords(file, fixed);
    return 0;
}
