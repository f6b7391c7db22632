/*
 * Income variant of NewEntryDialog: its own client size and button widths, weeks starting Monday.
 */
#include "quillet/entries/newincomedialog.h"

NewIncomeDialog::NewIncomeDialog(Store* store, QWidget* parent)
    : NewEntryDialog(store, Category::Income, {QSize(472, 228), 16, 121, 81}, Qt::Monday, parent)
{
    setObjectName(QStringLiteral("new_shouru"));
    setWindowTitle(QStringLiteral("新增收入"));
}
