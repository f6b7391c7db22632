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

    // The picked creation date as yyyy-MM-dd; kept between showings, as the picker is.
    QString creationDate() const { return creationDate_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Each showing starts with empty name and remark, the time of the showing and the date last picked.
    void prepare();
    void onDateChanged();
    void onSave();

    Store* store_;
    QLineEdit* nameEdit_ = nullptr; // required
    QLineEdit* remarkEdit_ = nullptr;
    DatePicker* datePicker_ = nullptr;
    QTimeEdit* timeEdit_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QString creationDate_;
};
