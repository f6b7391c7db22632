/*
 * Keeps the result of one SQL statement open over a named SQLite connection so it can be browsed,
 * sorted, visited and edited. open() picks one of two ways to hold it. Eager holding reads every
 * cell as UTF-8 into one byte arena indexed by end offsets. Lazy holding reads only the key column
 * and fetches whole rows from the table, in blocks, into a cache as they are looked at. order_ is
 * the display order for both: loaded row numbers when eager, keys when lazy, and current_ indexes
 * into it. Sorting rearranges only order_; writes go to the database first and are then mirrored
 * into edited_ or the cache.
 */
#include "quillet/core/standingquery.h"

#include "quillet/core/errors.h"
#include "quillet/core/money.h"
#include "quillet/core/schema.h"
#include "quillet/core/sqlite.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>

#include <sqlite3.h>
#include <unicode/ucol.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// fetchAround asks for up to this many rows, starting a quarter block (64) above the wanted row:
// for row 1000 that is rows 936 to 1191.
constexpr int kBlock = 256;        // rows fetched at once around a looked-at row
// Once the cache holds more than this many rows it is emptied whole before the next fetch, so
// memory stays bounded however far the view scrolls.
constexpr int kCacheLimit = 50000; // rows kept before the cache starts afresh

// Field kinds here come from the field's name through schema::kindOf, not from the statement or
// its values.
bool isAmountField(const QString& f)
{
    return schema::kindOf(f) == schema::Kind::Amount;
}

// A Key-kind key field is one of the two conditions open() needs before it chooses lazy holding.
bool isNumberField(const QString& f)
{
    return schema::kindOf(f) == schema::Kind::Key;
}

// Looks the named connection up without asking Qt to open it.
sqlite3* handle(const QString& connection)
{
    return sqlite::handleOf(QSqlDatabase::database(connection, false));
}

// Quotes an SQL identifier, doubling any double quote inside it: a"b becomes "a""b".
QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// A sort key: absent (NULL, or no number where a number is wanted) sorts first.
template <typename T> using Key = std::optional<T>;

} // namespace

// Only stores the arguments; nothing is read until open().
StandingQuery::StandingQuery(const QString& name, const QString& connection, const QString& sql, const QString& table,
                             const QString& keyField, QObject* parent)
    : QObject(parent), connection_(connection), sql_(sql), table_(table), keyField_(keyField)
{
    setObjectName(name);
}

// Takes effect at the next open(); the rows now held stay as they are. Parameters bind by
// position, the first one to ?1.
void StandingQuery::setStatement(const QString& sql, const QVariantList& params)
{
    sql_ = sql;
    params_ = params;
}

// Lazy holding is chosen only when the key field is Key-kind and the statement begins with "select
// * from" followed by the query's own table. For example, "SELECT * FROM ledger WHERE ..." with
// table ledger qualifies, while a column list, a join written first, or a quoted table name does
// not.
void StandingQuery::open()
{
    // Closing first means that if the new read throws, the query is left closed rather than
    // showing stale rows.
    close();
    sqlite3* db = handle(connection_);
    // The capture is \w+, so only an unquoted table name can match.
    static const QRegularExpression wholeRows(QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+(\\w+)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = wholeRows.match(sql_);
    const bool lazy =
        isNumberField(keyField_) && m.hasMatch() && m.captured(1).compare(table_, Qt::CaseInsensitive) == 0;
    if (lazy)
        openLazy(db);
    else
        openEager(db);
    // A freshly opened query always stands on its first row, or on -1 when there are none.
    current_ = order_.isEmpty() ? -1 : 0;
    open_ = true;
    Q_EMIT changed();
    Q_EMIT currentRowChanged(current_);
}

// Each cell's end offset goes into ends_, with the kNull bit set for NULL; cell i of loaded row r
// sits at r * column count + i. Everything is read before aboutToChange, so listeners are told
// only once the new data is complete.
void StandingQuery::openEager(sqlite3* db)
{
    sqlite::Statement st(db, sql_);
    for (int i = 0; i < params_.size(); ++i)
        st.bind(i + 1, params_[i]);
    QStringList fields;
    for (int i = 0; i < st.columnCount(); ++i)
        fields << st.columnName(i);
    const int n = int(fields.size());
    std::string arena;
    QVector<quint32> ends;
    int rows = 0;
    sqlite3_stmt* raw = st.raw();
    while (st.step()) {
        for (int i = 0; i < n; ++i) {
            // A NULL cell takes no bytes: its end equals the previous cell's end, marked with
            // kNull so raw() and rawIsNull can tell it from an empty text.
            if (sqlite3_column_type(raw, i) == SQLITE_NULL) {
                ends.append(quint32(arena.size()) | kNull);
                continue;
            }
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, i));
            // The length is taken after sqlite3_column_text, so it is the length of the UTF-8 form
            // just fetched, and embedded zero bytes are kept.
            arena.append(text ? text : "", size_t(sqlite3_column_bytes(raw, i)));
            // Offsets must stay within kOffset because the remaining bits of each ends_ entry
            // carry the NULL flag; a larger result is refused with DbError.
            if (arena.size() > kOffset)
                throw DbError(QStringLiteral("查询 %1 的结果太大").arg(objectName()));
            ends.append(quint32(arena.size()));
        }
        ++rows;
    }
    Q_EMIT aboutToChange();
    lazy_ = false;
    fields_ = fields;
    arena_ = std::move(arena);
    ends_ = std::move(ends);
    edited_.clear();
    loadedRows_ = rows;
    // Display order starts as loaded order: display row i is loaded row i.
    order_.resize(rows);
    for (int i = 0; i < rows; ++i)
        order_[i] = i;
}

