#include "quillet/core/periodreport.h"

#include "quillet/core/sqlite.h"

#include <sqlite3.h>

#include <QMap>

#include <algorithm>
#include <map>
#include <unordered_map>

namespace periodreport {

namespace {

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
    if (date.size() != 10 || date[4] != '-' || date[7] != '-')
        return std::nullopt;
    const int y = digits(date.substr(0, 4)), m = digits(date.substr(5, 2)), d = digits(date.substr(8, 2));
    if (y < 0 || m < 0 || d < 0 || !QDate(y, m, d).isValid())
        return std::nullopt;
    return std::pair{y, m};
}

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using RankMap = std::unordered_map<std::string, Ranked, TextHash, std::equal_to<>>;

void rank(RankMap& map, std::optional<std::string_view> name, bool income, const Money& amount)
{
    const std::string_view key = name.value_or(std::string_view());
    auto it = map.find(key);
    if (it == map.end())
        it = map.emplace(std::string(key), Ranked{utf8(key), Money(), Money()}).first;
    (income ? it->second.income : it->second.expense) += amount;
}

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

QString scopeStatement(const receivables::Scope& scope, const QString& columns)
{
    return QStringLiteral("select %1 from qx_ab where b1 in ('收入', '支出')%2")
        .arg(columns, scope.allBooks ? QString() : QStringLiteral(" and b14 = ?"));
}

} // namespace

Report compute(sqlite3* main, const receivables::Scope& scope, std::optional<int> year)
{
    sqlite::Statement st(main, scopeStatement(scope, QStringLiteral("bid, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10")));
    if (!scope.allBooks)
        st.bind(1, scope.bookId);
    Report report;
    report.year = year;
    std::map<int, Figures> periods;
    if (year)
        for (int m = 1; m <= 12; ++m)
            periods[m];
    RankMap counterparties, summaries;
    QVector<receivables::AmountProblem> problems;
    try {
        while (st.step()) {
            sqlite3_stmt* raw = st.raw();
            const bool income = column(raw, 1) == std::string_view("收入");
            const int first = income ? 5 : 8;
            const std::optional<std::string_view> date = column(raw, 2);
            const auto ym = yearMonth(date.value_or(std::string_view()));
            if (ym && year && ym->first != *year)
                continue;
            QString what;
            const auto a = receivables::resolveAmounts(
                {column(raw, first), column(raw, first + 1), column(raw, first + 2)}, income, &what);
            if (!ym)
                what = QStringLiteral("日期“%1”无效").arg(date ? utf8(*date) : QString());
            if (!ym || !a) {
                problems.append({st.text(0), st.text(4), what});
                continue;
            }
            Figures& f = periods[year ? ym->second : ym->first];
            Figures& t = report.total;
            if (income) {
                f.income += a->total;
                f.received += a->settled;
                t.income += a->total;
                t.received += a->settled;
            } else {
                f.expense += a->total;
                f.paid += a->settled;
                t.expense += a->total;
                t.paid += a->settled;
            }
            rank(counterparties, column(raw, 4), income, a->total);
            rank(summaries, column(raw, 3), income, a->total);
        }
        if (!problems.isEmpty())
            throw receivables::UnreadableAmounts(problems);
        for (const auto& [number, figures] : periods)
            report.periods.append({number, figures});
        report.topCounterparties = top(counterparties);
        report.topSummaries = top(summaries);
    } catch (const Money::Overflow&) {
        throw QuilletError(QStringLiteral("金额合计超出可以计算的范围"));
    }
    return report;
}

QVector<int> years(sqlite3* main, const receivables::Scope& scope)
{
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
    return result;
}

} // namespace periodreport
