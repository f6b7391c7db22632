#pragma once

#include <QDate>
#include <QLineEdit>

class DateTyping;
class QCalendarWidget;

// A date typed (2026-12-12, 20261212, 12-12 for this year; + and - for a day forward or back) or
// chosen from a drop-down month calendar: the arrow at its right, F4, Alt+Down or Space opens
// it. Shown as year/month/day; the date changes only to a day that exists.
class DatePicker : public QLineEdit {
    Q_OBJECT
public:
    explicit DatePicker(Qt::DayOfWeek firstDayOfWeek, QWidget* parent = nullptr);

    QDate date() const { return date_; }
    void setDate(const QDate& date);
    QString displayFormat() const { return QStringLiteral("yyyy/MM/dd"); }
    QCalendarWidget* calendarWidget() const { return calendar_; }

    // Takes what was typed; false when it was refused (its message follows).
    bool takeTyped();
    // Opens the drop-down calendar, as a click on the arrow does.
    void openCalendar();

Q_SIGNALS:
    void dateChanged(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void picked(const QDate& date);

    QDate date_;
    DateTyping* typing_;
    QCalendarWidget* calendar_;
};
