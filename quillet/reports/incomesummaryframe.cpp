/*
 * Builds the income Design and hands it to SummaryFrame, which does all the listing, sorting,
 * printing and exporting.
 */
#include "quillet/reports/incomesummaryframe.h"

namespace {

SummaryFrame::Design incomeDesign()
{
    SummaryFrame::Design d;
    d.objectName = QStringLiteral("Fr_shouru1");
    d.category = kIncomeCategory;
    d.banner = QStringLiteral("收入汇总");
    // The three amount lists pair by index: the first field takes the first title, the first width
    // and the first report total parameter.
    d.amountFields = {RecordField::IncomeTotal, RecordField::Received, RecordField::Receivable};
    d.amountTitles = {QStringLiteral("收入总额"), QStringLiteral("已收金额"), QStringLiteral("应收账款")};
    d.amountWidths = {65, 65, 63};
    d.layout = QStringLiteral("print/sr.json");
    d.titleSuffix = QStringLiteral(" 的收入汇总");
    d.totalParameters = {QStringLiteral("shouru"), QStringLiteral("yishou"), QStringLiteral("yingshou")};
    return d;
}

} // namespace

IncomeSummaryFrame::IncomeSummaryFrame(QWidget* parent) : SummaryFrame(incomeDesign(), parent) {}
