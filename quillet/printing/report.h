#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class QPainter;
class QRectF;

class RecordListModel;

// Printed reports: a layout file in print/ among the program files says what a report shows; the
// program sets named text parameters and hands over the rows of a list or its own; the report opens in
// the print preview (打印, 导出PDF).
namespace report {

struct Content;

class Report {
public:
    // layout: a path relative to the program files, such as "print/ab.json".
    explicit Report(const QString& layout);

    QString layout() const { return layout_; }
    void setParameter(const QString& name, const QString& value);
    QString parameter(const QString& name) const { return parameters_.value(name); }

    // The report as it prints: the layout read now, the parameters put in, and the records the
    // list shows now, in its current order; the layout's columns name the record fields by their
    // stored names. A missing or broken layout throws QuilletError naming it.
    std::shared_ptr<const Content> fill(const RecordListModel& rows) const;
    // Fills the report and shows it in the print preview.
    void execute(const RecordListModel& rows) const;

    // The same for rows the program computed: `fields` names each given column as the
    // layout's columns name them. An optional picture (a chart) opens the first page.
    std::shared_ptr<const Content> fill(const QStringList& fields, const QVector<QStringList>& rows) const;
    void execute(const QStringList& fields, const QVector<QStringList>& rows) const;
    void setPicture(std::function<void(QPainter&, const QRectF&)> draw, qreal heightPoints);
    // The rows of the layout's section named `name`; `fields` names each given column as the
    // section's columns name them. A section given no rows prints its caption and header only.
    void setSectionRows(const QString& name, const QStringList& fields, const QVector<QStringList>& rows);

private:
    std::shared_ptr<Content> start() const; // the layout read, title and totals filled in
    QString layout_;
    QMap<QString, QString> parameters_;
    std::function<void(QPainter&, const QRectF&)> picture_;
    qreal pictureHeight_ = 0;
    struct GivenRows {
        QStringList fields;
        QVector<QStringList> rows;
    };
    QMap<QString, GivenRows> sectionRows_;
};

} // namespace report
