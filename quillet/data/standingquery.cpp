#include "quillet/data/standingquery.h"

#include "quillet/data/errors.h"
#include "quillet/data/money.h"
#include "quillet/data/sqlite.h"

#include <QSqlDatabase>

#include <algorithm>
#include <optional>

namespace {

bool isAmountField(const QString& f)
{
    static const QStringList amounts = {QStringLiteral("b5"), QStringLiteral("b6"), QStringLiteral("b7"),
                                        QStringLiteral("b8"), QStringLiteral("b9"), QStringLiteral("b10"),
                                        QStringLiteral("ua5"), QStringLiteral("tt1")};
    return amounts.contains(f, Qt::CaseInsensitive);
}

bool isNumberField(const QString& f)
{
    static const QStringList keys = {QStringLiteral("aid"), QStringLiteral("bid"), QStringLiteral("zid"),
                                     QStringLiteral("uaid")};
    return keys.contains(f, Qt::CaseInsensitive);
}

}  // namespace

StandingQuery::StandingQuery(const QString& name, const QString& connection, const QString& sql, const QString& table,
                             const QString& keyField, QObject* parent)
    : QObject(parent), connection_(connection), sql_(sql), table_(table), keyField_(keyField)
{
    setObjectName(name);
}

void StandingQuery::setStatement(const QString& sql, const QVariantList& params)
{
    sql_ = sql;
    params_ = params;
}

void StandingQuery::open()
{
    close();
    sqlite3* db = sqlite::handleOf(QSqlDatabase::database(connection_, false));
    sqlite::Statement st(db, sql_);
    for (int i = 0; i < params_.size(); ++i)
        st.bind(i + 1, params_[i]);
    QStringList fields;
    for (int i = 0; i < st.columnCount(); ++i)
        fields << st.columnName(i);
    QVector<QString> cells;
    const int n = int(fields.size());
    while (st.step()) {
        for (int i = 0; i < n; ++i)
            cells.append(st.text(i));
    }
    Q_EMIT aboutToChange();
    fields_ = fields;
    cells_ = std::move(cells);
    const int rows = n ? int(cells_.size() / n) : 0;
    order_.resize(rows);
    for (int i = 0; i < rows; ++i)
        order_[i] = i;
    current_ = rows ? 0 : -1;
    open_ = true;
    Q_EMIT changed();
    Q_EMIT currentRowChanged(current_);
}

void StandingQuery::close()
{
    if (!open_)
        return;
    Q_EMIT aboutToChange();
    open_ = false;
    cells_.clear();
    order_.clear();
    current_ = -1;
    Q_EMIT changed();
    Q_EMIT currentRowChanged(current_);
}

int StandingQuery::fieldIndex(const QString& field) const
{
    for (int i = 0; i < fields_.size(); ++i) {
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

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

QString StandingQuery::cell(int row, int fieldIndex) const
{
    if (row < 0 || row >= order_.size() || fieldIndex < 0 || fieldIndex >= fields_.size())
        return QString();
    return cells_[order_[row] * fields_.size() + fieldIndex];
}

QString StandingQuery::text(int row, const QString& field) const
{
    const QString v = cell(row, fieldIndex(field));
    return v.isNull() ? QString(QLatin1String("")) : v;
}

StandingQuery::Kind StandingQuery::kindOf(const QString& field) const
{
    if (isNumberField(field))
        return Kind::Number;
    if (isAmountField(field))
        return Kind::Amount;
    return Kind::Text;
}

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
    const int rows = int(order_.size());
    const int currentLoaded = current_ >= 0 ? order_[current_] : -1;
    const bool asc = order == Qt::AscendingOrder;
    // NULL (and, for numbers, a text that is no number) sorts first, as a database does.
    auto byKey = [&](auto keyOf) {
        using Key = decltype(keyOf(0));
        QVector<Key> keys(cells_.size() / std::max(width, 1));
        for (int i = 0; i < keys.size(); ++i)
            keys[i] = keyOf(i);
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            const Key& ka = keys[a];
            const Key& kb = keys[b];
            return asc ? ka < kb : kb < ka;
        });
    };
    Q_EMIT aboutToChange();
    switch (kindOf(field)) {
    case Kind::Number:
        byKey([&](int i) -> std::pair<int, qint64> {
            bool ok = false;
            const qint64 v = cells_[i * width + col].toLongLong(&ok);
            return ok ? std::pair<int, qint64>{1, v} : std::pair<int, qint64>{0, 0};
        });
        break;
    case Kind::Amount:
        byKey([&](int i) -> std::optional<Money> { return Money::parse(cells_[i * width + col]); });
        break;
    case Kind::Text:
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            const QString& ta = cells_[a * width + col];
            const QString& tb = cells_[b * width + col];
            if (ta.isNull() != tb.isNull())
                return asc ? ta.isNull() : tb.isNull();
            const int c = ta.compare(tb);
            return asc ? c < 0 : c > 0;
        });
        break;
    }
    Q_UNUSED(rows);
    current_ = currentLoaded >= 0 ? int(order_.indexOf(currentLoaded)) : current_;
    Q_EMIT changed();
    Q_EMIT currentRowChanged(current_);
}

void StandingQuery::requireTable() const
{
    if (table_.isEmpty() || keyField_.isEmpty())
        throw DbError(QStringLiteral("查询 %1 不能修改数据").arg(objectName()));
}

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
    current_ = order_.isEmpty() ? -1 : std::min(row, int(order_.size()) - 1);
    Q_EMIT currentRowChanged(current_);
}

void StandingQuery::updateCurrent(const QStringList& fields, const QStringList& values)
{
    if (!open_ || current_ < 0)
        return;
    requireTable();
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
        if (col >= 0)
            cells_[order_[current_] * fields_.size() + col] = values.value(i);
    }
    Q_EMIT rowUpdated(current_);
}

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
