#include "quillet/entries/picklistmodel.h"

#include "quillet/core/standingquery.h"
#include "quillet/shell/handler.h"

namespace {
const QString kField = QStringLiteral("z1");
const QString kKey = QStringLiteral("zid");
} // namespace

PickListModel::PickListModel(TDataModule2* data, TDataModule2::PickList list, QObject* parent)
    : QAbstractTableModel(parent), data_(data), list_(list), query_(data->pickList(list))
{
    StandingQuery* query = query_;
    onSignal(query, &StandingQuery::aboutToChange, this, [this] { beginResetModel(); });
    onSignal(query, &StandingQuery::changed, this, [this] {
        shownCurrent_ = query_->currentRow();
        unsaved_.clear();
        endResetModel();
    });
    onSignal(query, &StandingQuery::rowAboutToBeRemoved, this,
             [this](int row) { beginRemoveRows({}, rowOfQuery(row), rowOfQuery(row)); });
    onSignal(query, &StandingQuery::rowRemoved, this, [this] { endRemoveRows(); });
    onSignal(query, &StandingQuery::rowUpdated, this, [this](int row) {
        const QModelIndex i = index(rowOfQuery(row), 0);
        Q_EMIT dataChanged(i, i);
    });
    onSignal(query, &StandingQuery::currentRowChanged, this, &PickListModel::currentMoved);
    shownCurrent_ = query->currentRow();
}

int PickListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !query_)
        return 0;
    return query_->rowCount() + (newRow_ ? 1 : 0);
}

int PickListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

int PickListModel::queryRowOf(int row) const
{
    if (row < 0 || isNewRow(row))
        return -1;
    return row - (newRow_ ? 1 : 0);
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
        if (row >= 0) {
            const QModelIndex i = index(rowOfQuery(row), 0);
            Q_EMIT dataChanged(i, i);
        }
    }
}

void PickListModel::dropEdits()
{
    if (unsaved_.isEmpty())
        return;
    unsaved_.clear();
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
