#pragma once

#include "quillet/core/records.h"

#include <QStringList>
#include <QVector>

class QWidget;
class RecordListModel;

namespace exchange {

// 导 出 of the ledger: the records as listed (search and sort kept) in these columns, with the
// whole book's totals, exact as the sums give them; the file is offered under the book's name.
void exportLedger(QWidget* parent, const RecordListModel& records, const QVector<RecordField>& columns,
                  const QStringList& titles, const QString& bookName, const BookTotals& totals);

} // namespace exchange
