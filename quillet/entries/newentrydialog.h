#pragma once

#include "quillet/entries/entrydialog.h"

#include <optional>

class DatePicker;

// The new-record dialogs: reset at every showing, insert one record into the caller's book.
class NewEntryDialog : public EntryDialog {
    Q_OBJECT
public:
    // Shown modally for a new record in that book; the new record's id, or none when cancelled.
    std::optional<QString> openFor(const QString& bookId);
    // The book a record is filed under while the dialog is shown without a modal loop.
    void prepareFor(const QString& bookId) { bookId_ = bookId; }
    const QString& bookId() const { return bookId_; }
    // The record date as it would be saved, yyyy-MM-dd; follows the date picker.
    const QString& recordDate() const { return recordDate_; }

protected:
    NewEntryDialog(Store* store, Category category, const Shape& shape, Qt::DayOfWeek firstDayOfWeek, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    bool takeTypedDate() override;
    void writeRecord(RecordDraft record) override;

private:
    void startAfresh();
    void takePickedDate();

    QString bookId_;
    QString recordDate_;
    QString writtenId_;
    DatePicker* datePicker_ = nullptr;
};
