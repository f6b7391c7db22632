#pragma once

#include "quillet/entries/editentrydialog.h"

// "修改选中的收入": a twin of its sibling dialog; everything it does lives in the base class.
class EditIncomeDialog : public EditEntryDialog {
    Q_OBJECT
public:
    explicit EditIncomeDialog(Store* store, QWidget* parent = nullptr);
};
