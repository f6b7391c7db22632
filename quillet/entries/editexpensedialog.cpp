/*
 * Gives the expense edit dialog its shape, calendar position, name and title, and closes the
 * calendar at each program-initiated showing before the shared edit setup runs.
 */
#include "quillet/entries/editexpensedialog.h"
#include "quillet/common/handler.h"

#include <QCalendarWidget>
#include <QShowEvent>

EditExpenseDialog::EditExpenseDialog(Store* store, QWidget* parent)
    : EditEntryDialog(store, Category::Expense, {QSize(474, 229), 48, 118, 78}, QPoint(160, 8), parent)
{
    setObjectName(QStringLiteral("edit_zhichu"));
    setWindowTitle(QStringLiteral("修改选中的支出"));
}

void EditExpenseDialog::showEvent(QShowEvent* event)
{
    guarded([&] {
        if (!event->spontaneous())
            closeCalendar();
        EditEntryDialog::showEvent(event);
    });
}
