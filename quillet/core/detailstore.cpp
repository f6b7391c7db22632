// The store's detail lines, whether books hold records, the summaries of a book's records of one
// category and the statistics over every book.

#include "quillet/core/sqlitestore.h"

#include "quillet/core/errors.h"
#include "quillet/core/money.h"
#include "quillet/core/schema.h"
#include "quillet/core/sqlite.h"
#include "quillet/core/standingquery.h"
#include "quillet/core/writetransaction.h"

#include <QHash>
#include <QSqlDatabase>

#include <sqlite3.h>

using namespace schema;

namespace {

// Looks up an already registered connection by name without opening it (the false argument) and
// hands its SQLite handle to the statements below.
sqlite3* handle(const QString& connection)
{
    return sqlite::handleOf(QSqlDatabase::database(connection, false));
}

} // namespace

QVector<Detail> SqliteStore::details(const QString& recordId) const
{
    // Reads every line of one record, highest id first; column 0 is the line id, and columns 1 to
    // 5 hold category, date, summary, remark and amount, in the order addDetail writes them.
    sqlite::Statement st(
        handle(conn_qx_u),
        QStringLiteral("select %1, %2, %3, %4, %5, %6 from %7 where %8 = ? order by %1 desc")
            .arg(qx_ua::uaid, qx_ua::ua1, qx_ua::ua2, qx_ua::ua3, qx_ua::ua4, qx_ua::ua5, qx_ua::table, qx_ua::ua6));
    st.bind(1, recordId);
    QVector<Detail> out;
    while (st.step())
        out.push_back({st.text(0), recordId, {st.text(1), st.text(2), st.text(3), st.text(4), st.text(5)}});
    return out;
}

WriteResult SqliteStore::addDetail(const QString& recordId, const DetailDraft& line)
{
    sqlite3* db = handle(conn_qx_u);
    QString id;
    // The lambda fills id through its reference capture, and the id is used only after
    // attemptWrite reports success.
    WriteResult result = attemptWrite([&] {
        WriteTransaction write(db);
        sqlite::exec(db,
                     QStringLiteral("insert into %1 (%2, %3, %4, %5, %6, %7) values (?, ?, ?, ?, ?, ?)")
                         .arg(qx_ua::table, qx_ua::ua1, qx_ua::ua2, qx_ua::ua3, qx_ua::ua4, qx_ua::ua5, qx_ua::ua6),
                     {line.category, line.date, line.summary, line.remark, line.amount, recordId});
        // Read right after the insert, on the same connection and inside the open transaction, so
        // it is the row id this insert produced.
        id = QString::number(sqlite3_last_insert_rowid(db));
        // Commit is reached only when the insert above returned; both the id and the signal below
        // depend on that.
        write.commit();
    });
    if (!result)
        return result;
    // The signal goes out only after a successful write and names the record whose lines changed,
    // so listeners can reload just that record's lines.
    emit detailsChanged(recordId);
    return WriteResult::done(id);
}

// The record a line belongs to; empty when there is no such line.
static QString recordOfDetail(sqlite3* db, const QString& detailId)
{
    sqlite::Statement st(db,
                         QStringLiteral("select %1 from %2 where %3 = ?").arg(qx_ua::ua6, qx_ua::table, qx_ua::uaid));
    st.bind(1, detailId);
    return st.step() ? st.text(0) : QString();
}

WriteResult SqliteStore::updateDetail(const QString& detailId, const DetailDraft& line)
{
    sqlite3* db = handle(conn_qx_u);
    QString recordId;
    WriteResult result = attemptWrite([&] {
        WriteTransaction write(db);
        // The record is looked up before the update and inside the same transaction, so the signal
        // can name it; a detail id with no line gives an empty record id, and the signal then
        // carries that.
        recordId = recordOfDetail(db, detailId);
        sqlite::exec(db,
                     QStringLiteral("update %1 set %2 = ?, %3 = ?, %4 = ?, %5 = ?, %6 = ? where %7 = ?")
                         .arg(qx_ua::table, qx_ua::ua1, qx_ua::ua2, qx_ua::ua3, qx_ua::ua4, qx_ua::ua5, qx_ua::uaid),
                     {line.category, line.date, line.summary, line.remark, line.amount, detailId});
        write.commit();
    });
    if (result)
        emit detailsChanged(recordId);
    return result;
}

