#pragma once

#include <QDialog>

class DatePicker;
class Store;
class QLineEdit;
class QPushButton;
class QTimeEdit;

// "新建账本": creates a book and makes it the current book at once.
class NewBookDialog : public QDialog {
    Q_OBJECT
public:
    explicit NewBookDialog(Store* store, QWidget* parent = nullptr);

    static inline const QString kNameRequired = QStringLiteral("账本名称必须填写");

    QLineEdit* bsSkinEdit1 = nullptr; // book name, required
    QLineEdit* bsSkinEdit2 = nullptr; // remark
    DatePicker* bsSkinDateEdit1 = nullptr;
    QTimeEdit* bsSkinTimeEdit1 = nullptr;
    QPushButton* bsSkinButton1 = nullptr; // 保  存
    QPushButton* bsSkinButton2 = nullptr; // 取  消

    // The picked creation date as yyyy-MM-dd; kept between showings, as the picker is.
    QString CreationDateText;

    void FormShow();
    void bsSkinDateEdit1DateChange();
    void bsSkinButton1Click();
    void bsSkinButton2Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Store* store_;
};
