#pragma once

#include "quillet/printing/reportlayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
class RecordListModel;
enum class RecordField;

namespace report {

// The printed rows. They are read from their source as pages are painted, so a report of any
// length opens at once; the moment the source is about to change (or go), the rows still to be
// printed are copied out, so the report keeps what the grid showed when the print started.
class RowTable {
public:
    RowTable() = default;
    ~RowTable();
    RowTable(const RowTable&) = delete;
    RowTable& operator=(const RowTable&) = delete;

    // fields: the record field of each printed column.
    void follow(const RecordListModel* list, const QVector<RecordField>& fields);
    // Rows that are not a list's (computed figures): kept as given, one text per column.
    void hold(const QVector<QStringList>& rows, int columns);
    int columns() const { return columns_; }
    int rowCount() const { return rows_; }
    // Valid until the next call; a view into the copy once the rows were copied out.
    QString cell(int row, int column) const;

private:
    using Reader = std::function<QString(int row, int column)>;
    void watch(const QObject* source, Reader read, int rows, int columns);
    void copyOut();
    void stopWatching();

    Reader read_; // empty once copied out or held
    int columns_ = 0;
    int rows_ = 0;
    bool lost_ = false;
    // The copy: one text arena instead of a string per cell keeps 100,000 rows small.
    std::u16string text_;
    std::vector<quint32> ends_;
    QVector<QMetaObject::Connection> watching_;
};

// A section of the layout with its caption filled in and its rows.
struct SectionContent {
    QString caption;
    QVector<Column> columns;
    QVector<QStringList> rows;
};

// A report with its parameters put in, ready to be laid out on pages.
struct Content {
    Layout layout;
    QString title;
    QStringList totals; // one text per totals line of the layout
    RowTable rows;
    // Draws a picture above the table on the first page (a chart) into the rectangle it is given:
    // the table's width and pictureHeight points. None when empty.
    std::function<void(QPainter&, const QRectF&)> picture;
    qreal pictureHeight = 0;
    QVector<SectionContent> sections; // printed after the rows, before the totals lines
};

// How a report falls onto pages of a given size. Every row is one line high (long texts are
// cut), so where each page starts is arithmetic and the page count is known at once, however
// many rows there are.
class Pages {
public:
    Pages(std::shared_ptr<const Content> content, const QPageLayout& page);

    int count() const { return count_; }
    const Content& content() const { return *content_; }
    const QPageLayout& pageLayout() const { return page_; }

    struct Span {
        int firstRow = 0;
        int endRow = 0;
        bool title = false;   // the report title opens the page
        bool header = false;  // the header row of the table
        bool totals = false;  // the totals lines close it
        int firstSection = 0; // the sections printed on the page, after its rows
        int endSection = 0;
    };
    Span span(int page) const;

    // Sizes in points.
    qreal rowHeight() const;
    qreal titleHeight() const;
    qreal footerHeight() const;
    qreal totalsLineHeight() const;
    qreal totalsGap() const;
    // A section's height: a gap, its caption, its header and its rows.
    qreal sectionHeight(const SectionContent& section) const;

private:
    std::shared_ptr<const Content> content_;
    QPageLayout page_;
    int firstCapacity_ = 1; // rows on the first page
    int capacity_ = 1;      // rows on each later page
    int rowPages_ = 1;      // pages that carry rows (at least the first)
    int count_ = 1;
    std::vector<int> sectionPage_; // the page of each section
};

// Paints pages on one device (a PDF writer, a printer, a preview image of one resolution).
// Fonts and measures are set up once and kept for every page painted.
class PagePainter {
public:
    PagePainter(const Pages& pages, QPaintDevice* device);
    // Paints one page (0-based). The painter's origin is the top-left corner of the printable
    // area, as QPrinter and QPdfWriter set it.
    void paint(QPainter& painter, int page);

private:
    struct Face {
        QFont font;
        QFontMetricsF metrics;
        QHash<char16_t, qreal> advances; // one character at a time, for a quick width estimate
        qreal ascii[128];
        Face(const QFont& f, QPaintDevice* device);
        qreal estimate(const QString& text);
        qreal baseline(qreal top, qreal height) const;
    };
    void drawCell(QPainter& painter, Face& face, QString text, const Column& column, qreal x, qreal width,
                  qreal baseline);
    // Draws a header row and rows under it, with the grid; returns the bottom.
    qreal drawTable(QPainter& painter, const QVector<Column>& columns, const std::vector<qreal>& xs, qreal y,
                    int rowCount, const std::function<QString(int row, int column)>& cell);

    const Pages& pages_;
    qreal kx_;
    qreal ky_;
    Face text_;
    Face header_;
    Face title_;
    std::vector<qreal> columnX_; // left edges in device pixels, plus the right edge of the table
};

} // namespace report
