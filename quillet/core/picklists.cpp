// The pick lists for windows: the store's two pick-list queries behind read-only lists.
#include "quillet/core/picklists.h"

#include "quillet/core/picklistindex.h"
#include "quillet/core/schema.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/core/standingquery.h"

using namespace schema;

SqlitePickItemList::SqlitePickItemList(StandingQuery* query, QObject* parent) : PickItemList(parent), query_(query)
{
    // The index is made before the connections below, so it hears of a change before a view asks it.
    PickListIndex::of(query);
    // A reload of the query becomes a model reset, so views drop every row and ask rowCount and
    // data again. A single removal or update keeps the same row number on both sides.
    connect(query, &StandingQuery::aboutToChange, this, [this] { beginResetModel(); });
    connect(query, &StandingQuery::changed, this, [this] { endResetModel(); });
    connect(query, &StandingQuery::rowAboutToBeRemoved, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(query, &StandingQuery::rowRemoved, this, [this] { endRemoveRows(); });
    connect(query, &StandingQuery::rowUpdated, this, [this](int row) {
        const QModelIndex at = index(row, 0);
        Q_EMIT dataChanged(at, at);
    });
}

int SqlitePickItemList::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent has no children. Once the query is destroyed, the
    // QPointer is null and the list reads as empty.
    return parent.isValid() || !query_ ? 0 : query_->rowCount();
}

QVariant SqlitePickItemList::data(const QModelIndex& index, int role) const
{
    // Only the display and edit roles carry the item text; every other role gets an empty
    // QVariant.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return textAt(index.row());
}

QString SqlitePickItemList::textAt(int row) const
{
    // A row out of range, or a destroyed query, gives a null QString.
    return query_ && row >= 0 && row < query_->rowCount() ? query_->text(row, picklist::z1) : QString();
}

QString SqlitePickItemList::keyAt(int row) const
{
    return query_ && row >= 0 && row < query_->rowCount() ? query_->text(row, picklist::zid) : QString();
}

int SqlitePickItemList::rowOfKey(const QString& key) const
{
    // A linear scan over the zid field. The first row holding the key wins, and -1 means no row
    // holds it or the query is gone.
    for (int row = 0; query_ && row < query_->rowCount(); ++row) {
        if (query_->text(row, picklist::zid) == key)
            return row;
    }
    return -1;
}

QVector<int> SqlitePickItemList::matchingRows(const QString& typed, bool oncePerText) const
{
    // Filtering goes through the query's single index, which catches up with the query before it
    // answers.
    return query_ ? PickListIndex::of(query_)->matchingRows(typed, oncePerText) : QVector<int>();
}

StandingQuery* SqlitePickItemList::queryOf(const SqliteStore& store, PickList list)
{
    return store.pickList(list);
}

PickItemList* SqliteStore::pickItems(PickList list) const
{
    // A reference to the member pointer, so the list made below is kept for later calls. Any list
    // other than Summaries uses the counterparty slot. The store becomes the list's parent, hence
    // the const_cast in a const method.
    SqlitePickItemList*& items = list == PickList::Summaries ? summaryItems_ : counterpartyItems_;
    // Made when first wanted: most runs never show a pick list.
    if (!items)
        items = new SqlitePickItemList(pickList(list), const_cast<SqliteStore*>(this));
    return items;
}

QStringList SqliteStore::pickTexts(PickList list) const
{
    return PickListIndex::of(pickList(list))->distinctTexts();
}

QStringList SqliteStore::completePick(PickList list, const QString& typed, int limit) const
{
    return PickListIndex::of(pickList(list))->complete(typed, limit);
}

void SqliteStore::preparePickList(PickList list) const
{
    PickListIndex::of(pickList(list))->readWhenIdle();
}

void SqliteStore::readPickListAgain(PickList list)
{
    // The query is reopened first, so anything reacting to pickListsChanged reads the new rows.
    pickList(list)->reopen();
    Q_EMIT pickListsChanged();
}
