#pragma once

#include "quillet/entries/newentrydialog.h"

// "新增收入": a twin of its sibling dialog; everything it does lives in the base class.
class NewIncomeDialog : public NewEntryDialog {
    Q_OBJECT
public:
    explicit NewIncomeDialog(Store* store, QWidget* parent = nullptr);
};
