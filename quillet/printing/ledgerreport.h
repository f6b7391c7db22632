#pragma once

#include <QString>

class RecordListModel;
struct BookTotals;

namespace report {

// 打 印 of the ledger: its records as listed (search and sort kept) under the book's name, with
// the book's six totals as the ledger shows them.
void printLedger(const RecordListModel& records, const QString& bookName, const BookTotals& totals);

} // namespace report