WriteResult SqliteStore::deleteDetail(const QString& detailId)
{
    sqlite3* db = handle(conn_qx_u);
    QString recordId;
    WriteResult result = attemptWrite([&] {
        WriteTransaction write(db);
        // Read before the delete, because afterwards the line, and with it the record it belonged
        // to, can no longer be found.
        recordId = recordOfDetail(db, detailId);
        sqlite::exec(db, QStringLiteral("delete from %1 where %2 = ?").arg(qx_ua::table, qx_ua::uaid), {detailId});
        write.commit();
    });
    if (result)
        emit detailsChanged(recordId);
    return result;
}

Store::DetailTotal SqliteStore::detailTotal(const QString& recordId) const
{
    // Only the id and the amount of each line are needed; ordering by id makes every call report
    // the same first bad amount.
    sqlite::Statement st(handle(conn_qx_u), QStringLiteral("select uaid, ua5 from qx_ua where ua6 = ? order by uaid"));
    st.bind(1, recordId);
    // The sum starts as a zero Money rather than empty, so a record with no lines, or with only
    // blank amounts, totals zero.
    DetailTotal total{Money(), {}};
    while (st.step()) {
        const QString amount = st.text(1);
        // A blank amount is skipped rather than failing; for example, amounts "10.50", " " and "2"
        // give the sum of 10.50 and 2.
        if (amount.trimmed().isEmpty())
            continue;
        const std::optional<Money> m = Money::parse(amount);
        // The first text that is not a number ends the scan: the total carries no sum, only a
        // message naming that line's id and its text.
        if (!m) {
            return {std::nullopt, QStringLiteral("明细编号 %1 的金额“%2”不是数字").arg(st.text(0), amount)};
        }
        // An overflow of the running sum is caught here and turned into an empty sum with a
        // message, instead of escaping to the caller.
        try {
            *total.sum += *m;
        } catch (const Money::Overflow&) {
            return {std::nullopt, QStringLiteral("明细金额合计超出可以计算的范围")};
        }
    }
    return total;
}

bool SqliteStore::bookHasRecords(const QString& bookId) const
{
    // limit 1 lets the engine stop at the first record of the book; step is true exactly when such
    // a row exists.
    sqlite::Statement any(handle(conn_qx_m), QStringLiteral("select 1 from qx_ab where b14 = ? limit 1"));
    any.bind(1, bookId);
    return any.step();
}

bool SqliteStore::anyRecords() const
{
    // The same test without a book, over every record.
    sqlite::Statement any(handle(conn_qx_m), QStringLiteral("select 1 from qx_ab limit 1"));
    return any.step();
}

// ---- Summaries and statistics ----

namespace {

// The column of each field, in the order of RecordField.
QString columnOf(RecordField field)
{
    // Eleven columns indexed by int(field); a new RecordField needs its column here at the same
    // position, or every later field reads the wrong column.
    static const QString columns[] = {qx_ab::bid, qx_ab::b1, qx_ab::b2, qx_ab::b3, qx_ab::b4, qx_ab::b5,
                                      qx_ab::b6,  qx_ab::b7, qx_ab::b8, qx_ab::b9, qx_ab::b10};
    return columns[int(field)];
}

bool isAmount(RecordField field)
{
    // Relies on the amount fields coming last in RecordField, from IncomeTotal onward, matching
    // the last entries of the column table above.
    return field >= RecordField::IncomeTotal;
}

// instr: the category is matched as a literal substring, the book id exactly.
QString categoryStatement()
{
    // The category is bound first and the book id second, which is how both load and
    // categoryTotals pass them; rows come highest id first.
    return QStringLiteral("select * from %1 where instr(%2, ?) > 0 and %3 = ? order by %4 desc")
        .arg(qx_ab::table, qx_ab::b1, qx_ab::b14, qx_ab::bid);
}

// A lazy standing query of whole rows kept private: rows are read as they are looked at.
class SqliteCategoryList final : public CategoryRecordList {
public:
    // The standing query takes this list as its QObject parent, so it lives exactly as long as the
    // list; it starts with the category statement and no bound values.
    explicit SqliteCategoryList(QObject* parent)
        : CategoryRecordList(parent), query_(new StandingQuery(QStringLiteral("categoryList"), SqliteStore::conn_qx_m,
                                                               categoryStatement(), qx_ab::table, qx_ab::bid, this))
    {
    }

    void load(const QString& bookId, const QString& category) override
    {
        // The reset brackets the close and the reopen, so views drop every row and index they
        // held.
        beginResetModel();
        try {
            query_->close();
            query_->setStatement(categoryStatement(), {category, bookId});
            query_->open();
        } catch (...) {
            mapColumns();
            endResetModel();
            throw;
        }
        // Columns are mapped after open because their field indexes are looked up on the statement
        // that was just opened.
        mapColumns();
        endResetModel();
    }

