#include "quillet/core/picklistindex.h"

#include "quillet/core/errors.h"
#include "quillet/core/standingquery.h"

#include <QSet>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// Items stand newest first: the first item whose key is not above the given one.
template <typename Items> auto positionOf(Items& items, qint64 key)
{
    return std::lower_bound(items.begin(), items.end(), key, [](const auto& item, qint64 k) { return item.key > k; });
}

} // namespace

PickListIndex::PickListIndex(StandingQuery* query, const QString& field) : QObject(query), query_(query), field_(field)
{
    connect(query, &StandingQuery::changed, this, [this] {
        stale_ = true;
        if (building_) {
            // Its rows are no longer the ones being read: start again.
            building_ = false;
            forget();
        }
        refreshWhenIdle();
    });
    connect(query, &StandingQuery::rowAboutToBeRemoved, this, &PickListIndex::rowAboutToBeRemoved);
    connect(query, &StandingQuery::rowUpdated, this, &PickListIndex::rowUpdated);
}

PickListIndex::~PickListIndex()
{
    qDeleteAll(texts_);
}

PickListIndex* PickListIndex::of(StandingQuery* query)
{
    if (auto* index = query->findChild<PickListIndex*>(QString(), Qt::FindDirectChildrenOnly))
        return index;
    return new PickListIndex(query);
}

void PickListIndex::readWhenIdle()
{
    wanted_ = true;
    refreshWhenIdle();
}

void PickListIndex::catchUp()
{
    wanted_ = true;
    refresh();
}

void PickListIndex::refreshWhenIdle()
{
    // Following the list once it changed rather than at the next key, so typing never waits.
    if (scheduled_ || !wanted_)
        return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        scheduled_ = false;
        refresh(false);
    });
}

