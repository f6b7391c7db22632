/*
 * Builds the expense edit dialog on the shared edit base with the Expense category and its own
 * geometry, and hides its calendar on each show the program makes.
 */
#include "quillet/entries/tedit_zhichu.h"
#include "quillet/common/handler.h"

#include <QCalendarWidget>
#include <QShowEvent>

Tedit_zhichu::Tedit_zhichu(Store* data, QWidget* parent)
    : EditEntryDialog(data, Category::Expense, {QSize(474, 229), 48, 118, 78}, QPoint(160, 8), parent)
{
    setObjectName(QStringLiteral("edit_zhichu"));
    setWindowTitle(QStringLiteral("修改选中的支出"));
}

void Tedit_zhichu::showEvent(QShowEvent* event)
{
    guarded([&] {
        // Spontaneous shows come from the window system, such as restoring a minimised window, so
        // only the program's own shows close the calendar.
        if (!event->spontaneous())
            FormShow();
        EditEntryDialog::showEvent(event);
    });
}

void Tedit_zhichu::FormShow()
{
    bsSkinMonthCalendar1->hide();
}
