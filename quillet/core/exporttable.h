#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <string_view>

class RecordListModel;
enum class RecordField;

// What a grid or a report hands to an export: titles, the kind of each column, the rows as the
// texts they hold, and the total lines shown below them. Neutral on purpose: any frame can fill
// it, and the CSV and XLSX writers read nothing else.
struct ExportColumn {
    enum class Kind {
        Text,   // written as text, exactly
        Date,   // yyyy-mm-dd; a date cell where the format has one
        Amount, // stored decimal text; a number with two decimals where the format has one
        Number, // a whole number (record number, count)
    };
    QString title;
    Kind kind = Kind::Text;
};

// One line below the rows, e.g. 收入总计 1250.50  已收总计 1000.00  应收总计 250.50.
struct ExportTotal {
    QString caption;
    QString amount; // amount text as the total shows it; empty when nothing counts
};
using ExportTotalLine = QVector<ExportTotal>;

class ExportTable {
public:
    QString title; // sheet name and the heading a file shows, e.g. 收入汇总
    QVector<ExportColumn> columns;
    QVector<ExportTotalLine> totals;

    // Rows held by the table; every row has one text per column.
    void setRows(QVector<QStringList> rows);
    // Rows read on demand, so a grid of 100,000 records is not copied first.
    void setRowSource(int count, std::function<QString(int row, int column)> cell);
    // The rows a record list shows in its current order (a search and a sort stay).
    void setRowsFrom(const RecordListModel& list, const QVector<RecordField>& fields);
    // Columns of record fields under these titles, each of the field's kind.
    void setRecordColumns(const QVector<RecordField>& fields, const QStringList& titles);
    static ExportColumn::Kind kindOfField(RecordField field);

    // The six totals of a book (income total, received, receivable, expense total, paid, payable)
    // as the two lines the ledger shows them in.
    static QVector<ExportTotalLine> sixTotals(const QStringList& values);

    int rowCount() const { return count_; }
    // Visits the rows in order, each as one UTF-8 text per column (empty for none); the
    // visitor returns false to stop, and so does this.
    using RowVisitor = std::function<bool(int row, const std::string_view* cells)>;
    bool forEachRow(const RowVisitor& visit) const { return rows_(int(columns.size()), visit); }

private:
    int count_ = 0;
    std::function<bool(int columns, const RowVisitor&)> rows_ = [](int, const RowVisitor&) { return true; };
};

// Called every few hundred rows with the rows written so far; false cancels the export.
using ExportProgress = std::function<bool(int rowsDone)>;

// What a date text of a record (yyyy-mm-dd) is as a calendar date: false when it is none (a
// damaged record keeps its text and is written as text).
bool exportDateParts(std::string_view text, int* year, int* month, int* day);
