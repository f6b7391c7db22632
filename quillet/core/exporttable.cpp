#include "quillet/core/exporttable.h"

#include "quillet/core/standingquery.h"

#include <QDate>

#include <memory>

void ExportTable::setRows(QVector<QStringList> rows)
{
    // Shared, so that a copy of the table reads the same rows.
    auto held = std::make_shared<const QVector<QStringList>>(std::move(rows));
    count_ = int(held->size());
    cell_ = [held](int row, int column) { return (*held)[row].value(column); };
}

void ExportTable::setRowSource(int count, std::function<QString(int, int)> cell)
{
    count_ = count;
    cell_ = std::move(cell);
}

void ExportTable::setRowsFrom(const StandingQuery& query, const QStringList& fields)
{
    QVector<int> index;
    for (const QString& f : fields)
        index << query.fieldIndex(f);
    setRowSource(query.rowCount(), [&query, index](int row, int column) {
        const int i = index[column];
        return i < 0 ? QString() : query.cell(row, i);
    });
}

ExportColumn::Kind ExportTable::kindOfField(const QString& field)
{
    if (field == QLatin1String("bid"))
        return ExportColumn::Kind::Number;
    if (field == QLatin1String("b2"))
        return ExportColumn::Kind::Date;
    static const QStringList amounts = {QStringLiteral("b5"), QStringLiteral("b6"), QStringLiteral("b7"),
                                        QStringLiteral("b8"), QStringLiteral("b9"), QStringLiteral("b10")};
    return amounts.contains(field) ? ExportColumn::Kind::Amount : ExportColumn::Kind::Text;
}

void ExportTable::setRecordColumns(const QStringList& fields, const QStringList& titles)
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

bool exportDateParts(const QString& text, int* year, int* month, int* day)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return false;
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return false;
    *year = d.year();
    *month = d.month();
    *day = d.day();
    return true;
}
