#pragma once

#include "quillet/core/store.h"

#include <QDialog>
#include <QSize>

class AmountInput;
class QLabel;
class QLineEdit;
class QPushButton;

// What the new and edit detail dialogs share: category, summary, amount and remark with their
// labels and red marks, the required-input check, and the save that hands the line to the store
// and closes. Each adds its own date input and its own store operation.
class DetailDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QString kRequiredMessage = QStringLiteral("红色*号项必须填写");
    static constexpr int kCategoryMax = 20;
    static constexpr int kTextMax = 160;

protected:
    struct Shape {
        QSize client;
        int category; // top of each row
        int date;
        int summary;
        int amount;
        int remark;
        int buttons;
    };
    DetailDialog(Store* store, const char* name, const QString& title, const Shape& shape, QWidget* parent);

    // The date as it is stored.
    virtual QString dateText() const = 0;
    // The line's own store operation.
    virtual WriteResult save(Store& store, const DetailDraft& line) = 0;

    // Shows the line's category, summary, remark and amount (the date is the dialog's own) and
    // puts the focus on the category.
    void showLine(const DetailDraft& line);

    const Shape& shape() const { return shape_; }
    QLabel* dateLabel() const { return dateLabel_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    static constexpr int kInputLeft = 110;
    // The controls in the order Tab walks them: the date input(s) go between category and summary.
    void setFocusOrder(const QList<QWidget*>& dateInputs);

private:
    QLabel* addLabel(const char* name, const QString& text, int y);
    void addMark(const char* name, int y);
    QLineEdit* addText(const char* name, int maxLength, int y);
    void onSaveClicked();

    Store* store_;
    Shape shape_;
    QLabel* dateLabel_ = nullptr;
    QLineEdit* categoryEdit_ = nullptr;
    QLineEdit* summaryEdit_ = nullptr;
    AmountInput* amountInput_ = nullptr;
    QLineEdit* remarkEdit_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};
