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

// A statement's lines: what is imported is a settled record with its trade, and checked again
// against the book that holds those trades nothing is imported twice.
void checkStatement(const csvimport::File& file, const csvimport::Mapping& mapping)
{
    const csvimport::Checked checked = csvimport::check(file, mapping, {}, {});
    csvimport::RecordKeys trades;
    const QVector<const csvimport::CheckedLine*> lines = csvimport::toImport(checked, true);
    check(int(lines.size()) == checked.importable);
    for (const csvimport::CheckedLine* l : lines) {
        const csvimport::Record r = checked.record(*l);
        check(r.category == "收入" || r.category == "支出");
        check(QDate::fromString(QString::fromStdString(r.date), QStringLiteral("yyyy-MM-dd")).isValid());
        const std::optional<Money> total = Money::parse(std::string_view(r.total));
        check(total && !total->isNegative() && !total->isZero());
        check(r.settled == r.total && r.outstanding == "0.00");
        check(!QString::fromStdString(r.summary).trimmed().isEmpty());
        check(!QString::fromStdString(r.counterparty).trimmed().isEmpty());
        check(QString::fromStdString(r.summary).size() <= 160 && QString::fromStdString(r.counterparty).size() <= 160);
        check(!r.tradeKey.empty() && trades.insert(r.tradeKey).second);
    }
    const csvimport::Checked again = csvimport::check(file, mapping, {}, trades);
    check(again.importable == 0 && again.duplicates == checked.importable);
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

    // As a statement: the one its titles say, and each way of telling income from expense on
    // columns fixed here, so that the rules are tried on any line.
    csvimport::Mapping statement;
    statement.statement = csvimport::recogniseStatement(file);
    statement.summaryRules = {{QStringLiteral("a"), QStringLiteral("规则")}, {QStringLiteral(" "), QString()}};
    if (statement.statement.isStatement())
        checkStatement(file, statement);
    csvimport::Statement& s = statement.statement;
    s = csvimport::Statement{};
    s.kind = csvimport::StatementKind::Alipay;
    s.dates = {0, 9};
    s.direction = 1;
    s.amount = 2;
    s.counterparty = 3;
    s.summary = 4;
    s.tradeType = 5;
    s.status = 6;
    s.tradeNumber = 7;
    s.currency = 8;
    checkStatement(file, statement);
    s.direction = -1;
    s.debitCredit = 1;
    s.kind = csvimport::StatementKind::Bank;
    s.tradeNumber = -1;
    s.time = 7;
    s.balance = 10;
    checkStatement(file, statement);
    s.debitCredit = -1;
    s.incomeAmount = 1;
    s.expenseAmount = 2;
    checkStatement(file, statement);
    s.incomeAmount = s.expenseAmount = -1;
    checkStatement(file, statement);
    return 0;
}
