// The ledger's record list: the store's record query behind a read-only model.
#include "quillet/core/errors.h"
#include "quillet/core/money.h"
#include "quillet/core/schema.h"
#include "quillet/core/sqlitestore.h"
#include "quillet/core/standingquery.h"

#include <QPointer>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

using namespace schema;

namespace {

// Counts the record fields up to Payable. storedColumns, index_ and the texts array in
// RecordListModel::text each hold one entry per field in this same order, so a new field needs an
// entry in all three.
constexpr int kFieldCount = int(RecordField::Payable) + 1;

// A field's position picks its stored column: field 0 maps to bid, and fields 1 to 10 map to b1
// through b10. The array is built once, on first use.
const std::array<const dataschema::Column*, kFieldCount>& storedColumns()
{
    static const std::array<const dataschema::Column*, kFieldCount> columns = {
        &qx_ab::bid, &qx_ab::b1, &qx_ab::b2, &qx_ab::b3, &qx_ab::b4, &qx_ab::b5,
        &qx_ab::b6,  &qx_ab::b7, &qx_ab::b8, &qx_ab::b9, &qx_ab::b10};
    return columns;
}

// The field must be below kFieldCount, because nothing here checks the index.
QString storedName(RecordField field)
{
    return *storedColumns()[size_t(field)];
}

// The list is the query's rows as they are; it only adds the columns, the titles and their arrow.
class SqliteRecordList final : public RecordListModel {
public:
    // Rows come from the standing query and columns from setColumns, and the two are joined
    // through index_, which mapFields fills. A query change resets the model, while a removal or
    // an update of a single row is passed on as the matching finer signal.
    SqliteRecordList(StandingQuery* rows, QObject* parent) : RecordListModel(parent), rows_(rows)
    {
        mapFields();
        // aboutToChange may come without a later changed, or changed without an earlier
        // aboutToChange, so resetting_ makes sure each reset is begun exactly once. Both signals
        // are ignored while sortByField runs, because it reports the new order as a layout change
        // instead.
        connect(rows, &StandingQuery::aboutToChange, this, [this] {
            if (!sorting_ && !resetting_) {
                resetting_ = true;
                beginResetModel();
            }
        });
        connect(rows, &StandingQuery::changed, this, [this] {
            if (sorting_)
                return;
            if (!resetting_)
                beginResetModel();
            resetting_ = false;
            // A reopened query may run a different statement, so each field's column position is
            // looked up again before the views read any rows.
            mapFields();
            // Rows read again are in the store's own order: no title claims a sort.
            arrowColumn_ = -1;
            endResetModel();
        });
        connect(rows, &StandingQuery::rowAboutToBeRemoved, this, [this](int row) { beginRemoveRows({}, row, row); });
        connect(rows, &StandingQuery::rowRemoved, this, [this] { endRemoveRows(); });
        connect(rows, &StandingQuery::rowUpdated, this,
                [this](int row) { Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1)); });
    }

    // When the fields are unchanged, only the titles repaint, so the views keep their rows,
    // selection and scroll position. Any other change of fields resets the model. Both paths clear
    // the sort arrow.
    void setColumns(const QVector<RecordField>& fields, const QStringList& titles) override
    {
        if (fields == fields_) {
            titles_ = titles;
            arrowColumn_ = -1;
            if (!fields_.isEmpty())
                Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(fields_.size()) - 1);
            return;
        }
        beginResetModel();
        fields_ = fields;
        titles_ = titles;
        arrowColumn_ = -1;
        endResetModel();
    }
    QVector<RecordField> columns() const override { return fields_; }

    // A row out of range gives an empty Record. The book id has no RecordField, so it is read
    // through bookIndex_, the position of b14 that mapFields looked up.
    Record recordAt(int row) const override
    {
        if (row < 0 || row >= rowCount())
            return {};
        auto t = [&](RecordField f) { return text(row, f); };
        Record r;
        r.id = t(RecordField::Id);
        r.bookId = rows_->cell(row, bookIndex_);
        r.category = t(RecordField::Category);
        r.date = t(RecordField::Date);
        r.summary = t(RecordField::Summary);
        r.counterparty = t(RecordField::Counterparty);
        r.incomeTotal = t(RecordField::IncomeTotal);
        r.received = t(RecordField::Received);
        r.receivable = t(RecordField::Receivable);
        r.expenseTotal = t(RecordField::ExpenseTotal);
        r.paid = t(RecordField::Paid);
        r.payable = t(RecordField::Payable);
        return r;
    }

    QString idAt(int row) const override { return text(row, RecordField::Id); }

    // When the query has row keys, the id is read as an integer and searched among them, so "42"
    // finds the row whose key is 42, and text that is not a number gives -1. Otherwise each row's
    // Id text is compared in turn.
    int rowOf(const QString& recordId) const override
    {
        if (!rows_ || recordId.isEmpty())
            return -1;
        if (rows_->hasRowKeys()) {
            bool number = false;
            const qint64 key = recordId.toLongLong(&number);
            return number ? int(rows_->rowKeys().indexOf(key)) : -1;
        }
        for (int r = 0; r < rows_->rowCount(); ++r) {
            if (idAt(r) == recordId)
                return r;
        }
        return -1;
    }

    QString text(int row, RecordField field) const override
    {
        return rows_ ? rows_->cell(row, index_[size_t(field)]) : QString();
    }

    bool isListed() const override { return rows_ && rows_->isOpen(); }

    // Persistent indexes survive the new order through record ids. Each index's id is saved first,
    // and after sortBy each id is looked up again. A record that is no longer found leaves an
    // invalid index.
    void sortByField(RecordField field, Qt::SortOrder order) override
    {
        if (!isListed())
            return;
        // The views keep their current record and selection through the new order.
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        QStringList ids;
        for (const QModelIndex& i : before)
            ids << idAt(i.row());
        // The destructor finishes the layout change even when sortBy throws, so
        // layoutAboutToBeChanged is always paired with layoutChanged and sorting_ never stays set.
        struct Sorting {
            SqliteRecordList* list;
            const QModelIndexList& before;
            const QStringList& ids;
            ~Sorting()
            {
                QModelIndexList after;
                for (int i = 0; i < before.size(); ++i) {
                    const int row = list->rowOf(ids[i]);
                    after << (row < 0 ? QModelIndex() : list->index(row, before[i].column()));
                }
                list->changePersistentIndexList(before, after);
                list->sorting_ = false;
                Q_EMIT list->layoutChanged({}, QAbstractItemModel::VerticalSortHint);
            }
        } sorting{this, before, ids};
        // This flag is set only after the ids have been read, and while it is set the query's
        // change signals from sortBy do not reset the model.
        sorting_ = true;
        rows_->sortBy(storedName(field), order);
        // Only the sorted column shows an arrow: an arrow left on another title would claim an
        // order the rows do not have.
        arrowColumn_ = int(fields_.indexOf(field));
        ascending_ = order == Qt::AscendingOrder;
        if (!fields_.isEmpty())
            Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(fields_.size()) - 1);
    }

    // Each row's UTF-8 cells become QStrings in the order of fields, and whatever visit returns is
    // handed back unchanged to the query's row loop.
    bool forEachRow(const QVector<RecordField>& fields, const RowVisitor& visit) const override
    {
        return forEachRowUtf8(fields, [&](int row, const std::string_view* cells) {
            QStringList texts;
            for (int i = 0; i < fields.size(); ++i)
                texts << QString::fromUtf8(cells[i].data(), qsizetype(cells[i].size()));
            return visit(row, texts);
        });
    }

    // Fields are turned into the query's column positions once, before the loop. With no query
    // nothing is visited, and the result is true.
    bool forEachRowUtf8(const QVector<RecordField>& fields, const Utf8RowVisitor& visit) const override
    {
        if (!rows_)
            return true;
        QVector<int> indexes;
        for (const RecordField f : fields)
            indexes << index_[size_t(f)];
        return rows_->forEachRow(indexes, visit);
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || !rows_ ? 0 : rows_->rowCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(fields_.size());
    }

    // Alignment is answered even when there is no query. Only the display, edit and tooltip roles
    // carry text. A null cell gives no data at all rather than an empty string.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.column() >= fields_.size())
            return {};
        const RecordField field = fields_[index.column()];
        // Amounts read as amounts: right-aligned.
        if (role == Qt::TextAlignmentRole)
            return isAmountField(field) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
        if (!rows_ || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole))
            return {};
        const QString v = rows_->cell(index.row(), index_[size_t(field)]);
        if (v.isNull())
            return {};
        // An amount reads with two decimals; editing and sorting keep the stored text.
        if (role != Qt::EditRole && isAmountField(field))
            return shownAmount(v);
        return v;
    }

    // The arrow goes after the title with its blanks trimmed, so the title "日期" sorted ascending
    // reads "日期 ∧". Every other title is returned exactly as it was given.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            const QString plain = titles_.value(section);
            if (section != arrowColumn_)
                return plain;
            return QString(ascending_ ? QStringLiteral("%1 ∧") : QStringLiteral("%1 ∨")).arg(plain.trimmed());
        }
        if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    // With no query, every position is -1.
    void mapFields()
    {
        for (int f = 0; f < kFieldCount; ++f)
            index_[size_t(f)] = rows_ ? rows_->fieldIndex(storedName(RecordField(f))) : -1;
        bookIndex_ = rows_ ? rows_->fieldIndex(qx_ab::b14) : -1;
    }

    // This pointer becomes null if the query is destroyed, which is why every reader checks it
    // first.
    QPointer<StandingQuery> rows_;
    QVector<RecordField> fields_;
    QStringList titles_;
    std::array<int, kFieldCount> index_{};
    int bookIndex_ = -1;
    int arrowColumn_ = -1; // the column whose title shows the sort arrow
    bool ascending_ = true;
    // While this is true, the query's change signals come from sortByField itself and must not
    // reset the model.
    bool sorting_ = false;
    // This is true between a beginResetModel issued by aboutToChange and the endResetModel in
    // changed.
    bool resetting_ = false;
};

} // namespace

