#include "quillet/reports/report.h"

#include "platform/programfiles.h"
#include "quillet/data/errors.h"
#include "quillet/data/standingquery.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

#include <kainjow/mustache.hpp>

namespace report {
namespace {

Viewer& viewer()
{
    static Viewer v;
    return v;
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

void preparePrinter(QPrinter& printer)
{
    // Ledger and summary rows are wide; landscape keeps every column readable.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

void previewDialog(const QTextDocument& document)
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    printer.setDocName(document.metaInformation(QTextDocument::DocumentTitle));
    QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     [&document](QPrinter* target) { printDocument(document, target); });
    dialog.exec();
}

} // namespace

QString fontFamily()
{
    return QStringLiteral("WenQuanYi Micro Hei");
}

Report::Report(const QString& layout) : layout_(layout) {}

void Report::setParameter(const QString& name, const QString& value)
{
    parameters_[name] = value;
}

void Report::setRows(const StandingQuery& query)
{
    fields_ = query.fields();
    rows_.clear();
    rows_.reserve(query.rowCount());
    for (int r = 0; r < query.rowCount(); ++r) {
        QStringList row;
        row.reserve(fields_.size());
        for (int c = 0; c < fields_.size(); ++c) {
            const QString v = query.cell(r, c);
            row << (v.isNull() ? QString(QLatin1String("")) : v);
        }
        rows_ << row;
    }
}

QString Report::html() const
{
    QFile file(programfiles::file(layout_));
    if (!file.exists())
        throw QuilletError(QStringLiteral("找不到报表文件 %1").arg(layout_));
    if (!file.open(QIODevice::ReadOnly))
        throw QuilletError(QStringLiteral("报表文件 %1 无法打开: %2").arg(layout_, file.errorString()));
    kainjow::mustache::mustache tmpl(file.readAll().toStdString());
    if (!tmpl.is_valid())
        throw QuilletError(
            QStringLiteral("报表文件 %1 有误: %2").arg(layout_, QString::fromStdString(tmpl.error_message())));

    kainjow::mustache::data data;
    for (auto it = parameters_.cbegin(); it != parameters_.cend(); ++it)
        data.set(utf8(it.key()), utf8(it.value()));
    kainjow::mustache::data rows(kainjow::mustache::data::type::list);
    std::vector<std::string> names;
    for (const QString& f : fields_)
        names.push_back(utf8(f));
    for (const QStringList& row : rows_) {
        kainjow::mustache::data item;
        for (size_t c = 0; c < names.size(); ++c)
            item.set(names[c], utf8(row[int(c)]));
        rows.push_back(item);
    }
    data.set("rows", rows);
    const std::string out = tmpl.render(data);
    if (!tmpl.is_valid())
        throw QuilletError(
            QStringLiteral("报表文件 %1 有误: %2").arg(layout_, QString::fromStdString(tmpl.error_message())));
    return QString::fromStdString(out);
}

std::unique_ptr<QTextDocument> Report::document() const
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(QFont(fontFamily(), 10));
    doc->setHtml(html());
    return doc;
}

void Report::execute() const
{
    const std::unique_ptr<QTextDocument> doc = document();
    if (viewer())
        viewer()(*doc);
    else
        previewDialog(*doc);
}

void printDocument(const QTextDocument& source, QPrinter* printer)
{
    const std::unique_ptr<QTextDocument> doc(source.clone());
    QPainter painter(printer);
    if (!painter.isActive())
        throw QuilletError(QStringLiteral("无法开始打印"));
    // Lay the text out at the printer's resolution, so point sizes print at their size.
    doc->documentLayout()->setPaintDevice(printer);
    const QFont footerFont(fontFamily(), 9);
    const QFontMetricsF metrics(footerFont, printer);
    const QRectF paper = printer->pageRect(QPrinter::DevicePixel);
    const qreal footer = metrics.height() * 2;
    const QSizeF body(paper.width(), paper.height() - footer);
    // With a page size the layout breaks tables between pages and repeats their header rows.
    doc->setPageSize(body);
    const int pages = doc->pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            printer->newPage();
        painter.save();
        painter.translate(0, -page * body.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, page * body.height(), body.width(), body.height());
        context.palette.setColor(QPalette::Text, Qt::black);
        painter.setClipRect(context.clip);
        doc->documentLayout()->draw(&painter, context);
        painter.restore();
        painter.setFont(footerFont);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, body.height(), body.width(), footer), Qt::AlignCenter,
                         QStringLiteral("第 %1 页 / 共 %2 页").arg(page + 1).arg(pages));
    }
}

void writePdf(const QTextDocument& document, const QString& file)
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printDocument(document, &printer);
}

void setViewer(Viewer v)
{
    viewer() = std::move(v);
}

} // namespace report
