#pragma once

#include "quillet/entries/editentrydialog.h"

// "修改选中的收入": a twin of its sibling dialog; everything it does lives in the base class.
class Tedit_shouru : public EditEntryDialog {
    Q_OBJECT
public:
    explicit Tedit_shouru(Store* data, QWidget* parent = nullptr);
};
