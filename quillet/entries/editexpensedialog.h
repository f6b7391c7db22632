#pragma once

#include "quillet/entries/editentrydialog.h"

// "修改选中的支出".
class EditExpenseDialog : public EditEntryDialog {
    Q_OBJECT
public:
    explicit EditExpenseDialog(Store* store, QWidget* parent = nullptr);

protected:
    // Every showing starts with the calendar closed.
    void showEvent(QShowEvent* event) override;
};