void PickListIndex::refresh(bool whole)
{
    if (!stale_)
        return;
    try {
        if (!query_ || !query_->isOpen()) {
            forget();
            stale_ = false;
        } else if (!query_->hasRowKeys()) {
            readAll();
            stale_ = false;
        } else if (building_ || rows_.empty() || !readChanges()) {
            build(whole);
        } else {
            stale_ = false;
        }
    } catch (const DbError& e) {
        // Asked while typing: nothing to offer this time, and another try at the next key.
        qWarning("%s: %s", qPrintable(query_->name()), qPrintable(e.message()));
        building_ = false;
        forget();
        stale_ = true;
    }
    // Texts gone from the list keep their keys until they are many.
    if (!building_ && texts_.size() > qsizetype(items_.size()) * 2 + 1024) {
        for (auto it = texts_.begin(); it != texts_.end();) {
            if (it.value()->rows == 0) {
                delete it.value();
                it = texts_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void PickListIndex::build(bool whole)
{
    if (!building_) {
        forget();
        const QVector<qint64> keys = query_->rowKeys();
        pending_.assign(keys.cbegin(), keys.cend());
        if (!std::is_sorted(pending_.begin(), pending_.end(), std::greater<>()))
            std::sort(pending_.begin(), pending_.end(), std::greater<>());
        building_ = true;
    }
    // The oldest rows first, as if they were appended one slice after the other; when idle, one
    // slice at a time so that the program answers in between.
    constexpr size_t kSlice = 4096;
    do {
        const size_t n = std::min(pending_.size(), kSlice);
        const std::vector<qint64> slice(pending_.rbegin(), pending_.rbegin() + qsizetype(n));
        pending_.resize(pending_.size() - n);
        append(slice);
    } while (whole && !pending_.empty());
    if (!pending_.empty()) {
        refreshWhenIdle();
        return;
    }
    building_ = false;
    const QVector<qint64> keys = query_->rowKeys();
    shown_.resize(keys.size());
    auto hint = rows_.end();
    for (qsizetype row = 0; row < keys.size(); ++row) {
        const auto it = findRow(keys[row], hint);
        if (it == rows_.end()) {
            forget(); // cannot be: every row was read; read again at the next question
            return;
        }
        shown_[row] = it->text;
        hint = it == rows_.begin() ? rows_.end() : it - 1;
    }
    stale_ = false;
}

void PickListIndex::forget()
{
    for (const Row& item : items_) {
        item.text->rows = 0;
        item.text->latest = 0;
    }
    rows_.clear();
    pending_.clear();
    newest_ = 0;
    items_.clear();
    shown_.clear();
}

PickListIndex::Text* PickListIndex::textOf(const QString& text)
{
    Text*& t = texts_[text.isNull() ? QString(QLatin1String("")) : text];
    if (!t) {
        t = new Text;
        t->text = text.isNull() ? QString(QLatin1String("")) : text;
        t->keys = pinyin::keysOf(t->text);
        t->firstCharacter = t->keys.folded.isEmpty() ? 0 : t->keys.folded.front().unicode();
        t->firstLetter = t->keys.initials.empty() ? 0 : t->keys.initials.front();
    }
    return t;
}

void PickListIndex::readAll()
{
    // A query without row keys holds its rows already; its order stands for the order of use.
    const int field = query_->fieldIndex(field_);
    const int n = query_->rowCount();
    QVector<QString> texts(n);
    QVector<qint64> keys(n);
    for (int row = 0; row < n; ++row) {
        texts[row] = query_->cell(row, field);
        keys[row] = n - row;
    }
    forget();
    texts_.reserve(n);
    rows_.resize(size_t(n));
    shown_.resize(n);
    for (int row = 0; row < n; ++row) {
        Text* t = textOf(texts[row]);
        ++t->rows;
        t->latest = std::max(t->latest, keys[row]);
        rows_[size_t(row)] = {keys[row], t};
        shown_[row] = t;
    }
    for (const Row& row : rows_) {
        if (row.text->latest == row.key)
            items_.push_back(row);
    }
    auto newer = [](const Row& a, const Row& b) { return a.key > b.key; };
    if (!std::is_sorted(items_.begin(), items_.end(), newer))
        std::sort(items_.begin(), items_.end(), newer);
    if (std::is_sorted(rows_.begin(), rows_.end(), newer))
        std::reverse(rows_.begin(), rows_.end());
    else
        std::sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
    if (!rows_.empty())
        newest_ = rows_.back().key;
}

std::vector<PickListIndex::Row>::iterator PickListIndex::findRow(qint64 key, std::vector<Row>::iterator hint)
{
    if (hint != rows_.end() && hint->key == key)
        return hint;
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), key, [](const Row& r, qint64 k) { return r.key < k; });
    return it != rows_.end() && it->key == key ? it : rows_.end();
}

bool PickListIndex::readChanges()
{
    const QVector<qint64> keys = query_->rowKeys();
    std::vector<qint64> fresh;
    bool appended = true;
    qsizetype known = 0;
    shown_.resize(keys.size());
    // The query lists the newest row first, so the row looked for next is mostly the one
    // before the last one found.
    auto hint = rows_.end();
    std::vector<bool> seen(rows_.size(), false);
    for (qsizetype row = 0; row < keys.size(); ++row) {
        const auto it = findRow(keys[row], hint);
        if (it == rows_.end()) {
            shown_[row] = nullptr;
            fresh.push_back(keys[row]);
            appended = appended && keys[row] > newest_;
            continue;
        }
        shown_[row] = it->text;
        seen[size_t(it - rows_.begin())] = true;
        ++known;
        hint = it == rows_.begin() ? rows_.end() : it - 1;
    }
    // Rows that came in among the old ones, or many rows gone: the file changed some other way.
    // A few rows gone while new ones were appended is what a save does when it moves an item
    // used again to the top.
    constexpr qsizetype kFewGone = 64;
    const qsizetype gone = qsizetype(rows_.size()) - known;
    if (!appended || gone > kFewGone)
        return false;
    if (gone > 0) {
        std::vector<qint64> goneKeys;
        for (size_t i = 0; i < seen.size(); ++i) {
            if (!seen[i])
                goneKeys.push_back(rows_[i].key);
        }
        for (const qint64 key : goneKeys)
            removeRow(key);
    }
    if (fresh.empty())
        return true;
    std::sort(fresh.begin(), fresh.end());
    append(fresh);
    for (qsizetype row = 0; row < keys.size(); ++row) {
        if (!shown_[row])
            shown_[row] = findRow(keys[row], rows_.end())->text;
    }
    return true;
}

void PickListIndex::append(const std::vector<qint64>& fresh)
{
    if (fresh.empty())
        return;
    const QHash<qint64, QString> cells =
        query_->cellsOfKeys(QVector<qint64>(fresh.begin(), fresh.end()), query_->fieldIndex(field_));
    std::vector<qint64> leftBehind; // items whose text came again
    for (const qint64 key : fresh) {
        Text* t = textOf(cells.value(key));
        if (t->latest && t->latest <= newest_)
            leftBehind.push_back(t->latest);
        ++t->rows;
        t->latest = key; // above every key read before
        rows_.push_back({key, t});
    }
    newest_ = fresh.back();
    std::vector<Row> front;
    for (auto row = rows_.rbegin(); row != rows_.rend() && row->key >= fresh.front(); ++row) {
        if (row->text->latest == row->key)
            front.push_back(*row);
    }
    if (leftBehind.size() < 64) {
        for (const qint64 key : leftBehind)
            dropItem(key);
    } else {
        const QSet<qint64> gone(leftBehind.begin(), leftBehind.end());
        std::erase_if(items_, [&gone](const Row& item) { return gone.contains(item.key); });
    }
    items_.insert(items_.begin(), front.begin(), front.end());
}

void PickListIndex::dropItem(qint64 key)
{
    const auto it = positionOf(items_, key);
    if (it != items_.end() && it->key == key)
        items_.erase(it);
}

void PickListIndex::placeItem(Text* text)
{
    items_.insert(positionOf(items_, text->latest), Row{text->latest, text});
}

void PickListIndex::retreat(Text* text, qsizetype below)
{
    // Its item moves back to its next newest row, if it has one.
    dropItem(text->latest);
    text->latest = 0;
    for (qsizetype r = below - 1; r >= 0 && text->rows; --r) {
        if (rows_[size_t(r)].text == text) {
            text->latest = rows_[size_t(r)].key;
            placeItem(text);
            return;
        }
    }
}

void PickListIndex::setRowText(std::vector<Row>::iterator row, Text* text)
{
    Text* old = row->text;
    if (old == text)
        return;
    const qint64 key = row->key;
    row->text = text;
    --old->rows;
    ++text->rows;
    if (old->latest == key)
        retreat(old, row - rows_.begin());
    if (key > text->latest) {
        if (text->latest)
            dropItem(text->latest);
        text->latest = key;
        placeItem(text);
    }
}

void PickListIndex::removeRow(qint64 key)
{
    const auto it = findRow(key, rows_.end());
    if (it == rows_.end())
        return;
    Text* text = it->text;
    const auto at = it - rows_.begin();
    rows_.erase(it);
    --text->rows;
    if (text->latest == key)
        retreat(text, at);
}

void PickListIndex::rowUpdated(int row)
{
    if (!query_->hasRowKeys()) {
        stale_ = true;
        refreshWhenIdle();
        return;
    }
    const auto it = findRow(query_->rowKey(row), rows_.end());
    if (it == rows_.end())
        return; // not read yet: it will be, as it is now
    Text* text = textOf(query_->cell(row, query_->fieldIndex(field_)));
    setRowText(it, text);
    if (!stale_ && row < shown_.size())
        shown_[row] = text;
}

void PickListIndex::rowAboutToBeRemoved(int row)
{
    if (!query_->hasRowKeys()) {
        stale_ = true;
        refreshWhenIdle();
        return;
    }
    const qint64 key = query_->rowKey(row);
    removeRow(key);
    const auto pending = std::lower_bound(pending_.begin(), pending_.end(), key, std::greater<>());
    if (pending != pending_.end() && *pending == key)
        pending_.erase(pending);
    if (!stale_ && row < shown_.size())
        shown_.remove(row);
}

QStringList PickListIndex::complete(const QString& typed, int limit)
{
    catchUp();
    QStringList out;
    const pinyin::Query query(typed);
    if (query.isEmpty() || limit <= 0)
        return out;
    // Items equal to what was typed and items that begin with it lead. Only items whose first
    // character or initial fits can be among them, which a look at two fields tells.
    const char16_t character = query.firstCharacter();
    const char letter = query.firstLetter();
    std::vector<Text*> whole, prefix;
    for (const Row& item : items_) {
        Text* t = item.text;
        if (t->text.isEmpty() || (t->firstCharacter != character && (!letter || t->firstLetter != letter)))
            continue;
        const pinyin::Query::Rank rank = query.rank(t->keys);
        if (rank == pinyin::Query::Whole)
            whole.push_back(t);
        else if (rank == pinyin::Query::Prefix && qsizetype(prefix.size()) < limit)
            prefix.push_back(t);
    }
    for (const std::vector<Text*>* group : {&whole, &prefix}) {
        for (Text* t : *group) {
            if (out.size() >= limit)
                break;
            out.append(t->text);
            t->matched = true;
        }
    }
    // Then what matches inside, as long as there is room.
    for (const Row& item : items_) {
        if (out.size() >= limit)
            break;
        if (!item.text->matched && !item.text->text.isEmpty() && query.matches(item.text->keys))
            out.append(item.text->text);
    }
    for (const std::vector<Text*>* group : {&whole, &prefix})
        for (Text* t : *group)
            t->matched = false;
    return out;
}

QVector<int> PickListIndex::matchingRows(const QString& typed, bool oncePerText)
{
    catchUp();
    const pinyin::Query query(typed);
    for (const Row& item : items_)
        item.text->matched = query.matches(item.text->keys);
    QVector<int> rows;
    for (int row = 0; row < shown_.size(); ++row) {
        if (shown_[row]->matched) {
            rows.append(row);
            if (oncePerText)
                shown_[row]->matched = false; // its later rows are left out
        }
    }
    return rows;
}

QStringList PickListIndex::distinctTexts()
{
    catchUp();
    for (const Row& item : items_)
        item.text->matched = !item.text->text.isEmpty();
    QStringList out;
    for (Text* t : std::as_const(shown_)) {
        if (t->matched) {
            out.append(t->text);
            t->matched = false;
        }
    }
    return out;
}

QVector<int> PickListIndex::rowsWithTextOf(int row)
{
    catchUp();
    QVector<int> rows;
    if (row < 0 || row >= shown_.size())
        return rows;
    const Text* text = shown_[row];
    for (int r = int(shown_.size()) - 1; r >= 0; --r) {
        if (shown_[r] == text)
            rows.append(r);
    }
    return rows;
}

int PickListIndex::itemCount()
{
    catchUp();
    return int(items_.size());
}
