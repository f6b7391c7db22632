#pragma once

#include "quillet/core/store.h"

#include <QPointer>

class SqliteStore;
class StandingQuery;

// A pick list as the store keeps it: its standing query behind a read-only list, filtered by the
// query's index.
class SqlitePickItemList final : public PickItemList {
    Q_OBJECT
public:
    SqlitePickItemList(StandingQuery* query, QObject* parent);

    // The store's query of a list, for the core's tests and the benchmark.
    static StandingQuery* queryOf(const SqliteStore& store, PickList list);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QString textAt(int row) const override;
    QString keyAt(int row) const override;
    int rowOfKey(const QString& key) const override;
    QVector<int> matchingRows(const QString& typed, bool oncePerText) const override;

private:
    QPointer<StandingQuery> query_;
};
