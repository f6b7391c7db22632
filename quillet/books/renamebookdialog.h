#pragma once

#include <QDialog>
#include <QLineEdit>

class QPushButton;
class Store;
struct Book;

// The rename box: a typed blank never reaches the text (pasted text is taken as it is).
class BookNameEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// "修改账本名称": renames the book the switch dialog hands over.
class RenameBookDialog : public QDialog {
    Q_OBJECT
public:
    explicit RenameBookDialog(Store* store, QWidget* parent = nullptr);

    static inline const QString kEmptyName = QStringLiteral("账本名不能是空的,请重新输入！");

    // Shows the book's name to be changed; true when the book was renamed.
    bool openFor(const Book& book);
    // The book being renamed.
    QString bookId() const { return bookId_; }

private:
    void onSave();

    Store* store_;
    QString bookId_;
    BookNameEdit* nameEdit_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};