    bool isLoaded() const override { return query_->isOpen(); }

    void setColumns(const QVector<RecordField>& fields, const QStringList& titles) override
    {
        // New titles alone (a sort arrow) keep the rows, the selection and the column widths.
        if (fields == fields_) {
            titles_ = titles;
            if (!fields_.isEmpty())
                emit headerDataChanged(Qt::Horizontal, 0, int(fields_.size()) - 1);
            return;
        }
        // Different fields change the number and meaning of the columns, so only a full reset
        // keeps views consistent.
        beginResetModel();
        fields_ = fields;
        titles_ = titles;
        mapColumns();
        endResetModel();
    }

    QVector<RecordField> columns() const override { return fields_; }

    Record recordAt(int row) const override
    {
        // A row out of range gives an empty Record instead of reading past the query.
        if (row < 0 || row >= query_->rowCount())
            return {};
        auto text = [&](RecordField f) { return query_->text(row, columnOf(f)); };
        Record r;
        r.id = text(RecordField::Id);
        // The book id is not a RecordField, so its column is named directly.
        r.bookId = query_->text(row, qx_ab::b14);
        r.category = text(RecordField::Category);
        r.date = text(RecordField::Date);
        r.summary = text(RecordField::Summary);
        r.counterparty = text(RecordField::Counterparty);
        r.incomeTotal = text(RecordField::IncomeTotal);
        r.received = text(RecordField::Received);
        r.receivable = text(RecordField::Receivable);
        r.expenseTotal = text(RecordField::ExpenseTotal);
        r.paid = text(RecordField::Paid);
        r.payable = text(RecordField::Payable);
        return r;
    }

    QString idAt(int row) const override
    {
        if (row < 0 || row >= query_->rowCount())
            return {};
        return query_->text(row, qx_ab::bid);
    }

    int rowOf(const QString& recordId) const override
    {
        // With row keys, the record id is taken as an integer key and found in the key list: "42"
        // gives the row holding key 42, and "abc" gives -1 without a scan. Without keys, each
        // row's id is compared in turn.
        if (query_->hasRowKeys()) {
            bool number = false;
            const qint64 key = recordId.toLongLong(&number);
            return number ? int(query_->rowKeys().indexOf(key)) : -1;
        }
        for (int row = 0; row < query_->rowCount(); ++row)
            if (idAt(row) == recordId)
                return row;
        return -1;
    }

    void sortByField(RecordField field, Qt::SortOrder order) override
    {
        if (!query_->isOpen())
            return;
        // The rows move, the records a view selected stay selected.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // Persistent indexes are the ones views keep, such as the selection and the current item;
        // their record ids are captured before the rows move.
        const QModelIndexList kept = persistentIndexList();
        QStringList ids;
        for (const QModelIndex& i : kept)
            ids << idAt(i.row());
        // After sortBy a row number names a different record, so each kept index is moved by its
        // record id, not by its old row.
        query_->sortBy(columnOf(field), order);
        QHash<QString, int> rows;
        for (const QString& id : ids)
            if (!rows.contains(id))
                rows.insert(id, rowOf(id));
        for (qsizetype i = 0; i < kept.size(); ++i) {
            const int row = rows.value(ids[i], -1);
            // A record the sorted query no longer holds gets an invalid index; any other index
            // keeps its column at the new row, for example record 7 moving from row 0 to row 3.
            changePersistentIndex(kept[i], row < 0 ? QModelIndex() : index(row, kept[i].column()));
        }
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    bool forEachRow(const QVector<RecordField>& fields, const RowVisitor& visit) const override
    {
        // A closed list has nothing to visit and reports that it finished, not that it was
        // stopped.
        if (!query_->isOpen())
            return true;
        QVector<int> indexes;
        // Field indexes are resolved once for the whole walk, not once per row.
        for (RecordField f : fields)
            indexes << query_->fieldIndex(columnOf(f));
        QStringList texts;
        return query_->forEachRow(indexes, [&](int row, const std::string_view* cells) {
            // The same list is refilled for every row, so the visitor may use it only during its
            // own call.
            texts.clear();
            for (qsizetype i = 0; i < indexes.size(); ++i)
                texts << QString::fromUtf8(cells[i].data(), qsizetype(cells[i].size()));
            return visit(row, texts);
        });
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // The list is flat: only the invisible root has rows, and it has none while the query is
        // closed.
        return parent.isValid() || !query_->isOpen() ? 0 : query_->rowCount();
    }

    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(fields_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.column() >= fields_.size())
            return {};
        const RecordField field = fields_[index.column()];
        // Amounts read as amounts: right-aligned, with two decimals; editing and sorting keep the
        // stored text.
        if (role == Qt::TextAlignmentRole)
            return isAmount(field) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
        // Other roles get no value, so only these three read the query.
        if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
            return {};
        // indexes_.value gives -1 for a column with no mapped index, rather than indexing past the
        // vector.
        const QString v = query_->cell(index.row(), indexes_.value(index.column(), -1));
        // A null cell shows nothing at all, not an empty text.
        if (v.isNull())
            return {};
        // Only the edit role gets the raw stored text; the display and tooltip roles pass amount
        // columns through shownAmount.
        if (role != Qt::EditRole && isAmount(field))
            return shownAmount(v);
        return v;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // A section past the end of the titles gets an empty text from value.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return titles_.value(section);
        if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        // Other orientations and roles fall back to the base model.
        return CategoryRecordList::headerData(section, orientation, role);
    }

private:
    void mapColumns()
    {
        // Rebuilt whenever the fields or the open statement change, keeping one query index per
        // shown column, in column order.
        indexes_.clear();
        for (RecordField f : fields_)
            indexes_ << query_->fieldIndex(columnOf(f));
    }

