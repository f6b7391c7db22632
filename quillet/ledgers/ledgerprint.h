#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class FigureTable;
class QPainter;
class QRectF;

namespace ledgerprint {

// Prints a figure table as it is shown (sorted, total row last) with a layout of print/, whose
// columns name the table's columns by `fields`; parameters fill the title and totals lines.
void printTable(const QString& layout, const QStringList& fields, const FigureTable& table,
                const QMap<QString, QString>& parameters,
                const std::function<void(QPainter&, const QRectF&)>& picture = {}, qreal pictureHeight = 0,
                const QStringList& sectionFields = {}, const QMap<QString, QVector<QStringList>>& sections = {});

} // namespace ledgerprint
