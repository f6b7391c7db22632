#include "quillet/core/picklistindex.h"

#include "quillet/core/errors.h"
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
    QVector<QString> texts;
    try {
        texts = query_->column(query_->fieldIndex(field_));
    } catch (const DbError& e) {
        // Asked while typing: nothing to offer this time, and another try at the next key.
        qWarning("%s: %s", qPrintable(query_->name()), qPrintable(e.message()));
        stale_ = true;
        return;
    }
    const int rows = int(texts.size());
    rowItem_.reserve(rows);
    // One lookup per row: the entry of a text remembers its keys across refreshes and, for this
    // refresh, its item.
    ++generation_;
    for (int row = 0; row < rows; ++row) {
        QString& text = texts[row];
        if (text.isNull())
            text = QLatin1String("");
        Entry& entry = entries_[text];
        if (!entry.keys)
            entry.keys = std::make_shared<const pinyin::Keys>(pinyin::keysOf(text));
        if (entry.generation != generation_) {
            entry.generation = generation_;
            entry.item = int(items_.size());
            items_.append({text, entry.keys.get()});
        }
        rowItem_.append(entry.item);
    }
    // Texts gone from the list are forgotten once they are many.
    if (entries_.size() > items_.size() * 2 + 1024)
        entries_.removeIf([this](const auto& e) { return e.value().generation != generation_; });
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
