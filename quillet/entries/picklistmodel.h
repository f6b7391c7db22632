#pragma once

#include "quillet/core/store.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

// One pick list for an editable grid: the store's items, newest first, edited in place, plus at
// most one new row on top that is written only when it got a text. It keeps the item the dialog
// works on (its current item, marked ▶ in the row indicator, the new row *): the first item when
// the list is read again, the one that takes a deleted item's place. A filter shows only the items
// matching a typed text (a substring, pinyin initials or pinyin).
class PickListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kMaxText = 160;

    PickListModel(Store* store, PickList list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edited item, like the new row, keeps its text unwritten until posted (postEdits) or
    // dropped; an item whose write failed keeps showing the typed text.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    bool hasNewRow() const { return newRow_; }
    bool isNewRow(int row) const { return newRow_ && row == 0; }
    // Model row of a list row and back (-1 for the new row, a row the filter hides, or none).
    int rowOfItem(int itemRow) const;
    int itemRowOf(int row) const;

    // The row of the current item (-1 when none or hidden), and its text.
    int currentRow() const { return rowOfItem(current_); }
    QString currentText() const;
    // The item at that row becomes current; nothing for the new row or outside the rows.
    void setCurrentRow(int row);

    // Shows only the items matching typed; all of them for an empty text. Unwritten edits stay.
    void setFilter(const QString& typed);
    bool isFiltered() const { return filtered_; }
    // While on (the dialog is shown), each text shows once, at its first row: a list that holds a
    // text twice (older saves filed it again) offers it once. Off, the rows are the list's, which
    // costs nothing to follow.
    void setOncePerText(bool on);

    void startNewRow();
    // Writes the new row when it has a text (the list, read again, has it on top, current); drops
    // it when it has none. True when a row was written. Throws the refusal; the row then stays.
    bool postNewRow();
    void dropNewRow();
    bool hasEdits() const { return !unsaved_.isEmpty(); }
    // Writes the edited items. Throws the refusal; what is still unwritten stays.
    void postEdits();
    // Forgets edits that were never written.
    void dropEdits();
    // Deletes the current item (every row of its text). Throws the refusal.
    void deleteCurrent();

signals:
    // The current item moved because the list changed (read again, a row removed).
    void currentMoved();

private:
    void moveCurrent(int itemRow);
    void applyFilter();
    int offset() const { return newRow_ ? 1 : 0; }
    bool selecting() const { return filtered_ || oncePerText_; }

    QPointer<Store> store_;
    PickList list_;
    QPointer<PickItemList> items_;
    bool newRow_ = false;
    QString newText_;
    int current_ = -1;                // row of the current item in the list
    QHash<QString, QString> unsaved_; // item key -> typed text not yet written
    QString filter_;
    bool filtered_ = false;
    bool oncePerText_ = false;
    QVector<int> shown_; // with a filter or once per text: the list rows shown, ascending
    bool removing_ = false;
};