// Holds only the keys, in the statement's order. Column names come from the statement itself, and
// rows are later fetched by key from table_, so the statement's columns must be the table's.
void StandingQuery::openLazy(sqlite3* db)
{
    QStringList fields;
    {
        // Prepared only to learn the column names; it is never stepped and is finalized at the end
        // of the block.
        sqlite::Statement probe(db, sql_);
        for (int i = 0; i < probe.columnCount(); ++i)
            fields << probe.columnName(i);
    }
    // The keys in the statement's order; SQLite answers this from the index alone.
    sqlite::Statement st(db, QStringLiteral("select %1 from (%2)").arg(quoted(keyField_), sql_));
    for (int i = 0; i < params_.size(); ++i)
        st.bind(i + 1, params_[i]);
    QVector<qint64> keys;
    while (st.step())
        keys.append(sqlite3_column_int64(st.raw(), 0));
    Q_EMIT aboutToChange();
    lazy_ = true;
    fields_ = fields;
    arena_.clear();
    ends_.clear();
    edited_.clear();
    // In lazy holding, loadedRows_ counts keys.
    loadedRows_ = int(keys.size());
    order_ = std::move(keys);
    cache_.clear();
}

// Does nothing when not open, so the signals fire once per real close.
void StandingQuery::close()
{
    if (!open_)
        return;
    Q_EMIT aboutToChange();
    open_ = false;
    arena_.clear();
    ends_.clear();
    edited_.clear();
    cache_.clear();
    loadedRows_ = 0;
    order_.clear();
    current_ = -1;
    Q_EMIT changed();
    Q_EMIT currentRowChanged(current_);
}

