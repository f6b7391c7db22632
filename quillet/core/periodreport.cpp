/*
 * Builds the period report from two SQLite files. compute reads every 收入 and 支出 record of the main
 * file, optionally limited to one book. It places each record's total by the record's own date,
 * and its settled money by the dates of the 收款 and 付款 detail lines, which readSettlements gathers
 * first by record number. Totals go into month buckets for one year or year buckets otherwise, and
 * the sums per counterparty and summary are ranked afterwards. years lists the years that have
 * records, plus the years in which only detail lines of in-scope records fall.
 */
#include "quillet/core/periodreport.h"

#include "quillet/core/sqlite.h"

#include <sqlite3.h>

#include <QMap>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

namespace periodreport {

namespace {

// A NULL column gives nullopt, so callers can tell it apart from empty text. The view points into
// SQLite's own buffer and lasts only until the statement steps again.
std::optional<std::string_view> column(sqlite3_stmt* st, int i)
{
    if (sqlite3_column_type(st, i) == SQLITE_NULL)
        return std::nullopt;
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return std::string_view(data ? data : "", size_t(sqlite3_column_bytes(st, i)));
}

QString utf8(std::string_view t)
{
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

// Returns the value of an all-digit text and -1 at any other character; "2024" gives 2024, "20a4"
// gives -1, and an empty text gives 0.
int digits(std::string_view t)
{
    int n = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Year and month of a date text yyyy-MM-dd; nothing when it is not a real date.
std::optional<std::pair<int, int>> yearMonth(std::string_view date)
{
    // The shape test alone would let "2023-02-29" through; QDate rejects it, while "2024-02-29"
    // gives {2024, 2}.
    if (date.size() != 10 || date[4] != '-' || date[7] != '-')
        return std::nullopt;
    const int y = digits(date.substr(0, 4)), m = digits(date.substr(5, 2)), d = digits(date.substr(8, 2));
    if (y < 0 || m < 0 || d < 0 || !QDate(y, m, d).isValid())
        return std::nullopt;
    return std::pair{y, m};
}

// With equal_to<>, this transparent hash lets find take a string_view, so a lookup builds no
// std::string per row.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using RankMap = std::unordered_map<std::string, Ranked, TextHash, std::equal_to<>>;

// A NULL name shares the empty key with an empty name. The amount goes to the income or expense
// side of that name.
void rank(RankMap& map, std::optional<std::string_view> name, bool income, const Money& amount)
{
    const std::string_view key = name.value_or(std::string_view());
    auto it = map.find(key);
    if (it == map.end())
        it = map.emplace(std::string(key), Ranked{utf8(key), Money(), Money()}).first;
    (income ? it->second.income : it->second.expense) += amount;
}

// Only the first n places are sorted: by income plus expense descending, with equal amounts
// ordered by name. For example, 25 names give the largest 10.
QVector<Ranked> top(const RankMap& map)
{
    QVector<Ranked> all;
    all.reserve(qsizetype(map.size()));
    for (const auto& [key, r] : map)
        all.append(r);
    const auto larger = [](const Ranked& a, const Ranked& b) {
        const int c = a.amount().compare(b.amount());
        return c != 0 ? c > 0 : a.name < b.name;
    };
    const qsizetype n = std::min<qsizetype>(kTopCount, all.size());
    std::partial_sort(all.begin(), all.begin() + n, all.end(), larger);
    all.resize(n);
    return all;
}

// With a book filter, its parameter is number 1, so callers bind the book first and any further
// parameter after it.
QString scopeStatement(const receivables::Scope& scope, const QString& columns)
{
    return QStringLiteral("select %1 from qx_ab where b1 in ('收入', '支出')%2")
        .arg(columns, scope.allBooks ? QString() : QStringLiteral(" and b14 = ?"));
}

} // namespace

namespace {

// One 收款 or 付款 detail line: money that came in or went out on its own date.
struct Settlement {
    // Date and amount stay as stored text; compute checks them so that a bad line is reported
    // against its record.
    std::string date;
    std::string amount;
};
using Settlements = std::unordered_map<std::string, std::vector<Settlement>, TextHash, std::equal_to<>>;

// The settle detail lines of income records (收款) and of expense records (付款), by record number.
void readSettlements(sqlite3* details, Settlements& received, Settlements& paid)
{
    // Column 0 is the record number, 1 the direction, 2 the date and 3 the amount.
    sqlite::Statement st(details, QStringLiteral("select ua6, ua1, ua2, ua5 from qx_ua where ua1 in (?, ?)"));
    st.bind(1, receivables::directionText(receivables::Direction::Receive));
    st.bind(2, receivables::directionText(receivables::Direction::Pay));
    // The direction is compared as UTF-8 bytes. Only the two bound directions pass the where
    // clause, so anything not equal to the receive text is pay.
    const QByteArray receive = receivables::directionText(receivables::Direction::Receive).toUtf8();
    while (st.step()) {
        sqlite3_stmt* raw = st.raw();
        const std::string_view bid = column(raw, 0).value_or(std::string_view());
        Settlements& into =
            column(raw, 1) == std::string_view(receive.constData(), size_t(receive.size())) ? received : paid;
        // A NULL record number, date or amount becomes empty text. An empty date or amount later
        // fails to parse and names the record.
        into[std::string(bid)].push_back({std::string(column(raw, 2).value_or(std::string_view())),
                                          std::string(column(raw, 3).value_or(std::string_view()))});
    }
}

} // namespace

Report compute(sqlite3* main, sqlite3* details, const receivables::Scope& scope, std::optional<int> year)
{
    Settlements received, paid;
    // Without a details file there are no settle lines, and all of a record's settled amount goes
    // to its own date.
    if (details)
        readSettlements(details, received, paid);
    sqlite::Statement st(main, scopeStatement(scope, QStringLiteral("bid, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10")));
    if (!scope.allBooks)
        st.bind(1, scope.bookId);
    Report report;
    report.year = year;
    std::map<int, Figures> periods;
    // For one year all twelve months exist even when empty; by year, only the years that get an
    // entry appear.
    if (year)
        for (int m = 1; m <= 12; ++m)
            periods[m];
    RankMap counterparties, summaries;
    QVector<receivables::AmountProblem> problems;
    // Settled money goes to the period of the day it came in or went out.
    const auto settle = [&](const std::pair<int, int>& when, bool income, const Money& amount) {
        // Money settled in a year other than the reported one is left out.
        if (year && when.first != *year)
            return;
        Figures& f = periods[year ? when.second : when.first];
        (income ? f.received : f.paid) += amount;
        (income ? report.total.received : report.total.paid) += amount;
    };
    try {
        while (st.step()) {
            sqlite3_stmt* raw = st.raw();
            // Given the where clause, anything not 收入 is 支出.
            const bool income = column(raw, 1) == std::string_view("收入");
            // Income amounts start at b5 and expense amounts at b8, three columns each.
            const int first = income ? 5 : 8;
            const std::optional<std::string_view> date = column(raw, 2);
            const auto ym = yearMonth(date.value_or(std::string_view()));
            const Settlements& settlements = income ? received : paid;
            const auto lines = settlements.find(column(raw, 0).value_or(std::string_view()));
            const bool settledLater = lines != settlements.end();
            // A record of another year still counts here when money of it came in this year.
            if (ym && year && ym->first != *year && !settledLater)
                continue;
            QString what;
            const auto a = receivables::resolveAmounts(
                {column(raw, first), column(raw, first + 1), column(raw, first + 2)}, income, &what);
            // An invalid date replaces whatever amount message resolveAmounts gave.
            if (!ym)
                what = QStringLiteral("日期“%1”无效").arg(date ? utf8(*date) : QString());
            // The record is skipped but the scan goes on, so every unreadable record is collected.
            if (!ym || !a) {
                problems.append({st.text(0), st.text(4), what});
                continue;
            }
            // Each settle line on its own date; what was settled when the record was entered
            // (the rest of its settled amount) on the record's date.
            struct Dated {
                std::pair<int, int> when;
                Money amount;
            };
            std::vector<Dated> later;
            Money laterSum;
            bool readable = true;
            if (settledLater) {
                const QString verb =
                    receivables::directionText(income ? receivables::Direction::Receive : receivables::Direction::Pay);
                for (const Settlement& line : lines->second) {
                    const auto when = yearMonth(line.date);
                    const std::optional<Money> amount = Money::parse(std::string_view(line.amount));
                    // The first unreadable line names the record, and the whole record is left out
                    // rather than counted in part.
                    if (!when || !amount) {
                        problems.append(
                            {st.text(0), st.text(4),
                             !when ? QStringLiteral("%1明细的日期“%2”无效").arg(verb, utf8(line.date))
                                   : QStringLiteral("%1明细的金额“%2”不是数字").arg(verb, utf8(line.amount))});
                        readable = false;
                        break;
                    }
                    later.push_back({*when, *amount});
                    laterSum += *amount;
                }
            }
            if (!readable)
                continue;
            // A record of another year reaches this point only for its settle lines, so it adds
            // nothing to totals or rankings.
            if (!year || ym->first == *year) {
                Figures& f = periods[year ? ym->second : ym->first];
                (income ? f.income : f.expense) += a->total;
                (income ? report.total.income : report.total.expense) += a->total;
                rank(counterparties, column(raw, 4), income, a->total);
                rank(summaries, column(raw, 3), income, a->total);
            }
            // For example, settled 100 with lines of 30 and 50 puts 20 on the record's date and 30
            // and 50 on the line dates. When settled equals the lines' sum, the record's date gets
            // zero.
            if (later.empty() || !(a->settled < laterSum)) {
                settle(*ym, income, later.empty() ? a->settled : a->settled - laterSum);
                for (const Dated& d : later)
                    settle(d.when, income, d.amount);
            } else {
                // The lines say more than the record holds (it was changed since): the record's
                // settled amount counts, taken from its earliest lines.
                std::stable_sort(later.begin(), later.end(),
                                 [](const Dated& x, const Dated& y) { return x.when < y.when; });
                // For example, settled 60 with lines of January 40 and March 50 gives 40 in
                // January and 20 in March, because the lines are sorted by date.
                Money left = a->settled;
                // A negative settled amount goes entirely to the record's date, and the loop below
                // stops at once.
                if (left.isNegative())
                    settle(*ym, income, left);
                for (const Dated& d : later) {
                    if (left.isNegative() || left.isZero())
                        break;
                    const Money part = d.amount < left ? d.amount : left;
                    settle(d.when, income, part);
                    left = left - part;
                }
            }
        }
        // The throw comes after the full scan, so every problem is named at once and no partial
        // report is returned.
        if (!problems.isEmpty())
            throw receivables::UnreadableAmounts(problems);
        // std::map yields the months or years in ascending order.
        for (const auto& [number, figures] : periods)
            report.periods.append({number, figures});
        report.topCounterparties = top(counterparties);
        report.topSummaries = top(summaries);
    } catch (const Money::Overflow&) {
        throw QuilletError(QStringLiteral("金额合计超出可以计算的范围"));
    }
    return report;
}

QVector<int> years(sqlite3* main, sqlite3* details, const receivables::Scope& scope)
{
    // The year is the first four characters of the date text; a prefix that toInt cannot read is
    // skipped.
    sqlite::Statement st(main, scopeStatement(scope, QStringLiteral("distinct substr(b2, 1, 4)")) +
                                   QStringLiteral(" order by 1"));
    if (!scope.allBooks)
        st.bind(1, scope.bookId);
    QVector<int> result;
    while (st.step()) {
        bool ok = false;
        const int y = st.text(0).toInt(&ok);
        if (ok && y > 0)
            result.append(y);
    }
    if (!details)
        return result;
    // A year in which only money of older records came in or went out has something to show too.
    sqlite::Statement lineYears(details, QStringLiteral("select distinct substr(ua2, 1, 4) from qx_ua where ua1 in "
                                                        "(?, ?) order by 1"));
    lineYears.bind(1, receivables::directionText(receivables::Direction::Receive));
    lineYears.bind(2, receivables::directionText(receivables::Direction::Pay));
    QVector<int> more;
    while (lineYears.step()) {
        bool ok = false;
        const int y = lineYears.text(0).toInt(&ok);
        // Only years with detail lines and no record of their own need the scope check below.
        if (ok && y > 0 && !result.contains(y))
            more.append(y);
    }
    for (const int y : more) {
        sqlite::Statement lines(details, QStringLiteral("select distinct ua6 from qx_ua where ua1 in (?, ?) and "
                                                        "substr(ua2, 1, 4) = ?"));
        lines.bind(1, receivables::directionText(receivables::Direction::Receive));
        lines.bind(2, receivables::directionText(receivables::Direction::Pay));
        // The year is bound as four-digit text, so 987 becomes "0987" and matches the substr
        // prefix.
        lines.bind(3, QString::number(y).rightJustified(4, QLatin1Char('0')));
        // Each record number with a line in that year is looked up in the main file under the same
        // scope. The first one found adds the year.
        while (lines.step()) {
            sqlite::Statement inScope(main,
                                      scopeStatement(scope, QStringLiteral("1")) + QStringLiteral(" and bid = ?"));
            if (!scope.allBooks)
                inScope.bind(1, scope.bookId);
            inScope.bind(scope.allBooks ? 1 : 2, lines.text(0));
            if (inScope.step()) {
                result.append(y);
                break;
            }
        }
    }
    // Years from detail lines were appended after the ordered record years, so the list is sorted
    // again.
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace periodreport
