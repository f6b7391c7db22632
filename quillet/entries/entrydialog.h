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

// What the four entry dialogs share: summary and counterparty with their pick buttons and their
// completion, the group of three coupled amounts, the required-input check and the save that files
// the record together with its two pick-list items. The new and edit dialogs add their date input
// and their write.
class EntryDialog : public QDialog {
    Q_OBJECT
public:
    enum class Category { Income, Expense };
    Category category() const { return category_; }
    // The pick-list dialog, made when first needed.
    void setPickList(const FirstUse<PickListDialog>& list) { pickList_ = list; }

    static inline const QString kRequiredMessage = recordrules::kRequiredMessage;

protected:
    struct Shape {
        QSize client;
        int top; // of the summary row; each later row is 40 pixels lower
        int saveWidth;
        int cancelWidth;
    };
    EntryDialog(Store* store, Category category, const Shape& shape, QWidget* parent);

    // Takes a date typed and not yet taken; false when it was refused (its message follows).
    virtual bool takeTypedDate() = 0;
    // Files the record with the store; the texts lack only what the dialog adds (the date).
    virtual void writeRecord(RecordDraft record) = 0;

    QLabel* addLabel(QWidget* parent, const char* name, const QString& text, int x, int y);
    QLabel* addMark(QWidget* parent, const char* name, int x, int y); // the red "*" of a required input
    static QFont labelFont();
    static void initResources();

    // Shows a record's texts; its total couples nothing, so each amount keeps its own text.
    void showTexts(const QString& summary, const QString& counterparty, const QString& total, const QString& settled,
                   const QString& outstanding);
    // The controls in the order Tab walks them, with the date's between or after the others.
    QList<QWidget*> textInputs() const;
    QList<QWidget*> amountsAndButtons() const;
    void focusSummary();
    QGroupBox* amountsBox() const { return amountsBox_; }

    int top() const { return shape_.top; }
    Store* store() const { return store_; }
    // Set by the edit dialogs: money already received or paid stays when the total changes.
    bool keepSettled_ = false;

private:
    // Amount coupling: a new record's total is fully settled, an existing record's total keeps
    // what was settled and moves the outstanding amount; settled recomputes outstanding = total -
    // settled; an emptied outstanding amount becomes "0".
    void onTotalChanged();
    void onSettledChanged();
    void onOutstandingChanged();
    void pickSummary();
    void pickCounterparty();
    void onSaveClicked();

    Store* store_;
    FirstUse<PickListDialog> pickList_;
    Category category_;
    Shape shape_;
    // While a stored record's texts are shown: the total's change couples nothing.
    bool filling_ = false;
    QLineEdit* summaryEdit_ = nullptr;
    QLineEdit* counterpartyEdit_ = nullptr;
    QGroupBox* amountsBox_ = nullptr;
    AmountInput* totalInput_ = nullptr;
    AmountInput* settledInput_ = nullptr;     // received or paid
    AmountInput* outstandingInput_ = nullptr; // receivable or payable
    QPushButton* saveButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};
