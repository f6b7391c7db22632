#include "quillet/entries/picklistmodel.h"

#include "quillet/common/handler.h"
#include "quillet/core/picklistindex.h"
#include "quillet/core/standingquery.h"

#include <algorithm>

namespace {
const QString kField = QStringLiteral("z1");
const QString kKey = QStringLiteral("zid");
} // namespace

PickListModel::PickListModel(SqliteStore* data, PickList list, QObject* parent)
    : QAbstractTableModel(parent), data_(data), list_(list), query_(data->pickList(list)),
      // Made before the connections below, so it hears of a change before this model asks it.
      index_(PickListIndex::of(query_))
{
    StandingQuery* query = query_;
    onSignal(query, &StandingQuery::aboutToChange, this, [this] { beginResetModel(); });
    onSignal(query, &StandingQuery::changed, this, [this] {
        shownCurrent_ = query_->currentRow();
        unsaved_.clear();
        applyFilter();
        endResetModel();
    });
    onSignal(query, &StandingQuery::rowAboutToBeRemoved, this, [this](int row) {
        const int shown = rowOfQuery(row);
        removing_ = shown >= 0;
        if (removing_)
            beginRemoveRows({}, shown, shown);
    });
    onSignal(query, &StandingQuery::rowRemoved, this, [this](int row) {
        if (selecting()) {
            const auto at = std::lower_bound(shown_.begin(), shown_.end(), row);
            for (auto it = shown_.erase(at, at != shown_.end() && *at == row ? at + 1 : at); it != shown_.end(); ++it)
                --*it;
        }
        if (removing_)
            endRemoveRows();
        removing_ = false;
    });
    onSignal(query, &StandingQuery::rowUpdated, this, [this](int row) {
        const int shown = rowOfQuery(row);
        if (shown >= 0)
            Q_EMIT dataChanged(index(shown, 0), index(shown, 0));
    });
    onSignal(query, &StandingQuery::currentRowChanged, this, &PickListModel::currentMoved);
    shownCurrent_ = query->currentRow();
}

void PickListModel::setFilter(const QString& typed)
{
    if (typed == filter_)
        return;
    beginResetModel();
    filter_ = typed;
    applyFilter();
    endResetModel();
}

void PickListModel::setOncePerText(bool on)
{
    if (on == oncePerText_)
        return;
    beginResetModel();
    oncePerText_ = on;
    applyFilter();
    endResetModel();
}

void PickListModel::applyFilter()
{
    filtered_ = !filter_.isEmpty();
    shown_ = selecting() ? index_->matchingRows(filter_, oncePerText_) : QVector<int>();
}

int PickListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !query_)
        return 0;
    return int(selecting() ? shown_.size() : query_->rowCount()) + offset();
}

int PickListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

int PickListModel::queryRowOf(int row) const
{
    if (row < 0 || isNewRow(row))
        return -1;
    row -= offset();
    if (!selecting())
        return row;
    return row < shown_.size() ? shown_[row] : -1;
}

int PickListModel::rowOfQuery(int queryRow) const
{
    if (queryRow < 0)
        return -1;
    if (!selecting())
        return queryRow + offset();
    const auto at = std::lower_bound(shown_.cbegin(), shown_.cend(), queryRow);
    return at != shown_.cend() && *at == queryRow ? int(at - shown_.cbegin()) + offset() : -1;
}

QVariant PickListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    if (isNewRow(index.row()))
        return newText_;
    const int row = queryRowOf(index.row());
    if (!unsaved_.isEmpty()) {
        const auto it = unsaved_.constFind(query_->text(row, kKey));
        if (it != unsaved_.cend())
            return *it;
    }
    return query_->text(row, kField);
}

QVariant PickListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return QStringLiteral("菜单项");
    if (isNewRow(section))
        return QStringLiteral("*");
    return queryRowOf(section) == shownCurrent_ && shownCurrent_ >= 0 ? QStringLiteral("▶") : QString();
}

Qt::ItemFlags PickListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool PickListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const QString text = value.toString().left(kMaxText);
    if (isNewRow(index.row())) {
        newText_ = text;
        Q_EMIT dataChanged(index, index);
        return true;
    }
    const int row = queryRowOf(index.row());
    const QString key = query_->text(row, kKey);
    // Kept until posted or the user moves to another row: 取  消 must be able to discard it.
    if (query_->text(row, kField) == text)
        unsaved_.remove(key);
    else
        unsaved_.insert(key, text);
    Q_EMIT dataChanged(index, index);
    return true;
}

void PickListModel::postEdits()
{
    while (!unsaved_.isEmpty()) {
        const QString key = unsaved_.constBegin().key();
        // Taken first: moving the current row below may post this very edit again.
        const QString text = unsaved_.value(key);
        int row = -1;
        for (int r = 0; r < query_->rowCount() && row < 0; ++r) {
            if (query_->text(r, kKey) == key)
                row = r;
        }
        if (row >= 0)
            data_->editPickItem(list_, key, text);
        unsaved_.remove(key);
        if (const int shown = rowOfQuery(row); shown >= 0)
            Q_EMIT dataChanged(index(shown, 0), index(shown, 0));
    }
}

void PickListModel::dropEdits()
{
    if (unsaved_.isEmpty())
        return;
    unsaved_.clear();
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void PickListModel::startNewRow()
{
    if (newRow_)
        return;
    beginInsertRows({}, 0, 0);
    newRow_ = true;
    newText_.clear();
    endInsertRows();
}

void PickListModel::dropNewRow()
{
    if (!newRow_)
        return;
    beginRemoveRows({}, 0, 0);
    newRow_ = false;
    newText_.clear();
    endRemoveRows();
}

bool PickListModel::postNewRow()
{
    if (!newRow_)
        return false;
    if (newText_.isEmpty()) {
        dropNewRow();
        return false;
    }
    // A failed write throws here and the typed row stays for another try. A written row shows
    // as the newest item of the reopened list.
    data_->addPickItem(list_, newText_);
    beginResetModel();
    newRow_ = false;
    newText_.clear();
    endResetModel();
    return true;
}

void PickListModel::currentMoved(int queryRow)
{
    const int before = rowOfQuery(shownCurrent_);
    shownCurrent_ = queryRow;
    const int after = rowOfQuery(queryRow);
    if (before >= 0 && before < rowCount())
        Q_EMIT headerDataChanged(Qt::Vertical, before, before);
    if (after >= 0 && after < rowCount())
        Q_EMIT headerDataChanged(Qt::Vertical, after, after);
}