// This default builds a whole Record for a single field. The texts array must follow RecordField's
// order, with Id first and Payable last.
QString RecordListModel::text(int row, RecordField field) const
{
    const Record r = recordAt(row);
    const QString* const texts[kFieldCount] = {&r.id,           &r.category,    &r.date,     &r.summary,
                                               &r.counterparty, &r.incomeTotal, &r.received, &r.receivable,
                                               &r.expenseTotal, &r.paid,        &r.payable};
    return *texts[size_t(field)];
}

// The string buffers are reused from row to row, so the views handed to visit are valid only
// during that call. A row with fewer texts than fields gets empty cells for the missing ones.
bool RecordListModel::forEachRowUtf8(const QVector<RecordField>& fields, const Utf8RowVisitor& visit) const
{
    std::vector<std::string> texts(size_t(fields.size()));
    std::vector<std::string_view> cells(size_t(fields.size()));
    return forEachRow(fields, [&](int row, const QStringList& given) {
        for (size_t i = 0; i < texts.size(); ++i) {
            texts[i] = given.value(qsizetype(i)).toStdString();
            cells[i] = texts[i];
        }
        return visit(row, cells.data());
    });
}

// Matches a stored column name in any case, so "B3" and "b3" both give RecordField(3). Any other
// name gives nullopt.
std::optional<RecordField> recordFieldNamed(const QString& name)
{
    for (int f = 0; f < kFieldCount; ++f) {
        if (name.compare(storedName(RecordField(f)), Qt::CaseInsensitive) == 0)
            return RecordField(f);
    }
    return std::nullopt;
}

