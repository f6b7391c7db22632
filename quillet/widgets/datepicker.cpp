#include "quillet/widgets/datepicker.h"

#include <QCalendarWidget>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

DatePicker::DatePicker(Qt::DayOfWeek firstDayOfWeek, QWidget* parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    lineEdit()->setReadOnly(true);
    calendarWidget()->setFirstDayOfWeek(firstDayOfWeek);
    // The drop-down takes the calendar's size: room for the month bar, the day names and six
    // weeks (a month can touch six), each row as tall as its text needs.
    QCalendarWidget* calendar = calendarWidget();
    const QFontMetrics fm(calendar->font());
    const int row = fm.height() + 5;
    const int column = fm.horizontalAdvance(QStringLiteral("周三")) + 10;
    calendar->setMinimumSize(std::max(220, 7 * column + 4), row + 4 + 7 * row + 4);
    calendarWidget()->setGridVisible(false);
}

void DatePicker::openCalendar()
{
    // The only way in is the arrow of the combo-like frame: press it where the style draws it.
    QStyleOptionComboBox opt;
    opt.initFrom(this);
    opt.editable = true;
    opt.frame = true;
    opt.subControls = QStyle::SC_All;
    const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this);
    const QPointF at = arrow.isValid() ? QPointF(arrow.center()) : QPointF(width() - 4, height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    mousePressEvent(&press);
}

void DatePicker::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool open =
        key == Qt::Key_F4 || key == Qt::Key_Space || (key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier));
    if (open) {
        openCalendar();
        event->accept();
        return;
    }
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        event->ignore(); // the dialog's: focus moves, cancel, default button
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        QDateEdit::keyPressEvent(event); // moving the cursor changes nothing
        return;
    default:
        event->accept();
        return;
    }
}

void DatePicker::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}
