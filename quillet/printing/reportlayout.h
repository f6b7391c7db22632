#pragma once

#include <QColor>
#include <QMap>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QVector>

// A report layout: a small JSON file in print/ that says what a printed report shows (title,
// columns with captions, widths and alignment, the totals lines) and on which paper. It is
// read each time a report is printed, so an edited layout applies at the next print.
namespace report {

struct Column {
    QString field;    // the record field printed in this column, by its stored name
    QString caption;  // the header text
    qreal weight = 1; // share of the table width
    Qt::Alignment align = Qt::AlignLeft;
    QColor color = Qt::black;
    // Texts too wide for the column are cut with "…"; numbers are narrowed instead, so a
    // printed amount never loses a digit.
    bool narrowToFit = false;
    // An amount column: the exact stored text prints with two decimals and thousands grouped.
    bool amount = false;
};

struct TotalsLine {
    QString text; // with {{parameter}} places
    QColor color = Qt::black;
};

// A table of its own printed after the rows and before the totals lines (a list of the largest
// amounts): a caption line, a header row and the rows the program hands over under `rows`. A
// section is kept whole on one page: one that does not fit under what is printed starts the next.
struct Section {
    QString rows;    // the name the program gives its rows by
    QString caption; // with {{parameter}} places
    QVector<Column> columns;
};

struct Layout {
    QString name;  // as the program names it, such as "print/ab.json"
    QString title; // with {{parameter}} places
    QPageLayout page;
    QString fontFamily;
    qreal titleSize = 15; // points
    qreal textSize = 9;   // points
    QColor headerBackground;
    QVector<Column> columns;
    QVector<TotalsLine> totals;
    QVector<Section> sections;

    // Reads a layout; a missing, unreadable or broken file throws QuilletError naming it.
    static Layout load(const QString& name);

    // A text with its {{parameter}} places filled (unknown parameters print as nothing). The
    // values are printed as they are, never read as placeholders themselves.
    QString fill(const QString& text, const QMap<QString, QString>& parameters) const;
};

} // namespace report
