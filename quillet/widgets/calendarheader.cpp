#include "quillet/widgets/calendarheader.h"

#include "quillet/common/handler.h"

#include <QAction>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QMenu>
#include <QSpinBox>
#include <QToolButton>

void yearMonthHeader(QCalendarWidget* calendar)
{
    // The bar is Qt's own; its parts are found by the names Qt gives them.
    auto* bar = calendar->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
    auto* year = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
    auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    auto* yearEdit = calendar->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
    auto* row = bar ? qobject_cast<QBoxLayout*>(bar->layout()) : nullptr;
    if (!year || !month || !yearEdit || !row)
        return;

    // Qt's order is month, the space its year box takes while a year is typed, year: the year and
    // that space go before the month.
    const int at = row->indexOf(year);
    if (at > row->indexOf(month)) {
        QLayoutItem* yearItem = row->takeAt(at);
        QLayoutItem* space = at > 0 && row->itemAt(at - 1)->spacerItem() ? row->takeAt(at - 1) : nullptr;
        int to = row->indexOf(month);
        if (space)
            row->insertItem(to++, space);
        row->insertItem(to, yearItem);
    }
    if (QMenu* months = month->menu()) {
        for (QAction* a : months->actions())
            a->setText(QStringLiteral("%1月").arg(a->data().toInt()));
    }
    auto show = [calendar, year, month] {
        year->setText(QStringLiteral("%1年").arg(calendar->yearShown()));
        month->setText(QStringLiteral("%1月").arg(calendar->monthShown()));
    };
    show();
    // After Qt has written its own texts for the page.
    onSignal(calendar, &QCalendarWidget::currentPageChanged, calendar, show);
    onSignal(yearEdit, &QSpinBox::editingFinished, calendar, show);
}
