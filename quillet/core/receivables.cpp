/*
 * Reads income and expense records from the main database to build per-counterparty receivable and
 * payable totals with age buckets, lists a counterparty's open records, and applies a received or
 * paid amount to open records oldest first. Each of these paths resolves a record's three amount
 * texts through resolveAmounts, so an empty field is derived from the other two. Bad records are
 * gathered in Problems and reported together as one UnreadableAmounts only after the whole scan.
 * Money overflow inside ledger and settle is turned into a readable QuilletError by guardRange.
 * settle attaches the detail file to the main connection and writes both files inside one
 * WriteTransaction.
 */
#include "quillet/core/receivables.h"

#include "quillet/core/sqlite.h"
#include "quillet/core/standingquery.h"
#include "quillet/core/writetransaction.h"

#include <sqlite3.h>

#include <algorithm>
#include <unordered_map>

namespace receivables {

namespace {

const QString kIncome = QStringLiteral("收入");
const QString kExpense = QStringLiteral("支出");
const QString kDetailSchema = QStringLiteral("settle_ua");
constexpr int kMaxListed = 10;
constexpr int kMaxAmountLength = 15;

// An empty view counts as blank too, since find_first_not_of then returns npos.
bool isBlank(std::string_view t)
{
    return t.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The view points into SQLite's row buffer and is valid only until the next step, so callers copy
// it into a std::string before stepping when they keep it, as the map keys do. sqlite3_column_text
// is called before sqlite3_column_bytes so that the byte count matches the text conversion.
std::optional<std::string_view> column(sqlite3_stmt* st, int i)
{
    if (sqlite3_column_type(st, i) == SQLITE_NULL)
        return std::nullopt;
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return std::string_view(data ? data : "", size_t(sqlite3_column_bytes(st, i)));
}

QString utf8(std::optional<std::string_view> t)
{
    return t ? QString::fromUtf8(t->data(), qsizetype(t->size())) : QString();
}

// Sums that leave the amount range are an error the user can read, not a crash.
template <typename F> auto guardRange(F&& f)
{
    try {
        return f();
    } catch (const Money::Overflow&) {
        throw QuilletError(QStringLiteral("金额合计超出可以计算的范围"));
    }
}

// The records a view counts: number, category, date, counterparty and the six amounts.
QString recordStatement(const Scope& scope, const QString& extra = {})
{
    // Column order fixes the indexes used by callers: 0 bid, 1 category, 2 date, 3 counterparty, 4
    // to 6 the income amounts, 7 to 9 the expense amounts.
    QString sql = QStringLiteral("select bid, b1, b2, b4, b5, b6, b7, b8, b9, b10 from qx_ab where b1 in (?, ?)");
    if (!scope.allBooks)
        sql += QStringLiteral(" and b14 = ?");
    return sql + extra;
}

// Returns the next free parameter index, 3 or 4, so a caller can append its own parameters after
// the scope ones, as openRecords does.
int bindScope(sqlite::Statement& st, const Scope& scope)
{
    st.bind(1, kIncome);
    st.bind(2, kExpense);
    if (scope.allBooks)
        return 3;
    st.bind(3, scope.bookId);
    return 4;
}

// Transparent hashing lets find take a std::string_view straight from a column without first
// building a std::string.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <typename T> using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

struct Problems {
    QVector<AmountProblem> list;
    void add(sqlite3_stmt* st, std::optional<std::string_view> counterparty, const QString& what)
    {
        list.append({utf8(column(st, 0)), utf8(counterparty), what});
    }
    void throwIfAny() const
    {
        if (!list.isEmpty())
            throw UnreadableAmounts(list);
    }
};

} // namespace

const QStringList& amountCaptions(bool income)
{
    static const QStringList in = {QStringLiteral("收入总额"), QStringLiteral("已收金额"), QStringLiteral("应收账款")};
    static const QStringList out = {QStringLiteral("支出总额"), QStringLiteral("已付金额"), QStringLiteral("应付账款")};
    return income ? in : out;
}

std::optional<RecordAmounts> resolveAmounts(const std::array<std::optional<std::string_view>, 3>& texts, bool income,
                                            QString* what)
{
    const QStringList& captions = amountCaptions(income);
    std::array<std::optional<Money>, 3> values;
    QStringList empty;
    for (int i = 0; i < 3; ++i) {
        // A NULL or whitespace-only text is recorded as empty by caption, so the error message can
        // name each missing field.
        if (!texts[i] || isBlank(*texts[i])) {
            empty << captions[i];
            continue;
        }
        values[i] = Money::parse(*texts[i]);
        if (!values[i]) {
            *what = QStringLiteral("%1“%2”不是数字").arg(captions[i], utf8(texts[i]));
            return std::nullopt;
        }
    }
    // With one empty field the other two fix it; for example total 100, settled 30 and outstanding
    // blank gives outstanding 100 - 30 = 70.
    if (empty.size() > 1) {
        *what = QStringLiteral("%1为空").arg(empty.join(QStringLiteral("、")));
        return std::nullopt;
    }
    try {
        if (!values[0])
            values[0] = *values[1] + *values[2];
        else if (!values[1])
            values[1] = *values[0] - *values[2];
        else if (!values[2])
            values[2] = *values[0] - *values[1];
    } catch (const Money::Overflow&) {
        *what = QStringLiteral("%1超出可以计算的范围").arg(empty.constFirst());
        return std::nullopt;
    }
    return RecordAmounts{*values[0], *values[1], *values[2]};
}

UnreadableAmounts::UnreadableAmounts(const QVector<AmountProblem>& problems)
    : QuilletError([&] {
          QStringList lines{QStringLiteral("以下记录的金额或日期无法计算，请先在账本中修改：")};
          for (int i = 0; i < problems.size() && i < kMaxListed; ++i) {
              const AmountProblem& p = problems[i];
              lines << QStringLiteral("编号 %1 的记录（单位“%2”）：%3").arg(p.bid, p.counterparty, p.what);
          }
          if (problems.size() > kMaxListed)
              lines << QStringLiteral("……另有 %1 条记录").arg(problems.size() - kMaxListed);
          return lines.join(QLatin1Char('\n'));
      }()),
      problems_(problems)
{
}

std::optional<Aging> agingOf(const QString& date, const QDate& asOf)
{
    // Rejects any text that is not exactly 10 characters before parsing, so variants that
    // fromString might otherwise accept never reach it.
    if (date.size() != 10)
        return std::nullopt;
    const QDate d = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return std::nullopt;
    // A date after asOf gives a negative count and falls in UpTo30; a record 45 days old lands in
    // Days31To60.
    const qint64 days = d.daysTo(asOf);
    if (days <= 30)
        return UpTo30;
    if (days <= 60)
        return Days31To60;
    if (days <= 90)
        return Days61To90;
    return Over90;
}

Ledger ledger(sqlite3* main, const Scope& scope, bool everyCounterparty, const QDate& asOf)
{
    return guardRange([&] {
        sqlite::Statement st(main, recordStatement(scope));
        bindScope(st, scope);
        // Grouped by the stored bytes of the name; one QString per counterparty, not per record.
        TextMap<int> index;
        QVector<CounterpartyRow> rows;
        Problems problems;
        // The age of a date is worked out once per distinct date.
        TextMap<std::optional<Aging>> ages;
        while (st.step()) {
            sqlite3_stmt* raw = st.raw();
            const bool income = column(raw, 1) == std::string_view("收入");
            const int first = income ? 4 : 7;
            const auto who = column(raw, 3);
            QString what;
            const std::optional<RecordAmounts> a =
                resolveAmounts({column(raw, first), column(raw, first + 1), column(raw, first + 2)}, income, &what);
            if (!a) {
                problems.add(raw, who, what);
                continue;
            }
            // A counterparty gets a row even when its record is settled, so everyCounterparty can
            // list it with zero amounts; records that fail resolveAmounts never create a row.
            const std::string_view key = who.value_or(std::string_view());
            auto it = index.find(key);
            if (it == index.end()) {
                it = index.emplace(std::string(key), int(rows.size())).first;
                rows.append(CounterpartyRow{});
                rows.back().name = utf8(key);
            }
            const int row = it->second;
            // Only the outstanding amount being exactly zero closes a record, so a negative
            // outstanding amount is still counted as open.
            if (a->outstanding.isZero())
                continue;
            const std::string_view dateText = column(raw, 2).value_or(std::string_view());
            auto age = ages.find(dateText);
            if (age == ages.end())
                age = ages.emplace(std::string(dateText), agingOf(utf8(dateText), asOf)).first;
            if (!age->second) {
                problems.add(raw, who, QStringLiteral("日期“%1”无效").arg(utf8(dateText)));
                continue;
            }
            CounterpartyRow& r = rows[row];
            r.openRecords += 1;
            const QString date = utf8(dateText);
            // Plain text comparison is enough for order here, because agingOf has already accepted
            // the date as a 10-character yyyy-MM-dd text.
            if (r.oldestOpen.isEmpty() || date < r.oldestOpen)
                r.oldestOpen = date;
            if (income) {
                r.receivable += a->outstanding;
                r.receivableAging[*age->second] += a->outstanding;
            } else {
                r.payable += a->outstanding;
                r.payableAging[*age->second] += a->outstanding;
            }
        }
        // Thrown only after the full scan, so one error lists every bad record and no partial
        // ledger is returned.
        problems.throwIfAny();
        // In Chinese order of the names, as every list of the program sorts text.
        std::vector<std::pair<std::string, int>> order;
        order.reserve(size_t(rows.size()));
        for (const auto& [name, row] : index)
            order.emplace_back(chineseSortKey(name), row);
        // Pairs sort by sort key, and the row index breaks ties between keys that compare equal.
        std::sort(order.begin(), order.end());
        Ledger result;
        for (const auto& [key, i] : order) {
            CounterpartyRow& r = rows[i];
            if (!everyCounterparty && r.openRecords == 0)
                continue;
            // The total is summed before the row is moved out, and it includes only the rows that
            // pass the filter above.
            CounterpartyRow& t = result.total;
            t.receivable += r.receivable;
            t.payable += r.payable;
            t.openRecords += r.openRecords;
            if (!r.oldestOpen.isEmpty() && (t.oldestOpen.isEmpty() || r.oldestOpen < t.oldestOpen))
                t.oldestOpen = r.oldestOpen;
            for (int i = 0; i < AgingCount; ++i) {
                t.receivableAging[i] += r.receivableAging[i];
                t.payableAging[i] += r.payableAging[i];
            }
            result.rows.append(std::move(r));
        }
        return result;
    });
}

QVector<OpenRecord> openRecords(sqlite3* main, const Scope& scope, const QString& counterparty)
{
    sqlite::Statement rows(main,
                           QStringLiteral("select bid, b1, b2, b4, b5, b6, b7, b8, b9, b10, b3, b14, "
                                          "(select a1 from qx_aa where aid = b14) from qx_ab where b1 in (?, ?)%1 "
                                          "and coalesce(b4, '') = ? order by b2, bid")
                               .arg(scope.allBooks ? QString() : QStringLiteral(" and b14 = ?")));
    // Binds the counterparty after the scope parameters; coalesce in the query lets an empty name
    // match records whose counterparty is NULL.
    rows.bind(bindScope(rows, scope), counterparty);
    QVector<OpenRecord> result;
    Problems problems;
    while (rows.step()) {
        sqlite3_stmt* raw = rows.raw();
        const bool income = column(raw, 1) == std::string_view("收入");
        const int first = income ? 4 : 7;
        QString what;
        const std::optional<RecordAmounts> a =
            resolveAmounts({column(raw, first), column(raw, first + 1), column(raw, first + 2)}, income, &what);
        if (!a) {
            problems.add(raw, column(raw, 3), what);
            continue;
        }
        if (a->outstanding.isZero())
            continue;
        // Columns 10, 11 and 12 are the summary, the book id and the book name from the subquery.
        result.append(
            {rows.text(0), income ? kIncome : kExpense, rows.text(2), rows.text(10), rows.text(11), rows.text(12), *a});
    }
    problems.throwIfAny();
    return result;
}

QString directionText(Direction d)
{
    return d == Direction::Receive ? QStringLiteral("收款") : QStringLiteral("付款");
}

QString amountText(const Money& m)
{
    QString text = m.toString();
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // For example, "12.5" has one decimal and becomes "12.50", "7" becomes "7.00", and "1.234"
    // keeps all three decimals because max clamps the pad count to zero.
    const qsizetype decimals = point < 0 ? 0 : text.size() - point - 1;
    if (point < 0)
        text += QLatin1Char('.');
    text += QString(std::max<qsizetype>(0, 2 - decimals), QLatin1Char('0'));
    return text;
}

namespace {

// The detail file attached to the main connection for one write, so that records and detail
// lines commit together (SQLite's super-journal makes the two-file commit atomic).
class AttachedDetails {
public:
    AttachedDetails(sqlite3* db, const QString& file) : db_(db)
    {
        // The attached file gets the fixed schema name kDetailSchema, which the insert in settle
        // uses to qualify qx_ua.
        sqlite::exec(db_, QStringLiteral("attach database ? as %1").arg(kDetailSchema), {file});
        // In SQLite, only the rollback-journal modes make a commit that spans attached files
        // atomic; WAL does not.
        sqlite::exec(db_, QStringLiteral("pragma %1.journal_mode = delete").arg(kDetailSchema));
        sqlite::exec(db_, QStringLiteral("pragma %1.synchronous = full").arg(kDetailSchema));
    }
    ~AttachedDetails()
    {
        // Errors are ignored because a destructor must not throw.
        const QByteArray sql = QStringLiteral("detach database %1").arg(kDetailSchema).toUtf8();
        sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr);
    }
    AttachedDetails(const AttachedDetails&) = delete;
    AttachedDetails& operator=(const AttachedDetails&) = delete;

private:
    sqlite3* db_;
};

} // namespace

QVector<Application> settle(sqlite3* main, const QString& detailFile, const SettleRequest& request)
{
    const bool receive = request.direction == Direction::Receive;
    const QString verb = directionText(request.direction);
    const QString trimmed = request.amount.trimmed();
    // Texts longer than kMaxAmountLength are rejected without parsing, just as an unparsable text
    // is.
    const std::optional<Money> amount = trimmed.size() <= kMaxAmountLength ? Money::parse(trimmed) : std::nullopt;
    if (!amount || amount->isNegative() || amount->isZero())
        throw QuilletError(QStringLiteral("%1金额必须是大于 0 的数字").arg(verb));
    if (!request.date.isValid())
        throw QuilletError(QStringLiteral("%1日期无效").arg(verb));

    return guardRange([&] {
        // The attach is constructed before tx, so tx is destroyed first and the transaction has
        // ended before the detach runs.
        AttachedDetails attached(main, detailFile);
        WriteTransaction tx(main);
        // Read inside the transaction: what is applied is what is open at the moment of writing.
        const QString category = receive ? kIncome : kExpense;
        // Only the settled and outstanding columns of the direction's own category are read and
        // updated.
        const QStringList f = receive ? QStringList{QStringLiteral("b5"), QStringLiteral("b6"), QStringLiteral("b7")}
                                      : QStringList{QStringLiteral("b8"), QStringLiteral("b9"), QStringLiteral("b10")};
        sqlite::Statement st(
            main, QStringLiteral("select bid, b2, b4, %1, %2, %3 from qx_ab where b1 = ? and "
                                 "coalesce(b4, '') = ?%4 order by b2, bid")
                      .arg(f[0], f[1], f[2], request.scope.allBooks ? QString() : QStringLiteral(" and b14 = ?")));
        st.bind(1, category);
        st.bind(2, request.counterparty);
        if (!request.scope.allBooks)
            st.bind(3, request.scope.bookId);
        struct Open {
            QString bid;
            RecordAmounts amounts;
        };
        QVector<Open> open;
        Money openTotal;
        Problems problems;
        while (st.step()) {
            sqlite3_stmt* raw = st.raw();
            QString what;
            const auto a = resolveAmounts({column(raw, 3), column(raw, 4), column(raw, 5)}, receive, &what);
            if (!a) {
                problems.add(raw, column(raw, 2), what);
                continue;
            }
            // Unlike ledger, settle also skips records with a negative outstanding amount, so it
            // never applies money to them.
            if (a->outstanding.isNegative() || a->outstanding.isZero())
                continue;
            // Only the validity of the date matters here; the bucket itself is discarded.
            if (!agingOf(st.text(1), request.date)) {
                problems.add(raw, column(raw, 2), QStringLiteral("日期“%1”无效").arg(st.text(1)));
                continue;
            }
            open.append({st.text(0), *a});
            openTotal += a->outstanding;
        }
        problems.throwIfAny();
        if (open.isEmpty())
            throw QuilletError(receive ? QStringLiteral("单位“%1”没有尚未收回的应收账款").arg(request.counterparty)
                                       : QStringLiteral("单位“%1”没有尚未付清的应付账款").arg(request.counterparty));
        // Checking the total first means the loop below always uses up the whole amount, so no
        // leftover is ever left unapplied.
        if (openTotal < *amount)
            throw QuilletError((receive
                                    ? QStringLiteral("收款金额 %1 超过单位“%2”尚未收回的应收账款 %3，没有做任何更改")
                                    : QStringLiteral("付款金额 %1 超过单位“%2”尚未付清的应付账款 %3，没有做任何更改"))
                                   .arg(amount->shown(Money::Shown::Grouped), request.counterparty,
                                        openTotal.shown(Money::Shown::Grouped)));

        const QString date = request.date.toString(QStringLiteral("yyyy-MM-dd"));
        const QString update = QStringLiteral("update qx_ab set %1 = ?, %2 = ? where bid = ?").arg(f[1], f[2]);
        const QString file =
            QStringLiteral("insert into %1.qx_ua (ua1, ua2, ua3, ua4, ua5, ua6) values (?, ?, ?, '', ?, ?)")
                .arg(kDetailSchema);
        QVector<Application> applied;
        Money left = *amount;
        // Open records are already sorted by date and number. For example, 150 against outstanding
        // amounts of 100 and 80 applies 100 to the first and 50 to the second, then stops.
        for (const Open& o : open) {
            if (left.isZero())
                break;
            const Money part = o.amounts.outstanding < left ? o.amounts.outstanding : left;
            left = left - part;
            sqlite::exec(main, update,
                         {amountText(o.amounts.settled + part), amountText(o.amounts.outstanding - part), o.bid});
            // The detail line takes the direction's text as both category and summary, then the
            // date, an empty fourth column, the applied amount and the record number.
            sqlite::exec(main, file, {verb, date, verb, amountText(part), o.bid});
            applied.append({o.bid, part});
        }
        // Commit is the last step, so any throw before it, including a Money overflow caught by
        // guardRange, leaves the whole batch uncommitted.
        tx.commit();
        return applied;
    });
}

} // namespace receivables
