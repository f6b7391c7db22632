/*
 * Fills a report layout with the given parameters, an optional picture and named section rows,
 * then runs it over the figure table's rows in their shown order.
 */
#include "quillet/ledgers/ledgerprint.h"

#include "quillet/ledgers/figuretable.h"
#include "quillet/printing/report.h"

namespace ledgerprint {

void printTable(const QString& layout, const QStringList& fields, const FigureTable& table,
                const QMap<QString, QString>& parameters, const std::function<void(QPainter&, const QRectF&)>& picture,
                qreal pictureHeight, const QStringList& sectionFields,
                const QMap<QString, QVector<QStringList>>& sections)
{
    report::Report r(layout);
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        r.setParameter(it.key(), it.value());
    if (picture)
        r.setPicture(picture, pictureHeight);
    for (auto it = sections.begin(); it != sections.end(); ++it)
        r.setSectionRows(it.key(), sectionFields, it.value());
    // shownRows puts the total row last, so the printed table ends with it, as the grid does.
    r.execute(fields, table.shownRows());
}

} // namespace ledgerprint
