#include "quillet/ledgers/ledgerprint.h"

#include "quillet/ledgers/figuretable.h"
#include "quillet/reports/report.h"

namespace ledgerprint {

void printTable(const QString& layout, const QStringList& fields, const FigureTable& table,
                const QMap<QString, QString>& parameters, const std::function<void(QPainter&, const QRectF&)>& picture,
                qreal pictureHeight)
{
    report::Report r(layout);
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        r.setParameter(it.key(), it.value());
    if (picture)
        r.setPicture(picture, pictureHeight);
    r.execute(fields, table.shownRows());
}

} // namespace ledgerprint
