#include "quillet/entries/editincomedialog.h"

// A calendar left open stays open at the next showing.
EditIncomeDialog::EditIncomeDialog(Store* store, QWidget* parent)
    : EditEntryDialog(store, Category::Income, {QSize(472, 228), 48, 119, 79}, QPoint(88, 16), parent)
{
    setObjectName(QStringLiteral("edit_shouru"));
    setWindowTitle(QStringLiteral("修改选中的收入"));
}
