#pragma once

#include "quillet/entries/entrydialog.h"

class DatePicker;

// The new-record dialogs: reset at every showing, insert one record into the caller's book.
class NewEntryDialog : public EntryDialog {
    Q_OBJECT
public:
    // The book the new record is filed under; set by the caller before every showing.
    QString BookId;
    // The record date, yyyy-MM-dd; follows the date picker.
    QString RecordDateText;

    DatePicker* bsSkinDateEdit1 = nullptr;

    void FormShow();
    void bsSkinDateEdit1DateChange();

protected:
    NewEntryDialog(Store* data, Category category, const Shape& shape, Qt::DayOfWeek firstDayOfWeek, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    bool takeTypedDate() override;
    void writeRecord(RecordDraft record) override;
};
