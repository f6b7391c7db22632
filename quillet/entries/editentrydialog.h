#pragma once

#include "quillet/entries/entrydialog.h"

#include <QPoint>

class DateTyping;
class QCalendarWidget;

// The edit dialogs: filled from the selected record, update that record's own category columns
// only.
class EditEntryDialog : public EntryDialog {
    Q_OBJECT
public:
    // Shown modally with the record's texts; true when it was saved.
    bool openFor(const Record& record);
    // The record's own texts shown, for showing without a modal loop: its summary, counterparty,
    // date and the three amounts of the dialog's category.
    void prepareFor(const Record& record);
    // The record being edited.
    const QString& recordId() const { return recordId_; }

protected:
    EditEntryDialog(Store* store, Category category, const Shape& shape, QPoint calendarAt, QWidget* parent);
    bool takeTypedDate() override;
    void writeRecord(RecordDraft record) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeCalendar();

private:
    void openCalendar();
    void takeCalendarDay();

    QString recordId_;
    QLineEdit* dateEdit_ = nullptr; // the date text, typed or picked in the calendar
    QCalendarWidget* calendar_ = nullptr;
    DateTyping* dateTyping_ = nullptr;
};
