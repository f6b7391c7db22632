#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

#include "quillet/core/sqlitestore.h"
#include "quillet/core/standingquery.h"

class PickListIndex;

// One pick list (a1 or a2) for an editable grid: the item texts z1 of its standing query, newest
// first, edited in place, plus at most one new row on top that is written only when it got a
// text. The row indicator shows the query's current row (▶) and the new row (*). A filter shows
// only the items matching a typed text (a substring, pinyin initials or pinyin).
class PickListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kMaxText = 160;

    PickListModel(SqliteStore* data, PickList list, QObject* parent = nullptr);
    StandingQuery* query() const { return query_; }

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
    // Model row of a query row and back (-1 for the new row, a row the filter hides, or none).
    int rowOfQuery(int queryRow) const;
    int queryRowOf(int row) const;

    // Shows only the items matching typed; all of them for an empty text. Unwritten edits stay.
    void setFilter(const QString& typed);
    bool isFiltered() const { return filtered_; }
    // While on (the dialog is shown), each text shows once, at its first row: a list that holds a
    // text twice (older saves filed it again) offers it once. Off, the rows are the query's, which
    // costs nothing to follow.
    void setOncePerText(bool on);

    void startNewRow();
    // Writes the new row when it has a text and reopens the list (it then stands on top, current);
    // drops it when it has none. True when a row was written. Throws DbError; the row then stays.
    bool postNewRow();
    void dropNewRow();
    bool hasEdits() const { return !unsaved_.isEmpty(); }
    // Writes the edited items. Throws DbError; what is still unwritten stays.
    void postEdits();
    // Forgets edits that were never written.
    void dropEdits();

private:
    void currentMoved(int queryRow);
    void applyFilter();
    int offset() const { return newRow_ ? 1 : 0; }

    SqliteStore* data_;
    PickList list_;
    QPointer<StandingQuery> query_;
    bool newRow_ = false;
    QString newText_;
    int shownCurrent_ = -1;
    QHash<QString, QString> unsaved_; // zid -> typed text not yet written
    PickListIndex* index_;
    QString filter_;
    bool filtered_ = false;
    bool oncePerText_ = false;
    QVector<int> shown_; // with a filter or once per text: the query rows shown, ascending
    bool selecting() const { return filtered_ || oncePerText_; }
    bool removing_ = false;
};
