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
