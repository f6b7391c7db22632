#pragma once

#include "quillet/common/firstuse.h"
#include "quillet/core/recordrules.h"
#include "quillet/core/store.h"

#include <QDialog>
#include <QSize>

class AmountInput;
class QFont;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class PickListDialog;

// What the four entry dialogs share: summary and counterparty with their pick buttons, the group
// of three coupled amounts, the required-input check and the save that files the record together
// with its two pick-list items. The new and edit dialogs add their date input and their write.
class EntryDialog : public QDialog {
    Q_OBJECT
public:
    enum class Category { Income, Expense };
    Category category() const { return category_; }
    // The pick-list dialog, made when first needed.
    void setPickList(const FirstUse<PickListDialog>& list) { pickList_ = list; }

    QLineEdit* bsSkinEdit4 = nullptr; // summary
    QLineEdit* bsSkinEdit5 = nullptr; // counterparty
    QToolButton* bsSkinSpeedButton1 = nullptr;
    QToolButton* bsSkinSpeedButton2 = nullptr;
    QGroupBox* bsSkinGroupBox1 = nullptr;
    AmountInput* bsSkinEdit1 = nullptr; // total
    AmountInput* bsSkinEdit2 = nullptr; // settled: received or paid
    AmountInput* bsSkinEdit3 = nullptr; // outstanding: receivable or payable
    QPushButton* bsSkinButton1 = nullptr;
    QPushButton* bsSkinButton2 = nullptr;

    // Amount coupling: a new record's total is fully settled, an existing record's total keeps
    // what was settled and moves the outstanding amount; settled recomputes outstanding = total -
    // settled; an emptied outstanding amount becomes "0".
    void bsSkinEdit1Change();
    void bsSkinEdit2Change();
    void bsSkinEdit3Change();
    void bsSkinSpeedButton1Click(); // summary pick list
    void bsSkinSpeedButton2Click(); // counterparty pick list
    void bsSkinButton1Click();      // 保  存
    void bsSkinButton2Click();      // 取  消

    static inline const QString kRequiredMessage = recordrules::kRequiredMessage;

protected:
    struct Shape {
        QSize client;
        int top; // of the summary row; each later row is 40 pixels lower
        int saveWidth;
        int cancelWidth;
    };
    EntryDialog(Store* data, Category category, const Shape& shape, QWidget* parent);

    // Takes a date typed and not yet taken; false when it was refused (its message follows).
    virtual bool takeTypedDate() = 0;
    // Files the record with the store; the texts lack only what the dialog adds (the date).
    virtual void writeRecord(RecordDraft record) = 0;

    QLabel* addLabel(QWidget* parent, const char* name, const QString& text, int x, int y);
    QLabel* addMark(QWidget* parent, const char* name, int x, int y); // the red "*" of a required input
    static QFont labelFont();
    static void initResources();

    int top() const { return shape_.top; }
    Store* data() const { return data_; }
    // Set by the edit dialogs: money already received or paid stays when the total changes.
    bool keepSettled_ = false;
    // While the caller fills the inputs from a stored record: the total's change couples nothing.
    bool filling_ = false;

private:
    Store* data_;
    FirstUse<PickListDialog> pickList_;
    Category category_;
    Shape shape_;
};
