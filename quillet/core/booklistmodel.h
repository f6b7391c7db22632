#pragma once

#include "quillet/core/records.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

class Store;

// The books for a grid, newest first as the store lists them: number, name, remark and the date
// given when each was made. Read again whenever the store says the books changed, or when asked.
class BookListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The titles of the four columns, in that order.
    BookListModel(Store* store, const QStringList& titles, QObject* parent = nullptr);

    // Reads the books again from the store.
    void reload();
    Book bookAt(int row) const;             // an empty book outside the rows
    int rowOf(const QString& bookId) const; // -1 when not listed

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Store* store_;
    QStringList titles_;
    QVector<Book> books_;
};
