/*
 * Builds the new-expense dialog on the shared new-entry base, passing the Expense category, its
 * geometry and Qt::Sunday.
 */
#include "quillet/entries/tnew_zhichu.h"

Tnew_zhichu::Tnew_zhichu(Store* data, QWidget* parent)
    : NewEntryDialog(data, Category::Expense, {QSize(474, 228), 16, 120, 80}, Qt::Sunday, parent)
{
    setObjectName(QStringLiteral("new_zhichu"));
    setWindowTitle(QStringLiteral("新增支出"));
}
