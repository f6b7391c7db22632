#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

class StandingQuery;

// Shows chosen fields of a standing query in a grid, with titles the program may rewrite
// (sort arrows). Rows follow the query: reopen, sort and delete.
class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    QueryModel(StandingQuery* query, const QStringList& fields, const QStringList& titles, QObject* parent = nullptr);

    StandingQuery* query() const { return query_; }
    QString field(int column) const { return fields_.value(column); }
    int columnOf(const QString& field) const { return int(fields_.indexOf(field)); }
    QString title(int column) const { return titles_.value(column); }
    void setTitle(int column, const QString& title);
    // A click on a column title: sorts the loaded rows by that column, ascending when sortFlag is
    // 0 and descending otherwise, marks the title with one arrow ("%s ∧" / "%s ∨"), takes the
    // arrow off every other title and flips sortFlag. Nothing happens while the query is closed.
    // Rows reloaded from the query take every arrow off.
    void titleClick(int column, int& sortFlag);
    // The title without its sort arrow.
    QString plainTitle(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QPointer<StandingQuery> query_;
    QStringList fields_;
    QStringList titles_;
    QVector<int> columns_; // field index in the query per column, refreshed on change
    bool sorting_ = false;
    void mapColumns();
    void showArrowOn(int column, bool ascending); // -1: on no column
};
