/*
 * Exports a table to an Excel workbook or a CSV file chosen by the user, and remembers the folder
 * used. exportTable first builds a suggested path from lastFolder and suggestedName, then lets the
 * user pick a file and writes it under a RowProgress. The remembered folder lives in one
 * function-local static shared by exports and imports, so rememberFolder here changes what the
 * next import or export offers.
 */
#include "quillet/exchange/exportaction.h"

#include "quillet/common/messages.h"
#include "quillet/core/csvexport.h"
#include "quillet/core/exporttable.h"
#include "quillet/core/xlsxexport.h"
#include "quillet/exchange/rowprogress.h"
#include "quillet/printing/reportoutput.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace exchange {

namespace {
QString& folder()
{
    // A function-local static is created on first use and lasts for the whole process, so it holds
    // the same folder across every call. It stays empty until rememberFolder runs.
    static QString f;
    return f;
}
} // namespace

QString lastFolder()
{
    // A remembered folder that has since been deleted or renamed no longer counts, so the
    // documents folder is offered instead.
    if (folder().isEmpty() || !QFileInfo(folder()).isDir())
        folder() = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder();
}

void rememberFolder(const QString& file)
{
    folder() = QFileInfo(file).absolutePath();
}

QString suggestedName(const QString& name, const QDate& day)
{
    // For example, " Q3:report " is trimmed and becomes "Q3_report"; a name made only of spaces
    // falls back to "导出". A space and the day as yyyy-MM-dd are appended to either.
    QString base = name.trimmed();
    // Characters no file name may hold on the systems the file may go to.
    for (QChar c : QStringLiteral("/\\:*?\"<>|"))
        base.replace(c, QLatin1Char('_'));
    if (base.isEmpty())
        base = QStringLiteral("导出");
    return base + QLatin1Char(' ') + day.toString(QStringLiteral("yyyy-MM-dd"));
}

bool exportTable(QWidget* parent, const ExportTable& table, const QString& name)
{
    const QString suggested =
        QDir(lastFolder()).filePath(suggestedName(name, QDate::currentDate()) + QStringLiteral(".xlsx"));
    QString file = report::chooseSaveFile(parent, suggested, QStringLiteral("导出"),
                                          QStringLiteral("Excel 工作簿 (*.xlsx);;CSV 文件（逗号分隔） (*.csv)"));
    if (file.isEmpty())
        return false;
    const QString suffix = QFileInfo(file).suffix().toLower();
    // Any other suffix is kept and .xlsx is appended: "a.txt" becomes "a.txt.xlsx" and is written
    // as a workbook.
    if (suffix != QLatin1String("csv") && suffix != QLatin1String("xlsx"))
        file += QStringLiteral(".xlsx");
    const bool csv = file.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);

    RowProgress progress(parent, QStringLiteral("导出"),
                         QStringLiteral("正在导出到“%1”…").arg(QFileInfo(file).fileName()), table.rowCount());
    const ExportProgress step = progress.stepper();
    // Both writers take the same stepper, which reports rows to the progress dialog; false from a
    // writer means the user pressed 取消.
    const bool written = csv ? csv::writeTable(table, file, step) : xlsx::writeTable(table, file, step);
    progress.close();
    // The folder is remembered even after a cancel, so the next chooser opens where the user last
    // looked.
    rememberFolder(file);
    if (!written) {
        messages::information(QStringLiteral("已取消导出，没有保存文件。"));
        return false;
    }
    messages::information(
        QStringLiteral("已导出 %1 行到“%2”。").arg(table.rowCount()).arg(QDir::toNativeSeparators(file)));
    return true;
}

} // namespace exchange