    StandingQuery* query_;
    QVector<RecordField> fields_;
    QStringList titles_;
    QVector<int> indexes_; // the query's field index of each column
};

// The exact sums of these columns over the rows a statement selects; "" where nothing counts.
QStringList sumsOf(sqlite3* db, const QStringList& columns, const QString& from, const QStringList& params)
{
    // Each column becomes decsum(column, id column), and the id tells decsum which record to name
    // in its error; two columns give "select decsum(c1, id), decsum(c2, id) from ...".
    QStringList sums;
    for (const QString& c : columns)
        sums << QStringLiteral("decsum(%1, %2)").arg(c, qx_ab::bid);
    sqlite::Statement st(db, QStringLiteral("select %1 from %2").arg(sums.join(QStringLiteral(", ")), from));
    // The values bind to the placeholders in from, counted from 1, in list order.
    for (qsizetype i = 0; i < params.size(); ++i)
        st.bind(int(i) + 1, params[i]);
    QStringList out;
    // An aggregate with no group by yields exactly one row; if the step gives none, every sum
    // comes back as a null text.
    const bool any = st.step();
    for (qsizetype i = 0; i < columns.size(); ++i)
        out << (any ? st.text(int(i)) : QString());
    return out;
}

} // namespace

CategoryRecordList* SqliteStore::categoryList(QObject* parent) const
{
    // The parent owns the returned list through QObject parenting; the list stays empty until load
    // is called.
    return new SqliteCategoryList(parent);
}

CategoryTotals SqliteStore::categoryTotals(const QString& bookId, const QString& category) const
{
    QStringList columns;
    // Only the two known categories have columns, three each; any other text throws before a query
    // runs.
    if (category == kIncomeCategory)
        columns = {qx_ab::b5, qx_ab::b6, qx_ab::b7};
    else if (category == kExpenseCategory)
        columns = {qx_ab::b8, qx_ab::b9, qx_ab::b10};
    else
        throw QuilletError(QStringLiteral("未知的收支类别\"%1\"").arg(category));
    const QStringList sums =
        sumsOf(handleOf(conn_qx_m), columns,
               QStringLiteral("%1 where instr(%2, ?) > 0 and %3 = ?").arg(qx_ab::table, qx_ab::b1, qx_ab::b14),
               {category, bookId});
    // The three sums come back in the same order as columns.
    return {sums[0], sums[1], sums[2]};
}

Statistics SqliteStore::statistics() const
{
    sqlite3* db = handleOf(conn_qx_m);
    Statistics s;
    sqlite::Statement books(db, QStringLiteral("select count(*) from %1").arg(qx_aa::table));
    // A count yields one row, and its text converts to the number of books.
    if (books.step())
        s.books = books.text(0).toLongLong();
    // Every record of every book; one scan gives all six exact sums.
    const QStringList sums =
        sumsOf(db, {qx_ab::b5, qx_ab::b6, qx_ab::b7, qx_ab::b8, qx_ab::b9, qx_ab::b10}, qx_ab::table, {});
    // The totals follow the column order of the call: the first three columns, then the last
    // three.
    s.totals = {sums[0], sums[1], sums[2], sums[3], sums[4], sums[5]};
    return s;
}
