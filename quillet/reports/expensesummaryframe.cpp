/*
 * Supplies SummaryFrame with the expense report's design and adds nothing else. The amount fields,
 * titles, widths and total parameters each hold three entries, given in the same column order.
 */
#include "quillet/reports/expensesummaryframe.h"

namespace {

SummaryFrame::Design expenseDesign()
{
    SummaryFrame::Design d;
    d.objectName = QStringLiteral("Fr_zhichu1");
    d.category = kExpenseCategory;
    d.banner = QStringLiteral("支出汇总");
    d.amountFields = {RecordField::ExpenseTotal, RecordField::Paid, RecordField::Payable};
    d.amountTitles = {QStringLiteral("支出总额"), QStringLiteral("已付金额"), QStringLiteral("应付账款")};
    d.amountWidths = {65, 65, 65};
    d.layout = QStringLiteral("print/zc.json");
    d.titleSuffix = QStringLiteral(" 的支出汇总");
    d.totalParameters = {QStringLiteral("zhichu"), QStringLiteral("yifu"), QStringLiteral("yingfu")};
    return d;
}

} // namespace

ExpenseSummaryFrame::ExpenseSummaryFrame(QWidget* parent) : SummaryFrame(expenseDesign(), parent) {}
