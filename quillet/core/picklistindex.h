#pragma once

#include "quillet/core/pinyinmatch.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVector>

#include <memory>

class StandingQuery;

// The distinct items of a pick list (a text field of a standing query), most recently used first
// (the query lists the newest row first), with their pinyin keys, for completing typed text and
// filtering the list. It follows the query: any reopen, edit or delete makes it read the rows
// again at the next question; the keys of texts it already knew are kept.
class PickListIndex : public QObject {
    Q_OBJECT
public:
    explicit PickListIndex(StandingQuery* query, const QString& field = QStringLiteral("z1"));

    // The one index of a query, made on first use and owned by the query.
    static PickListIndex* of(StandingQuery* query);

    // Distinct items matching what was typed, most recently used first, at most limit of them.
    // Nothing for an empty text.
    QStringList complete(const QString& typed, int limit);
    // The rows of the query whose item matches (all rows for an empty text), in the query's order.
    QVector<int> matchingRows(const QString& typed);
    // Number of distinct items.
    int itemCount();

private:
    struct Item {
        QString text;
        const pinyin::Keys* keys;
    };
    void refresh();

    QPointer<StandingQuery> query_;
    QString field_;
    bool stale_ = true;
    QVector<Item> items_;
    QVector<int> rowItem_; // item of each row of the query
    struct Entry {
        std::shared_ptr<const pinyin::Keys> keys;
        quint64 generation = 0; // the refresh that last met the text
        int item = -1;          // its item in that refresh
    };
    quint64 generation_ = 0;
    QHash<QString, Entry> entries_;
};
