/*
 * Holds figure rows as exact texts and presents them to views, reordering only the data rows when
 * a title is clicked. setRows replaces everything, appends the total last and re-applies the last
 * chosen order. sort builds one typed key per data row, stable-sorts those rows and writes them
 * back between layout signals, so the total row never moves. data formats amounts for display
 * only, while cell() and shownRows() keep the stored texts that print and export read.
 * makeFigureGrid puts such a model in a read-only QTableView that starts unsorted.
 */
#include "quillet/ledgers/figuretable.h"

#include "quillet/core/money.h"
#include "quillet/core/standingquery.h"
#include "quillet/widgets/figuredelegate.h"

#include <QFont>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <string>
#include <variant>

FigureTable::FigureTable(const QStringList& titles, const QVector<Kind>& kinds, QObject* parent)
    : QAbstractTableModel(parent), titles_(titles), kinds_(kinds)
{
    // Kinds missing from the list default to Text and extra kinds are dropped, so kinds_ holds
    // exactly one entry per title.
    kinds_.resize(titles_.size(), Text);
}

void FigureTable::setRows(const QVector<QStringList>& rows, const QStringList& total)
{
    beginResetModel();
    rows_ = rows;
    hasTotal_ = !total.isEmpty();
    if (hasTotal_)
        rows_.append(total);
    endResetModel();
    // New rows take the order the user last chose; before any title click sortColumn_ is -1 and
    // the rows stay as given.
    if (sortColumn_ >= 0)
        sort(sortColumn_, sortOrder_);
}

QVector<QStringList> FigureTable::shownRows() const
{
    return rows_;
}

int FigureTable::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int FigureTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(titles_.size());
}

QVariant FigureTable::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole: {
        // A figure too wide for its column shows as ###; its tooltip still says it.
        const bool amount = kinds_.value(index.column()) == Amount;
        if (role == Qt::ToolTipRole && !amount)
            return {};
        const QString text = cell(index.row(), index.column());
        return amount ? shownAmount(text, Money::Shown::Grouped) : text;
    }
    case Qt::TextAlignmentRole:
        // Numbers and amounts are right-aligned, texts left-aligned.
        return int(Qt::AlignVCenter) | int(kinds_.value(index.column()) != Text ? Qt::AlignRight : Qt::AlignLeft);
    case Qt::FontRole:
        if (isTotalRow(index.row())) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default:
        return {};
    }
}

QVariant FigureTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole))
        return titles_.value(section);
    return {};
}

void FigureTable::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= titles_.size())
        return;
    sortColumn_ = column;
    sortOrder_ = order;
    // Only data rows take part: n excludes the total row, which keeps the last index untouched.
    const qsizetype n = dataRowCount();
    // One key per row: an amount by value (empty first), a text by its Chinese sort key.
    using Key = std::variant<std::pair<int, Money>, std::string>;
    std::vector<std::pair<Key, QStringList>> items;
    items.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        const QString& t = rows_[i][column];
        Key k;
        if (kinds_.value(column) != Text) {
            const std::optional<Money> m = Money::parse(t);
            // A text that does not parse, such as an empty cell, gets flag 0 and so comes before
            // every parsed amount in ascending order and after them in descending order.
            k = std::pair<int, Money>{m ? 1 : 0, m.value_or(Money())};
        } else {
            k = chineseSortKey(t.toStdString());
        }
        // Rows are moved out of rows_ here and moved back after sorting; between the two loops the
        // moved-from entries hold nothing to read.
        items.emplace_back(std::move(k), std::move(rows_[i]));
    }
    // One column gives every row the same alternative, so the index test only orders keys of
    // different kinds. Within amounts, the parse flag decides before the value.
    const auto less = [](const Key& a, const Key& b) {
        if (a.index() != b.index())
            return a.index() < b.index();
        if (const auto* x = std::get_if<0>(&a)) {
            const auto& y = std::get<0>(b);
            return x->first != y.first ? x->first < y.first : x->second < y.second;
        }
        return std::get<1>(a) < std::get<1>(b);
    };
    // Stable in both directions: rows with equal keys keep their previous relative order, because
    // descending swaps the arguments rather than reversing the result.
    std::stable_sort(items.begin(), items.end(), [&](const auto& a, const auto& b) {
        return order == Qt::AscendingOrder ? less(a.first, b.first) : less(b.first, a.first);
    });
    Q_EMIT layoutAboutToBeChanged();
    for (qsizetype i = 0; i < n; ++i)
        rows_[i] = std::move(items[size_t(i)].second);
    Q_EMIT layoutChanged();
}

QTableView* makeFigureGrid(QWidget* parent, FigureTable* model, const QString& objectName,
                           const QString& accessibleName)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(objectName);
    grid->setAccessibleName(accessibleName);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setTabKeyNavigation(false);
    grid->setWordWrap(false);
    grid->setItemDelegate(new FigureDelegate(grid));
    // No order until a title is clicked: the rows stay as the figures came.
    grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    grid->horizontalHeader()->setSortIndicatorShown(true);
    grid->setSortingEnabled(true);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(22);
    // The selected row stays visible when the grid does not have the focus.
    QPalette pal = grid->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    grid->setPalette(pal);
    return grid;
}
