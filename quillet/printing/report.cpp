/*
 * A Report collects named text parameters, section rows and an optional picture, and builds a
 * Content from them each time it is filled. start() reloads the layout on every fill, renders the
 * title, the totals and the section captions, and picks each section's columns by name. Each
 * fill() then attaches the main rows, either read from a RecordListModel or copied from given
 * strings. execute() shows the result in a PreviewDialog under the active window, so parameters,
 * sections and the picture must be set before it is called.
 */
#include "quillet/printing/report.h"

#include "quillet/core/errors.h"
#include "quillet/core/store.h"
#include "quillet/printing/reportpages.h"
#include "quillet/printing/reportpreview.h"

#include <QApplication>

namespace report {

Report::Report(const QString& layout) : layout_(layout) {}

void Report::setParameter(const QString& name, const QString& value)
{
    // A second call with the same name replaces the earlier value.
    parameters_[name] = value;
}

std::shared_ptr<const Content> Report::fill(const RecordListModel& rows) const
{
    auto content = start();
    QVector<RecordField> fields;
    for (const Column& c : content->layout.columns) {
        const std::optional<RecordField> field = recordFieldNamed(c.field);
        // A column naming no known record field stops the fill with an error naming the layout
        // file, before any row is read.
        if (!field)
            throw QuilletError(QStringLiteral("报表文件 %1 有误: 没有字段 %2").arg(layout_, c.field));
        fields << *field;
    }
    // The content reads the list through the field order collected above, one field per layout
    // column.
    content->rows.follow(&rows, fields);
    return content;
}

void Report::execute(const RecordListModel& rows) const
{
    PreviewDialog dialog(fill(rows), QApplication::activeWindow());
    dialog.exec();
}

std::shared_ptr<Content> Report::start() const
{
    auto content = std::make_shared<Content>();
    content->layout = Layout::load(layout_);
    content->title = content->layout.fill(content->layout.title, parameters_);
    for (const TotalsLine& line : content->layout.totals)
        content->totals << content->layout.fill(line.text, parameters_);
    for (const Section& section : content->layout.sections) {
        SectionContent shown;
        shown.caption = content->layout.fill(section.caption, parameters_);
        shown.columns = section.columns;
        // A section name the program never set yields empty GivenRows, so that section prints its
        // caption and header with no rows.
        const GivenRows given = sectionRows_.value(section.rows);
        QVector<qsizetype> at;
        for (const Column& c : section.columns) {
            const qsizetype index = given.fields.indexOf(c.field);
            // A missing field is an error only when rows were given; with no rows the index -1 is
            // kept but never read.
            if (index < 0 && !given.rows.isEmpty())
                throw QuilletError(QStringLiteral("报表文件 %1 有误: 没有字段 %2").arg(layout_, c.field));
            at << index;
        }
        for (const QStringList& row : given.rows) {
            QStringList picked;
            for (const qsizetype index : at)
                picked << row.value(index);
            shown.rows << picked;
        }
        content->sections << shown;
    }
    return content;
}

void Report::setPicture(std::function<void(QPainter&, const QRectF&)> draw, qreal heightPoints)
{
    picture_ = std::move(draw);
    pictureHeight_ = heightPoints;
}

void Report::setSectionRows(const QString& name, const QStringList& fields, const QVector<QStringList>& rows)
{
    sectionRows_[name] = {fields, rows};
}

std::shared_ptr<const Content> Report::fill(const QStringList& fields, const QVector<QStringList>& rows) const
{
    auto content = start();
    const Layout& layout = content->layout;
    // One output row per input row, filled column by column in layout order. Example: fields
    // {"a","b"} and layout columns b, a give each row as [b-value, a-value].
    QVector<QStringList> picked(rows.size());
    for (const Column& c : layout.columns) {
        const qsizetype index = fields.indexOf(c.field);
        if (index < 0)
            throw QuilletError(QStringLiteral("报表文件 %1 有误: 没有字段 %2").arg(layout_, c.field));
        for (qsizetype r = 0; r < rows.size(); ++r)
            picked[r] << rows[r].value(index);
    }
    // hold copies the texts into the table, so the caller's vectors need not outlive the content.
    content->rows.hold(picked, int(layout.columns.size()));
    // Only this overload carries the picture; a fill from a record list never shows one.
    content->picture = picture_;
    content->pictureHeight = pictureHeight_;
    return content;
}

void Report::execute(const QStringList& fields, const QVector<QStringList>& rows) const
{
    PreviewDialog dialog(fill(fields, rows), QApplication::activeWindow());
    dialog.exec();
}

} // namespace report
