/*
 * Holds the whole result of one SQL statement in memory and serves it as rows with a movable
 * current row. open runs the statement on the sqlite handle of the named Qt connection and packs
 * every cell's text end to end into one string, with ends_ holding each cell's end offset and a
 * kNull bit for NULLs. order_ maps display rows to loaded rows, so sorting and deleting only
 * rearrange order_, while edited_ overlays values written by updateCurrent, keyed by loaded cell
 * index. Listeners hear aboutToChange and changed around reloads and sorts, row signals for
 * removals and updates, and currentRowChanged whenever the current row moves.
 */
#include "quillet/data/standingquery.h"

#include "quillet/data/errors.h"
#include "quillet/data/money.h"
#include "quillet/data/sqlite.h"

#include <QSqlDatabase>

#include <sqlite3.h>

#include <algorithm>
#include <deque>
#include <optional>

namespace {

// Amount fields, matched case-insensitively by name, sort as Money values.
bool isAmountField(const QString& f)
{
    static const QStringList amounts = {QStringLiteral("b5"), QStringLiteral("b6"), QStringLiteral("b7"),
                                        QStringLiteral("b8"), QStringLiteral("b9"), QStringLiteral("b10"),
                                        QStringLiteral("ua5"), QStringLiteral("tt1")};
    return amounts.contains(f, Qt::CaseInsensitive);
}

// Key fields sort as integers.
bool isNumberField(const QString& f)
{
    static const QStringList keys = {QStringLiteral("aid"), QStringLiteral("bid"), QStringLiteral("zid"),
                                     QStringLiteral("uaid")};
    return keys.contains(f, Qt::CaseInsensitive);
}

}  // namespace

// table and keyField may be left empty for a read-only query; requireTable then refuses every
// write.
StandingQuery::StandingQuery(const QString& name, const QString& connection, const QString& sql, const QString& table,
                             const QString& keyField, QObject* parent)
    : QObject(parent), connection_(connection), sql_(sql), table_(table), keyField_(keyField)
{
    setObjectName(name);
}

// Takes effect at the next open; the loaded rows stay as they are.
void StandingQuery::setStatement(const QString& sql, const QVariantList& params)
{
    sql_ = sql;
    params_ = params;
}

void StandingQuery::open()
{
    // Closing first, and building into locals that are swapped in only after the last step, means
    // a throw while loading leaves the query closed rather than half filled.
    close();
    sqlite3* db = sqlite::handleOf(QSqlDatabase::database(connection_, false));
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
            // A NULL records the current end with kNull set, so it spans zero bytes and the next
            // cell's start is unaffected.
            if (sqlite3_column_type(raw, i) == SQLITE_NULL) {
                ends.append(quint32(arena.size()) | kNull);
                continue;
            }
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, i));
            // sqlite3_column_text is called before sqlite3_column_bytes so the byte count is that
            // of the UTF-8 text; appending by length keeps embedded NUL bytes.
            arena.append(text ? text : "", size_t(sqlite3_column_bytes(raw, i)));
            // Offsets must fit in the bits kOffset masks, below the kNull flag; a larger result
            // throws here.
            if (arena.size() > kOffset)
                throw DbError(QStringLiteral("查询 %1 的结果太大").arg(objectName()));
            ends.append(quint32(arena.size()));
        }
        ++rows;
    }
    Q_EMIT aboutToChange();
    fields_ = fields;
    arena_ = std::move(arena);
    ends_ = std::move(ends);
    edited_.clear();
    loadedRows_ = rows;
    order_.resize(rows);
    for (int i = 0; i < rows; ++i)
        order_[i] = i;
    current_ = rows ? 0 : -1;
    open_ = true;
    Q_EMIT changed();
    Q_EMIT currentRowChanged(current_);
}

// A cell spans from the previous cell's end to its own, both masked free of kNull. Cells "ab",
// NULL, "c" give ends 2, 2|kNull, 3, so cell 2 spans bytes 2 to 3.
std::string_view StandingQuery::raw(int loadedCell) const
{
    const quint32 start = loadedCell > 0 ? (ends_[loadedCell - 1] & kOffset) : 0;
    const quint32 end = ends_[loadedCell] & kOffset;
    return std::string_view(arena_.data() + start, end - start);
}

