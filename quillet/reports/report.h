#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class QPrinter;
class QTextDocument;
class StandingQuery;

// Printed reports: a layout file in print/ among the program files (a mustache template of HTML),
// filled with named text parameters and the rows of a standing query, shown in the print
// preview (print set-up, preview, PDF).
namespace report {

class Report {
public:
    // layout: a path relative to the program files, such as "print/ab.html".
    explicit Report(const QString& layout);

    QString layout() const { return layout_; }
    void setParameter(const QString& name, const QString& value);
    QString parameter(const QString& name) const { return parameters_.value(name); }
    // The rows the query holds now, in its current order, each field under its own name in
    // the section "rows".
    void setRows(const StandingQuery& query);

    // The filled layout as HTML. A missing or broken layout throws QuilletError naming it.
    QString html() const;
    // The filled layout as a document ready to print.
    std::unique_ptr<QTextDocument> document() const;
    // Fills the layout and hands it to the viewer (the preview dialog unless a test replaced it).
    void execute() const;

private:
    QString layout_;
    QMap<QString, QString> parameters_;
    QStringList fields_;
    QVector<QStringList> rows_;
};

// Prints a document page by page, repeating table header rows and numbering the pages
// ("第 1 页 / 共 2 页") in a footer of its own.
void printDocument(const QTextDocument& document, QPrinter* printer);
// Renders a document to a PDF file the same way.
void writePdf(const QTextDocument& document, const QString& file);

// What shows a filled report. The default opens QPrintPreviewDialog; tests capture the
// document or render it to PDF instead.
using Viewer = std::function<void(const QTextDocument& document)>;
void setViewer(Viewer viewer); // an empty viewer restores the preview dialog

// The font every report prints with, so Chinese text has glyphs.
QString fontFamily();

} // namespace report
