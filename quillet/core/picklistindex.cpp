#include "quillet/core/picklistindex.h"

#include "quillet/core/standingquery.h"

#include <QHash>

PickListIndex::PickListIndex(StandingQuery* query, const QString& field) : QObject(query), query_(query), field_(field)
{
    auto stale = [this] { stale_ = true; };
    connect(query, &StandingQuery::changed, this, stale);
    connect(query, &StandingQuery::rowRemoved, this, stale);
    connect(query, &StandingQuery::rowUpdated, this, stale);
}

PickListIndex* PickListIndex::of(StandingQuery* query)
{
    if (auto* index = query->findChild<PickListIndex*>(QString(), Qt::FindDirectChildrenOnly))
        return index;
    return new PickListIndex(query);
}

void PickListIndex::refresh()
{
    if (!stale_)
        return;
    stale_ = false;
    items_.clear();
    rowItem_.clear();
    if (!query_ || !query_->isOpen())
        return;
    const int field = query_->fieldIndex(field_);
    const int rows = query_->rowCount();
    rowItem_.reserve(rows);
    std::unordered_map<QString, std::unique_ptr<pinyin::Keys>> kept;
    QHash<QString, int> seen;
    seen.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        QString text = field < 0 ? QString() : query_->cell(row, field);
        if (text.isNull())
            text = QLatin1String("");
        auto it = seen.constFind(text);
        if (it == seen.cend()) {
            auto& keys = kept[text];
            if (auto old = keys_.find(text); old != keys_.end())
                keys = std::move(old->second);
            else
                keys = std::make_unique<pinyin::Keys>(pinyin::keysOf(text));
            it = seen.insert(text, int(items_.size()));
            items_.append({text, keys.get()});
        }
        rowItem_.append(*it);
    }
    keys_ = std::move(kept);
}

QStringList PickListIndex::complete(const QString& typed, int limit)
{
    refresh();
    QStringList out;
    const pinyin::Query query(typed);
    if (query.isEmpty())
        return out;
    for (const Item& item : std::as_const(items_)) {
        if (out.size() >= limit)
            break;
        if (!item.text.isEmpty() && query.matches(*item.keys))
            out.append(item.text);
    }
    return out;
}

QVector<int> PickListIndex::matchingRows(const QString& typed)
{
    refresh();
    const pinyin::Query query(typed);
    QVector<char> matched(items_.size());
    for (qsizetype i = 0; i < items_.size(); ++i)
        matched[i] = query.matches(*items_[i].keys);
    QVector<int> rows;
    for (int row = 0; row < rowItem_.size(); ++row) {
        if (matched[rowItem_[row]])
            rows.append(row);
    }
    return rows;
}

int PickListIndex::itemCount()
{
    refresh();
    return int(items_.size());
}