// Does nothing, and emits nothing, when already closed.
void StandingQuery::close()
{
    if (!open_)
        return;
    Q_EMIT aboutToChange();
    open_ = false;
    arena_.clear();
    ends_.clear();
    edited_.clear();
    loadedRows_ = 0;
    order_.clear();
    current_ = -1;
    Q_EMIT changed();
    Q_EMIT currentRowChanged(current_);
}

// Linear, case-insensitive search; the first of duplicate names wins, and -1 means no such field.
int StandingQuery::fieldIndex(const QString& field) const
{
    for (int i = 0; i < fields_.size(); ++i) {
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The row is clamped into range, or -1 when there are no rows; no signal is emitted when it does
// not change.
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

void StandingQuery::next()
{
    setCurrentRow(current_ + 1);
}

void StandingQuery::prior()
{
    setCurrentRow(std::max(current_ - 1, 0));
}

// row is a display row, mapped through order_; an edited value wins over the loaded one. A null
// QString means NULL or out of range, while an empty text comes back as an empty non-null string.
QString StandingQuery::cell(int row, int fieldIndex) const
{
    if (row < 0 || row >= order_.size() || fieldIndex < 0 || fieldIndex >= fields_.size())
        return QString();
    // With three fields, display row 0 mapped to loaded row 5 and field 1, this gives loaded cell
    // 16.
    const int loaded = order_[row] * int(fields_.size()) + fieldIndex;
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

QString StandingQuery::text(int row, const QString& field) const
{
    // Never null: NULL, unknown fields and rows out of range all read as an empty text.
    const QString v = cell(row, fieldIndex(field));
    return v.isNull() ? QString(QLatin1String("")) : v;
}

// Chosen by the field's name alone, whatever the column holds.
StandingQuery::Kind StandingQuery::kindOf(const QString& field) const
{
    if (isNumberField(field))
        return Kind::Number;
    if (isAmountField(field))
        return Kind::Amount;
    return Kind::Text;
}

// Takes "field" or "field DESC"; any second word other than DESC sorts ascending, and an empty
// text names no field, so nothing happens.
void StandingQuery::sortBy(const QString& sortText)
{
    const QStringList parts = sortText.simplified().split(QLatin1Char(' '));
    const bool descending = parts.size() > 1 && parts[1].compare(QStringLiteral("DESC"), Qt::CaseInsensitive) == 0;
    sortBy(parts.value(0), descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void StandingQuery::sortBy(const QString& field, Qt::SortOrder order)
{
    const int col = fieldIndex(field);
    if (!open_ || col < 0)
        return;
    const int width = int(fields_.size());
    // The current row's loaded index is kept so that it stays current wherever the sort moves it.
    const int currentLoaded = current_ >= 0 ? order_[current_] : -1;
    const bool asc = order == Qt::AscendingOrder;
    // Values of edited cells count as they are now.
    auto valueOf = [&](int row, std::string& scratch) -> std::optional<std::string_view> {
        const int loaded = row * width + col;
        if (!edited_.isEmpty()) {
            const auto it = edited_.constFind(loaded);
            if (it != edited_.cend()) {
                if (it->isNull())
                    return std::nullopt;
                scratch = it->toStdString();
                return std::string_view(scratch);
            }
        }
        if (rawIsNull(loaded))
            return std::nullopt;
        return raw(loaded);
    };
    // NULL (and, for numbers, a text that is no number) sorts first, as a database does.
    auto byKey = [&](auto keyOf) {
        using Key = decltype(keyOf(0));
        // Keys are indexed by loaded row, since order_ holds loaded rows.
        QVector<Key> keys(loadedRows_);
        for (int i = 0; i < loadedRows_; ++i)
            keys[i] = keyOf(i);
        // A stable sort keeps ties in their previous order; descending swaps the operands rather
        // than reversing, so ties still keep that order.
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            return asc ? keys[a] < keys[b] : keys[b] < keys[a];
        });
    };
    Q_EMIT aboutToChange();
    std::string scratch;
    switch (kindOf(field)) {
    case Kind::Number:
        byKey([&](int i) -> std::pair<int, qint64> {
            const auto v = valueOf(i, scratch);
            bool ok = false;
            const qint64 n = v ? QByteArrayView(v->data(), qsizetype(v->size())).toLongLong(&ok) : 0;
            // NULLs and non-numbers get first component 0, so ascending puts them first: "12",
            // NULL, "x", "3" become NULL, "x", 3, 12.
            return ok ? std::pair<int, qint64>{1, n} : std::pair<int, qint64>{0, 0};
        });
        break;
    case Kind::Amount:
        byKey([&](int i) -> std::optional<Money> {
            const auto v = valueOf(i, scratch);
            // An empty optional compares less than any Money, so NULLs and unparseable texts sort
            // first ascending.
            return v ? Money::parse(*v) : std::nullopt;
        });
        break;
    case Kind::Text: {
        // UTF-8 byte order is code point order.
        std::deque<std::string> keep;  // stable addresses for the views below
        QVector<std::optional<std::string_view>> keys(loadedRows_);
        for (int i = 0; i < loadedRows_; ++i) {
            auto v = valueOf(i, scratch);
            // Only views into scratch need copying; loaded values point into the arena, which the
            // sort leaves alone.
            if (v && v->data() == scratch.data()) {
                keep.push_back(scratch);
                v = std::string_view(keep.back());
            }
            keys[i] = v;
        }
        std::stable_sort(order_.begin(), order_.end(),
                         [&](int a, int b) { return asc ? keys[a] < keys[b] : keys[b] < keys[a]; });
        break;
    }
    }
    // With no current row before the sort, it stays -1.
    current_ = currentLoaded >= 0 ? int(order_.indexOf(currentLoaded)) : current_;
    Q_EMIT changed();
    Q_EMIT currentRowChanged(current_);
}

void StandingQuery::requireTable() const
{
    if (table_.isEmpty() || keyField_.isEmpty())
        throw DbError(QStringLiteral("查询 %1 不能修改数据").arg(objectName()));
}

// The database row is deleted first; if that throws, nothing in memory changes. The key comes from
// the current row's key field.
void StandingQuery::deleteCurrent()
{
    if (!open_ || current_ < 0)
        return;
    requireTable();
    const QString key = text(keyField_);
    sqlite3* db = sqlite::handleOf(QSqlDatabase::database(connection_, false));
    sqlite::exec(db, QStringLiteral("delete from %1 where %2 = ?").arg(table_, keyField_), {key});
    const int row = current_;
    Q_EMIT rowAboutToBeRemoved(row);
    order_.remove(row);  // the loaded cells stay; nothing points at them any more
    Q_EMIT rowRemoved(row);
    // The row after takes the removed one's place; removing the last row makes the previous one
    // current.
    current_ = order_.isEmpty() ? -1 : std::min(row, int(order_.size()) - 1);
    Q_EMIT currentRowChanged(current_);
}

void StandingQuery::updateCurrent(const QStringList& fields, const QStringList& values)
{
    if (!open_ || current_ < 0)
        return;
    requireTable();
    // Field names go into the statement text as given; only the values and the key are bound.
    QStringList sets;
    for (const QString& f : fields)
        sets << f + QStringLiteral(" = ?");
    QVariantList params;
    for (const QString& v : values)
        params << v;
    params << text(keyField_);
    sqlite3* db = sqlite::handleOf(QSqlDatabase::database(connection_, false));
    sqlite::exec(db, QStringLiteral("update %1 set %2 where %3 = ?").arg(table_, sets.join(QStringLiteral(", ")), keyField_),
                 params);
    for (int i = 0; i < fields.size(); ++i) {
        const int col = fieldIndex(fields[i]);
        // Fields not in the result are written to the database only. The edit is keyed by loaded
        // cell, so it follows its row through later sorts; a missing value counts as an empty
        // text.
        if (col >= 0)
            edited_.insert(order_[current_] * int(fields_.size()) + col, values.value(i));
    }
    Q_EMIT rowUpdated(current_);
}

// Needs no open result and adds nothing to the loaded rows; it returns the connection's last
// inserted rowid as text, and missing values are bound as empty texts.
QString StandingQuery::insertRow(const QStringList& fields, const QStringList& values)
{
    requireTable();
    QStringList marks;
    QVariantList params;
    for (int i = 0; i < fields.size(); ++i) {
        marks << QStringLiteral("?");
        params << values.value(i);
    }
    sqlite3* db = sqlite::handleOf(QSqlDatabase::database(connection_, false));
    sqlite::exec(db,
                 QStringLiteral("insert into %1 (%2) values (%3)")
                     .arg(table_, fields.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                 params);
    sqlite::Statement st(db, QStringLiteral("select last_insert_rowid()"));
    st.step();
    return st.text(0);
}
