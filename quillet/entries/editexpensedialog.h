#pragma once

#include "quillet/entries/editentrydialog.h"

// "修改选中的支出".
class EditExpenseDialog : public EditEntryDialog {
    Q_OBJECT
public:
    explicit EditExpenseDialog(Store* data, QWidget* parent = nullptr);

    // Every showing starts with the calendar closed.
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
};
