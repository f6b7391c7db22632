/*
 * Presents chosen fields of a StandingQuery as table columns and keeps views in step with the
 * query's signals. A reload is a model reset, a removal removes one row, and an update repaints
 * one row. Each column maps to a field index of the query, mapped again on every reload. Titles
 * double as sort marks: titleClick sorts through the query and puts one arrow on its title. A
 * reload not caused by a sort clears every arrow. Amount fields are right-aligned and shown
 * through shownAmount, while the edit role keeps the stored text.
 */
#include "quillet/core/querymodel.h"

#include "quillet/core/money.h"
#include "quillet/core/standingquery.h"

QueryModel::QueryModel(StandingQuery* query, const QStringList& fields, const QStringList& titles, QObject* parent)
    : QAbstractTableModel(parent), query_(query), fields_(fields), titles_(titles)
{
    mapColumns();
    connect(query, &StandingQuery::aboutToChange, this, [this] { beginResetModel(); });
    // Field indices are mapped again before the reset ends, so views that read data afterwards use
    // the reloaded query's columns.
    connect(query, &StandingQuery::changed, this, [this] {
        mapColumns();
        endResetModel();
        // Reloaded rows are in the query's own order again: no title claims a sort.
        if (!sorting_)
            showArrowOn(-1, true);
    });
    connect(query, &StandingQuery::rowAboutToBeRemoved, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(query, &StandingQuery::rowRemoved, this, [this] { endRemoveRows(); });
    // An updated row repaints across every column.
    connect(query, &StandingQuery::rowUpdated, this,
            [this](int row) { Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1)); });
}

void QueryModel::mapColumns()
{
    columns_.clear();
    // A column maps to -1 when the query is gone.
    for (const QString& f : fields_)
        columns_ << (query_ ? query_->fieldIndex(f) : -1);
}

void QueryModel::setTitle(int column, const QString& title)
{
    if (column < 0 || column >= titles_.size())
        return;
    titles_[column] = title;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void QueryModel::titleClick(int column, int& sortFlag)
{
    if (!query_ || !query_->isOpen() || column < 0 || column >= columnCount())
        return;
    // A sortFlag of 0 sorts ascending and becomes 1; the next click sorts descending and sets it
    // back to 0. sorting_ lets the reload handler leave the titles alone while sortBy runs.
    const bool ascending = sortFlag == 0;
    sorting_ = true;
    query_->sortBy(field(column), ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    sorting_ = false;
    showArrowOn(column, ascending);
    sortFlag = ascending ? 1 : 0;
}

void QueryModel::showArrowOn(int column, bool ascending)
{
    // Only the sorted column shows an arrow: an arrow left on another title would claim an order
    // the rows do not have.
    for (int c = 0; c < columnCount(); ++c) {
        const QString plain = plainTitle(c);
        // A title "Amount" becomes "Amount ∧" or "Amount ∨". Other titles are rewritten only when
        // they carried an arrow, so an unchanged title emits no headerDataChanged.
        if (c == column)
            setTitle(c, QString(ascending ? QStringLiteral("%1 ∧") : QStringLiteral("%1 ∨")).arg(plain));
        else if (plain != title(c))
            setTitle(c, plain);
    }
}

QString QueryModel::plainTitle(int column) const
{
    QString plain = title(column).trimmed();
    // Only one trailing arrow is removed, together with the space before it: "Amount ∨" gives
    // "Amount".
    if (plain.endsWith(QStringLiteral("∨")) || plain.endsWith(QStringLiteral("∧"))) {
        plain.chop(1);
        plain = plain.trimmed();
    }
    return plain;
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !query_ ? 0 : query_->rowCount();
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(fields_.size());
}

namespace {

bool isAmountField(const QString& field)
{
    static const QStringList amounts = {QStringLiteral("b5"), QStringLiteral("b6"), QStringLiteral("b7"),
                                        QStringLiteral("b8"), QStringLiteral("b9"), QStringLiteral("b10"),
                                        QStringLiteral("ua5")};
    return amounts.contains(field);
}

} // namespace

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    // Amounts read as amounts: right-aligned.
    if (role == Qt::TextAlignmentRole && index.isValid())
        return isAmountField(field(index.column())) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    if (!index.isValid() || !query_ || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole))
        return {};
    // columns_.value gives -1 for a column outside the map. A null cell becomes an empty QVariant,
    // not an empty string.
    const QString v = query_->cell(index.row(), columns_.value(index.column(), -1));
    if (v.isNull())
        return {};
    // An amount reads with two decimals; editing and sorting keep the stored text.
    if (role != Qt::EditRole && isAmountField(field(index.column())))
        return shownAmount(v);
    return v;
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return titles_.value(section);
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QAbstractTableModel::headerData(section, orientation, role);
}
