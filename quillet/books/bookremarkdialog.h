#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class Store;
struct Book;

// "为账本填写备注": writes the remark of the book the switch dialog hands over; an empty remark clears it.
class BookRemarkDialog : public QDialog {
    Q_OBJECT
public:
    explicit BookRemarkDialog(Store* store, QWidget* parent = nullptr);

    // Shows the book's remark to be changed; true when the remark was written.
    bool openFor(const Book& book);
    // The book being annotated.
    QString bookId() const { return bookId_; }

private:
    void onSave();

    Store* store_;
    QString bookId_;
    QLineEdit* remarkEdit_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};
