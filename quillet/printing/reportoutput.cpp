#include "quillet/printing/reportoutput.h"

#include "quillet/core/errors.h"
#include "quillet/core/exportfile.h"
#include "quillet/core/exporttemps.h"
#include "quillet/printing/reportpages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QSaveFile>

#include <cstdlib>

namespace report {
namespace {

SaveChooser& saveChooser()
{
    static SaveChooser c;
    return c;
}

PrintSetup& printSetup()
{
    static PrintSetup s;
    return s;
}

// QPdfEngine compresses every page through buffers of 10 MB. Unless glibc has seen a block of
// that size freed before, it maps each one afresh and returns it, which costs more than drawing
// the page. Freeing one such block first makes it serve them from the heap, as it would anyway
// in a process that happened to work with large blocks earlier.
void prepareAllocator()
{
#ifdef __GLIBC__
    static const bool prepared = [] {
        void* volatile block = std::malloc(24 << 20);
        std::free(block);
        return true;
    }();
    Q_UNUSED(prepared);
#endif
}

// Paints pages first..last (0-based) on the device under a progress dialog; false when the
// user cancelled part-way.
bool paintPages(const Pages& pages, QPagedPaintDevice& device, int first, int last, const QString& title,
                const QString& label, QWidget* parent)
{
    prepareAllocator();
    QPainter painter;
    if (!painter.begin(&device))
        throw QuilletError(QStringLiteral("无法开始%1").arg(title));
    const int total = last - first + 1;
    QProgressDialog progress(label, QStringLiteral("取消"), 0, total, parent);
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Shown at once: the first pages of a long report are the ones that let the user cancel.
    progress.show();
    PagePainter painterOf(pages, &device);
    QElapsedTimer sinceShown;
    sinceShown.start();
    for (int page = first; page <= last; ++page) {
        if (page > first)
            device.newPage();
        painterOf.paint(painter, page);
        const int done = page - first + 1;
        // The dialog shows progress and answers 取消 a few times a second; more would only slow the work.
        if (done == 1 || done == total || sinceShown.elapsed() >= 40) {
            progress.setLabelText(QStringLiteral("%1 第 %2 页 / 共 %3 页").arg(label).arg(done).arg(total));
            progress.setValue(done);
            QCoreApplication::processEvents();
            sinceShown.restart();
            if (progress.wasCanceled())
                break;
        }
    }
    const bool complete = !progress.wasCanceled();
    if (!complete) {
        if (auto* printer = dynamic_cast<QPrinter*>(&device))
            printer->abort();
    }
    painter.end();
    return complete;
}

bool writePdfFile(const std::shared_ptr<const Content>& content, const QPageLayout& layout, const QString& file,
                  int first, int last, QWidget* parent)
{
    exporttemps::sweep(); // what a killed workbook export left
    QSaveFile out(file);
    const QString folder = QFileInfo(file).absolutePath();
    if (!out.open(QIODevice::WriteOnly))
        throw QuilletError(exportFailedMessage(file, exportWriteReason(folder, out.errorString())));
    const Pages pages(content, layout);
    bool complete = false;
    {
        QPdfWriter writer(&out);
        writer.setPageLayout(layout);
        writer.setTitle(content->title);
        writer.setCreator(QStringLiteral("Quillmate"));
        complete = paintPages(pages, writer, first, std::min(last, pages.count() - 1), QStringLiteral("导出PDF"),
                              QStringLiteral("正在导出 PDF 文件:"), parent);
    }
    if (!complete) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit())
        throw QuilletError(exportFailedMessage(file, exportWriteReason(folder, out.errorString())));
    return true;
}

} // namespace

bool writePdf(const std::shared_ptr<const Content>& content, const QString& file, QWidget* parent)
{
    return writePdfFile(content, content->layout.page, file, 0, INT_MAX, parent);
}

bool print(const std::shared_ptr<const Content>& content, QPrinter* printer, QWidget* parent)
{
    const Pages pages(content, printer->pageLayout());
    int first = 0;
    int last = pages.count() - 1;
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        first = std::min(printer->fromPage(), pages.count()) - 1;
        last = std::max(first, std::min(printer->toPage(), pages.count()) - 1);
    }
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
        return writePdfFile(content, printer->pageLayout(), printer->outputFileName(), first, last, parent);
    printer->setDocName(content->title);
    return paintPages(pages, *printer, first, last, QStringLiteral("打印"), QStringLiteral("正在打印:"), parent);
}

void setSaveChooser(SaveChooser chooser)
{
    saveChooser() = std::move(chooser);
}

QString chooseSaveFile(QWidget* parent, const QString& suggested)
{
    if (saveChooser())
        return saveChooser()(parent, suggested);
    return QFileDialog::getSaveFileName(parent, QStringLiteral("导出PDF"), suggested,
                                        QStringLiteral("PDF 文件 (*.pdf)"));
}

QString chooseSaveFile(QWidget* parent, const QString& suggested, const QString& title, const QString& filters)
{
    if (saveChooser())
        return saveChooser()(parent, suggested);
    QString chosenFilter;
    QString file = QFileDialog::getSaveFileName(parent, title, suggested, filters, &chosenFilter);
    // "Excel 工作簿 (*.xlsx)": the suffix between "*." and ")".
    const qsizetype star = chosenFilter.indexOf(QLatin1String("*."));
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty() && star >= 0)
        file += chosenFilter.mid(star + 1).section(QLatin1Char(')'), 0, 0).section(QLatin1Char(' '), 0, 0);
    return file;
}

namespace {
OpenChooser& openChooser()
{
    static OpenChooser chooser;
    return chooser;
}
} // namespace

void setOpenChooser(OpenChooser chooser)
{
    openChooser() = std::move(chooser);
}

QString chooseOpenFile(QWidget* parent, const QString& folder, const QString& title, const QString& filters)
{
    if (openChooser())
        return openChooser()(parent, folder);
    return QFileDialog::getOpenFileName(parent, title, folder, filters);
}

void setPrintSetup(PrintSetup setup)
{
    printSetup() = std::move(setup);
}

bool setUpPrinter(QPrinter* printer, int pageCount, QWidget* parent)
{
    if (printSetup())
        return printSetup()(printer, pageCount, parent);
    QPrintDialog dialog(printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    dialog.setMinMax(1, pageCount);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace report
