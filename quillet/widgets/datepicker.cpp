/*
 * A line edit for one date that leaves the typed text to a DateTyping filter installed on itself
 * and opens a popup calendar for picking. date_ holds the day last accepted, and dateChanged is
 * emitted only when that day changes. Typing, picking and the program's setDate all end in the
 * same comparison against date_.
 */
#include "quillet/widgets/datepicker.h"

#include "quillet/common/handler.h"
#include "quillet/widgets/calendarheader.h"
#include "quillet/widgets/datetyping.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QStyle>

DatePicker::DatePicker(Qt::DayOfWeek firstDayOfWeek, QWidget* parent)
    : QLineEdit(parent), typing_(new DateTyping(this, displayFormat())), calendar_(new QCalendarWidget(this))
{
    // A Popup window is top-level, so openCalendar places it in screen coordinates, and it closes
    // when a click lands outside it.
    calendar_->setWindowFlags(Qt::Popup);
    calendar_->setFirstDayOfWeek(firstDayOfWeek);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setGridVisible(false);
    calendar_->setAccessibleName(QStringLiteral("选择日期"));
    yearMonthHeader(calendar_);
    // The drop-down takes the calendar's size: room for the month bar, the day names and six
    // weeks (a month can touch six), each row as tall as its text needs.
    const QFontMetrics fm(calendar_->font());
    const int row = fm.height() + 5;
    const int column = fm.horizontalAdvance(QStringLiteral("周三")) + 10;
    // With a font 17 pixels high and 周三 28 pixels wide, row is 22 and column is 38, giving 270
    // wide and 22 + 4 + 7 × 22 + 4 = 184 high.
    calendar_->setMinimumSize(std::max(220, 7 * column + 4), row + 4 + 7 * row + 4);
    calendar_->hide();

    QAction* arrow = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    arrow->setToolTip(QStringLiteral("选择日期（F4）"));
    onSignal(arrow, &QAction::triggered, this, &DatePicker::openCalendar);
    onSignal(calendar_, &QCalendarWidget::clicked, this, &DatePicker::picked);
    // Both a click and an activation lead here. When an activation follows a click on the same
    // day, setDate finds the date unchanged and emits nothing a second time.
    onSignal(calendar_, &QCalendarWidget::activated, this, &DatePicker::picked);
    onSignal(typing_, &DateTyping::dateTyped, this, [this](const QDate& d) {
        if (d == date_)
            return;
        date_ = d;
        Q_EMIT dateChanged(d);
    });
    // date_ starts invalid, so this first set always stores today. Nothing outside can be
    // connected yet to hear its signal.
    setDate(QDate::currentDate());
}

void DatePicker::setDate(const QDate& date)
{
    if (!date.isValid())
        return;
    // The text is rewritten even for the same date, which drops anything half-typed.
    typing_->setText(date.toString(displayFormat()));
    if (date == date_)
        return;
    date_ = date;
    Q_EMIT dateChanged(date);
}

void DatePicker::picked(const QDate& date)
{
    calendar_->hide();
    setDate(date);
    // Focus returns to the input once the popup is hidden.
    setFocus();
}

bool DatePicker::takeTyped()
{
    return typing_->commit();
}

void DatePicker::openCalendar()
{
    // A typed date is taken first so the calendar opens on it. A refused one leaves date_ as it
    // was.
    typing_->commit();
    calendar_->setSelectedDate(date_);
    calendar_->setCurrentPage(date_.year(), date_.month());
    calendar_->adjustSize();
    calendar_->move(mapToGlobal(QPoint(0, height())));
    calendar_->show();
    calendar_->setFocus();
}

void DatePicker::keyPressEvent(QKeyEvent* event)
{
    guarded([&] {
        const int key = event->key();
        // Space opens the calendar, so a blank never reaches the text. + and - are seen earlier by
        // the DateTyping filter, which runs before this handler.
        if (key == Qt::Key_F4 || key == Qt::Key_Space ||
            (key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
            openCalendar();
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
    });
}

void DatePicker::wheelEvent(QWheelEvent* event)
{
    // Ignored so the wheel event goes on to the parent instead of acting on the date.
    event->ignore();
}