// Whether a field is an amount is decided by the schema kind of its column, not by the field
// itself.
bool isAmountField(RecordField field)
{
    return kindOf(storedName(field)) == dataschema::Kind::Amount;
}

void SqliteStore::setUpLedger()
{
    ledger_ = new SqliteRecordList(Query_qx_ab, this);
    // Connected before any view: a view that hears of a write finds the list read again.
    connect(this, &Store::recordsChanged, this, [this] {
        // A write does not open a list that was never listed.
        if (!Query_qx_ab->isOpen())
            return;
        try {
            Query_qx_ab->reopen();
        } catch (const QuilletError&) {
            // The list stays closed and empty; the views reading the book's totals next report it.
        }
    });
}

RecordListModel* SqliteStore::ledger() const
{
    return ledger_;
}

void SqliteStore::openLedger(const QString& sql, const QVariantList& params)
{
    Query_qx_ab->close();
    Query_qx_ab->setStatement(sql, params);
    Query_qx_ab->open();
}

void SqliteStore::listRecords(const QString& bookId)
{
    openLedger(ledgerStatement(), {bookId});
}

// With a category and a Latin summary given, the query reads "… where <book> = ? and instr(<b1>,
// ?) > 0 and instr(lower(<b3>), lower(?)) > 0 order by <bid> desc", with the parameters bookId,
// the category and the summary. The values are bound, never spliced into the SQL.
void SqliteStore::searchRecords(const QString& bookId, const RecordSearch& search)
{
    // Every input is a literal substring test; an empty input adds no condition.
    QString sql = QStringLiteral("select * from %1 where %2 = ?").arg(qx_ab::table, qx_ab::b14);
    QVariantList params{bookId};
    auto contains = [&](const QString& column, const QString& value) {
        if (value.isEmpty())
            return;
        // Latin letters match without regard to case, as LIKE does; SQLite's lower() folds
        // exactly those and leaves every other character as it is.
        const bool latin = std::any_of(value.cbegin(), value.cend(), [](QChar c) {
            return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        });
        sql += (latin ? QStringLiteral(" and instr(lower(%1), lower(?)) > 0") : QStringLiteral(" and instr(%1, ?) > 0"))
                   .arg(column);
        params << value;
    };
    contains(qx_ab::b1, search.category);
    contains(qx_ab::b2, search.datePrefix);
    contains(qx_ab::b3, search.summary);
    contains(qx_ab::b4, search.counterparty);
    // The highest bid comes first.
    sql += QStringLiteral(" order by %1 desc").arg(qx_ab::bid);
    openLedger(sql, params);
}
