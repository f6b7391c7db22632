/*
 * Fills a layout with the stored text parameters and a query's rows and shows the result in a
 * preview dialog. fill builds a shared Content in three steps: it loads the layout, fills the
 * title and totals lines from the parameters, and maps each layout column to the query's field
 * index.
 */
#include "quillet/reports/report.h"

#include "quillet/core/errors.h"
#include "quillet/core/standingquery.h"
#include "quillet/reports/reportpages.h"
#include "quillet/reports/reportpreview.h"

#include <QApplication>

namespace report {

Report::Report(const QString& layout) : layout_(layout) {}

void Report::setParameter(const QString& name, const QString& value)
{
    // A repeated name replaces the earlier value.
    parameters_[name] = value;
}

std::shared_ptr<const Content> Report::fill(const StandingQuery& rows) const
{
    auto content = std::make_shared<Content>();
    content->layout = Layout::load(layout_);
    const Layout& layout = content->layout;
    content->title = layout.fill(layout.title, parameters_);
    for (const TotalsLine& line : layout.totals)
        content->totals << layout.fill(line.text, parameters_);

    QVector<int> fields;
    for (const Column& c : layout.columns) {
        const int index = rows.fieldIndex(c.field);
        // A column naming a field the query lacks (an index below zero) stops the fill with an
        // error naming both the layout and the field.
        if (index < 0)
            throw QuilletError(QStringLiteral("报表文件 %1 有误: 没有字段 %2").arg(layout_, c.field));
        fields << index;
    }
    content->rows.follow(&rows, fields);
    return content;
}

void Report::execute(const StandingQuery& rows) const
{
    PreviewDialog dialog(fill(rows), QApplication::activeWindow());
    dialog.exec();
}

} // namespace report
