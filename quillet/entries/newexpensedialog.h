#pragma once

#include "quillet/entries/newentrydialog.h"

// "新增支出": a twin of its sibling dialog; everything it does lives in the base class.
class NewExpenseDialog : public NewEntryDialog {
    Q_OBJECT
public:
    explicit NewExpenseDialog(Store* store, QWidget* parent = nullptr);
};
