/*
 * Adapts the store's PickItemList to a one-column editable grid. Rows are translated through an
 * optional new row at model row 0 (offset) and, while filtering or showing each text once, through
 * shown_, the ascending list rows that are visible. The list's signals are relayed: a reset
 * rebuilds shown_ and restarts current_ at the first item, a removal shifts shown_ and current_,
 * and data changes are mapped to visible rows. Edits wait in unsaved_, keyed by item, until
 * postEdits writes them through the store; postNewRow writes the new row.
 */
#include "quillet/entries/picklistmodel.h"

#include "quillet/common/handler.h"

#include <algorithm>

PickListModel::PickListModel(Store* store, PickList list, QObject* parent)
    : QAbstractTableModel(parent), store_(store), list_(list), items_(store->pickItems(list))
{
    PickItemList* items = items_;
    // Forwarded so views drop their indexes before the underlying rows change.
    onSignal(items, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    onSignal(items, &QAbstractItemModel::modelReset, this, [this] {
        // A list read again starts on its first item.
        current_ = items_->rowCount() > 0 ? 0 : -1;
        // Edits typed before the list was read again are forgotten with it.
        unsaved_.clear();
        applyFilter();
        endResetModel();
        Q_EMIT currentMoved();
    });
    onSignal(items, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int row) {
        // rowOfItem gives -1 for a hidden item; only a visible row is announced, and removing_
        // carries that choice over to rowsRemoved.
        const int shown = rowOfItem(row);
        removing_ = shown >= 0;
        if (removing_)
            beginRemoveRows({}, shown, shown);
    });
    onSignal(items, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int row) {
        if (selecting()) {
            // With shown_ {1,4,6} and list row 4 removed, 4 is erased and 6 drops to 5, giving
            // {1,5}. Removing hidden row 3 erases nothing and shifts every later entry, giving
            // {1,3,5}.
            const auto at = std::lower_bound(shown_.begin(), shown_.end(), row);
            for (auto it = shown_.erase(at, at != shown_.end() && *at == row ? at + 1 : at); it != shown_.end(); ++it)
                --*it;
        }
        if (removing_)
            endRemoveRows();
        removing_ = false;
        // The item below a deleted one takes its place; the last one's goes to the one above.
        if (row < current_)
            moveCurrent(current_ - 1);
        else if (row == current_)
            moveCurrent(std::min(row, items_->rowCount() - 1));
    });
    onSignal(items, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        // Each changed list row is mapped to its grid row; rows the filter hides are skipped.
        for (int row = from.row(); row <= to.row(); ++row) {
            const int shown = rowOfItem(row);
            if (shown >= 0)
                Q_EMIT dataChanged(index(shown, 0), index(shown, 0));
        }
    });
    current_ = items->rowCount() > 0 ? 0 : -1;
}

void PickListModel::setFilter(const QString& typed)
{
    // An unchanged text causes no reset, so the grid keeps its selection and open editor.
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
    // Without filter or once-per-text, shown_ stays empty and list rows map to grid rows directly.
    shown_ = selecting() && items_ ? items_->matchingRows(filter_, oncePerText_) : QVector<int>();
}

int PickListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !items_)
        return 0;
    // With 10 items and a new row this is 11; with a filter showing 3 items it is 4.
    return int(selecting() ? shown_.size() : items_->rowCount()) + offset();
}

int PickListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

int PickListModel::itemRowOf(int row) const
{
    if (row < 0 || isNewRow(row))
        return -1;
    row -= offset();
    if (!selecting())
        return row;
    // For example, with a new row and shown_ {2,7}, grid row 2 maps to list row 7, and grid row 3
    // is outside, so -1.
    return row < shown_.size() ? shown_[row] : -1;
}

int PickListModel::rowOfItem(int itemRow) const
{
    if (itemRow < 0)
        return -1;
    if (!selecting())
        return itemRow + offset();
    const auto at = std::lower_bound(shown_.cbegin(), shown_.cend(), itemRow);
    // The binary search depends on shown_ staying ascending.
    return at != shown_.cend() && *at == itemRow ? int(at - shown_.cbegin()) + offset() : -1;
}

QString PickListModel::currentText() const
{
    return items_ ? items_->textAt(current_) : QString();
}

void PickListModel::setCurrentRow(int row)
{
    const int itemRow = itemRowOf(row);
    // Both the new row and hidden or out-of-range rows give no item row, so current_ stays put.
    if (itemRow >= 0 && row < rowCount())
        moveCurrent(itemRow);
}

void PickListModel::moveCurrent(int itemRow)
{
    if (itemRow == current_)
        return;
    const int before = rowOfItem(current_);
    current_ = itemRow;
    const int after = rowOfItem(itemRow);
    // Repaints just the two row headers so the ▶ mark moves; rows that are not shown are skipped.
    if (before >= 0 && before < rowCount())
        Q_EMIT headerDataChanged(Qt::Vertical, before, before);
    if (after >= 0 && after < rowCount())
        Q_EMIT headerDataChanged(Qt::Vertical, after, after);
    Q_EMIT currentMoved();
}

QVariant PickListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    if (isNewRow(index.row()))
        return newText_;
    const int row = itemRowOf(index.row());
    // A pending edit's text wins over the stored one until it is posted or dropped.
    if (!unsaved_.isEmpty()) {
        const auto it = unsaved_.constFind(items_->keyAt(row));
        if (it != unsaved_.cend())
            return *it;
    }
    return items_->textAt(row);
}

QVariant PickListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return QStringLiteral("菜单项");
    if (isNewRow(section))
        return QStringLiteral("*");
    // The current_ >= 0 test keeps the mark off rows whose item row is also -1.
    return itemRowOf(section) == current_ && current_ >= 0 ? QStringLiteral("▶") : QString();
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
    // Longer input is cut to kMaxText, 160 characters.
    const QString text = value.toString().left(kMaxText);
    if (isNewRow(index.row())) {
        newText_ = text;
        Q_EMIT dataChanged(index, index);
        return true;
    }
    const int row = itemRowOf(index.row());
    const QString key = items_->keyAt(row);
    // Kept until posted or the user moves to another row: 取  消 must be able to discard it.
    if (items_->textAt(row) == text)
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
        // Taken first: what the write sets off may post this very edit again.
        const QString text = unsaved_.value(key);
        // The row is looked up by key at each pass; a key no longer in the list is dropped without
        // a write.
        const int row = items_->rowOfKey(key);
        if (row >= 0)
            requireDone(store_->editPickItem(list_, key, text));
        unsaved_.remove(key);
        if (const int shown = rowOfItem(row); shown >= 0)
            Q_EMIT dataChanged(index(shown, 0), index(shown, 0));
    }
}

void PickListModel::dropEdits()
{
    if (unsaved_.isEmpty())
        return;
    unsaved_.clear();
    // The whole column is refreshed because the rows that held edits are no longer recorded.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void PickListModel::deleteCurrent()
{
    if (current_ >= 0) // nothing on an empty list
        requireDone(store_->deletePickItem(list_, items_->keyAt(current_)));
}

void PickListModel::startNewRow()
{
    if (newRow_)
        return;
    // The new row takes grid row 0, and offset() pushes every item one row down.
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
        // A new row left empty is dropped instead of written.
        dropNewRow();
        return false;
    }
    // A refused write throws here and the typed row stays for another try. A written row shows
    // as the newest item of the list read again.
    requireDone(store_->addPickItem(list_, newText_));
    // A reset, since offset() goes from 1 to 0 and every row shifts up by one.
    beginResetModel();
    newRow_ = false;
    newText_.clear();
    endResetModel();
    return true;
}
