#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

// A read-only table of figures as texts: number and money columns sort by value, text columns in
// Chinese order, and the total row (when there is one) stays last whatever the order. The texts
// stay exact (print and export take them); money shows with two decimals and thousands grouped.
class FigureTable : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Kind { Text, Number, Amount };
    FigureTable(const QStringList& titles, const QVector<Kind>& kinds, QObject* parent = nullptr);

    void setRows(const QVector<QStringList>& rows, const QStringList& total = {});
    QStringList titles() const { return titles_; }
    // The rows as shown (sorted), the total row last; what print and export take.
    QVector<QStringList> shownRows() const;
    QString cell(int row, int column) const { return rows_.value(row).value(column); }
    bool isTotalRow(int row) const { return hasTotal_ && row == rows_.size() - 1; }
    int dataRowCount() const { return int(rows_.size()) - (hasTotal_ ? 1 : 0); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    QStringList titles_;
    QVector<Kind> kinds_;
    QVector<QStringList> rows_;
    bool hasTotal_ = false;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

class QTableView;
class QWidget;
// A read-only grid over a figure table, whole rows selected, sorted by a title click; the
// grid's accessible name says what it lists.
QTableView* makeFigureGrid(QWidget* parent, FigureTable* model, const QString& objectName,
                           const QString& accessibleName);
