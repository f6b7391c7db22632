/*
 * Expense variant of NewEntryDialog: its own client size and button widths, weeks starting Sunday.
 */
#include "quillet/entries/newexpensedialog.h"

NewExpenseDialog::NewExpenseDialog(Store* store, QWidget* parent)
    : NewEntryDialog(store, Category::Expense, {QSize(474, 228), 16, 120, 80}, Qt::Sunday, parent)
{
    setObjectName(QStringLiteral("new_zhichu"));
    setWindowTitle(QStringLiteral("新增支出"));
}
