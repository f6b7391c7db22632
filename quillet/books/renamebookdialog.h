#pragma once

#include <QDialog>
#include <QLineEdit>

class QPushButton;
class Store;

// The rename box: a typed blank never reaches the text (pasted text is taken as it is).
class BookNameEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// "修改账本名称": renames the book BookSwitcher hands over.
class RenameBookDialog : public QDialog {
    Q_OBJECT
public:
    explicit RenameBookDialog(Store* store, QWidget* parent = nullptr);

    static inline const QString kEmptyName = QStringLiteral("账本名不能是空的,请重新输入！");

    // The book being renamed; set by BookSwitcher before every showing.
    QString BookId;

    BookNameEdit* bsSkinEdit1 = nullptr;
    QPushButton* bsSkinButton2 = nullptr; // 保  存

    void bsSkinButton2Click();

private:
    Store* store_;
};
