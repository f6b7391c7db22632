/*
 * Fills an ExportTable's rows and columns and reads them back as UTF-8 cells. Held rows and
 * on-demand cells both go through setRowSource and end in one visitor function, while a record
 * list is read through its own UTF-8 walk. Each column takes its kind from its field, and the six
 * totals are split into two lines of three.
 */
#include "quillet/core/exporttable.h"

#include "quillet/core/store.h"

#include <QDate>

#include <memory>
#include <string>
#include <vector>

void ExportTable::setRows(QVector<QStringList> rows)
{
    // Shared, so that a copy of the table reads the same rows.
    auto held = std::make_shared<const QVector<QStringList>>(std::move(rows));
    // The lambda keeps the shared rows alive; a row that is too short gives an empty text for each
    // missing column.
    setRowSource(int(held->size()), [held](int row, int column) { return (*held)[row].value(column); });
}

void ExportTable::setRowSource(int count, std::function<QString(int, int)> cell)
{
    count_ = count;
    rows_ = [cell = std::move(cell), count](int width, const RowVisitor& visit) {
        // The strings last for the whole walk, so the views handed to the visitor stay valid until
        // the next row overwrites them.
        std::vector<std::string> texts(static_cast<size_t>(width));
        std::vector<std::string_view> cells(static_cast<size_t>(width));
        for (int r = 0; r < count; ++r) {
            for (int c = 0; c < width; ++c) {
                texts[size_t(c)] = cell(r, c).toStdString();
                cells[size_t(c)] = texts[size_t(c)];
            }
            if (!visit(r, cells.data()))
                return false;
        }
        return true;
    };
}

void ExportTable::setRowsFrom(const RecordListModel& list, const QVector<RecordField>& fields)
{
    count_ = list.rowCount();
    // The list is held by reference, so it must outlive every forEachRow call made on this table.
    rows_ = [&list, fields](int, const RowVisitor& visit) { return list.forEachRowUtf8(fields, visit); };
}

ExportColumn::Kind ExportTable::kindOfField(RecordField field)
{
    if (field == RecordField::Id)
        return ExportColumn::Kind::Number;
    if (field == RecordField::Date)
        return ExportColumn::Kind::Date;
    return isAmountField(field) ? ExportColumn::Kind::Amount : ExportColumn::Kind::Text;
}

void ExportTable::setRecordColumns(const QVector<RecordField>& fields, const QStringList& titles)
{
    columns.clear();
    for (int i = 0; i < fields.size(); ++i)
        columns << ExportColumn{titles.value(i), kindOfField(fields[i])};
}

QVector<ExportTotalLine> ExportTable::sixTotals(const QStringList& values)
{
    static const QStringList captions = {QStringLiteral("收入总计"), QStringLiteral("已收总计"),
                                         QStringLiteral("应收总计"), QStringLiteral("支出总计"),
                                         QStringLiteral("已付总计"), QStringLiteral("应付总计")};
    QVector<ExportTotalLine> lines(2);
    for (int i = 0; i < 6; ++i)
        lines[i / 3] << ExportTotal{captions[i], values.value(i)};
    return lines;
}

bool exportDateParts(std::string_view text, int* year, int* month, int* day)
{
    // The text must be exactly ten characters, with dashes at positions 4 and 7 and digits
    // everywhere else, and the three numbers must form a real calendar day, so month 13 fails.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    int parts[3] = {0, 0, 0};
    const int from[3] = {0, 5, 8}, len[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (int i = from[p]; i < from[p] + len[p]; ++i) {
            if (text[size_t(i)] < '0' || text[size_t(i)] > '9')
                return false;
            parts[p] = parts[p] * 10 + (text[size_t(i)] - '0');
        }
    }
    if (!QDate::isValid(parts[0], parts[1], parts[2]))
        return false;
    *year = parts[0];
    *month = parts[1];
    *day = parts[2];
    return true;
}
