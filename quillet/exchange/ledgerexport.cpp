/*
 * Builds an export table from the ledger and passes it to exportTable. The columns and rows are
 * read from the list model in the given columns, the six book totals come last, and the book name
 * becomes the offered file name.
 */
#include "quillet/exchange/ledgerexport.h"

#include "quillet/core/exporttable.h"
#include "quillet/exchange/exportaction.h"

namespace exchange {

void exportLedger(QWidget* parent, const RecordListModel& records, const QVector<RecordField>& columns,
                  const QStringList& titles, const QString& bookName, const BookTotals& totals)
{
    ExportTable table;
    // A book without a name still gets a title: "收支记录".
    table.title = bookName.isEmpty() ? QStringLiteral("收支记录") : bookName;
    table.setRecordColumns(columns, titles);
    table.setRowsFrom(records, columns);
    const BookTotals& t = totals;
    table.totals = ExportTable::sixTotals({t.incomeTotal, t.received, t.receivable, t.expenseTotal, t.paid, t.payable});
    exportTable(parent, table, bookName);
}

} // namespace exchange
