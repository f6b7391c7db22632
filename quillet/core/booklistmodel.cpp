/*
 * Serves the store's books to a grid as a four-column table model. The constructor reads a first
 * copy of the books and ties reload to the store's booksChanged signal, so each change swaps the
 * whole copy inside one model reset. bookAt and rowOf map between rows and book ids against that
 * same copy, and the header texts come from the list passed in.
 */
#include "quillet/core/booklistmodel.h"

#include "quillet/core/store.h"

namespace {

enum Column { Number, Name, Remark, Created, ColumnCount };

} // namespace

BookListModel::BookListModel(Store* store, const QStringList& titles, QObject* parent)
    : QAbstractTableModel(parent), store_(store), titles_(titles)
{
    connect(store_, &Store::booksChanged, this, &BookListModel::reload);
    books_ = store_->books();
}

void BookListModel::reload()
{
    // Read before the reset starts: a failed read leaves the rows shown as they were.
    QVector<Book> books = store_->books();
    beginResetModel();
    books_ = std::move(books);
    endResetModel();
}

Book BookListModel::bookAt(int row) const
{
    // A row outside the list, such as -1 from rowOf, gives a default Book rather than reading out
    // of range.
    return row >= 0 && row < books_.size() ? books_.at(row) : Book{};
}

int BookListModel::rowOf(const QString& bookId) const
{
    for (int r = 0; r < books_.size(); ++r) {
        if (books_.at(r).id == bookId)
            return r;
    }
    return -1;
}

int BookListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(books_.size());
}

int BookListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BookListModel::data(const QModelIndex& index, int role) const
{
    // Only display, edit and tooltip roles are answered, so a tooltip shows the same full text as
    // the cell.
    if (!index.isValid() || index.row() >= books_.size() ||
        (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole))
        return {};
    const Book& b = books_.at(index.row());
    QString text;
    switch (index.column()) {
    case Number:
        text = b.id;
        break;
    case Name:
        text = b.name;
        break;
    case Remark:
        text = b.remark;
        break;
    case Created:
        text = b.created;
        break;
    default:
        return {};
    }
    // A null text gives an invalid QVariant rather than an empty string value.
    return text.isNull() ? QVariant() : QVariant(text);
}

QVariant BookListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // QStringList::value gives an empty title for a section past the titles passed in.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return titles_.value(section);
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QAbstractTableModel::headerData(section, orientation, role);
}
