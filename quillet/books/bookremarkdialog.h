#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class Store;

// "为账本填写备注": writes the remark of the book BookSwitcher hands over; an empty remark clears it.
class BookRemarkDialog : public QDialog {
    Q_OBJECT
public:
    explicit BookRemarkDialog(Store* store, QWidget* parent = nullptr);

    // The book being annotated; set by BookSwitcher before every showing.
    QString BookId;

    QLineEdit* bsSkinEdit1 = nullptr;
    QPushButton* bsSkinButton2 = nullptr; // 保  存

    void bsSkinButton2Click();

private:
    Store* store_;
};
