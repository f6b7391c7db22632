#pragma once

#include "quillet/entries/entrydialog.h"

#include <QPoint>

class DateTyping;
class QCalendarWidget;

// The edit dialogs: filled by the caller from the selected record, update that record's own
// category columns only.
class EditEntryDialog : public EntryDialog {
    Q_OBJECT
public:
    // The record being edited; set by the caller before showing.
    QString RecordId;

    QLabel* categorySign = nullptr;       // img_shouru or img_zhichu
    QLineEdit* bsSkinDateEdit1 = nullptr; // the date text, typed or picked in the calendar
    QToolButton* bsSkinSpeedButton3 = nullptr;
    QCalendarWidget* bsSkinMonthCalendar1 = nullptr;

    // The caller's fill, in this order, so the amount coupling leaves each input with the record's own text.
    void fill(const QString& recordId, const QString& summary, const QString& counterparty, const QString& date,
              const QString& total, const QString& settled, const QString& outstanding);

    void bsSkinSpeedButton3Click();
    void bsSkinMonthCalendar1NumberClick();
    void FormClick();
    void bsSkinGroupBox1Click();

protected:
    EditEntryDialog(Store* data, Category category, const Shape& shape, QPoint calendarAt, QWidget* parent);
    bool takeTypedDate() override;
    void writeRecord(RecordDraft record) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DateTyping* dateTyping_ = nullptr;
};
