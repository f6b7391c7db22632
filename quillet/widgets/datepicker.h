#pragma once

#include <QDateEdit>

// A date chosen from a drop-down month calendar only: the text (year/month/day) cannot be typed,
// stepped or wheeled. F4, Alt+Down or Space opens the calendar from the keyboard.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(Qt::DayOfWeek firstDayOfWeek, QWidget* parent = nullptr);

    // Opens the drop-down calendar, as a click on the arrow does.
    void openCalendar();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};
