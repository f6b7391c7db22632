/*
 * Runs the import of records into the current book. It asks for a spreadsheet or CSV file and
 * hands it to ImportDialog::importFile with the book's id and name.
 */
#include "quillet/exchange/recordimport.h"

#include "quillet/common/messages.h"
#include "quillet/core/records.h"
#include "quillet/exchange/exportaction.h"
#include "quillet/exchange/importdialog.h"
#include "quillet/printing/reportoutput.h"

namespace exchange {

void importRecords(QWidget* parent, Store* store, const Book& book)
{
    // An empty id means there is no current book: the user is told so and nothing is asked.
    if (book.id.isEmpty()) {
        messages::information(QStringLiteral("没有当前账本，请先新建或切换账本。"));
        return;
    }
    const QString file =
        report::chooseOpenFile(parent, lastFolder(), QStringLiteral("导入收支记录"),
                               QStringLiteral("表格文件 (*.csv *.txt *.xlsx *.xls);;CSV 文件 (*.csv *.txt);;"
                                              "Excel 工作簿 (*.xlsx *.xls);;所有文件 (*)"));
    // An empty path means the file chooser was cancelled.
    if (file.isEmpty())
        return;
    // The folder is remembered before the import runs, so it is kept even when the import is
    // cancelled or fails.
    rememberFolder(file);
    ImportDialog::importFile(store, book.id, book.name, file, parent);
}

} // namespace exchange