// Matches names case-insensitively and returns the first match, or -1 when there is none.
int StandingQuery::fieldIndex(const QString& field) const
{
    for (int i = 0; i < fields_.size(); ++i) {
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Out-of-range rows are clamped: with 10 rows, 15 becomes 9 and -3 becomes 0. With no rows, any
// row becomes -1. The signal fires only when the row really moves.
void StandingQuery::setCurrentRow(int row)
{
    if (order_.isEmpty())
        row = -1;
    else
        row = std::clamp(row, 0, int(order_.size()) - 1);
    if (row == current_)
        return;
    current_ = row;
    Q_EMIT currentRowChanged(current_);
}

// At the last row the clamp keeps the row where it is, and no signal is sent.
void StandingQuery::next()
{
    setCurrentRow(current_ + 1);
}

// From row 0 this stays at 0. On an empty result, -1 gives 0, which setCurrentRow turns back into
// -1.
void StandingQuery::prior()
{
    setCurrentRow(std::max(current_ - 1, 0));
}

// A cell runs from the previous cell's end to its own, with the flag bit masked off both: ends 3,
// 3|kNull, 8 give cell 2 the bytes 3 to 8. Only for eager holding and a valid cell index.
std::string_view StandingQuery::raw(int loadedCell) const
{
    const quint32 start = loadedCell > 0 ? (ends_[loadedCell - 1] & kOffset) : 0;
    const quint32 end = ends_[loadedCell] & kOffset;
    return std::string_view(arena_.data() + start, end - start);
}

// Fetches only the keys in the window that are not cached yet, by key from table_ rather than
// through the statement. Returned columns are matched to fields_ by position. Near the end the
// window is cut short: with 300 rows and row 290 it covers 226 to 299.
void StandingQuery::fetchAround(int row) const
{
    // Emptying the cache here means the wanted row itself is then fetched again.
    if (cache_.size() > kCacheLimit)
        cache_.clear();
    const int from = std::max(0, row - kBlock / 4);
    const int to = std::min(int(order_.size()), from + kBlock);
    QVariantList keys;
    for (int r = from; r < to; ++r) {
        if (!cache_.contains(order_[r]))
            keys << order_[r];
    }
    if (keys.isEmpty())
        return;
    QStringList marks;
    marks.reserve(keys.size());
    for (int i = 0; i < keys.size(); ++i)
        marks << QStringLiteral("?");
    const int keyCol = fieldIndex(keyField_);
    sqlite::Statement st(handle(connection_),
                         QStringLiteral("select * from %1 where %2 in (%3)")
                             .arg(quoted(table_), quoted(keyField_), marks.join(QLatin1Char(','))));
    for (int i = 0; i < keys.size(); ++i)
        sqlite3_bind_int64(st.raw(), i + 1, keys[i].toLongLong());
    const int n = int(fields_.size());
    while (st.step()) {
        QVector<QString> cells(n);
        for (int i = 0; i < n; ++i)
            cells[i] = st.text(i);
        // Each fetched row is filed under the value of its key column.
        cache_.insert(cells.value(keyCol).toLongLong(), cells);
    }
    // A row deleted meanwhile by someone else still shows, empty, until the next reopen.
    for (const QVariant& k : keys) {
        if (!cache_.contains(k.toLongLong()))
            cache_.insert(k.toLongLong(), QVector<QString>(n));
    }
}

// The returned pointer points into cache_ and is good only until the cache next changes; the next
// fetch may rehash or empty it.
const QVector<QString>* StandingQuery::lazyRow(int row) const
{
    auto it = cache_.constFind(order_[row]);
    if (it == cache_.cend()) {
        try {
            fetchAround(row);
        } catch (const DbError& e) {
            // Called while painting: no place to throw to. The row shows empty this time.
            qWarning("%s: %s", qPrintable(objectName()), qPrintable(e.message()));
            return nullptr;
        }
        it = cache_.constFind(order_[row]);
        // The wanted row always lies inside the window just fetched, and missing keys get
        // placeholders, so this is only a guard.
        if (it == cache_.cend())
            return nullptr;
    }
    return &*it;
}

// Returns a null QString for a row or field out of range, for a NULL cell, or when a lazy fetch
// fails. Empty text comes back as an empty non-null QString, so callers can tell NULL from empty.
QString StandingQuery::cell(int row, int fieldIndex) const
{
    if (row < 0 || row >= order_.size() || fieldIndex < 0 || fieldIndex >= fields_.size())
        return QString();
    if (lazy_) {
        const QVector<QString>* cells = lazyRow(row);
        return cells ? cells->value(fieldIndex) : QString();
    }
    // In eager holding order_ holds loaded row numbers, so this finds the cell in arena order
    // whatever the sort.
    const int loaded = int(order_[row]) * int(fields_.size()) + fieldIndex;
    // Values written by updateCurrent override the loaded bytes.
    if (!edited_.isEmpty()) {
        const auto it = edited_.constFind(loaded);
        if (it != edited_.cend())
            return *it;
    }
    if (rawIsNull(loaded))
        return QString();
    const std::string_view v = raw(loaded);
    return v.empty() ? QString(QLatin1String("")) : QString::fromUtf8(v.data(), qsizetype(v.size()));
}

// The visitor gets the display row and one view per asked field, in the order of fieldIndexes. A
// field out of range, or a NULL cell, gives a default (null) view. Views live only for the call. A
// false from the visitor stops the walk, and false is returned.
bool StandingQuery::forEachRow(const QVector<int>& fieldIndexes, const RowVisitor& visit) const
{
    if (lazy_)
        return forEachLazyRow(fieldIndexes, visit);
    const int k = int(fieldIndexes.size());
    const int n = int(fields_.size());
    std::vector<std::string_view> cells(static_cast<size_t>(k));
    // An edited value is copied into its column's string here, so its view stays good until the
    // next row reuses that string.
    std::vector<std::string> edited(static_cast<size_t>(k));
    for (int r = 0; r < rowCount(); ++r) {
        const int base = int(order_[r]) * n;
        for (int c = 0; c < k; ++c) {
            const int i = fieldIndexes[c];
            if (i < 0 || i >= n) {
                cells[size_t(c)] = {};
                continue;
            }
            const int loaded = base + i;
            if (!edited_.isEmpty()) {
                const auto it = edited_.constFind(loaded);
                if (it != edited_.cend()) {
                    edited[size_t(c)] = it->toStdString();
                    cells[size_t(c)] = edited[size_t(c)];
                    continue;
                }
            }
            cells[size_t(c)] = rawIsNull(loaded) ? std::string_view() : raw(loaded);
        }
        if (!visit(r, cells.data()))
            return false;
    }
    return true;
}

namespace {

// A NULL value gives a view with no data rather than a view of an empty text.
std::string_view columnText(sqlite3_stmt* st, int i)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return text ? std::string_view(text, size_t(sqlite3_column_bytes(st, i))) : std::string_view();
}

// The asked fields of the statement's current row; n is its number of columns.
void rowCells(sqlite3_stmt* st, const QVector<int>& fieldIndexes, int n, std::vector<std::string_view>& cells)
{
    for (size_t c = 0; c < cells.size(); ++c) {
        const int i = fieldIndexes[qsizetype(c)];
        cells[c] = i < 0 || i >= n ? std::string_view() : columnText(st, i);
    }
}

} // namespace

// Rows shown in the order of their keys (the ledger's own order, before any sort by a title)
// whose keys fill most of the range they span: one walk of the table over that range reads them
// with no lookup through an index per row, a fifth faster for a large book. Other rows in the
// range are passed over, and a key deleted since the open gives an empty row, as the statement's
// own way does. Nothing when the rows are not such (the caller then runs the statement), else
// whether every row was visited.
std::optional<bool> StandingQuery::walkKeyRange(const QVector<int>& fieldIndexes, const RowVisitor& visit) const
{
    const int rows = rowCount();
    constexpr int kWorthIt = 1000;
    // Below 1000 rows the walk is not worth preparing, and the caller runs the statement instead.
    if (rows < kWorthIt)
        return std::nullopt;
    // The direction is read from the two ends, and every step must then be strict in that
    // direction, so any duplicate or out-of-order key declines.
    const bool descending = order_.front() > order_.back();
    for (int r = 1; r < rows; ++r)
        if (descending ? order_[r - 1] <= order_[r] : order_[r - 1] >= order_[r])
            return std::nullopt;
    const qint64 lo = descending ? order_.back() : order_.front();
    const qint64 hi = descending ? order_.front() : order_.back();
    // The keys must fill the range densely: 1000 rows with keys 1 to 1250 pass (1250 ≤ 1000 +
    // 250), but keys 1 to 1251 do not.
    if (hi - lo + 1 > qint64(rows) + rows / 4)
        return std::nullopt;
    const int k = int(fieldIndexes.size());
    const int n = int(fields_.size());
    const int keyCol = fieldIndex(keyField_);
    sqlite::Statement st(handle(connection_), QStringLiteral("select * from %1 where %2 between ? and ? order by %2 %3")
                                                  .arg(quoted(table_), quoted(keyField_),
                                                       descending ? QStringLiteral("desc") : QStringLiteral("asc")));
    if (st.columnCount() != n)
        return std::nullopt; // the table's columns changed since the open
    sqlite3_bind_int64(st.raw(), 1, lo);
    sqlite3_bind_int64(st.raw(), 2, hi);
    std::vector<std::string_view> cells(static_cast<size_t>(k));
    // Visits a row with every view empty, which is how a key missing from the table is shown.
    auto emptyRow = [&](int r) {
        std::fill(cells.begin(), cells.end(), std::string_view());
        return visit(r, cells.data());
    };
    int next = 0;
    sqlite3_stmt* raw = st.raw();
    // Merges the table's keys with order_. With order_ 5, 6, 7 and the table giving 5 and 7, row 5
    // is visited with its cells, 6 empty when 7 arrives, then 7.
    while (next < rows && st.step()) {
        const qint64 key = sqlite3_column_int64(raw, keyCol);
        for (; next < rows && (descending ? order_[next] > key : order_[next] < key); ++next)
            if (!emptyRow(next))
                return false;
        if (next < rows && order_[next] == key) {
            rowCells(raw, fieldIndexes, n, cells);
            if (!visit(next, cells.data()))
                return false;
            ++next;
        }
    }
    // Keys past the table's last key in range were deleted, and come out empty.
    for (; next < rows; ++next)
        if (!emptyRow(next))
            return false;
    return true;
}

// Tries the key-range walk first. Otherwise it runs the statement itself once per window of 200000
// display rows: for 500000 rows, three runs, each reading from the start and keeping only rows in
// its window.
bool StandingQuery::forEachLazyRow(const QVector<int>& fieldIndexes, const RowVisitor& visit) const
{
    if (const std::optional<bool> walked = walkKeyRange(fieldIndexes, visit))
        return *walked;
    const int rows = rowCount();
    const int k = int(fieldIndexes.size());
    const int n = int(fields_.size());
    const int keyCol = fieldIndex(keyField_);
    // Where a key stands in the display order; built only when a row comes out of turn.
    std::unordered_map<qint64, int> position;
    // The fast path covers a row that arrives exactly in turn. Otherwise a full map from key to
    // position is built once; a duplicate key keeps its first position. -1 means the key is not
    // shown, such as a row inserted since the open.
    auto positionOf = [&](qint64 key, int next) {
        if (next < rows && order_[next] == key)
            return next;
        if (position.empty()) {
            position.reserve(size_t(rows));
            for (int r = 0; r < rows; ++r)
                position.emplace(order_[r], r);
        }
        const auto it = position.find(key);
        return it == position.end() ? -1 : it->second;
    };
    std::vector<std::string_view> cells(static_cast<size_t>(k));

    // The statement gives the rows in its own order; while the display order is the same (no
    // title-click sort) each row goes out as it comes. A row that comes before its turn waits
    // in an arena, for a window of rows at a time so a sorted million rows need not all wait.
    constexpr int kWindow = 200000;
    int next = 0;
    while (next < rows) {
        const int base = next;
        const int end = std::min(rows, base + kWindow);
        std::string arena;
        std::vector<std::pair<quint32, quint32>> spans; // (start, length) of waiting cells
        std::vector<bool> waiting;
        auto emitWaiting = [&](int r) {
            const bool has = waiting.size() > size_t(r - base) && waiting[size_t(r - base)];
            for (int c = 0; c < k; ++c) {
                if (!has) {
                    cells[size_t(c)] = {};
                    continue;
                }
                const auto& span = spans[size_t(r - base) * size_t(k) + size_t(c)];
                cells[size_t(c)] = std::string_view(arena.data() + span.first, span.second);
            }
            return visit(r, cells.data());
        };
        sqlite::Statement st(handle(connection_), sql_);
        for (int i = 0; i < params_.size(); ++i)
            st.bind(i + 1, params_[i]);
        sqlite3_stmt* raw = st.raw();
        while (st.step()) {
            const int p = positionOf(sqlite3_column_int64(raw, keyCol), next);
            // Rows already visited, rows beyond this window, and unknown keys (-1) are dropped.
            if (p < next || p >= end)
                continue;
            // A row in turn goes straight out, then any rows that were waiting directly after it
            // follow in order.
            if (p == next) {
                rowCells(raw, fieldIndexes, n, cells);
                if (!visit(next, cells.data()))
                    return false;
                ++next;
                while (next < end && waiting.size() > size_t(next - base) && waiting[size_t(next - base)]) {
                    if (!emitWaiting(next))
                        return false;
                    ++next;
                }
                continue;
            }
            // Storage for waiting rows is made only when the first row arrives early in this
            // window: one flag per row and k spans per row.
            if (waiting.empty()) {
                waiting.assign(size_t(end - base), false);
                spans.resize(size_t(end - base) * size_t(k));
            }
            for (int c = 0; c < k; ++c) {
                const int i = fieldIndexes[c];
                const std::string_view v = i < 0 || i >= n ? std::string_view() : columnText(raw, i);
                // Spans keep offsets rather than pointers because the arena moves as it grows.
                spans[size_t(p - base) * size_t(k) + size_t(c)] = {quint32(arena.size()), quint32(v.size())};
                arena.append(v);
            }
            waiting[size_t(p - base)] = true;
        }
        // What is left: rows that waited, and rows deleted since the open (empty).
        for (; next < end; ++next) {
            if (!emitWaiting(next))
                return false;
        }
    }
    return true;
}

// Reads one field for the given keys straight from table_, not through the statement. A key the
// table lacks is absent from the result, and an empty list or a bad field gives an empty map. It
// throws DbError when the query has no table or key field.
QHash<qint64, QString> StandingQuery::cellsOfKeys(const QVector<qint64>& keys, int fieldIndex) const
{
    QHash<qint64, QString> out;
    if (keys.isEmpty() || fieldIndex < 0 || fieldIndex >= fields_.size())
        return out;
    requireTable();
    // A few keys by themselves; many by the range they span, one walk of the key's index.
    constexpr int kFew = 64;
    const bool few = keys.size() <= kFew;
    QString where;
    // Up to 64 keys are bound one per placeholder; more are read as the whole range they span and
    // then filtered.
    if (few) {
        QStringList marks;
        for (int i = 0; i < keys.size(); ++i)
            marks << QStringLiteral("?");
        where = QStringLiteral("in (%1)").arg(marks.join(QLatin1Char(',')));
    } else {
        where = QStringLiteral("between ? and ?");
    }
    sqlite::Statement st(handle(connection_),
                         QStringLiteral("select %1, %2 from %3 where %1 %4")
                             .arg(quoted(keyField_), quoted(fields_[fieldIndex]), quoted(table_), where));
    QSet<qint64> wanted;
    if (few) {
        for (int i = 0; i < keys.size(); ++i)
            sqlite3_bind_int64(st.raw(), i + 1, keys[i]);
    } else {
        // Keys 9, 3 and 120 give "between 3 and 120". Rows in that range that were not asked for
        // are dropped through wanted.
        const auto [lo, hi] = std::minmax_element(keys.cbegin(), keys.cend());
        sqlite3_bind_int64(st.raw(), 1, *lo);
        sqlite3_bind_int64(st.raw(), 2, *hi);
        wanted = QSet<qint64>(keys.cbegin(), keys.cend());
    }
    out.reserve(keys.size());
    while (st.step()) {
        const qint64 key = sqlite3_column_int64(st.raw(), 0);
        if (few || wanted.contains(key))
            out.insert(key, st.text(1));
    }
    return out;
}

// Like cell(), but NULL and unknown fields come back as an empty string, never a null one.
QString StandingQuery::text(int row, const QString& field) const
{
    const QString v = cell(row, fieldIndex(field));
    return v.isNull() ? QString(QLatin1String("")) : v;
}

// In lazy holding the key is order_ itself. In eager holding it is read from the key field's cell,
// which is empty when the statement does not select that field.
QString StandingQuery::keyOf(int row) const
{
    return lazy_ ? QString::number(order_[row]) : text(row, keyField_);
}

// Number takes precedence over Amount when both would apply.
StandingQuery::Kind StandingQuery::kindOf(const QString& field) const
{
    if (isNumberField(field))
        return Kind::Number;
    if (isAmountField(field))
        return Kind::Amount;
    return Kind::Text;
}

// "amount desc" sorts amount descending. Any second word other than DESC, or none, sorts
// ascending; further words are ignored.
void StandingQuery::sortBy(const QString& sortText)
{
    const QStringList parts = sortText.simplified().split(QLatin1Char(' '));
    const bool descending = parts.size() > 1 && parts[1].compare(QStringLiteral("DESC"), Qt::CaseInsensitive) == 0;
    sortBy(parts.value(0), descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

namespace {

// Text order as a Chinese reader expects it, as the system's Chinese code page gave it: Latin
// letters (case ignored) before Han characters, Han characters by pinyin. ICU's Chinese
// collation orders by pinyin but puts Han first, hence the reordering.
class ChineseCollator {
public:
    ChineseCollator()
    {
        // On any ICU failure the collator is closed and left null, so key() falls back to plain
        // UTF-8 bytes.
        UErrorCode status = U_ZERO_ERROR;
        collator_ = ucol_open("zh", &status);
        const int32_t order[] = {USCRIPT_LATIN, USCRIPT_HAN};
        if (U_SUCCESS(status)) {
            // Secondary strength ignores case differences, so abc and ABC collate equal, but
            // accents still count.
            ucol_setStrength(collator_, UCOL_SECONDARY);
            // Latin script is placed before Han; scripts not named keep their collation's relative
            // place.
            ucol_setReorderCodes(collator_, order, 2, &status);
        }
        if (U_FAILURE(status) && collator_) {
            ucol_close(collator_);
            collator_ = nullptr;
        }
    }
    ~ChineseCollator()
    {
        if (collator_)
            ucol_close(collator_);
    }
    ChineseCollator(const ChineseCollator&) = delete;
    ChineseCollator& operator=(const ChineseCollator&) = delete;

    // A key whose byte order is the collation order; the text itself (code point order) when
    // ICU has no Chinese collation.
    std::string key(std::string_view utf8) const
    {
        if (!collator_)
            return std::string(utf8);
        const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
        const auto* chars = reinterpret_cast<const UChar*>(text.utf16());
        // Most keys fit in 64 bytes; ucol_getSortKey returns the full size needed, and when that
        // is larger the buffer grows and the call is made again.
        std::string out(64, '\0');
        int32_t size = ucol_getSortKey(collator_, chars, int32_t(text.size()), reinterpret_cast<uint8_t*>(out.data()),
                                       int32_t(out.size()));
        if (size > int32_t(out.size())) {
            out.resize(size_t(size));
            size = ucol_getSortKey(collator_, chars, int32_t(text.size()), reinterpret_cast<uint8_t*>(out.data()),
                                   int32_t(out.size()));
        }
        out.resize(size_t(std::max(0, size - 1))); // without the terminating zero
        return out;
    }

private:
    UCollator* collator_ = nullptr;
};

// Sorts positions 0..n-1 by key, stable, so equal values keep their present order.
template <typename K> QVector<int> sortedPositions(const QVector<K>& keys, bool asc)
{
    // Key and position side by side: the sort walks contiguous memory.
    std::vector<std::pair<K, int>> items(size_t(keys.size()));
    for (int i = 0; i < keys.size(); ++i)
        items[size_t(i)] = {keys[i], i};
    // An absent optional compares below any value, so absent keys come first ascending and last
    // descending.
    std::stable_sort(items.begin(), items.end(),
                     [asc](const auto& a, const auto& b) { return asc ? a.first < b.first : b.first < a.first; });
    QVector<int> pos(keys.size());
    for (int i = 0; i < pos.size(); ++i)
        pos[i] = items[size_t(i)].second;
    return pos;
}

// valueAt(i) gives the sort field's text for display row i, or nothing for NULL. The result lists
// present positions in their new order. Number fields parse as integers, and text that is not one,
// such as "12a", counts as absent.
template <typename Get> QVector<int> sortByKind(bool number, bool amount, int n, bool asc, Get valueAt)
{
    if (number) {
        QVector<Key<qint64>> keys(n);
        for (int i = 0; i < n; ++i) {
            if (const auto v = valueAt(i)) {
                bool ok = false;
                const qint64 x = QByteArrayView(v->data(), qsizetype(v->size())).toLongLong(&ok);
                if (ok)
                    keys[i] = x;
            }
        }
        return sortedPositions(keys, asc);
    }
    if (amount) {
        QVector<Key<Money>> values(n);
        // scale ends as the largest scale among the parsed amounts, and text that Money::parse
        // rejects counts as absent.
        int scale = 0;
        for (int i = 0; i < n; ++i) {
            if (const auto v = valueAt(i)) {
                values[i] = Money::parse(*v);
                if (values[i])
                    scale = std::max(scale, values[i]->scale());
            }
        }
        // Compared as whole units at one scale, which is much quicker than decimal by decimal;
        // only a column with values too large for that falls back to the decimal comparison.
        QVector<Key<MoneyUnits>> units(n);
        bool fits = true;
        // The loop stops at the first amount that has no units at that scale, and then the whole
        // column sorts by Money values.
        for (int i = 0; i < n && fits; ++i) {
            if (values[i]) {
                units[i] = values[i]->unitsAt(scale);
                fits = units[i].has_value();
            }
        }
        return fits ? sortedPositions(units, asc) : sortedPositions(values, asc);
    }
    // Texts in Chinese order. Each distinct text gets its collation key once and then a rank,
    // so the rows themselves sort by integers.
    std::unordered_map<std::string_view, int> distinct;
    std::vector<std::string_view> texts;
    QVector<Key<int>> ranks(n);
    for (int i = 0; i < n; ++i) {
        if (const auto v = valueAt(i)) {
            // Views into valueAt's storage are kept as map keys, which relies on that storage
            // outliving the sort: the arena in sortLazy, the arena and the deque in sortEager.
            const auto [it, added] = distinct.try_emplace(*v, int(texts.size()));
            if (added)
                texts.push_back(*v);
            ranks[i] = it->second;
        }
    }
    std::vector<std::string> keys;
    keys.reserve(texts.size());
    for (const std::string_view t : texts)
        keys.push_back(chineseSortKey(t));
    std::vector<int> byKey(texts.size());
    std::iota(byKey.begin(), byKey.end(), 0);
    // An unstable sort is enough here, because texts with equal keys get the same rank below, and
    // the final stable sort keeps their rows' present order.
    std::sort(byKey.begin(), byKey.end(), [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    // Texts the collation holds equal (abc, ABC) share a rank and keep their present order.
    std::vector<int> rankOf(texts.size());
    int rank = 0;
    for (size_t k = 0; k < byKey.size(); ++k) {
        if (k > 0 && keys[size_t(byKey[k - 1])] != keys[size_t(byKey[k])])
            ++rank;
        rankOf[size_t(byKey[k])] = rank;
    }
    for (Key<int>& r : ranks) {
        if (r)
            r = rankOf[size_t(*r)];
    }
    return sortedPositions(ranks, asc);
}

} // namespace

// Remembers the current row's order_ entry (loaded row or key) and afterwards moves current_ to
// wherever that entry went. A closed query or an unknown field leaves everything unchanged.
void StandingQuery::sortBy(const QString& field, Qt::SortOrder order)
{
    const int col = fieldIndex(field);
    if (!open_ || col < 0)
        return;
    const qint64 currentId = current_ >= 0 ? order_[current_] : -1;
    const bool asc = order == Qt::AscendingOrder;
    if (lazy_)
        sortLazy(col, asc);
    else
        sortEager(col, asc);
    current_ = currentId >= 0 ? int(order_.indexOf(currentId)) : current_;
    Q_EMIT changed();
    Q_EMIT currentRowChanged(current_);
}

void StandingQuery::sortEager(int col, bool asc)
{
    const int width = int(fields_.size());
    const int n = int(order_.size());
    // A deque keeps earlier strings in place as more are added, so views already handed to the
    // sort stay good.
    std::deque<std::string> edited; // stable storage for edited values seen as views
    const QVector<int> pos = sortByKind(kindOf(fields_[col]) == Kind::Number, kindOf(fields_[col]) == Kind::Amount, n,
                                        asc, [&](int i) -> std::optional<std::string_view> {
                                            const int loaded = int(order_[i]) * width + col;
                                            if (!edited_.isEmpty()) {
                                                const auto it = edited_.constFind(loaded);
                                                if (it != edited_.cend()) {
                                                    // An edited value that is null counts as absent,
                                                    // like a NULL cell.
                                                    if (it->isNull())
                                                        return std::nullopt;
                                                    edited.push_back(it->toStdString());
                                                    return std::string_view(edited.back());
                                                }
                                            }
                                            if (rawIsNull(loaded))
                                                return std::nullopt;
                                            return raw(loaded);
                                        });
    // Sent only after the keys are built, right before order_ is replaced.
    Q_EMIT aboutToChange();
    QVector<qint64> sorted(n);
    for (int i = 0; i < n; ++i)
        sorted[i] = order_[pos[i]];
    order_ = std::move(sorted);
}

void StandingQuery::sortLazy(int col, bool asc)
{
    // The sort field of every row, read in one pass, placed by each row's present position
    // (found by key in a sorted copy: far cheaper than a hash for a million rows).
    const int n = int(order_.size());
    std::vector<std::pair<qint64, int>> byKey(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        byKey[size_t(i)] = {order_[i], i};
    std::sort(byKey.begin(), byKey.end());
    auto positionOf = [&byKey](qint64 key) -> int {
        // Pairing the key with INT_MIN finds the first entry with that key, so a duplicate key
        // maps to its first position.
        const auto it = std::lower_bound(byKey.begin(), byKey.end(), std::pair<qint64, int>{key, INT_MIN});
        return it != byKey.end() && it->first == key ? it->second : -1;
    };
    std::string arena;
    QVector<qint64> starts(n, -1);
    QVector<quint32> lengths(n, 0);
    // Order does not matter here, so the statement's own ORDER BY is left out.
    static const QRegularExpression trailingOrder(QStringLiteral("\\s+order\\s+by\\s+[\\w\\s,]+$"),
                                                  QRegularExpression::CaseInsensitiveOption);
    QString unordered = sql_;
    unordered.remove(trailingOrder);
    sqlite::Statement st(
        handle(connection_),
        QStringLiteral("select %1, %2 from (%3)").arg(quoted(keyField_), quoted(fields_[col]), unordered));
    for (int i = 0; i < params_.size(); ++i)
        st.bind(i + 1, params_[i]);
    while (st.step()) {
        const int at = positionOf(sqlite3_column_int64(st.raw(), 0));
        // Keys not shown are skipped, and NULL values leave their start at -1, which the sort
        // treats as absent.
        if (at < 0 || sqlite3_column_type(st.raw(), 1) == SQLITE_NULL)
            continue;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.raw(), 1));
        starts[at] = qint64(arena.size());
        lengths[at] = quint32(sqlite3_column_bytes(st.raw(), 1));
        arena.append(text ? text : "", lengths[at]);
    }
    const Kind kind = kindOf(fields_[col]);
    const QVector<int> pos =
        sortByKind(kind == Kind::Number, kind == Kind::Amount, n, asc, [&](int i) -> std::optional<std::string_view> {
            if (starts[i] < 0)
                return std::nullopt;
            return std::string_view(arena.data() + starts[i], lengths[i]);
        });
    Q_EMIT aboutToChange();
    QVector<qint64> sorted(n);
    for (int i = 0; i < n; ++i)
        sorted[i] = order_[pos[i]];
    order_ = std::move(sorted);
}

// Every write, and cellsOfKeys, calls this first; a query without a table or key field refuses
// with DbError.
void StandingQuery::requireTable() const
{
    if (table_.isEmpty() || keyField_.isEmpty())
        throw DbError(QStringLiteral("查询 %1 不能修改数据").arg(objectName()));
}

// The database delete runs first; if it throws, nothing held changes. The cursor then stays on the
// same index, or moves to the new last row.
void StandingQuery::deleteCurrent()
{
    if (!open_ || current_ < 0)
        return;
    requireTable();
    const QString key = keyOf(current_);
    sqlite::exec(handle(connection_),
                 QStringLiteral("delete from %1 where %2 = ?").arg(quoted(table_), quoted(keyField_)), {key});
    const int row = current_;
    Q_EMIT rowAboutToBeRemoved(row);
    if (lazy_)
        cache_.remove(order_[row]);
    order_.remove(row); // eager: the loaded cells stay; nothing points at them any more
    Q_EMIT rowRemoved(row);
    current_ = order_.isEmpty() ? -1 : std::min(row, int(order_.size()) - 1);
    Q_EMIT currentRowChanged(current_);
}

// fields and values pair by position, and the key goes last to fill the trailing placeholder. The
// held copy changes only after the update succeeds.
void StandingQuery::updateCurrent(const QStringList& fields, const QStringList& values)
{
    if (!open_ || current_ < 0)
        return;
    requireTable();
    QStringList sets;
    for (const QString& f : fields)
        sets << quoted(f) + QStringLiteral(" = ?");
    QVariantList params;
    for (const QString& v : values)
        params << v;
    params << keyOf(current_);
    sqlite::exec(handle(connection_),
                 QStringLiteral("update %1 set %2 where %3 = ?")
                     .arg(quoted(table_), sets.join(QStringLiteral(", ")), quoted(keyField_)),
                 params);
    for (int i = 0; i < fields.size(); ++i) {
        const int col = fieldIndex(fields[i]);
        // A field the statement does not select is written to the table but has nothing held to
        // patch.
        if (col < 0)
            continue;
        if (lazy_) {
            auto it = cache_.find(order_[current_]);
            // Only a row already cached is patched; an uncached row is read fresh from the table
            // when next fetched.
            if (it != cache_.end())
                (*it)[col] = values.value(i);
        } else {
            edited_.insert(int(order_[current_]) * int(fields_.size()) + col, values.value(i));
        }
    }
    Q_EMIT rowUpdated(current_);
}

// The new row is not added to order_; it shows only after the next open(). The value returned is
// the new row's rowid as text.
QString StandingQuery::insertRow(const QStringList& fields, const QStringList& values)
{
    requireTable();
    QStringList marks;
    QStringList names;
    QVariantList params;
    for (int i = 0; i < fields.size(); ++i) {
        marks << QStringLiteral("?");
        names << quoted(fields[i]);
        params << values.value(i);
    }
    sqlite3* db = handle(connection_);
    sqlite::exec(db,
                 QStringLiteral("insert into %1 (%2) values (%3)")
                     .arg(quoted(table_), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                 params);
    return QString::number(sqlite3_last_insert_rowid(db));
}

std::string chineseSortKey(std::string_view utf8)
{
    // One collator is shared by every call and built on first use.
    static const ChineseCollator collator;
    return collator.key(utf8);
}
