/*
 * Prints the ledger through a Report built from the print/ab.json layout. The book name goes into
 * the title parameter, the six totals go into their own parameters as currency text, and the
 * list's records become the rows shown in the preview.
 */
#include "quillet/printing/ledgerreport.h"

#include "quillet/core/money.h"
#include "quillet/core/records.h"
#include "quillet/printing/report.h"

namespace report {

void printLedger(const RecordListModel& records, const QString& bookName, const BookTotals& totals)
{
    Report r(QStringLiteral("print/ab.json"));
    r.setParameter(QStringLiteral("zbm"), bookName + QStringLiteral(" 的明细收支记录"));
    const QString values[6] = {totals.incomeTotal,  totals.received, totals.receivable,
                               totals.expenseTotal, totals.paid,     totals.payable};
    // These names pair by position with the values above, so both arrays must keep the same order
    // of six.
    static const char* const params[6] = {"shouru", "yishou", "yingshou", "zhichu", "yifu", "yingfu"};
    for (int i = 0; i < 6; ++i)
        r.setParameter(QString::fromLatin1(params[i]), shownAmount(values[i], Money::Shown::Currency));
    r.execute(records);
}

} // namespace report
